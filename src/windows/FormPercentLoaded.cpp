/*
 * Watches a movie load by polling the main window's player with timers and ends the watch by
 * completion or time-out. The fast timers refresh the percentage and the loaded frames, and the
 * one-second timers derive elapsed time, time left and speed from them. The labels also carry data
 * between the handlers: the speed and the main window's totals are read back from the
 * loaded-frames label. Both endings unload the window, and Form_Unload then takes down the
 * progress window and the menu item. restartCounters must run before the timers are started for a
 * new load.
 */
#include "windows/FormPercentLoaded.h"

#include "controls/ImageButton.h"
#include "language/MessageTexts.h"
#include "movie/MoviePlayer.h"
#include "platform/PlatformServices.h"
#include "platform/Twips.h"
#include "platform/TypedNumber.h"
#include "platform/VbTimer.h"
#include "player/Main.h"
#include "player/MainWidgets.h"
#include "player/PlayerState.h"
#include "player/ProgramWindows.h"
#include "windows/DialogParts.h"
#include "windows/RecoveryRecord.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>

namespace {

// Counted in ticks of TimerTimeOut, so it means seconds only while that timer's interval stays at
// 1000 ms.
constexpr int timeOutSeconds = 30;
constexpr int frameStep = 5;

// These must equal the names in addProgressControls letter for letter, including the small f in
// "Loadedframes2"; a mismatch makes labelText return an empty text and setLabelText do nothing.
const QString percentageLabel = QStringLiteral("LabelPercentage2");
const QString loadedFramesLabel = QStringLiteral("LabelLoadedframes2");
const QString elapsedLabel = QStringLiteral("LabelElapsed2");
const QString leftLabel = QStringLiteral("LabelLeft2");
const QString speedLabel = QStringLiteral("LabelSpeed2");

// A count as the labels show it: the number, a blank, the unit.
QString withUnit(qint32 count, const QString &unit)
{
    return QString::number(count) + QLatin1Char(' ') + unit;
}

// Asked for afresh on each use, because opening an address replaces the player element and a kept
// pointer would go stale.
MoviePlayer *mainPlayer()
{
    return mainForm().Player1();
}

QAction *menuItem(const char *name)
{
    return mainForm().menuItem(QLatin1String(name));
}

void setMainTotals(int last, int sliderMaximum)
{
    Main &main = mainForm();
    if (QLabel *total = main.total2())
        total->setText(QString::number(last));
    if (QSlider *slider = main.Slider1())
        slider->setMaximum(sliderMaximum);
}

} // namespace

namespace LoadWindows {

FormPercentLoaded *monitor()
{
    return ProgramWindows::get<FormPercentLoaded>(QStringLiteral("FormPercentLoaded"));
}

void blockFullScreen()
{
    Main &main = mainForm();
    if (QAction *item = main.menuItem(QStringLiteral("muFull_screen")))
        item->setEnabled(false);
    if (ImageButton *button = main.imageButton(QStringLiteral("Fullscreen")))
        button->hide();
}

// The menu item is enabled in either case, but the button returns only if the toolbar is shown, or
// it would stand alone over a folded toolbar.
void allowFullScreen()
{
    Main &main = mainForm();
    if (QAction *item = main.menuItem(QStringLiteral("muFull_screen")))
        item->setEnabled(true);
    if (ImageButton *button = main.imageButton(QStringLiteral("Fullscreen")))
        button->setVisible(playerState().ToolbarShown != 0);
}

QProgressBar *addProgressControls(QWidget *window)
{
    using DialogParts::place;
    auto *bar = new QProgressBar(window);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    bar->setRange(0, 100);
    bar->setValue(0);
    place(bar, 120, 120, 6855, 375);

    // Names ending in 2 hold the changing values, and the others are their captions. "0%" and "0"
    // are what is read before the first tick; the loaded-frames text has to be a number, as it is
    // parsed later.
    const struct
    {
        const char *name;
        const char *caption;
        int left, top, width;
    } labels[] = {
        {"LabelPercentage", "Percentage:", 120, 600, 1455},
        {"LabelPercentage2", "0%", 1680, 600, 735},
        {"LabelLoadedFrames", "Loaded frames:", 3600, 600, 1455},
        {"LabelLoadedframes2", "0", 5160, 600, 1815},
        {"LabelElapsed", "Time elapsed:", 120, 840, 1455},
        {"LabelElapsed2", "0", 1680, 840, 1815},
        {"LabelLeft", "Time left:", 3600, 840, 1455},
        {"LabelLeft2", "0", 5160, 840, 1815},
        {"LabelSpeed", "Speed", 120, 1080, 1455},
        {"LabelSpeed2", "0", 1680, 1080, 1815},
    };
    for (const auto &l : labels) {
        auto *label = new CaptionLabel(QLatin1String(l.name), QLatin1String(l.caption), window);
        place(label, l.left, l.top, l.width, 255);
    }
    auto *address = new QLineEdit(window);
    address->setObjectName(QStringLiteral("TextAddress"));
    address->setReadOnly(true);
    place(address, 1680, 1320, 4335, 285);
    return bar;
}

} // namespace LoadWindows

