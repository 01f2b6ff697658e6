/*
 * Checks SwfReader and SwfLoader against movies that SwfBuilder assembles in memory and, where a
 * corpus folder exists, against movie files with known contents. Reading turns the bytes into a
 * header, an uncompressed body, a flat list of tags, and frames that are ranges over that list.
 * SwfReader takes the whole input at once; SwfLoader takes chunks through feed(), then finish(),
 * and also reports progress and damage. Tests that need the damaged flag therefore use the loader.
 * Many expected numbers are positions in the tag list or the body, so changing the order of the
 * builder calls changes them.
 */
#include "SwfBuilder.h"
#include "TestPaths.h"

#include "movie/SwfReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using Compression = SwfBuilder::Compression;
// Lets Compression be used as a test data column, which Qt stores by metatype. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Compression)

namespace {

// The result names the data rows and is also the signature that header() expects in the file, so
// these strings are more than labels.
const char *name(Compression c)
{
    switch (c) {
    case Compression::None:
        return "FWS";
    case Compression::Zlib:
        return "CWS";
    case Compression::Lzma:
        return "ZWS";
    }
    return "?";
}

const Compression allCompressions[] = {Compression::None, Compression::Zlib, Compression::Lzma};

// A failed read only logs a warning and returns an empty movie. Callers that index into tags or
// frames compare a size first, so that a failure ends the test there.
SwfMovie readOrFail(const QByteArray &bytes)
{
    QString error;
    auto movie = SwfReader::read(bytes, &error);
    if (!movie)
        qWarning("read failed: %s", qPrintable(error));
    return movie ? std::move(*movie) : SwfMovie {};
}

// A frame holds no tags of its own, only a range of the movie's list, so it must be passed with
// the movie it came from. The ShowFrame that closes a frame is part of its range.
QVector<int> tagCodes(const SwfMovie &movie, const SwfFrame &frame)
{
    QVector<int> codes;
    for (int i = frame.firstTag; i < frame.firstTag + frame.tagCount; ++i)
        codes.append(movie.tags[i].code);
    return codes;
}

// A movie with a definition, two labelled frames and a sprite, long enough to cut anywhere.
SwfBuilder richMovie()
{
    SwfBuilder b(8, QSize(320, 240), 12);
    b.setBackground(QColor(0x12, 0x34, 0x56));
    b.defineShapeRect(1, QRectF(0, 0, 400, 400), Qt::green);
    // The sprite is defined but not placed; it is here so that mutatedInputNeverBreaksBounds has
    // nested tags to walk.
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1);
    sprite.showFrame();
    sprite.showFrame();
    b.defineSprite(2, sprite);
    for (int i = 0; i < 10; ++i) {
        // Only the first frame gets a label, which incrementalFeeding looks up at the end.
        if (i == 0)
            b.frameLabel("start");
        b.placeObject2(quint16(i + 1), 1, QTransform::fromTranslate(i * 100, 0));
        b.showFrame();
    }
    return b;
}

} // namespace

class TestReader : public QObject
{
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void framesFollowShowFrame();
    void timelineWithoutShowFrameHasOneFrame();
    void trailingTagsMakeNoFrame();
    void definitionsMapIds();
    void tagForms();
    void tagRunningPastEndIsDropped();
    void spriteTimeline();
    void spriteCutShort();
    void badInput_data();
    void badInput();
    void damagedButUsable_data();
    void damagedButUsable();
    void declaredLengthFarTooLarge_data();
    void declaredLengthFarTooLarge();
    void bodyIsCapped_data();
    void bodyIsCapped();
    void mutatedInputNeverBreaksBounds_data();
    void mutatedInputNeverBreaksBounds();
    void incrementalFeeding_data();
    void incrementalFeeding();
    void corpusAst_data();
    void corpusAst();
    void corpusReal_data();
    void corpusReal();
};

void TestReader::header_data()
{
    QTest::addColumn<Compression>("compression");
    QTest::addColumn<int>("version");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QColor>("background");
    struct Case
    {
        const char *tag;
        int version;
        QSize stage;
        double fps;
        int frames;
        QColor background;
    };
    const Case cases[] = {
        {"550x400 24fps", 10, {550, 400}, 24, 3, Qt::white},
        {"tiny 1fps", 6, {2, 2}, 1, 1, QColor(1, 2, 3)},
        {"wide fractional rate", 13, {1920, 200}, 29.97, 5, QColor(200, 100, 50)},
        {"zero rate", 17, {100, 100}, 0, 2, Qt::black},
        {"many frames", 9, {640, 480}, 60, 300, Qt::darkCyan},
    };
    // Every case runs under each compression: 3 x 5 = 15 rows, with the signature in the row name
    // to keep the names distinct.
    for (Compression c : allCompressions) {
        for (const Case &k : cases)
            QTest::addRow("%s %s", name(c), k.tag)
                << c << k.version << k.stage << k.fps << k.frames << k.background;
    }
}

