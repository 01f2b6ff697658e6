/*
 * Runs the full-screen window, in which a movie element lies beneath a top bar and a movable
 * button panel. Form_Load() creates the element, places the panel and applies the Stay box;
 * Form_Unload() stores the panel's place and the box's value. In between, four timers work in a
 * chain: one watches the pointer, one counts idle time, and two roll the panel out or back, each
 * handler switching the others on or off. Controls are looked up by object name, and
 * playbackControls() hands them out as one bundle.
 */
#include "windows/FormFullscreen.h"

#include "controls/DesignProperties.h"
#include "controls/ImageButton.h"
#include "controls/OleColor.h"
#include "controls/XpTopButtons.h"
#include "language/ModuleLanguage.h"
#include "movie/MoviePlayer.h"
#include "platform/PlatformServices.h"
#include "platform/PrivateProfile.h"
#include "platform/Twips.h"
#include "platform/VbTimer.h"
#include "player/Main.h"
#include "player/MainWidgets.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"
#include "windows/FullscreenWidgets.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>

#include <algorithm>
#include <array>

namespace {

const QString setSection = QStringLiteral("set");

constexpr OleColor menuText = 0x80000007;
constexpr OleColor highlight = 0x8000000D;
constexpr int topBarHeight = 350;
// Twips for each tick of the rolling timers. Both tick every 25 ms, so the panel comes out twice
// as fast as it goes back. At 15 twips a pixel the steps are 10 and 5 whole pixels, so rounding
// does not eat into them.
constexpr int rollOutStep = 150;
constexpr int rollBackStep = 75;
// Four ticks are counted and the fifth starts the roll, so with the 1000 ms timer the panel goes
// back after about five seconds of rest.
constexpr int idleTicksBeforeRollBack = 4;

// A control's place, in twips.
void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width),
                         Twips::toPixels(height));
}

int leftOf(const QWidget *w)
{
    // Widgets hold whole pixels, so a place or size read back through these helpers can differ a
    // little from the twips that were set.
    return Twips::fromPixels(w->x());
}
int topOf(const QWidget *w)
{
    return Twips::fromPixels(w->y());
}
int widthOf(const QWidget *w)
{
    return Twips::fromPixels(w->width());
}
int heightOf(const QWidget *w)
{
    return Twips::fromPixels(w->height());
}
void moveTo(QWidget *w, double left, double top)
{
    w->move(Twips::toPixels(left), Twips::toPixels(top));
}
void setWidthOf(QWidget *w, int twips)
{
    // A width below zero becomes zero; the height is passed on in pixels, untouched by any
    // conversion.
    w->resize(std::max(0, Twips::toPixels(twips)), w->height());
}

void setColors(QWidget *widget, const QColor &fore, const QColor &back)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, fore);
    palette.setColor(QPalette::Window, back);
    widget->setPalette(palette);
}

// The panel's buttons stand in one row at its top.
template<class Button> Button *addPanelButton(QWidget *panel, const char *name, int left)
{
    auto *button = new Button(QString::fromLatin1(name), panel);
    place(button, left, 5, 255, 255);
    return button;
}

// The order is the preset's number less one: index 0 is place 1, top left, and index 3 is place 4,
// bottom right. PlacePanel() uses the same numbers, so the two must change together.
const std::array<const char *, 4> placeItems = {"muTop_Left", "muTop_Right", "muBottom_Left",
                                                "muBottom_Right"};

// The place items' marks: only the chosen preset's, none for a custom place (0).
void markPlace(int position)
{
    Main &main = mainForm();
    // For position 2 only index 1, muTop_Right, is checked. Position 0 matches no item, which
    // clears all four.
    for (int i = 0; i < int(placeItems.size()); ++i) {
        if (QAction *item = main.menuItem(QString::fromLatin1(placeItems[i])))
            item->setChecked(i + 1 == position);
    }
}

void popUpFullScreenMenu()
{
    // popup() returns at once and does not wait for a choice, so the caller carries on while the
    // menu is open.
    if (QMenu *menu = mainForm().menu(QStringLiteral("muFFCRight")))
        menu->popup(services().cursorPos());
}

} // namespace

FormFullscreen::FormFullscreen()
    : Form(QStringLiteral("FormFullscreen"))
{ }

FormFullscreen::~FormFullscreen() = default;

