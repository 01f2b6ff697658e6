/*
 * Drives a MoviePlayer from generated SWF files and checks the pixels it paints. A test builds a
 * movie, saves it in a temporary directory, loads it, then advances a virtual clock or calls the
 * player, grabs the widget and reads colours at chosen points. Because the clock moves when a test
 * advances it, frame numbers do not depend on the machine's speed. Clock and directory are created
 * before each test function and removed after it, when the test's local player is already gone.
 */
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/MoviePlayer.h"
#include "movie/render/RenderScene.h"
#include "platform/TimeSource.h"

#include <QTemporaryDir>
#include <QtTest>

// The player control drawing real movies: its clock moves the timeline, the movie's own
// actions reach its clock, and the view settings reach the picture.

namespace {

// SWF coordinates are twentieths of a pixel, so the shape QRect(0, 0, 2000, 2000) covers a stage
// of 100 by 100 pixels.
constexpr int px = 20;

// Grabbing paints the widget at once, shown or not, and sends it a paint event that an installed
// PaintRecorder also sees. RGB32 makes each pixel opaque, so it can equal a plain QColor.
QImage shot(MoviePlayer &player)
{
    return player.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where a stage point lands in the player, in pixels.
QPoint onScreen(const MoviePlayer &player, QPointF stagePixels)
{
    return player.view().stageToViewport().map(stagePixels * px).toPoint();
}

// The areas a widget is asked to paint.
class PaintRecorder : public QObject
{
public:
    // Paints are recorded from here on, so create it after the window's first paints are through.
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QVector<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        // False passes the event on; true would swallow it and the widget would not paint.
        return false;
    }
};

} // namespace

class TestRenderPlayer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void drawsTheMovie();
    void clockMovesTheTimeline();
    void frameActionsReachTheClock();
    void seekingDrawsTheFrame();
    void scaleModesReachThePicture_data();
    void scaleModesReachThePicture();
    void zoomEnlargesAroundTheCentre();
    void qualityReachesThePicture();
    void repaintsOnlyWhatChanged();
    void spritesGoOnInAStoppedMovie();

private:
    QString save(const SwfBuilder &builder)
    {
        return builder.save(m_dir->path(), QStringLiteral("movie.swf"));
    }

    std::unique_ptr<VirtualTimeSource> m_time;
    // With a fresh directory for each test, all can use the same file name without loading an
    // earlier movie.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRenderPlayer::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestRenderPlayer::cleanup()
{
    m_dir.reset();
    m_time.reset();
}

// The square spans 100 to 200 pixels both ways. The point at x 150 lies inside it, while x 205 is
// just past its right edge and must show the background.
void TestRenderPlayer::drawsTheMovie()
{
    MoviePlayer player;
    QVERIFY(dynamic_cast<RenderScene *>(player.scene()));
    player.resize(550, 400);
    QVERIFY(player.load(save(SwfBuilder::squareMovie(3))));
    const QImage image = shot(player);
    QCOMPARE(image.pixelColor(150, 150), QColor(Qt::red));
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::white));
    QCOMPARE(image.pixelColor(205, 150), QColor(Qt::white));
}

// At 10 frames a second a frame lasts 100 ms. The square is 40 pixels wide and steps by 50, so its
// positions never overlap and one pixel tells the frames apart: frame 1 covers x 50 to 90, frame 3
// covers 150 to 190.
void TestRenderPlayer::clockMovesTheTimeline()
{
    // A square that moves 50 px to the right every frame, at 10 frames a second.
    SwfBuilder b(10, QSize(400, 100), 10);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRect(0, 0, 40 * px, 40 * px), Qt::blue);
    for (int f = 0; f < 5; ++f) {
        if (f == 0)
            b.placeObject2(1, 1, QTransform::fromTranslate(0, 30 * px));
        else
            b.moveObject2(1, QTransform::fromTranslate(50 * f * px, 30 * px));
        b.showFrame();
    }
    MoviePlayer player;
    player.resize(400, 100);
    QVERIFY(player.load(save(b)));
    QCOMPARE(shot(player).pixelColor(20, 50), QColor(Qt::blue));
    m_time->advance(100);
    QCOMPARE(player.FrameNum(), 1);
    QImage image = shot(player);
    QCOMPARE(image.pixelColor(70, 50), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(20, 50), QColor(Qt::white));
    m_time->advance(200);
    QCOMPARE(player.FrameNum(), 3);
    QCOMPARE(shot(player).pixelColor(170, 50), QColor(Qt::blue));
}

