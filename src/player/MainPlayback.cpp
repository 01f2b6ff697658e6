// Playback on the main window: the commands on its player element, the play-state poller, frame
// stepping, the frame counter with its percentage, seeking by the slider and the go-to box.

#include "player/Main.h"

#include "controls/ImageButton.h"
#include "controls/XpCheckBox.h"
#include "movie/MoviePlayer.h"
#include "platform/VbTimer.h"
#include "player/MainWidgets.h"
#include "player/Playback.h"
#include "player/PlayerState.h"
#include "player/ProgramWindows.h"
#include "windows/FormFullscreen.h"
#include "windows/MovieWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace {

// Marks one item of a group and clears the others.
void markOneOf(Main &main, const QStringList &group, const QString &marked)
{
    for (const QString &name : group) {
        if (QAction *item = main.menuItem(name))
            item->setChecked(name == marked);
    }
}

const QStringList qualityItems = {QStringLiteral("muHigh"), QStringLiteral("muMedium"),
                                  QStringLiteral("muLow")};
const QStringList scaleItems = {QStringLiteral("muScale1"), QStringLiteral("muScale2"),
                                QStringLiteral("muScale3"), QStringLiteral("muScale4")};

void setLoopMarks(Main &main, bool marked)
{
    for (const QString &name : {QStringLiteral("muLoop"), QStringLiteral("muFFCRight_Loop")}) {
        if (QAction *item = main.menuItem(name))
            item->setChecked(marked);
    }
}

} // namespace

PlaybackControls Main::playbackControls()
{
    PlaybackControls controls;
    if (!client())
        return controls;
    controls.player = Player1();
    controls.play = imageButton(QStringLiteral("Cplay"));
    controls.pause = imageButton(QStringLiteral("Cpause"));
    controls.speed = timer(QStringLiteral("Tspeed"));
    controls.zoomIn = timer(QStringLiteral("Tzoomin"));
    controls.zoomOut = timer(QStringLiteral("Tzoomout"));
    controls.now = now2();
    controls.total = total2();
    controls.percentage = LabelPercentage();
    controls.slider = Slider1();
    controls.gotoBox = Tgoto();
    return controls;
}

// Play, pause, the toggle, stop, replay, back and forward

void Main::Cplay_Click()
{
    Playback::play(playbackControls());
}

void Main::Cpause_Click()
{
    Playback::pause(playbackControls());
}

void Main::muPlay_Pause_Click()
{
    if (playerState().SpeedMode) {
        VbTimer *speed = timer(QStringLiteral("Tspeed"));
        Playback::setTimerOn(speed, !Playback::timerOn(speed));
        return;
    }
    if (MoviePlayer *player = Player1())
        player->setPlaying(!player->Playing());
}

void Main::Cstop_Click()
{
    Playback::stop(playbackControls());
}

void Main::muStop_Click()
{
    Cstop_Click();
}

void Main::Creplay_Click()
{
    Playback::replay(playbackControls());
}

void Main::muReplay_Click()
{
    Creplay_Click();
}

void Main::muBack_Click()
{
    if (MoviePlayer *player = Player1()) {
        player->Back();
        Playback::resume(player);
    }
}

void Main::Cback_Click()
{
    muBack_Click();
}

void Main::muForward_Click()
{
    if (MoviePlayer *player = Player1()) {
        player->Forward();
        Playback::resume(player);
    }
}

void Main::Cforward_Click()
{
    muForward_Click();
}

// Zoom, show all, quality and scale

void Main::muZoomIn_Click()
{
    Playback::zoom(playbackControls(), 90);
}

void Main::muZoomOut_Click()
{
    Playback::zoom(playbackControls(), 110);
}

// Held zoom buttons zoom one step per tick, the first one a full interval after the press.
void Main::Czoomin_MouseDown()
{
    Playback::setTimerOn(timer(QStringLiteral("Tzoomin")), true);
}

void Main::Czoomin_MouseUp()
{
    Playback::setTimerOn(timer(QStringLiteral("Tzoomin")), false);
}

void Main::Czoomout_MouseDown()
{
    Playback::setTimerOn(timer(QStringLiteral("Tzoomout")), true);
}

void Main::Czoomout_MouseUp()
{
    Playback::setTimerOn(timer(QStringLiteral("Tzoomout")), false);
}

void Main::Tzoomin_Timer()
{
    muZoomIn_Click();
}

void Main::Tzoomout_Timer()
{
    muZoomOut_Click();
}

void Main::Cshowall_Click()
{
    Playback::zoom(playbackControls(), 0);
}

void Main::muShowAll_Click()
{
    Cshowall_Click();
}

void Main::muHigh_Click()
{
    markOneOf(*this, qualityItems, QStringLiteral("muHigh"));
    if (MoviePlayer *player = Player1())
        player->setQuality2(QStringLiteral("High"));
}

