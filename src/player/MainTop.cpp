// Always on top: the box Ctop and the menu item muTop put the main window and the dialogs into
// the topmost band of the window system or take them out, keeping each window's place, size
// and visibility.
#include "player/Main.h"

#include "controls/XpCheckBox.h"
#include "platform/Form.h"
#include "platform/PlatformServices.h"
#include "player/ProgramWindows.h"

#include <QAction>
#include <QStringList>

namespace {

// The windows a toggle moves, in order.
const QStringList &toggleList()
{
    static const QStringList names {
        QStringLiteral("Main"),         QStringLiteral("FormFullscreen"),
        QStringLiteral("FormOpen_URL"), QStringLiteral("FormSpeed"),
        QStringLiteral("FormAbout"),    QStringLiteral("FormManualControl"),
        QStringLiteral("FormLanguage"), QStringLiteral("FormPercentLoaded2"),
        QStringLiteral("FormTimeOut"),
    };
    return names;
}

// The windows every layout of the main window moves: the toggle list and the recovery window.
const QStringList &resizeList()
{
    static const QStringList names = [] {
        QStringList list = toggleList();
        list.insert(list.indexOf(QStringLiteral("FormLanguage")) + 1,
                    QStringLiteral("FormLastPlayed"));
        return list;
    }();
    return names;
}

// Using a window's handle brings the window into being, hidden, as any use of it does.
void putInBand(const QString &name, bool onTop)
{
    Form *form = ProgramWindows::find(name);
    if (!form)
        return;
    if (QWidget *window = form->window())
        services().setAlwaysOnTop(window, onTop);
}

void putInBand(const QStringList &names, bool onTop)
{
    for (const QString &name : names)
        putInBand(name, onTop);
}

const QStringList &fullScreenDialogs()
{
    static const QStringList names {QStringLiteral("FormSpeed"),
                                    QStringLiteral("FormManualControl")};
    return names;
}

} // namespace

void Main::applyTopToToggleList(bool onTop)
{
    putInBand(toggleList(), onTop);
}

void Main::setTopMarks(bool marked)
{
    for (const char *name : {"muTop", "muFFCRight_Top"}) {
        if (QAction *item = menuItem(QString::fromLatin1(name)))
            item->setChecked(marked);
    }
}

void Main::Ctop_Click()
{
    // Raised before the box changes its own value: this is the value from before the click.
    XpCheckBox *box = Ctop();
    if (!box)
        return;
    switch (box->Value()) {
    case 1:
        applyTopToToggleList(false);
        setTopMarks(false);
        break;
    case 0:
        applyTopToToggleList(true);
        setTopMarks(true);
        break;
    default:
        break;
    }
}

void Main::muTop_Click()
{
    XpCheckBox *box = Ctop();
    if (!box)
        return;
    switch (box->Value()) {
    case 1:
        applyTopToToggleList(false);
        setTopMarks(false);
        box->setValue(0);
        break;
    case 0:
        applyTopToToggleList(true);
        setTopMarks(true);
        box->setValue(1);
        break;
    default:
        break;
    }
}

void Main::SetTop()
{
    const XpCheckBox *box = Ctop();
    const int value = box ? box->Value() : -1;
    if (value == 0 || value == 1)
        putInBand(resizeList(), value == 1);
}

void Main::SetDialogsTopmost()
{
    // Above the full-screen window, whatever the box holds.
    putInBand(fullScreenDialogs(), true);
}

void Main::ApplyTopToDialogs()
{
    const XpCheckBox *box = Ctop();
    const int value = box ? box->Value() : -1;
    if (value == 0 || value == 1)
        putInBand(fullScreenDialogs(), value == 1);
}

// The full-screen pop-up's dialog items: the dialog they have shown goes above the full-screen
// window, whatever the box holds.
void Main::muFFCRight_Control_Speed_Click()
{
    Speed_Click();
    putInBand(QStringLiteral("FormSpeed"), true);
}

void Main::muFFCRight_Manual_Control_Click()
{
    muManual_Control_Click();
    putInBand(QStringLiteral("FormManualControl"), true);
}

void Main::ApplyTopToLoadingWindow(QWidget *window)
{
    const XpCheckBox *box = Ctop();
    const int value = box ? box->Value() : -1;
    if (window && (value == 0 || value == 1))
        services().setAlwaysOnTop(window, value == 1);
}
