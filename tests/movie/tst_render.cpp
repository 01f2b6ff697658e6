#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/render/BitmapDecoder.h"

#include <QtTest>

using namespace RenderFixtures;
using Fill = SwfWriter::Fill;
using Line = SwfWriter::Line;
using Shape = SwfWriter::Shape;

using GradientStops = QVector<SwfWriter::GradientStop>;

Q_DECLARE_METATYPE(QTransform)
Q_DECLARE_METATYPE(GradientStops)

namespace {

// A 2 x 2 bitmap: red, green / blue, yellow.
QImage quad()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 0));
    return image;
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

private slots:
    void squareLandsWhereItsMatrixPutsIt_data();
    void squareLandsWhereItsMatrixPutsIt();
    void shapeVersionsKeepTheirColours_data();
    void shapeVersionsKeepTheirColours();
    void edgesAreRegroupedPerFillStyle();
    void newStylesStartAFreshLayer();
    void gradients_data();
    void gradients();
    void gradientSpreadBeyondTheSquare_data();
    void gradientSpreadBeyondTheSquare();
    void gradientRecordsSharingARatio_data();
    void gradientRecordsSharingARatio();
    void bitmapFills_data();
    void bitmapFills();
    void bitmapTagsDecode_data();
    void bitmapTagsDecode();
    void badBitmapsAreSkipped();
    void strokes_data();
    void strokes();
    void nonScalingStrokeKeepsItsWidth_data();
    void nonScalingStrokeKeepsItsWidth();
    void masksClipTheirDepthsOnly();
    void spriteMaskCutsWhereItsChildLies_data();
    void spriteMaskCutsWhereItsChildLies();
    void colourTransformsMultiplyDownTheTree();
    void colourTransformAddsThenClamps_data();
    void colourTransformAddsThenClamps();
    void morphShapesFollowTheRatio_data();
    void morphShapesFollowTheRatio();
    void morphCurvesFollowTheirControlPoints_data();
    void morphCurvesFollowTheirControlPoints();
    void spritesAdvanceWithTheirParent();
    void textGlyphsUseTheirFont_data();
    void textGlyphsUseTheirFont();
    void editTextShowsItsInitialText();
    void editTextWrapsWithinItsMargins();
    void editTextFollowsItsHtml();
    void buttonsShowTheirUpState();
    void qualityDecidesAntialiasing_data();
    void qualityDecidesAntialiasing();
    void placeObject3SkipsFiltersAndHonoursVisible();
};

void TestRender::squareLandsWhereItsMatrixPutsIt_data()
{
    QTest::addColumn<QTransform>("matrix");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QRect>("expected"); // device pixels

    QTest::newRow("translate, PlaceObject2")
        << QTransform::fromTranslate(60 * px, 30 * px) << 26 << QRect(60, 30, 40, 40);
    QTest::newRow("translate, PlaceObject")
        << QTransform::fromTranslate(10 * px, 120 * px) << 4 << QRect(10, 120, 40, 40);
    QTest::newRow("scale") << QTransform(2, 0, 0, 0.5, 20 * px, 20 * px) << 26
                           << QRect(20, 20, 80, 20);
    // x' = -y, y' = x: the square turns a quarter round its origin.
    QTest::newRow("rotate") << QTransform(0, 1, -1, 0, 150 * px, 50 * px) << 26
                            << QRect(110, 50, 40, 40);
}

void TestRender::squareLandsWhereItsMatrixPutsIt()
{
    QFETCH(QTransform, matrix);
    QFETCH(int, tag);
    QFETCH(QRect, expected);
    SwfBuilder b = stage();
    b.defineShapeRect(1, pxRect(0, 0, 40, 40), QColor(200, 30, 40));
    if (tag == 4)
        b.placeObject(1, 1, matrix);
    else
        b.placeObject2(1, 1, matrix);
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY2(h.ok(), qPrintable(h.error()));
    h.render();
    const QColor fill(200, 30, 40);
    COMPARE_COLOR(h.pixel(expected.center().x(), expected.center().y()), fill, 0);
    COMPARE_COLOR(h.pixel(expected.left() + 1, expected.top() + 1), fill, 0);
    COMPARE_COLOR(h.pixel(expected.right() - 1, expected.bottom() - 1), fill, 0);
    COMPARE_COLOR(h.pixel(expected.left() - 2, expected.center().y()), Qt::white, 0);
    COMPARE_COLOR(h.pixel(expected.right() + 2, expected.center().y()), Qt::white, 0);
    COMPARE_COLOR(h.pixel(expected.center().x(), expected.top() - 2), Qt::white, 0);
    COMPARE_COLOR(h.pixel(expected.center().x(), expected.bottom() + 2), Qt::white, 0);
}

void TestRender::shapeVersionsKeepTheirColours_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("DefineShape") << 1 << QColor(10, 120, 230) << QColor(10, 120, 230);
    QTest::newRow("DefineShape2") << 2 << QColor(10, 120, 230) << QColor(10, 120, 230);
    // RGBA from version 3: half-transparent black over white.
    QTest::newRow("DefineShape3") << 3 << QColor(0, 0, 0, 128) << QColor(127, 127, 127);
    QTest::newRow("DefineShape4") << 4 << QColor(0, 0, 0, 128) << QColor(127, 127, 127);
}

void TestRender::shapeVersionsKeepTheirColours()
{
    QFETCH(int, version);
    QFETCH(QColor, fill);
    QFETCH(QColor, expected);
    SwfBuilder b = stage();
    Shape shape({Fill::solid(fill)}, {Line {200, Qt::black}});
    shape.setFill0(1).setLine(1).rectangle(pxRect(50, 50, 100, 100));
    b.defineShape(1, shape, version);
    b.placeObject2(1, 1);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(100, 100), expected, 2);
    COMPARE_COLOR(h.pixel(50, 100), Qt::black, 0); // the 10 px line on the edge
    COMPARE_COLOR(h.pixel(150, 120), Qt::black, 0);
}