void Main::muMedium_Click()
{
    markOneOf(*this, qualityItems, QStringLiteral("muMedium"));
    if (MoviePlayer *player = Player1())
        player->setQuality2(QStringLiteral("Medium"));
}

void Main::muLow_Click()
{
    markOneOf(*this, qualityItems, QStringLiteral("muLow"));
    if (MoviePlayer *player = Player1())
        player->setQuality2(QStringLiteral("Low"));
}

void Main::muScale1_Click()
{
    if (MoviePlayer *player = Player1())
        player->setScaleMode(1);
    markOneOf(*this, scaleItems, QStringLiteral("muScale1"));
}

void Main::muScale2_Click()
{
    if (MoviePlayer *player = Player1())
        player->setScaleMode(2);
    markOneOf(*this, scaleItems, QStringLiteral("muScale2"));
}

void Main::muScale3_Click()
{
    if (MoviePlayer *player = Player1())
        player->setScaleMode(3);
    markOneOf(*this, scaleItems, QStringLiteral("muScale3"));
}

void Main::muScale4_Click()
{
    if (MoviePlayer *player = Player1())
        player->setScaleMode(0);
    markOneOf(*this, scaleItems, QStringLiteral("muScale4"));
}

// Loop: the element's Loop, the box and the two marks are kept together.

void Main::Cloop_Click()
{
    XpCheckBox *box = Cloop();
    MoviePlayer *player = Player1();
    if (!box)
        return;
    // The box still holds its value from before the click; it changes itself afterwards.
    switch (box->Value()) {
    case 0:
        if (player)
            player->setLoop(true);
        setLoopMarks(*this, true);
        break;
    case 1:
        if (player)
            player->setLoop(false);
        setLoopMarks(*this, false);
        break;
    default:
        break;
    }
}

void Main::muLoop_Click()
{
    XpCheckBox *box = Cloop();
    if (!box)
        return;
    // The full-screen window's element is the target while that window shows.
    MoviePlayer *target = MovieWindows::showingMovie().player;
    switch (box->Value()) {
    case 1:
        if (target)
            target->setLoop(false);
        setLoopMarks(*this, false);
        box->setValue(0);
        break;
    case 0:
        if (target)
            target->setLoop(true);
        setLoopMarks(*this, true);
        box->setValue(1);
        break;
    default:
        break;
    }
}

// The play-state poller and frame stepping

void Main::Timerplayorpause1_Timer()
{
    QWidget *shown = loadedWindow();
    if (!shown || !shown->isVisible()) {
        // The full-screen window holds the movie: IsPaused follows its element, nothing else.
        PlayerState &state = playerState();
        if (state.SpeedMode)
            return;
        auto *fullScreen = ProgramWindows::get<FormFullscreen>(QStringLiteral("FormFullscreen"));
        MoviePlayer *player =
            fullScreen && fullScreen->isLoaded() ? fullScreen->Player1() : nullptr;
        state.IsPaused = !(player && player->Playing());
        return;
    }
    Playback::pollPlayState(playbackControls(), Playback::PlayingFlag::Keep);
}

// One frame a tick; after the last frame comes frame 1 (frame 0 is passed over at the wrap).
void Main::Tspeed_Timer()
{
    MoviePlayer *player = Player1();
    QLabel *now = now2();
    QLabel *total = total2();
    if (!player || !now || !total)
        return;
    if (now->text() == total->text())
        player->setFrameNum(0);
    player->setFrameNum(player->FrameNum() + 1);
}

// The frame counter, the percentage and the slider

void Main::Timernow_Timer()
{
    ShowFrameNumber();
    ShowPercentage();
}

void Main::ShowFrameNumber()
{
    Playback::showFrameNumber(playbackControls());
}

void Main::ShowPercentage()
{
    Playback::showPercentage(playbackControls());
}

void Main::Slider1_Scroll()
{
    Playback::seek(playbackControls());
}

// The go-to box

void Main::Tgoto_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    if (KeyCode == 13)
        Playback::goToTypedFrame(playbackControls());
}

// Wiring

