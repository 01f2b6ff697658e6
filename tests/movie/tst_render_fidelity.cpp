#include "SwfBuilder.h"
#include "SwfEffectFixtures.h"
#include "SwfRenderFixtures.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace RenderFixtures;
using namespace EffectFixtures;
using Shape = SwfWriter::Shape;

namespace {

QImage solidImage(int w, int h, const QColor &color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(SwfWriter::Shape)

class TestRenderFidelity : public QObject
{
    Q_OBJECT

private slots:
    void bitmapsPlacedDirectly_data();
    void bitmapsPlacedDirectly();
    void deviceFontFieldsIgnoreEmbeddedGlyphs_data();
    void deviceFontFieldsIgnoreEmbeddedGlyphs();
    void fillContoursThatDoNotCloseExactly_data();
    void fillContoursThatDoNotCloseExactly();
    void blendModesFollowTheirFormulas_data();
    void blendModesFollowTheirFormulas();
    void alphaAndEraseActOnTheirLayer_data();
    void alphaAndEraseActOnTheirLayer();
    void blendedSpritesAreComposedWhole();
    void blurSpreadsByItsWidth();
    void dropShadowFollowsItsAngleAndDistance_data();
    void dropShadowFollowsItsAngleAndDistance();
    void shadowFlags_data();
    void shadowFlags();
    void glowTakesItsColour();
    void bevelLightsOneSideAndShadesTheOther();
    void gradientGlowColoursByStrength();
    void convolutionAndColourMatrix_data();
    void convolutionAndColourMatrix();
    void filtersRunInOrder();
    void absurdFiltersStayBounded();
    void movedFiltersRedrawTheirReach();
    void scalingGridKeepsCornersWhole_data();
    void scalingGridKeepsCornersWhole();
    void badScalingGridsScaleAsAWhole_data();
    void badScalingGridsScaleAsAWhole();
    void stopInsideASpriteHoldsIt();
    void frameActionsRunParentAndChildInOrder_data();
    void frameActionsRunParentAndChildInOrder();
};

void TestRenderFidelity::bitmapsPlacedDirectly_data()
{
    QTest::addColumn<bool>("inSprite");
    QTest::addColumn<bool>("className");
    QTest::newRow("on the movie's timeline") << false << false;
    QTest::newRow("inside a sprite") << true << false;
    QTest::newRow("with a class name") << false << true;
}

// PlaceObject3 with the image flag places a bitmap character: it is drawn at its natural size
// from the object's origin (a misread class name would lose the character).
void TestRenderFidelity::bitmapsPlacedDirectly()
{
    QFETCH(bool, inSprite);
    QFETCH(bool, className);
    SwfBuilder b = stage();
    defineLossless(b, 1, solidImage(40, 30, QColor(200, 30, 40)), 5, 2);
    Place3 place;
    place.depth = 1;
    place.characterId = 1;
    place.image = true;
    if (className)
        place.className = QStringLiteral("Photo");
    if (inSprite) {
        SwfSpriteBuilder sprite;
        place.matrix = QTransform();
        placeObject3(sprite, place);
        sprite.showFrame();
        b.defineSprite(2, sprite);
        b.placeObject2(1, 2, QTransform::fromTranslate(50 * px, 60 * px));
    } else {
        place.matrix = QTransform::fromTranslate(50 * px, 60 * px);
        placeObject3(b, place);
    }
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY2(h.ok(), qPrintable(h.error()));
    h.render();
    COMPARE_COLOR(h.pixel(52, 62), QColor(200, 30, 40), 2);
    COMPARE_COLOR(h.pixel(88, 88), QColor(200, 30, 40), 2);
    COMPARE_COLOR(h.pixel(92, 62), Qt::white, 2);
    COMPARE_COLOR(h.pixel(60, 92), Qt::white, 2);
    COMPARE_COLOR(h.pixel(48, 70), Qt::white, 2);
}

void TestRenderFidelity::deviceFontFieldsIgnoreEmbeddedGlyphs_data()
{
    QTest::addColumn<bool>("outlines");
    QTest::newRow("outlines off: system font") << false;
    QTest::newRow("outlines on: embedded capitals") << true;
}

// A font with capitals only and a field "Player 1" in it: with outlines off every character is
// drawn by the system's fonts; with outlines on only the P has a glyph.
void TestRenderFidelity::deviceFontFieldsIgnoreEmbeddedGlyphs()
{
    QFETCH(bool, outlines);
    SwfBuilder b = stage();
    const QVector<quint16> codes {'A', 'E', 'L', 'P', 'R', 'Y'};
    defineFont(b, 1, 2, QVector<Shape>(codes.size(), squareGlyph()), codes,
               QVector<qint16>(codes.size(), 1100));
    const QRect field(10 * px, 10 * px, 185 * px, 60 * px);
    if (outlines)
        defineEditText(b, 2, field, 1, 40 * px, Qt::black, QStringLiteral("Player 1"));
    else
        defineDeviceEditText(b, 2, field, 1, 40 * px, Qt::black, QStringLiteral("Player 1"));
    b.placeObject2(1, 2);
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.ok());
    const QImage image = h.render();
    int inkRight = 0; // dark pixels right of where the P ends
    int inkFirst = 0, first = 0; // in the first character's em box
    for (int y = 10; y < 70; ++y) {
        for (int x = 10; x < 195; ++x) {
            const bool dark = qGray(image.pixel(x, y)) < 128;
            if (x >= 70)
                inkRight += dark;
            if (x >= 14 && x < 50 && y >= 14 && y < 42) {
                ++first;
                inkFirst += dark;
            }
        }
    }
    if (outlines) {
        QCOMPARE(inkRight, 0);
        QVERIFY2(inkFirst * 10 > first * 9, "the P's square glyph fills its box");
    } else {
        QVERIFY2(inkRight > 200, "the system font draws every character");
        QVERIFY2(inkFirst * 10 < first * 6, "no square glyph");
    }
}

void TestRenderFidelity::fillContoursThatDoNotCloseExactly_data()
{
    QTest::addColumn<Shape>("shape");
    const int l = 40 * px, r = 160 * px, t = 40 * px, b = 160 * px;
    Shape gaps({SwfWriter::Fill::solid(Qt::blue)});
    gaps.setFill1(1).moveTo(l, t).lineTo(r - 3, t);
    gaps.moveTo(r, t + 4).lineTo(r, b - 2);
    gaps.moveTo(r - 5, b).lineTo(l + 1, b);
    gaps.moveTo(l, b - 6).lineTo(l, t + 3);
    QTest::newRow("every side a few twips from the next") << gaps;
    Shape short_({SwfWriter::Fill::solid(Qt::blue)});
    short_.setFill1(1).moveTo(l, t).lineTo(r, t).lineTo(r, b).lineTo(l, b).lineTo(l, t + 9);
    QTest::newRow("the last edge stops short") << short_;
    Shape open({SwfWriter::Fill::solid(Qt::blue)});
    open.setFill1(1).moveTo(l, t).lineTo(r, t).lineTo(r, b).lineTo(l, b);
    QTest::newRow("the closing edge left out") << open;
}

// The edges of one fill that miss each other by a few twips still bound one area: drawn whole,
// not as slivers along its sides.
void TestRenderFidelity::fillContoursThatDoNotCloseExactly()
{
    QFETCH(Shape, shape);
    SwfBuilder b = stage();
    b.defineShape(1, shape, 1);
    b.placeObject2(1, 1);
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.ok());
    h.render();
    for (const QPoint p : {QPoint(100, 100), QPoint(45, 45), QPoint(155, 155), QPoint(45, 155),
                           QPoint(155, 45), QPoint(100, 42)})
        COMPARE_COLOR(h.pixel(p.x(), p.y()), Qt::blue, 2);
    COMPARE_COLOR(h.pixel(30, 100), Qt::white, 2);
    COMPARE_COLOR(h.pixel(170, 100), Qt::white, 2);
}

