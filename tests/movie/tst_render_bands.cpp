/*
 * Draws frames in horizontal bands on several threads and checks that the pixels equal those of a
 * renderer held to one thread. crowdMovie builds a movie meant to strain the band edges, and
 * bandsMatchOneThread plays it, or other movies, through two renderers that share one timeline.
 * The timeline advances only after both have drawn the same state, and the first differing frame
 * ends the comparison. RecordingBackend serves the other half of the tests: it notes the area and
 * thread of each band, so that the split itself can be checked apart from the pixels.
 */
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"
#include "TestPaths.h"

#include "movie/SwfReader.h"
#include "movie/render/PainterBackend.h"

#include <QDir>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <functional>

using namespace RenderFixtures;

namespace {

// SWF coordinates are in twentieths of a pixel, so lengths in pixels are multiplied by this: the
// mask's 200 by 120 pixels become 4000 by 2400 units.
constexpr int px = 20;

// Gradient shapes with strokes, many lying across the rows where bands meet, some rotating,
// under a moving mask, a tinted sprite and a bitmap.
QByteArray crowdMovie()
{
    using Fill = SwfWriter::Fill;
    using Line = SwfWriter::Line;
    using Shape = SwfWriter::Shape;
    // The fixed seed gives the same sizes on each run, so a frame that differs can be produced
    // again.
    QRandomGenerator random(15);
    SwfBuilder b(10, QSize(480, 360), 24);
    b.setBackground(Qt::white);
    for (int id = 1; id <= 12; ++id) {
        // Sizes run from 20 to 79 pixels. The box is centred on the origin, so the rotations
        // applied further down turn a shape about its own middle instead of swinging it round a
        // corner.
        const int size = 20 + random.bounded(60);
        const QRect box(-size * px / 2, -size * px / 2, size * px, size * px);
        const QVector<SwfWriter::GradientStop> stops {{0, QColor::fromHsv(id * 30 % 360, 200, 240)},
                                                      {255, QColor(20, 20, 60, 180)}};
        // Odd ids get a radial gradient and even ids a linear one, while ids divisible by 3 are
        // rectangles and the rest ellipses. The end stop has alpha 180, so overlapping shapes
        // blend and the order of drawing shows in the pixels.
        const Fill fill = id % 2 ? Fill::radial(Fill::gradientBox(box), stops)
                                 : Fill::linear(Fill::gradientBox(box), stops);
        Shape shape({fill}, {Line {static_cast<quint16>(20 + id * 8), Qt::black}});
        shape.setFill0(1).setLine(1);
        if (id % 3)
            shape.ellipse(box);
        else
            shape.rectangle(box);
        b.defineShape(static_cast<quint16>(id), shape, 3);
    }
    QImage picture(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgba(30 * x, 30 * y, 120, 255));
    defineLossless(b, 20, picture, 5, 2);
    b.defineShapeRect(21, QRect(0, 0, 200 * px, 120 * px), Qt::black); // the mask
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 3);
    sprite.showFrame();
    b.defineSprite(22, sprite);
    for (int f = 0; f < 12; ++f) {
        if (f == 0) {
            // The last argument is the clip depth: the mask at depth 1 cuts what lies at depths 2
            // to 40. The shapes from i = 39 on, the bitmap and the sprite lie above that and are
            // drawn whole.
            b.placeObject2(1, 21, QTransform(), {}, {}, {}, quint16(40));
        } else {
            b.moveObject2(1, QTransform::fromTranslate(f * 20 * px, f * 15 * px));
        }
        for (int i = 0; i < 60; ++i) {
            // The rotation acts on the shape first and the move second. For i = 5 and f = 2 the
            // centre is at ((415 + 18) % 480, (235 + 10) % 360) = (433, 245), turned by 57
            // degrees. From frame to frame a shape goes 9 pixels right and 5 down, and the
            // remainders bring it back in at the opposite edge.
            const QTransform matrix =
                QTransform()
                    .translate(((i * 83 + f * 9) % 480) * px, ((i * 47 + f * 5) % 360) * px)
                    .rotate(i * 7 + f * 11);
            // Depths 2 to 61 hold one shape each, and the twelve characters are used five times
            // over. The first frame must place them, since later frames only move what already
            // stands at a depth.
            const quint16 depth = static_cast<quint16>(2 + i);
            if (f == 0)
                b.placeObject2(depth, static_cast<quint16>(1 + i % 12), matrix);
            else
                b.moveObject2(depth, matrix);
        }
        // Scaling comes first in the product, so the offset is not scaled with the picture.
        const QTransform bitmapAt =
            QTransform::fromScale(6, 5) * QTransform::fromTranslate((100 + f * 10) * px, 170 * px);
        const QTransform spriteAt = QTransform::fromTranslate(300 * px, (40 + f * 20) * px);
        if (f == 0) {
            b.placeObject2(100, 20, bitmapAt);
            SwfColorTransform tint;
            tint.redMult = 128;
            tint.blueAdd = 60;
            tint.alphaMult = 200;
            b.placeObject2(101, 22, spriteAt, tint);
        } else {
            b.moveObject2(100, bitmapAt);
            b.moveObject2(101, spriteAt);
        }
        b.showFrame();
    }
    return b.bytes();
}

