#include "player/Main.h"

#include "language/LanguageSetting.h"
#include "language/MessageTexts.h"
#include "movie/MoviePlayer.h"
#include "platform/PlatformServices.h"
#include "platform/PrivateProfile.h"
#include "platform/Twips.h"
#include "platform/VbTimer.h"
#include "player/CheckValueStandIn.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"
#include "windows/RecoveryRecord.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>

#include <algorithm>

namespace {

Main *currentMain = nullptr;

const QString setSection = QStringLiteral("set");

qint64 readSetting(const QString &key, qint64 defaultValue)
{
    return PrivateProfile::readInt(setSection, key, defaultValue, ProgramFiles::settings());
}

void writeSetting(const QString &key, const QString &value)
{
    PrivateProfile::writeString(setSection, key, value, ProgramFiles::settings());
}

// A stored size must leave a window the window system can show.
int plausibleSize(qint64 twips, int fallback)
{
    if (twips <= 0)
        return fallback;
    return static_cast<int>(std::min<qint64>(twips, 1'000'000));
}

// The main window's inside: the menu bar on top, the client area under it.
class MainWindow : public FormWindow
{
public:
    MainWindow(Form *form, QMenuBar *bar, QWidget *client)
        : FormWindow(form)
        , m_bar(bar)
        , m_client(client)
    { }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        const int barHeight = m_bar->sizeHint().height();
        m_bar->setGeometry(0, 0, width(), barHeight);
        m_client->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
        FormWindow::resizeEvent(event);
    }

private:
    QMenuBar *m_bar;
    QWidget *m_client;
};

} // namespace

Main &mainForm()
{
    Q_ASSERT(currentMain);
    return *currentMain;
}

Main::Main()
    : Form(QStringLiteral("Main"))
{
    currentMain = this;
}

Main::~Main()
{
    if (currentMain == this)
        currentMain = nullptr;
}

void Main::start()
{
    Load();
    if (!m_endedAtOnce)
        Show();
}

QWidget *Main::createWindow()
{
    auto *bar = new QMenuBar;
    auto *client = new QWidget;
    auto *window = new MainWindow(this, bar, client);
    bar->setParent(window);
    client->setParent(window);
    m_client = client;
    window->setAcceptDrops(true);

    QPalette blue = window->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 255));
    window->setPalette(blue);
    window->setAutoFillBackground(true);
    client->setAutoFillBackground(false);

    createMenus(bar);

    auto *ctop = new CheckValueStandIn(client);
    ctop->setObjectName(QStringLiteral("Ctop"));
    auto *cloop = new CheckValueStandIn(client);
    cloop->setObjectName(QStringLiteral("Cloop"));
    auto *now = new QLabel(QStringLiteral("0"), client);
    now->setObjectName(QStringLiteral("now2"));
    auto *total = new QLabel(QStringLiteral("0"), client);
    total->setObjectName(QStringLiteral("total2"));

    addTimer(window, QStringLiteral("TimerLastPlayed"), 1000, true, &Main::TimerLastPlayed_Timer);
    addTimer(window, QStringLiteral("TimerCheckingNewOpen"), 10, true,
             &Main::TimerCheckingNewOpen_Timer);
    window->resize(Twips::toPixels(7000), Twips::toPixels(6705));
    return window;
}

VbTimer *Main::addTimer(QWidget *owner, const QString &name, int intervalMs, bool enabled,
                        void (Main::*handler)())
{
    auto *t = new VbTimer(owner, intervalMs, enabled);
    t->setObjectName(name);
    connect(t, &VbTimer::Timer, this, handler);
    return t;
}

void Main::createMenus(QMenuBar *bar)
{
    const auto item = [this](QMenu *menu, const QString &name, const QString &caption,
                             const QKeySequence &shortcut = {}, bool checkable = false) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setCheckable(checkable);
        action->setChecked(checkable);
        Q_UNUSED(this);
        return action;
    };
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("muFile"));
    QAction *exit = item(file, QStringLiteral("muExit"), QStringLiteral("Exit"),
                         QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(exit, &QAction::triggered, this, &Main::muExit_Click);

    QMenu *control = bar->addMenu(QStringLiteral("&Control"));
    control->setObjectName(QStringLiteral("muControl"));
    item(control, QStringLiteral("muLoop"), QStringLiteral("Loop"),
         QKeySequence(Qt::CTRL | Qt::Key_L), true);
    QMenu *quality = control->addMenu(QStringLiteral("Quality"));
    quality->setObjectName(QStringLiteral("muQuality"));
    item(quality, QStringLiteral("muHigh"), QStringLiteral("High"), {}, true);
    item(quality, QStringLiteral("muMedium"), QStringLiteral("Medium"), {}, true);
    item(quality, QStringLiteral("muLow"), QStringLiteral("Low"), {}, true);
    item(control, QStringLiteral("muTop"), QStringLiteral("Always on the top"),
         QKeySequence(Qt::CTRL | Qt::Key_T), true);

    // The full-screen window's pop-up menu; never in the bar.
    auto *popup = new QMenu(bar);
    popup->setObjectName(QStringLiteral("muFFCRight"));
    QAction *popupTop =
        item(popup, QStringLiteral("muFFCRight_Top"), QStringLiteral("Top"), {}, true);
    QAction *popupLoop =
        item(popup, QStringLiteral("muFFCRight_Loop"), QStringLiteral("Loop"), {}, true);
    popupTop->setVisible(false);
    popupLoop->setVisible(false);
}