QWidget *FormFullscreen::createWindow()
{
    auto *window = new FormWindow(this);
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setWindowTitle(QStringLiteral("Zevra"));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, OleColors::toQColor(menuText));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    QFont font = window->font();
    font.setPointSize(8);
    window->setFont(font);
    // Opens over the whole screen.
    window->setGeometry(services().screenGeometry());

    // The window must have its geometry by now, because the top bar takes its width from it.
    // connectPlayback() comes last, when the controls and timers exist.
    createTopBar(window);
    createPanel(window);
    createTimers(window);
    connectPlayback(window);
    return window;
}

void FormFullscreen::createTopBar(QWidget *window)
{
    auto *bar = new PanelFrame(QStringLiteral("FrameTop"),
                               OleColors::toQColor(OleColors::inactiveBorder), window);
    place(bar, 0, 0, Twips::fromPixels(window->width()), topBarHeight);

    const QColor barColor = OleColors::toQColor(OleColors::inactiveBorder);
    const auto addLabel = [bar, barColor](const char *name, const char *caption, int left, int top,
                                          int width) {
        auto *label =
            new CaptionLabel(QString::fromLatin1(name), QString::fromLatin1(caption), bar);
        setColors(label, Qt::black, barColor);
        place(label, left, top, width, 255);
        return label;
    };
    addLabel("LabelPercentage", "0", 240, 50, 615);
    addLabel("Now", "0", 1120, 45, 675);
    addLabel("Label1", "/", 1800, 45, 135);
    addLabel("Total", "0", 1920, 50, 795);
    // The path stands out from the other labels by its white ground. A label paints no background
    // of its own unless it is told to fill it.
    QLabel *path = addLabel("LabelFilename", "Filename", 2760, 45, 11000);
    setColors(path, Qt::black, Qt::white);
    path->setAutoFillBackground(true);

    // No Left is given here: Form_Paint() places both buttons from the bar's right edge, which
    // depends on the window's width.
    const auto addTopButton = [bar](const char *name, int kind) {
        auto *button = new XpTopButtons(QString::fromLatin1(name), bar,
                                        DesignProperties {{QStringLiteral("Value"), kind},
                                                          {QStringLiteral("Top"), 15},
                                                          {QStringLiteral("Width"), 315},
                                                          {QStringLiteral("Height"), 315}});
        return button;
    };
    auto *restore = addTopButton("RestoreButton", XpTopButtons::Restore);
    auto *close = addTopButton("CloseButton", XpTopButtons::Close);
    connect(restore, &XpTopButtons::Click, this, &FormFullscreen::RestoreButton_Click);
    connect(close, &XpTopButtons::Click, this, &FormFullscreen::CloseButton_Click);
}

void FormFullscreen::createPanel(QWidget *window)
{
    auto *panel =
        new PanelHandleFrame(QStringLiteral("Ctrlbutton"), OleColors::toQColor(highlight), window);
    place(panel, 1200, 1320, panelFullWidth, panelHeight);
    panel->setToolTip(QStringLiteral("Move"));
    connect(panel, &PanelHandleFrame::MouseDown, this, &FormFullscreen::Ctrlbutton_MouseDown);
    connect(panel, &PanelHandleFrame::MouseMove, this, &FormFullscreen::Ctrlbutton_MouseMove);
    connect(panel, &PanelHandleFrame::MouseUp, this, &FormFullscreen::Ctrlbutton_MouseUp);

    // Behind all others; the strip it leaves free at the right is the handle.
    auto *backing = new PanelBacking(QStringLiteral("Lunder"),
                                     OleColors::toQColor(OleColors::buttonFace), panel);
    // The backing is as wide as the panel but starts handleWidth further left, so it ends that far
    // short of the panel's right edge. It is created before the other controls because later
    // siblings lie on top of earlier ones.
    place(backing, -handleWidth, 0, panelFullWidth, panelHeight);

    auto *slider = new SeekSlider(QStringLiteral("Slider1"), panel);
    slider->setRange(0, 10);
    place(slider, 0, 240, 2655, 315);

    using namespace ImageButtons;
    addPanelButton<Cplay>(panel, "Cplay", 0);
    // Shares its place with Cplay, so one of the two has to be hidden.
    addPanelButton<Cpause>(panel, "Cpause", 0)->hide();
    addPanelButton<Cstop>(panel, "Cstop", 255);
    addPanelButton<Creplay>(panel, "Creplay", 510);
    addPanelButton<Czoomin>(panel, "Czoomin", 765);
    addPanelButton<Cshowall>(panel, "Cshowall", 1020);
    addPanelButton<Czoomout>(panel, "Czoomout", 1275);
    addPanelButton<Cback>(panel, "Cback", 1530);
    addPanelButton<Cforward>(panel, "Cforward", 1770);
    auto *menuButton = addPanelButton<Cmenu>(panel, "Cmenu", 2025);
    connect(menuButton, &HoldButton::MouseDown, this, &FormFullscreen::Cmenu_MouseDown);

    auto *gotoBox = new KeyLineEdit(QStringLiteral("Tgoto"), panel);
    gotoBox->setText(QStringLiteral("Goto"));
    place(gotoBox, 2760, 240, 585, 270);

    auto *stay = new StandardCheckBox(QStringLiteral("CheckStay"), QStringLiteral("Stay"), panel);
    setColors(stay, Qt::black, OleColors::toQColor(OleColors::buttonFace));
    place(stay, 3480, 290, 255, 255);
    connect(stay, &StandardCheckBox::Click, this, &FormFullscreen::CheckStay_Click);
}

