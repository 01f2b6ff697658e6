// The drawing backends side by side on the same operations: the movie renderer drives each
// through the backend interface on whole frames, one thread, High quality. QPainter is the
// backend in use; cairo and AGG are built in when their development files are found (Debian's
// libcairo2-dev and libagg-dev). Prints milliseconds a frame and how far each one's pixels lie
// from QPainter's. ZEVRA_DUMP=<folder> saves each one's last frame there.
//
//   bench_backends [frames]

#include "BenchMovies.h"
#include "SwfRenderFixtures.h"

#include "movie/render/PainterBackend.h"

#ifdef ZEVRA_BENCH_CAIRO
#include "backends/CairoBackend.h"
#endif
#ifdef ZEVRA_BENCH_AGG
#include "backends/AggBackend.h"
#endif

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSemaphore>
#include <QTextStream>
#include <QThreadPool>

#include <functional>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Inside the pool QPainter fills on the calling thread, as it does in the renderer's bands.
void onOnePoolThread(const std::function<void()> &work)
{
    // The job uses the caller's variables by reference, which works because this function does not
    // return until the job has released the semaphore.
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        work();
        done.release();
    });
    done.acquire();
}

// Counts a pixel's difference as that of its worst channel, returns the largest one and stores the
// average in mean. The second image must be at least as large as the first, whose size sets the
// loops.
int largestDifference(const QImage &a, const QImage &b, double *mean)
{
    int worst = 0;
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Red off by 3 and blue off by 7 count as 7, not 10.
            const int d = std::max(
                {std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                 std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
            worst = std::max(worst, d);
            total += d;
        }
    }
    *mean = double(total) / std::max<qint64>(1, qint64(a.width()) * a.height());
    return worst;
}

struct Candidate
{
    QString name;
    // A factory rather than an object, so each comparison starts with fresh backends.
    std::function<std::unique_ptr<RenderBackend>()> make;
};

QVector<Candidate> candidates()
{
    // QPainter has to stay first: compare measures the pixels of the others against entry 0.
    QVector<Candidate> all {
        {QStringLiteral("QPainter"), [] { return std::make_unique<PainterBackend>(); }},
        {QStringLiteral("QPainter, stroked every time"),
         [] {
             auto backend = std::make_unique<PainterBackend>();
             backend->setStrokeOutlines(false);
             return backend;
         }},
    };
#ifdef ZEVRA_BENCH_CAIRO
    all.append({QStringLiteral("cairo"), [] { return std::make_unique<CairoBackend>(); }});
#endif
#ifdef ZEVRA_BENCH_AGG
    all.append({QStringLiteral("AGG"), [] { return std::make_unique<AggBackend>(); }});
#endif
    return all;
}

// Takes a copy, so sorting leaves the caller's order alone. With an even count it returns the
// upper middle value: of 20, the 11th smallest.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Plays one movie through all candidates at the given size and prints one line with each one's
// median time and its distance from the first.
void compare(const QString &title, const QByteArray &swf, const QSize &size, int frames,
             RenderQuality quality)
{
    RenderHarness h(swf, size);
    const QTransform view = MovieRenderer::showAll(h.library().movie().header.frameSize, size);
    out() << title << " (" << size.width() << " x " << size.height() << ", "
          << (quality == RenderQuality::High ? "High" : "Low") << "), ms a frame on one thread:";
    const QVector<Candidate> all = candidates();
    // std::vector because the renderers are held by unique_ptr, which cannot be copied as QVector
    // may require.
    std::vector<std::unique_ptr<MovieRenderer>> renderers;
    for (const Candidate &candidate : all) {
        renderers.push_back(std::make_unique<MovieRenderer>(candidate.make()));
        renderers.back()->setThreadCount(1);
        // Whole frames are redrawn, so the times do not depend on how much of the picture changed.
        renderers.back()->setDirtyRegions(false);
        renderers.back()->setQuality(quality);
        renderers.back()->setView(view, size);
    }
    QVector<QVector<double>> ms(all.size());
    QVector<int> worst(all.size());
    QVector<double> mean(all.size());
    h.timeline().seek(0);
    // Interleaved, so a busy machine slows them alike.
    for (int f = 0; f < frames + 2; ++f) {
        // One tick for all candidates, so they draw the same moment of the movie and their pixels
        // can be compared.
        h.timeline().tick(true);
        for (int i = 0; i < all.size(); ++i) {
            QElapsedTimer timer;
            onOnePoolThread([&] {
                // Started inside the job, so the wait for a pool thread is not counted.
                timer.start();
                renderers[size_t(i)]->render(h.timeline());
            });
            // The first two frames warm up caches and are neither timed nor compared.
            if (f < 2)
                continue;
            ms[i].append(timer.nsecsElapsed() / 1e6);
            double m = 0;
            // Renderer 0 has already drawn this frame when the others are compared with it;
            // against itself the difference is 0.
            worst[i] = std::max(
                worst[i],
                largestDifference(renderers[0]->image(), renderers[size_t(i)]->image(), &m));
            // Keeps the mean of the worst frame, not an average over all frames.
            mean[i] = std::max(mean[i], m);
        }
    }
    const QString dump = qEnvironmentVariable("ZEVRA_DUMP");
    for (int i = 0; i < all.size(); ++i) {
        out() << QStringLiteral(" | %1 %2").arg(all[i].name).arg(median(ms[i]), 0, 'f', 1);
        if (i > 0)
            out() << QStringLiteral(" (off by at most %1, mean %2)")
                         .arg(worst[i])
                         .arg(mean[i], 0, 'f', 2);
        if (!dump.isEmpty())
            renderers[size_t(i)]->image().save(
                QStringLiteral("%1/%2 %3.png").arg(dump, title.left(12), all[i].name));
    }
    out() << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt reads the platform name when the application object is built, so it has to be set before
    // that. A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 2 frames.
    const int frames = argc > 1 ? std::max(2, QString::fromLatin1(argv[1]).toInt()) : 20;
#ifndef ZEVRA_BENCH_CAIRO
    out() << "cairo left out: its development files were not found" << Qt::endl;
#endif
#ifndef ZEVRA_BENCH_AGG
    out() << "AGG left out: its development files were not found" << Qt::endl;
#endif
    // compare ticks frames + 2 times, so the movie is made a little longer and does not run out:
    // 24 frames for 22 ticks by default.
    const QByteArray dense = BenchMovies::denseMovie(frames + 4);
    const QByteArray all = BenchMovies::gradientMovie(400, false).bytes();
    compare(QStringLiteral("1,500 turning gradient shapes"), dense, QSize(1280, 720), frames,
            RenderQuality::High);
    // The 800 x 600 stage is enlarged 1.6 times here and 1.8 times in the next run, where the
    // height sets the limit.
    compare(QStringLiteral("400 moving gradient shapes"), all, QSize(1280, 960), frames,
            RenderQuality::High);
    compare(QStringLiteral("400 moving gradient shapes"), all, QSize(1920, 1080), frames,
            RenderQuality::High);
    // The same movie and size as the first run, so the two lines show what anti-aliasing costs
    // each backend.
    compare(QStringLiteral("1,500 turning gradient shapes"), dense, QSize(1280, 720), frames,
            RenderQuality::Low);
    return 0;
}
