// Playback in the full-screen window: the shared playback commands on this window's element,
// and what only this window has: back and forward without the resume step, stepping that
// compares with the frame count, the counter tick's end-of-movie step and its hot keys.

#include "windows/FormFullscreen.h"

#include "controls/ImageButton.h"
#include "controls/XpCheckBox.h"
#include "movie/MoviePlayer.h"
#include "platform/PlatformServices.h"
#include "platform/VbTimer.h"
#include "player/Main.h"
#include "player/MainWidgets.h"
#include "player/PlayerState.h"
#include "windows/RecoveryRecord.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>

void FormFullscreen::connectPlayback(QWidget *w)
{
    using namespace ImageButtons;
    const auto onClick = [&](const char *name, void (FormFullscreen::*handler)()) {
        if (auto *button = w->findChild<ImageButton *>(QString::fromLatin1(name)))
            connect(button, &ImageButton::Click, this, handler);
    };
    onClick("Cplay", &FormFullscreen::Cplay_Click);
    onClick("Cpause", &FormFullscreen::Cpause_Click);
    onClick("Cstop", &FormFullscreen::Cstop_Click);
    onClick("Creplay", &FormFullscreen::Creplay_Click);
    onClick("Cback", &FormFullscreen::Cback_Click);
    onClick("Cforward", &FormFullscreen::Cforward_Click);
    onClick("Cshowall", &FormFullscreen::Cshowall_Click);
    const auto onHold = [&](const char *name, void (FormFullscreen::*down)(),
                            void (FormFullscreen::*up)()) {
        if (auto *button = w->findChild<HoldButton *>(QString::fromLatin1(name))) {
            connect(button, &HoldButton::MouseDown, this, down);
            connect(button, &HoldButton::MouseUp, this, up);
        }
    };
    onHold("Czoomin", &FormFullscreen::Czoomin_MouseDown, &FormFullscreen::Czoomin_MouseUp);
    onHold("Czoomout", &FormFullscreen::Czoomout_MouseDown, &FormFullscreen::Czoomout_MouseUp);
    if (auto *slider = w->findChild<SeekSlider *>(QStringLiteral("Slider1")))
        connect(slider, &SeekSlider::Scroll, this, &FormFullscreen::Slider1_Scroll);
    if (auto *box = w->findChild<KeyLineEdit *>(QStringLiteral("Tgoto"))) {
        connect(box, &KeyLineEdit::KeyDown, this, &FormFullscreen::Tgoto_KeyDown);
        connect(box, &KeyLineEdit::Click, this, &FormFullscreen::Tgoto_Click);
        box->setAcceptDrops(false);
    }
}

void FormFullscreen::Cplay_Click()
{
    Playback::play(playbackControls());
}

void FormFullscreen::Cpause_Click()
{
    Playback::pause(playbackControls());
}

void FormFullscreen::Cstop_Click()
{
    Playback::stop(playbackControls());
}

void FormFullscreen::Creplay_Click()
{
    Playback::replay(playbackControls());
}

// The movie stays stopped on the new frame, even when it was playing.
void FormFullscreen::Cback_Click()
{
    if (MoviePlayer *player = Player1())
        player->Back();
}

void FormFullscreen::Cforward_Click()
{
    if (MoviePlayer *player = Player1())
        player->Forward();
}

void FormFullscreen::Czoomin_MouseDown()
{
    Playback::setTimerOn(timer(QStringLiteral("Tzoomin")), true);
}

void FormFullscreen::Czoomin_MouseUp()
{
    Playback::setTimerOn(timer(QStringLiteral("Tzoomin")), false);
}

void FormFullscreen::Czoomout_MouseDown()
{
    Playback::setTimerOn(timer(QStringLiteral("Tzoomout")), true);
}

void FormFullscreen::Czoomout_MouseUp()
{
    Playback::setTimerOn(timer(QStringLiteral("Tzoomout")), false);
}

void FormFullscreen::Tzoomin_Timer()
{
    Playback::zoom(playbackControls(), 90);
}

void FormFullscreen::Tzoomout_Timer()
{
    Playback::zoom(playbackControls(), 110);
}

void FormFullscreen::Cshowall_Click()
{
    Playback::zoom(playbackControls(), 0);
}

void FormFullscreen::Timerplayorpause1_Timer()
{
    Playback::pollPlayState(playbackControls(), Playback::PlayingFlag::Ignore);
}

