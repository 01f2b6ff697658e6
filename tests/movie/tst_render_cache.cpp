/*
 * Checks that strokes filled from kept outlines look the same as strokes made afresh, and that the
 * store of outlines behaves. The first test builds a small movie whose one shape turns and grows,
 * plays it through two renderers that share a timeline, one with kept outlines and one without,
 * and compares their pictures frame by frame. The other tests call StrokeOutlines directly and
 * take QPainterPathStroker's result as the reference. They cover reuse, a changed path or pen, and
 * the limit on the number of path elements held.
 */
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/render/PainterBackend.h"
#include "movie/render/StrokeOutlines.h"

#include <QPainterPathStroker>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <functional>

namespace {

// Twips in a pixel, the unit of SWF shapes and matrices: 60 * px is 1200 twips, or 60 pixels.
constexpr int px = 20;
using Fill = SwfWriter::Fill;
using Line = SwfWriter::Line;
using Shape = SwfWriter::Shape;

// One line style on an open path of straight and curved edges with sharp turns, and on a closed
// ellipse with a gradient fill; the pair turns, grows from a tenth to six times its size and
// slides by fractions of a pixel from frame to frame.
QByteArray strokedMovie(const Line &line, int frames)
{
    SwfBuilder b(10, QSize(320, 240), 24);
    b.setBackground(Qt::white);
    const QRect box(-30 * px, -20 * px, 60 * px, 40 * px);
    Shape shape({Fill::radial(Fill::gradientBox(box), {{0, Qt::yellow}, {255, QColor(0, 0, 90)}})},
                {line});
    shape.setFill0(1).setLine(1).ellipse(box);
    // Fill style 0 is no fill, so from here on only the line style, still 1, applies.
    shape.setFill0(0)
        .moveTo(-40 * px, 30 * px)
        .lineTo(-10 * px, 25 * px)
        .lineTo(-35 * px, 45 * px)
        .curveTo(0, 60 * px, 35 * px, 30 * px)
        .lineTo(20 * px, 50 * px);
    b.defineShape(1, shape, 4);
    for (int f = 0; f < frames; ++f) {
        // Growth is geometric: with 10 frames, frame 0 gives 0.1, frame 3 about 0.39 and frame 9
        // gives 6. The max() keeps a one-frame movie from dividing by zero.
        const double scale = 0.1 * std::pow(60.0, double(f) / std::max(1, frames - 1));
        // QTransform puts each later call in front, so a point is scaled first, then turned, then
        // moved. The slide of 0.37 by 0.61 pixels a frame is therefore not scaled.
        const QTransform matrix = QTransform()
                                      .translate((160 + f * 0.37) * px, (120 + f * 0.61) * px)
                                      .rotate(f * 23.0)
                                      .scale(scale, scale * 0.8);
        // The shape is placed once and then only moved at depth 1, so the path stays the same from
        // frame to frame and just the matrix differs.
        if (f == 0)
            b.placeObject2(1, 1, matrix);
        else
            b.moveObject2(1, matrix);
        b.showFrame();
    }
    return b.bytes();
}

// Inside the pool the painter fills on the calling thread, as every band does.
void onOnePoolThread(const std::function<void()> &work)
{
    // The lambda refers to this semaphore and to `work` on the caller's stack, so the function
    // must not return before the job has released it.
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        work();
        done.release();
    });
    done.acquire();
}

// The cast is not checked at run time: it holds only while the renderer's backend really is a
// PainterBackend.
PainterBackend &painterOf(MovieRenderer &renderer)
{
    return static_cast<PainterBackend &>(renderer.backend());
}

// The width is in the path's own units and grows with the transform. The miter limit stays at Qt's
// default.
QPen scalingPen(double width, Qt::PenCapStyle cap = Qt::RoundCap,
                Qt::PenJoinStyle join = Qt::RoundJoin)
{
    return QPen(QBrush(Qt::black), width, Qt::SolidLine, cap, join);
}

