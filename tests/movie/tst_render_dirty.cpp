/*
 * Checks that redrawing only the changed parts of a picture gives the same pixels as redrawing all
 * of it. The work is done in compareDirtyWithFull, which plays a movie through two renderers, one
 * updating its last picture and one starting over each frame, and stops at the first difference.
 * It is fed generated movies, among them one whose strokes reach well beyond their paths, and the
 * corpus movies if present. Two further tests look at the region that render() returns when
 * nothing changed and when the view or quality did.
 */
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"
#include "TestPaths.h"

#include "movie/SwfReader.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

using namespace RenderFixtures;

namespace {

// Marks that reach past their outlines, each moving along its own rows so that only a few
// bands are drawn again: long miter joins, square caps, hairlines, strokes that do not scale
// or scale along one axis only.
QByteArray reachMovie()
{
    constexpr int px = 20;
    using Line = SwfWriter::Line;
    using Shape = SwfWriter::Shape;
    SwfBuilder b(10, QSize(400, 500), 24);
    b.setBackground(Qt::white);
    // The wedge points down; its tip is a miter five widths long (bands are whole rows, so
    // only reach up or down can be missed).
    Line miter {200, QColor(120, 0, 160)};
    // The sides run 4 pixels across for 40 down, so the miter reaches about five widths past the
    // point: some 50 pixels for this 10-pixel line. A redraw area taken from the path alone would
    // miss it.
    miter.join = 2;
    miter.miterLimit = 6;
    Shape wedge({}, {miter});
    wedge.setLine(1).moveTo(0, 0).lineTo(4 * px, 40 * px).lineTo(8 * px, 0).lineTo(0, 0);
    b.defineShape(1, wedge, 4);
    // 300 twips are 15 pixels, so the bar covers 7.5 pixels above and below a path that has no
    // height of its own.
    Line square {300, Qt::darkGreen};
    square.startCap = square.endCap = 2;
    Shape bar({}, {square});
    bar.setLine(1).moveTo(0, 0).lineTo(30 * px, 0);
    b.defineShape(2, bar, 4);
    // A width of 0 adds nothing to the computed bounds, yet the line still covers pixels on the
    // screen.
    Shape hair({}, {Line {0, Qt::black}});
    hair.setLine(1).moveTo(0, 0).lineTo(30 * px, 20 * px);
    b.defineShape(3, hair, 1);
    Line fixed {100, Qt::red};
    // The matrix below shrinks this shape to a fifth while the line keeps its 5 pixels, so the
    // line's reach cannot be had by scaling its width with the shape.
    fixed.noHScale = fixed.noVScale = true;
    Shape thin({}, {fixed});
    thin.setLine(1).moveTo(0, 0).lineTo(10 * px, 0).lineTo(10 * px, 2 * px);
    b.defineShape(4, thin, 4);
    // Thickness follows the horizontal scale only: 30 px on a shape squashed to 2 px high.
    Line wide {100, Qt::blue};
    wide.noVScale = true;
    Shape flat({}, {wide});
    flat.setLine(1).moveTo(0, 0).lineTo(5 * px, 0).lineTo(5 * px, 10 * px);
    b.defineShape(5, flat, 4);
    // Top of each mark in pixels. The marks move sideways only, which leaves the rows between them
    // unchanged and lets frames be drawn in part.
    const int rows[] = {20, 200, 300, 420, 470};
    for (int f = 0; f < 30; ++f) {
        for (int i = 0; i < 5; ++i) {
            QTransform matrix = QTransform::fromTranslate((20 + 7 * f + 13 * i) * px, rows[i] * px);
            // The scale stands on the left and so applies first; the position in the row is not
            // scaled with it.
            if (i == 3)
                matrix = QTransform::fromScale(0.2, 0.2) * matrix; // drawn 10 px wide at most
            if (i == 4)
                matrix = QTransform::fromScale(6, 0.2) * matrix;
            // Mark i uses i + 1 both as its character number and as its depth, so the later moves
            // find it by depth alone.
            if (f == 0)
                b.placeObject2(static_cast<quint16>(i + 1), static_cast<quint16>(i + 1), matrix);
            else
                b.moveObject2(static_cast<quint16>(i + 1), matrix);
        }
        b.showFrame();
    }
    return b.bytes();
}

// Returns -1 for pictures of different size, so any result other than 0 means a mismatch.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Reading the rows as QRgb is valid only for formats with 32 bits a pixel.
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += la[x] != lb[x];
    }
    return count;
}