void Main::connectOpenAndPlayback(QWidget *window)
{
    using namespace ImageButtons;
    const auto find = [window](const QString &name) { return window->findChild<QObject *>(name); };
    const auto onClick = [&](const QString &name, void (Main::*handler)()) {
        if (auto *button = qobject_cast<ImageButton *>(find(name)))
            connect(button, &ImageButton::Click, this, handler, Qt::UniqueConnection);
    };
    onClick(QStringLiteral("Cplay"), &Main::Cplay_Click);
    onClick(QStringLiteral("Cpause"), &Main::Cpause_Click);
    onClick(QStringLiteral("Cstop"), &Main::Cstop_Click);
    onClick(QStringLiteral("Creplay"), &Main::Creplay_Click);
    onClick(QStringLiteral("Cback"), &Main::Cback_Click);
    onClick(QStringLiteral("Cforward"), &Main::Cforward_Click);
    onClick(QStringLiteral("Cshowall"), &Main::Cshowall_Click);
    const auto onHold = [&](const QString &name, void (Main::*down)(), void (Main::*up)()) {
        if (auto *button = qobject_cast<HoldButton *>(find(name))) {
            connect(button, &HoldButton::MouseDown, this, down, Qt::UniqueConnection);
            connect(button, &HoldButton::MouseUp, this, up, Qt::UniqueConnection);
        }
    };
    onHold(QStringLiteral("Czoomin"), &Main::Czoomin_MouseDown, &Main::Czoomin_MouseUp);
    onHold(QStringLiteral("Czoomout"), &Main::Czoomout_MouseDown, &Main::Czoomout_MouseUp);
    if (auto *open1 = qobject_cast<Open1 *>(find(QStringLiteral("Open1"))))
        connect(open1, &Open1::MouseUp, this, &Main::Open1_MouseUp, Qt::UniqueConnection);
    if (auto *open2 = qobject_cast<Open2 *>(find(QStringLiteral("Open2"))))
        connect(open2, &Open2::MouseUp, this, &Main::Open2_MouseUp, Qt::UniqueConnection);

    if (auto *loop = qobject_cast<XpCheckBox *>(find(QStringLiteral("Cloop"))))
        connect(loop, &XpCheckBox::Click, this, &Main::Cloop_Click, Qt::UniqueConnection);
    if (auto *slider = qobject_cast<SeekSlider *>(find(QStringLiteral("Slider1"))))
        connect(slider, &SeekSlider::Scroll, this, &Main::Slider1_Scroll, Qt::UniqueConnection);
    if (auto *box = qobject_cast<KeyLineEdit *>(find(QStringLiteral("Tgoto")))) {
        connect(box, &KeyLineEdit::KeyDown, this, &Main::Tgoto_KeyDown, Qt::UniqueConnection);
        // A file dropped on the box is dropped on the window; the box would take its name as text.
        box->setAcceptDrops(false);
    }

    const auto onItem = [&](const QString &name, void (Main::*handler)()) {
        if (auto *item = window->findChild<QAction *>(name))
            connect(item, &QAction::triggered, this, handler, Qt::UniqueConnection);
    };
    onItem(QStringLiteral("muOpen"), &Main::muOpen_Click);
    onItem(QStringLiteral("muOpen3"), &Main::muOpen3_Click);
    onItem(QStringLiteral("muOpen_URL"), &Main::muOpen_URL_Click);
    onItem(QStringLiteral("muOpen_URL3"), &Main::muOpen_URL3_Click);
    onItem(QStringLiteral("muClose"), &Main::muClose_Click);
    onItem(QStringLiteral("muPlay_Pause"), &Main::muPlay_Pause_Click);
    onItem(QStringLiteral("muStop"), &Main::muStop_Click);
    onItem(QStringLiteral("muReplay"), &Main::muReplay_Click);
    onItem(QStringLiteral("muForward"), &Main::muForward_Click);
    onItem(QStringLiteral("muBack"), &Main::muBack_Click);
    onItem(QStringLiteral("muZoomIn"), &Main::muZoomIn_Click);
    onItem(QStringLiteral("muShowAll"), &Main::muShowAll_Click);
    onItem(QStringLiteral("muZoomOut"), &Main::muZoomOut_Click);
    // Marked items: the handlers set every mark themselves (the loop item, say, leaves them as
    // they were while the box holds its third state), so the menu's own toggle is undone first.
    const auto onMarkedItem = [&](const QString &name, void (Main::*handler)()) {
        auto *item = window->findChild<QAction *>(name);
        if (!item || item->property("zevraMarkWired").toBool())
            return;
        item->setProperty("zevraMarkWired", true);
        connect(item, &QAction::triggered, this, [this, item, handler](bool checked) {
            if (item->isCheckable())
                item->setChecked(!checked);
            (this->*handler)();
        });
    };
    onMarkedItem(QStringLiteral("muLoop"), &Main::muLoop_Click);
    onMarkedItem(QStringLiteral("muHigh"), &Main::muHigh_Click);
    onMarkedItem(QStringLiteral("muMedium"), &Main::muMedium_Click);
    onMarkedItem(QStringLiteral("muLow"), &Main::muLow_Click);
    onMarkedItem(QStringLiteral("muScale1"), &Main::muScale1_Click);
    onMarkedItem(QStringLiteral("muScale2"), &Main::muScale2_Click);
    onMarkedItem(QStringLiteral("muScale3"), &Main::muScale3_Click);
    onMarkedItem(QStringLiteral("muScale4"), &Main::muScale4_Click);
}