QAction *Main::menuItem(const QString &name)
{
    QWidget *w = window();
    return w ? w->findChild<QAction *>(name) : nullptr;
}

VbTimer *Main::timer(const QString &name)
{
    QWidget *w = window();
    return w ? w->findChild<VbTimer *>(name) : nullptr;
}

QWidget *Main::client()
{
    return window() ? m_client.data() : nullptr;
}

CheckValueStandIn *Main::Ctop()
{
    QWidget *w = window();
    return w ? w->findChild<CheckValueStandIn *>(QStringLiteral("Ctop")) : nullptr;
}

CheckValueStandIn *Main::Cloop()
{
    QWidget *w = window();
    return w ? w->findChild<CheckValueStandIn *>(QStringLiteral("Cloop")) : nullptr;
}

QLabel *Main::now2()
{
    QWidget *w = window();
    return w ? w->findChild<QLabel *>(QStringLiteral("now2")) : nullptr;
}

QLabel *Main::total2()
{
    QWidget *w = window();
    return w ? w->findChild<QLabel *>(QStringLiteral("total2")) : nullptr;
}

MoviePlayer *Main::ShockwaveFlash1()
{
    return m_player;
}

void Main::LoadPlayerElement()
{
    if (m_player || !client())
        return;
    m_player = new MoviePlayer(client());
    m_player->setObjectName(QStringLiteral("ShockwaveFlash1"));
    m_player->hide();
}

void Main::UnloadPlayerElement()
{
    if (!m_player)
        return;
    MoviePlayer *old = m_player;
    m_player = nullptr;
    old->hide();
    old->deleteLater();
}

void Main::Form_Load()
{
    CheckPrevInstance();
    if (m_endedAtOnce)
        return;
    LoadWindowPosition(*this, 10);

    LoadPlayerElement();
    m_player->move(0, 0);
    m_player->show();

    CheckLastPlayed();
    OpenCommandLine();
    LoadSettings();
    SetMenuChecks();
    ResetPlayState();
    Form_Resize();
    ApplyStartLayout();
    // The language texts and the welcome movie come with the language files.
}

void Main::CheckPrevInstance()
{
    if (!services().anotherCopyRunning())
        return;
    const QString commandLine = services().commandLine();
    if (!commandLine.isEmpty())
        PrivateProfile::writeString(QStringLiteral("running"), QStringLiteral("path"), commandLine,
                                    ProgramFiles::handOff());
    m_endedAtOnce = true;
    services().endNow();
}

void Main::CheckLastPlayed()
{
    if (RecoveryRecord::lastRunEndedAbnormally()) {
        // The recovery window offers the recorded movie here once it exists.
    }
}

void Main::OpenCommandLine()
{
    const QString commandLine = services().commandLine();
    if (commandLine.isEmpty())
        return;
    PlayerState &state = playerState();
    state.MoviePath = commandLine.mid(1, std::max<qsizetype>(0, commandLine.size() - 2));
    setCaption(QStringLiteral("Zevra ") + state.MoviePath);
    QString error;
    if (!m_player->load(state.MoviePath, &error)) {
        const MessageTexts &texts = messageTexts();
        services().messageBox(texts.Msg2, MsgBox::Exclamation, texts.errorTitle());
        state.MoviePath.clear();
        return;
    }
    m_player->Play();
    if (!state.IsPaused)
        m_player->Play();
    total2()->setText(QString::number(m_player->TotalFrames() - 1));
}

