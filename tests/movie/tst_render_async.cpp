#include "CrossingShapes.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/MoviePlayer.h"
#include "movie/render/PainterBackend.h"
#include "movie/render/RenderScene.h"
#include "platform/TimeSource.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <condition_variable>
#include <mutex>

// Frames drawn off the window's thread: the window goes on while a frame takes long, shows the
// newest state once it can, gives up a frame cleanly, and shows what drawing here would.

using namespace RenderFixtures;

namespace {

// Holds every drawing at its start until opened.
class Gate
{
public:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Blocks until a drawing stands at the gate (it is then surely under way).
    void awaitArrival()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_arrived > 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_arrived = 0;
};

class GateBackend : public PainterBackend
{
public:
    explicit GateBackend(std::shared_ptr<Gate> gate)
        : m_gate(std::move(gate))
    { }
    void begin(const QRect &area, RenderQuality quality, double stageScale) override
    {
        m_gate->pass();
        PainterBackend::begin(area, quality, stageScale);
    }
    std::unique_ptr<RenderBackend> newCanvas() const override
    {
        return std::make_unique<GateBackend>(m_gate);
    }

private:
    std::shared_ptr<Gate> m_gate;
};

// The window's own drawing: waits for nothing and draws on one thread, so the gate holds it.
RenderScene *gatedScene(MoviePlayer &player, std::shared_ptr<Gate> gate)
{
    auto scene = std::make_unique<RenderScene>(std::make_unique<GateBackend>(std::move(gate)));
    scene->setLongestWait(0);
    scene->renderer().setThreadCount(1);
    RenderScene *raw = scene.get();
    player.setScene(std::move(scene));
    return raw;
}

// The frame being drawn is done and shown, as the window's thread learns of it.
void settle(RenderScene &scene)
{
    for (int round = 0; round < 4 && scene.isDrawing(); ++round) {
        scene.renderer().waitRendered(-1);
        QCoreApplication::processEvents();
    }
}

QImage shot(MoviePlayer &player)
{
    return player.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage stagePixels(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The scene's current frame drawn whole, here and now, on one thread of the pool (where the
// painter fills as the drawing threads do, not handing parts out).
QImage drawnHere(RenderScene &scene, const QSize &size)
{
    MovieRenderer here;
    here.setThreadCount(1);
    here.setDirtyRegions(false);
    here.setView(scene.renderer().view(), size);
    here.setQuality(scene.renderer().quality());
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        here.render(*scene.timeline());
        done.release();
    });
    done.acquire();
    return stagePixels(here.image());
}

} // namespace

class TestRenderAsync : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowGoesOnWhileAFrameIsDrawn();
    void givingUpAFrameIsClean_data();
    void givingUpAFrameIsClean();
    void framesDrawnElsewhereEqualFramesDrawnHere_data();
    void framesDrawnElsewhereEqualFramesDrawnHere();
    void largeShapesAreMadeReadyOffTheThread_data();
    void largeShapesAreMadeReadyOffTheThread();

private:
    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRenderAsync::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestRenderAsync::cleanup()
{
    QThreadPool::globalInstance()->waitForDone();
    m_dir.reset();
    m_time.reset();
}

void TestRenderAsync::windowGoesOnWhileAFrameIsDrawn()
{
    // A shape of many crossing edges, its frame held in drawing until the test lets it go.
    const QByteArray movie = CrossingShapes::movie(20000, 10, 10).bytes();
    auto gate = std::make_shared<Gate>();
    MoviePlayer player;
    RenderScene *scene = gatedScene(player, gate);
    player.resize(550, 400);
    QVERIFY(player.load(SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("m.swf"), movie)));
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    gate->awaitArrival();

    // The window's thread handles its events, and the clock keeps its rate.
    bool handled = false;
    QMetaObject::invokeMethod(
        &player, [&] { handled = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QVERIFY(handled);
    m_time->advance(500);
    QCoreApplication::processEvents();
    QCOMPARE(player.FrameNum(), 5);
    QVERIFY(scene->isDrawing());
    QVERIFY(scene->frameImage().isNull()); // nothing finished yet: the stage shows bare

    // Once the frame is done, the newest state is drawn next: frames missed are not queued.
    gate->open();
    settle(*scene);
    QVERIFY(!scene->isDrawing());
    RenderHarness sync(movie, QSize(550, 400));
    sync.timeline().seek(5);
    QCOMPARE(stagePixels(scene->frameImage()), stagePixels(sync.render()));
}

void TestRenderAsync::givingUpAFrameIsClean_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("player closed") << QStringLiteral("close");
    QTest::newRow("movie unloaded") << QStringLiteral("unload");
    QTest::newRow("another movie opened") << QStringLiteral("open");
    QTest::newRow("scene replaced") << QStringLiteral("scene");
}

