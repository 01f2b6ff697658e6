#include "SwfBuilder.h"
#include "SwfEffectFixtures.h"
#include "SwfRenderFixtures.h"

#include <QtTest>

using namespace RenderFixtures;
using namespace EffectFixtures;
using Shape = SwfWriter::Shape;

namespace {

constexpr int px = 20; // twips per pixel

// 200 x 200 px, white, drawn at one device pixel per stage pixel.
SwfBuilder stage(int version = 10)
{
    SwfBuilder b(version, QSize(200, 200), 12);
    b.setBackground(Qt::white);
    return b;
}

[[maybe_unused]] QRect pxRect(int x, int y, int w, int h)
{
    return QRect(x * px, y * px, w * px, h * px);
}

QImage solidImage(int w, int h, const QColor &color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

#define COMPARE_COLOR(actual, expected, tolerance)                                                 \
    do {                                                                                           \
        const QColor a_ = (actual);                                                                \
        const QColor e_ = (expected);                                                              \
        if (!near(a_, e_, tolerance))                                                              \
            QFAIL(qPrintable(QStringLiteral("got %1, expected %2 (line %3)")                       \
                                 .arg(describe(a_), describe(e_))                                  \
                                 .arg(__LINE__)));                                                 \
    } while (false)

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

QTEST_MAIN(TestRenderFidelity)
#include "tst_render_fidelity.moc"
