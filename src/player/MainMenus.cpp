// The main window's menus: the menu bar, the toolbar's Open pop-up menu and the full-screen
// window's pop-up menu, with their shortcuts, marks and hidden items, and the handlers that only
// forward, show a window or open a web page.
#include "player/Main.h"

#include "platform/Form.h"
#include "platform/PlatformServices.h"
#include "platform/VbTimer.h"
#include "player/ProgramWindows.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Marked, checkable, hidden: how an item stands in the design.
enum ItemFlag { Plain = 0, Checkable = 1, Marked = 2 | Checkable, Hidden = 4 };

QAction *addItem(QMenu *menu, const char *name, const char *caption, int flags = Plain,
                 const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setCheckable(flags & Checkable);
    action->setChecked((flags & Marked) == Marked);
    action->setVisible(!(flags & Hidden));
    return action;
}

QMenu *addMenu(QWidget *parent, QMenuBar *bar, const char *name, const char *caption)
{
    auto *menu = new QMenu(QString::fromLatin1(caption), parent);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    if (bar)
        bar->addMenu(menu);
    return menu;
}

QMenu *addSubmenu(QMenu *parent, const char *name, const char *caption, int flags = Plain)
{
    QMenu *menu = addMenu(parent, nullptr, name, caption);
    parent->addMenu(menu);
    menu->menuAction()->setVisible(!(flags & Hidden));
    return menu;
}

void addSeparator(QMenu *menu, int flags = Plain)
{
    menu->addSeparator()->setVisible(!(flags & Hidden));
}

QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

} // namespace

