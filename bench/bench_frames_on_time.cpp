// Frames a movie shows each second while it plays in a player window, against its frame rate:
// a 30 fps movie of 400 gradient shapes that all move (800 x 600 stage) in a 1280 x 1000 window
// and in full screen, on the real clock. A frame counts as shown when the player paints it; one
// the clock passed and no paint showed is late. Also the processor time the process took and
// its peak resident memory while each window played.
//
//   bench_frames_on_time [seconds]
//
// Needs a display of at least 1920 x 1080 for full screen: bench/frames_on_time.sh runs it under
// xvfb-run with one.

#include "BenchMovies.h"

#include "movie/MoviePlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>

namespace {

// Counts the frames the player paints, each once.
class ShownFrames : public QObject
{
public:
    explicit ShownFrames(MoviePlayer *player)
        : m_player(player)
    {
        player->installEventFilter(this);
        connect(player, &MoviePlayer::frameChanged, this, [this] { ++m_passed; });
    }

    int shown = 0;
    int passedSince(int before) const { return m_passed - before; }
    int passed() const { return m_passed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_player && event->type() == QEvent::Paint) {
            const int frame = m_player->FrameNum();
            if (frame != m_lastPainted) {
                ++shown;
                m_lastPainted = frame;
            }
        }
        return false;
    }

private:
    MoviePlayer *m_player;
    int m_lastPainted = -2;
    int m_passed = 0;
};

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Peak resident memory since the last reset, in MB.
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void play(const QString &movie, const QString &title, QSize size, bool fullScreen, int seconds)
{
    resetPeakResident();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *player = new MoviePlayer;
    layout->addWidget(player);
    ShownFrames frames(player);
    if (fullScreen) {
        window.setGeometry(QGuiApplication::primaryScreen()->geometry()); // with no window manager
        window.showFullScreen();
    } else {
        window.resize(size);
        window.show();
    }
    runFor(300); // the window takes its size
    if (!player->load(movie)) {
        QTextStream(stdout) << title << ": the movie did not load: " << player->lastError()
                            << Qt::endl;
        return;
    }
    runFor(1000); // settles: the first frames fill what the renderer keeps
    const int shownBefore = frames.shown;
    const int passedBefore = frames.passed();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double cpu = processCpuSeconds() - cpuBefore;
    const double shown = (frames.shown - shownBefore) / elapsed;
    const double passed = frames.passedSince(passedBefore) / elapsed;
    QTextStream(stdout) << QStringLiteral("%1 (player %2 x %3): %4 frames shown a second of the "
                                          "movie's %5 (%6 %); the clock passed %7 a second, %8 "
                                          "late; %9 % of one core; peak resident %10 MB")
                               .arg(title)
                               .arg(player->width())
                               .arg(player->height())
                               .arg(shown, 0, 'f', 1)
                               .arg(player->frameRate(), 0, 'f', 0)
                               .arg(100 * shown / player->frameRate(), 0, 'f', 0)
                               .arg(passed, 0, 'f', 1)
                               .arg(std::max(0.0, passed - shown), 0, 'f', 1)
                               .arg(100 * cpu / elapsed, 0, 'f', 0)
                               .arg(peakResidentMb(), 0, 'f', 0)
                        << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 10;
    QTemporaryDir folder;
    const QString movie =
        BenchMovies::gradientMovie(400, false).save(folder.path(), QStringLiteral("all.swf"));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QTextStream(stdout) << "a 30 fps movie of 400 gradient shapes, all moving (800 x 600 stage); "
                        << QThread::idealThreadCount() << " cores; screen " << screen.width()
                        << " x " << screen.height() << "; " << seconds << " s each" << Qt::endl;
    play(movie, QStringLiteral("window 1280 x 1000"), QSize(1280, 1000), false, seconds);
    play(movie, QStringLiteral("full screen"), screen, true, seconds);
    return 0;
}
