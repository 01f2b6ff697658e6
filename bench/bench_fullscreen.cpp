// What a 30 fps movie costs to show: milliseconds per frame of the player element at the main
// window's default movie size and at full screen on a 1920 x 1080 screen, each frame moved to,
// drawn into the window's backing store and flushed, as playing does it. A movie of one's own
// (drawn whole every frame, its frames in turn) can stand in for the generated one.
//
//   bench_fullscreen [frames] [movie.swf]

#include "BenchMovies.h"
#include "SwfBuilder.h"

#include "movie/MoviePlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

struct Figures
{
    double mean = 0;
    double p95 = 0;
};

Figures measure(const QString &movie, QSize size, int frames)
{
    QWidget window;
    window.resize(size);
    MoviePlayer player(&window);
    player.setAutoPlay(false);
    player.setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    player.load(movie);
    QApplication::processEvents();
    std::vector<double> ms;
    for (int round = 0; round < 2; ++round) {
        for (int frame = 0; frame < frames; ++frame) {
            QElapsedTimer timer;
            timer.start();
            player.GotoFrame(frame % std::max(1, player.TotalFrames()));
            player.repaint();
            QApplication::processEvents();
            if (round == 1) // the first round fills the caches
                ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::sort(ms.begin(), ms.end());
    Figures f;
    f.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
    f.p95 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(2, QString::fromLatin1(argv[1]).toInt()) : 120;
    QTemporaryDir folder;
    const QString own = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString movie = own.isEmpty()
        ? BenchMovies::movingMovie(30, frames).save(folder.path(), QStringLiteral("m.swf"))
        : own;
    QTextStream out(stdout);
    if (own.isEmpty())
        out << "30 fps movie, 550 x 400 stage, 30 moving shapes, " << frames << " frames\n";
    else
        out << own << ", " << frames << " frames drawn\n";
    out << "budget per frame: 33.3 ms\n";
    const struct
    {
        const char *name;
        QSize size;
    } cases[] = {{"main window, default size (467 x 314)", {467, 314}},
                 {"full screen 1920 x 1080", {1920, 1080}}};
    for (const auto &c : cases) {
        const Figures f = measure(movie, c.size, frames);
        out << c.name << ": mean " << QString::number(f.mean, 'f', 2) << " ms, 95th percentile "
            << QString::number(f.p95, 'f', 2) << " ms ("
            << QString::number(f.mean / 33.3 * 100, 'f', 0) << "% of one processor at 30 fps)\n";
    }
    return 0;
}