void TestRender::edgesAreRegroupedPerFillStyle()
{
    // Two halves sharing their middle edge, written in an order that no single path follows,
    // and a hole in the right half given by edges with the style on their other side.
    SwfBuilder b = stage();
    Shape shape({Fill::solid(Qt::red), Fill::solid(Qt::blue)});
    shape.setFill1(1).moveTo(20 * px, 20 * px).lineTo(100 * px, 20 * px);
    shape.setFill0(2).setFill1(1).lineTo(100 * px, 180 * px); // middle: blue on one side
    shape.setFill0(0).setFill1(1).lineTo(20 * px, 180 * px).lineTo(20 * px, 20 * px);
    shape.setFill0(0).setFill1(2).moveTo(100 * px, 180 * px).lineTo(180 * px, 180 * px);
    shape.lineTo(180 * px, 20 * px).lineTo(100 * px, 20 * px);
    // The hole: walked the other way round, style on the fill0 side.
    shape.setFill1(0).setFill0(2).moveTo(120 * px, 80 * px).lineTo(160 * px, 80 * px);
    shape.lineTo(160 * px, 120 * px).lineTo(120 * px, 120 * px).lineTo(120 * px, 80 * px);
    b.defineShape(1, shape, 2);
    b.placeObject2(1, 1);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(60, 100), Qt::red, 0);
    COMPARE_COLOR(h.pixel(110, 40), Qt::blue, 0);
    COMPARE_COLOR(h.pixel(110, 160), Qt::blue, 0);
    COMPARE_COLOR(h.pixel(170, 100), Qt::blue, 0);
    COMPARE_COLOR(h.pixel(140, 100), Qt::white, 0); // the hole
    COMPARE_COLOR(h.pixel(10, 100), Qt::white, 0);
    COMPARE_COLOR(h.pixel(190, 100), Qt::white, 0);
}

void TestRender::newStylesStartAFreshLayer()
{
    // Index 1 means red before the NewStyles record and green after it.
    SwfBuilder b = stage();
    Shape shape({Fill::solid(Qt::red)});
    shape.setFill0(1).rectangle(pxRect(10, 10, 80, 80));
    shape.newStyles({Fill::solid(Qt::green)});
    shape.setFill0(1).rectangle(pxRect(110, 10, 80, 80));
    b.defineShape(1, shape, 2);
    b.placeObject2(1, 1);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(50, 50), Qt::red, 0);
    COMPARE_COLOR(h.pixel(150, 50), Qt::green, 0);
}

void TestRender::gradients_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("focal");
    QTest::addColumn<QPoint>("firstAt"); // where the first stop's colour shows
    QTest::addColumn<QPoint>("lastAt");
    QTest::addColumn<QPoint>("middleAt");
    // The gradient square fills the 160 px box at (20, 20).
    QTest::newRow("linear") << int(Fill::LinearGradient) << 0.0 << QPoint(21, 100)
                            << QPoint(178, 100) << QPoint(100, 60);
    QTest::newRow("radial") << int(Fill::RadialGradient) << 0.0 << QPoint(100, 100)
                            << QPoint(100, 179) << QPoint(140, 100);
    // Focus at 0.75 of the radius to the right: the first colour moves there.
    QTest::newRow("focal") << int(Fill::FocalGradient) << 0.75 << QPoint(160, 100)
                           << QPoint(21, 100) << QPoint(-1, -1);
}

void TestRender::gradients()
{
    QFETCH(int, type);
    QFETCH(double, focal);
    QFETCH(QPoint, firstAt);
    QFETCH(QPoint, lastAt);
    QFETCH(QPoint, middleAt);
    const QVector<SwfWriter::GradientStop> stops {{0, Qt::red}, {255, Qt::blue}};
    const QTransform box = Fill::gradientBox(pxRect(20, 20, 160, 160));
    Fill fill = type == Fill::LinearGradient ? Fill::linear(box, stops)
        : type == Fill::RadialGradient       ? Fill::radial(box, stops)
                                             : Fill::focal(box, stops, focal);
    SwfBuilder b = stage();
    Shape shape({fill});
    shape.setFill0(1).rectangle(pxRect(20, 20, 160, 160));
    b.defineShape(1, shape, 4);
    b.placeObject2(1, 1);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(firstAt.x(), firstAt.y()), Qt::red, 12);
    COMPARE_COLOR(h.pixel(lastAt.x(), lastAt.y()), Qt::blue, 12);
    if (middleAt.x() >= 0) {
        const QColor middle = h.pixel(middleAt.x(), middleAt.y());
        QVERIFY2(middle.red() > 80 && middle.blue() > 80, qPrintable(describe(middle)));
    }
}

void TestRender::gradientSpreadBeyondTheSquare_data()
{
    QTest::addColumn<int>("spread");
    QTest::addColumn<QColor>("beyond"); // a quarter square past the end
    QTest::newRow("pad") << 0 << QColor(Qt::blue);
    QTest::newRow("reflect") << 1 << QColor(128, 0, 127);
    QTest::newRow("repeat") << 2 << QColor(127, 0, 128);
}

