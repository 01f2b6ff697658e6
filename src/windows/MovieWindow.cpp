#include "windows/MovieWindow.h"

#include "movie/MoviePlayer.h"
#include "platform/VbTimer.h"
#include "player/Main.h"
#include "player/ProgramWindows.h"

namespace MovieWindows {

MovieWindow mainWindow()
{
    Main &main = mainForm();
    return {main.Player1(), main.timer(QStringLiteral("Tspeed")), false};
}

MovieWindow fullScreenWindow()
{
    Form *fullScreen = ProgramWindows::find(QStringLiteral("FormFullscreen"));
    if (!fullScreen || !fullScreen->isLoaded())
        return {nullptr, nullptr, true};
    QWidget *window = fullScreen->window();
    return {window->findChild<MoviePlayer *>(QStringLiteral("Player1")),
            window->findChild<VbTimer *>(QStringLiteral("Tspeed")), true};
}

MovieWindow showingMovie()
{
    // A full-screen window that is not loaded is not visible either: no need to create it to ask.
    Form *fullScreen = ProgramWindows::find(QStringLiteral("FormFullscreen"));
    if (fullScreen && fullScreen->isLoaded() && fullScreen->Visible())
        return fullScreenWindow();
    return mainWindow();
}

} // namespace MovieWindows
