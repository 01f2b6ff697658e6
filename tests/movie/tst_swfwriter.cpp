/*
 * Checks the SWF writing classes in two ways: against bytes spelled out in the test, and by
 * reading the output back through SwfStream. Numbers, rectangles, matrices, colour transforms and
 * tag headers go through SwfBitWriter, shapes through SwfWriter::Shape, and a whole movie through
 * SwfBuilder. For shapes, readShapePoints is a small decoder of its own that turns the encoded
 * edges back into absolute points. Round trips alone would miss a mistake shared by writer and
 * reader, which the literal bytes catch.
 */
#include "SwfBuilder.h"

#include "movie/SwfStream.h"

#include <QtTest>

// The writer must reproduce canonical encodings byte for byte; the reader tests then build on it.
class TestSwfWriter : public QObject
{
    Q_OBJECT

private slots:
    void minimalMovieMatchesReferenceBytes();
    void signedBitWidths_data();
    void signedBitWidths();
    void recordsRoundTrip_data();
    void recordsRoundTrip();
    void colorTransformRoundTrip_data();
    void colorTransformRoundTrip();
    void tagHeaderForms_data();
    void tagHeaderForms();
    void shapeRecordsReadBack();
    void longEdgesAreSplit();
};

void TestSwfWriter::minimalMovieMatchesReferenceBytes()
{
    // 550 x 400, white, one red 100 x 100 px square at (100, 100), 3 frames, stop on the last.
    const QByteArray expected = QByteArray::fromHex("46575 30a5000000078 00055f00000fa0"
                                                    "0000180300430 2ffffff9d0001006000"
                                                    "3e80003e800100ff000000100c27a5f4"
                                                    "3a1f43a60c3a20c000890606010001 00"
                                                    "18fa0fa04000400002030700400000 00");
    SwfBuilder b(10, QSize(550, 400), 24);
    b.setBackground(Qt::white);
    // Shape and matrix coordinates are twips, 20 to a pixel, while the stage size is given in
    // pixels: 2000 here is 100 px.
    b.defineShapeRect(1, QRectF(0, 0, 2000, 2000), Qt::red);
    b.placeObject2(1, 1, QTransform::fromTranslate(2000, 2000));
    b.showFrame();
    b.showFrame();
    // Written before the third ShowFrame, so the action belongs to the last frame.
    b.stop();
    b.showFrame();
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(b.bytes().toHex(' '), expected.toHex(' '));
}

// Widths are those of the shortest two's complement form, sign bit included: 15 is 01111 and -16
// is 10000, both 5 bits, while -1 is a single 1. 2000 lies below 2048, so it takes 11 bits and a
// sign. Zero takes no bits at all.
void TestSwfWriter::signedBitWidths_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("bits");
    QTest::newRow("zero") << qint64(0) << 0;
    QTest::newRow("one") << qint64(1) << 2;
    QTest::newRow("minus one") << qint64(-1) << 1;
    QTest::newRow("minus 16") << qint64(-16) << 5;
    QTest::newRow("15") << qint64(15) << 5;
    QTest::newRow("2000") << qint64(2000) << 12;
    QTest::newRow("minus 65536") << qint64(-65536) << 17;
    QTest::newRow("int max") << qint64(2147483647) << 32;
}

void TestSwfWriter::signedBitWidths()
{
    QFETCH(qint64, value);
    QFETCH(int, bits);
    QCOMPARE(SwfBitWriter::signedBits({value}), bits);
}

void TestSwfWriter::recordsRoundTrip_data()
{
    // The scale and skew terms are exact in 16.16 fixed point (2.5, -0.5, 0.25, -0.75), so the
    // matrices can be compared for equality after the round trip.
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QTransform>("matrix");
    QTest::newRow("identity") << QRect(0, 0, 0, 0) << QTransform();
    QTest::newRow("stage") << QRect(0, 0, 11000, 8000) << QTransform::fromTranslate(2000, 2000);
    QTest::newRow("negative") << QRect(-300, -20, 600, 45)
                              << QTransform::fromTranslate(-1234, 56789);
    QTest::newRow("scaled") << QRect(5, 6, 7, 8) << QTransform(2.5, 0, 0, -0.5, 10, -10);
    // A scale of 0 has to be written out, because a matrix record without scale terms reads as
    // scale 1.
    QTest::newRow("rotated") << QRect(-65536, 0, 65536, 1) << QTransform(0, 1, -1, 0, 0, 0);
    QTest::newRow("skewed") << QRect(1, 1, 1, 1) << QTransform(1, 0.25, -0.75, 1, 3, 4);
}

