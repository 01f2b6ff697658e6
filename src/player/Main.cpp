/*
 * Builds the main window and takes it through start-up and shutdown. createWindow makes the
 * toolbar, playback panel, menu bar and timers as children of one window; Form_Load then restores
 * the stored position and settings, makes the movie element and lays everything out. Controls are
 * looked up by object name, through a cache in findNamed that checks an entry before using it.
 * PlayerState carries the play state and the settings no control holds between LoadSettings and
 * SaveSettings. Form_Unload marks the shutdown first and saves while the controls still exist.
 */
#include "player/Main.h"

#include "controls/ImageButton.h"
#include "controls/OleColor.h"
#include "controls/XpCheckBox.h"
#include "language/LanguageSetting.h"
#include "language/MessageTexts.h"
#include "language/ModuleLanguage.h"
#include "movie/MoviePlayer.h"
#include "platform/PlatformServices.h"
#include "platform/PrivateProfile.h"
#include "platform/Twips.h"
#include "platform/VbTimer.h"
#include "player/MainWidgets.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"
#include "player/ProgramWindows.h"
#include "windows/FormLastPlayed.h"
#include "windows/RecoveryRecord.h"
#include "windows/SecondaryWindows.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace {

// The one main window behind mainForm(): set by the constructor, cleared by the destructor.
// mainForm() may only be called between the two.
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
    // Zero and negative sizes give the fallback. Large ones are cut while still 64 bits wide, so
    // the cast to int cannot wrap: 5,000,000 becomes 1,000,000, and 0 with fallback 6705 becomes
    // 6705.
    if (twips <= 0)
        return fallback;
    return static_cast<int>(std::min<qint64>(twips, 1'000'000));
}

const QColor panelBlue(0, 0, 255);
const QColor toolbarGrey(237, 233, 235);

// A control's design place, in twips.
void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width),
                         Twips::toPixels(height));
}

template<class Button>
Button *addImageButton(const QString &name, QWidget *parent, int left, int top, int width,
                       int height)
{
    auto *button = new Button(name, parent);
    place(button, left, top, width, height);
    return button;
}

void setTextColors(QWidget *widget, const QColor &fore, const QColor &back)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, fore);
    palette.setColor(QPalette::Window, back);
    widget->setPalette(palette);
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
        // The bar's height is asked for at each resize, so a change of font or menu text is
        // followed. In a window lower than the bar the client gets height 0, not a negative one.
        // The base class sees the event once both have their new places.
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
    // Set before the secondary windows are made, so that mainForm() already answers while they are
    // being constructed.
    currentMain = this;
    m_secondaryWindows = std::make_unique<SecondaryWindows>();
}

Main::~Main()
{
    // Released by hand while currentMain still points here. Left to the member's own destruction,
    // it would go after this body, when mainForm() has nothing to return.
    m_secondaryWindows.reset();
    if (currentMain == this)
        currentMain = nullptr;
}

void Main::start()
{
    Load();
    // CheckPrevInstance sets this inside Load() when another copy runs; the window must then not
    // appear.
    if (m_endedAtOnce)
        return;
    Show();
    // The windows the load step showed (the recovery window, the language question) ask the
    // user something: they stay in front of the main window that came up after them.
    for (Form *form : forms()) {
        if (form != this && form->isLoaded() && form->Visible()) {
            form->window()->raise();
            form->window()->activateWindow();
        }
    }
}