namespace {

const QColor objectColour(100, 150, 200);
const QColor backdropColour(200, 100, 50);

int channelOf(const QColor &c, int i)
{
    return i == 0 ? c.red() : i == 1 ? c.green() : c.blue();
}

// f(S, B) per channel, 0..255, both opaque.
QColor blended(int mode)
{
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const double s = channelOf(objectColour, i) / 255.0,
                     b = channelOf(backdropColour, i) / 255.0;
        double f = s;
        switch (mode) {
        case 3:
            f = s * b;
            break;
        case 4:
            f = 1 - (1 - s) * (1 - b);
            break;
        case 5:
            f = std::max(s, b);
            break;
        case 6:
            f = std::min(s, b);
            break;
        case 7:
            f = std::abs(s - b);
            break;
        case 8:
            f = std::min(1.0, s + b);
            break;
        case 9:
            f = std::max(0.0, b - s);
            break;
        case 10:
            f = 1 - b;
            break;
        case 13:
            f = b <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b);
            break;
        case 14:
            f = s <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b);
            break;
        default:
            break;
        }
        out[i] = int(std::lround(f * 255));
    }
    return QColor(out[0], out[1], out[2]);
}

// A backdrop square at (40, 40) 100 px, and an object square at (90, 90) 80 px over it with
// the mode: the overlap is (90..140), the object alone (140..170).
QByteArray blendMovie(quint8 mode, const QColor &object, bool inLayer)
{
    SwfBuilder b = stage();
    b.defineShapeRect(1, QRectF(0, 0, 100 * px, 100 * px), backdropColour);
    b.defineShapeRect(2, QRectF(0, 0, 80 * px, 80 * px), object);
    Place3 place;
    place.depth = 2;
    place.characterId = 2;
    place.matrix = QTransform::fromTranslate(90 * px, 90 * px);
    place.blendMode = mode;
    if (inLayer) {
        SwfSpriteBuilder sprite;
        sprite.placeObject2(1, 1, QTransform::fromTranslate(40 * px, 40 * px));
        placeObject3(sprite, place);
        sprite.showFrame();
        b.defineSprite(3, sprite);
        Place3 layer;
        layer.depth = 1;
        layer.characterId = 3;
        layer.matrix = QTransform();
        layer.blendMode = 2;
        placeObject3(b, layer);
    } else {
        b.placeObject2(1, 1, QTransform::fromTranslate(40 * px, 40 * px));
        placeObject3(b, place);
    }
    b.showFrame();
    return b.bytes();
}

} // namespace