FormPercentLoaded::FormPercentLoaded()
    : Form(QStringLiteral("FormPercentLoaded"))
{ }

QWidget *FormPercentLoaded::createWindow()
{
    auto *window = new FormWindow(this);
    window->setWindowTitle(QStringLiteral("Loading......"));
    window->resize(Twips::toPixels(7110), Twips::toPixels(1785));
    // The values and a label beside each, which nobody sees here.
    LoadWindows::addProgressControls(window);

    // Intervals are in milliseconds. Each timer gets its name as object name, which is how timer()
    // and the code that starts a load find it.
    const struct
    {
        const char *name;
        int interval;
        void (FormPercentLoaded::*handler)();
    } timers[] = {
        {"TimerPercentLoaded", 1, &FormPercentLoaded::TimerPercentLoaded_Timer},
        {"TimerTimeOut", 1000, &FormPercentLoaded::TimerTimeOut_Timer},
        {"TimerElapsed", 1000, &FormPercentLoaded::TimerElapsed_Timer},
        {"TimerLeft", 1000, &FormPercentLoaded::TimerLeft_Timer},
        {"TimerLoadedFrames", 1, &FormPercentLoaded::TimerLoadedFrames_Timer},
        {"TimerSpeed", 1000, &FormPercentLoaded::TimerSpeed_Timer},
        {"TimerMenu", 100, &FormPercentLoaded::TimerMenu_Timer},
    };
    for (const auto &t : timers) {
        auto *timer = new VbTimer(window, t.interval, false);
        timer->setObjectName(QLatin1String(t.name));
        connect(timer, &VbTimer::Timer, this, t.handler);
    }
    return window;
}

// Clearing the time-out mark matters beyond the counters: while it is set, the open dialog loads
// the current address again instead of skipping it.
void FormPercentLoaded::restartCounters()
{
    TimeElapsed = 0;
    LoadedFrames = 0;
    m_TimeOutCount = 0;
    m_timedOut = false;
}

// No player counts as 0 percent, so a load without one runs into the time-out like a load that
// receives no data.
int FormPercentLoaded::percentLoaded() const
{
    const MoviePlayer *player = mainPlayer();
    return player ? player->PercentLoaded() : 0;
}

// Progress is written first because completeLoad unloads the window that holds the labels.
void FormPercentLoaded::TimerPercentLoaded_Timer()
{
    ShowLoadProgress();
    // A load that failed ends here too, as a completion whose totals cannot be had.
    const MoviePlayer *player = mainPlayer();
    if (percentLoaded() == 100 || (player && !player->lastError().isEmpty()))
        completeLoad();
}