QWidget *Main::createWindow()
{
    auto *bar = new QMenuBar;
    auto *client = new QWidget;
    auto *window = new MainWindow(this, bar, client);
    // The bar and the client were made without a parent because the window's constructor takes
    // them. From here the window owns and deletes both, and the QPointer members turn null when it
    // does.
    bar->setParent(window);
    client->setParent(window);
    m_client = client;
    m_bar = bar;
    // Without this Qt delivers no drag and drop events, and handleDropEvent would have nothing to
    // handle.
    window->setAcceptDrops(true);
    window->setWindowTitle(QStringLiteral("Zevra"));

    // The window's own back colour, under the menu bar.
    QPalette blue = client->palette();
    blue.setColor(QPalette::Window, panelBlue);
    client->setPalette(blue);
    // A plain child widget does not paint its Window colour by itself, so the blue set above would
    // not show.
    client->setAutoFillBackground(true);
    QFont font = client->font();
    font.setPointSize(8);
    client->setFont(font);

    createToolbar(client);
    createPlaybackPanel(client);
    // Fills the strip under the panel.
    auto *bottom = new CaptionLabel(QStringLiteral("LabelBottom"), QString(), client);
    setTextColors(bottom, Qt::black, OleColors::toQColor(OleColors::buttonFace));
    bottom->setAutoFillBackground(true);
    // The panel is placed at 6705 - 1420 = 5285 and is 615 high, so it ends at 5900; the strip
    // begins just below, at 5925.
    place(bottom, 0, 6705 - 1420 + 640, 7000, 255);

    createMenus(bar);
    createTimers(window);
    // Comes after the toolbar, panel, menus and timers, since it connects them to their handlers
    // and they have to exist by then.
    connectOpenAndPlayback(window);
    window->resize(Twips::toPixels(7000), Twips::toPixels(6705));
    return window;
}

void Main::createToolbar(QWidget *client)
{
    auto *toolbar = new PanelFrame(QStringLiteral("Toolbar"), toolbarGrey, client);
    toolbar->setToolTip(QStringLiteral("Double click here to hide or show this toolbar."));
    place(toolbar, 0, 10, 6735, 520);
    connect(toolbar, &PanelFrame::DblClick, this, &Main::Toolbar_DblClick);

    using namespace ImageButtons;
    auto *hide = addImageButton<Hidetb>(QStringLiteral("Hidetb"), toolbar, 0, 0, 150, 520);
    addImageButton<Open1>(QStringLiteral("Open1"), toolbar, 150, 15, 495, 495);
    addImageButton<Open2>(QStringLiteral("Open2"), toolbar, 650, 15, 150, 495);
    auto *speed = addImageButton<Speed>(QStringLiteral("Speed"), toolbar, 810, 15, 495, 495);
    auto *full =
        addImageButton<Fullscreen>(QStringLiteral("Fullscreen"), toolbar, 1315, 15, 495, 495);
    // Last, so that it lies above the others while the design shows both strips.
    auto *show = addImageButton<Showtb>(QStringLiteral("Showtb"), toolbar, 0, 0, 520, 150);

    // Only the two strips, speed and full screen are connected here; the open buttons wait for
    // connectOpenAndPlayback.
    connect(hide, &ImageButton::Click, this, &Main::Hidetb_Click);
    connect(show, &ImageButton::Click, this, &Main::Showtb_Click);
    connect(speed, &ImageButton::Click, this, &Main::Speed_Click);
    connect(full, &ImageButton::Click, this, &Main::Fullscreen_Click);
}