void TestReader::header()
{
    QFETCH(Compression, compression);
    QFETCH(int, version);
    QFETCH(QSize, stage);
    QFETCH(double, fps);
    QFETCH(int, frames);
    QFETCH(QColor, background);
    SwfBuilder b(version, stage, fps);
    b.setBackground(background);
    b.defineShapeRect(1, QRectF(0, 0, 100, 100), Qt::red);
    b.placeObject2(1, 1);
    for (int i = 0; i < frames; ++i)
        b.showFrame();
    const QByteArray bytes = b.bytes(compression);

    QString error;
    const auto movie = SwfReader::read(bytes, &error);
    QVERIFY2(movie, qPrintable(error));
    QCOMPARE(movie->header.signature, QByteArray(name(compression)));
    QCOMPARE(movie->header.version, version);
    // The length field counts the uncompressed body plus the 8 bytes of the file header, whatever
    // the compression.
    QCOMPARE(movie->header.fileLength, quint32(b.body().size() + 8));
    // Frame sizes are stored in twentieths of a pixel, so a 550 wide stage reads back as 11000.
    QCOMPARE(movie->header.frameSize, QRect(0, 0, stage.width() * 20, stage.height() * 20));
    // The rate is stored in steps of 1/256, so 29.97 does not survive exactly: 29.97 * 256 =
    // 7672.32 is rounded to 7672 and reads back as 29.96875.
    QCOMPARE(movie->header.frameRate, std::round(fps * 256) / 256);
    QCOMPARE(movie->header.headerFrameCount, quint16(frames));
    QCOMPARE(movie->frames.size(), frames);
    QCOMPARE(movie->background, background);
    QCOMPARE(movie->body, b.body());
}

void TestReader::framesFollowShowFrame()
{
    SwfBuilder b(8, QSize(100, 100), 12);
    b.frameLabel("intro");
    b.defineShapeRect(1, QRectF(0, 0, 20, 20), Qt::red);
    b.placeObject2(1, 1);
    b.showFrame();
    b.showFrame(); // an empty frame
    b.frameLabel("end");
    b.frameLabel("second label of the same frame");
    b.removeObject2(1);
    b.stop();
    b.showFrame();
    b.setHeaderFrameCount(7); // the header lies; ShowFrame counts
    const SwfMovie movie = readOrFail(b.bytes());

    QCOMPARE(movie.header.headerFrameCount, quint16(7));
    QCOMPARE(movie.frames.size(), 3);
    // The tag codes are 43 FrameLabel, 2 DefineShape, 26 PlaceObject2, 28 RemoveObject2, 12
    // DoAction and 1 ShowFrame.
    QCOMPARE(tagCodes(movie, movie.frames[0]), (QVector<int> {43, 2, 26, 1}));
    QCOMPARE(tagCodes(movie, movie.frames[1]), (QVector<int> {1}));
    QCOMPARE(tagCodes(movie, movie.frames[2]), (QVector<int> {43, 43, 28, 12, 1}));
    QCOMPARE(movie.frames[0].label, QString("intro"));
    QCOMPARE(movie.frames[1].label, QString());
    // Of two labels in one frame the first is kept, though both tags stay in the list.
    QCOMPARE(movie.frames[2].label, QString("end"));
    // The last frame starts at tag 4 + 1 = 5, so this is tag 8, the action written by stop() after
    // two labels and a removal.
    const SwfTag &action = movie.tags[movie.frames[2].firstTag + 3];
    QCOMPARE(movie.payload(action).toByteArray(), QByteArray::fromHex("0700"));
}

void TestReader::timelineWithoutShowFrameHasOneFrame()
{
    SwfBuilder b(8, QSize(100, 100), 12);
    b.defineShapeRect(1, QRectF(0, 0, 20, 20), Qt::red);
    b.placeObject2(1, 1);
    const SwfMovie movie = readOrFail(b.bytes());
    QCOMPARE(movie.frames.size(), 1);
    // With no ShowFrame at all, the tags read so far are gathered into a single frame.
    QCOMPARE(tagCodes(movie, movie.frames[0]), (QVector<int> {2, 26}));

    // Even a movie without tags gets one frame with a tag count of 0, so a frame list is not empty
    // after a successful read.
    const SwfMovie empty = readOrFail(SwfBuilder(8, QSize(10, 10), 12).bytes());
    QCOMPARE(empty.tags.size(), 0);
    QCOMPARE(empty.frames.size(), 1);
    QCOMPARE(empty.frames[0].tagCount, 0);
}