void TestRenderFidelity::blendModesFollowTheirFormulas_data()
{
    QTest::addColumn<int>("mode");
    const char *names[] = {"normal (0)", "normal", "layer",      "multiply", "screen",
                           "lighten",    "darken", "difference", "add",      "subtract",
                           "invert",     "alpha",  "erase",      "overlay",  "hard light"};
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14})
        QTest::newRow(names[mode]) << mode;
    QTest::newRow("out of range: normal") << 200;
}

// Opaque colours over an opaque backdrop: each mode gives f(S, B).
void TestRenderFidelity::blendModesFollowTheirFormulas()
{
    QFETCH(int, mode);
    RenderHarness h(blendMovie(quint8(mode), objectColour, false));
    QVERIFY(h.ok());
    h.render();
    COMPARE_COLOR(h.pixel(115, 115), blended(mode), 2);
    COMPARE_COLOR(h.pixel(60, 60), backdropColour, 1); // the backdrop alone stays
    COMPARE_COLOR(h.pixel(185, 185), Qt::white, 1);
}

void TestRenderFidelity::alphaAndEraseActOnTheirLayer_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("inLayer");
    QTest::addColumn<QColor>("overlap");
    QTest::addColumn<QColor>("objectAlone");
    // Backdrop × a over the white stage, or × (1 − a); the object's own colour never shows.
    const auto mix = [](const QColor &c, double a) {
        return QColor(int(std::lround(c.red() * a + 255 * (1 - a))),
                      int(std::lround(c.green() * a + 255 * (1 - a))),
                      int(std::lround(c.blue() * a + 255 * (1 - a))));
    };
    QTest::newRow("alpha in a layer")
        << 11 << true << mix(backdropColour, 128 / 255.0) << QColor(Qt::white);
    QTest::newRow("erase in a layer")
        << 12 << true << mix(backdropColour, 127 / 255.0) << QColor(Qt::white);
    QTest::newRow("alpha without a layer: not drawn")
        << 11 << false << backdropColour << QColor(Qt::white);
    QTest::newRow("erase without a layer: not drawn")
        << 12 << false << backdropColour << QColor(Qt::white);
}

void TestRenderFidelity::alphaAndEraseActOnTheirLayer()
{
    QFETCH(int, mode);
    QFETCH(bool, inLayer);
    QFETCH(QColor, overlap);
    QFETCH(QColor, objectAlone);
    RenderHarness h(blendMovie(quint8(mode), QColor(0, 0, 255, 128), inLayer));
    QVERIFY(h.ok());
    h.render();
    COMPARE_COLOR(h.pixel(115, 115), overlap, 2);
    COMPARE_COLOR(h.pixel(160, 160), objectAlone, 2);
    // Beyond the object alpha keeps nothing of its layer; erase takes nothing there.
    COMPARE_COLOR(h.pixel(60, 60), mode == 11 && inLayer ? QColor(Qt::white) : backdropColour, 1);
}