void TestRenderAsync::givingUpAFrameIsClean()
{
    QFETCH(QString, action);
    const QString crossing = SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("crossing.swf"),
                                                   CrossingShapes::movie(20000, 3).bytes());
    const QByteArray square = SwfBuilder::squareMovie(3).bytes();
    auto gate = std::make_shared<Gate>();
    auto player = std::make_unique<MoviePlayer>();
    RenderScene *scene = gatedScene(*player, gate);
    player->resize(550, 400);
    QVERIFY(player->load(crossing));
    player->show();
    QVERIFY(QTest::qWaitForWindowExposed(player.get()));
    gate->awaitArrival();
    QVERIFY(scene->isDrawing());

    if (action == QLatin1String("close")) {
        player.reset();
    } else if (action == QLatin1String("unload")) {
        player->setMovie(QString());
        QVERIFY(!scene->isDrawing());
    } else if (action == QLatin1String("open")) {
        QVERIFY(
            player->load(SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("sq.swf"), square)));
    } else {
        player->setScene(std::make_unique<RenderScene>());
    }
    // The frame given up runs out on its own: nothing of it reaches what is shown.
    gate->open();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    if (action != QLatin1String("open"))
        return;
    player->update();
    QCoreApplication::processEvents();
    settle(*scene);
    RenderHarness sync(square, QSize(550, 400));
    QCOMPARE(stagePixels(scene->frameImage()), stagePixels(sync.render()));
    const QImage shown = player->grab().toImage();
    QCOMPARE(shown.pixelColor(150, 150), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(50, 50), QColor(Qt::white));
}

void TestRenderAsync::framesDrawnElsewhereEqualFramesDrawnHere_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<int>("threads");
    QTest::newRow("animated, one thread") << animatedMovie() << 1;
    QTest::newRow("animated, bands") << animatedMovie() << 4;
    QTest::newRow("every feature, bands") << featureMovie() << 4;
}

void TestRenderAsync::framesDrawnElsewhereEqualFramesDrawnHere()
{
    // Frame after frame, with ticks that come before the last frame is done (it is then not
    // drawn at all), against the same frames drawn whole and at once.
    QFETCH(QByteArray, movie);
    QFETCH(int, threads);
    RenderHarness sync(movie);
    QVERIFY(sync.ok());
    const QSize size = sync.render().size();
    MoviePlayer player;
    auto owned = std::make_unique<RenderScene>();
    RenderScene *scene = owned.get();
    scene->setLongestWait(0);
    scene->renderer().setThreadCount(threads);
    player.setScene(std::move(owned));
    player.resize(size);
    QVERIFY(player.load(SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("m.swf"), movie)));
    player.setAutoPlay(false);
    player.Play();
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    settle(*scene);
    for (int step = 0; step < 16; ++step) {
        const int ticks = 1 + step % 3;
        for (int i = 0; i < ticks; ++i)
            player.tick();
        settle(*scene);
        QVERIFY(!scene->isDrawing());
        QCOMPARE(stagePixels(scene->frameImage()), drawnHere(*scene, size));
    }
}

void TestRenderAsync::largeShapesAreMadeReadyOffTheThread_data()
{
    QTest::addColumn<bool>("morph");
    QTest::newRow("shape") << false;
    QTest::newRow("morph shape") << true;
}

void TestRenderAsync::largeShapesAreMadeReadyOffTheThread()
{
    // A movie of one frame: once the shape is ready it shows, though nothing else changes.
    QFETCH(bool, morph);
    constexpr int edges = CharacterLibrary::largeShapeEdges + 1000;
    QByteArray movie = CrossingShapes::movie(edges, 1).bytes();
    if (morph) {
        constexpr int px = 20;
        const QRect stage(0, 0, 550 * px, 400 * px);
        SwfBuilder b(10, QSize(550, 400), 12);
        b.setBackground(Qt::white);
        defineMorph(b, 1, 1, {{QColor(200, 30, 30), QColor(200, 30, 30)}},
                    CrossingShapes::shape(edges, stage, Qt::red, 1),
                    CrossingShapes::shape(edges, stage, Qt::red, 2));
        b.defineShapeRect(2, QRect(0, 0, 20 * px, 20 * px), Qt::blue);
        SwfTimelineWriter::Place place;
        place.characterId = 1;
        place.ratio = 20000;
        b.placeObject2(1, place);
        b.placeObject2(2, 2, QTransform::fromTranslate(10 * px, 10 * px));
        b.showFrame();
        movie = b.bytes();
    }
    MoviePlayer player;
    auto *scene = dynamic_cast<RenderScene *>(player.scene());
    QVERIFY(scene);
    player.resize(550, 400);
    QVERIFY(player.load(SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("m.swf"), movie)));
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    settle(*scene);
    QVERIFY(scene->timeline()->library().isBuilding());
    const QImage before = shot(player);
    QCOMPARE(before.pixelColor(300, 200), QColor(Qt::white)); // only the square so far
    QCOMPARE(before.pixelColor(20, 20), QColor(Qt::blue));

    QThreadPool::globalInstance()->waitForDone();
    m_time->advance(100);
    settle(*scene);
    QVERIFY(!scene->timeline()->library().isBuilding());
    const QImage after = stagePixels(scene->frameImage());
    QCOMPARE(after, drawnHere(*scene, QSize(550, 400)));
    int red = 0;
    for (int y = 0; y < after.height(); y += 4)
        for (int x = 0; x < after.width(); x += 4)
            red += qRed(after.pixel(x, y)) > 150 && qGreen(after.pixel(x, y)) < 100;
    QVERIFY2(red > 1000, qPrintable(QString::number(red)));
}

QTEST_MAIN(TestRenderAsync)
#include "tst_render_async.moc"
