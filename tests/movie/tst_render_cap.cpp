#include "CrossingShapes.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/render/PainterBackend.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtTest>

#include <cmath>

// A shape whose fill would hold a frame for long is drawn with fewer points; detailed shapes
// of real movies are drawn as they are.

namespace {

constexpr int px = 20;

// A closed outline of `points` points around a circle whose radius wanders a little from point
// to point, like a coastline (twips).
SwfWriter::Shape coastline(int points, QPoint centre, int radius, const QColor &color)
{
    QRandomGenerator random(points);
    SwfWriter::Shape shape({SwfWriter::Fill::solid(color)});
    shape.setFill0(1);
    QPoint first;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * M_PI * i / points;
        const double r = radius * (0.95 + 0.05 * random.generateDouble());
        const QPoint p = centre + QPoint(int(r * std::cos(angle)), int(r * std::sin(angle)));
        if (i == 0) {
            first = p;
            shape.moveTo(p.x(), p.y());
        } else {
            shape.lineTo(p.x(), p.y());
        }
    }
    shape.lineTo(first.x(), first.y());
    return shape;
}

// A shape made into paths off the calling thread when large: waits for it.
ShapeGeometryPtr readyGeometry(RenderHarness &h)
{
    if (!h.library().geometry(1))
        QThreadPool::globalInstance()->waitForDone();
    return h.library().geometry(1);
}

QByteArray movieOf(const SwfWriter::Shape &shape, QSize stage = QSize(550, 400))
{
    SwfBuilder b(10, stage, 12);
    b.setBackground(Qt::white);
    b.defineShape(1, shape, 3);
    b.placeObject2(1, 1);
    b.showFrame();
    return b.bytes();
}

} // namespace

class TestRenderCap : public QObject
{
    Q_OBJECT

private slots:
    void detailedShapesAreDrawnAsTheyAre_data();
    void detailedShapesAreDrawnAsTheyAre();
    void crossingShapesAreThinnedUnderTheCap_data();
    void crossingShapesAreThinnedUnderTheCap();
    void crossingLinesAreThinnedBeforeStroking();
    void thinningKeepsEveryOutline();
};

void TestRenderCap::detailedShapesAreDrawnAsTheyAre_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("zoom");
    // A long, wandering coastline; and one seen so close that most of it lies off the picture.
    QTest::newRow("20,000 points") << 20000 << 1.0;
    QTest::newRow("5,000 points, zoomed 40 times") << 5000 << 40.0;
}

void TestRenderCap::detailedShapesAreDrawnAsTheyAre()
{
    QFETCH(int, points);
    QFETCH(double, zoom);
    const QSize size(550, 400);
    RenderHarness h(movieOf(coastline(points, QPoint(275 * px, 200 * px), 190 * px, Qt::blue)),
                    size);
    QVERIFY(h.ok());
    // Zoomed in on a point of the coastline.
    const QTransform view = QTransform::fromTranslate(-275 * px, -10 * px) *
        QTransform::fromScale(zoom, zoom) * QTransform::fromTranslate(275 * px, 200 * px) *
        MovieRenderer::showAll(h.library().movie().header.frameSize, size);
    h.renderer().setView(view, size);
    h.renderer().setThreadCount(1);
    QVERIFY(readyGeometry(h));
    const QImage drawn = h.render();
    QImage bare(size, QImage::Format_ARGB32_Premultiplied);
    bare.fill(Qt::white);
    QPainter painter(&bare);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(view);
    for (const ShapePart &part : readyGeometry(h)->parts)
        painter.fillPath(part.path, part.brush);
    painter.end();
    QCOMPARE(drawn, bare);
}

void TestRenderCap::crossingShapesAreThinnedUnderTheCap_data()
{
    QTest::addColumn<int>("edges");
    QTest::newRow("2,000 edges") << 2000;
    QTest::newRow("100,000 edges") << 100000;
}

