#pragma once

#include "movie/SwfStream.h"
#include "movie/media/SoundFormat.h"

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVector>

#include <initializer_list>
#include <optional>

// Appends SWF values: byte-aligned little-endian numbers and MSB-first bit fields. The mirror of
// SwfStream; every byte-aligned write first pads a partial byte with zero bits.
class SwfBitWriter
{
public:
    void writeUB(quint32 value, int bits);
    void writeSB(qint32 value, int bits);
    void writeFB(double value, int bits) { writeSB(toFixed(value), bits); }
    void writeFlag(bool on) { writeUB(on ? 1 : 0, 1); }
    void flush(); // pads the current byte with zero bits

    void writeU8(quint8 value);
    void writeU16(quint16 value);
    void writeU32(quint32 value);
    void writeS16(qint16 value) { writeU16(static_cast<quint16>(value)); }
    void writeS32(qint32 value) { writeU32(static_cast<quint32>(value)); }
    void writeFixed8(double value); // 8.8
    void writeFixed(double value); // 16.16
    void writeEncodedU32(quint32 value);
    void writeBytes(QByteArrayView bytes);
    void writeString(const QString &text); // UTF-8, NUL-terminated
    void writeRgb(const QColor &color);
    void writeRgba(const QColor &color);

    // Twips; x/y are Xmin/Ymin and Xmax = x + width, as SwfStream::readRect gives them.
    void writeRect(const QRect &twips);
    void writeRect(qint32 xMin, qint32 xMax, qint32 yMin, qint32 yMax);
    // Translation in twips; scale and skew as 16.16, each part only when it differs from identity.
    void writeMatrix(const QTransform &matrix);
    void writeColorTransform(const SwfColorTransform &cx, bool withAlpha);

    // Short form for payloads under 63 bytes unless longForm; bitmap tags always take the long
    // form.
    void writeTagHeader(quint16 code, qsizetype length, bool longForm = false);
    void writeTag(quint16 code, QByteArrayView payload, bool longForm = false);

    // Smallest widths that hold every value (0 when all are 0).
    static int signedBits(std::initializer_list<qint64> values);
    static int unsignedBits(std::initializer_list<quint64> values);
    static qint32 toFixed(double value); // 16.16, rounded
    static bool needsLongHeader(quint16 code);

    QByteArray data() const; // everything written, a partial byte padded
    qsizetype size() const { return m_bytes.size() + (m_bitCount > 0 ? 1 : 0); }

private:
    QByteArray m_bytes;
    quint8 m_bitBuffer = 0;
    int m_bitCount = 0; // bits used in m_bitBuffer
};

// A timeline under construction (the movie's own or a sprite's): control tags and frames.
class SwfTimelineWriter
{
public:
    struct Place
    {
        bool move = false;
        std::optional<quint16> characterId;
        std::optional<QTransform> matrix; // translation in twips
        std::optional<SwfColorTransform> colorTransform;
        std::optional<quint16> ratio;
        std::optional<QString> name;
        std::optional<quint16> clipDepth;
        // Event handlers of a sprite instance. The file's version sets how wide the event
        // flags are written: 16 bits up to SWF 5, 32 from SWF 6.
        struct ClipAction
        {
            quint32 events = 0;
            quint8 keyCode = 0; // with the KeyPress event
            QByteArray actions; // action records without the closing 0
        };
        QVector<ClipAction> clipActions;
        int swfVersion = 6;
    };

    void addTag(quint16 code, QByteArrayView payload = {}, bool longForm = false);
    void showFrame();
    int frameCount() const { return m_frames; }

    void placeObject(quint16 characterId, quint16 depth, const QTransform &matrix = {},
                     std::optional<SwfColorTransform> colorTransform = {});
    void placeObject2(quint16 depth, const Place &place);
    // A new object at a free depth; the matrix is always written.
    void placeObject2(quint16 depth, quint16 characterId, const QTransform &matrix = {},
                      std::optional<SwfColorTransform> colorTransform = {},
                      std::optional<quint16> ratio = {}, std::optional<QString> name = {},
                      std::optional<quint16> clipDepth = {});
    // Changes the object at depth (Move without a character).
    void moveObject2(quint16 depth, std::optional<QTransform> matrix,
                     std::optional<SwfColorTransform> colorTransform = {},
                     std::optional<quint16> ratio = {});
    void removeObject(quint16 characterId, quint16 depth);
    void removeObject2(quint16 depth);

