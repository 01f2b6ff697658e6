/*
 * Checks how MovieView places a stage in a viewport. Each test feeds a fresh view a stage
 * rectangle, a viewport size and, where it matters, a scale mode and zoom steps, then reads back
 * the resulting rectangle, scale or transforms. Stage rectangles are given in twentieths of a
 * pixel, while viewport sizes and results are in pixels. The table-driven tests take their rows
 * from the slot of the same name ending in _data, which Qt Test runs first.
 */
#include "movie/MovieView.h"

#include <QtTest>

namespace {

bool fuzzyEqual(const QRectF &a, const QRectF &b)
{
    // The tolerance is absolute because many expected coordinates are 0, where the relative test
    // of qFuzzyCompare is of no use.
    const auto near = [](double x, double y) { return std::abs(x - y) < 1e-6; };
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) &&
        near(a.height(), b.height());
}

QString text(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestMovieView : public QObject
{
    Q_OBJECT

private slots:
    void scaleModes_data();
    void scaleModes();
    void zoomSteps_data();
    void zoomSteps();
    void zoomKeepsCentreAndMode();
    void offsetStageIsCentred();
    void viewportToStageInverts();
    void unknownScaleModeIgnored();
    void degenerateSizesStayFinite();
};

void TestMovieView::scaleModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<QRectF>("stageRect"); // for a 550 x 400 stage

    const QSize wide(1100, 400), tall(550, 800), small(275, 200), same(550, 400);
    // Show all takes the smaller of the two ratios: min(1100/550, 400/400) = 1, so the stage stays
    // 550 wide and (1100 - 550) / 2 = 275 is left on each side.
    QTest::newRow("show all, wide") << 0 << wide << QRectF(275, 0, 550, 400);
    QTest::newRow("show all, tall") << 0 << tall << QRectF(0, 200, 550, 400);
    QTest::newRow("show all, small") << 0 << small << QRectF(0, 0, 275, 200);
    // No border takes the larger ratio, here 2, so the 800 high result overflows the 400 high
    // viewport by 200 at the top and at the bottom.
    QTest::newRow("no border, wide") << 1 << wide << QRectF(0, -200, 1100, 800);
    QTest::newRow("no border, tall") << 1 << tall << QRectF(-275, 0, 1100, 800);
    QTest::newRow("no border, same") << 1 << same << QRectF(0, 0, 550, 400);
    QTest::newRow("exact fit, wide") << 2 << wide << QRectF(0, 0, 1100, 400);
    QTest::newRow("exact fit, tall") << 2 << tall << QRectF(0, 0, 550, 800);
    QTest::newRow("no scale, wide") << 3 << wide << QRectF(275, 0, 550, 400);
    // Without scaling a stage larger than the viewport is still centred, so its origin turns
    // negative: (275 - 550) / 2 = -137.5.
    QTest::newRow("no scale, small") << 3 << small << QRectF(-137.5, -100, 550, 400);
}

void TestMovieView::scaleModes()
{
    QFETCH(int, mode);
    QFETCH(QSize, viewport);
    QFETCH(QRectF, stageRect);
    MovieView view;
    // 11000 x 8000 twentieths of a pixel is the 550 x 400 stage that the rows assume.
    view.setStage(QRect(0, 0, 11000, 8000));
    view.setViewport(viewport);
    view.setScaleMode(mode);
    QCOMPARE(view.scaleMode(), mode);
    QVERIFY2(fuzzyEqual(view.stageRect(), stageRect), qPrintable(text(view.stageRect())));
    // A stage point maps consistently with the rectangle: the bottom-right corner.
    const QPointF corner = view.stageToViewport().map(QPointF(11000, 8000));
    QVERIFY(std::abs(corner.x() - stageRect.right()) < 1e-6);
    QVERIFY(std::abs(corner.y() - stageRect.bottom()) < 1e-6);
}

