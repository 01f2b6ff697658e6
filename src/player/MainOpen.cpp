// Opening and closing a movie on the main window: the load steps, the open-file dialog, drops,
// the command line, Close, and the hand-off from a second copy of the program.

#include "player/Main.h"

#include "controls/ImageButton.h"
#include "language/LanguageFile.h"
#include "language/MessageTexts.h"
#include "movie/MoviePlayer.h"
#include "platform/PlatformServices.h"
#include "platform/PrivateProfile.h"
#include "platform/Twips.h"
#include "platform/VbTimer.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"
#include "player/ProgramWindows.h"
#include "windows/FormFullscreen.h"
#include "windows/MovieWindow.h"
#include "windows/RecoveryRecord.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QUrl>

#include <exception>
#include <functional>

namespace {

const QString openFilter = QStringLiteral("SWF Movie (*.swf)|*.swf|All Files (*.*)|*.*|");
const QString handOffSection = QStringLiteral("running");
const QString handOffKey = QStringLiteral("path");
const QString handOffIdle = QStringLiteral("empty");
// Large enough for any path: a handed-over path is never cut short.
constexpr int handOffBufferSize = 1 << 16;

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Top of a fresh player element: below the toolbar when it is shown, below its strip when not.
void placePlayerElement(Main &main, MoviePlayer &player)
{
    ImageButton *hide = main.imageButton(QStringLiteral("Hidetb"));
    ImageButton *show = main.imageButton(QStringLiteral("Showtb"));
    int top = Twips::fromPixels(player.y());
    if (hide && !hide->isHidden())
        top = 550;
    else if (show && !show->isHidden())
        top = 180;
    player.move(0, Twips::toPixels(top));
}

// Unloads element 1, creates it again and places it as the window stands; returns it visible.
MoviePlayer *freshPlayerElement(Main &main)
{
    main.UnloadPlayerElement();
    main.LoadPlayerElement();
    MoviePlayer *player = main.Player1();
    if (!player)
        return nullptr;
    placePlayerElement(main, *player);
    main.Form_Resize();
    player->show();
    return player;
}

void switchOffFrameStepping(Main &main)
{
    if (VbTimer *speed = main.timer(QStringLiteral("Tspeed")))
        speed->setEnabled(false);
}

void resumeStep(MoviePlayer &player)
{
    if (!playerState().IsPaused)
        player.Play();
}

// The last frame's number and the slider's range, from the movie just opened.
void showTotals(Main &main, const MoviePlayer &player)
{
    const int total = player.TotalFrames();
    if (QLabel *label = main.total2())
        label->setText(QString::number(total - 1));
    if (QSlider *slider = main.Slider1())
        slider->setMaximum(total);
}

enum class MarkRecord { Yes, No };

// The load steps, with MoviePath holding the new path. False when the movie cannot be read;
// the steps stop there, so nothing is recorded for it.
bool runLoadSteps(Main &main, MarkRecord mark = MarkRecord::Yes)
{
    const QString path = playerState().MoviePath;
    main.setCaption(QStringLiteral("Zevra ") + path);
    MoviePlayer *player = freshPlayerElement(main);
    if (!player || !player->load(path))
        return false;
    if (mark == MarkRecord::Yes)
        RecoveryRecord::markRunning();
    switchOffFrameStepping(main);
    resumeStep(*player);
    showTotals(main, *player);
    return true;
}

// The main window's opens: a failed one gives the title back, as no movie is open then.
bool openInMainWindow(Main &main, const std::function<bool()> &steps)
{
    return Main::openTrapped(steps, [&main] { main.setCaption(QStringLiteral("Zevra")); });
}

// Local files a drop carries, in their order; addresses and other data are not files.
QStringList droppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    }
    return files;
}

} // namespace

// Runs an open whose path is already in MoviePath; any failure ends in the error step: the path
// is cleared, whatever the caller has to undo is undone, and Msg2 shows. A path with a line
// break is refused before anything is done (no file name holds one, and the settings could not
// record it). The path is cleared before the message shows, since the recovery recorder goes on
// running while the box is open.
bool Main::openTrapped(const std::function<bool()> &steps,
                       const std::function<void()> &beforeMessage)
{
    PlayerState &state = playerState();
    bool opened = false;
    if (!hasLineBreak(state.MoviePath)) {
        try {
            opened = steps();
        } catch (const std::exception &) {
            opened = false;
        }
    }
    if (opened)
        return true;
    state.MoviePath.clear();
    if (beforeMessage)
        beforeMessage();
    const MessageTexts &texts = messageTexts();
    services().messageBox(texts.Msg2, MsgBox::Exclamation, texts.errorTitle());
    return false;
}