void TestRenderPlayer::frameActionsReachTheClock()
{
    // Frame 1 jumps to the label "last", which stops; the movie then stands there.
    SwfBuilder b(6, QSize(100, 100), 10);
    b.defineShapeRect(1, QRect(0, 0, 2000, 2000), Qt::green);
    b.showFrame();
    // This belongs to frame 1, since the showFrame above closed frame 0. Play comes after the
    // jump, so a movie found stopped later proves that the stop in frame 4 ran.
    b.doAction(SwfTimelineWriter::actionGotoLabel(QStringLiteral("last")) +
               SwfTimelineWriter::actionPlay());
    b.showFrame();
    b.showFrame();
    b.showFrame();
    b.frameLabel(QStringLiteral("last"));
    b.placeObject2(1, 1);
    b.stop();
    b.showFrame();
    // One more frame after the label gives a movie that missed its stop somewhere to go.
    b.showFrame();
    MoviePlayer player;
    player.resize(100, 100);
    QVERIFY(player.load(save(b)));
    QVERIFY(player.Playing());
    m_time->advance(100); // frame 1: goto "last" and play: frame 4 runs its stop
    QCOMPARE(player.FrameNum(), 4);
    QVERIFY(!player.Playing());
    m_time->advance(1000);
    QCOMPARE(player.FrameNum(), 4);
    QCOMPARE(shot(player).pixelColor(50, 50), QColor(Qt::green));
}

void TestRenderPlayer::seekingDrawsTheFrame()
{
    SwfBuilder b(10, QSize(100, 100), 10);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRect(0, 0, 2000, 2000), Qt::red);
    b.defineShapeRect(2, QRect(0, 0, 2000, 2000), Qt::blue);
    b.placeObject2(1, 1);
    b.showFrame();
    b.showFrame();
    SwfTimelineWriter::Place swap;
    // A move that also names a character replaces what lies at that depth, so red gives way to
    // blue in frame 2.
    swap.move = true;
    swap.characterId = 2;
    b.placeObject2(1, swap);
    b.showFrame();
    MoviePlayer player;
    player.resize(100, 100);
    QVERIFY(player.load(save(b)));
    player.GotoFrame(2);
    QCOMPARE(shot(player).pixelColor(50, 50), QColor(Qt::blue));
    // Frame 1 has no tags of its own. Its red square must come from what frame 0 placed, so
    // stepping back has to undo the swap.
    player.Back();
    QCOMPARE(shot(player).pixelColor(50, 50), QColor(Qt::red));
}

void TestRenderPlayer::scaleModesReachThePicture_data()
{
    QTest::addColumn<int>("mode");
    for (int mode = 0; mode < 4; ++mode)
        QTest::newRow(qPrintable(QStringLiteral("mode %1").arg(mode))) << mode;
}

void TestRenderPlayer::scaleModesReachThePicture()
{
    QFETCH(int, mode);
    MoviePlayer player;
    player.resize(600, 500); // every mode keeps the square in sight
    QVERIFY(player.load(save(SwfBuilder::squareMovie(3))));
    player.setScaleMode(mode);
    const QImage image = shot(player);
    // The square's centre and a point just inside each of its corners land where the view puts
    // them; just outside, the stage's white or the player's surround.
    const QPoint centre = onScreen(player, {150, 150});
    QCOMPARE(image.pixelColor(centre), QColor(Qt::red));
    const QPoint topLeft = onScreen(player, {100, 100});
    const QPoint bottomRight = onScreen(player, {200, 200});
    // The margins absorb rounding of the mapped corners. The far edge gets 3 pixels because the
    // pixel at 200 is already outside: at normal size 102 and 197 are red, 97 and 203 are not.
    QCOMPARE(image.pixelColor(topLeft + QPoint(2, 2)), QColor(Qt::red));
    QCOMPARE(image.pixelColor(bottomRight - QPoint(3, 3)), QColor(Qt::red));
    QVERIFY(image.pixelColor(topLeft - QPoint(3, 3)) != QColor(Qt::red));
    QVERIFY(image.pixelColor(bottomRight + QPoint(3, 3)) != QColor(Qt::red));
}

void TestRenderPlayer::zoomEnlargesAroundTheCentre()
{
    MoviePlayer player;
    player.resize(550, 400);
    QVERIFY(player.load(save(SwfBuilder::squareMovie(3))));
    player.Zoom(90);
    player.Zoom(90);
    const QImage image = shot(player);
    const QPoint topLeft = onScreen(player, {100, 100});
    QVERIFY(topLeft.x() < 100 && topLeft.y() < 100); // moved away from the centre
    QCOMPARE(image.pixelColor(topLeft + QPoint(2, 2)), QColor(Qt::red));
    QVERIFY(image.pixelColor(topLeft - QPoint(3, 3)) != QColor(Qt::red));
    player.Zoom(0);
    // Column 98 lies two pixels left of the square at its normal size, so white here means the
    // enlargement is gone.
    QCOMPARE(shot(player).pixelColor(98, 150), QColor(Qt::white));
}

