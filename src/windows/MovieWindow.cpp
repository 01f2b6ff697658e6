#include "windows/MovieWindow.h"

#include "movie/MoviePlayer.h"
#include "platform/VbTimer.h"
#include "player/Main.h"
#include "player/ProgramWindows.h"
#include "windows/FormFullscreen.h"

#include <QLabel>

namespace MovieWindows {

MovieWindow mainWindow()
{
    Main &main = mainForm();
    return {main.Player1(), main.timer(QStringLiteral("Tspeed")), false, main.now2(),
            main.total2()};
}

MovieWindow fullScreenWindow()
{
    Form *fullScreen = ProgramWindows::find(QStringLiteral("FormFullscreen"));
    if (!fullScreen || !fullScreen->isLoaded())
        return {nullptr, nullptr, true};
    if (auto *own = qobject_cast<FormFullscreen *>(fullScreen)) {
        return {own->Player1(), own->timer(QStringLiteral("Tspeed")), true,
                own->label(QStringLiteral("Now")), own->label(QStringLiteral("Total"))};
    }
    // Another window in its place (a test's) offers the same parts by their names.
    QWidget *window = fullScreen->window();
    return {window->findChild<MoviePlayer *>(QStringLiteral("Player1")),
            window->findChild<VbTimer *>(QStringLiteral("Tspeed")), true,
            window->findChild<QLabel *>(QStringLiteral("Now")),
            window->findChild<QLabel *>(QStringLiteral("Total"))};
}

MovieWindow showingMovie()
{
    // A full-screen window that is not loaded is not visible either: no need to create it to ask.
    Form *fullScreen = ProgramWindows::find(QStringLiteral("FormFullscreen"));
    if (fullScreen && fullScreen->isLoaded() && fullScreen->Visible())
        return fullScreenWindow();
    return mainWindow();
}

void leaveFullScreen()
{
    if (showingMovie().fullScreen)
        mainForm().muFFCRight_Restore_Click();
}

} // namespace MovieWindows