// Largest difference in any channel, and where it is.
int largestDifference(const QImage &a, const QImage &b, QPoint *at)
{
    // Both images must have 32-bit pixels, and b must be at least as large as a, because the loops
    // use the bounds of a alone. For equal images the result is 0 and *at is left as it was; among
    // equally large differences the first in row order is reported.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (la[x] == lb[x])
                continue;
            // The channels are compared one by one and not added up: a pixel off by 1 in red and
            // by 1 in blue counts as 1.
            const int d = std::max(
                {std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                 std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
            if (d > largest) {
                largest = d;
                *at = QPoint(x, y);
            }
        }
    }
    return largest;
}

// Called outside the thread pool, the painter hands parts of a large fill out to the pool, which
// can round a pixel of a gradient one step differently; inside it, it fills on the calling
// thread, as every band does. So the reference is drawn there: on one thread through and
// through.
void onOnePoolThread(const std::function<void()> &work)
{
    // The semaphore starts at zero, so acquire() blocks until the work has run. That wait is what
    // lets the lambda hold `work` by reference. Call this from outside the pool: a pool thread
    // waiting here could hold the very thread the work needs.
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        work();
        done.release();
    });
    done.acquire();
}

// Plays the movie through a renderer on `threads` threads and one drawing whole frames on the
// calling thread; every frame must come out the same. Returns false after a warning.
bool bandsMatchOneThread(const QByteArray &swf, int frames, QSize size, RenderQuality quality,
                         int threads, bool dirtyRegions)
{
    RenderHarness h(swf, size, quality);
    if (!h.ok()) {
        qWarning("unreadable: %s", qPrintable(h.error()));
        return false;
    }
    const QTransform view = MovieRenderer::showAll(h.library().movie().header.frameSize, size);
    MovieRenderer parallel;
    MovieRenderer single;
    // The reference redraws the whole frame each time, so a pixel that the other renderer wrongly
    // keeps from an earlier frame shows up as a difference.
    single.setThreadCount(1);
    single.setDirtyRegions(false);
    parallel.setThreadCount(threads);
    parallel.setDirtyRegions(dirtyRegions);
    for (MovieRenderer *renderer : {&parallel, &single}) {
        renderer->setQuality(quality);
        renderer->setView(view, size);
    }
    // The first frame is drawn before any tick, so n frames take n - 1 ticks.
    for (int f = 0; f < frames; ++f) {
        if (f > 0)
            h.timeline().tick(true);
        parallel.render(h.timeline());
        onOnePoolThread([&] { single.render(h.timeline()); });
        QPoint at;
        const int difference = largestDifference(parallel.image(), single.image(), &at);
        // There is no tolerance: a single channel off by one step fails the frame.
        if (difference != 0) {
            qWarning("frame %d: off by %d at (%d, %d)", f, difference, at.x(), at.y());
            // Images are written only when this variable names a folder, which has to exist
            // already, as saving does not create it. The file names are fixed, so a later failure
            // replaces the pair from an earlier one.
            const QString dumpDir = qEnvironmentVariable("ZEVRA_DUMP");
            if (!dumpDir.isEmpty()) {
                parallel.image().save(dumpDir + "/bands_parallel.png");
                single.image().save(dumpDir + "/bands_single.png");
            }
            return false;
        }
    }
    return true;
}