void TestReader::trailingTagsMakeNoFrame()
{
    SwfBuilder b(8, QSize(100, 100), 12);
    b.defineShapeRect(1, QRectF(0, 0, 20, 20), Qt::red);
    b.placeObject2(1, 1);
    b.showFrame();
    b.removeObject2(1); // never shown: no ShowFrame follows
    const SwfMovie movie = readOrFail(b.bytes());
    QCOMPARE(movie.frames.size(), 1);
    // The shape, its placement, the ShowFrame and the removal. The End tag is not listed, and the
    // removal belongs to no frame, so the frames need not cover all tags.
    QCOMPARE(movie.tags.size(), 4); // still listed
    QCOMPARE(movie.tags.last().code, quint16(28));
}

void TestReader::definitionsMapIds()
{
    SwfBuilder b(8, QSize(100, 100), 12);
    b.defineShapeRect(5, QRectF(0, 0, 20, 20), Qt::red);
    b.addTag(13, QByteArray::fromHex("0500")); // DefineFontInfo names a font, defines nothing
    b.defineShapeRect(5, QRectF(0, 0, 40, 40), Qt::blue); // repeated id: the first counts
    b.defineSprite(9, SwfSpriteBuilder());
    b.addTag(36, QByteArray::fromHex("0700050100010000")); // DefineBitsLossless2, long form
    b.addTag(2, QByteArray::fromHex("08")); // too short to hold an id
    b.showFrame();
    const SwfMovie movie = readOrFail(b.bytes());
    // The size is compared too because value() also returns 0 for an id that is missing, which
    // would look like the first tag.
    QCOMPARE(movie.definitions.size(), 3);
    // The map leads from an id to a position in the tag list. The font info at 1 and the repeated
    // shape at 2 take up positions without adding entries, which puts the sprite at 3.
    QCOMPARE(movie.definitions.value(5), 0);
    QCOMPARE(movie.definitions.value(9), 3);
    // Ids are little-endian, so the leading bytes 07 00 are id 7.
    QCOMPARE(movie.definitions.value(7), 4);
    QVERIFY(SwfReader::isDefinitionTag(39));
    QVERIFY(!SwfReader::isDefinitionTag(13));
    QVERIFY(!SwfReader::isDefinitionTag(26));
}

void TestReader::tagForms()
{
    // Long headers on small tags, an empty unknown code and a large unknown tag are all skipped
    // by length.
    SwfBuilder b(8, QSize(100, 100), 12);
    // The last argument forces the long header, 2 bytes plus a 4-byte length, on a payload that
    // would fit the short form.
    b.addTag(9, QByteArray::fromHex("aabbcc"), true);
    b.addTag(526);
    b.addTag(1000, QByteArray(100000, 'z'));
    b.showFrame();
    const SwfMovie movie = readOrFail(b.bytes());
    QCOMPARE(movie.tags.size(), 4);
    QCOMPARE(movie.tags[0].code, quint16(9));
    // Offsets count from the start of the uncompressed body and point at the payload, past the tag
    // header. A 100 pixel side is 2000 units and needs 12 signed bits, so the RECT takes 5 + 4 *
    // 12 = 53 bits, or 7 bytes, and the offset is 17.
    QCOMPARE(movie.tags[0].offset, 7 + 4 + 6); // RECT, rate and count, long header
    QCOMPARE(movie.background, QColor(0xaa, 0xbb, 0xcc));
    QCOMPARE(movie.tags[1].code, quint16(526));
    QCOMPARE(movie.tags[1].length, 0);
    QCOMPARE(movie.tags[2].length, 100000);
    QCOMPARE(movie.frames.size(), 1);
}

void TestReader::tagRunningPastEndIsDropped()
{
    SwfBuilder b(8, QSize(100, 100), 12);
    b.showFrame();
    // An End tag would finish the movie, and the bytes appended below would be ignored instead of
    // being read as a tag.
    b.setEndTag(false);
    QByteArray bytes = b.bytes();
    bytes.append(QByteArray::fromHex("3f0affff0000")); // long tag claiming 64 KiB
    bytes.append("only a few bytes");
    SwfLoader loader;
    loader.feed(bytes);
    loader.finish();
    QVERIFY(!loader.failed());
    QVERIFY(loader.damaged());
    // Only the ShowFrame remains: a tag whose payload is incomplete is left out of the list rather
    // than shortened.
    QCOMPARE(loader.movie().tags.size(), 1);
    QCOMPARE(loader.movie().frames.size(), 1);
}