void Main::createPlaybackPanel(QWidget *client)
{
    auto *panel = new PanelFrame(QStringLiteral("Allctrl"), panelBlue, client);
    place(panel, 30, 6705 - 1420, 7140, 615);

    // The row of image buttons; play and pause share the first place.
    auto *row = new PanelFrame(QStringLiteral("Ctrlbutton2"), panelBlue, panel);
    place(row, 0, 0, 3255, 285);
    constexpr int rowLeft = 135;
    constexpr int rowStep = 390;
    // Left edge of a button by its place in the row, in twips: slot(0) is 135 and slot(7) is 135 +
    // 7 * 390 = 2865. With a width of 255 the last button ends at 3120, inside the row's 3255.
    const auto slot = [](int index) { return rowLeft + index * rowStep; };
    using namespace ImageButtons;
    addImageButton<Cplay>(QStringLiteral("Cplay"), row, slot(0), 10, 255, 255);
    // Hidden by its own flag, so showing the window does not bring it up. Play is the one seen
    // first, which agrees with ResetPlayState starting as paused.
    addImageButton<Cpause>(QStringLiteral("Cpause"), row, slot(0), 10, 255, 255)->hide();
    addImageButton<Cstop>(QStringLiteral("Cstop"), row, slot(1), 10, 255, 255);
    addImageButton<Creplay>(QStringLiteral("Creplay"), row, slot(2), 10, 255, 255);
    addImageButton<Czoomin>(QStringLiteral("Czoomin"), row, slot(3), 10, 255, 255);
    addImageButton<Cshowall>(QStringLiteral("Cshowall"), row, slot(4), 10, 255, 255);
    addImageButton<Czoomout>(QStringLiteral("Czoomout"), row, slot(5), 10, 255, 255);
    addImageButton<Cback>(QStringLiteral("Cback"), row, slot(6), 10, 255, 255);
    addImageButton<Cforward>(QStringLiteral("Cforward"), row, slot(7), 10, 255, 255);

    auto *slider = new SeekSlider(QStringLiteral("Slider1"), panel);
    slider->setRange(0, 10);
    place(slider, 0, 300, 3255, 315);

    const auto checkBox = [panel](const QString &name, const QString &caption, int left,
                                  int width) {
        auto *box = new XpCheckBox(
            name, panel,
            DesignProperties {{QStringLiteral("Left"), left},
                              {QStringLiteral("Top"), 50},
                              {QStringLiteral("Width"), width},
                              {QStringLiteral("Height"), 255},
                              {QStringLiteral("Caption"), caption},
                              {QStringLiteral("BackColor"), OleColors::rgb(0, 0, 255)},
                              {QStringLiteral("ForeColor"), OleColors::rgb(255, 255, 255)}});
        return box;
    };
    auto *top = checkBox(QStringLiteral("Ctop"), QStringLiteral("Always on the top"), 3480, 1215);
    connect(top, &XpCheckBox::Click, this, &Main::Ctop_Click);
    checkBox(QStringLiteral("Cloop"), QStringLiteral("Loop"), 4680, 1095);

    const auto whiteLabel = [](const QString &name, const QString &caption, QWidget *parent) {
        auto *label = new CaptionLabel(name, caption, parent);
        setTextColors(label, Qt::white, panelBlue);
        return label;
    };
    place(whiteLabel(QStringLiteral("Lgoto1"), QStringLiteral("Goto"), panel), 3480, 360, 420, 200);
    auto *gotoBox = new KeyLineEdit(QStringLiteral("Tgoto"), panel);
    gotoBox->setFrame(false);
    gotoBox->setTextMargins(1, 0, 1, 0);
    place(gotoBox, 3900, 360, 520, 180);

    auto *counters = new PanelFrame(QStringLiteral("num"), panelBlue, panel);
    place(counters, 4560, 380, 2325, 210);
    place(whiteLabel(QStringLiteral("LFrames"), QStringLiteral("Frames"), counters), 0, 0, 600,
          210);
    auto *now = whiteLabel(QStringLiteral("now2"), QStringLiteral("0"), counters);
    // Right-aligned so that a longer frame number grows to the left, away from the slash: this
    // label ends at 600 + 690 = 1290 and the slash begins at 1335.
    now->setAlignment(Qt::AlignRight | Qt::AlignTop);
    place(now, 600, 0, 690, 210);
    place(whiteLabel(QStringLiteral("numSlash"), QStringLiteral("/"), counters), 1335, 0, 120, 210);
    place(whiteLabel(QStringLiteral("total2"), QStringLiteral("0"), counters), 1455, 0, 870, 210);

    auto *percentage = whiteLabel(QStringLiteral("LabelPercentage"), QStringLiteral("0"), panel);
    place(percentage, 5880, 90, 375, 200);
    // Our font is wider than the one the design was measured in: let "100%", and the rare
    // four-digit figure, reach further right, where nothing stands.
    percentage->resize(
        std::max(percentage->width(),
                 percentage->fontMetrics().horizontalAdvance(QStringLiteral("1000%")) + 2),
        percentage->height());
}