void FormPercentLoaded::ShowLoadProgress()
{
    const int p = percentLoaded();
    const QString path = playerState().MoviePath;
    setCaption(QStringLiteral("Loading... [%1%]  %2").arg(p).arg(path));
    // QProgressBar ignores a value outside its range, so an odd percentage is clamped and the bar
    // still moves.
    if (QProgressBar *bar = ProgressBar1())
        bar->setValue(std::clamp(p, 0, 100));
    setLabelText(percentageLabel, QString::number(p) + QLatin1Char('%'));
    if (QLineEdit *address = TextAddress(); address && address->text() != path)
        address->setText(path);
    // The frame count comes from the label that TimerLoadedFrames_Timer keeps. While it reads 0
    // the slider keeps its old maximum, since a maximum of 0 would leave it no room to move.
    const QString loaded = labelText(loadedFramesLabel);
    Main &main = mainForm();
    if (QLabel *total = main.total2())
        total->setText(loaded);
    if (const int frames = loaded.toInt(); frames != 0) {
        if (QSlider *slider = main.Slider1())
            slider->setMaximum(frames);
    }
    // Repeated on each tick, so full screen stays blocked even if something else offers it again
    // during the load.
    LoadWindows::blockFullScreen();
}

// Serves success and failure alike until the player's state is examined near the end. The timers
// stop and the window unloads before the message box can open, so no tick can start a second
// completion while the user reads it.
void FormPercentLoaded::completeLoad()
{
    for (const char *name : {"TimerPercentLoaded", "TimerElapsed"}) {
        if (VbTimer *t = timer(QLatin1String(name)))
            t->setEnabled(false);
    }
    Main &main = mainForm();
    if (QAction *item = main.menuItem(QStringLiteral("muFull_screen")))
        item->setEnabled(true);
    const ImageButton *hide = main.imageButton(QStringLiteral("Hidetb"));
    // Hidetb is visible while the toolbar is open, so the Full Screen button follows the toolbar
    // here too.
    if (ImageButton *button = main.imageButton(QStringLiteral("Fullscreen")))
        button->setVisible(hide && !hide->isHidden());
    Unload();
    PlayerState &state = playerState();
    main.setCaption(QStringLiteral("Zevra ") + state.MoviePath);
    RecoveryRecord::markRunning();
    if (VbTimer *stepping = main.timer(QStringLiteral("Tspeed")))
        stepping->setEnabled(false);
    MoviePlayer *player = mainPlayer();
    if (player && !state.IsPaused)
        player->Play();
    // The totals of a movie that could not be had are the error this step reports.
    if (player && player->lastError().isEmpty() && player->hasMovie()) {
        // Frames count from 0: a movie of 100 frames shows 99 as its last frame, and the slider's
        // maximum becomes 100.
        setMainTotals(player->TotalFrames() - 1, player->TotalFrames());
        return;
    }
    // With the path empty, the open dialog no longer takes the failed address for the movie
    // already open, so the user can try it again.
    state.MoviePath.clear();
    const MessageTexts &texts = messageTexts();
    services().messageBox(texts.Msg2, MsgBox::Exclamation, texts.errorTitle());
}

// Probes one frame per tick and moves on by 5 only when that frame has arrived. If frames 0 to 12
// are loaded, the label goes 0, 5, 10 and waits there until frame 15 is in, so it can lag a few
// frames behind. At 100 percent the exact last frame replaces the estimate and the timer stops.
void FormPercentLoaded::TimerLoadedFrames_Timer()
{
    const MoviePlayer *player = mainPlayer();
    if (percentLoaded() != 100) {
        if (player && player->FrameLoaded(LoadedFrames)) {
            setLabelText(loadedFramesLabel, QString::number(LoadedFrames));
            LoadedFrames += frameStep;
        }
        return;
    }
    setLabelText(loadedFramesLabel, QString::number(player ? player->TotalFrames() - 1 : -1));
    if (VbTimer *t = timer(QStringLiteral("TimerLoadedFrames")))
        t->setEnabled(false);
}

void FormPercentLoaded::TimerElapsed_Timer()
{
    ++TimeElapsed;
    setLabelText(elapsedLabel, withUnit(TimeElapsed, messageTexts().UnitSeconds));
}

