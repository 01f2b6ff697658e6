#pragma once

class MoviePlayer;
class VbTimer;

// What the speed and manual-control dialogs use of a window that shows the movie: its player
// element and its frame-stepping timer Tspeed. Either may be missing (nullptr).
struct MovieWindow
{
    MoviePlayer *player = nullptr;
    VbTimer *Tspeed = nullptr;
    bool fullScreen = false;
};

namespace MovieWindows {

// The full-screen window while it is visible, else the main window.
MovieWindow showingMovie();
// The main window, whichever window shows the movie.
MovieWindow mainWindow();
// The full-screen window, shown or not; empty while it is not loaded.
MovieWindow fullScreenWindow();

} // namespace MovieWindows