void TestRender::gradientSpreadBeyondTheSquare()
{
    QFETCH(int, spread);
    QFETCH(QColor, beyond);
    // The gradient covers x = 0..80 px; the shape goes on to 200 px.
    Fill fill =
        Fill::linear(Fill::gradientBox(pxRect(0, 0, 80, 80)), {{0, Qt::red}, {255, Qt::blue}});
    fill.spread = static_cast<quint8>(spread);
    SwfBuilder b = stage();
    Shape shape({fill});
    shape.setFill0(1).rectangle(pxRect(0, 0, 200, 200));
    b.defineShape(1, shape, 4);
    b.placeObject2(1, 1);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(120, 40), beyond, 16);
}

void TestRender::gradientRecordsSharingARatio_data()
{
    using Stops = GradientStops;
    QTest::addColumn<Stops>("stops");
    QTest::addColumn<QColor>("before"); // at x = 30 px of the 80 px gradient
    QTest::addColumn<QColor>("after"); // at x = 50 px
    QTest::addColumn<QColor>("beyond"); // padded, at x = 120 px
    // Some authoring tools fill the record list up with records at 255 in their own grey:
    // the first record to reach the end is the one that shows there and past it.
    QTest::newRow("spare records at the end")
        << Stops {{0, Qt::blue}, {255, Qt::blue}, {255, QColor(212, 208, 200)}} << QColor(Qt::blue)
        << QColor(Qt::blue) << QColor(Qt::blue);
    // Two records at one ratio in the middle: a hard edge from one colour to the other.
    QTest::newRow("hard edge in the middle")
        << Stops {{0, Qt::red}, {128, Qt::red}, {128, Qt::green}, {255, Qt::green}}
        << QColor(Qt::red) << QColor(Qt::green) << QColor(Qt::green);
}

void TestRender::gradientRecordsSharingARatio()
{
    QFETCH(GradientStops, stops);
    QFETCH(QColor, before);
    QFETCH(QColor, after);
    QFETCH(QColor, beyond);
    SwfBuilder b = stage();
    Shape shape({Fill::linear(Fill::gradientBox(pxRect(0, 0, 80, 80)), stops)});
    shape.setFill0(1).rectangle(pxRect(0, 0, 200, 200));
    b.defineShape(1, shape, 3);
    b.placeObject2(1, 1);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(30, 40), before, 2);
    COMPARE_COLOR(h.pixel(50, 40), after, 2);
    COMPARE_COLOR(h.pixel(120, 40), beyond, 2);
}

void TestRender::bitmapFills_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QColor>("secondTile"); // at (25, 5): the first pixel again when repeating
    QTest::addColumn<bool>("hardEdge"); // at the red/green border inside the bitmap
    QTest::newRow("repeating") << int(Fill::RepeatingBitmap) << QColor(Qt::red) << false;
    QTest::newRow("clipped") << int(Fill::ClippedBitmap) << QColor() << false;
    QTest::newRow("repeating, not smoothed")
        << int(Fill::HardRepeatingBitmap) << QColor(Qt::red) << true;
    QTest::newRow("clipped, not smoothed") << int(Fill::HardClippedBitmap) << QColor() << true;
}

void TestRender::bitmapFills()
{
    QFETCH(int, type);
    QFETCH(QColor, secondTile);
    QFETCH(bool, hardEdge);
    SwfBuilder b = stage();
    defineLossless(b, 5, quad(), 5, 1);
    // One bitmap pixel = 10 device pixels: the bitmap covers 20 x 20 px.
    Fill fill = Fill::bitmap(5, QTransform::fromScale(10 * px, 10 * px),
                             type == Fill::RepeatingBitmap || type == Fill::HardRepeatingBitmap,
                             type == Fill::RepeatingBitmap || type == Fill::ClippedBitmap);
    fill.type = static_cast<quint8>(type);
    Shape shape({fill});
    shape.setFill0(1).rectangle(pxRect(0, 0, 60, 60));
    b.defineShape(1, shape, 3);
    b.placeObject2(1, 1, QTransform::fromTranslate(40 * px, 40 * px));
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    // Sampled at the centres of the bitmap's pixels, where smoothing mixes in little.
    const int tolerance = hardEdge ? 0 : 28;
    COMPARE_COLOR(h.pixel(45, 45), Qt::red, tolerance);
    COMPARE_COLOR(h.pixel(55, 45), Qt::green, tolerance);
    COMPARE_COLOR(h.pixel(45, 55), Qt::blue, tolerance);
    COMPARE_COLOR(h.pixel(55, 55), Qt::yellow, tolerance);
    const QColor tile = h.pixel(40 + 25, 40 + 5);
    if (secondTile.isValid())
        COMPARE_COLOR(tile, secondTile, tolerance);
    else
        QVERIFY2(!near(tile, Qt::red, 40), qPrintable(describe(tile))); // drawn once only
    // At x = 49 the pixel lies half a bitmap pixel from the red/green border.
    const QColor border = h.pixel(49, 42);
    if (hardEdge)
        COMPARE_COLOR(border, Qt::red, 0);
    else
        QVERIFY2(border.green() > 20 && border.red() > 20, qPrintable(describe(border)));
}

void TestRender::bitmapTagsDecode_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("lossless palette") << "lossless3" << 0;
    QTest::newRow("lossless PIX15") << "lossless4" << 8;
    QTest::newRow("lossless 24-bit") << "lossless5" << 0;
    QTest::newRow("lossless2 palette with alpha") << "lossless2-3" << 2;
    QTest::newRow("lossless2 ARGB") << "lossless2-5" << 2;
    QTest::newRow("JPEG2") << "jpeg2" << 24;
    QTest::newRow("JPEG3 with alpha") << "jpeg3" << 24;
    QTest::newRow("JPEG4 with alpha") << "jpeg4" << 24;
    QTest::newRow("PNG in a JPEG2 tag") << "png" << 0;
    QTest::newRow("DefineBits with JPEGTables") << "bits" << 24;
}