void Main::createMenus(QMenuBar *bar)
{
    QMenu *file = addMenu(bar, bar, "muFile", "&File");
    addItem(file, "muOpen", "Open", Plain, ctrl(Qt::Key_O));
    addItem(file, "muOpen_URL", "Open URL", Plain, ctrl(Qt::Key_U));
    addItem(file, "muClose", "Close", Plain, ctrl(Qt::Key_C));
    addItem(file, "muOptions", "Options", Hidden);
    addSeparator(file, Hidden);
    addSeparator(file);
    addItem(file, "muExit", "Exit", Plain, ctrl(Qt::Key_X));

    QMenu *control = addMenu(bar, bar, "muControl", "&Control");
    addItem(control, "muPlay_Pause", "Play/Pause", Plain, ctrl(Qt::Key_P));
    addItem(control, "muStop", "Stop", Plain, ctrl(Qt::Key_S));
    addItem(control, "muReplay", "Replay", Plain, ctrl(Qt::Key_R));
    addItem(control, "muForward", "Forward", Plain, ctrl(Qt::Key_W));
    addItem(control, "muBack", "Back", Plain, ctrl(Qt::Key_B));
    addSeparator(control);
    addItem(control, "muLoop", "Loop", Marked, ctrl(Qt::Key_L));
    addSeparator(control);
    addItem(control, "muZoomIn", "Zoom In");
    addItem(control, "muShowAll", "Show All");
    addItem(control, "muZoomOut", "Zoom Out");
    addSeparator(control);
    QMenu *quality = addSubmenu(control, "muQuality", "Quality");
    addItem(quality, "muHigh", "High", Marked);
    addItem(quality, "muMedium", "Medium", Marked);
    addItem(quality, "muLow", "Low", Marked);
    addSeparator(control);
    addItem(control, "muControl_Speed", "Speed Control", Plain, ctrl(Qt::Key_E));
    addItem(control, "muManual_Control", "Manual Control", Plain, ctrl(Qt::Key_M));
    addSeparator(control);
    addItem(control, "muTop", "Always on the top", Marked, ctrl(Qt::Key_T));

    QMenu *view = addMenu(bar, bar, "muView", "&View");
    addItem(view, "muFull_screen", "Full Screen", Plain, ctrl(Qt::Key_F));
    addItem(view, "muShoworhidetb", "Show/Hide the toolbar", Plain, ctrl(Qt::Key_H));
    QMenu *styles = addSubmenu(view, "muSkinofButtons", "The Style of buttons", Hidden);
    addItem(styles, "muStyle1", "Style 1");
    addItem(styles, "muStyle2", "Style 2");
    addItem(styles, "muStyle3", "Style 3");
    addSeparator(view);
    addItem(view, "muLanguage", "Language");

    QMenu *scale = addMenu(bar, bar, "muScale", "&Scale");
    addItem(scale, "muScale1", "Scale1", Checkable);
    addItem(scale, "muScale2", "Scale2", Checkable);
    addItem(scale, "muScale3", "Scale3", Checkable);
    addItem(scale, "muScale4", "Scale4(Default)", Marked);

    QMenu *help = addMenu(bar, bar, "muHelp", "&Help");
    addItem(help, "muHelp1", "Help", Hidden);
    addSeparator(help, Hidden);
    addItem(help, "muZevra_On_The_Website", "Zevra On The Website");
    addItem(help, "muContact", "Contact Us");
    addSeparator(help);
    addItem(help, "muAbout", "About Zevra");

    // Shown only while an address loads.
    QAction *percentage = bar->addAction(QStringLiteral("Loading...0%"));
    percentage->setObjectName(QStringLiteral("muPercentage"));
    percentage->setVisible(false);

    // Pop-up menus: top-level menus that never show in the bar, and have no shortcuts.
    QMenu *open = addMenu(bar, bar, "muOpen2", "muOpen2");
    open->menuAction()->setVisible(false);
    addItem(open, "muOpen3", "Open");
    addItem(open, "muOpen_URL3", "Open URL");

    QMenu *fullScreen = addMenu(bar, bar, "muFFCRight", "muFFCRight");
    fullScreen->menuAction()->setVisible(false);
    addItem(fullScreen, "muFFCRight_Open", "Open");
    addItem(fullScreen, "muFFCRight_Open_URL", "Open URL", Hidden);
    addItem(fullScreen, "muFFCRight_Close", "Close");
    addItem(fullScreen, "muFFCRight_Restore", "Restore");
    QMenu *fullScreenScale = addSubmenu(fullScreen, "muFFCRight_Scale", "Scale");
    addItem(fullScreenScale, "muFFCRight_Scale1", "Scale1", Checkable);
    addItem(fullScreenScale, "muFFCRight_Scale2", "Scale2", Checkable);
    addItem(fullScreenScale, "muFFCRight_Scale3", "Scale3", Checkable);
    addItem(fullScreenScale, "muFFCRight_Scale4", "Scale4(Default)", Marked);
    addItem(fullScreen, "muFFCRight_Control_Speed", "Control Speed");
    addItem(fullScreen, "muFFCRight_Manual_Control", "Manual Control");
    QMenu *position = addSubmenu(fullScreen, "muFFCRight_Buttons_Position", "Buttons Position");
    addItem(position, "muTop_Left", "Top Left", Marked);
    addItem(position, "muTop_Right", "Top Right", Marked);
    addItem(position, "muBottom_Left", "Bottom Left", Marked);
    addItem(position, "muBottom_Right", "Bottom Right", Marked);
    addItem(fullScreen, "muFFCRight_Top", "Top", Marked | Hidden);
    addItem(fullScreen, "muFFCRight_Loop", "Loop", Marked | Hidden);
    addItem(fullScreen, "muFFCRight_Exit", "Exit");

    // The open and close items and the playback items connect with their routines
    // (connectOpenAndPlayback).
    connectMenuItem(QStringLiteral("muExit"), &Main::muExit_Click);
    connectMenuItem(QStringLiteral("muControl_Speed"), &Main::muControl_Speed_Click);
    connectMenuItem(QStringLiteral("muManual_Control"), &Main::muManual_Control_Click);
    connectMenuItem(QStringLiteral("muTop"), &Main::muTop_Click);
    connectMenuItem(QStringLiteral("muFull_screen"), &Main::muFull_screen_Click);
    connectMenuItem(QStringLiteral("muShoworhidetb"), &Main::muShoworhidetb_Click);
    connectMenuItem(QStringLiteral("muLanguage"), &Main::muLanguage_Click);
    connectMenuItem(QStringLiteral("muZevra_On_The_Website"), &Main::muZevra_On_The_Website_Click);
    connectMenuItem(QStringLiteral("muContact"), &Main::muContact_Click);
    connectMenuItem(QStringLiteral("muAbout"), &Main::muAbout_Click);
    connectMenuItem(QStringLiteral("muPercentage"), &Main::muPercentage_Click);
    connectMenuItem(QStringLiteral("muFFCRight_Restore"), &Main::muFFCRight_Restore_Click);
    connectMenuItem(QStringLiteral("muFFCRight_Open"), &Main::muFFCRight_Open_Click);
    connectMenuItem(QStringLiteral("muFFCRight_Close"), &Main::muFFCRight_Close_Click);
    connectMenuItem(QStringLiteral("muFFCRight_Scale1"), &Main::muFFCRight_Scale1_Click);
    connectMenuItem(QStringLiteral("muFFCRight_Scale2"), &Main::muFFCRight_Scale2_Click);
    connectMenuItem(QStringLiteral("muFFCRight_Scale3"), &Main::muFFCRight_Scale3_Click);
    connectMenuItem(QStringLiteral("muFFCRight_Scale4"), &Main::muFFCRight_Scale4_Click);
    connectMenuItem(QStringLiteral("muFFCRight_Control_Speed"),
                    &Main::muFFCRight_Control_Speed_Click);
    connectMenuItem(QStringLiteral("muFFCRight_Manual_Control"),
                    &Main::muFFCRight_Manual_Control_Click);
    connectMenuItem(QStringLiteral("muTop_Left"), &Main::muTop_Left_Click);
    connectMenuItem(QStringLiteral("muTop_Right"), &Main::muTop_Right_Click);
    connectMenuItem(QStringLiteral("muBottom_Left"), &Main::muBottom_Left_Click);
    connectMenuItem(QStringLiteral("muBottom_Right"), &Main::muBottom_Right_Click);
    connectMenuItem(QStringLiteral("muFFCRight_Exit"), &Main::muFFCRight_Exit_Click);
}

