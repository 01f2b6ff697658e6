/*
 * Makes the common frame of the dialogs: a form window with tool window flags, its background set
 * through the palette and its size converted from twips to pixels. fixDialogClientSize() may be
 * called again later, since it replaces both size limits and resizes the window at once.
 */
#include "windows/DialogWindow.h"

#include "platform/Form.h"
#include "platform/Twips.h"

#include <QPalette>

namespace {
const QColor dialogBack(237, 233, 235);
}

FormWindow *createDialogWindow(Form *form, int clientWidthTwips, int clientHeightTwips)
{
    auto *window = new FormWindow(form);
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, dialogBack);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    fixDialogClientSize(window, Twips::toPixels(clientWidthTwips),
                        Twips::toPixels(clientHeightTwips));
    return window;
}

void fixDialogClientSize(QWidget *window, int widthPixels, int heightPixels)
{
    // Equal least and greatest sizes are how the window system learns it is not resizable.
    window->setFixedSize(widthPixels, heightPixels);
}
