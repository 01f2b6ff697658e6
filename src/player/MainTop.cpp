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

#include <optional>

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

// The band the box puts windows in: on top at 1, not at 0; none in the third state or without
// the box.
std::optional<bool> bandOf(const XpCheckBox *box)
{
    const int value = box ? box->Value() : -1;
    if (value == 0 || value == 1)
        return value == 1;
    return std::nullopt;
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
    // Raised before the box changes its own value: this is the value from before the click, and
    // the windows go to the other band.
    if (const std::optional<bool> onTop = bandOf(Ctop())) {
        applyTopToToggleList(!*onTop);
        setTopMarks(!*onTop);
    }
}

void Main::muTop_Click()
{
    // The box's own toggle, then the value a click would give it; the third state changes
    // nothing at all.
    XpCheckBox *box = Ctop();
    const std::optional<bool> onTop = bandOf(box);
    if (!onTop)
        return;
    Ctop_Click();
    box->setValue(*onTop ? 0 : 1);
}

void Main::SetTop()
{
    if (const std::optional<bool> onTop = bandOf(Ctop()))
        putInBand(resizeList(), *onTop);
}

void Main::SetDialogsTopmost()
{
    // Above the full-screen window, whatever the box holds.
    putInBand(fullScreenDialogs(), true);
}

void Main::ApplyTopToDialogs()
{
    if (const std::optional<bool> onTop = bandOf(Ctop()))
        putInBand(fullScreenDialogs(), *onTop);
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
    const std::optional<bool> onTop = bandOf(Ctop());
    if (window && onTop)
        services().setAlwaysOnTop(window, *onTop);
}