void TestSwfWriter::recordsRoundTrip()
{
    QFETCH(QRect, rect);
    QFETCH(QTransform, matrix);
    SwfBitWriter w;
    w.writeRect(rect);
    w.writeMatrix(matrix);
    w.writeU8(0xab); // both records end on a byte
    const QByteArray data = w.data();
    SwfStream in(data);
    QCOMPARE(in.readRect(), rect);
    QCOMPARE(in.readMatrix(), matrix);
    QCOMPARE(in.readU8(), quint8(0xab));
    // Together these two show that the reader took exactly as many bytes as the writer made.
    QVERIFY(in.ok());
    QVERIFY(in.atEnd());
}

void TestSwfWriter::colorTransformRoundTrip_data()
{
    QTest::addColumn<bool>("withAlpha");
    QTest::addColumn<QVector<int>>("terms"); // rM gM bM aM rA gA bA aA
    // Multipliers are 8.8 fixed point, so 256 stands for 1.0 and 128 for a half.
    QTest::newRow("identity") << true << QVector<int> {256, 256, 256, 256, 0, 0, 0, 0};
    QTest::newRow("half alpha") << true << QVector<int> {256, 256, 256, 128, 0, 0, 0, 0};
    QTest::newRow("add only") << true << QVector<int> {256, 256, 256, 256, 255, -255, 3, 0};
    QTest::newRow("both") << true << QVector<int> {0, 512, -256, 256, 10, 20, 30, -40};
    // Without alpha the record has no room for the alpha terms, so they must be the neutral 256
    // and 0 for the result to compare equal.
    QTest::newRow("no alpha") << false << QVector<int> {100, 200, 300, 256, -5, 5, 0, 0};
}

void TestSwfWriter::colorTransformRoundTrip()
{
    QFETCH(bool, withAlpha);
    QFETCH(QVector<int>, terms);
    SwfColorTransform cx;
    cx.redMult = qint16(terms[0]);
    cx.greenMult = qint16(terms[1]);
    cx.blueMult = qint16(terms[2]);
    cx.alphaMult = qint16(terms[3]);
    cx.redAdd = qint16(terms[4]);
    cx.greenAdd = qint16(terms[5]);
    cx.blueAdd = qint16(terms[6]);
    cx.alphaAdd = qint16(terms[7]);
    SwfBitWriter w;
    w.writeColorTransform(cx, withAlpha);
    const QByteArray data = w.data();
    SwfStream in(data);
    QCOMPARE(SwfColorTransform::read(in, withAlpha), cx);
    QVERIFY(in.ok());
    QVERIFY(in.atEnd());
}

void TestSwfWriter::tagHeaderForms_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("header");
    // A short header is code << 6 | length as a little-endian 16-bit word: 1 << 6 is 0x0040,
    // stored as 40 00.
    QTest::newRow("show frame") << 1 << 0 << QByteArray::fromHex("4000");
    QTest::newRow("62 bytes short") << 2 << 62 << QByteArray::fromHex("be00");
    // A length field of 63 marks the long form, with the real length following in 32 bits. 62 is
    // therefore the largest short length.
    QTest::newRow("63 bytes long") << 2 << 63 << QByteArray::fromHex("bf003f000000");
    // 36 << 6 | 63 is 0x093f, stored as 3f 09; ten bytes would fit the short form, but this tag
    // uses the long one regardless.
    QTest::newRow("bitmap always long") << 36 << 10 << QByteArray::fromHex("3f090a000000");
    QTest::newRow("highest code") << 1023 << 1 << QByteArray::fromHex("c1ff");
}

void TestSwfWriter::tagHeaderForms()
{
    QFETCH(int, code);
    QFETCH(int, length);
    QFETCH(QByteArray, header);
    SwfBitWriter w;
    w.writeTag(quint16(code), QByteArray(length, 'x'));
    // The header is compared byte for byte; the total size then shows that the body follows it
    // with nothing added.
    QCOMPARE(w.data().left(header.size()).toHex(), header.toHex());
    QCOMPARE(w.size(), header.size() + length);
}