// A multiply sprite is drawn whole first: its two overlapping children do not multiply each
// other, only the result multiplies the stage.
void TestRenderFidelity::blendedSpritesAreComposedWhole()
{
    SwfBuilder b = stage();
    b.defineShapeRect(1, QRectF(0, 0, 100 * px, 100 * px), backdropColour);
    b.defineShapeRect(2, QRectF(0, 0, 60 * px, 60 * px), objectColour);
    b.defineShapeRect(3, QRectF(0, 0, 60 * px, 60 * px), QColor(250, 250, 0));
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 2, QTransform::fromTranslate(0, 0));
    sprite.placeObject2(2, 3, QTransform::fromTranslate(30 * px, 30 * px));
    sprite.showFrame();
    b.defineSprite(4, sprite);
    b.placeObject2(1, 1, QTransform::fromTranslate(40 * px, 40 * px));
    Place3 place;
    place.depth = 2;
    place.characterId = 4;
    place.matrix = QTransform::fromTranslate(50 * px, 50 * px);
    place.blendMode = 3;
    placeObject3(b, place);
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.ok());
    h.render();
    // Where the yellow child covers the blue one inside the backdrop: yellow × backdrop.
    COMPARE_COLOR(h.pixel(100, 100), QColor(196, 98, 0), 2);
    // Blue child alone over the backdrop: blue × backdrop.
    COMPARE_COLOR(h.pixel(60, 60), QColor(78, 59, 39), 2);
}

namespace {

// A red 40 px square at (60, 60) with the filters, on the white 200 px stage; a second frame
// moves it 30 px to the right.
QByteArray filterMovie(const QVector<QByteArray> &filters,
                       const QColor &colour = QColor(200, 30, 40))
{
    SwfBuilder b = stage();
    b.defineShapeRect(1, QRectF(0, 0, 40 * px, 40 * px), colour);
    Place3 place;
    place.depth = 1;
    place.characterId = 1;
    place.matrix = QTransform::fromTranslate(60 * px, 60 * px);
    place.filters = filterList(filters);
    placeObject3(b, place);
    b.showFrame();
    Place3 move;
    move.depth = 1;
    move.move = true;
    move.matrix = QTransform::fromTranslate(90 * px, 60 * px);
    placeObject3(b, move);
    b.showFrame();
    return b.bytes();
}

const QColor red(200, 30, 40);

bool isWhite(const QColor &c)
{
    return near(c, Qt::white, 3);
}

} // namespace

// The blur spreads the square by about its width: grey just outside, white beyond the reach,
// the same colour deep inside.
void TestRenderFidelity::blurSpreadsByItsWidth()
{
    RenderHarness h(filterMovie({blurFilter(16, 16, 1)}));
    QVERIFY(h.ok());
    h.render();
    COMPARE_COLOR(h.pixel(80, 80), red, 2);
    QVERIFY2(!isWhite(h.pixel(56, 80)), qPrintable(describe(h.pixel(56, 80))));
    QVERIFY(!isWhite(h.pixel(104, 80)));
    QVERIFY(isWhite(h.pixel(50, 80)));
    QVERIFY(isWhite(h.pixel(110, 80)));
    // The edge itself is about half way.
    const QColor edge = h.pixel(60, 80);
    QVERIFY2(edge.green() > 100 && edge.green() < 180, qPrintable(describe(edge)));
    // More passes reach further.
    RenderHarness three(filterMovie({blurFilter(16, 16, 3)}));
    three.render();
    QVERIFY(!isWhite(three.pixel(50, 80)));
}

void TestRenderFidelity::dropShadowFollowsItsAngleAndDistance_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPoint>("shadowOnly"); // a point in the shadow, off the object
    QTest::addColumn<QPoint>("clear"); // a point on the other side
    QTest::newRow("45°: below right") << M_PI / 4 << QPoint(110, 110) << QPoint(55, 55);
    QTest::newRow("0°: right") << 0.0 << QPoint(115, 80) << QPoint(55, 80);
    QTest::newRow("90°: below") << M_PI / 2 << QPoint(80, 115) << QPoint(80, 55);
}

