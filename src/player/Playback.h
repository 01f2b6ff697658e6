#pragma once

#include <QString>

class ImageButton;
class MoviePlayer;
class QLabel;
class QLineEdit;
class QSlider;
class VbTimer;

// The controls of one window that its playback commands act on: the main window's panel or the
// full-screen window's. A pointer is null where the window lacks the control at the moment (the
// main window has no player element while the full-screen window holds the movie).
struct PlaybackControls
{
    MoviePlayer *player = nullptr; // element 1 of Player1
    ImageButton *play = nullptr; // Cplay
    ImageButton *pause = nullptr; // Cpause, at the same place
    VbTimer *speed = nullptr; // Tspeed, frame stepping
    VbTimer *zoomIn = nullptr; // Tzoomin
    VbTimer *zoomOut = nullptr; // Tzoomout
    QLabel *now = nullptr; // the current frame
    QLabel *total = nullptr; // the last frame
    QLabel *percentage = nullptr;
    QSlider *slider = nullptr;
    QLineEdit *gotoBox = nullptr;
};

// The playback commands that the main window and the full-screen window share, each acting on
// the controls of the window given.
namespace Playback {

// The resume step: plays on when the movie was playing.
void resume(MoviePlayer *player);
// Playing shows the pause button in the shared place, and the other way round.
void showPauseButton(const PlaybackControls &window, bool playing);
void setTimerOn(VbTimer *timer, bool on);
bool timerOn(const VbTimer *timer);

void play(const PlaybackControls &window);
void pause(const PlaybackControls &window);
void stop(const PlaybackControls &window);
void replay(const PlaybackControls &window);
// One zoom step of the player: 90 in, 110 out, 0 shows all.
void zoom(const PlaybackControls &window, int percent);

// The play-state poller's tick for the window that shows the movie; the main window also keeps
// IsPlaying.
enum class PlayingFlag { Keep, Ignore };
void pollPlayState(const PlaybackControls &window, PlayingFlag playingFlag);

void showFrameNumber(const PlaybackControls &window);
void showPercentage(const PlaybackControls &window);
void seek(const PlaybackControls &window);
// Enter in the go-to box.
void goToTypedFrame(const PlaybackControls &window);
// Whether the text is a number as the user writes numbers.
bool isNumber(const QString &text);

} // namespace Playback
