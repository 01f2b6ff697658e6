#pragma once

#include "platform/Form.h"

#include <QString>

class QWidget;

// The program's windows by their names ("FormSpeed", "FormAbout", ...). A window that this
// build does not have yet is simply not found, and the steps that name it pass it by.
namespace ProgramWindows {

// The window's form, or nullptr when the program has no such window.
Form *find(const QString &name);
// Shows the window modeless and without an owner: created first (running its load step) when
// it does not exist, brought to the front when it is already shown. Nothing for a window the
// program does not have.
void show(const QString &name);
// The window's form as its own class, or nullptr when the program has no such window.
template<class Window> Window *get(const QString &name)
{
    return qobject_cast<Window *>(find(name));
}
// Whether the window is shown; asking creates it, hidden, as any use of a window does.
bool isShown(const QString &name);

} // namespace ProgramWindows