void FormFullscreen::createTimers(QWidget *window)
{
    // Only the watch starts enabled. Form_Load() then sets it and the idle timer from the Stay
    // box, and the rolling timers wait until the watch or the idle count starts them.
    addTimer(window, QStringLiteral("TimerMouseMoving"), 10, true,
             &FormFullscreen::TimerMouseMoving_Timer);
    addTimer(window, QStringLiteral("TimerMouseStop"), 1000, false,
             &FormFullscreen::TimerMouseStop_Timer);
    addTimer(window, QStringLiteral("TimerCtrlButtonRollingOut"), 25, false,
             &FormFullscreen::TimerCtrlButtonRollingOut_Timer);
    addTimer(window, QStringLiteral("TimerCtrlButtonRollingBack"), 25, false,
             &FormFullscreen::TimerCtrlButtonRollingBack_Timer);
    addTimer(window, QStringLiteral("Timernow"), 1, false, &FormFullscreen::Timernow_Timer);
    addTimer(window, QStringLiteral("Timerplayorpause1"), 1, false,
             &FormFullscreen::Timerplayorpause1_Timer);
    addTimer(window, QStringLiteral("Tspeed"), 167, false, &FormFullscreen::Tspeed_Timer);
    addTimer(window, QStringLiteral("Tzoomin"), 50, false, &FormFullscreen::Tzoomin_Timer);
    addTimer(window, QStringLiteral("Tzoomout"), 50, false, &FormFullscreen::Tzoomout_Timer);
}

VbTimer *FormFullscreen::addTimer(QWidget *owner, const QString &name, int intervalMs, bool enabled,
                                  void (FormFullscreen::*handler)())
{
    // The owner must be the form's window and the name must be unique in it, because timer() finds
    // the timer again by searching there.
    auto *t = new VbTimer(owner, intervalMs, enabled);
    t->setObjectName(name);
    connect(t, &VbTimer::Timer, this, handler);
    return t;
}

// Controls

QWidget *FormFullscreen::control(const QString &name)
{
    QWidget *w = window();
    // The search goes through all levels, so controls on the bar and the panel are found as well
    // as the window's direct children.
    return w ? w->findChild<QWidget *>(name) : nullptr;
}

QLabel *FormFullscreen::label(const QString &name)
{
    // The cast gives nullptr both for an absent control and for one of another class, so callers
    // have a single case to check.
    return qobject_cast<QLabel *>(control(name));
}

ImageButton *FormFullscreen::imageButton(const QString &name)
{
    return qobject_cast<ImageButton *>(control(name));
}

VbTimer *FormFullscreen::timer(const QString &name)
{
    QWidget *w = window();
    // Searches for the timer class directly, since control() finds only widgets.
    return w ? w->findChild<VbTimer *>(name) : nullptr;
}

QSlider *FormFullscreen::Slider1()
{
    return qobject_cast<QSlider *>(control(QStringLiteral("Slider1")));
}

QLineEdit *FormFullscreen::Tgoto()
{
    return qobject_cast<QLineEdit *>(control(QStringLiteral("Tgoto")));
}