// Paints through PainterBackend and notes which thread began which band.
class RecordingBackend : public PainterBackend
{
public:
    struct Begun
    {
        QRect area;
        QThread *thread;
    };
    // Only bands made here are recorded; the recorder notes nothing about its own begin(). Each
    // band keeps a plain pointer back, so the recorder must outlive its bands.
    std::unique_ptr<RenderBackend> newBand() override { return std::make_unique<Band>(this); }
    QVector<Begun> begun() const
    {
        // Returns a copy taken under the lock. The list is not cleared between frames, so a test
        // that counts bands should render once.
        QMutexLocker lock(&m_mutex);
        return m_begun;
    }

private:
    class Band : public PainterBackend
    {
    public:
        explicit Band(RecordingBackend *owner)
            : PainterBackend(owner)
            , m_recorder(owner)
        { }
        void begin(const QRect &area, RenderQuality quality, double stageScale) override
        {
            {
                // Bands may begin on several threads at once, hence the lock. Its scope ends
                // before the painting starts, so that recording does not make the bands wait for
                // one another.
                QMutexLocker lock(&m_recorder->m_mutex);
                m_recorder->m_begun.append({area, QThread::currentThread()});
            }
            PainterBackend::begin(area, quality, stageScale);
        }

    private:
        RecordingBackend *m_recorder;
    };
    mutable QMutex m_mutex;
    QVector<Begun> m_begun;
};

} // namespace

// Lets the test tables carry a RenderQuality column. It stands outside the unnamed namespace
// because the macro has to be used at global scope.
Q_DECLARE_METATYPE(RenderQuality)

class TestRenderBands : public QObject
{
    Q_OBJECT

private slots:
    void generatedMovieMatchesOneThread_data();
    void generatedMovieMatchesOneThread();
    void corpusMatchesOneThread_data();
    void corpusMatchesOneThread();
    void bandsCoverTheFrameOnSeveralThreads();
    void smallAreasAreNotSplit();
    void bandCopiesDrawTheSamePath();
};

void TestRenderBands::generatedMovieMatchesOneThread_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<RenderQuality>("quality");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("dirtyRegions");
    const QByteArray crowd = crowdMovie();
    const QByteArray animated = animatedMovie();
    QTest::newRow("crowd, High, 8 threads")
        << crowd << RenderQuality::High << QSize(960, 720) << 8 << false;
    // 389 rows do not divide evenly by 5 (5 * 77 = 385, with 4 left over), so the bands cannot all
    // be of one height.
    QTest::newRow("crowd, Low, 5 threads, reduced")
        << crowd << RenderQuality::Low << QSize(517, 389) << 5 << false;
    QTest::newRow("crowd, Medium, 7 threads, changed regions")
        << crowd << RenderQuality::Medium << QSize(800, 600) << 7 << true;
    QTest::newRow("animated, High, 8 threads, changed regions")
        << animated << RenderQuality::High << QSize(960, 720) << 8 << true;
    QTest::newRow("animated, Low, 3 threads")
        << animated << RenderQuality::Low << QSize(640, 480) << 3 << false;
    QTest::newRow("every feature, High, 6 threads")
        << featureMovie() << RenderQuality::High << QSize(640, 480) << 6 << true;
}

void TestRenderBands::generatedMovieMatchesOneThread()
{
    QFETCH(QByteArray, movie);
    QFETCH(RenderQuality, quality);
    QFETCH(QSize, size);
    QFETCH(int, threads);
    QFETCH(bool, dirtyRegions);
    // 40 frames mean 39 ticks, well beyond the 12 frames that crowdMovie writes.
    QVERIFY(bandsMatchOneThread(movie, 40, size, quality, threads, dirtyRegions));
}

void TestRenderBands::corpusMatchesOneThread_data()
{
    QTest::addColumn<QString>("path");
    const QString dir = TestPaths::corpusDir();
    if (dir.isEmpty())
        QSKIP("no corpus folder beside the project");
    // Only files exactly one folder below the corpus folder are taken. The subfolder is part of
    // the row name, so files of the same name stay apart.
    for (const QString &sub : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &name : QDir(dir + "/" + sub).entryList({"*.swf"}, QDir::Files))
            QTest::newRow(qPrintable(sub + "/" + name)) << dir + "/" + sub + "/" + name;
    }
}