// Sets the kind and the path only; the tests hand the pen to outline() separately.
ShapePart strokePart(const QPainterPath &path)
{
    ShapePart part;
    part.kind = ShapePart::Kind::Stroke;
    part.path = path;
    return part;
}

// Makes teeth + 1 points, the odd ones at y = 300 and the even ones at 0: two teeth give (0, 0),
// (100, 300), (200, 0). More teeth mean a larger outline, which the limit test relies on.
QPainterPath zigzag(int teeth)
{
    QPainterPath path;
    path.moveTo(0, 0);
    for (int i = 1; i <= teeth; ++i)
        path.lineTo(i * 100, (i % 2) * 300);
    return path;
}

} // namespace

class TestRenderCache : public QObject
{
    Q_OBJECT

private slots:
    void outlinesDrawAsStroking_data();
    void outlinesDrawAsStroking();
    void outlinesAreKeptOncePerLineAndPen();
    void changedPathOrPenIsStrokedAgain();
    void outlinesStayWithinTheirLimit();
};

// Strokes filled from kept outlines give the pixels of stroking every frame, whatever the
// transform does; on bands too.
void TestRenderCache::outlinesDrawAsStroking_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("cap"); // 0 round, 1 none, 2 square
    QTest::addColumn<int>("join"); // 0 round, 1 bevel, 2 miter
    QTest::addColumn<bool>("gradientLine");
    QTest::addColumn<int>("threads");
    QTest::newRow("round, thin") << 30 << 0 << 0 << false << 1;
    QTest::newRow("round, wide") << 160 << 0 << 0 << false << 1;
    QTest::newRow("flat caps, bevel") << 90 << 1 << 1 << false << 1;
    QTest::newRow("square caps, miter") << 90 << 2 << 2 << false << 1;
    QTest::newRow("gradient line") << 120 << 0 << 2 << true << 1;
    QTest::newRow("round, on bands") << 100 << 0 << 0 << false << 4;
    QTest::newRow("miter, on bands") << 100 << 2 << 2 << true << 6;
}

void TestRenderCache::outlinesDrawAsStroking()
{
    QFETCH(int, width);
    QFETCH(int, cap);
    QFETCH(int, join);
    QFETCH(bool, gradientLine);
    QFETCH(int, threads);
    // The colour is partly transparent, so a pixel painted twice where the stroke overlaps itself
    // would differ from one painted once.
    Line line(quint16(width), QColor(200, 0, 0, 200));
    line.startCap = line.endCap = quint8(cap);
    line.join = quint8(join);
    line.miterLimit = 4;
    if (gradientLine)
        line.fill = Fill::linear(Fill::gradientBox(QRect(-40 * px, 0, 80 * px, 10 * px)),
                                 {{0, Qt::green}, {255, QColor(90, 0, 160)}});
    constexpr int frames = 10;
    const QSize size(320, 240);
    RenderHarness h(strokedMovie(line, frames), size);
    QVERIFY2(h.ok(), qPrintable(h.error()));
    const QTransform view = MovieRenderer::showAll(h.library().movie().header.frameSize, size);
    MovieRenderer kept;
    MovieRenderer stroked;
    kept.setThreadCount(threads);
    stroked.setThreadCount(1);
    // This renderer is the reference: with outlines off it has no store at all, which the last
    // check of the test confirms.
    painterOf(stroked).setStrokeOutlines(false);
    for (MovieRenderer *renderer : {&kept, &stroked})
        renderer->setView(view, size);
    for (int f = 0; f < frames; ++f) {
        // Both renderers draw the same timeline, so it moves on once per frame and not before the
        // first.
        if (f > 0)
            h.timeline().tick(true);
        onOnePoolThread([&] {
            kept.render(h.timeline());
            stroked.render(h.timeline());
        });
        const QString dumpDir = qEnvironmentVariable("ZEVRA_DUMP");
        if (!dumpDir.isEmpty())
            kept.image().save(QStringLiteral("%1/outlines_%2_%3.png")
                                  .arg(dumpDir, QString::fromLatin1(QTest::currentDataTag()))
                                  .arg(f));
        QVERIFY2(kept.image() == stroked.image(), qPrintable(QStringLiteral("frame %1").arg(f)));
    }
    // Equal pictures alone would also come from a renderer that kept nothing, so make sure that
    // outlines were in fact stored.
    QVERIFY(painterOf(kept).strokeOutlines()->count() > 0);
    QVERIFY(!painterOf(stroked).strokeOutlines());
}