// Plays `frames` ticks, drawing each frame twice: only what changed, and all of it.
// Returns how many frames were drawn in part only.
int compareDirtyWithFull(const QByteArray &swf, int frames, QSize size, RenderQuality quality)
{
    RenderHarness h(swf, size, quality);
    if (!h.ok()) {
        qWarning("unreadable: %s", qPrintable(h.error()));
        return -1;
    }
    // The harness's own renderer keeps its picture between frames, while this one has partial
    // drawing switched off and serves as the reference. Both need the same quality, or edges would
    // differ for that reason alone.
    MovieRenderer full;
    full.setDirtyRegions(false);
    full.setQuality(quality);
    const QRect stage = h.library().movie().header.frameSize;
    if (size.isEmpty())
        size = h.renderer().image().size().isEmpty() ? QSize(1, 1) : size;
    int partial = 0;
    for (int f = 0; f < frames; ++f) {
        if (f > 0)
            h.timeline().tick(true);
        const QRegion drawn = h.renderer().render(h.timeline());
        const QImage kept = h.renderer().image();
        // The view is derived from the size of the picture just drawn, so both renderers place the
        // stage alike.
        full.setView(MovieRenderer::showAll(stage, kept.size()), kept.size());
        full.render(h.timeline());
        const int differing = differingPixels(kept, full.image());
        if (differing != 0) {
            qWarning("frame %d: %d pixels differ", f, differing);
            const QString dumpDir = qEnvironmentVariable("ZEVRA_DUMP");
            if (!dumpDir.isEmpty()) {
                kept.save(dumpDir + "/dirty_kept.png");
                full.image().save(dumpDir + "/dirty_full.png");
                QImage diff = kept.copy();
                diff.fill(Qt::white);
                for (int y = 0; y < kept.height(); ++y)
                    for (int x = 0; x < kept.width(); ++x)
                        if (kept.pixel(x, y) != full.image().pixel(x, y))
                            diff.setPixel(x, y, qRgb(255, 0, 0));
                // Outlines the areas drawn in this frame, to show whether a red pixel lies outside
                // them. drawRect() covers one pixel more than the width and height, hence the -1.
                for (const QRect &r : drawn) {
                    QPainter p(&diff);
                    p.setPen(Qt::blue);
                    p.drawRect(r.adjusted(0, 0, -1, -1));
                }
                diff.save(dumpDir + "/dirty_diff.png");
            }
            // Stops here because later frames build on the kept picture and would carry the same
            // wrong pixels along.
            return -1;
        }
        // The first frame is left out, as there is no earlier picture to update. A frame in which
        // nothing was drawn counts as partial; one whose areas together span the whole picture
        // does not, even with gaps between them.
        if (f > 0 && drawn.boundingRect() != QRect(QPoint(0, 0), kept.size()))
            ++partial;
    }
    return partial;
}

} // namespace

// Lets the enum be a test data column; it has to come before the first addColumn or QFETCH that
// uses it.
Q_DECLARE_METATYPE(RenderQuality)

class TestRenderDirty : public QObject
{
    Q_OBJECT

private slots:
    void generatedMovieMatchesFullRedraw_data();
    void generatedMovieMatchesFullRedraw();
    void nothingChangedDrawsNothing();
    void viewChangesRedrawEverything();
    void corpusMatchesFullRedraw_data();
    void corpusMatchesFullRedraw();
};

void TestRenderDirty::generatedMovieMatchesFullRedraw_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<RenderQuality>("quality");
    QTest::addColumn<QSize>("size");
    // Without this number a renderer that redrew everything each time would pass, since its pixels
    // are right too. A row with 0 asks for equal pixels only.
    QTest::addColumn<int>("minimumPartial"); // frames that must be drawn in part only
    const QByteArray animated = animatedMovie();
    QTest::newRow("High, stage size") << animated << RenderQuality::High << QSize(320, 240) << 40;
    QTest::newRow("Low, enlarged") << animated << RenderQuality::Low << QSize(500, 300) << 40;
    QTest::newRow("Medium, reduced") << animated << RenderQuality::Medium << QSize(211, 157) << 40;
    QTest::newRow("every feature") << featureMovie() << RenderQuality::High << QSize(480, 360) << 0;
    QTest::newRow("marks past their outlines")
        << reachMovie() << RenderQuality::High << QSize(400, 500) << 25;
    QTest::newRow("marks past their outlines, enlarged")
        << reachMovie() << RenderQuality::Low << QSize(800, 1000) << 25;
}