void TestRender::bitmapTagsDecode()
{
    QFETCH(QString, form);
    QFETCH(int, tolerance);
    // Four 8 x 8 quadrants; with alpha the bottom right one is half transparent green.
    const bool alpha =
        form.startsWith("lossless2") || form == "jpeg3" || form == "jpeg4" || form == "png";
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            QColor c = x < 8 ? (y < 8 ? QColor(Qt::red) : QColor(Qt::blue))
                             : (y < 8 ? QColor(Qt::black) : QColor(Qt::green));
            if (alpha && x >= 8 && y >= 8)
                c.setAlpha(128);
            image.setPixelColor(x, y, c);
        }
    }
    SwfBuilder b = stage(8);
    if (form == "lossless3")
        defineLossless(b, 7, image, 3, 1);
    else if (form == "lossless4")
        defineLossless(b, 7, image, 4, 1);
    else if (form == "lossless5")
        defineLossless(b, 7, image, 5, 1);
    else if (form == "lossless2-3")
        defineLossless(b, 7, image, 3, 2);
    else if (form == "lossless2-5")
        defineLossless(b, 7, image, 5, 2);
    else if (form == "jpeg2")
        defineJpeg2(b, 7, image);
    else if (form == "jpeg3")
        defineJpeg3(b, 7, image);
    else if (form == "jpeg4")
        defineJpeg3(b, 7, image, 95, true);
    else if (form == "png")
        definePngInJpeg2(b, 7, image);
    else
        defineBitsWithTables(b, 7, image);
    // The bitmap itself placed at 5x: PlaceObject of a bitmap id draws it at natural size.
    b.placeObject2(1, 7, QTransform(5, 0, 0, 5, 20 * px, 20 * px));
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(!h.library().bitmap(7).isNull());
    h.render();
    COMPARE_COLOR(h.pixel(20 + 20, 20 + 20), Qt::red, tolerance);
    COMPARE_COLOR(h.pixel(20 + 20, 20 + 60), Qt::blue, tolerance);
    COMPARE_COLOR(h.pixel(20 + 60, 20 + 20), Qt::black, tolerance);
    // Half green over white is (127, 255, 127); opaque green otherwise.
    COMPARE_COLOR(h.pixel(20 + 60, 20 + 60), alpha ? QColor(127, 255, 127) : QColor(Qt::green),
                  tolerance);
}

void TestRender::badBitmapsAreSkipped()
{
    SwfBuilder b = stage(8);
    {
        // 65535 x 65535 declared with a few bytes of data.
        SwfBitWriter w;
        w.writeU16(3);
        w.writeU8(5);
        w.writeU16(65535);
        w.writeU16(65535);
        w.writeBytes(SwfWriter::zlibCompress(QByteArray(64, '\x7f')));
        b.addTag(36, w.data());
    }
    {
        SwfBitWriter w; // not a JPEG at all
        w.writeU16(4);
        w.writeBytes(QByteArray("\xFF\xD8 definitely not an image", 27));
        b.addTag(21, w.data());
    }
    Shape shape({Fill::bitmap(3, QTransform::fromScale(px, px)),
                 Fill::bitmap(4, QTransform::fromScale(px, px))});
    shape.setFill0(1).rectangle(pxRect(0, 0, 50, 50));
    shape.setFill0(2).rectangle(pxRect(60, 0, 50, 50));
    b.defineShape(1, shape, 3);
    b.defineShapeRect(2, pxRect(0, 100, 50, 50), Qt::red);
    b.placeObject2(1, 1);
    b.placeObject2(2, 2);
    b.placeObject2(3, 3); // the huge bitmap placed directly
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.library().bitmap(3).isNull());
    QVERIFY(h.library().bitmap(4).isNull());
    h.render();
    COMPARE_COLOR(h.pixel(25, 25), Qt::white, 0);
    COMPARE_COLOR(h.pixel(85, 25), Qt::white, 0);
    COMPARE_COLOR(h.pixel(25, 125), Qt::red, 0); // the rest of the movie still draws
}

void TestRender::strokes_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("width"); // twips
    QTest::addColumn<int>("cap"); // LINESTYLE2 cap
    QTest::addColumn<QPoint>("inked"); // must be the line colour
    QTest::addColumn<QPoint>("blank"); // must stay white
    // Line from (40, 100) to (160, 100).
    QTest::newRow("LINESTYLE round caps") << 1 << 200 << 0 << QPoint(36, 100) << QPoint(100, 110);
    QTest::newRow("square caps reach past the end")
        << 4 << 200 << 2 << QPoint(36, 97) << QPoint(100, 110);
    QTest::newRow("flat caps stop at the end")
        << 4 << 200 << 1 << QPoint(100, 96) << QPoint(36, 100);
    QTest::newRow("hairline still shows") << 1 << 0 << 0 << QPoint(100, 100) << QPoint(100, 103);
}

void TestRender::strokes()
{
    QFETCH(int, version);
    QFETCH(int, width);
    QFETCH(int, cap);
    QFETCH(QPoint, inked);
    QFETCH(QPoint, blank);
    Line line {static_cast<quint16>(width), QColor(0, 0, 160)};
    line.startCap = line.endCap = static_cast<quint8>(cap);
    Shape shape({}, {line});
    shape.setLine(1).moveTo(40 * px, 100 * px).lineTo(160 * px, 100 * px);
    SwfBuilder b = stage();
    b.defineShape(1, shape, version);
    b.placeObject2(1, 1);
    b.showFrame();
    RenderHarness h(b.bytes(), {}, RenderQuality::Low);
    h.render();
    COMPARE_COLOR(h.pixel(inked.x(), inked.y()), QColor(0, 0, 160), 0);
    COMPARE_COLOR(h.pixel(blank.x(), blank.y()), Qt::white, 0);
}