    // Action records without the closing 0; doAction adds it.
    void doAction(const QByteArray &actionRecords);
    // DoInitAction (59) for the sprite `spriteId`; the closing 0 is added.
    void doInitAction(quint16 spriteId, const QByteArray &actionRecords);
    void stop() { doAction(actionStop()); }
    void play() { doAction(actionPlay()); }
    void gotoFrame(quint16 frame) { doAction(actionGotoFrame(frame)); }
    void frameLabel(const QString &name, bool namedAnchor = false);

    static QByteArray actionStop();
    static QByteArray actionPlay();
    static QByteArray actionNextFrame();
    static QByteArray actionPreviousFrame();
    static QByteArray actionGotoFrame(quint16 frame); // 0-based
    static QByteArray actionGotoLabel(const QString &label);
    static QByteArray actionSetTarget(const QString &target);
    static QByteArray actionRecord(quint8 code, QByteArrayView payload = {});

    // StartSound (15) with its sound info.
    void startSound(quint16 soundId, const SoundInfo &info = {});
    // SoundStreamHead2 (45): the timeline's stream; samplesPerFrame per channel.
    void soundStreamHead(const SoundFormat &format, quint16 samplesPerFrame,
                         qint16 latencySeek = 0);
    // SoundStreamBlock (19): this frame's coded samples, as they stand in the tag (an MP3
    // block starts with its sample count and seek samples).
    void soundStreamBlock(QByteArrayView data);
    // VideoFrame (61).
    void videoFrame(quint16 streamId, quint16 frameNum, QByteArrayView data);

    const QByteArray &tagBytes() const { return m_tags; } // without the closing End

private:
    QByteArray m_tags;
    int m_frames = 0;
};

// Builds whole movies in memory: header, definitions, the main timeline, optional compression.
class SwfWriter : public SwfTimelineWriter
{
public:
    enum class Compression { None, Zlib, Lzma };

    struct GradientStop
    {
        int ratio = 0; // 0..255
        QColor color;
    };

    struct Fill
    {
        enum Type : quint8 {
            Solid = 0x00,
            LinearGradient = 0x10,
            RadialGradient = 0x12,
            FocalGradient = 0x13,
            RepeatingBitmap = 0x40,
            ClippedBitmap = 0x41,
            HardRepeatingBitmap = 0x42,
            HardClippedBitmap = 0x43,
        };
        quint8 type = Solid;
        QColor color;
        QTransform matrix; // gradient square or bitmap pixels -> shape twips
        QVector<GradientStop> stops;
        quint8 spread = 0; // 0 pad, 1 reflect, 2 repeat
        quint8 interpolation = 0; // 0 RGB, 1 linear RGB
        double focalPoint = 0;
        quint16 bitmapId = 0xffff;

        static Fill solid(const QColor &color);
        static Fill linear(const QTransform &matrix, const QVector<GradientStop> &stops);
        static Fill radial(const QTransform &matrix, const QVector<GradientStop> &stops);
        static Fill focal(const QTransform &matrix, const QVector<GradientStop> &stops,
                          double focalPoint);
        static Fill bitmap(quint16 bitmapId, const QTransform &matrix, bool repeat = true,
                           bool smooth = true);
        // Maps the gradient square onto a rectangle in twips (horizontal gradient).
        static QTransform gradientBox(const QRectF &twips);
    };

    struct Line
    {
        Line(quint16 lineWidth = 20, const QColor &lineColor = Qt::black)
            : width(lineWidth)
            , color(lineColor)
        { }

        quint16 width = 20; // twips
        QColor color = Qt::black;
        // LINESTYLE2 (DefineShape4) only:
        quint8 startCap = 0, endCap = 0; // 0 round, 1 none, 2 square
        quint8 join = 0; // 0 round, 1 bevel, 2 miter
        double miterLimit = 3;
        bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
        std::optional<Fill> fill;