void TestRenderFidelity::dropShadowFollowsItsAngleAndDistance()
{
    QFETCH(double, angle);
    QFETCH(QPoint, shadowOnly);
    QFETCH(QPoint, clear);
    const QColor shadow(0, 0, 128);
    RenderHarness h(
        filterMovie({dropShadowFilter(shadow, 0, 0, angle, 20, 1, false, false, true, 1)}));
    QVERIFY(h.ok());
    h.render();
    COMPARE_COLOR(h.pixel(80, 80), red, 2); // the object over its shadow
    COMPARE_COLOR(h.pixel(shadowOnly.x(), shadowOnly.y()), shadow, 3);
    COMPARE_COLOR(h.pixel(clear.x(), clear.y()), Qt::white, 2);
}

void TestRenderFidelity::shadowFlags_data()
{
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QColor>("centre"); // the object's middle
    QTest::addColumn<QColor>("outside"); // off the object where an outer shadow lies
    QTest::addColumn<QColor>("innerEdge"); // inside, next to the lit edge
    const QColor blue(0, 0, 255);
    QTest::newRow("outer") << dropShadowFilter(blue, 4, 4, 0, 10, 1, false, false, true, 1) << red
                           << blue << red;
    QTest::newRow("knockout: the object goes")
        << dropShadowFilter(blue, 4, 4, 0, 10, 1, false, true, true, 1) << QColor(Qt::white) << blue
        << QColor(Qt::white);
    QTest::newRow("hide object") << dropShadowFilter(blue, 4, 4, 0, 10, 1, false, false, false, 1)
                                 << blue << blue << QColor(Qt::white);
    QTest::newRow("inner: inside only")
        << dropShadowFilter(blue, 4, 4, 0, 10, 1, true, false, true, 1) << red << QColor(Qt::white)
        << blue;
    QTest::newRow("inner knockout") << dropShadowFilter(blue, 4, 4, 0, 10, 1, true, true, true, 1)
                                    << QColor(Qt::white) << QColor(Qt::white) << blue;
}

// Knockout, hide-object and inner shadows with an offset of 10 px to the right.
void TestRenderFidelity::shadowFlags()
{
    QFETCH(QByteArray, filter);
    QFETCH(QColor, centre);
    QFETCH(QColor, outside);
    QFETCH(QColor, innerEdge);
    RenderHarness h(filterMovie({filter}));
    QVERIFY(h.ok());
    h.render();
    COMPARE_COLOR(h.pixel(85, 80), centre, 4);
    COMPARE_COLOR(h.pixel(105, 80), outside, 4);
    COMPARE_COLOR(h.pixel(62, 80), innerEdge, 4);
}

// A glow in its own colour around the square, none at a distance.
void TestRenderFidelity::glowTakesItsColour()
{
    const QColor green(0, 200, 0);
    RenderHarness h(filterMovie({glowFilter(green, 8, 8, 2, false, false, 1)}));
    QVERIFY(h.ok());
    h.render();
    COMPARE_COLOR(h.pixel(80, 80), red, 2);
    // Just outside the edge the glow is green, fading outwards.
    for (const QPoint p : {QPoint(101, 80), QPoint(58, 80)}) {
        const QColor c = h.pixel(p.x(), p.y());
        QVERIFY2(c.green() > c.red() + 100 && c.green() > c.blue() + 100, qPrintable(describe(c)));
    }
    QVERIFY(isWhite(h.pixel(120, 80)));
    // Inner glow: inside the edge, in its colour; outside nothing.
    RenderHarness inner(filterMovie({glowFilter(green, 8, 8, 2, true, false, 1)}));
    inner.render();
    const QColor inside = inner.pixel(61, 80);
    QVERIFY2(inside.green() > inside.red() + 60, qPrintable(describe(inside)));
    COMPARE_COLOR(inner.pixel(80, 80), red, 2);
    QVERIFY(isWhite(inner.pixel(58, 80)));
}