StandardCheckBox *FormFullscreen::CheckStay()
{
    return qobject_cast<StandardCheckBox *>(control(QStringLiteral("CheckStay")));
}

QWidget *FormFullscreen::Ctrlbutton()
{
    return control(QStringLiteral("Ctrlbutton"));
}

MoviePlayer *FormFullscreen::Player1()
{
    // Goes by isLoaded() and not by window(), so the answer is nullptr while the window is not
    // loaded.
    return isLoaded() ? m_player.data() : nullptr;
}

MoviePlayer *FormFullscreen::freshPlayerElement()
{
    QWidget *w = window();
    if (!w)
        return nullptr;
    // deleteLater() keeps the old element alive until control returns to the event loop, so code
    // of its own that is still running can finish. Until then it is hidden and nameless, and a
    // search for "Player1" finds only the new one.
    if (m_player) {
        MoviePlayer *old = m_player;
        m_player = nullptr;
        old->setObjectName(QString()); // no longer the element
        old->hide();
        old->deleteLater();
    }
    m_player = new MoviePlayer(w);
    m_player->setObjectName(QStringLiteral("Player1"));
    m_player->setGeometry(0, 0, w->width(), w->height());
    // Beneath the top bar and the panel.
    m_player->lower();
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    m_player->show();
    return m_player;
}

PlaybackControls FormFullscreen::playbackControls()
{
    // Gather the bundle anew for each use: one made before freshPlayerElement() still names the
    // element that was replaced. Without a window it is returned with nothing filled in.
    PlaybackControls controls;
    if (!window())
        return controls;
    controls.player = Player1();
    controls.play = imageButton(QStringLiteral("Cplay"));
    controls.pause = imageButton(QStringLiteral("Cpause"));
    controls.speed = timer(QStringLiteral("Tspeed"));
    controls.zoomIn = timer(QStringLiteral("Tzoomin"));
    controls.zoomOut = timer(QStringLiteral("Tzoomout"));
    controls.now = label(QStringLiteral("Now"));
    controls.total = label(QStringLiteral("Total"));
    controls.percentage = label(QStringLiteral("LabelPercentage"));
    controls.slider = Slider1();
    controls.gotoBox = Tgoto();
    return controls;
}

// Load, unload, paint, resize

void FormFullscreen::Form_Load()
{
    // The element covers the screen; the resize step below gives it the window's size.
    MoviePlayer *player = freshPlayerElement();
    player->resize(services().screenGeometry().size());
    LanguageFormFullscreen();
    ApplyTopmost();
    // windowEvent() ignores resize events during loading, so the load step has to fit the element
    // here and the top bar at its end by itself.
    Form_Resize();
    PlacePanel();

    // Any other stored value than the box's three reads as the default.
    PlayerState &state = playerState();
    if (state.StayValue < 0 || state.StayValue > 2)
        state.StayValue = 1;
    CheckStay()->setValue(state.StayValue);
    // Called directly so that the timers match the stored value whether or not setting the box
    // raises a click.
    CheckStay_Click();
    Form_Paint();
}

void FormFullscreen::Form_Unload()
{
    // The left and top written below are the last custom place, set by RememberPanelPlace() or by
    // the default case of PlacePanel(). Moving to a preset corner does not change them.
    const PlayerState &state = playerState();
    const QString settings = ProgramFiles::settings();
    // A write that fails (a read-only folder) changes nothing here.
    PrivateProfile::writeString(setSection, QStringLiteral("CtrlButton Left"),
                                QString::number(float(m_PanelLeft)), settings);
    PrivateProfile::writeString(setSection, QStringLiteral("CtrlButton Top"),
                                QString::number(float(m_PanelTop)), settings);
    PrivateProfile::writeString(setSection, QStringLiteral("Buttons Position"),
                                QString::number(state.ButtonsPosition), settings);
    PrivateProfile::writeString(setSection, QStringLiteral("Stay"),
                                QString::number(state.StayValue), settings);
    // The pointer comes back, whatever the count.
    while (services().showCursor(true) < 0) { }
    // A button or key still held while the window goes away may be released where this form does
    // not see it. Clearing the flags keeps the next showing from starting in the middle of a drag
    // or key press.
    m_systemMove = false;
    m_openKeyHeld = m_playKeyHeld = false;
}