// Decodes the edges of a SHAPEWITHSTYLE back into absolute points: moves, straight and curved.
static QVector<QPoint> readShapePoints(QByteArrayView shape, int version)
{
    SwfStream in(shape);
    // Reads the fill and line style arrays only to get past them, since their length depends on
    // the content. Colours are RGB before version 3 and RGBA from then on; a misjudged size here
    // would shift the edge records that follow.
    const auto skipStyles = [&] {
        int fills = in.readU8();
        // A count of 0xff announces a 16-bit count, but for fills not in version 1, where 255 is
        // just a number.
        if (fills == 0xff && version >= 2)
            fills = in.readU16();
        for (int i = 0; i < fills; ++i) {
            // Type 0 is a solid colour, 0x40 and up a bitmap id with a matrix, the rest gradients.
            const int type = in.readU8();
            if (type == 0)
                version >= 3 ? (void)in.readRgba() : (void)in.readRgb();
            else if (type >= 0x40)
                (in.readU16(), in.readMatrix());
            else {
                in.readMatrix();
                // The low four bits count the gradient stops; the high ones hold spread and
                // interpolation modes.
                const int n = int(in.readUB(8) & 0xf);
                for (int k = 0; k < n; ++k)
                    version >= 3 ? (in.readU8(), in.readRgba()) : (in.readU8(), in.readRgb());
                if (type == 0x13)
                    in.readU16();
            }
        }
        int lines = in.readU8();
        if (lines == 0xff)
            lines = in.readU16();
        for (int i = 0; i < lines; ++i)
            version >= 3 ? (in.readU16(), in.readRgba()) : (in.readU16(), in.readRgb());
    };
    skipStyles();
    int fillBits = int(in.readUB(4)), lineBits = int(in.readUB(4));
    QVector<QPoint> points;
    QPoint pen;
    for (;;) {
        // A stream that runs out yields an empty list, which no expected point list matches, and
        // ends the loop.
        if (!in.ok())
            return {};
        // The first bit tells an edge from a style change, the next a straight edge from a curved
        // one.
        if (in.readUB(1)) {
            if (in.readUB(1)) {
                // The width is stored less 2, so four bits cover 2 to 17.
                const int n = int(in.readUB(4)) + 2;
                int dx = 0, dy = 0;
                // A general line has both deltas; otherwise one more bit picks vertical or
                // horizontal, and the other delta stays 0.
                if (in.readUB(1)) {
                    dx = in.readSB(n);
                    dy = in.readSB(n);
                } else if (in.readUB(1)) {
                    dy = in.readSB(n);
                } else {
                    dx = in.readSB(n);
                }
                pen += QPoint(dx, dy);
            } else {
                const int n = int(in.readUB(4)) + 2;
                const int cx = in.readSB(n);
                const int cy = in.readSB(n);
                const int ax = in.readSB(n);
                const int ay = in.readSB(n);
                // The control point is relative to the pen and the anchor to the control point.
                // Both are listed, so a curve adds two points.
                pen += QPoint(cx, cy);
                points.append(pen);
                pen += QPoint(ax, ay);
            }
            points.append(pen);
            continue;
        }
        // Five zero bits end the shape. Otherwise the fields follow in the order of the tests
        // below, which must not change.
        const int flags = int(in.readUB(5));
        if (flags == 0)
            break;
        if (flags & 1) {
            const int n = int(in.readUB(5));
            const int x = in.readSB(n);
            const int y = in.readSB(n);
            // Moves are absolute, unlike the edge deltas.
            pen = QPoint(x, y);
            points.append(pen);
        }
        if (flags & 2)
            in.readUB(fillBits);
        if (flags & 4)
            in.readUB(fillBits);
        if (flags & 8)
            in.readUB(lineBits);
        // New style arrays bring new index widths for later records; the indices of this record
        // were still read with the old ones.
        if (flags & 16) {
            skipStyles();
            fillBits = int(in.readUB(4));
            lineBits = int(in.readUB(4));
        }
    }
    return points;
}

void TestSwfWriter::shapeRecordsReadBack()
{
    SwfWriter::Shape shape({SwfWriter::Fill::solid(Qt::blue)}, {SwfWriter::Line {}});
    shape.setFill0(1).setLine(1).moveTo(-100, 50).lineTo(300, 50).curveTo(400, 400, 0, 300);
    shape.newStyles({SwfWriter::Fill::solid(Qt::green), SwfWriter::Fill::solid(Qt::red)});
    // Index 2 counts within the styles just set, not across both sets.
    shape.setFill1(2).lineTo(-100, 50);
    const QVector<QPoint> expected {{-100, 50}, {300, 50}, {400, 400}, {0, 300}, {-100, 50}};
    QCOMPARE(readShapePoints(shape.encode(3), 3), expected);
    // The control point (400, 400) counts towards the edge bounds: x runs from -100 to 400 and y
    // from 50 to 400.
    QCOMPARE(shape.edgeBounds(), QRect(-100, 50, 500, 350));
    QCOMPARE(shape.bounds(), QRect(-110, 40, 520, 370)); // grown by half the 20-twip line
}

void TestSwfWriter::longEdgesAreSplit()
{
    // Edge deltas hold at most 17 bits; longer edges must still end at the right point.
    SwfWriter::Shape shape({SwfWriter::Fill::solid(Qt::blue)});
    // A signed 17-bit delta ends at 65535, so the edge of 200000 needs at least four records.
    shape.setFill0(1).moveTo(0, 0).lineTo(200000, 0).lineTo(200000, -150000).lineTo(0, 0);
    const QVector<QPoint> points = readShapePoints(shape.encode(1), 1);
    // Unsplit, the move and three edges would give just four points.
    QVERIFY(points.size() > 4);
    QCOMPARE(points.first(), QPoint(0, 0));
    QVERIFY(points.contains(QPoint(200000, 0)));
    QVERIFY(points.contains(QPoint(200000, -150000)));
    QCOMPARE(points.last(), QPoint(0, 0));
}

QTEST_GUILESS_MAIN(TestSwfWriter)
#include "tst_swfwriter.moc"