void TestRenderCap::crossingShapesAreThinnedUnderTheCap()
{
    QFETCH(int, edges);
    const QSize size(550, 400);
    const QRect area(50 * px, 50 * px, 450 * px, 300 * px);
    RenderHarness h(movieOf(CrossingShapes::shape(edges, area, Qt::red)), size);
    QVERIFY(h.ok());
    const QPainterPath path = readyGeometry(h)->parts.first().path;
    const QTransform view = MovieRenderer::showAll(h.library().movie().header.frameSize, size);
    const QRectF frame(QPointF(0, 0), QSizeF(size));
    const double work = PainterBackend::edgeWork(path, view, frame);
    QVERIFY(work > PainterBackend::maxEdgeWork);
    const int step = int(std::ceil(work / PainterBackend::maxEdgeWork));
    const QPainterPath thin = PainterBackend::thinned(path, step);
    QVERIFY(PainterBackend::edgeWork(thin, view, frame) <= PainterBackend::maxEdgeWork * 1.2);

    // What is drawn is the thinned shape: still there, within its own area, and nothing else.
    const QImage drawn = h.render();
    QImage expected(size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(view);
    painter.fillPath(thin, QColor(Qt::red));
    painter.end();
    QCOMPARE(drawn, expected);
    int red = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            red += drawn.pixelColor(x, y) == QColor(Qt::red);
    QVERIFY2(red > size.width() * size.height() / 20, qPrintable(QString::number(red)));
}

void TestRenderCap::crossingLinesAreThinnedBeforeStroking()
{
    // A line of many crossing edges: stroked from the thinned line, not from a kept outline.
    const QSize size(550, 400);
    SwfWriter::Shape line({}, {SwfWriter::Line {40, Qt::black}});
    line.setLine(1);
    QRandomGenerator random(5);
    line.moveTo(275 * px, 200 * px);
    for (int i = 0; i < 3000; ++i)
        line.lineTo(int(random.bounded(550)) * px, int(random.bounded(400)) * px);
    RenderHarness h(movieOf(line), size);
    QVERIFY(h.ok());
    const ShapePart part = readyGeometry(h)->parts.first();
    QCOMPARE(part.kind, ShapePart::Kind::Stroke);
    const QTransform view = MovieRenderer::showAll(h.library().movie().header.frameSize, size);
    const double work = PainterBackend::edgeWork(part.path, view, QRectF(QPointF(0, 0), size)) * 2;
    QVERIFY(work > PainterBackend::maxEdgeWork);
    const QImage drawn = h.render();
    QImage expected(size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(view);
    QPen pen(QBrush(Qt::black), 40, Qt::SolidLine, part.line.startCap, part.line.join);
    pen.setMiterLimit(part.line.miterLimit);
    painter.strokePath(
        PainterBackend::thinned(part.path, int(std::ceil(work / PainterBackend::maxEdgeWork))),
        pen);
    painter.end();
    QCOMPARE(drawn, expected);
}

void TestRenderCap::thinningKeepsEveryOutline()
{
    // Two outlines, one with curves: each keeps its first and last point and its own start.
    QPainterPath path;
    path.moveTo(0, 0);
    for (int i = 1; i <= 9; ++i)
        path.lineTo(i * 10, (i % 2) * 10);
    path.closeSubpath();
    path.moveTo(200, 0);
    path.quadTo(250, 50, 300, 0);
    path.quadTo(350, -50, 400, 0);
    path.quadTo(450, 50, 500, 0);
    path.setFillRule(Qt::WindingFill);
    const QPainterPath thin = PainterBackend::thinned(path, 4);
    QCOMPARE(thin.fillRule(), Qt::WindingFill);
    QVector<QPointF> moves;
    QVector<QPointF> points;
    for (int i = 0; i < thin.elementCount(); ++i) {
        const QPainterPath::Element e = thin.elementAt(i);
        QVERIFY(e.type == QPainterPath::MoveToElement || e.type == QPainterPath::LineToElement);
        (e.type == QPainterPath::MoveToElement ? moves : points).append(QPointF(e));
    }
    QCOMPARE(moves, (QVector<QPointF> {{0, 0}, {200, 0}}));
    // The first outline: every 4th of its 10 points after the move, and its closing point.
    QCOMPARE(points.mid(0, 3), (QVector<QPointF> {{40, 0}, {80, 0}, {0, 0}}));
    // The second: the curves' ends only, the last one kept.
    QCOMPARE(points.mid(3), (QVector<QPointF> {{500, 0}}));
}

QTEST_MAIN(TestRenderCap)
#include "tst_render_cap.moc"