void TestRender::nonScalingStrokeKeepsItsWidth_data()
{
    QTest::addColumn<bool>("noHScale");
    QTest::addColumn<bool>("noVScale");
    QTest::addColumn<QTransform>("scale");
    QTest::addColumn<int>("halfWidth"); // device pixels of the 4 px line
    QTest::newRow("scales") << false << false << QTransform::fromScale(5, 5) << 10;
    QTest::newRow("does not scale") << true << true << QTransform::fromScale(5, 5) << 2;
    // With one flag the thickness follows the object's scale along the other axis only.
    QTest::newRow("horizontally only, wide")
        << false << true << QTransform::fromScale(5, 0.5) << 10;
    QTest::newRow("horizontally only, narrow")
        << false << true << QTransform::fromScale(0.5, 5) << 1;
    QTest::newRow("vertically only, wide") << true << false << QTransform::fromScale(5, 0.5) << 1;
    QTest::newRow("vertically only, narrow")
        << true << false << QTransform::fromScale(0.5, 5) << 10;
}

void TestRender::nonScalingStrokeKeepsItsWidth()
{
    QFETCH(bool, noHScale);
    QFETCH(bool, noVScale);
    QFETCH(QTransform, scale);
    QFETCH(int, halfWidth);
    // A horizontal 4 px line at y = 100 px, from x = 10 px on.
    Line line {80, Qt::black};
    line.noHScale = noHScale;
    line.noVScale = noVScale;
    line.startCap = line.endCap = 1;
    Shape shape({}, {line});
    shape.setLine(1).moveTo(0, 0).lineTo(30 * px, 0);
    SwfBuilder b = stage();
    b.defineShape(1, shape, 4);
    b.placeObject2(1, 1, scale * QTransform::fromTranslate(10 * px, 100 * px));
    b.showFrame();
    RenderHarness h(b.bytes(), {}, RenderQuality::Low);
    h.render();
    // The line covers rows 100 - halfWidth .. 100 + halfWidth - 1.
    COMPARE_COLOR(h.pixel(20, 100 - halfWidth), Qt::black, 0);
    COMPARE_COLOR(h.pixel(20, 100 + halfWidth - 1), Qt::black, 0);
    COMPARE_COLOR(h.pixel(20, 100 - halfWidth - 1), Qt::white, 0);
    COMPARE_COLOR(h.pixel(20, 100 + halfWidth), Qt::white, 0);
}

void TestRender::masksClipTheirDepthsOnly()
{
    SwfBuilder b = stage();
    b.defineShapeEllipse(1, pxRect(50, 50, 100, 100), Qt::black); // the mask never shows itself
    b.defineShapeRect(2, pxRect(0, 0, 200, 100), Qt::red);
    b.defineShapeRect(3, pxRect(0, 100, 200, 100), Qt::green);
    b.placeObject2(1, 1, {}, {}, {}, {}, quint16(2)); // masks depth 2 only
    b.placeObject2(2, 2);
    b.placeObject2(3, 3);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(100, 70), Qt::red, 0); // inside the circle
    COMPARE_COLOR(h.pixel(10, 50), Qt::white, 0); // red outside the circle is cut away
    COMPARE_COLOR(h.pixel(10, 150), Qt::green, 0); // depth 3 is past the clip depth
    COMPARE_COLOR(h.pixel(100, 120), Qt::green, 0);
}

void TestRender::spriteMaskCutsWhereItsChildLies_data()
{
    QTest::addColumn<QSize>("device");
    QTest::newRow("view at stage size") << QSize(200, 200);
    QTest::newRow("view scaled up") << QSize(400, 400);
    QTest::newRow("view scaled down") << QSize(100, 100);
}

void TestRender::spriteMaskCutsWhereItsChildLies()
{
    // The mask is a sprite whose child, a 20 px square, is moved by (30, 40) and doubled; the
    // sprite is moved by (20, 10). The child so lies over (50, 50) .. (90, 90) of the stage.
    QFETCH(QSize, device);
    SwfBuilder b = stage();
    b.defineShapeRect(1, pxRect(0, 0, 20, 20), Qt::black);
    b.defineShapeRect(2, pxRect(0, 0, 200, 200), Qt::red);
    SwfSpriteBuilder mask;
    mask.placeObject2(1, 1,
                      QTransform::fromScale(2, 2) * QTransform::fromTranslate(30 * px, 40 * px));
    mask.showFrame();
    b.defineSprite(3, mask);
    b.placeObject2(1, 3, QTransform::fromTranslate(20 * px, 10 * px), {}, {}, {}, quint16(2));
    b.placeObject2(2, 2);
    b.showFrame();
    RenderHarness h(b.bytes(), device);
    h.render();
    const double scale = device.width() / 200.0;
    const auto at = [&](double x, double y) { return h.pixel(int(x * scale), int(y * scale)); };
    const double in = 2 / scale, out = 2 / scale + 0.5; // two device pixels in or out
    for (const auto &[x, y, inside] : {std::tuple {70.0, 70.0, true},
                                       {50 + in, 70.0, true},
                                       {50 - out, 70.0, false},
                                       {90 - out, 70.0, true},
                                       {90 + in, 70.0, false},
                                       {70.0, 50 + in, true},
                                       {70.0, 50 - out, false},
                                       {70.0, 90 - out, true},
                                       {70.0, 90 + in, false},
                                       {20 + 30 + 10, 10 + 40 - out, false},
                                       {10.0, 10.0, false}})
        COMPARE_COLOR(at(x, y), inside ? QColor(Qt::red) : QColor(Qt::white), 0);
}