void TestMovieView::zoomSteps_data()
{
    QTest::addColumn<QVector<int>>("steps");
    QTest::addColumn<double>("factor");
    // A step multiplies the factor by 100 / percent, so values below 100 enlarge: 90 gives about
    // 1.11.
    QTest::newRow("one step in") << QVector<int> {90} << 100.0 / 90;
    QTest::newRow("one step out") << QVector<int> {110} << 100.0 / 110;
    QTest::newRow("in and out") << QVector<int> {90, 110} << 100.0 / 90 * 100.0 / 110;
    QTest::newRow("three in") << QVector<int> {90, 90, 90} << std::pow(100.0 / 90, 3);
    QTest::newRow("half shows double") << QVector<int> {50} << 2.0;
    QTest::newRow("reset") << QVector<int> {90, 90, 0} << 1.0;
    QTest::newRow("negative ignored") << QVector<int> {90, -20} << 100.0 / 90;
    // Unlimited, three steps of 1 would give 100 * 100 * 100 = 1000000; the row expects the limit
    // itself.
    QTest::newRow("capped in") << QVector<int> {1, 1, 1} << MovieView::maxZoom;
    QTest::newRow("capped out") << QVector<int> {10000, 10000} << MovieView::minZoom;
}

void TestMovieView::zoomSteps()
{
    QFETCH(QVector<int>, steps);
    QFETCH(double, factor);
    MovieView view;
    view.setStage(QRect(0, 0, 11000, 8000));
    view.setViewport(QSize(550, 400));
    for (int percent : steps)
        view.zoom(percent);
    QVERIFY(qFuzzyCompare(view.zoomFactor(), factor));
    // The viewport equals the stage in pixels, so the unzoomed scale is 1 and the total scale must
    // equal the zoom factor.
    QVERIFY(qFuzzyCompare(view.scale().width(), factor));
}

void TestMovieView::zoomKeepsCentreAndMode()
{
    MovieView view;
    view.setStage(QRect(0, 0, 11000, 8000));
    view.setViewport(QSize(1100, 400));
    view.setScaleMode(MovieView::ExactFit);
    view.zoom(50); // twice as large, about the viewport centre
    // Exact fit alone gives 1100 x 400. Doubled about the centre (550, 200), the left edge is 550
    // - 1100 = -550 and the top 200 - 400 = -200.
    QVERIFY(fuzzyEqual(view.stageRect(), QRectF(-550, -200, 2200, 800)));
    QCOMPARE(view.stageToViewport().map(QPointF(5500, 4000)), QPointF(550, 200));
    view.zoom(0);
    QVERIFY(fuzzyEqual(view.stageRect(), QRectF(0, 0, 1100, 400)));
}

void TestMovieView::offsetStageIsCentred()
{
    // A frame rectangle that does not start at 0 is shown the same way.
    MovieView view;
    view.setStage(QRect(-2000, 400, 11000, 8000));
    view.setViewport(QSize(1100, 400));
    // No mode is set here; at this viewport show all and no scale would both give this rectangle.
    QVERIFY(fuzzyEqual(view.stageRect(), QRectF(275, 0, 550, 400)));
    // The stage's own top-left corner must land on the rectangle's corner, so the transform has to
    // subtract the stage origin.
    QCOMPARE(view.stageToViewport().map(QPointF(-2000, 400)), QPointF(275, 0));
}

void TestMovieView::viewportToStageInverts()
{
    MovieView view;
    view.setStage(QRect(0, 0, 11000, 8000));
    view.setViewport(QSize(300, 700));
    // No border plus a zoom gives a scale other than 1 and an offset on both axes, so the round
    // trip exercises both parts of the transform.
    view.setScaleMode(MovieView::NoBorder);
    view.zoom(90);
    const QPointF p(123.5, 456.25);
    const QPointF back = view.stageToViewport().map(view.viewportToStage().map(p));
    QVERIFY(std::abs(back.x() - p.x()) < 1e-9 && std::abs(back.y() - p.y()) < 1e-9);
}

void TestMovieView::unknownScaleModeIgnored()
{
    MovieView view;
    view.setScaleMode(MovieView::NoScale);
    // 4 and -1 lie just outside the modes 0 to 3. Setting NoScale first shows that a bad value
    // keeps the current mode rather than resetting it to 0.
    view.setScaleMode(4);
    view.setScaleMode(-1);
    QCOMPARE(view.scaleMode(), int(MovieView::NoScale));
}

void TestMovieView::degenerateSizesStayFinite()
{
    MovieView view; // no stage, no viewport
    QVERIFY(view.stageToViewport().isInvertible());
    // A zero width or viewport would give infinity or NaN if it were divided by or multiplied
    // unchecked.
    view.setStage(QRect(0, 0, 0, 8000));
    view.setViewport(QSize(0, 0));
    const QRectF r = view.stageRect();
    QVERIFY(std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()));
}

QTEST_GUILESS_MAIN(TestMovieView)
#include "tst_movieview.moc"