        static Line solid(quint16 width, const QColor &color);
    };

    // Style arrays plus shape records drawn with absolute coordinates in twips.
    class Shape
    {
    public:
        QVector<Fill> fills;
        QVector<Line> lines;

        Shape() = default;
        Shape(QVector<Fill> fillStyles, QVector<Line> lineStyles = {});

        // Style indices are 1-based into the current arrays, 0 = none.
        Shape &setFill0(int index);
        Shape &setFill1(int index);
        Shape &setLine(int index);
        Shape &moveTo(int x, int y);
        Shape &lineTo(int x, int y);
        Shape &curveTo(int controlX, int controlY, int x, int y);
        Shape &newStyles(QVector<Fill> fillStyles, QVector<Line> lineStyles = {}); // version >= 2
        // Closed outlines drawn with the current styles, starting with a move.
        Shape &rectangle(const QRect &twips);
        Shape &ellipse(const QRect &twips);

        QRect edgeBounds() const; // every point, control points included
        QRect bounds() const; // edge bounds grown by half the widest line
        // SHAPEWITHSTYLE (withStyles) or SHAPE; shapeVersion 1..4 picks colour and line forms.
        QByteArray encode(int shapeVersion, bool withStyles = true) const;

    private:
        struct Record
        {
            enum Kind { StyleChange, Straight, Curve } kind = StyleChange;
            std::optional<QPoint> moveTo;
            std::optional<int> fill0, fill1, line;
            bool newStyles = false;
            QVector<Fill> fills;
            QVector<Line> lines;
            QPoint control, anchor; // edges: absolute positions
            QPoint from;
        };
        Record &styleRecord(bool mergeable);
        void addStraight(QPoint from, QPoint to);
        void addCurve(QPoint from, QPoint control, QPoint to);

        QVector<Record> m_records;
        QPoint m_pen;
    };

    SwfWriter(int version, QSize stagePx, double fps);

    int version() const { return m_version; }
    void setFrameSize(const QRect &twips) { m_frameSize = twips; }
    void setHeaderFrameCount(quint16 count) { m_headerFrameCount = count; }
    void setFrameRateRaw(quint16 fixed8) { m_frameRate = fixed8; }
    void setEndTag(bool written) { m_endTag = written; } // false: leave the End tag out
    // Overrides FileLength in the header (tests of lying headers).
    void setDeclaredFileLength(quint32 length) { m_declaredLength = length; }

    void setBackground(const QColor &color);
    void fileAttributes(quint32 flags);
    // DefineShape (1), DefineShape2 (2), DefineShape3 (3) or DefineShape4 (4).
    void defineShape(quint16 id, const Shape &shape, int shapeVersion = 1,
                     std::optional<QRect> bounds = {}, bool windingRule = false);
    // One solid fill; DefineShape3 when the colour is translucent, otherwise DefineShape.
    void defineShapeRect(quint16 id, const QRectF &twips, const QColor &fill,
                         std::optional<Line> line = {});
    void defineShapeEllipse(quint16 id, const QRectF &twips, const QColor &fill);
    void defineSprite(quint16 id, const SwfTimelineWriter &sprite,
                      std::optional<quint16> headerFrameCount = {});
    // DefineSound (14); an MP3 sound's data starts with its seek samples.
    void defineSound(quint16 id, const SoundFormat &format, quint32 sampleCount,
                     QByteArrayView data);
    // DefineVideoStream (60); size in pixels, codec 2 to 6.
    void defineVideoStream(quint16 id, quint16 frames, QSize size, quint8 codec,
                           bool smoothing = false, quint8 deblocking = 0);

    QByteArray body() const; // everything after the 8-byte header, uncompressed
    QByteArray bytes(Compression compression = Compression::None) const;

    static QByteArray zlibCompress(QByteArrayView data);
    // ".lzma" (alone) form: 5 property bytes, 8 size bytes, payload.
    static QByteArray lzmaAloneCompress(QByteArrayView data);

private:
    int m_version;
    QRect m_frameSize;
    quint16 m_frameRate;
    std::optional<quint16> m_headerFrameCount;
    std::optional<quint32> m_declaredLength;
    bool m_endTag = true;
};
