/*
 * Carries out the playback commands on whichever window's controls are passed in, with
 * playerState() as the shared memory between them. SpeedMode splits the work: normally the player
 * runs by itself, while in speed mode the player is stopped and the speed timer is switched
 * instead. pollPlayState brings the buttons and flags in line with what is really running, and the
 * jumps read IsPaused to decide whether to play on.
 */
#include "player/Playback.h"

#include "controls/ImageButton.h"
#include "language/MessageTexts.h"
#include "movie/MoviePlayer.h"
#include "platform/PlatformServices.h"
#include "platform/TypedNumber.h"
#include "platform/VbTimer.h"
#include "player/PlayerState.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <optional>

namespace {

void showNeedsMovie()
{
    const MessageTexts &texts = messageTexts();
    services().messageBox(texts.Msg1, MsgBox::Information, texts.errorTitle());
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label && label->text() != text)
        label->setText(text);
}

} // namespace

namespace Playback {

void resume(MoviePlayer *player)
{
    // IsPaused holds what the poller last saw outside speed mode, so a jump in a paused movie
    // leaves it paused.
    if (player && !playerState().IsPaused)
        player->Play();
}

void showPauseButton(const PlaybackControls &window, bool playing)
{
    if (window.pause)
        window.pause->setVisible(playing);
    if (window.play)
        window.play->setVisible(!playing);
}

void setTimerOn(VbTimer *timer, bool on)
{
    if (timer)
        timer->setEnabled(on);
}

bool timerOn(const VbTimer *timer)
{
    // A missing timer counts as off, so in speed mode the poller then shows the play button.
    return timer && timer->Enabled();
}

void play(const PlaybackControls &window)
{
    const PlayerState &state = playerState();
    if (state.MoviePath.isEmpty()) {
        showNeedsMovie();
        return;
    }
    if (!state.SpeedMode) {
        if (window.player)
            window.player->Play();
        showPauseButton(window, true);
    } else {
        // The player must not run by itself while the timer is on. The buttons are left alone
        // here; pollPlayState sets them from the timer.
        if (window.player)
            window.player->Stop();
        setTimerOn(window.speed, true);
    }
}

void pause(const PlaybackControls &window)
{
    if (!playerState().SpeedMode) {
        if (window.player)
            window.player->Stop();
        showPauseButton(window, false);
    } else {
        setTimerOn(window.speed, false);
    }
}

void stop(const PlaybackControls &window)
{
    // A negative frame number means there is nothing to stop, and the timer is left as it is.
    if (!window.player || window.player->FrameNum() < 0)
        return;
    setTimerOn(window.speed, false);
    window.player->GotoFrame(-1);
    window.player->Stop();
}

void replay(const PlaybackControls &window)
{
    if (!window.player || window.player->FrameNum() < 0)
        return;
    window.player->Rewind();
    window.player->Play();
}

void zoom(const PlaybackControls &window, int percent)
{
    if (window.player)
        window.player->Zoom(percent);
}

void pollPlayState(const PlaybackControls &window, PlayingFlag playingFlag)
{
    PlayerState &state = playerState();
    const bool playing = window.player && window.player->Playing();
    if (!state.SpeedMode) {
        showPauseButton(window, playing);
        // Without a player, playing is false, so this marks the movie as paused and the play
        // button shows.
        state.IsPaused = !playing;
        if (playingFlag == PlayingFlag::Keep)
            state.IsPlaying = playing;
    } else {
        // The button follows the timer as it stood before this tick; a timer switched on below
        // shows at the next one.
        showPauseButton(window, timerOn(window.speed));
        if (playing)
            setTimerOn(window.speed, true);
    }
}

void showFrameNumber(const PlaybackControls &window)
{
    // A missing player is treated like frame -1: the label shows 0 and the slider keeps its place.
    const int frame = window.player ? window.player->FrameNum() : -1;
    if (frame == -1) {
        setTextIfChanged(window.now, QStringLiteral("0"));
        return;
    }
    setTextIfChanged(window.now, QString::number(frame));
    // A frame outside the slider's range (the welcome movie sets none) stops at its ends.
    if (window.slider)
        window.slider->setValue(frame);
}

void showPercentage(const PlaybackControls &window)
{
    if (!window.percentage || !window.total || !window.now)
        return;
    // Both numbers are read back from the labels, so showFrameNumber has to run first for a fresh
    // result. An unreadable or zero total ends in 0%, which also avoids dividing by zero.
    const double last = TypedNumber::read(window.total->text()).value_or(0);
    if (last == 0) {
        setTextIfChanged(window.percentage, QStringLiteral("0%"));
        return;
    }
    // With 50 in the current label and 200 in the total, the result is 25%.
    const double frame = TypedNumber::read(window.now->text()).value_or(0);
    // Outside the 16-bit range (only while an earlier movie's last frame stands) it stops there.
    const qint16 percent = TypedNumber::toWhole<qint16>(frame / last * 100);
    setTextIfChanged(window.percentage, QString::number(percent) + QLatin1Char('%'));
}

void seek(const PlaybackControls &window)
{
    if (!window.slider || !window.player)
        return;
    window.player->GotoFrame(window.slider->value());
    resume(window.player);
}

void goToTypedFrame(const PlaybackControls &window)
{
    const MessageTexts &texts = messageTexts();
    if (playerState().MoviePath.isEmpty()) {
        showNeedsMovie();
        return;
    }
    QLineEdit *box = window.gotoBox;
    MoviePlayer *player = window.player;
    if (!box || !player)
        return;
    // An empty result means the text is not a number; the box is then cleared and focused for
    // another try, and the movie does not move.
    const std::optional<double> typed = TypedNumber::read(box->text());
    if (!typed) {
        services().messageBox(texts.Msg3, MsgBox::Information, texts.errorTitle());
        box->setFocus();
        box->clear();
        return;
    }
    // Frames count from 0, so a movie of 100 frames ends at 99: typing 150 goes to 99 and writes
    // 99 into the box. The comparison is made on the double, before any narrowing.
    const int last = player->TotalFrames() - 1;
    if (*typed > last) {
        box->setText(QString::number(last));
        player->GotoFrame(last);
    } else if (*typed < 0) {
        // Below the 32-bit range the frame stops at its end, which shows the first frame.
        player->GotoFrame(TypedNumber::toWhole<qint32>(*typed));
        box->setText(QStringLiteral("0"));
    } else {
        player->GotoFrame(TypedNumber::toWhole<qint32>(*typed));
    }
    // Reached after each of the three jumps, but not after refused text.
    resume(player);
}

bool isNumber(const QString &text)
{
    // Uses the same reader as goToTypedFrame, so both agree on what a number is.
    return TypedNumber::read(text).has_value();
}

} // namespace Playback
