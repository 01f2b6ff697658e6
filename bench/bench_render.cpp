// Milliseconds per frame of the movie renderer next to the floor of the stack (the same shapes'
// prebuilt paths drawn with bare QPainter calls), and the cost of seeking back in a long movie.
//
//   bench_render [frames]

#include "BenchMovies.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/render/PainterBackend.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>

#include <cmath>
#include <ctime>

namespace {

using Fill = SwfWriter::Fill;
using Line = SwfWriter::Line;
using Shape = SwfWriter::Shape;

// Movie coordinates are twentieths of a pixel, so pixel positions are multiplied by this before
// they go into a placement matrix.
constexpr int px = 20;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// (b) A detailed still background (400 gradient shapes) and five small objects moving over it.
QByteArray typicalMovie(int frames)
{
    // A fixed seed gives the same shapes and positions on each run, so that figures from two runs
    // can be compared.
    QRandomGenerator random(600);
    SwfBuilder b(10, QSize(800, 600), 30);
    b.setBackground(QColor(230, 240, 255));
    for (int id = 1; id <= 400; ++id)
        BenchMovies::defineGradientShape(b, static_cast<quint16>(id), 40 + random.bounded(120),
                                         random);
    for (int id = 401; id <= 405; ++id)
        BenchMovies::defineGradientShape(b, static_cast<quint16>(id), 40, random);
    for (int i = 0; i < 400; ++i) {
        // Rotation is applied before translation, so a shape turns about its own origin and then
        // goes to its random place. Depths 1 to 400 keep these below the moving objects at 1000 to
        // 1004.
        b.placeObject2(static_cast<quint16>(i + 1), static_cast<quint16>(i + 1),
                       QTransform()
                           .translate(random.bounded(800) * px, random.bounded(600) * px)
                           .rotate(random.bounded(90)));
    }
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 5; ++i) {
            // The objects follow one another 37 frames apart. Each stays within 300 pixels across
            // and 200 down of the stage centre, so its origin keeps to 100..700 by 100..500 and
            // never leaves the 800 x 600 stage.
            const double t = (f + 37 * i) * 0.03;
            const QTransform matrix = QTransform::fromTranslate(
                (400 + 300 * std::cos(t + i)) * px, (300 + 200 * std::sin(1.3 * t + i)) * px);
            if (f == 0)
                b.placeObject2(static_cast<quint16>(1000 + i), static_cast<quint16>(401 + i),
                               matrix);
            else
                b.moveObject2(static_cast<quint16>(1000 + i), matrix);
        }
        b.showFrame();
    }
    return b.bytes();
}

// The floor: every placed shape's prebuilt paths, brushes and pens drawn with bare QPainter calls.
class BarePainter
{
public:
    // Only a reference to the harness is kept, so the harness must outlive this object. The view
    // is the same showAll fit the engine's renderers get, so both draw at the same scale.
    BarePainter(RenderHarness &h, const QSize &size)
        : m_h(h)
        , m_image(size, QImage::Format_ARGB32_Premultiplied)
    {
        m_view = MovieRenderer::showAll(h.library().movie().header.frameSize, size);
    }

    // Geometry and pens are built before timing: the floor pays for drawing only.
    void prepare()
    {
        // Takes the characters on the root timeline at its present position. draw() looks each one
        // up without a check, so a character first placed after this call would have no geometry
        // to draw. Several objects sharing a character share one entry.
        for (const auto &[depth, object] : m_h.timeline().root().objects) {
            if (m_shapes.contains(object.characterId))
                continue;
            ShapeGeometryPtr geometry = m_h.library().geometry(object.characterId);
            m_shapes.insert(object.characterId, geometry);
            // Pens are found again by the address of their part, which holds only as long as
            // m_shapes keeps that same geometry.
            for (const ShapePart &part : geometry->parts)
                m_pens.insert(
                    &part,
                    QPen(part.brush, part.line.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }

    void draw(RenderQuality quality)
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, quality != RenderQuality::Low);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, quality == RenderQuality::High);
        // The background is filled before any object's transform is set, so the rectangle is in
        // image pixels and covers what the last frame left.
        painter.fillRect(m_image.rect(), m_h.library().movie().background);
        painter.setPen(Qt::NoPen);
        for (const auto &[depth, object] : m_h.timeline().root().objects) {
            const ShapeGeometryPtr &geometry = m_shapes[object.characterId];
            // Qt applies the left matrix first: the object's own placement, then the fit of the
            // stage to the image.
            painter.setTransform(object.matrix * m_view);
            for (const ShapePart &part : geometry->parts) {
                if (part.kind == ShapePart::Kind::Fill)
                    painter.fillPath(part.path, part.brush);
                else
                    painter.strokePath(part.path, m_pens[&part]);
            }
        }
    }

private:
    RenderHarness &m_h;
    QImage m_image;
    QTransform m_view;
    QHash<quint16, ShapeGeometryPtr> m_shapes;
    QHash<const ShapePart *, QPen> m_pens;
};