bool FormFullscreen::windowEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // While loading, the element and the panel may not be ready; Form_Load() does both steps
        // itself.
        if (!isLoading()) {
            Form_Resize();
            Form_Paint();
        }
        break;
    case QEvent::Show:
        Form_Paint();
        break;
    case QEvent::MouseButtonPress: {
        // Only on the window's own surface: not what its controls leave unhandled.
        auto *press = static_cast<QMouseEvent *>(event);
        if (loadedWindow() && loadedWindow()->childAt(press->position().toPoint()))
            break;
        m_systemMoveFrom = press->globalPosition().toPoint();
        Form_MouseDown();
        return true;
    }
    case QEvent::MouseMove:
        if (m_systemMove) {
            auto *move = static_cast<QMouseEvent *>(event);
            const QPoint at = move->globalPosition().toPoint();
            if (QWidget *panel = Ctrlbutton())
                panel->move(panel->pos() + at - m_systemMoveFrom);
            // Each move counts from the one before. From (500,300) to (510,305) the panel shifts
            // by (10,5), and the new point becomes the base; with the old base kept, the same
            // distance would be added again.
            m_systemMoveFrom = at;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        m_systemMove = false;
        break;
    default:
        break;
    }
    return false;
}

void FormFullscreen::Form_Paint()
{
    QWidget *w = window();
    QWidget *bar = control(QStringLiteral("FrameTop"));
    if (!w || !bar)
        return;
    bar->setGeometry(0, 0, w->width(), bar->height());
    showMoviePath();
    const int barWidth = widthOf(bar);
    QWidget *close = control(QStringLiteral("CloseButton"));
    QWidget *restore = control(QStringLiteral("RestoreButton"));
    if (close && restore) {
        // Measured from the right edge, so the buttons keep to the corner at any width. On a bar
        // of 28800 twips with buttons of 315, Close goes to 28465 and Restore to 28120, which
        // leaves 30 twips between them.
        moveTo(close, barWidth - (widthOf(close) + 20), topOf(close));
        moveTo(restore, barWidth - (widthOf(restore) + widthOf(close) + 50), topOf(restore));
    }
}

void FormFullscreen::showMoviePath()
{
    QLabel *path = label(QStringLiteral("LabelFilename"));
    const QString &moviePath = playerState().MoviePath;
    if (path && path->text() != moviePath)
        path->setText(moviePath);
}

void FormFullscreen::Form_Resize()
{
    QWidget *w = window();
    // Only the element follows the window's size. Form_Paint() fits the top bar, and the panel
    // keeps its place.
    if (w && m_player)
        m_player->resize(w->size());
}

void FormFullscreen::ApplyTopmost()
{
    mainForm().ApplyTopToLoadingWindow(loadedWindow());
}

// The system move: the panel follows the pointer until the button is let go; nothing is kept.
void FormFullscreen::Form_MouseDown()
{
    // m_systemMoveFrom must already hold the pointer's place, as windowEvent() sees to before it
    // calls this; the first move is measured from it.
    m_systemMove = true;
}

// Stay

void FormFullscreen::CheckStay_Click()
{
    StandardCheckBox *box = CheckStay();
    if (!box)
        return;
    const int value = box->Value();
    // Ticked (1) switches off the watch and the idle count, so the panel stays; unticked (0)
    // switches them on. The third value, 2, leaves the timers as they are but is still remembered.
    // A roll already under way is not stopped and runs to its end.
    if (value == 1 || value == 0) {
        const bool watch = value == 0;
        Playback::setTimerOn(timer(QStringLiteral("TimerMouseMoving")), watch);
        Playback::setTimerOn(timer(QStringLiteral("TimerMouseStop")), watch);
    }
    playerState().StayValue = qint16(value);
}

// The watch, the idle count and the rolling

