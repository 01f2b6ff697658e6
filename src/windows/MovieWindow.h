#pragma once

class MoviePlayer;
class QLabel;
class VbTimer;

// What the dialogs and the recorder use of a window that shows the movie: its player element,
// its frame-stepping timer Tspeed and the labels of the current and the last frame. Any may be
// missing (nullptr).
struct MovieWindow
{
    MoviePlayer *player = nullptr;
    VbTimer *Tspeed = nullptr;
    bool fullScreen = false;
    QLabel *currentFrame = nullptr; // now2 of the main window, Now of the full-screen window
    QLabel *lastFrame = nullptr; // total2, Total
};

namespace MovieWindows {

// The full-screen window while it is visible, else the main window.
MovieWindow showingMovie();
// The main window, whichever window shows the movie.
MovieWindow mainWindow();
// The full-screen window, shown or not; empty while it is not loaded.
MovieWindow fullScreenWindow();
// Hands the movie back to the main window while the full-screen window shows it.
void leaveFullScreen();

} // namespace MovieWindows