void Main::createTimers(QWidget *window)
{
    // Design intervals; the second play-state poller has no handler.
    addTimer(window, QStringLiteral("TimerLastPlayed"), 1000, true, &Main::TimerLastPlayed_Timer);
    addTimer(window, QStringLiteral("TimerCheckingNewOpen"), 10, true,
             &Main::TimerCheckingNewOpen_Timer);
    addTimer(window, QStringLiteral("Timernow"), 1, true, &Main::Timernow_Timer);
    addTimer(window, QStringLiteral("Timerplayorpause1"), 1, true, &Main::Timerplayorpause1_Timer);
    addTimer(window, QStringLiteral("Timerplayorpause2"), 1, true, nullptr);
    // These three are made switched off. They hold their interval meanwhile, so switching one on
    // starts a full 167 or 50 ms, while the timers above are armed as soon as they are made.
    addTimer(window, QStringLiteral("Tspeed"), 167, false, &Main::Tspeed_Timer);
    addTimer(window, QStringLiteral("Tzoomin"), 50, false, &Main::Tzoomin_Timer);
    addTimer(window, QStringLiteral("Tzoomout"), 50, false, &Main::Tzoomout_Timer);
}

VbTimer *Main::addTimer(QWidget *owner, const QString &name, int intervalMs, bool enabled,
                        void (Main::*handler)())
{
    auto *t = new VbTimer(owner, intervalMs, enabled);
    t->setObjectName(name);
    // Qt refuses a null handler with a warning, so such a timer runs with its tick connected to
    // nothing. It can still be found by name and switched.
    if (handler)
        connect(t, &VbTimer::Timer, this, handler);
    return t;
}

// Looks below root for a T of that name, trying the last find first. A kept object counts only if
// it is alive, is a T and still has root among its parents; otherwise the tree is searched and the
// entry replaced. Names are the only key, shared by controls and timers, so one name used for both
// would make the entry change hands at each call. A failed search is not remembered and is
// repeated next time.
template<typename T> T *Main::findNamed(QWidget *root, const QString &name)
{
    if (!root)
        return nullptr;
    // A control dies with its window, which empties the pointer kept for it.
    if (T *kept = qobject_cast<T *>(m_found.value(name).data())) {
        for (QObject *above = kept->parent(); above; above = above->parent()) {
            if (above == root)
                return kept;
        }
    }
    T *found = root->findChild<T *>(name);
    if (found)
        m_found.insert(name, found);
    return found;
}

QWidget *Main::control(const QString &name)
{
    // Searches below the client only. The menus and timers hang on the window itself, so they need
    // menuItem(), menu() and timer(); a timer's name given here finds nothing.
    return findNamed<QWidget>(client(), name);
}

XpCheckBox *Main::Ctop()
{
    return qobject_cast<XpCheckBox *>(control(QStringLiteral("Ctop")));
}

XpCheckBox *Main::Cloop()
{
    return qobject_cast<XpCheckBox *>(control(QStringLiteral("Cloop")));
}

QLabel *Main::label(const QString &name)
{
    return qobject_cast<QLabel *>(control(name));
}

QLabel *Main::now2()
{
    return label(QStringLiteral("now2"));
}

QLabel *Main::total2()
{
    return label(QStringLiteral("total2"));
}

QLabel *Main::LabelPercentage()
{
    return label(QStringLiteral("LabelPercentage"));
}

QSlider *Main::Slider1()
{
    return qobject_cast<QSlider *>(control(QStringLiteral("Slider1")));
}

QLineEdit *Main::Tgoto()
{
    return qobject_cast<QLineEdit *>(control(QStringLiteral("Tgoto")));
}

ImageButton *Main::imageButton(const QString &name)
{
    return qobject_cast<ImageButton *>(control(name));
}

QAction *Main::menuItem(const QString &name)
{
    QWidget *w = window();
    // Searched afresh at each call, without the cache that control() and timer() use, so it is
    // better kept out of the 1 ms pollers.
    return w ? w->findChild<QAction *>(name) : nullptr;
}

