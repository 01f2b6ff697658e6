/*
 * Translates Qt's mouse and key values into the plain numbers the controls' events carry; the
 * functions hold no state and can be called in any order.
 */
#include "controls/VbInput.h"

#include "platform/VirtualKeys.h"

#include <QKeyEvent>

namespace VbInput {

int buttons(Qt::MouseButtons buttons)
{
    int set = 0;
    if (buttons & Qt::LeftButton)
        set |= 1;
    if (buttons & Qt::RightButton)
        set |= 2;
    if (buttons & Qt::MiddleButton)
        set |= 4;
    return set;
}

int button(Qt::MouseButton button)
{
    // A single button is a set of one, so both forms share one mapping.
    return buttons(Qt::MouseButtons(button));
}

int shift(Qt::KeyboardModifiers modifiers)
{
    int set = 0;
    if (modifiers & Qt::ShiftModifier)
        set |= 1;
    if (modifiers & Qt::ControlModifier)
        set |= 2;
    if (modifiers & Qt::AltModifier)
        set |= 4;
    return set;
}

int keyCode(const QKeyEvent &event)
{
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // the same codes
    // F1 is 112 and the others follow in order: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    return VirtualKeys::namedKey(key);
}

int keyAscii(const QKeyEvent &event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    // Just the first UTF-16 unit is returned; further text is dropped.
    return text.at(0).unicode();
}

} // namespace VbInput