void TestRenderPlayer::qualityReachesThePicture()
{
    SwfBuilder b(10, QSize(200, 200), 10);
    b.setBackground(Qt::white);
    b.defineShapeEllipse(1, QRect(20 * px, 20 * px, 160 * px, 160 * px), Qt::black);
    b.placeObject2(1, 1);
    b.showFrame();
    MoviePlayer player;
    player.resize(200, 200);
    QVERIFY(player.load(save(b)));
    // Counts pixels neither near black nor near white. In a black circle on white these are the
    // smoothed edge pixels, so smoothing gives many and hard edges give none. Each call grabs the
    // player again and sees the current quality.
    const auto greys = [&] {
        const QImage image = shot(player);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int v = qGray(image.pixel(x, y));
                count += v > 10 && v < 245;
            }
        return count;
    };
    QVERIFY(greys() > 100);
    player.setQuality2(QStringLiteral("Low"));
    QCOMPARE(greys(), 0);
    player.setQuality2(QStringLiteral("Medium"));
    QVERIFY(greys() > 100);
}

void TestRenderPlayer::repaintsOnlyWhatChanged()
{
    // A square moving along one row over a stage that stays; the last frame stops the movie.
    SwfBuilder b(10, QSize(400, 300), 10);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRect(0, 0, 40 * px, 40 * px), Qt::blue);
    for (int f = 0; f < 4; ++f) {
        if (f == 0)
            b.placeObject2(1, 1, QTransform::fromTranslate(0, 100 * px));
        else
            b.moveObject2(1, QTransform::fromTranslate(50 * f * px, 100 * px));
        if (f == 3)
            b.stop();
        b.showFrame();
    }
    MoviePlayer player;
    player.resize(400, 300);
    QVERIFY(player.load(save(b)));
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    // Lets the paints caused by showing the window finish before recording starts.
    QCoreApplication::processEvents();
    PaintRecorder paints(&player);

    m_time->advance(100);
    QCoreApplication::processEvents();
    // One frame step must lead to a single paint event.
    QCOMPARE(paints.regions.size(), 1);
    const QRect painted = paints.regions.first().boundingRect();
    QVERIFY(painted.contains(QRect(0, 100, 90, 40))); // where the square was and is
    // The square is 40 rows high in a window of 300. The limit of 100 leaves room for a margin but
    // fails on a full repaint.
    QVERIFY2(painted.height() < 100, qPrintable(QStringLiteral("%1 rows").arg(painted.height())));

    m_time->advance(200);
    QCoreApplication::processEvents();
    QCOMPARE(player.FrameNum(), 3);
    QVERIFY(!player.Playing());
    paints.regions.clear();
    m_time->advance(1000); // stopped: the clock runs on, nothing changes, nothing is painted
    QCoreApplication::processEvents();
    QVERIFY(paints.regions.isEmpty());

    // Grabbed last, because the grab itself would add a recorded paint. Frame 2 had the square at
    // x 100 to 140, so white at 120 shows that it was erased.
    const QImage image = shot(player);
    QCOMPARE(image.pixelColor(170, 120), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(120, 120), QColor(Qt::white));
}

void TestRenderPlayer::spritesGoOnInAStoppedMovie()
{
    // The movie stops on its first frame; the sprite in it moves its square 50 px a frame.
    SwfBuilder b(10, QSize(400, 100), 10);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRect(0, 0, 40 * px, 40 * px), Qt::blue);
    SwfSpriteBuilder sprite;
    for (int f = 0; f < 4; ++f) {
        if (f == 0)
            sprite.placeObject2(1, 1);
        else
            sprite.moveObject2(1, QTransform::fromTranslate(50 * f * px, 0));
        sprite.showFrame();
    }
    b.defineSprite(2, sprite);
    b.placeObject2(1, 2, QTransform::fromTranslate(0, 30 * px));
    b.stop();
    b.showFrame();
    // An empty second frame, so that staying on frame 0 is due to the stop and not to a lack of
    // frames.
    b.showFrame();
    MoviePlayer player;
    player.resize(400, 100);
    QVERIFY(player.load(save(b)));
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    QCOMPARE(shot(player).pixelColor(20, 50), QColor(Qt::blue));
    // Two frames of 100 ms take the sprite to its frame 2, with the square at x 100 to 140, while
    // the main timeline stays on frame 0.
    m_time->advance(200);
    QCoreApplication::processEvents();
    QVERIFY(!player.Playing());
    QCOMPARE(player.FrameNum(), 0);
    const QImage image = shot(player);
    QCOMPARE(image.pixelColor(120, 50), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(20, 50), QColor(Qt::white));
}

QTEST_MAIN(TestRenderPlayer)
#include "tst_render_player.moc"
