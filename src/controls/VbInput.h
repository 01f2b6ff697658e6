#pragma once

#include <Qt>

class QKeyEvent;

// Mouse and key arguments in the form the controls' events carry them: buttons as a set (1 left,
// 2 right, 4 middle), Shift as 1 Shift, 2 Ctrl, 4 Alt, key codes as the classic virtual-key codes.
namespace VbInput {
int buttons(Qt::MouseButtons buttons);
int button(Qt::MouseButton button);
int shift(Qt::KeyboardModifiers modifiers);
int keyCode(const QKeyEvent &event);
// The character of a key press, 0 when it gives none.
int keyAscii(const QKeyEvent &event);
} // namespace VbInput