void Main::LoadSettings()
{
    PlayerState &state = playerState();
    state.ToolbarShown = toInteger16(readSetting(QStringLiteral("ShoworHidetb"), 0));
    Ctop()->setValue(toInteger16(readSetting(QStringLiteral("top"), 1)));
    Cloop()->setValue(toInteger16(readSetting(QStringLiteral("loop"), 1)));
    setHeight(plausibleSize(readSetting(QStringLiteral("height"), 6705), 6705));
    setWidth(plausibleSize(readSetting(QStringLiteral("Width"), 7000), 7000));
    state.ButtonStyle = toInteger16(readSetting(QStringLiteral("Buttons"), 2));
    state.StartWindowState = toInteger16(readSetting(QStringLiteral("StartWindowState"), 2));
    state.ButtonsPosition = toInteger16(readSetting(QStringLiteral("Buttons Position"), 5));
    state.StayValue = toInteger16(readSetting(QStringLiteral("Stay"), 1));
    ReadLanguageSetting();
}

void Main::SetMenuChecks()
{
    const bool loop = Cloop()->Value() != 0;
    menuItem(QStringLiteral("muLoop"))->setChecked(loop);
    menuItem(QStringLiteral("muFFCRight_Loop"))->setChecked(loop);
    const bool top = Ctop()->Value() != 0;
    menuItem(QStringLiteral("muTop"))->setChecked(top);
    menuItem(QStringLiteral("muFFCRight_Top"))->setChecked(top);
    menuItem(QStringLiteral("muLow"))->setChecked(false);
    menuItem(QStringLiteral("muMedium"))->setChecked(false);
}

void Main::ResetPlayState()
{
    PlayerState &state = playerState();
    state.IsPaused = true;
    state.IsPlaying = false;
    state.SpeedPreset = 2;
    state.SpeedSeconds = QStringLiteral("1");
    if (m_player)
        m_player->Stop();
    state.SpeedMode = false;
}

bool Main::windowEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize && !isLoading())
        Form_Resize();
    return false;
}

void Main::Form_Resize()
{
    const PlayerState &state = playerState();
    if (WindowState() != 1) {
        if (Width() <= 6700)
            setWidth(6700);
        if (Height() <= 3000)
            setHeight(3000);
        if (m_player) {
            m_player->resize(
                Twips::toPixels(Width()),
                std::max(0, Twips::toPixels(Height() - state.ChromeHeight + state.ToolbarAdjust)));
        }
    }
    SetTop();
}

void Main::SetTop()
{
    const int value = Ctop() ? Ctop()->Value() : 0;
    if (value != 0 && value != 1)
        return;
    services().setAlwaysOnTop(window(), value == 1);
}

void Main::ApplyStartLayout()
{
    PlayerState &state = playerState();
    setWindowState(state.StartWindowState == 1 ? 0 : state.StartWindowState);
    if (state.ToolbarShown == 1) {
        state.ToolbarAdjust = 440;
        if (m_player)
            m_player->move(0, Twips::toPixels(550));
    } else if (state.ToolbarShown == 0) {
        state.ToolbarAdjust = 810;
        if (m_player)
            m_player->move(0, Twips::toPixels(180));
    }
    switch (state.ButtonStyle) {
    case 1:
        state.ChromeHeight = 2650;
        break;
    case 2:
    case 3:
        state.ChromeHeight = 2440;
        break;
    default:
        break;
    }
    Form_Resize();
}

void Main::TimerLastPlayed_Timer()
{
    RecoveryRecord::LastplayedWriteini();
}

void Main::TimerCheckingNewOpen_Timer()
{
    // The hand-off from a second copy is read here.
}

void Main::muExit_Click()
{
    Unload();
}

void Main::UnloadAllTheWindows()
{
    // Each secondary window unloads here, in its order, once it exists.
}

void Main::Form_Unload()
{
    setShuttingDown(true);
    UnloadAllTheWindows();
    SaveSettings();
    RecoveryRecord::markClosed();
    SaveWindowPosition(*this, 10);
}

void Main::SaveSettings()
{
    const PlayerState &state = playerState();
    writeSetting(QStringLiteral("top"), QString::number(Ctop()->Value()));
    writeSetting(QStringLiteral("loop"), QString::number(Cloop()->Value()));
    const int windowState = WindowState();
    writeSetting(QStringLiteral("StartWindowState"), QString::number(windowState));
    writeSetting(QStringLiteral("Buttons Position"), QString::number(state.ButtonsPosition));
    if (windowState == 0) {
        writeSetting(QStringLiteral("height"), QString::number(Height()));
        writeSetting(QStringLiteral("width"), QString::number(Width()));
    }
    writeSetting(QStringLiteral("showorhidetb"), QString::number(state.ToolbarShown));
    writeSetting(QStringLiteral("Buttons"), QString::number(state.ButtonStyle));
    writeSetting(QStringLiteral("Language"), state.LanguageName);
}