void TestRender::colourTransformsMultiplyDownTheTree()
{
    // Child adds 100 red to (100, 0, 0); the sprite halves red: (100 + 100) / 2 = 100. The
    // other order would give 100 / 2 + 100 = 150.
    SwfBuilder b = stage();
    b.defineShapeRect(1, pxRect(0, 0, 50, 50), QColor(100, 0, 0));
    SwfSpriteBuilder sprite;
    SwfColorTransform add;
    add.redAdd = 100;
    sprite.placeObject2(1, 1, {}, add);
    sprite.showFrame();
    b.defineSprite(2, sprite);
    SwfColorTransform half;
    half.redMult = 128;
    half.blueAdd = 60;
    b.placeObject2(1, 2, QTransform::fromTranslate(10 * px, 10 * px), half);
    b.placeObject2(2, 1, QTransform::fromTranslate(100 * px, 10 * px), half);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(35, 35), QColor(100, 0, 60), 1);
    COMPARE_COLOR(h.pixel(125, 35), QColor(50, 0, 60), 1);
}

void TestRender::colourTransformAddsThenClamps_data()
{
    QTest::addColumn<QString>("fill");
    for (const char *fill : {"solid", "gradient", "bitmap"})
        QTest::newRow(fill) << QString(fill);
}

void TestRender::colourTransformAddsThenClamps()
{
    // (200, 50, 200, 255) with red + 100, green - 100, blue * 2 - 200 and alpha * 2 - 255: the
    // offsets push red past 255 and green below 0, which clamp; the products of blue and alpha
    // pass 255 too, but the offsets bring them back before the clamp.
    QFETCH(QString, fill);
    const QColor colour(200, 50, 200);
    SwfBuilder b = stage();
    const QRect square = pxRect(50, 50, 100, 100);
    Fill style = Fill::solid(colour);
    if (fill == "gradient") {
        style = Fill::linear(Fill::gradientBox(square), {{0, colour}, {255, colour}});
    } else if (fill == "bitmap") {
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(colour);
        defineLossless(b, 5, image, 5, 1);
        style =
            Fill::bitmap(5, QTransform::fromScale(50 * px, 50 * px).translate(1, 1), true, false);
    }
    Shape shape({style});
    shape.setFill0(1).rectangle(square);
    b.defineShape(1, shape, 3);
    SwfColorTransform push;
    push.redAdd = 100;
    push.greenAdd = -100;
    push.blueMult = 512;
    push.blueAdd = -200;
    push.alphaMult = 512;
    push.alphaAdd = -255;
    b.placeObject2(1, 1, {}, push);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(100, 100), QColor(255, 0, 200), 1);
    COMPARE_COLOR(h.pixel(60, 140), QColor(255, 0, 200), 1);
    COMPARE_COLOR(h.pixel(20, 20), Qt::white, 0);
}

void TestRender::morphShapesFollowTheRatio_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("left"); // device x of the square's left edge
    QTest::addColumn<QColor>("colour");
    QTest::newRow("start") << 1 << 0 << 20 << QColor(255, 0, 0);
    QTest::newRow("half way") << 1 << 32768 << 70 << QColor(128, 0, 127);
    QTest::newRow("end") << 1 << 65535 << 120 << QColor(0, 0, 255);
    QTest::newRow("DefineMorphShape2 half way") << 2 << 32768 << 70 << QColor(128, 0, 127);
}

void TestRender::morphShapesFollowTheRatio()
{
    QFETCH(int, version);
    QFETCH(int, ratio);
    QFETCH(int, left);
    QFETCH(QColor, colour);
    Shape start;
    start.setFill0(1).rectangle(pxRect(20, 50, 40, 40));
    Shape end;
    end.rectangle(pxRect(120, 50, 40, 40));
    SwfBuilder b = stage();
    defineMorph(b, 1, version, {{Qt::red, Qt::blue}}, start, end);
    b.placeObject2(1, 1, {}, {}, static_cast<quint16>(ratio));
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(left + 20, 70), colour, 2);
    COMPARE_COLOR(h.pixel(left - 3, 70), Qt::white, 0);
    COMPARE_COLOR(h.pixel(left + 43, 70), Qt::white, 0);
}

void TestRender::morphCurvesFollowTheirControlPoints_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("startControl"); // y of the top edge's control point, px
    QTest::addColumn<int>("endControl"); // -1: the end's top edge is straight
    QTest::addColumn<int>("ratio");
    QTest::addColumn<double>("apex"); // y of the top edge at x = 100
    QTest::addColumn<double>("atSixty"); // and at x = 60
    // The top edge runs from (180, 100) to (20, 100) with its control point above x = 100; a
    // control point at y = c puts the edge at (100 + c) / 2 over x = 100 and at
    // 62.5 + 0.375 c over x = 60.
    QTest::newRow("curve, half way") << 1 << 100 << 20 << 32768 << 80.0 << 85.0;
    QTest::newRow("curve, at the end") << 1 << 100 << 20 << 65535 << 60.0 << 70.0;
    QTest::newRow("curve to straight, half way") << 1 << 20 << -1 << 32768 << 80.0 << 85.0;
    QTest::newRow("curve to straight, at the end") << 1 << 20 << -1 << 65535 << 100.0 << 100.0;
    QTest::newRow("DefineMorphShape2, half way") << 2 << 100 << 20 << 32768 << 80.0 << 85.0;
}

