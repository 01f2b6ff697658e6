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

class TestRenderFidelity : public QObject
{
    Q_OBJECT

private slots:
    void bitmapsPlacedDirectly_data();
    void bitmapsPlacedDirectly();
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

QTEST_MAIN(TestRenderFidelity)
#include "tst_render_fidelity.moc"