void Main::connectMenuItem(const QString &name, void (Main::*handler)())
{
    QAction *action = m_bar ? m_bar->window()->findChild<QAction *>(name) : nullptr;
    Q_ASSERT(action);
    if (!action)
        return;
    connect(action, &QAction::triggered, this, [this, action, handler](bool checked) {
        // Marks are the handlers' business: undo the toggle the menu made on its own.
        if (action->isCheckable())
            action->setChecked(!checked);
        (this->*handler)();
    });
}

QString Main::makerSite()
{
    return QStringLiteral("http://www.zevra-player.example");
}

void Main::muControl_Speed_Click()
{
    Speed_Click();
}

void Main::muManual_Control_Click()
{
    ProgramWindows::show(QStringLiteral("FormManualControl"));
    if (Form *dialog = ProgramWindows::find(QStringLiteral("FormManualControl"))) {
        QWidget *w = dialog->window();
        if (VbTimer *hotkey = w ? w->findChild<VbTimer *>(QStringLiteral("TimerHotkey")) : nullptr)
            hotkey->setEnabled(true);
    }
}

void Main::muFull_screen_Click()
{
    Fullscreen_Click();
}

void Main::muFFCRight_Exit_Click()
{
    Unload();
}

void Main::muLanguage_Click()
{
    ProgramWindows::show(QStringLiteral("FormLanguage"));
}

void Main::muAbout_Click()
{
    ProgramWindows::show(QStringLiteral("FormAbout"));
}

void Main::muPercentage_Click()
{
    ProgramWindows::show(QStringLiteral("FormPercentLoaded2"));
}

void Main::muZevra_On_The_Website_Click()
{
    services().openInBrowser(makerSite() + QLatin1Char('/'));
}

void Main::muContact_Click()
{
    services().openInBrowser(makerSite() + QStringLiteral("/contact.htm"));
}