void TestRender::morphCurvesFollowTheirControlPoints()
{
    QFETCH(int, version);
    QFETCH(int, startControl);
    QFETCH(int, endControl);
    QFETCH(int, ratio);
    QFETCH(double, apex);
    QFETCH(double, atSixty);
    const auto outline = [](Shape &shape, int control) {
        shape.moveTo(20 * px, 150 * px).lineTo(180 * px, 150 * px).lineTo(180 * px, 100 * px);
        if (control < 0)
            shape.lineTo(20 * px, 100 * px);
        else
            shape.curveTo(100 * px, control * px, 20 * px, 100 * px);
        shape.lineTo(20 * px, 150 * px);
    };
    Shape start;
    start.setFill0(1);
    outline(start, startControl);
    Shape end;
    outline(end, endControl);
    SwfBuilder b = stage();
    defineMorph(b, 1, version, {{Qt::red, Qt::red}}, start, end);
    b.placeObject2(1, 1, {}, {}, static_cast<quint16>(ratio));
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    for (const auto &[x, y] : {std::pair {100, apex}, {60, atSixty}}) {
        COMPARE_COLOR(h.pixel(x, int(y + 2)), Qt::red, 0);
        COMPARE_COLOR(h.pixel(x, int(y - 2)), Qt::white, 0);
    }
    COMPARE_COLOR(h.pixel(100, 148), Qt::red, 0);
    COMPARE_COLOR(h.pixel(100, 152), Qt::white, 0);
}

void TestRender::spritesAdvanceWithTheirParent()
{
    // The sprite moves its square 30 px per frame and stops on its own frame 2; the movie
    // has five frames.
    SwfBuilder b = stage();
    b.defineShapeRect(1, pxRect(0, 0, 20, 20), Qt::blue);
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1, QTransform::fromTranslate(0, 0));
    sprite.showFrame();
    sprite.moveObject2(1, QTransform::fromTranslate(30 * px, 0));
    sprite.showFrame();
    sprite.moveObject2(1, QTransform::fromTranslate(60 * px, 0));
    sprite.stop();
    sprite.showFrame();
    sprite.moveObject2(1, QTransform::fromTranslate(90 * px, 0));
    sprite.showFrame();
    b.defineSprite(2, sprite);
    b.placeObject2(1, 2, QTransform::fromTranslate(10 * px, 50 * px));
    for (int i = 0; i < 5; ++i)
        b.showFrame();
    RenderHarness h(b.bytes());
    const int expected[] = {10, 40, 70, 70, 70};
    for (int frame = 0; frame < 5; ++frame) {
        h.timeline().seek(frame);
        h.render();
        COMPARE_COLOR(h.pixel(expected[frame] + 10, 60), Qt::blue, 0);
        COMPARE_COLOR(h.pixel(expected[frame] - 3, 60), Qt::white, 0);
    }
}

void TestRender::textGlyphsUseTheirFont_data()
{
    QTest::addColumn<int>("fontVersion");
    QTest::addColumn<int>("textVersion");
    QTest::newRow("DefineFont, DefineText") << 1 << 1;
    QTest::newRow("DefineFont2, DefineText2") << 2 << 2;
    QTest::newRow("DefineFont3 (20480 units)") << 3 << 1;
}

void TestRender::textGlyphsUseTheirFont()
{
    QFETCH(int, fontVersion);
    QFETCH(int, textVersion);
    const int em = fontVersion == 3 ? 20480 : 1024;
    // Glyph 0 a full square, glyph 1 its left half.
    Shape half;
    half.setFill1(1).rectangle(QRect(0, -em, em / 2, em));
    SwfBuilder b = stage();
    defineFont(b, 3, fontVersion, {squareGlyph(em), half});
    // 20 px glyphs on a baseline at y = 60 px, starting at x = 20 px, 40 px apart; the text
    // matrix moves the whole text 10 px down.
    defineText(b, 4, textVersion, pxRect(0, 0, 200, 100), QTransform::fromTranslate(0, 10 * px), 3,
               20 * px, QColor(0, 128, 0), QPoint(20 * px, 60 * px), {{0, 40 * px}, {1, 40 * px}});
    b.placeObject2(1, 4);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(30, 60), QColor(0, 128, 0), 0);
    COMPARE_COLOR(h.pixel(30, 45), Qt::white, 0); // above the 20 px glyph
    COMPARE_COLOR(h.pixel(64, 60), QColor(0, 128, 0), 0);
    COMPARE_COLOR(h.pixel(76, 60), Qt::white, 0); // right half of the half glyph
}

void TestRender::editTextShowsItsInitialText()
{
    SwfBuilder b = stage(8);
    defineFont(b, 3, 2, {squareGlyph()}, {'X'}, {1024});
    // 20 px squares for "XX", the field's text in HTML.
    defineEditText(b, 5, pxRect(20, 20, 160, 60), quint16(3), 20 * px, QColor(200, 0, 0),
                   QStringLiteral("<p>X&amp;X</p>"), true, true);
    b.placeObject2(1, 5);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    // Glyphs start 2 px inside the field; ascent 0.8 em puts the first square's top at 22 px.
    COMPARE_COLOR(h.pixel(30, 35), QColor(200, 0, 0), 0);
    // The one-pixel border straddles x = 20: together its two half-covered pixels are dark.
    QVERIFY(qGray(h.last().pixel(19, 50)) + qGray(h.last().pixel(20, 50)) < 300);
    COMPARE_COLOR(h.pixel(170, 70), Qt::white, 0); // the field's white inside
}