void TestReader::spriteTimeline()
{
    SwfBuilder b(8, QSize(100, 100), 12);
    b.defineShapeRect(1, QRectF(0, 0, 20, 20), Qt::red);
    SwfSpriteBuilder sprite;
    sprite.frameLabel("spin");
    sprite.placeObject2(1, 1);
    sprite.showFrame();
    sprite.moveObject2(1, QTransform::fromTranslate(40, 0));
    sprite.stop();
    sprite.showFrame();
    sprite.removeObject2(1); // after the last ShowFrame: no third frame
    // The 5 is written as the sprite's header frame count and disagrees on purpose with its two
    // ShowFrames; both numbers are checked below.
    b.defineSprite(2, sprite, 5);
    b.placeObject2(1, 2);
    b.showFrame();
    const SwfMovie movie = readOrFail(b.bytes(Compression::Zlib));

    const auto data = SwfReader::sprite(movie, 2);
    QVERIFY(data);
    QCOMPARE(data->id, quint16(2));
    QCOMPARE(data->headerFrameCount, quint16(5));
    QCOMPARE(data->frames.size(), 2);
    QCOMPARE(data->frames[0].label, QString("spin"));
    QCOMPARE(data->frames[0].tagCount, 3);
    // Tag positions in a sprite's frames count within the sprite's own list, unlike payload
    // offsets. Label, place and show are 0 to 2, so the second frame starts at 3.
    QCOMPARE(data->frames[1].firstTag, 3);
    QCOMPARE(data->frames[1].tagCount, 3);
    // The two frames cover 3 + 3 tags; the seventh is the removal after the last ShowFrame.
    QCOMPARE(data->tags.size(), 7);
    // Offsets point into the movie's body.
    const SwfTag &action = data->tags[4];
    QCOMPARE(action.code, quint16(12));
    QCOMPARE(movie.payload(action).toByteArray(), QByteArray::fromHex("0700"));
    const SwfTag &remove = data->tags[6];
    QCOMPARE(movie.payload(remove).toByteArray(), QByteArray::fromHex("0100"));

    QVERIFY(!SwfReader::sprite(movie, 1)); // a shape, not a sprite
    QVERIFY(!SwfReader::sprite(movie, 77)); // not defined
}

void TestReader::spriteCutShort()
{
    // The sprite's nested tag claims more bytes than the sprite holds: its timeline stops there,
    // and the movie around it is unharmed.
    SwfBitWriter nested;
    nested.writeU16(3); // id
    nested.writeU16(1); // frames
    nested.writeTag(1, {});
    // Claims 50 bytes where only the 5 of "short" follow.
    nested.writeTagHeader(26, 50);
    nested.writeBytes("short");
    SwfBuilder b(8, QSize(100, 100), 12);
    b.addTag(39, nested.data());
    b.addTag(39, QByteArray::fromHex("0400")); // too short for a frame count
    b.showFrame();
    b.showFrame();
    const SwfMovie movie = readOrFail(b.bytes());
    QCOMPARE(movie.frames.size(), 2);
    const auto data = SwfReader::parseSprite(movie, movie.tags[0]);
    QVERIFY(data);
    // The ShowFrame before the broken tag survives, so a sprite that is cut short is still
    // returned with what could be read.
    QCOMPARE(data->tags.size(), 1);
    QCOMPARE(data->frames.size(), 1);
    QVERIFY(!SwfReader::parseSprite(movie, movie.tags[1]));
    QVERIFY(!SwfReader::parseSprite(movie, movie.tags[2])); // ShowFrame
    // A tag made up by hand whose 50 bytes would run past the body: parseSprite has to check the
    // range itself and not rely on tags that came from the reader.
    SwfTag outside {39, movie.body.size() - 2, 50};
    QVERIFY(!SwfReader::parseSprite(movie, outside));
}

