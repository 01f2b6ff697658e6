// Full screen from the main window's side: handing the movie to the full-screen window and
// taking it back, and the pop-up menu muFFCRight that serves the full-screen window.
#include "player/Main.h"

#include "language/LanguageFile.h"
#include "movie/MoviePlayer.h"
#include "platform/PlatformServices.h"
#include "platform/Twips.h"
#include "platform/VbTimer.h"
#include "player/Playback.h"
#include "player/PlayerState.h"
#include "player/ProgramWindows.h"
#include "windows/FormFullscreen.h"
#include "windows/MovieWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include <array>

namespace {

FormFullscreen *fullScreenForm()
{
    return ProgramWindows::get<FormFullscreen>(QStringLiteral("FormFullscreen"));
}

void unloadWindow(const char *name)
{
    if (Form *form = ProgramWindows::find(QString::fromLatin1(name)))
        form->Unload();
}

using ItemGroup = std::array<const char *, 4>;
constexpr ItemGroup scaleItems = {"muFFCRight_Scale1", "muFFCRight_Scale2", "muFFCRight_Scale3",
                                  "muFFCRight_Scale4"};
constexpr ItemGroup placeItems = {"muTop_Left", "muTop_Right", "muBottom_Left", "muBottom_Right"};

void markOnly(Main &main, const ItemGroup &group, int chosen)
{
    for (int i = 0; i < int(group.size()); ++i) {
        if (QAction *item = main.menuItem(QString::fromLatin1(group[i])))
            item->setChecked(i == chosen);
    }
}

// Scale items 1 to 4 give the modes 1, 2, 3 and 0.
void chooseScale(Main &main, int item)
{
    if (FormFullscreen *fullScreen = fullScreenForm()) {
        if (MoviePlayer *player = fullScreen->Player1())
            player->setScaleMode(item % 4);
    }
    markOnly(main, scaleItems, item - 1);
}

// Place items 1 to 4: marked, kept, and the panel into that corner at once.
void choosePanelPlace(Main &main, int position)
{
    markOnly(main, placeItems, position - 1);
    playerState().ButtonsPosition = qint16(position);
    if (FormFullscreen *fullScreen = fullScreenForm())
        fullScreen->movePanelToCorner(position);
}

} // namespace

void Main::Fullscreen_Click()
{
    FormFullscreen *fullScreen = fullScreenForm();
    if (!fullScreen || !m_player) {
        // A build without the window, or no element to hand over: nothing to show full screen.
        return;
    }
    unloadWindow("FormPercentLoaded");
    unloadWindow("FormPercentLoaded2");
    Hide();
    fullScreen->Show();
    MoviePlayer *target = fullScreen->Player1();
    if (target) {
        target->setMovie(m_player->Movie());
        target->setFrameNum(m_player->FrameNum());
        if (QLineEdit *box = Tgoto(); box && !box->text().isEmpty())
            fullScreen->Tgoto()->setText(box->text());
        Playback::resume(target);
    }
    Playback::setTimerOn(fullScreen->timer(QStringLiteral("Timerplayorpause1")), true);
    Playback::setTimerOn(fullScreen->timer(QStringLiteral("Timernow")), true);
    if (QLabel *total = fullScreen->label(QStringLiteral("Total")))
        total->setText(total2()->text());
    if (QSlider *slider = fullScreen->Slider1())
        slider->setMaximum(Slider1()->maximum());
    Playback::setTimerOn(timer(QStringLiteral("Timernow")), false);
    Playback::setTimerOn(timer(QStringLiteral("Tspeed")), false);
    UnloadPlayerElement();
    SetDialogsTopmost();
}

void Main::muFFCRight_Restore_Click()
{
    FormFullscreen *fullScreen = fullScreenForm();
    if (!fullScreen || !fullScreen->isLoaded() || m_leavingFullScreen)
        return;
    m_leavingFullScreen = true;
    // Everything the main window takes back is read first: showing the main window may lay it
    // out before the full-screen window is unloaded.
    MoviePlayer *source = fullScreen->Player1();
    const QString movie = source ? source->Movie() : QString();
    const int frame = source ? source->FrameNum() : -1;
    const QString typed = fullScreen->Tgoto()->text();
    const QString total = fullScreen->label(QStringLiteral("Total"))->text();
    const int maximum = fullScreen->Slider1()->maximum();

    PlayerState &state = playerState();
    LoadPlayerElement();
    if (m_player) {
        m_player->resize(Twips::toPixels(Width()),
                         Twips::toPixels(Height() - state.ChromeHeight + state.ToolbarAdjust));
        m_player->move(0, m_player->y());
    }
    if (const QLabel *gotoLabel = label(QStringLiteral("Lgoto1")); typed != gotoLabel->text())
        Tgoto()->setText(typed);
    Playback::setTimerOn(timer(QStringLiteral("Timernow")), true);
    if (state.ToolbarShown == 1)
        Showtb_Click();
    else if (state.ToolbarShown == 0)
        Hidetb_Click();
    Show();
    if (m_player) {
        m_player->setMovie(movie);
        m_player->setFrameNum(frame);
        Playback::resume(m_player);
        m_player->show();
    }
    total2()->setText(total);
    Slider1()->setMaximum(maximum);
    fullScreen->Unload();
    ApplyTopToDialogs();
    m_leavingFullScreen = false;
}

// While the full-screen window shows, the hidden main window lays out nothing; maximised, it
// takes the movie back. It has no element then, so the hand-back is the whole way back, which
// also shows the main window again.
void Main::handBackFromFullScreen()
{
    QTimer::singleShot(0, this, [this] {
        if (isLoaded() && !shuttingDown() && WindowState() == 2 &&
            MovieWindows::showingMovie().fullScreen)
            muFFCRight_Restore_Click();
    });
}

void Main::muFFCRight_Open_Click()
{
    FormFullscreen *fullScreen = fullScreenForm();
    const std::optional<QString> chosen =
        ShowOpenDialog(fullScreen ? fullScreen->window() : window());
    PlayerState &state = playerState();
    if (!chosen || chosen->isEmpty() || *chosen == state.MoviePath)
        return;
    state.MoviePath = *chosen;
    openTrapped([fullScreen] { return fullScreen && fullScreen->loadMovieInFreshElement(); });
}

void Main::muFFCRight_Close_Click()
{
    FormFullscreen *fullScreen = fullScreenForm();
    if (!fullScreen)
        return;
    MoviePlayer *player = fullScreen->freshPlayerElement();
    playerState().MoviePath.clear();
    // The welcome movie, whether or not its file exists.
    if (player)
        player->setMovie(LanguageFile::welcomeMoviePath());
}

void Main::muFFCRight_Scale1_Click()
{
    chooseScale(*this, 1);
}

void Main::muFFCRight_Scale2_Click()
{
    chooseScale(*this, 2);
}

void Main::muFFCRight_Scale3_Click()
{
    chooseScale(*this, 3);
}

void Main::muFFCRight_Scale4_Click()
{
    chooseScale(*this, 4);
}

void Main::muTop_Left_Click()
{
    choosePanelPlace(*this, 1);
}

void Main::muTop_Right_Click()
{
    choosePanelPlace(*this, 2);
}

void Main::muBottom_Left_Click()
{
    choosePanelPlace(*this, 3);
}

void Main::muBottom_Right_Click()
{
    choosePanelPlace(*this, 4);
}
