#include "windows/MovieWindow.h"

#include "movie/MoviePlayer.h"
#include "platform/Form.h"
#include "player/Main.h"
#include "player/ProgramWindows.h"

#include <QLabel>

namespace {

const QString fullScreenName = QStringLiteral("FormFullscreen");

MovieWindowView fullScreenView()
{
    MovieWindowView view;
    view.fullScreen = true;
    Form *form = ProgramWindows::find(fullScreenName);
    QWidget *window = form ? form->window() : nullptr;
    if (!window)
        return view;
    view.currentFrame = window->findChild<QLabel *>(QStringLiteral("Now"));
    view.lastFrame = window->findChild<QLabel *>(QStringLiteral("Total"));
    view.player = window->findChild<MoviePlayer *>(QStringLiteral("Player1"));
    return view;
}

} // namespace

namespace MovieWindow {

MovieWindowView current()
{
    if (fullScreenShown())
        return fullScreenView();
    Main &main = mainForm();
    return {false, main.now2(), main.total2(), main.Player1()};
}

bool fullScreenShown()
{
    return ProgramWindows::isShown(fullScreenName);
}

void leaveFullScreen()
{
    if (fullScreenShown())
        mainForm().muFFCRight_Restore_Click();
}

} // namespace MovieWindow