void TestReader::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes"); // written to a file unless null
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("message"); // a word the error must contain

    const QByteArray good = SwfBuilder::squareMovie(3).bytes();
    const QByteArray goodZlib = SwfBuilder::squareMovie(3).bytes(Compression::Zlib);
    const QByteArray goodLzma = SwfBuilder::squareMovie(3).bytes(Compression::Lzma);

    QTest::newRow("missing file") << QByteArray() << "nowhere.swf"
                                  << "does not exist";
    QTest::newRow("folder") << QByteArray() << "."
                            << "folder";
    // QByteArray("") is empty but not null, so badInput() writes a file of 0 bytes. The null
    // arrays above mean that no file is written.
    QTest::newRow("empty file") << QByteArray("") << "empty.swf"
                                << "empty";
    QTest::newRow("text file") << QByteArray("hello, this is text\n") << "a.swf"
                               << "not a SWF movie";
    QTest::newRow("png") << QByteArray::fromHex("89504e470d0a1a0a0000") << "a.swf"
                         << "not a SWF movie";
    QTest::newRow("signature only") << QByteArray("FWS") << "a.swf"
                                    << "cut short";
    QTest::newRow("file header only") << good.left(8) << "a.swf"
                                      << "cut short";
    // The 8 byte file header and 3 bytes of the RECT. For this 550 x 400 stage the RECT takes 5 +
    // 4 * 15 = 65 bits, so 9 bytes.
    QTest::newRow("half a frame rect") << good.left(11) << "a.swf"
                                       << "cut short";
    // 8 + 9 bytes hold the file header and the RECT; the 18th is half of the frame rate.
    QTest::newRow("no frame count") << good.left(18) << "a.swf"
                                    << "cut short";
    // In a ZWS file a 4-byte compressed length follows the first 8 bytes, so the cut at 12 falls
    // just before the LZMA properties.
    QTest::newRow("zws header cut") << goodLzma.left(12) << "a.swf"
                                    << "cut short";
    QByteArray corruptZlib = goodZlib.left(8) + QByteArray(40, '\xee');
    QTest::newRow("corrupt zlib") << corruptZlib << "a.swf"
                                  << "corrupt";
    QByteArray corruptLzma = goodLzma;
    // The properties byte packs three small numbers and is valid only below 9 * 5 * 5 = 225.
    corruptLzma[12] = char(0xff); // impossible lc/lp/pb properties
    QTest::newRow("corrupt lzma properties") << corruptLzma << "a.swf"
                                             << "corrupt";
    // Two bytes cover only the zlib stream header, so no output exists yet. Input that merely ends
    // is reported as cut short, not as corrupt.
    QTest::newRow("zlib cut inside header") << goodZlib.left(10) << "a.swf"
                                            << "cut short";
}

void TestReader::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // For the "." row this path is the temporary folder itself, and for "nowhere.swf" a name that
    // nothing has created.
    QString path = QDir(dir.path()).filePath(fileName);
    if (!bytes.isNull())
        path = SwfBuilder::saveBytes(dir.path(), fileName, bytes);
    QString error;
    const auto movie = SwfReader::readFile(path, &error);
    QVERIFY(!movie);
    QVERIFY2(error.contains(message, Qt::CaseInsensitive), qPrintable(error));

    if (!bytes.isNull()) { // the same from memory
        QString memoryError;
        QVERIFY(!SwfReader::read(bytes, &memoryError));
        // Reading from memory must give the very same text, so the messages for bad contents
        // cannot mention the file path.
        QCOMPARE(memoryError, error);
    }
}

void TestReader::damagedButUsable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("damaged");

    SwfBuilder ten = SwfBuilder::squareMovie(10);
    const QByteArray plain = ten.bytes();
    // Each ShowFrame is 2 bytes, then End: cut inside the 8th ShowFrame.
    QTest::newRow("truncated body") << plain.left(plain.size() - 7) << 7 << true;
    // The last 6 bytes are End and two ShowFrames, so 8 whole frames remain. A cut exactly between
    // tags leaves no partial tag and does not count as damage.
    QTest::newRow("cut between tags") << plain.left(plain.size() - 6) << 8 << false;
    QTest::newRow("no End tag") << plain.left(plain.size() - 2) << 10 << false;
    // The header ends at 8 + 9 + 4 = 21, so 3 bytes of the first tag are left. Nothing is listed,
    // yet the movie still has its one frame.
    QTest::newRow("cut inside the first tag") << plain.left(24) << 1 << true;
    QTest::newRow("garbage after End") << plain + QByteArray(100, 'x') << 10 << false;

    const QByteArray zlib = ten.bytes(Compression::Zlib);
    // How many frames can be recovered from a cut compressed stream depends on the compressor,
    // hence -1 instead of a number.
    QTest::newRow("truncated zlib") << zlib.left(zlib.size() - 10) << -1 << true;
    QByteArray brokenZlib = zlib;
    // XOR with a nonzero value changes each of these bytes for certain, whatever the stream holds
    // there.
    for (qsizetype i = zlib.size() - 12; i < zlib.size(); ++i)
        brokenZlib[i] = char(brokenZlib[i] ^ 0x5a);
    QTest::newRow("zlib broken near the end") << brokenZlib << -1 << true;
    const QByteArray lzma = ten.bytes(Compression::Lzma);
    QTest::newRow("truncated lzma") << lzma.left(lzma.size() - 10) << -1 << true;
}

void TestReader::damagedButUsable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, frames); // -1: some, fewer than the whole movie's 10
    QFETCH(bool, damaged);
    SwfLoader loader;
    loader.feed(bytes);
    loader.finish();
    QVERIFY2(!loader.failed(), qPrintable(loader.error()));
    QCOMPARE(loader.damaged(), damaged);
    // finish() completes the movie even when data was lost, and progress then reads 100; damaged()
    // is what tells the difference.
    QVERIFY(loader.isComplete());
    QCOMPARE(loader.percentLoaded(), 100);
    if (frames >= 0)
        QCOMPARE(loader.framesLoaded(), frames);
    else
        QVERIFY(loader.framesLoaded() >= 1 && loader.framesLoaded() <= 10);
    // The stage must come through intact in all rows, since each cut lies behind the movie header.
    QCOMPARE(loader.movie().header.frameSize, QRect(0, 0, 11000, 8000));
}