void TestRenderCache::outlinesAreKeptOncePerLineAndPen()
{
    StrokeOutlines outlines;
    const ShapePart part = strokePart(zigzag(6));
    const StrokeOutlines::Outline first = outlines.outline(part, scalingPen(40));
    QCOMPARE(outlines.outline(part, scalingPen(40)), first); // the same one, not stroked again
    QCOMPARE(outlines.count(), 1);
    // Getting the same outline twice does not show that it is right, so its points are compared
    // with a fresh stroke.
    QCOMPARE(*first, QPainterPathStroker(scalingPen(40)).createStroke(part.path));
}

// A part whose points changed (or another part at the same address) and another pen each get
// their own outline.
void TestRenderCache::changedPathOrPenIsStrokedAgain()
{
    StrokeOutlines outlines;
    ShapePart part = strokePart(zigzag(4));
    const StrokeOutlines::Outline before = outlines.outline(part, scalingPen(40));
    // Same address, same number of points, and just one unit lower: (100, 300) becomes (100, 301).
    // Only a comparison that takes in the coordinates can notice this.
    part.path = zigzag(4).translated(0, 1);
    const StrokeOutlines::Outline moved = outlines.outline(part, scalingPen(40));
    QVERIFY(moved != before);
    QCOMPARE(*moved, QPainterPathStroker(scalingPen(40)).createStroke(part.path));

    const StrokeOutlines::Outline wider = outlines.outline(part, scalingPen(80));
    const StrokeOutlines::Outline mitered =
        outlines.outline(part, scalingPen(40, Qt::FlatCap, Qt::MiterJoin));
    QCOMPARE(*wider, QPainterPathStroker(scalingPen(80)).createStroke(part.path));
    QCOMPARE(
        *mitered,
        QPainterPathStroker(scalingPen(40, Qt::FlatCap, Qt::MiterJoin)).createStroke(part.path));
    // Shows that cap and join alter the outline here; otherwise a store that ignored them would
    // pass the comparison above.
    QVERIFY(*mitered != *moved);
    // Asking for other pens has not pushed out the earlier outline of the same path.
    QCOMPARE(outlines.outline(part, scalingPen(40)), moved);
}

void TestRenderCache::outlinesStayWithinTheirLimit()
{
    const ShapePart probe = strokePart(zigzag(50));
    const qint64 one = QPainterPathStroker(scalingPen(30)).createStroke(probe.path).elementCount();
    // If one outline has 400 elements the limit is 1000: two take 800 and fit, a third would make
    // 1200.
    const qint64 limit = one * 5 / 2; // room for two
    StrokeOutlines outlines(limit);
    QVector<ShapePart> parts;
    for (int i = 0; i < 12; ++i)
        parts.append(strokePart(zigzag(50).translated(i * 7, 0)));
    // Twelve different paths, shifted by 7 units each, go through a store with room for two, so
    // older outlines must give way while the one just returned stays correct.
    for (const ShapePart &part : parts) {
        const StrokeOutlines::Outline outline = outlines.outline(part, scalingPen(30));
        QCOMPARE(*outline, QPainterPathStroker(scalingPen(30)).createStroke(part.path));
        QVERIFY(outlines.elements() <= limit);
        QVERIFY(outlines.count() >= 1 && outlines.count() <= 2);
    }
    // One too large to keep is still drawn, and kept nowhere.
    const ShapePart huge = strokePart(zigzag(400));
    // With eight times the teeth of the probe, its outline is far above the two and a half that
    // fit.
    QVERIFY(outlines.outline(huge, scalingPen(30))->elementCount() > limit);
    QVERIFY(outlines.elements() <= limit);
}

QTEST_MAIN(TestRenderCache)
#include "tst_render_cache.moc"