QMenu *Main::menu(const QString &name)
{
    QWidget *w = window();
    return w ? w->findChild<QMenu *>(name) : nullptr;
}

QMenuBar *Main::menuBar()
{
    return window() ? m_bar.data() : nullptr;
}

VbTimer *Main::timer(const QString &name)
{
    return findNamed<VbTimer>(window(), name);
}

QWidget *Main::client()
{
    // window() has to come first: m_client is filled by createWindow, so reading the member before
    // the window is loaded would give null.
    return window() ? m_client.data() : nullptr;
}

MoviePlayer *Main::Player1()
{
    return m_player;
}

void Main::LoadPlayerElement()
{
    // Calling this with an element in place changes nothing, so callers need not ask first. A new
    // element starts hidden, and the caller shows it when ready: Form_Load at once, the return
    // from full screen after the movie is set.
    if (m_player || !client())
        return;
    m_player = new MoviePlayer(client());
    m_player->setObjectName(QStringLiteral("Player1"));
    m_player->hide();
    // Beneath the toolbar and the panel wherever it reaches them.
    m_player->lower();
}

void Main::UnloadPlayerElement()
{
    if (!m_player)
        return;
    MoviePlayer *old = m_player;
    // Cleared before the old element is touched, so that whatever runs during the abort already
    // finds Player1() null and cannot use an element on its way out.
    m_player = nullptr;
    old->abortLoading(); // an address still arriving is not fetched on for nobody
    old->hide();
    // Deleted from the event loop rather than here, so an unload asked for inside one of the
    // element's own handlers does not free it under its caller.
    old->deleteLater();
}

bool Main::windowEvent(QEvent *event)
{
    if (handleDropEvent(event))
        return true;
    // Sizes change several times during the load step, before the settings are read; Form_Load
    // lays the window out itself once they are. Drops are looked at before this test, so they are
    // not held back by loading.
    if (isLoading())
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        Form_Resize();
        break;
    case QEvent::WindowStateChange:
        // Minimising and restoring change the window's size to the window system even where
        // the widget keeps its own; laid out once the change is over.
        QTimer::singleShot(0, this, [this] {
            // The window may have been unloaded between the event and this call, and a layout
            // would reach for its controls.
            if (isLoaded())
                Form_Resize();
        });
        break;
    case QEvent::Move:
    case QEvent::Show:
        // The window system may frame the window after it shows, which changes its outer size.
        // Looked at once the current event is over: a toggle of always on top shows the window
        // again from inside its own handler, before the box has taken its new value.
        QTimer::singleShot(0, this, [this] {
            // A move that leaves the outer size as it was needs no layout. Comparing with the size
            // last laid out keeps dragging the window from laying it out at each step.
            if (isLoaded() && QSize(Width(), Height()) != m_laidOutSize)
                Form_Resize();
        });
        break;
    default:
        break;
    }
    return false;
}

void Main::Form_Load()
{
    // Comes before anything else, so that a second copy neither opens a window nor touches the
    // stored settings. The flag test after it stops the start-up if endNow() returns.
    CheckPrevInstance();
    if (m_endedAtOnce)
        return;
    LoadWindowPosition(*this, 10);

    LoadPlayerElement();
    m_player->move(0, 0);
    m_player->show();

    CheckLastPlayed();
    OpenCommandLine();
    // The order from here matters: SetMenuChecks reads the boxes that LoadSettings fills, and
    // Form_Resize works with the size it restores.
    LoadSettings();
    SetMenuChecks();
    ResetPlayState();
    Form_Resize();
    ApplyStartLayout();
    ApplyLanguage();
    AskLanguageIfNotSet();
}

void Main::CheckPrevInstance()
{
    if (!services().anotherCopyRunning())
        return;
    const QString commandLine = services().commandLine();
    // An empty command line writes nothing, so starting a second copy without a file leaves the
    // hand-off entry as it was.
    if (!commandLine.isEmpty())
        PrivateProfile::writeString(QStringLiteral("running"), QStringLiteral("path"), commandLine,
                                    ProgramFiles::handOff());
    // Set before endNow(), so the flag already holds for anything that runs while the program is
    // ending.
    m_endedAtOnce = true;
    services().endNow();
}