void TestRenderBands::corpusMatchesOneThread()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray swf = file.readAll();
    const std::optional<SwfMovie> movie = SwfReader::read(swf);
    QVERIFY(movie);
    // Three more frames than the movie has, so that its end is passed, but at most 60 to bound the
    // time: 10 frames give 13, and 57 or more give 60.
    const int frames = std::min<int>(static_cast<int>(movie->frames.size()) + 3, 60);
    const QRect stage = movie->header.frameSize;
    // The stage is turned into pixels and fitted into 800 by 600: 550 by 400 becomes 800 by 581.
    // The lower bound matters for very flat stages: 1000 by 10 would come out 8 rows high and is
    // raised to 16.
    const QSize size = QSize(stage.width() / 20, stage.height() / 20)
                           .scaled(800, 600, Qt::KeepAspectRatio)
                           .expandedTo(QSize(16, 16));
    QVERIFY(bandsMatchOneThread(swf, frames, size, RenderQuality::High, 8, true));
}

void TestRenderBands::bandsCoverTheFrameOnSeveralThreads()
{
    RenderHarness h(crowdMovie());
    QVERIFY(h.ok());
    auto owned = std::make_unique<RecordingBackend>();
    // The renderer takes ownership on the next line, so this pointer is good only as long as the
    // renderer lives.
    RecordingBackend *backend = owned.get();
    MovieRenderer renderer(std::move(owned));
    renderer.setThreadCount(6);
    const QSize size(960, 720);
    renderer.setView(MovieRenderer::showAll(h.library().movie().header.frameSize, size), size);
    renderer.setDirtyRegions(false);
    renderer.render(h.timeline());

    const QVector<RecordingBackend::Begun> begun = backend->begun();
    QCOMPARE(begun.size(), 6);
    QVector<QRect> areas;
    QSet<QThread *> threads;
    for (const auto &band : begun) {
        areas.append(band.area);
        threads.insert(band.thread);
        QVERIFY(band.thread != QThread::currentThread());
    }
    // Bands are recorded in the order in which threads reach them, which can change from run to
    // run, so they are sorted before the rows are checked.
    std::sort(areas.begin(), areas.end(),
              [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    // Whole rows, one after another, nothing drawn twice or left out.
    int top = 0;
    // `top` is the row where the next band has to start. QRect::bottom() is the last row inside
    // the area, hence the + 1: a band over rows 0 to 119 must be followed by one at 120.
    for (const QRect &area : areas) {
        QCOMPARE(area.left(), 0);
        QCOMPARE(area.width(), size.width());
        QCOMPARE(area.top(), top);
        top = area.bottom() + 1;
    }
    QCOMPARE(top, size.height());
    // A pool thread may take a second band once it has finished its first, so more than one thread
    // is asked for, not six.
    QVERIFY2(threads.size() > 1, "every band was drawn on one thread");
}

void TestRenderBands::smallAreasAreNotSplit()
{
    RenderHarness h(crowdMovie());
    QVERIFY(h.ok());
    auto owned = std::make_unique<RecordingBackend>();
    RecordingBackend *backend = owned.get();
    MovieRenderer renderer(std::move(owned));
    renderer.setThreadCount(8);
    const QSize size(120, 90);
    renderer.setView(MovieRenderer::showAll(h.library().movie().header.frameSize, size), size);
    renderer.render(h.timeline());
    // Eight threads are allowed, yet 120 by 90 pixels must stay in one piece. That piece too has
    // to come from newBand(), or the recorder would have counted nothing.
    QCOMPARE(backend->begun().size(), 1);
    QCOMPARE(backend->begun().first().area, QRect(QPoint(0, 0), size));
}

void TestRenderBands::bandCopiesDrawTheSamePath()
{
    QPainterPath path;
    // Odd-even filling is the default of QPainterPath, so a copy that lost the rule would show
    // here. The rectangle lies inside the ellipse, where the two rules can fill differently.
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QRectF(0, 0, 40, 30));
    path.addRect(QRectF(10, 10, 5, 5));
    const QPainterPath copy = PainterBackend::privateCopy(path);
    QCOMPARE(copy, path);
    QCOMPARE(copy.fillRule(), Qt::WindingFill);
    QVERIFY(PainterBackend::privateCopy(QPainterPath()).isEmpty());
}

QTEST_MAIN(TestRenderBands)
#include "tst_render_bands.moc"