void FormFullscreen::TimerMouseMoving_Timer()
{
    // The first tick only takes a sample, and later ticks compare with it until the pointer's x
    // differs. Only x counts. With 400 sampled, ticks at 400 mean rest; a tick at 401 means
    // movement and drops the sample, and the next tick takes a fresh one.
    if (!m_CursorSampled) {
        m_LastCursorX = services().cursorPos().x();
        m_CursorSampled = true;
        return;
    }
    m_CursorX = services().cursorPos().x();
    if (m_LastCursorX != m_CursorX) {
        // The two rolling timers are always switched as a pair, one on and the other off. With
        // both running, one would widen the panel while the other narrowed it.
        Playback::setTimerOn(timer(QStringLiteral("TimerCtrlButtonRollingOut")), true);
        Playback::setTimerOn(timer(QStringLiteral("TimerCtrlButtonRollingBack")), false);
        m_CursorSampled = false;
        Playback::setTimerOn(timer(QStringLiteral("TimerMouseStop")), false);
        // Any movement starts the idle count over, so the ticks before a roll back have to come
        // without a break.
        m_IdleTicks = 0;
    } else {
        // This repeats on every tick while the pointer rests, every 10 ms. The idle count can
        // therefore advance only if switching on a running timer does not restart its interval.
        Playback::setTimerOn(timer(QStringLiteral("TimerMouseStop")), true);
    }
}

void FormFullscreen::TimerMouseStop_Timer()
{
    if (m_IdleTicks < idleTicksBeforeRollBack) {
        ++m_IdleTicks;
        return;
    }
    Playback::setTimerOn(timer(QStringLiteral("TimerCtrlButtonRollingBack")), true);
    Playback::setTimerOn(timer(QStringLiteral("TimerCtrlButtonRollingOut")), false);
    // The count ends here, but the watch switches it on again at its next tick if the pointer is
    // still at rest.
    Playback::setTimerOn(timer(QStringLiteral("TimerMouseStop")), false);
    m_IdleTicks = 0;
}

void FormFullscreen::TimerCtrlButtonRollingOut_Timer()
{
    QWidget *panel = Ctrlbutton();
    if (!panel)
        return;
    // The pointer's display count is not this window's own, so it is left alone while the window
    // is hidden.
    if (Visible())
        showPointer();
    setPanelAndTopBarShown(true);
    // The last step can take the panel past its full width by less than one step; the next tick
    // then sets the exact width and stops the timer.
    if (widthOf(panel) < panelFullWidth) {
        setWidthOf(panel, widthOf(panel) + rollOutStep);
    } else {
        setWidthOf(panel, panelFullWidth);
        Playback::setTimerOn(timer(QStringLiteral("TimerCtrlButtonRollingOut")), false);
    }
}

void FormFullscreen::TimerCtrlButtonRollingBack_Timer()
{
    QWidget *panel = Ctrlbutton();
    if (!panel)
        return;
    if (Visible())
        hidePointer();
    // The panel narrows until it is no wider than panelRolledWidth, and only then disappears
    // together with the top bar. It keeps the narrow width while hidden, so rolling out grows from
    // there.
    if (widthOf(panel) > panelRolledWidth) {
        setWidthOf(panel, widthOf(panel) - rollBackStep);
    } else {
        setPanelAndTopBarShown(false);
        // If the pointer goes on resting, the idle count starts this timer again later; the panel
        // is narrow by then, so one tick hides it once more and stops.
        Playback::setTimerOn(timer(QStringLiteral("TimerCtrlButtonRollingBack")), false);
    }
}

void FormFullscreen::setPanelAndTopBarShown(bool shown)
{
    if (QWidget *panel = Ctrlbutton())
        panel->setVisible(shown);
    if (QWidget *bar = control(QStringLiteral("FrameTop")))
        bar->setVisible(shown);
}

void FormFullscreen::showPointer()
{
    // showCursor() gives the display count after the change, and the pointer shows at 0 and above.
    // From -3 the calls return -2, -1 and 0, and the loop ends.
    while (services().showCursor(true) < 0) { }
}

void FormFullscreen::hidePointer()
{
    // From 1 the calls return 0 and -1, then the loop ends. With the pointer already hidden, a
    // call still lowers the count by one, so every tick of rolling back pushes it further down.
    // That is why showing the pointer needs a loop and not a single call.
    while (services().showCursor(false) >= 0) { }
}

// Dragging and placing the panel

void FormFullscreen::Ctrlbutton_MouseDown(int Button, int Shift, double X, double Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    // Keeps the point at which the panel was grabbed; the moves that follow are measured against
    // it.
    m_DragX = X;
    m_DragY = Y;
}