// An inner bevel at 45°: light along the top-left edges, shade along the bottom-right.
void TestRenderFidelity::bevelLightsOneSideAndShadesTheOther()
{
    const QColor light(255, 255, 255), shade(0, 0, 0);
    RenderHarness h(
        filterMovie({bevelFilter(shade, light, 4, 4, M_PI / 4, 4, 1, true, false, false, 1)}));
    QVERIFY(h.ok());
    h.render();
    QVERIFY2(qGray(h.pixel(61, 80).rgb()) > qGray(red.rgb()) + 40,
             qPrintable(describe(h.pixel(61, 80))));
    QVERIFY2(qGray(h.pixel(98, 80).rgb()) < qGray(red.rgb()) - 20,
             qPrintable(describe(h.pixel(98, 80))));
    COMPARE_COLOR(h.pixel(80, 80), red, 3);
    QVERIFY(isWhite(h.pixel(55, 80))); // inner: nothing outside
}

// A gradient glow takes the colour its ratio gives: the inner stop near the edge, the outer
// stop further out.
void TestRenderFidelity::gradientGlowColoursByStrength()
{
    const QVector<GradientColor> stops {
        {QColor(0, 0, 255, 0), 0}, {QColor(0, 0, 255), 128}, {QColor(0, 200, 0), 255}};
    RenderHarness h(
        filterMovie({gradientFilter(4, stops, 12, 12, 0, 0, 4, false, false, false, 1)}));
    QVERIFY(h.ok());
    h.render();
    const QColor close = h.pixel(101, 80), far = h.pixel(105, 80);
    QVERIFY2(close.green() > close.blue(), qPrintable(describe(close)));
    QVERIFY2(far.blue() > far.green(), qPrintable(describe(far)));
    QVERIFY(isWhite(h.pixel(115, 80)));
}

void TestRenderFidelity::convolutionAndColourMatrix_data()
{
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QColor>("centre");
    QTest::addColumn<QColor>("outside");
    // 1 × 1: −1 and a bias of 255 invert the colours; alpha kept.
    QTest::newRow("convolution inverts")
        << convolutionFilter(1, 1, {-1}, 1, 255, Qt::transparent, true, true)
        << QColor(55, 225, 215) << QColor(Qt::white);
    // 3 × 3 taking the pixel to the left: the square moves 1 px to the right.
    QTest::newRow("convolution shifts")
        << convolutionFilter(3, 3, {0, 0, 0, 1, 0, 0, 0, 0, 0}, 1, 0, Qt::transparent, false, false)
        << red << QColor(Qt::white);
    // Red and blue swapped; the offset column adds 50 to green.
    QTest::newRow("colour matrix")
        << colorMatrixFilter({0, 0, 1, 0, 0, 0, 1, 0, 0, 50, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0})
        << QColor(40, 80, 200) << QColor(Qt::white);
}

void TestRenderFidelity::convolutionAndColourMatrix()
{
    QFETCH(QByteArray, filter);
    QFETCH(QColor, centre);
    QFETCH(QColor, outside);
    RenderHarness h(filterMovie({filter}));
    QVERIFY(h.ok());
    h.render();
    COMPARE_COLOR(h.pixel(80, 80), centre, 2);
    COMPARE_COLOR(h.pixel(120, 80), outside, 2);
    if (QTest::currentDataTag() == QByteArray("convolution shifts")) {
        COMPARE_COLOR(h.pixel(100, 80), red, 2);
        COMPARE_COLOR(h.pixel(60, 80), Qt::white, 2);
    }
}

// Filters run in list order: a colour matrix after a glow tints the glow too.
void TestRenderFidelity::filtersRunInOrder()
{
    const QByteArray toBlue =
        colorMatrixFilter({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0});
    const QByteArray glow = glowFilter(QColor(0, 200, 0), 8, 8, 2, false, false, 1);
    RenderHarness h(filterMovie({glow, toBlue}));
    QVERIFY(h.ok());
    h.render();
    const QColor halo = h.pixel(101, 80);
    QVERIFY2(halo.blue() > 150 && halo.green() < 120 && halo.red() < 120,
             qPrintable(describe(halo)));
    QVERIFY2(h.pixel(80, 80).red() < 10, qPrintable(describe(h.pixel(80, 80))));
}

// Values far beyond what authoring tools write are drawn within the caps, or left out.
void TestRenderFidelity::absurdFiltersStayBounded()
{
    QVector<float> huge(255 * 255, 1.0f / 65025);
    RenderHarness h(
        filterMovie({blurFilter(255, 255, 15),
                     convolutionFilter(255, 255, huge, 1, 0, Qt::transparent, true, false),
                     glowFilter(Qt::green, 255, 255, 255, false, false, 31)}));
    QVERIFY(h.ok());
    QElapsedTimer timer;
    timer.start();
    h.render();
    h.frame(1);
    QVERIFY(!h.last().isNull());
}