// Sorts its own copy, so the caller's order is kept. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives 3. No values give 0.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double nowMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Processor time of the whole process (every thread), in milliseconds.
double cpuMs()
{
    // Time from threads running at once adds up, so the result can exceed the wall time: four
    // threads busy for 10 ms count as about 40 ms.
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Whole frames at High on 1, 4, 8 and all threads: wall time and processor time per frame.
// The processor time shows what the bands cost in all; the wall time what a busy machine
// leaves of the speed-up.
void threadScaling(const QByteArray &swf, QSize size, int frames, bool outlines)
{
    RenderHarness h(swf, size);
    // Returns without a message, since main() has already passed the same movie to compare(),
    // which reports one it can't read.
    if (!h.ok())
        return;
    QVector<int> counts {1, 4, 8, QThread::idealThreadCount()};
    // On a machine with 8 threads the list 1, 4, 8, 8 becomes 1, 4, 8, so that the last count
    // isn't measured twice.
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    out() << "  whole frames at High by threads (" << QThread::idealThreadCount() << " cores here, "
          << (outlines ? "strokes from kept outlines" : "stroked every time") << "):";
    for (const int threads : counts) {
        MovieRenderer renderer;
        renderer.setDirtyRegions(false);
        renderer.setThreadCount(threads);
        // The cast is unchecked and relies on the renderer's backend being a PainterBackend. With
        // another backend class it would be undefined behaviour.
        static_cast<PainterBackend &>(renderer.backend()).setStrokeOutlines(outlines);
        renderer.setView(MovieRenderer::showAll(h.library().movie().header.frameSize, size), size);
        // Each thread count starts again from frame 0 with a new renderer, so all of them draw the
        // same frames and none gains from what an earlier one kept.
        h.timeline().seek(0);
        QVector<double> wall, cpu;
        QElapsedTimer timer;
        // The two extra frames are drawn but not recorded. The tick comes before both clocks are
        // read, so only rendering is measured.
        for (int f = 0; f < frames + 2; ++f) {
            h.timeline().tick(true);
            const double cpuBefore = cpuMs();
            timer.start();
            renderer.render(h.timeline());
            if (f < 2)
                continue;
            wall.append(nowMs(timer));
            cpu.append(cpuMs() - cpuBefore);
        }
        out() << QStringLiteral(" | %1: %2 ms (%3 ms processor)")
                     .arg(threads)
                     .arg(median(wall), 0, 'f', 1)
                     .arg(median(cpu), 0, 'f', 1);
    }
    out() << Qt::endl;
}

// Per frame, interleaved so that a busy machine slows all three alike: the floor, the engine
// drawing whole frames, the engine drawing changed regions. Medians of the frames.
void compare(const char *title, const QByteArray &swf, QSize size, int frames, bool typical)
{
    RenderHarness h(swf, size);
    if (!h.ok()) {
        out() << title << ": movie unreadable: " << h.error() << Qt::endl;
        return;
    }
    out() << title << " (" << size.width() << " x " << size.height() << ", "
          << h.timeline().root().objects.size() << " objects, " << frames << " frames, medians)"
          << Qt::endl;
    for (const RenderQuality quality : {RenderQuality::High, RenderQuality::Low}) {
        BarePainter floor(h, size);
        floor.prepare();
        MovieRenderer whole;
        // Only this renderer has changed regions switched off. The other keeps its default
        // setting, and that difference is what the two engine columns compare.
        whole.setDirtyRegions(false);
        MovieRenderer dirty;
        for (MovieRenderer *renderer : {&whole, &dirty}) {
            renderer->setQuality(quality);
            renderer->setView(MovieRenderer::showAll(h.library().movie().header.frameSize, size),
                              size);
        }
        h.timeline().seek(0);
        QVector<double> bare, engineWhole, engineDirty, ticks;
        QElapsedTimer timer;
        for (int f = 0; f < frames + 3; ++f) {
            // One tick serves all three drawings, so they show the same timeline state and its
            // cost is reported apart from theirs.
            timer.start();
            h.timeline().tick(true);
            const double tick = nowMs(timer);
            timer.start();
            floor.draw(quality);
            const double floorMs = nowMs(timer);
            timer.start();
            whole.render(h.timeline());
            const double wholeMs = nowMs(timer);
            timer.start();
            dirty.render(h.timeline());
            const double dirtyMs = nowMs(timer);
            if (f < 3)
                continue; // the renderer settles on what it keeps between frames
            ticks.append(tick);
            bare.append(floorMs);
            engineWhole.append(wholeMs);
            engineDirty.append(dirtyMs);
        }
        // Each median is taken on its own, so the four may come from different frames, and the
        // ratios below are ratios of medians.
        const double b = median(bare), w = median(engineWhole), d = median(engineDirty),
                     t = median(ticks);
        out() << QStringLiteral(
                     "  %1  floor (bare QPainter, whole frame) %2 ms | engine, whole frames %3 ms "
                     "(%4 x floor) | engine, changed regions %5 ms (%6 x floor) | timeline tick %7 "
                     "ms")
                     .arg(QLatin1String(quality == RenderQuality::High ? "High" : "Low "))
                     .arg(b, 0, 'f', 2)
                     .arg(w, 0, 'f', 2)
                     .arg(w / b, 0, 'f', 2)
                     .arg(d, 0, 'f', 2)
                     .arg(d / b, 0, 'f', 2)
                     .arg(t, 0, 'f', 3)
              << Qt::endl;
        if (typical) {
            // Milliseconds per frame times 30 is milliseconds per second, and dividing by 10 makes
            // that a percentage: 4 ms a frame is 120 ms a second, or 12 %.
            out() << QStringLiteral(
                         "        playing at 30 fps (tick + changed regions): %1 % of one core")
                         .arg((d + t) * 30 / 10, 0, 'f', 1)
                  << Qt::endl;
        }
    }
}

void seekBack(int frames)
{
    // 5,000 frames of 200 moving squares and a sprite placed now and then.
    SwfBuilder b(10, QSize(550, 400), 30);
    b.defineShapeRect(1, QRect(0, 0, 400, 400), Qt::red);
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1);
    for (int f = 0; f < 10; ++f) {
        sprite.moveObject2(1, QTransform::fromTranslate(f * 40, 0));
        sprite.showFrame();
    }
    b.defineSprite(2, sprite);
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 200; ++i) {
            // The remainders wrap positions at 11000 and 8000, which is the 550 x 400 stage in
            // twentieths of a pixel, so each square's origin stays on the stage.
            const QTransform matrix =
                QTransform::fromTranslate((i * 37 + f * 3) % 11000, (i * 53 + f) % 8000);
            if (f == 0)
                b.placeObject2(static_cast<quint16>(i + 1), 1, matrix);
            else
                b.moveObject2(static_cast<quint16>(i + 1), matrix);
        }
        // The sprite is there for the first half of every hundred frames: placed at 0, removed at
        // 50, placed again at 100. Seeks therefore land both with and without it.
        if (f % 100 == 0)
            b.placeObject2(300, 2);
        if (f % 100 == 50)
            b.removeObject2(300);
        b.showFrame();
    }
    RenderHarness h(b.bytes(), QSize(550, 400));
    QRandomGenerator random(5000);
    QElapsedTimer timer;
    timer.start();
    h.timeline().seek(frames - 1);
    const double first = timer.nsecsElapsed() / 1e6;
    // Each sample first returns to the last frame, untimed. The target is at most frames - 2, so
    // the timed seek always goes backward.
    const auto averageBack = [&](int seeks) {
        qint64 total = 0;
        for (int i = 0; i < seeks; ++i) {
            h.timeline().seek(frames - 1);
            const int target = random.bounded(frames - 1);
            timer.start();
            h.timeline().seek(target);
            total += timer.nsecsElapsed();
        }
        return total / 1e6 / seeks;
    };
    const double withSnapshots = averageBack(200);
    h.timeline().setSnapshotInterval(1 << 30); // only the snapshots already kept... none past 0
    MovieTimeline plain(h.timeline().libraryPtr());
    // The interval must be raised before the first seek, or the run to the end would keep
    // snapshots and the seeks below would not replay from the start. 1 << 30 is far beyond the
    // 5,000 frames.
    plain.setSnapshotInterval(1 << 30);
    qint64 total = 0;
    for (int i = 0; i < 20; ++i) {
        plain.seek(frames - 1);
        // The generator carries on from the earlier seeks, so these are other targets. Spread
        // evenly, they average about frame 2500, which is the typical length of a replay.
        const int target = random.bounded(frames - 1);
        timer.start();
        plain.seek(target);
        total += timer.nsecsElapsed();
    }
    const double replay = total / 1e6 / 20;
    out() << QStringLiteral(
                 "Seeking back in a %1-frame movie (200 objects): first seek to the end %2 ms; "
                 "a backward seek %3 ms with snapshots (%4 kept), %5 ms replaying from frame 0")
                 .arg(frames)
                 .arg(first, 0, 'f', 1)
                 .arg(withSnapshots, 0, 'f', 2)
                 .arg(h.timeline().snapshotCount())
                 .arg(replay, 0, 'f', 1)
          << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is chosen when QGuiApplication is constructed, so the variable has to be set
    // before that. A value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Text that isn't a number converts to 0 and is raised to 2, as is anything smaller.
    const int frames = argc > 1 ? std::max(2, QString::fromLatin1(argv[1]).toInt()) : 60;
    // The 5 spare frames cover the unrecorded ones: compare() ticks frames + 3 times and
    // threadScaling() frames + 2, so with 60 frames asked for, 63 ticks fit in a movie of 65.
    const QByteArray dense = BenchMovies::denseMovie(frames + 5);
    compare("(a) dense: everything moves", dense, QSize(1280, 720), frames, false);
    threadScaling(dense, QSize(1280, 720), frames, false);
    threadScaling(dense, QSize(1280, 720), frames, true);
    compare("(b) typical: a few objects over a still background", typicalMovie(frames + 5),
            QSize(800, 600), frames, true);
    seekBack(5000);
    return 0;
}