void TestReader::declaredLengthFarTooLarge_data()
{
    QTest::addColumn<Compression>("compression");
    for (Compression c : allCompressions)
        QTest::newRow(name(c)) << c;
}

void TestReader::declaredLengthFarTooLarge()
{
    QFETCH(Compression, compression);
    SwfBuilder b = SwfBuilder::squareMovie(4);
    // The claimed length must serve neither as the amount to wait for nor as the amount to
    // allocate.
    b.setDeclaredFileLength(0xfffffff0u);
    SwfLoader loader;
    loader.feed(b.bytes(compression));
    loader.finish();
    QVERIFY2(!loader.failed(), qPrintable(loader.error()));
    QCOMPARE(loader.framesLoaded(), 4);
    QCOMPARE(loader.movie().body, b.body());
    // Nothing was reserved for the claimed 4 GiB.
    QVERIFY(loader.movie().body.capacity() <= qsizetype(2) << 20);
}

void TestReader::bodyIsCapped_data()
{
    QTest::addColumn<Compression>("compression");
    for (Compression c : allCompressions)
        QTest::newRow(name(c)) << c;
}

void TestReader::bodyIsCapped()
{
    // 8 MiB of zeros compress to almost nothing; the loader stops at its cap.
    QFETCH(Compression, compression);
    // The first frame lies well below the cap and the large tag crosses it, so one frame remains
    // and the second ShowFrame is not reached. For the uncompressed row the input itself is over
    // the cap.
    SwfBuilder b(8, QSize(100, 100), 12);
    b.showFrame();
    b.addTag(1000, QByteArray(8 << 20, '\0'));
    b.showFrame();
    const qsizetype cap = qsizetype(1) << 20;
    SwfLoader loader(cap);
    loader.feed(b.bytes(compression));
    loader.finish();
    QVERIFY(!loader.failed());
    QVERIFY(loader.damaged());
    QVERIFY(loader.movie().body.size() <= cap);
    QCOMPARE(loader.framesLoaded(), 1);
}

void TestReader::mutatedInputNeverBreaksBounds_data()
{
    QTest::addColumn<Compression>("compression");
    for (Compression c : allCompressions)
        QTest::newRow(name(c)) << c;
}

void TestReader::mutatedInputNeverBreaksBounds()
{
    // Flipped bytes and cuts anywhere: the reader either refuses with a message or gives a
    // movie whose every tag, frame and sprite stays inside what was read.
    QFETCH(Compression, compression);
    const QByteArray original = richMovie().bytes(compression);
    // A fixed seed makes all runs use the same mutations, so a failing round can be repeated.
    quint32 seed = 2024;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after a short period, so they are dropped before
        // the modulo is taken.
        return seed >> 8;
    };
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = original;
        const int flips = 1 + int(next() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[qsizetype(next() % quint32(bytes.size()))] = char(next());
        // Rounds 0, 3, 6 and so on are also cut, possibly down to 0 bytes, so that damage and
        // truncation are tried together.
        if (round % 3 == 0)
            bytes.truncate(qsizetype(next() % quint32(bytes.size())));
        QString error;
        // The cap of 1 MiB bounds what a mutated compressed stream can expand to in each of the
        // 400 rounds.
        const auto movie = SwfReader::read(bytes, &error, qsizetype(1) << 20);
        if (!movie) {
            QVERIFY(!error.isEmpty());
            continue;
        }
        QVERIFY(movie->body.size() <= qsizetype(1) << 20);
        QVERIFY(!movie->frames.isEmpty());
        for (const SwfTag &tag : movie->tags) {
            QVERIFY(tag.offset >= 0 && tag.length >= 0);
            QVERIFY(tag.offset + tag.length <= movie->body.size());
            if (tag.code != 39)
                continue;
            // A refused sprite is a valid outcome here; only the nested tags of an accepted one
            // must lie within the payload of their parent.
            if (const auto sprite = SwfReader::parseSprite(*movie, tag)) {
                for (const SwfTag &nested : sprite->tags)
                    QVERIFY(nested.offset >= tag.offset &&
                            nested.offset + nested.length <= tag.offset + tag.length);
            }
        }
        int covered = 0;
        for (const SwfFrame &frame : movie->frames) {
            // Frames must follow one another without gap or overlap: each starts where the tag
            // counts before it add up to.
            QCOMPARE(frame.firstTag, covered);
            covered += frame.tagCount;
        }
        // Not an equality, because tags after the last ShowFrame belong to no frame.
        QVERIFY(covered <= movie->tags.size());
    }
}

