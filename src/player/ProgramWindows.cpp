/*
 * Looks windows up by walking the list of forms until a name matches exactly. Showing a window and
 * asking whether it is shown both start from that search, and a name without a form gives no
 * action or false.
 */
#include "player/ProgramWindows.h"

#include "platform/Form.h"

#include <QWidget>

namespace ProgramWindows {

Form *find(const QString &name)
{
    for (Form *form : forms()) {
        if (form->name() == name)
            return form;
    }
    return nullptr;
}

void show(const QString &name)
{
    Form *form = find(name);
    if (!form)
        return;
    form->Show();
    if (QWidget *window = form->window())
        window->activateWindow();
}

bool isShown(const QString &name)
{
    Form *form = find(name);
    return form && form->Visible();
}

} // namespace ProgramWindows