// One frame a tick. The frame count (one past the last frame) goes to 0; the counter tick meets
// the last frame before that and rewinds or stops by the loop box.
void FormFullscreen::Tspeed_Timer()
{
    MoviePlayer *player = Player1();
    if (!player)
        return;
    if (player->FrameNum() == player->TotalFrames())
        player->setFrameNum(0);
    player->setFrameNum(player->FrameNum() + 1);
}

void FormFullscreen::Timernow_Timer()
{
    const QPointer<QWidget> w = loadedWindow();
    PollHotkeys();
    // The open routine may have run, or the program ended, inside the poll.
    if (!w || w != loadedWindow())
        return;
    const PlaybackControls controls = playbackControls();
    Playback::showFrameNumber(controls);

    // End of the movie, by the main window's loop box.
    const XpCheckBox *loop = mainForm().Cloop();
    const bool atLast =
        controls.now && controls.total && controls.now->text() == controls.total->text();
    if (loop && atLast && controls.player) {
        switch (loop->Value()) {
        case 1:
            controls.player->Rewind();
            break;
        case 0:
            controls.player->Stop();
            Playback::setTimerOn(controls.speed, false);
            break;
        default:
            break;
        }
    }
    ShowPercentage();
    showMoviePath();
}

void FormFullscreen::ShowPercentage()
{
    Playback::showPercentage(playbackControls());
}

void FormFullscreen::Slider1_Scroll()
{
    Playback::seek(playbackControls());
}

void FormFullscreen::Tgoto_Click()
{
    // The placeholder word goes at the first click; a number typed before stays.
    QLineEdit *box = Tgoto();
    if (box && !Playback::isNumber(box->text()))
        box->clear();
}

void FormFullscreen::Tgoto_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    if (KeyCode == 13)
        Playback::goToTypedFrame(playbackControls());
}

// Ctrl+O opens a movie, Ctrl+P plays again while playing. Each acts once per press, and not at
// all while a dialog or message box of an earlier press is open.
void FormFullscreen::PollHotkeys()
{
    PlatformServices &desktop = services();
    const bool ctrl = desktop.isKeyDown(Qt::Key_Control);
    const bool open = ctrl && desktop.isKeyDown(Qt::Key_O);
    const bool play = ctrl && !open && desktop.isKeyDown(Qt::Key_P);
    const bool openPressed = open && !m_openKeyHeld;
    const bool playPressed = play && !m_playKeyHeld;
    m_openKeyHeld = open;
    m_playKeyHeld = play;
    if (m_inHotkey || (!openPressed && !playPressed))
        return;
    m_inHotkey = true;
    const QPointer<FormFullscreen> self(this);
    if (openPressed)
        OpenMovieInFullscreen();
    else
        TogglePlayHotkey();
    if (self)
        m_inHotkey = false;
}

void FormFullscreen::TogglePlayHotkey()
{
    if (!playerState().IsPaused)
        Cplay_Click();
}

void FormFullscreen::OpenMovieInFullscreen()
{
    Main &main = mainForm();
    const std::optional<QString> chosen = main.ShowOpenDialog(loadedWindow());
    PlayerState &state = playerState();
    if (!chosen || chosen->isEmpty() || *chosen == state.MoviePath)
        return;
    state.MoviePath = *chosen;
    Main::openTrapped([this, &state] {
        MoviePlayer *player = Player1();
        if (!player || !player->load(state.MoviePath))
            return false;
        Playback::setTimerOn(timer(QStringLiteral("Tspeed")), false);
        if (QLabel *total = label(QStringLiteral("Total")))
            total->setText(QString::number(player->TotalFrames() - 1));
        if (QSlider *slider = Slider1())
            slider->setMaximum(player->TotalFrames());
        return true;
    });
}

bool FormFullscreen::loadMovieInFreshElement()
{
    MoviePlayer *player = freshPlayerElement();
    if (!player)
        return false;
    player->resize(services().screenGeometry().size());
    if (!player->load(playerState().MoviePath))
        return false;
    RecoveryRecord::markRunning();
    Playback::setTimerOn(timer(QStringLiteral("Tspeed")), false);
    if (QLabel *total = label(QStringLiteral("Total")))
        total->setText(QString::number(player->TotalFrames() - 1));
    if (QSlider *slider = Slider1())
        slider->setMaximum(player->TotalFrames());
    return true;
}