void TestReader::incrementalFeeding_data()
{
    QTest::addColumn<Compression>("compression");
    QTest::addColumn<int>("chunk");
    for (Compression c : allCompressions) {
        QTest::addRow("%s byte by byte", name(c)) << c << 1;
        QTest::addRow("%s 7 bytes", name(c)) << c << 7;
        QTest::addRow("%s 1000 bytes", name(c)) << c << 1000;
    }
}

void TestReader::incrementalFeeding()
{
    QFETCH(Compression, compression);
    QFETCH(int, chunk);
    SwfBuilder b = richMovie();
    // Enough incompressible bytes that compressed data too arrives over many chunks.
    QByteArray noise(3000, Qt::Uninitialized);
    quint32 seed = 12345;
    for (char &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    // Ten frames precede the noise and one follows it, so a loader that decodes as input arrives
    // passes through a state with some but not all frames.
    b.addTag(1000, noise);
    b.showFrame();
    const QByteArray bytes = b.bytes(compression);
    // The same bytes read in one go serve as the reference for the result of the chunked load.
    const SwfMovie whole = readOrFail(bytes);

    SwfLoader loader;
    int lastFrames = 0, lastPercent = 0;
    bool sawPartial = false;
    for (qsizetype pos = 0; pos < bytes.size(); pos += chunk) {
        // The last chunk is usually shorter, and sliced() must not be asked for more than is left.
        loader.feed(
            QByteArrayView(bytes).sliced(pos, std::min<qsizetype>(chunk, bytes.size() - pos)));
        QVERIFY(!loader.failed());
        // Frames and percentage may stand still between chunks but must not go back, as a display
        // of progress would rely on that.
        QVERIFY(loader.framesLoaded() >= lastFrames);
        QVERIFY(loader.percentLoaded() >= lastPercent);
        // 100 is kept for a completed load, so rounding up near the end would fail here.
        if (!loader.isComplete())
            QVERIFY(loader.percentLoaded() < 100);
        // Stays false for a loader that decodes nothing until the input ends, which the check
        // after the loop turns into a failure.
        sawPartial |= loader.framesLoaded() > 0 && loader.framesLoaded() < whole.frames.size();
        lastFrames = loader.framesLoaded();
        lastPercent = loader.percentLoaded();
        // Counts the raw bytes fed in, compressed or not, whereas bytesLoaded() below is compared
        // with the uncompressed file length.
        QCOMPARE(loader.inputBytes(), std::min<qsizetype>(pos + chunk, bytes.size()));
    }
    QVERIFY(sawPartial);
    QVERIFY(loader.isComplete()); // the End tag completes it without finish()
    loader.finish();
    QCOMPARE(loader.percentLoaded(), 100);
    QCOMPARE(loader.bytesLoaded(), qint64(whole.header.fileLength));
    QCOMPARE(loader.bytesTotal(), qint64(whole.header.fileLength));
    // Taken last, after the loader has answered all questions about its progress.
    const SwfMovie movie = loader.takeMovie();
    QCOMPARE(movie.body, whole.body);
    QCOMPARE(movie.tags.size(), whole.tags.size());
    QCOMPARE(movie.frames.size(), whole.frames.size());
    QCOMPARE(movie.definitions, whole.definitions);
    QCOMPARE(movie.background, whole.background);
    QCOMPARE(movie.frames.first().label, QString("start"));
}

void TestReader::corpusAst_data()
{
    QTest::addColumn<QString>("movie");
    QTest::addColumn<QString>("ast");
    const QString dir = TestPaths::corpusDir();
    if (dir.isEmpty()) // QDir("") is the working folder, which always exists
        QSKIP("the corpus folder is absent");
    const QDir root(dir);
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString movie = root.filePath(entry + "/main.swf");
        const QString ast = root.filePath(entry + "/ast.json");
        // An entry without both files gives no row and is not reported as a failure.
        if (QFile::exists(movie) && QFile::exists(ast))
            QTest::newRow(qPrintable(entry)) << movie << ast;
    }
}