void FormFullscreen::Ctrlbutton_MouseMove(int Button, int Shift, double X, double Y)
{
    Q_UNUSED(Shift);
    QWidget *panel = Ctrlbutton();
    if (Button != 1 || !panel)
        return;
    // Shifts the panel by the distance from the grabbed point, so that this point stays under the
    // pointer. Grabbed at X = 3500 and now at 3560, the panel goes 60 twips to the right.
    moveTo(panel, leftOf(panel) - m_DragX + X, topOf(panel) - m_DragY + Y);
}

void FormFullscreen::Ctrlbutton_MouseUp(int Button, int Shift, double X, double Y)
{
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    // Runs at the release of any button, even without a drag, so a plain click also turns a preset
    // into a custom place. The marks are cleared before the menu opens, so that it shows the new
    // state.
    RememberPanelPlace();
    markPlace(0);
    if (Button == 2)
        popUpFullScreenMenu();
}

void FormFullscreen::RememberPanelPlace()
{
    if (QWidget *panel = Ctrlbutton()) {
        m_PanelLeft = leftOf(panel);
        m_PanelTop = topOf(panel);
    }
    // Any number outside 1 to 4 means a custom place to PlacePanel(). That step reads the place
    // from the settings file and not from the fields above, so a dragged place takes effect there
    // only after Form_Unload() has written it.
    playerState().ButtonsPosition = 5;
}

void FormFullscreen::PlacePanel()
{
    QWidget *panel = Ctrlbutton();
    QWidget *w = window();
    if (!panel || !w)
        return;
    // The presets lie in the corners of the screen the window covers, flush with its edges.
    const int width = Twips::fromPixels(w->width());
    const int height = Twips::fromPixels(w->height());
    // Uses the full width and not the present one, so that the whole panel fits at the right edge
    // once it is rolled out.
    const int right = width - panelFullWidth;
    const int bottom = height - panelHeight;
    const int position = playerState().ButtonsPosition;
    switch (position) {
    case 1:
        moveTo(panel, 0, 0);
        break;
    case 2:
        moveTo(panel, right, 0);
        break;
    case 3:
        moveTo(panel, 0, bottom);
        break;
    case 4:
        moveTo(panel, right, bottom);
        break;
    default: {
        const QString settings = ProgramFiles::settings();
        // A missing key reads as 0, which puts the panel in the top left corner.
        m_PanelLeft = double(
            PrivateProfile::readInt(setSection, QStringLiteral("CtrlButton Left"), 0, settings));
        m_PanelTop = double(
            PrivateProfile::readInt(setSection, QStringLiteral("CtrlButton Top"), 0, settings));
        // A place that would leave the handle off the screen comes back so that it all shows.
        m_PanelLeft = std::clamp(m_PanelLeft, double(handleWidth - panelFullWidth),
                                 double(std::max(handleWidth - panelFullWidth, right)));
        // In a window lower than the panel, bottom is negative; the inner max() then makes both
        // limits 0, because std::clamp must not get an upper limit below its lower one. The left
        // limits are protected the same way, but may be negative: at the lowest, only the handle
        // shows at the left edge.
        m_PanelTop = std::clamp(m_PanelTop, 0.0, double(std::max(0, bottom)));
        moveTo(panel, m_PanelLeft, m_PanelTop);
        break;
    }
    }
    // A custom place is passed on as 0, so that no item stays checked.
    markPlace(position >= 1 && position <= 4 ? position : 0);
}

void FormFullscreen::movePanelToCorner(int position)
{
    QWidget *panel = Ctrlbutton();
    QWidget *w = window();
    if (!panel || !w)
        return;
    // Works with the panel's present size, where PlacePanel() takes the full one. Only the widget
    // moves: the remembered position and the menu's marks stay as they are.
    const int right = widthOf(w) - widthOf(panel);
    const int bottom = heightOf(w) - heightOf(panel);
    const bool atRight = position == 2 || position == 4;
    const bool atBottom = position == 3 || position == 4;
    moveTo(panel, atRight ? right : 0, atBottom ? bottom : 0);
}

// The pop-up menu, the top bar's buttons

void FormFullscreen::Cmenu_MouseDown()
{
    popUpFullScreenMenu();
}

void FormFullscreen::CloseButton_Click()
{
    // Unloads the main form, not just this window.
    mainForm().Unload();
}

void FormFullscreen::RestoreButton_Click()
{
    // Goes through the menu item's own handler, so the button and the menu leave full screen in
    // the same way.
    mainForm().muFFCRight_Restore_Click();
}
