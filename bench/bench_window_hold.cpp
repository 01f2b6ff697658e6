// How long the window's thread is held at a time while a player plays a movie whose frames are
// costly to draw, and how many frames it shows against the movie's rate. A probe timer fires
// every millisecond on the window's thread; the gaps between its firings are the holds
// (p50/p99/max). Movies: one shape of a million crossing edges (it and a square move every
// frame), and 1,500 moving gradient shapes on 1280 x 720. Also what drawing one such frame on
// the window's thread would hold it for.
//
//   bench_window_hold [seconds per movie, default 10]
//
// Runs on any platform plugin; QT_QPA_PLATFORM=offscreen needs no display.

#include "BenchMovies.h"
#include "CrossingShapes.h"
#include "SwfRenderFixtures.h"

#include "movie/MoviePlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Gaps between the firings of a 1 ms timer on the window's thread.
class HoldProbe : public QObject
{
public:
    HoldProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_gaps.push_back(double(now - m_last) / 1e6);
            m_last = now;
        });
    }
    void start()
    {
        m_gaps.clear();
        m_last = -1;
        m_clock.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double percentile(double p)
    {
        if (m_gaps.empty())
            return 0;
        std::vector<double> sorted = m_gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
    double longest() const
    {
        return m_gaps.empty() ? 0 : *std::max_element(m_gaps.begin(), m_gaps.end());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    std::vector<double> m_gaps;
};

// Frames the player paints, each once; and the frames the clock passed.
class ShownFrames : public QObject
{
public:
    explicit ShownFrames(MoviePlayer *player)
        : m_player(player)
    {
        player->installEventFilter(this);
        connect(player, &MoviePlayer::frameChanged, this, [this] { ++passed; });
    }
    int shown = 0;
    int passed = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_player && event->type() == QEvent::Paint &&
            m_player->FrameNum() != m_lastPainted) {
            ++shown;
            m_lastPainted = m_player->FrameNum();
        }
        return false;
    }

private:
    MoviePlayer *m_player;
    int m_lastPainted = -2;
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One frame of the movie drawn whole on this thread (what the window's thread did before).
double drawHereMs(const QByteArray &movie, const QSize &size)
{
    RenderHarness h(movie, size);
    h.render(); // large shapes are made into paths off the thread: wait for them
    QThreadPool::globalInstance()->waitForDone();
    h.renderer().invalidate();
    QElapsedTimer clock;
    clock.start();
    h.render();
    return clock.nsecsElapsed() / 1e6;
}

void play(const QString &title, const QByteArray &movie, const QSize &size, int seconds)
{
    QTemporaryDir folder;
    const QString path = SwfBuilder::saveBytes(folder.path(), QStringLiteral("m.swf"), movie);
    MoviePlayer player;
    player.resize(size);
    player.show();
    ShownFrames frames(&player);
    HoldProbe probe;
    QElapsedTimer loading;
    loading.start();
    probe.start();
    if (!player.load(path)) {
        out() << title << ": the movie did not load: " << player.lastError() << Qt::endl;
        return;
    }
    const double loadMs = loading.nsecsElapsed() / 1e6;
    runFor(1000); // the first frame, and large shapes made into paths
    const double startLongest = probe.longest();
    probe.start();
    const int shownBefore = frames.shown;
    const int passedBefore = frames.passed;
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    probe.stop();
    const double elapsed = wall.nsecsElapsed() / 1e9;
    out() << title
          << QStringLiteral(" (%1 x %2, %3 fps):")
                 .arg(size.width())
                 .arg(size.height())
                 .arg(player.frameRate(), 0, 'f', 0)
          << Qt::endl;
    out() << QStringLiteral("  window thread held: p50 %1 ms, p99 %2 ms, max %3 ms (loading %4 "
                            "ms, first second max %5 ms)")
                 .arg(probe.percentile(0.5), 0, 'f', 1)
                 .arg(probe.percentile(0.99), 0, 'f', 1)
                 .arg(probe.longest(), 0, 'f', 1)
                 .arg(loadMs, 0, 'f', 1)
                 .arg(startLongest, 0, 'f', 1)
          << Qt::endl;
    out() << QStringLiteral("  frames shown %1 a second, the clock passed %2 a second (movie %3)")
                 .arg((frames.shown - shownBefore) / elapsed, 0, 'f', 1)
                 .arg((frames.passed - passedBefore) / elapsed, 0, 'f', 1)
                 .arg(player.frameRate(), 0, 'f', 0)
          << Qt::endl;
    // Closing while a frame may be on its way.
    QElapsedTimer closing;
    closing.start();
    player.setMovie(QString());
    out() << QStringLiteral("  closing the movie held it %1 ms")
                 .arg(closing.nsecsElapsed() / 1e6, 0, 'f', 1)
          << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 10;
    out() << QThread::idealThreadCount() << " cores; " << seconds << " s a movie" << Qt::endl;
    const QByteArray crossing = CrossingShapes::movie(1000000, 120, 12, true).bytes();
    const QByteArray dense = BenchMovies::denseMovie(300);
    play(QStringLiteral("a million crossing edges"), crossing, QSize(550, 400), seconds);
    play(QStringLiteral("1,500 gradient shapes"), dense, QSize(1280, 720), seconds);
    out() << QStringLiteral("one frame drawn whole on the window's thread: crossing %1 ms (cut "
                            "down to the edge-work cap), dense %2 ms")
                 .arg(drawHereMs(crossing, QSize(550, 400)), 0, 'f', 1)
                 .arg(drawHereMs(dense, QSize(1280, 720)), 0, 'f', 1)
          << Qt::endl;
    return 0;
}