void TestRenderDirty::generatedMovieMatchesFullRedraw()
{
    QFETCH(QByteArray, movie);
    QFETCH(RenderQuality, quality);
    QFETCH(QSize, size);
    QFETCH(int, minimumPartial);
    const int partial = compareDirtyWithFull(movie, 80, size, quality);
    // A negative result means an unreadable movie or a differing frame, which the warnings tell
    // apart.
    QVERIFY(partial >= 0);
    QVERIFY2(partial >= minimumPartial, qPrintable(QString::number(partial)));
}

void TestRenderDirty::nothingChangedDrawsNothing()
{
    SwfBuilder b = SwfBuilder::squareMovie(3);
    RenderHarness h(b.bytes());
    // The first render has no earlier picture and must draw something. After the tick the square
    // looks the same, so the second one returns an empty region.
    QVERIFY(!h.renderer().render(h.timeline()).isEmpty());
    h.timeline().tick(true);
    QVERIFY(h.renderer().render(h.timeline()).isEmpty());
}

void TestRenderDirty::viewChangesRedrawEverything()
{
    RenderHarness h(animatedMovie());
    const QRect whole(0, 0, 320, 240);
    // Draws once so that a picture exists. No tick follows in this test, so any later redraw is
    // due to the changed setting and not to the movie.
    h.renderer().render(h.timeline());
    h.renderer().setQuality(RenderQuality::Low);
    QCOMPARE(h.renderer().render(h.timeline()).boundingRect(), whole);
    // scale() acts before the fit to the window: the movie appears twice as large while the
    // picture stays 320 by 240. The stage of 6400 by 4800 twips is the same 320 by 240 pixels.
    h.renderer().setView(
        MovieRenderer::showAll(QRect(0, 0, 6400, 4800), QSize(320, 240)).scale(2, 2),
        QSize(320, 240));
    QCOMPARE(h.renderer().render(h.timeline()).boundingRect(), whole);
    h.renderer().setView(MovieRenderer::showAll(QRect(0, 0, 6400, 4800), QSize(100, 80)),
                         QSize(100, 80));
    QCOMPARE(h.renderer().render(h.timeline()).boundingRect(), QRect(0, 0, 100, 80));
}

void TestRenderDirty::corpusMatchesFullRedraw_data()
{
    QTest::addColumn<QString>("path");
    const QString dir = TestPaths::corpusDir();
    if (dir.isEmpty())
        QSKIP("no corpus folder beside the project");
    QStringList files;
    for (const QString &sub : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &name : QDir(dir + "/" + sub).entryList({"*.swf"}, QDir::Files))
            files.append(dir + "/" + sub + "/" + name);
    }
    for (const QString &file : files)
        QTest::newRow(
            qPrintable(QFileInfo(file).dir().dirName() + "/" + QFileInfo(file).fileName()))
            << file;
}

void TestRenderDirty::corpusMatchesFullRedraw()
{
    QFETCH(QString, path);
    if (TestPaths::corpusDir().isEmpty())
        QSKIP("no corpus folder beside the project");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray swf = file.readAll();
    // Read here only for the frame count and stage size; the comparison loads the same bytes
    // again.
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    QVERIFY(movie);
    // Every frame once, and a few more ticks so one-frame movies' sprites move on.
    const int frames = std::min<int>(static_cast<int>(movie->frames.size()) + 5, 160);
    const QRect stage = movie->header.frameSize;
    QSize size(stage.width() / 20, stage.height() / 20);
    // Keeps both sides between 16 and 400 pixels: a stage of 550 by 400 is drawn at 400 by 400,
    // one of 20 by 10 at 20 by 16.
    size = size.boundedTo(QSize(400, 400)).expandedTo(QSize(16, 16));
    // Only equality is asked for, because a movie may well change all over in every frame and give
    // no partial ones.
    QVERIFY(compareDirtyWithFull(swf, frames, size, RenderQuality::High) >= 0);
}

QTEST_MAIN(TestRenderDirty)
#include "tst_render_dirty.moc"