void TestReader::corpusAst()
{
    QFETCH(QString, movie);
    QFETCH(QString, ast);
    QFile astFile(ast);
    QVERIFY(astFile.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(astFile.readAll()).object();
    const QJsonObject header = root["header"].toObject();
    const QJsonObject size = header["frame_size"].toObject();
    const QJsonArray tags = root["tags"].toArray();

    QString error;
    const auto swf = SwfReader::readFile(movie, &error);
    QVERIFY2(swf, qPrintable(error));
    QCOMPARE(swf->header.version, header["swf_version"].toInt());
    QCOMPARE(swf->header.headerFrameCount, quint16(header["frame_count"].toInt()));
    // The listing keeps the rate as a whole number of 1/256 steps, so 24 frames per second is 6144
    // there.
    QCOMPARE(qRound(swf->header.frameRate * 256), header["frame_rate"].toInt());
    // The listing gives the edges, while QRect takes a width and a height. Its two-point
    // constructor would be off by one, since it counts the bottom-right point as inside.
    const int xMin = size["x_min"].toInt(), yMin = size["y_min"].toInt();
    QCOMPARE(swf->header.frameSize,
             QRect(xMin, yMin, size["x_max"].toInt() - xMin, size["y_max"].toInt() - yMin));
    QCOMPARE(swf->tags.size(), tags.size());
    int showFrames = 0;
    for (const QJsonValue &tag : tags) {
        const QJsonObject t = tag.toObject();
        if (t["type"] == "ShowFrame")
            ++showFrames;
        if (t["type"] == "SetBackgroundColor") {
            const QJsonObject c = t["color"].toObject();
            QCOMPARE(swf->background, QColor(c["r"].toInt(), c["g"].toInt(), c["b"].toInt()));
        }
    }
    // A movie without ShowFrame still has one frame, hence the lower bound of 1.
    QCOMPARE(swf->frames.size(), std::max(showFrames, 1));
}

void TestReader::corpusReal_data()
{
    QTest::addColumn<QString>("movie");
    QTest::addColumn<QStringList>("rows"); // every INDEX.md row for this file name
    const QString index = TestPaths::corpusDir() + "/real/INDEX.md";
    QFile file(index);
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("the corpus folder is absent");
    // One file name may stand in several table rows, so the rows are collected in a list per name
    // and corpusReal() accepts a match with any of them.
    QMap<QString, QStringList> rows;
    // Matches table lines whose first cell is a .swf name in backticks; the second group is the
    // rest of the line, starting with the source cell.
    const QRegularExpression row(R"(^\|\s*`([^`]+\.swf)`\s*\|(.*)$)");
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        const auto match = row.match(line.trimmed());
        if (match.hasMatch())
            rows[match.captured(1)].append(match.captured(2));
    }
    // Guards against a change of the table layout that would make the pattern match little or
    // nothing and let the test pass with no rows.
    QVERIFY(rows.size() >= 30);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const QString path = TestPaths::corpusDir() + "/real/" + it.key();
        if (QFile::exists(path))
            QTest::newRow(qPrintable(it.key())) << path << it.value();
    }
}

void TestReader::corpusReal()
{
    QFETCH(QString, movie);
    QFETCH(QStringList, rows);
    QString error;
    const auto swf = SwfReader::readFile(movie, &error);
    QVERIFY2(swf, qPrintable(error));
    const SwfHeader &h = swf->header;
    // Joins the values in the order of the table columns so that one string comparison covers them
    // all. The stage is divided by 20 to get pixels.
    const QString found = QStringLiteral("%1 %2 %3x%4 %5 %6 %7")
                              .arg(h.version)
                              .arg(QString::fromLatin1(h.signature))
                              .arg(h.frameSize.width() / 20)
                              .arg(h.frameSize.height() / 20)
                              .arg(h.frameRate)
                              .arg(h.headerFrameCount)
                              .arg(swf->frames.size());
    QStringList expected;
    for (const QString &rest : rows) {
        // source | ver | sig | stage | fps | frames | ShowFrames | features
        const QStringList cells = rest.split('|');
        // Cell 0 is the source and cells 1 to 6 are used, so at least 7 must exist before they are
        // indexed.
        QVERIFY(cells.size() >= 7);
        QStringList values;
        for (int i = 1; i <= 6; ++i)
            values.append(cells[i].trimmed());
        // Entry 3 is the rate. Converting it to a number and back gives it the format that arg()
        // uses for a double, so a listed 24.00 becomes 24 and matches.
        values[3] = QString::number(values[3].toDouble());
        expected.append(values.join(' '));
    }
    QVERIFY2(expected.contains(found),
             qPrintable(QString("read %1, listed %2").arg(found, expected.join(" or "))));

    // Authored movies are whole, and every sprite's ShowFrames match its own header.
    QFile file(movie);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is read a second time through the loader, because the movie returned by readFile()
    // carries no damaged flag here.
    SwfLoader loader;
    loader.feed(file.readAll());
    loader.finish();
    QVERIFY2(!loader.damaged(), qPrintable(loader.warning()));
    for (const SwfTag &tag : swf->tags) {
        if (tag.code != 39)
            continue;
        const auto sprite = SwfReader::parseSprite(*swf, tag);
        QVERIFY(sprite);
        // A sprite whose header says 0 frames is still given one, hence the maximum.
        QCOMPARE(sprite->frames.size(), std::max<int>(1, sprite->headerFrameCount));
    }
}

// Starts without a GUI application object, so the tests need no display.
QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