void TestRender::editTextWrapsWithinItsMargins()
{
    SwfBuilder b = stage(8);
    defineFont(b, 3, 2, {squareGlyph()}, {'X'}, {1024});
    // 20 px squares in a field 116 px wide inside its 2 px gutters, with a 10 px left margin
    // and a 20 px indent of the first line: four squares fit on the first line, five on the
    // next. The one long word is broken where it overflows.
    EditLayout layout;
    layout.wordWrap = layout.multiline = true;
    layout.leftMargin = 10 * px;
    layout.indent = 20 * px;
    defineEditText(b, 5, pxRect(20, 20, 120, 160), quint16(3), 20 * px, QColor(200, 0, 0),
                   QStringLiteral("XXXXXXXX"), false, false, layout);
    b.placeObject2(1, 5);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    // First line: squares from x = 52 to 132, its baseline 2 + 15.6 px below the top.
    COMPARE_COLOR(h.pixel(45, 28), Qt::white, 0); // the indent
    COMPARE_COLOR(h.pixel(55, 28), QColor(200, 0, 0), 0);
    COMPARE_COLOR(h.pixel(129, 28), QColor(200, 0, 0), 0);
    COMPARE_COLOR(h.pixel(135, 28), Qt::white, 0); // a fifth square would overflow
    // Second line, 19.5 px lower: no indent, the four squares left over.
    COMPARE_COLOR(h.pixel(35, 48), QColor(200, 0, 0), 0);
    COMPARE_COLOR(h.pixel(109, 48), QColor(200, 0, 0), 0);
    COMPARE_COLOR(h.pixel(115, 48), Qt::white, 0);
}

void TestRender::editTextFollowsItsHtml()
{
    SwfBuilder b = stage(8);
    // Both fonts are named "Test"; the bold one draws X as its left half only.
    Shape half;
    half.setFill1(1).rectangle(QRect(0, -1024, 512, 1024));
    defineFont(b, 3, 2, {squareGlyph()}, {'X'}, {1024});
    defineFont(b, 4, 2, {half}, {'X'}, {1024}, 800, 200, true);
    // A centred paragraph of a blue X and a bold one, then 40 px squares 10 px apart. The
    // field has a border, which must not turn the glyphs into outlines.
    EditLayout layout;
    layout.multiline = true;
    defineEditText(b, 5, pxRect(10, 10, 180, 100), quint16(3), 20 * px, QColor(200, 0, 0),
                   QStringLiteral("<p align=\"center\"><font color=\"#0000FF\">X</font><b>X</b></p>"
                                  "<p><font size=\"40\" letterSpacing=\"10\">XX</font></p>"),
                   true, true, layout);
    b.placeObject2(1, 5);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    // First line: 40 px centred between x = 12 and 188, baseline at 27.6.
    COMPARE_COLOR(h.pixel(75, 18), Qt::white, 0);
    COMPARE_COLOR(h.pixel(90, 18), Qt::blue, 0);
    COMPARE_COLOR(h.pixel(105, 18), QColor(200, 0, 0), 0);
    COMPARE_COLOR(h.pixel(115, 18), Qt::white, 0); // the bold font's half X
    // Second line: 31.25 px of ascent below the first line's descent.
    COMPARE_COLOR(h.pixel(30, 50), QColor(200, 0, 0), 0);
    COMPARE_COLOR(h.pixel(57, 50), Qt::white, 0);
    COMPARE_COLOR(h.pixel(80, 50), QColor(200, 0, 0), 0);
    COMPARE_COLOR(h.pixel(30, 20), Qt::white, 0);
}

void TestRender::buttonsShowTheirUpState()
{
    for (const int version : {1, 2}) {
        SwfBuilder b = stage();
        b.defineShapeRect(1, pxRect(0, 0, 40, 40), Qt::red);
        b.defineShapeRect(2, pxRect(0, 0, 40, 40), Qt::blue);
        defineButton(b, 3, version,
                     {{1, 1, QTransform::fromTranslate(20 * px, 20 * px), 0x01},
                      {2, 2, QTransform::fromTranslate(100 * px, 20 * px), 0x02 | 0x04 | 0x08}});
        b.placeObject2(1, 3);
        b.showFrame();
        RenderHarness h(b.bytes());
        h.render();
        COMPARE_COLOR(h.pixel(40, 40), Qt::red, 0);
        COMPARE_COLOR(h.pixel(120, 40), Qt::white, 0);
    }
}

void TestRender::qualityDecidesAntialiasing_data()
{
    QTest::addColumn<RenderQuality>("quality");
    QTest::addColumn<bool>("smoothEdges");
    QTest::newRow("High") << RenderQuality::High << true;
    QTest::newRow("Medium") << RenderQuality::Medium << true;
    QTest::newRow("Low") << RenderQuality::Low << false;
}

void TestRender::qualityDecidesAntialiasing()
{
    QFETCH(RenderQuality, quality);
    QFETCH(bool, smoothEdges);
    SwfBuilder b = stage();
    b.defineShapeEllipse(1, pxRect(20, 20, 160, 160), Qt::black);
    b.placeObject2(1, 1);
    b.showFrame();
    RenderHarness h(b.bytes(), {}, quality);
    h.render();
    int grey = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const int v = qGray(h.last().pixel(x, y));
            grey += v > 10 && v < 245;
        }
    QCOMPARE(grey > 100, smoothEdges);
}

void TestRender::placeObject3SkipsFiltersAndHonoursVisible()
{
    SwfBuilder b = stage(10);
    b.defineShapeRect(1, pxRect(0, 0, 40, 40), Qt::red);
    placeObject3(b, 1, 1, QTransform::fromTranslate(20 * px, 20 * px), true, true);
    placeObject3(b, 2, 1, QTransform::fromTranslate(100 * px, 20 * px), false, true);
    b.showFrame();
    RenderHarness h(b.bytes());
    h.render();
    COMPARE_COLOR(h.pixel(40, 40), Qt::red, 0);
    COMPARE_COLOR(h.pixel(120, 40), Qt::white, 0);
}

QTEST_MAIN(TestRender)
#include "tst_render.moc"