void Main::CheckLastPlayed()
{
    // Modeless; the main window is shown after it when the load step ends.
    if (RecoveryRecord::lastRunEndedAbnormally())
        ProgramWindows::show(QStringLiteral("FormLastPlayed"));
}

void Main::LoadSettings()
{
    PlayerState &state = playerState();
    state.ToolbarShown = toInteger16(readSetting(QStringLiteral("ShoworHidetb"), 0));
    Ctop()->setValue(toInteger16(readSetting(QStringLiteral("top"), 1)));
    Cloop()->setValue(toInteger16(readSetting(QStringLiteral("loop"), 1)));
    // The default stands twice for two cases: the first 6705 serves a missing entry, the second a
    // stored value of zero or less.
    setHeight(plausibleSize(readSetting(QStringLiteral("height"), 6705), 6705));
    setWidth(plausibleSize(readSetting(QStringLiteral("Width"), 7000), 7000));
    // Only after both sizes are set, because a window whose position fitted before may reach off
    // the screen at its restored size.
    keepWindowOnScreen(*this);
    state.ButtonStyle = toInteger16(readSetting(QStringLiteral("Buttons"), 2));
    state.StartWindowState = toInteger16(readSetting(QStringLiteral("StartWindowState"), 2));
    state.ButtonsPosition = toInteger16(readSetting(QStringLiteral("Buttons Position"), 5));
    state.StayValue = toInteger16(readSetting(QStringLiteral("Stay"), 1));
    ReadLanguageSetting();
}

void Main::SetMenuChecks()
{
    // Any value but 0 counts as on. Each setting is shown by two items, one of them in the
    // full-screen pop-up menu, and both must be marked alike. The items are used without a null
    // test, so createMenus has to make them under exactly these names.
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
    // There is no element while the full-screen window has the movie, since Fullscreen_Click
    // unloads it; the state is reset all the same.
    if (m_player)
        m_player->Stop();
    state.SpeedMode = false;
}

void Main::TimerLastPlayed_Timer()
{
    FormLastPlayed::LastplayedWriteini();
}

void Main::muExit_Click()
{
    Unload();
}

void Main::UnloadAllTheWindows()
{
    // A window the program does not have yet is passed by.
    for (const char *name : {"FormFullscreen", "FormSpeed", "FormOpen_URL", "FormAbout",
                             "FormManualControl", "FormLanguage", "FormLastPlayed",
                             "FormPercentLoaded", "FormPercentLoaded2", "FormTimeOut"}) {
        // A window that is not found is skipped, so the list may name windows that were never
        // opened.
        if (Form *form = ProgramWindows::find(QLatin1String(name)))
            form->Unload();
    }
}

void Main::Form_Unload()
{
    // Must come first: unloading the full-screen window or changing window states below could
    // otherwise start a hand-back, which handBackFromFullScreen refuses once this is set.
    setShuttingDown(true);
    UnloadAllTheWindows();
    // Reads the check boxes and the window's size, so it has to run while the window and its
    // controls still exist.
    SaveSettings();
    // A run that ends without unloading this window never gets here; CheckLastPlayed asks about
    // that at the next start.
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
    // Only a window in its normal state stores its size. Closed while maximised, it leaves the
    // earlier height and width in place, so the next start does not take the screen's size for the
    // normal one.
    if (windowState == 0) {
        writeSetting(QStringLiteral("height"), QString::number(Height()));
        writeSetting(QStringLiteral("width"), QString::number(Width()));
    }
    writeSetting(QStringLiteral("showorhidetb"), QString::number(state.ToolbarShown));
    writeSetting(QStringLiteral("Buttons"), QString::number(state.ButtonStyle));
    writeSetting(QStringLiteral("Language"), state.LanguageName);
}
