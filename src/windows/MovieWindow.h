#pragma once

class MoviePlayer;
class QLabel;

// The window that shows the movie, with the controls that tell how far it has played.
struct MovieWindowView
{
    bool fullScreen = false;
    QLabel *currentFrame = nullptr; // the current-frame label
    QLabel *lastFrame = nullptr; // the last-frame label
    MoviePlayer *player = nullptr; // its player element; nullptr while it has none
};

// The full-screen window while it is shown, else the main window. Asking brings the full-screen
// window into being, hidden, as any use of a window does.
namespace MovieWindow {

MovieWindowView current();
bool fullScreenShown();
// Hands the movie back to the main window when the full-screen window shows it.
void leaveFullScreen();

} // namespace MovieWindow