// Projects the total time from the share done so far: 10 seconds at 25 percent give 10 / 25 * 100
// = 40 in all, so 30 are left. Below 1 percent there is nothing to divide by, and the label keeps
// its text.
void FormPercentLoaded::TimerLeft_Timer()
{
    const int p = percentLoaded();
    if (p < 1)
        return;
    // A double, because whole-number division would turn 10 / 25 into 0.
    const double elapsed = TimeElapsed;
    m_TimeLeft = TypedNumber::toWhole<qint32>(elapsed / p * 100 - elapsed);
    setLabelText(leftLabel, withUnit(m_TimeLeft, messageTexts().UnitSeconds));
}

// An average since the load began, not the momentary rate: 50 frames after 10 seconds show 5. The
// first second is skipped to avoid dividing by zero, and a label that holds no number counts as 0
// frames.
void FormPercentLoaded::TimerSpeed_Timer()
{
    if (TimeElapsed == 0)
        return;
    const double frames = TypedNumber::read(labelText(loadedFramesLabel)).value_or(0);
    const qint32 speed = TypedNumber::toWhole<qint32>(frames / TimeElapsed);
    setLabelText(speedLabel, withUnit(speed, messageTexts().UnitFramesPerSecond));
}

// Only ticks at 0 percent count. The first data switches the timer off, so a load that stalls
// later is not given up here. MoviePath is kept on a time-out, so that the same address can be
// tried again.
void FormPercentLoaded::TimerTimeOut_Timer()
{
    if (percentLoaded() == 0)
        ++m_TimeOutCount;
    if (m_TimeOutCount == timeOutSeconds) {
        // Copied before Unload, which takes the address box away with the window.
        const QString address = TextAddress() ? TextAddress()->text() : QString();
        ProgramWindows::show(QStringLiteral("FormTimeOut"));
        if (Form *timeOut = ProgramWindows::find(QStringLiteral("FormTimeOut"))) {
            if (auto *box = timeOut->findControl<QLineEdit>(QStringLiteral("TextAddress")))
                box->setText(address);
        }
        m_TimeOutCount = 0;
        m_timedOut = true;
        Unload();
        // As after Stop, full screen is offered again.
        LoadWindows::allowFullScreen();
    } else if (percentLoaded() != 0) {
        if (VbTimer *t = timer(QStringLiteral("TimerTimeOut")))
            t->setEnabled(false); // a load that reported data never times out
    }
}

// Makes the item visible on each tick; Form_Unload hides it again when the watch ends.
void FormPercentLoaded::TimerMenu_Timer()
{
    if (QAction *item = menuItem("muPercentage")) {
        item->setVisible(true);
        item->setText(QStringLiteral("Loading...") + labelText(percentageLabel));
    }
}

// Runs for each way the watch can end, so neither the progress window nor the menu item outlasts
// the monitor's window.
void FormPercentLoaded::Form_Unload()
{
    if (Form *progress = ProgramWindows::find(QStringLiteral("FormPercentLoaded2")))
        progress->Unload();
    if (QAction *item = menuItem("muPercentage"))
        item->setVisible(false);
}

QLabel *FormPercentLoaded::label(const QString &name)
{
    return findControl<QLabel>(name);
}

QLineEdit *FormPercentLoaded::TextAddress()
{
    return findControl<QLineEdit>(QStringLiteral("TextAddress"));
}

QProgressBar *FormPercentLoaded::ProgressBar1()
{
    return findControl<QProgressBar>(QStringLiteral("ProgressBar1"));
}

VbTimer *FormPercentLoaded::timer(const QString &name)
{
    return findControl<VbTimer>(name);
}

// A missing label gives an empty text, which the callers' number parsing turns into 0.
QString FormPercentLoaded::labelText(const QString &name)
{
    const QLabel *l = label(name);
    return l ? l->text() : QString();
}

// Handlers call this up to once a millisecond, so a label is touched only when its text really
// changes.
void FormPercentLoaded::setLabelText(const QString &name, const QString &text)
{
    if (QLabel *l = label(name); l && l->text() != text)
        l->setText(text);
}
