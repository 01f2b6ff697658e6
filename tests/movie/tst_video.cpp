#include "MediaEncoding.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/media/VideoStream.h"

#include <QtTest>

namespace {

const QVector<QColor> colours {QColor(220, 30, 30),  QColor(30, 200, 40),  QColor(40, 60, 220),
                               QColor(230, 220, 40), QColor(200, 40, 210), QColor(40, 210, 220)};

// Each picture a solid colour with a white square in its top left quarter, so that a
// picture upside down or shifted shows.
QVector<QImage> pictures(QSize size)
{
    QVector<QImage> images;
    for (const QColor &colour : colours) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        for (int y = 0; y < size.height() / 4; ++y)
            for (int x = 0; x < size.width() / 4; ++x)
                image.setPixelColor(x, y, Qt::white);
        images.append(image);
    }
    return images;
}

// The stream placed at (10, 10) px at twice its size, one picture a frame.
QByteArray videoMovie(int codec, const QVector<QByteArray> &packets, QSize size)
{
    SwfBuilder b(8, QSize(200, 150), 12);
    b.setBackground(Qt::black);
    b.defineVideoStream(1, quint16(packets.size()), size, quint8(codec));
    const QTransform place = QTransform::fromScale(2, 2) * QTransform::fromTranslate(200, 200);
    for (int k = 0; k < packets.size(); ++k) {
        b.videoFrame(1, quint16(k), packets[k]);
        if (k == 0)
            b.placeObject2(1, 1, place, {}, quint16(0));
        else
            b.moveObject2(1, {}, {}, quint16(k));
        b.showFrame();
    }
    return b.bytes();
}

} // namespace

using RenderFixtures::near;

class TestVideo : public QObject
{
    Q_OBJECT

private slots:
    void showsThePictureOfEachRatio_data();
    void showsThePictureOfEachRatio();
    void jumpsDecodeFromTheLastKeyFrame();
    void damagedStreamsDrawNothingAndGoOn();
};

void TestVideo::showsThePictureOfEachRatio_data()
{
    QTest::addColumn<QByteArray>("encoder");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("keyInterval");
    QTest::newRow("sorenson h.263") << QByteArray("flv") << 2 << 28 << 3;
    QTest::newRow("screen video") << QByteArray("flashsv") << 3 << 2 << 3;
    // libavcodec decodes only the key frames of screen video 2; its colours are 15-bit.
    QTest::newRow("screen video 2") << QByteArray("flashsv2") << 6 << 8 << 1;
}

void TestVideo::showsThePictureOfEachRatio()
{
    QFETCH(QByteArray, encoder);
    QFETCH(int, codec);
    QFETCH(int, tolerance);
    QFETCH(int, keyInterval);

    const QSize size(64, 48);
    const QVector<QByteArray> packets =
        MediaEncoding::encodeVideo(encoder.constData(), pictures(size), keyInterval);
    if (packets.size() != colours.size())
        QSKIP("libavcodec has no such encoder here");
    RenderHarness h(videoMovie(codec, packets, size));
    QVERIFY(h.ok());
    // Forward, then back: each frame shows its own picture, the right way up.
    for (int k : {0, 1, 2, 3, 4, 5, 1, 4, 0}) {
        h.frame(k);
        const QColor body = h.pixel(10 + 2 * 48, 10 + 2 * 36); // lower right of the picture
        const QColor corner = h.pixel(10 + 4, 10 + 4); // the white square
        QVERIFY2(
            near(body, colours[k], tolerance),
            qPrintable(
                QStringLiteral("frame %1: %2 for %3").arg(k).arg(body.name(), colours[k].name())));
        QVERIFY2(near(corner, Qt::white, tolerance), qPrintable(corner.name()));
        QCOMPARE(h.pixel(5, 5), QColor(Qt::black)); // nothing outside the stream's place
        QCOMPARE(h.pixel(10 + 2 * 64 + 3, 10 + 20), QColor(Qt::black));
    }
}

void TestVideo::jumpsDecodeFromTheLastKeyFrame()
{
    const QSize size(32, 32);
    const QVector<QByteArray> packets = MediaEncoding::encodeVideo("flv", pictures(size), 3);
    if (packets.size() != colours.size())
        QSKIP("no H.263 encoder");
    QMap<int, QByteArrayView> frames;
    for (int k = 0; k < packets.size(); ++k)
        frames.insert(k, packets[k]);
    VideoStreamDefinition stream;
    stream.codec = VideoStreamDefinition::SorensonH263;
    stream.size = size;
    VideoDecoder decoder(stream, frames);
    QVERIFY(VideoDecoder::isKeyFrame(2, packets[0]));
    QVERIFY(!VideoDecoder::isKeyFrame(2, packets[1]));
    QVERIFY(VideoDecoder::isKeyFrame(2, packets[3]));

    decoder.picture(5); // key frame 3, then 4 and 5
    QCOMPARE(decoder.decodedCount(), 3);
    decoder.picture(5); // the same picture costs nothing
    QCOMPARE(decoder.decodedCount(), 3);
    const QImage one = decoder.picture(1); // back: key frame 0, then 1
    QCOMPARE(decoder.decodedCount(), 5);
    QVERIFY(near(one.pixelColor(24, 24), colours[1], 28));
    decoder.picture(2); // straight on
    QCOMPARE(decoder.decodedCount(), 6);
    // A number past the last picture shows the last one.
    QVERIFY(near(decoder.picture(40).pixelColor(24, 24), colours[5], 28));
}

void TestVideo::damagedStreamsDrawNothingAndGoOn()
{
    const QSize size(32, 32);
    QVector<QByteArray> packets {QByteArray(40, '\x7f'), QByteArray(), QByteArray(3, '\0')};
    for (int codec : {2, 3, 4, 5, 6, 9}) {
        RenderHarness h(videoMovie(codec, packets, size));
        QVERIFY(h.ok());
        for (int k : {0, 1, 2, 0})
            QCOMPARE(h.frame(k).pixelColor(10 + 20, 10 + 20), QColor(Qt::black));
    }
}

QTEST_MAIN(TestVideo)
#include "tst_video.moc"