std::optional<QString> Main::ShowOpenDialog(QWidget *parent)
{
    const std::optional<QString> chosen =
        services().openFileName(parent, openFilter, m_dopenFileName);
    if (chosen)
        m_dopenFileName = *chosen;
    return chosen;
}

void Main::Open1_MouseUp()
{
    const std::optional<QString> chosen = ShowOpenDialog(window());
    if (!chosen)
        return;
    PlayerState &state = playerState();
    if (chosen->isEmpty() || *chosen == state.MoviePath)
        return;
    state.MoviePath = *chosen;
    openInMainWindow(*this, [this] { return runLoadSteps(*this); });
}

void Main::muOpen_Click()
{
    Open1_MouseUp();
}

void Main::muOpen3_Click()
{
    Open1_MouseUp();
}

void Main::Open2_MouseUp()
{
    if (QMenu *popup = menu(QStringLiteral("muOpen2")))
        popup->popup(services().cursorPos());
}

void Main::openMoviePathUnrecorded()
{
    openInMainWindow(*this, [this] { return runLoadSteps(*this, MarkRecord::No); });
}

void Main::muOpen_URL_Click()
{
    ProgramWindows::show(QStringLiteral("FormOpen_URL")); // modeless; nothing until it exists
}

void Main::muOpen_URL3_Click()
{
    muOpen_URL_Click();
}

void Main::Form_OLEDragDrop(const QStringList &files)
{
    if (files.isEmpty())
        return;
    playerState().MoviePath = files.first();
    openInMainWindow(*this, [this] { return runLoadSteps(*this); });
}

// Drops reach the window through its events. The routine runs once the drop event has returned,
// so the program that started the drag is not held while a message box is open.
bool Main::handleDropEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (droppedFiles(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = droppedFiles(drop->mimeData());
        if (files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        QMetaObject::invokeMethod(
            this,
            [this, files] {
                if (isLoaded() && !Form::shuttingDown())
                    Form_OLEDragDrop(files);
            },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

void Main::OpenCommandLine()
{
    const QString commandLine = services().commandLine();
    if (commandLine.isEmpty())
        return;
    // The quotes the system puts around a path, whatever the first and last characters are.
    const QString path = commandLine.mid(1, commandLine.size() - 2);
    if (path.isEmpty())
        return; // a single character names nothing
    PlayerState &state = playerState();
    state.MoviePath = path;
    openInMainWindow(*this, [this, &state] {
        setCaption(QStringLiteral("Zevra ") + state.MoviePath);
        MoviePlayer *player = Player1();
        if (!player || !player->load(state.MoviePath))
            return false;
        player->Play();
        switchOffFrameStepping(*this);
        resumeStep(*player);
        showTotals(*this, *player);
        return true;
    });
}

void Main::muClose_Click()
{
    UnloadPlayerElement();
    LoadPlayerElement();
    playerState().MoviePath.clear();
    MoviePlayer *player = Player1();
    if (player) {
        placePlayerElement(*this, *player);
        Form_Resize();
        player->show();
        // The welcome movie, whether or not its file exists.
        player->setMovie(LanguageFile::welcomeMoviePath());
    }
    setCaption(QStringLiteral("Zevra"));
}

void Main::TimerCheckingNewOpen_Timer()
{
    const QString handOff = ProgramFiles::handOff();
    const QString value = PrivateProfile::readString(handOffSection, handOffKey, QString(),
                                                     handOffBufferSize, handOff);
    if (value.isEmpty() || value == handOffIdle)
        return;
    // Unless the hand-off can be marked as taken, opening it would repeat on every tick.
    if (!PrivateProfile::writeString(handOffSection, handOffKey, handOffIdle, handOff))
        return;
    playerState().MoviePath = value;
    // The hidden main window has no player element while the full-screen window shows the movie.
    if (MovieWindows::showingMovie().fullScreen) {
        openTrapped([] {
            auto *fullScreen =
                ProgramWindows::get<FormFullscreen>(QStringLiteral("FormFullscreen"));
            return fullScreen && fullScreen->loadMovieInFreshElement();
        });
        return;
    }
    openInMainWindow(*this, [this] { return runLoadSteps(*this); });
}