// A filtered object that moves: the changed region holds its whole reach, so a partial redraw
// equals a whole one.
void TestRenderFidelity::movedFiltersRedrawTheirReach()
{
    const QByteArray movie =
        filterMovie({glowFilter(QColor(0, 200, 0), 16, 16, 2, false, false, 2),
                     dropShadowFilter(Qt::black, 6, 6, 0, 24, 1, false, false, true, 1)});
    RenderHarness dirty(movie);
    dirty.render();
    const QImage partial = dirty.frame(1);
    RenderHarness whole(movie);
    whole.renderer().setDirtyRegions(false);
    whole.timeline().seek(1);
    const QImage full = whole.render();
    QCOMPARE(partial, full);
}
void TestRenderFidelity::scalingGridKeepsCornersWhole_data()
{
    QTest::addColumn<bool>("button");
    QTest::newRow("sprite") << false;
    QTest::newRow("button") << true;
}

// A 60 px square with 10 px blue corners and a grid 10 px in from each side, shown 3 × as
// large: the corners keep their 10 px, the middle takes the rest.
void TestRenderFidelity::scalingGridKeepsCornersWhole()
{
    QFETCH(bool, button);
    SwfBuilder b = stage();
    Shape art({SwfWriter::Fill::solid(Qt::red), SwfWriter::Fill::solid(Qt::blue)});
    art.setFill1(1).rectangle(pxRect(0, 0, 60, 60));
    art.setFill1(2).rectangle(pxRect(0, 0, 10, 10));
    art.rectangle(pxRect(50, 50, 10, 10));
    b.defineShape(1, art, 2);
    if (button) {
        defineButton2(b, 2, {{1, 1, {}, 0x0f, {}, {}}}, {});
    } else {
        SwfSpriteBuilder sprite;
        sprite.placeObject2(1, 1);
        sprite.showFrame();
        b.defineSprite(2, sprite);
    }
    defineScalingGrid(b, 2, pxRect(10, 10, 40, 40));
    b.placeObject2(1, 2, QTransform(3, 0, 0, 3, 10 * px, 10 * px));
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.ok());
    h.render();
    COMPARE_COLOR(h.pixel(15, 15), Qt::blue, 2); // the corner, as large as before
    COMPARE_COLOR(h.pixel(25, 15), Qt::red, 2); // not 30 px wide
    COMPARE_COLOR(h.pixel(15, 25), Qt::red, 2);
    COMPARE_COLOR(h.pixel(185, 185), Qt::blue, 2); // the far corner at the far edge
    COMPARE_COLOR(h.pixel(175, 185), Qt::red, 2);
    COMPARE_COLOR(h.pixel(100, 100), Qt::red, 2);
    COMPARE_COLOR(h.pixel(195, 100), Qt::white, 2); // 180 px in all
}

void TestRenderFidelity::badScalingGridsScaleAsAWhole_data()
{
    QTest::addColumn<QRect>("grid");
    QTest::newRow("empty") << QRect(10 * px, 10 * px, 0, 0);
    QTest::newRow("inverted") << QRect(50 * px, 50 * px, -40 * px, -40 * px);
}

void TestRenderFidelity::badScalingGridsScaleAsAWhole()
{
    QFETCH(QRect, grid);
    SwfBuilder b = stage();
    Shape art({SwfWriter::Fill::solid(Qt::red), SwfWriter::Fill::solid(Qt::blue)});
    art.setFill1(1).rectangle(pxRect(0, 0, 60, 60));
    art.setFill1(2).rectangle(pxRect(0, 0, 10, 10));
    b.defineShape(1, art, 2);
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1);
    sprite.showFrame();
    b.defineSprite(2, sprite);
    SwfBitWriter w;
    w.writeU16(2);
    w.writeRect(grid.left(), grid.left() + grid.width(), grid.top(), grid.top() + grid.height());
    b.addTag(78, w.data());
    b.placeObject2(1, 2, QTransform(3, 0, 0, 3, 10 * px, 10 * px));
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.ok());
    h.render();
    COMPARE_COLOR(h.pixel(35, 35), Qt::blue, 2); // plain scaling: a 30 px corner
    COMPARE_COLOR(h.pixel(45, 45), Qt::red, 2);
}
namespace {

// A sprite of three frames (red, green, blue squares), its first frame holding `firstActions`
// and its second `secondActions`, placed as "child" on a five-frame movie whose first two
// frames run `rootFirst` and `rootSecond`.
QByteArray spriteMovie(const QByteArray &firstActions, const QByteArray &secondActions,
                       const QByteArray &rootFirst, const QByteArray &rootSecond)
{
    SwfBuilder b = stage();
    b.defineShapeRect(1, QRectF(0, 0, 40 * px, 40 * px), Qt::red);
    b.defineShapeRect(2, QRectF(0, 0, 40 * px, 40 * px), Qt::green);
    b.defineShapeRect(3, QRectF(0, 0, 40 * px, 40 * px), Qt::blue);
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1);
    if (!firstActions.isEmpty())
        sprite.doAction(firstActions);
    sprite.showFrame();
    sprite.removeObject2(1);
    sprite.placeObject2(1, 2);
    if (!secondActions.isEmpty())
        sprite.doAction(secondActions);
    sprite.showFrame();
    sprite.removeObject2(1);
    sprite.placeObject2(1, 3);
    sprite.showFrame();
    b.defineSprite(4, sprite);
    b.placeObject2(1, 4, QTransform::fromTranslate(50 * px, 50 * px), {}, {},
                   QStringLiteral("child"));
    if (!rootFirst.isEmpty())
        b.doAction(rootFirst);
    b.showFrame();
    if (!rootSecond.isEmpty())
        b.doAction(rootSecond);
    for (int i = 1; i < 5; ++i)
        b.showFrame();
    return b.bytes();
}

const TimelineState *child(RenderHarness &h)
{
    const auto it = h.timeline().root().objects.find(1);
    return it == h.timeline().root().objects.end() ? nullptr : it->second.sprite.get();
}

QByteArray playChild()
{
    return SwfTimelineWriter::actionSetTarget(QStringLiteral("child")) +
        SwfTimelineWriter::actionPlay() + SwfTimelineWriter::actionSetTarget(QString());
}

} // namespace

// A stop on the sprite's own first frame holds it there while the movie plays on.
void TestRenderFidelity::stopInsideASpriteHoldsIt()
{
    RenderHarness h(spriteMovie(SwfTimelineWriter::actionStop(), {}, {}, {}));
    QVERIFY(h.ok());
    for (int tick = 0; tick < 3; ++tick)
        h.timeline().tick(true);
    QCOMPARE(h.timeline().currentFrame(), 3);
    QVERIFY(child(h));
    QCOMPARE(child(h)->frame, 0);
    QVERIFY(!child(h)->playing);
    h.render();
    COMPARE_COLOR(h.pixel(70, 70), Qt::red, 2);
    // The same after a seek there.
    h.timeline().seek(0);
    h.timeline().seek(4);
    QCOMPARE(child(h)->frame, 0);
}

// On the frame where a sprite appears its parent's script runs first, then the sprite's own;
// on later frames the sprite's script runs before its parent's. Playing and seeking agree.
void TestRenderFidelity::frameActionsRunParentAndChildInOrder_data()
{
    QTest::addColumn<bool>("seek");
    QTest::newRow("playing") << false;
    QTest::newRow("seeking") << true;
}

void TestRenderFidelity::frameActionsRunParentAndChildInOrder()
{
    QFETCH(bool, seek);
    // First frame: the movie tells the new sprite to play, the sprite's own stop comes after.
    RenderHarness first(spriteMovie(SwfTimelineWriter::actionStop(), {}, playChild(), {}));
    QVERIFY(first.ok());
    if (seek)
        first.timeline().seek(1);
    else
        first.timeline().tick(true);
    QCOMPARE(child(first)->frame, 0);
    QVERIFY(!child(first)->playing);

    // Second frame: the sprite stops itself first, then the movie tells it to play on.
    RenderHarness later(spriteMovie({}, SwfTimelineWriter::actionStop(), {}, playChild()));
    QVERIFY(later.ok());
    if (seek) {
        later.timeline().seek(2);
    } else {
        later.timeline().tick(true);
        later.timeline().tick(true);
    }
    QVERIFY(child(later)->playing);
    QCOMPARE(child(later)->frame, 2);
}

QTEST_MAIN(TestRenderFidelity)
#include "tst_render_fidelity.moc"
