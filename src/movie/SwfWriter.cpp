/*
 * Builds SWF movies in memory, from single bits up to a whole, optionally compressed file.
 * SwfBitWriter packs values into bytes, and the timeline methods use it to form tag payloads that
 * addTag() appends in call order. Shape collects style changes and edges in absolute coordinates,
 * and encode() later turns them into relative bit-packed records. SwfWriter's definitions pass
 * through addTag() too; body() then puts the movie header before the collected tags and bytes()
 * adds the file header and compression. Since tags are stored as they are added, the caller
 * decides their order, such as a definition before its placement.
 */
#include "movie/SwfWriter.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Counts the bits up to the highest one set: 0 gives 0, 5 (binary 101) gives 3.
int bitLength(quint64 value)
{
    int n = 0;
    while (value) {
        ++n;
        value >>= 1;
    }
    return n;
}

// Signed 8.8 fixed point: 1.5 becomes 384, stored as 0x0180. Values outside -128 to just under 128
// are clamped, since wrapping would flip their sign.
quint16 toFixed8(double value)
{
    const long v = std::lround(value * 256.0);
    return static_cast<quint16>(static_cast<qint16>(std::clamp<long>(v, -32768, 32767)));
}

// The default branch serves version 4; defineShape() clamps the version to 1..4 before it calls
// this.
int tagCodeForShapeVersion(int shapeVersion)
{
    switch (shapeVersion) {
    case 1:
        return 2;
    case 2:
        return 22;
    case 3:
        return 32;
    default:
        return 83;
    }
}

// Colours carry alpha only from shape version 3 on. With version 1 or 2 the alpha is dropped
// silently, which is why the shape helpers below switch to version 3 for translucent colours.
void writeColor(SwfBitWriter &w, const QColor &color, int shapeVersion)
{
    if (shapeVersion >= 3)
        w.writeRgba(color);
    else
        w.writeRgb(color);
}

void writeFill(SwfBitWriter &w, const SwfWriter::Fill &fill, int shapeVersion)
{
    using Fill = SwfWriter::Fill;
    w.writeU8(fill.type);
    switch (fill.type) {
    case Fill::Solid:
        writeColor(w, fill.color, shapeVersion);
        break;
    case Fill::LinearGradient:
    case Fill::RadialGradient:
    case Fill::FocalGradient: {
        w.writeMatrix(fill.matrix);
        // The stop count has a 4-bit field, so stops after the fifteenth are left out. Together
        // with the two 2-bit fields it fills exactly one byte.
        const int count = std::min<int>(fill.stops.size(), 15);
        w.writeUB(fill.spread, 2);
        w.writeUB(fill.interpolation, 2);
        w.writeUB(static_cast<quint32>(count), 4);
        for (int i = 0; i < count; ++i) {
            w.writeU8(static_cast<quint8>(std::clamp(fill.stops[i].ratio, 0, 255)));
            writeColor(w, fill.stops[i].color, shapeVersion);
        }
        // The focal point follows the stops and exists only for this type; a reader of the other
        // gradients would take it for the next style.
        if (fill.type == Fill::FocalGradient)
            w.writeU16(toFixed8(fill.focalPoint));
        break;
    }
    // Any type not listed above is written as a bitmap fill, so a new kind of fill needs its own
    // case.
    default: // bitmaps
        w.writeU16(fill.bitmapId);
        w.writeMatrix(fill.matrix);
        break;
    }
}

void writeStyleCount(SwfBitWriter &w, qsizetype count, bool extendedAllowed)
{
    // 0xff marks a 16-bit count that follows, so 255 itself already needs the long form. A count
    // of 300 is written as 0xff 0x2c 0x01.
    if (extendedAllowed && count >= 0xff) {
        w.writeU8(0xff);
        w.writeU16(static_cast<quint16>(std::min<qsizetype>(count, 0xffff)));
    } else {
        w.writeU8(static_cast<quint8>(std::min<qsizetype>(count, 0xff)));
    }
}

void writeStyles(SwfBitWriter &w, const QVector<SwfWriter::Fill> &fills,
                 const QVector<SwfWriter::Line> &lines, int shapeVersion)
{
    writeStyleCount(w, fills.size(), shapeVersion >= 2);
    for (const auto &fill : fills)
        writeFill(w, fill, shapeVersion);
    writeStyleCount(w, lines.size(), true);
    for (const auto &line : lines) {
        w.writeU16(line.width);
        // Before version 4 a line style is just its width and colour; the caps, joins and flags
        // below have no place in it.
        if (shapeVersion < 4) {
            writeColor(w, line.color, shapeVersion);
            continue;
        }
        // The fields from here to the end cap add up to 16 bits, with five reserved zero bits
        // among them, so what follows starts on a byte boundary.
        w.writeUB(line.startCap, 2);
        w.writeUB(line.join, 2);
        w.writeFlag(line.fill.has_value());
        w.writeFlag(line.noHScale);
        w.writeFlag(line.noVScale);
        w.writeFlag(line.pixelHinting);
        w.writeUB(0, 5);
        w.writeFlag(line.noClose);
        w.writeUB(line.endCap, 2);
        // The miter limit is present only for join value 2, matching what a reader expects after
        // these flags.
        if (line.join == 2)
            w.writeU16(toFixed8(line.miterLimit));
        // The fill flag written above tells the reader which of the two follows: a full fill style
        // or a plain RGBA colour.
        if (line.fill)
            writeFill(w, *line.fill, shapeVersion);
        else
            w.writeRgba(line.color);
    }
}

// Style indices start at 1 and 0 means no style, so the width must hold the count itself: 4 styles
// need 3 bits for 0..4. The cap is 15 because the width is stored in 4 bits.
int styleBits(qsizetype count)
{
    return std::min(15, bitLength(static_cast<quint64>(std::max<qsizetype>(count, 0))));
}

} // namespace

// ---- SwfBitWriter ----

void SwfBitWriter::writeUB(quint32 value, int bits)
{
    // Bits go in from the highest down, filling each byte from its top: 5 in 3 bits leaves 0xA0
    // pending with three bits used. A width of 0 writes nothing, and the width must not exceed 32.
    for (int i = bits - 1; i >= 0; --i) {
        const quint8 bit = (value >> i) & 1u;
        m_bitBuffer = static_cast<quint8>(m_bitBuffer | (bit << (7 - m_bitCount)));
        if (++m_bitCount == 8) {
            m_bytes.append(static_cast<char>(m_bitBuffer));
            m_bitBuffer = 0;
            m_bitCount = 0;
        }
    }
}

void SwfBitWriter::writeSB(qint32 value, int bits)
{
    if (bits <= 0)
        return;
    // Width 32 is handled apart because shifting a 32-bit value by 32 is undefined. For -2 in 5
    // bits the mask keeps 0x1e, which SwfStream::readSB() turns back into -2.
    const quint32 mask = bits >= 32 ? 0xffffffffu : ((1u << bits) - 1u);
    writeUB(static_cast<quint32>(value) & mask, bits);
}

// Pads the pending byte with zero bits. On a byte boundary it does nothing, so repeated calls add
// no bytes.
void SwfBitWriter::flush()
{
    if (m_bitCount > 0) {
        m_bytes.append(static_cast<char>(m_bitBuffer));
        m_bitBuffer = 0;
        m_bitCount = 0;
    }
}

void SwfBitWriter::writeU8(quint8 value)
{
    // Wider integers, strings and colours are built on this method or writeBytes(), so this flush
    // is what aligns them after bit fields.
    flush();
    m_bytes.append(static_cast<char>(value));
}

void SwfBitWriter::writeU16(quint16 value)
{
    // The low byte goes first: 0x1234 is stored as 0x34 0x12.
    writeU8(value & 0xff);
    writeU8(value >> 8);
}

void SwfBitWriter::writeU32(quint32 value)
{
    writeU16(value & 0xffff);
    writeU16(value >> 16);
}

void SwfBitWriter::writeFixed8(double value)
{
    writeU16(toFixed8(value));
}

void SwfBitWriter::writeFixed(double value)
{
    writeS32(toFixed(value));
}

void SwfBitWriter::writeEncodedU32(quint32 value)
{
    // The loop body runs before the test so that 0 still produces one byte. For 300 the first byte
    // is 0x2c with the continuation bit, 0xAC, and the second is 0x02.
    do {
        quint8 byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        writeU8(byte);
    } while (value);
}

void SwfBitWriter::writeBytes(QByteArrayView bytes)
{
    flush();
    m_bytes.append(bytes);
}

// Text is written as UTF-8 whatever the movie version; SwfStream::readString() decodes it that way
// from version 6 on. A NUL inside the text would end the string early for a reader.
void SwfBitWriter::writeString(const QString &text)
{
    writeBytes(text.toUtf8());
    writeU8(0);
}

void SwfBitWriter::writeRgb(const QColor &color)
{
    writeU8(static_cast<quint8>(color.red()));
    writeU8(static_cast<quint8>(color.green()));
    writeU8(static_cast<quint8>(color.blue()));
}

void SwfBitWriter::writeRgba(const QColor &color)
{
    writeRgb(color);
    writeU8(static_cast<quint8>(color.alpha()));
}

void SwfBitWriter::writeRect(const QRect &twips)
{
    // The far edges are x + width and y + height because QRect::right() and bottom() lie one unit
    // short of them.
    writeRect(twips.x(), twips.x() + twips.width(), twips.y(), twips.y() + twips.height());
}

void SwfBitWriter::writeRect(qint32 xMin, qint32 xMax, qint32 yMin, qint32 yMax)
{
    flush();
    // All four values share the width of the widest. For 0, 11000, 0, 8000 that is 15 bits, so the
    // rectangle takes 5 + 4 * 15 = 65 bits, padded to 9 bytes.
    const int bits = signedBits({xMin, xMax, yMin, yMax});
    writeUB(static_cast<quint32>(bits), 5);
    writeSB(xMin, bits);
    writeSB(xMax, bits);
    writeSB(yMin, bits);
    writeSB(yMax, bits);
    flush();
}

void SwfBitWriter::writeMatrix(const QTransform &matrix)
{
    flush();
    const qint32 scaleX = toFixed(matrix.m11());
    const qint32 scaleY = toFixed(matrix.m22());
    // 65536 is 1.0 in 16.16. When both scales are 1 the pair is left out and the reader assumes 1.
    // An identity matrix thus shrinks to two clear flags and a zero width, a single zero byte.
    const bool hasScale = scaleX != 65536 || scaleY != 65536;
    writeFlag(hasScale);
    if (hasScale) {
        const int bits = signedBits({scaleX, scaleY});
        writeUB(static_cast<quint32>(bits), 5);
        writeSB(scaleX, bits);
        writeSB(scaleY, bits);
    }
    // m12 is written before m21, the order in which SwfStream::readMatrix() takes them; swapping
    // them would mirror the rotation.
    const qint32 rotate0 = toFixed(matrix.m12());
    const qint32 rotate1 = toFixed(matrix.m21());
    const bool hasRotate = rotate0 != 0 || rotate1 != 0;
    writeFlag(hasRotate);
    if (hasRotate) {
        const int bits = signedBits({rotate0, rotate1});
        writeUB(static_cast<quint32>(bits), 5);
        writeSB(rotate0, bits);
        writeSB(rotate1, bits);
    }
    const auto clampTwips = [](double v) {
        return static_cast<qint32>(std::clamp<double>(std::round(v), -(1 << 30), (1 << 30)));
    };
    const qint32 tx = clampTwips(matrix.dx());
    const qint32 ty = clampTwips(matrix.dy());
    // The translation has no presence flag, so its width is written even when both values are 0
    // and no value bits follow.
    const int bits = signedBits({tx, ty});
    writeUB(static_cast<quint32>(bits), 5);
    writeSB(tx, bits);
    writeSB(ty, bits);
    flush();
}

void SwfBitWriter::writeColorTransform(const SwfColorTransform &cx, bool withAlpha)
{
    flush();
    QVector<qint32> mult {cx.redMult, cx.greenMult, cx.blueMult};
    QVector<qint32> add {cx.redAdd, cx.greenAdd, cx.blueAdd};
    if (withAlpha) {
        mult.append(cx.alphaMult);
        add.append(cx.alphaAdd);
    }
    // A group of values equal to the defaults, 256 for multipliers and 0 for adds, is left out.
    // Alpha takes part in this test only when it is to be written.
    const bool hasMult = std::any_of(mult.begin(), mult.end(), [](qint32 v) { return v != 256; });
    const bool hasAdd = std::any_of(add.begin(), add.end(), [](qint32 v) { return v != 0; });
    int bits = 0;
    // Both groups share one width, but only a group that is written may widen it. Otherwise unused
    // multipliers of 256 would force 10 bits on small add values.
    const auto widen = [&bits](const QVector<qint32> &values) {
        for (qint32 v : values)
            bits = std::max(bits, signedBits({v}));
    };
    if (hasMult)
        widen(mult);
    if (hasAdd)
        widen(add);
    bits = std::min(bits, 15);
    writeFlag(hasAdd);
    writeFlag(hasMult);
    writeUB(static_cast<quint32>(bits), 4);
    // Multipliers come before adds although their flags were written the other way round;
    // SwfColorTransform::read() relies on this order.
    if (hasMult) {
        for (qint32 v : mult)
            writeSB(v, bits);
    }
    if (hasAdd) {
        for (qint32 v : add)
            writeSB(v, bits);
    }
    flush();
}

// Tags with these codes get the 32-bit length however short their payload is.
bool SwfBitWriter::needsLongHeader(quint16 code)
{
    switch (code) {
    case 6:
    case 20:
    case 21:
    case 35:
    case 36:
    case 90:
        return true;
    default:
        return false;
    }
}

void SwfBitWriter::writeTagHeader(quint16 code, qsizetype length, bool longForm)
{
    // The code takes the upper 10 bits and the length the lower 6: code 9 with 3 bytes gives 576 +
    // 3 = 0x0243. Length 0x3f announces a 32-bit length, so a payload of 63 bytes already needs
    // the long form.
    const quint16 codeBits = static_cast<quint16>((code & 0x3ff) << 6);
    if (!longForm && length < 0x3f && !needsLongHeader(code)) {
        writeU16(static_cast<quint16>(codeBits | length));
        return;
    }
    writeU16(codeBits | 0x3f);
    writeU32(static_cast<quint32>(length));
}

void SwfBitWriter::writeTag(quint16 code, QByteArrayView payload, bool longForm)
{
    writeTagHeader(code, payload.size(), longForm);
    writeBytes(payload);
}

int SwfBitWriter::signedBits(std::initializer_list<qint64> values)
{
    int bits = 0;
    for (qint64 v : values) {
        if (v == 0)
            continue;
        // For negatives ~v is the magnitude that matters in two's complement: -32 gives 31 and
        // needs 5 + 1 = 6 bits, while 32 needs 7. It also avoids negating the smallest value. Zero
        // adds nothing, so all-zero input yields width 0.
        const quint64 magnitude = v < 0 ? static_cast<quint64>(~v) : static_cast<quint64>(v);
        bits = std::max(bits, bitLength(magnitude) + 1);
    }
    return bits;
}

int SwfBitWriter::unsignedBits(std::initializer_list<quint64> values)
{
    int bits = 0;
    for (quint64 v : values)
        bits = std::max(bits, bitLength(v));
    return bits;
}

qint32 SwfBitWriter::toFixed(double value)
{
    const double raw = std::round(value * 65536.0);
    // The clamp must come before the cast, as converting an out-of-range double to an integer is
    // undefined.
    return static_cast<qint32>(std::clamp<double>(raw, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
}

QByteArray SwfBitWriter::data() const
{
    // Works on a copy and adds the unfinished byte there, so the writer keeps its bit position and
    // can go on writing afterwards.
    QByteArray out = m_bytes;
    if (m_bitCount > 0)
        out.append(static_cast<char>(m_bitBuffer));
    return out;
}

// ---- SwfTimelineWriter ----

void SwfTimelineWriter::addTag(quint16 code, QByteArrayView payload, bool longForm)
{
    // Each tag is composed in its own writer and starts and ends on a byte boundary, whatever its
    // payload was built from.
    SwfBitWriter w;
    w.writeTag(code, payload, longForm);
    m_tags.append(w.data());
}

void SwfTimelineWriter::showFrame()
{
    // Frames must be closed through this method: a tag with code 1 added directly would not raise
    // m_frames.
    addTag(1);
    ++m_frames;
}

void SwfTimelineWriter::placeObject(quint16 characterId, quint16 depth, const QTransform &matrix,
                                    std::optional<SwfColorTransform> colorTransform)
{
    SwfBitWriter w;
    w.writeU16(characterId);
    w.writeU16(depth);
    w.writeMatrix(matrix);
    // No flag tells whether the transform is there. A reader can only infer it from bytes left
    // after the matrix, so it has to stay last.
    if (colorTransform)
        w.writeColorTransform(*colorTransform, false);
    addTag(4, w.data());
}

void SwfTimelineWriter::placeObject2(quint16 depth, const Place &place)
{
    // Each bit announces one optional field below, and the two must agree or the reader loses its
    // place. A new object with a character and matrix has 0x06; moving one with only a matrix has
    // 0x05.
    quint8 flags = 0;
    if (place.clipDepth)
        flags |= 0x40;
    if (place.name)
        flags |= 0x20;
    if (place.ratio)
        flags |= 0x10;
    if (place.colorTransform)
        flags |= 0x08;
    if (place.matrix)
        flags |= 0x04;
    if (place.characterId)
        flags |= 0x02;
    if (place.move)
        flags |= 0x01;
    if (!place.clipActions.isEmpty())
        flags |= 0x80;
    SwfBitWriter w;
    w.writeU8(flags);
    w.writeU16(depth);
    // The fields follow in the format's fixed order, which is not the order of the flag tests
    // above. An absent field takes no bytes.
    if (place.characterId)
        w.writeU16(*place.characterId);
    if (place.matrix)
        w.writeMatrix(*place.matrix);
    if (place.colorTransform)
        w.writeColorTransform(*place.colorTransform, true);
    if (place.ratio)
        w.writeU16(*place.ratio);
    if (place.name)
        w.writeString(*place.name);
    if (place.clipDepth)
        w.writeU16(*place.clipDepth);
    if (!place.clipActions.isEmpty()) {
        // Event masks are 32 bits wide from version 6 and 16 bits before. swfVersion must
        // therefore match the version of the movie that will hold this tag.
        const bool wide = place.swfVersion >= 6;
        auto writeFlags = [&w, wide](quint32 events) {
            if (wide)
                w.writeU32(events);
            else
                w.writeU16(quint16(events));
        };
        // The list opens with the union of all event masks, so a reader knows which events occur
        // before it goes through the entries.
        quint32 all = 0;
        for (const Place::ClipAction &action : place.clipActions)
            all |= action.events;
        w.writeU16(0);
        writeFlags(all);
        for (const Place::ClipAction &action : place.clipActions) {
            writeFlags(action.events);
            const bool key = action.events & 0x20000; // KeyPress carries its key
            // The size covers the closing zero byte and, if present, the key code: 5 action bytes
            // with a key give 5 + 1 + 1 = 7. Readers use it to reach the next entry.
            w.writeU32(quint32(action.actions.size() + 1 + (key ? 1 : 0)));
            if (key)
                w.writeU8(action.keyCode);
            w.writeBytes(action.actions);
            w.writeU8(0);
        }
        // A zero mask ends the list, so an entry whose events are 0 would be taken for the end.
        writeFlags(0);
    }
    addTag(26, w.data());
}

void SwfTimelineWriter::placeObject2(quint16 depth, quint16 characterId, const QTransform &matrix,
                                     std::optional<SwfColorTransform> colorTransform,
                                     std::optional<quint16> ratio, std::optional<QString> name,
                                     std::optional<quint16> clipDepth)
{
    // move stays unset here, so the tag places a new character instead of changing the one at this
    // depth.
    Place place;
    place.characterId = characterId;
    place.matrix = matrix;
    place.colorTransform = colorTransform;
    place.ratio = ratio;
    place.name = std::move(name);
    place.clipDepth = clipDepth;
    placeObject2(depth, place);
}

void SwfTimelineWriter::moveObject2(quint16 depth, std::optional<QTransform> matrix,
                                    std::optional<SwfColorTransform> colorTransform,
                                    std::optional<quint16> ratio)
{
    // With the move flag and no character id, the tag alters what already stands at this depth.
    // Values not given are not written, which leaves them unchanged.
    Place place;
    place.move = true;
    place.matrix = matrix;
    place.colorTransform = colorTransform;
    place.ratio = ratio;
    placeObject2(depth, place);
}

void SwfTimelineWriter::removeObject(quint16 characterId, quint16 depth)
{
    SwfBitWriter w;
    w.writeU16(characterId);
    w.writeU16(depth);
    addTag(5, w.data());
}

void SwfTimelineWriter::removeObject2(quint16 depth)
{
    // Depth alone is enough for this tag; removeObject() also names the character.
    SwfBitWriter w;
    w.writeU16(depth);
    addTag(28, w.data());
}

void SwfTimelineWriter::doAction(const QByteArray &actionRecords)
{
    // The zero byte ends the action list, so callers pass their records without one.
    addTag(12, actionRecords + QByteArray(1, '\0'));
}

void SwfTimelineWriter::doInitAction(quint16 spriteId, const QByteArray &actionRecords)
{
    QByteArray payload;
    // The sprite id goes ahead of the actions, low byte first, as in writeU16().
    payload.append(char(spriteId & 0xff));
    payload.append(char(spriteId >> 8));
    addTag(59, payload + actionRecords + QByteArray(1, '\0'));
}

namespace {

quint8 soundFormatByte(const SoundFormat &format)
{
    // Codec in the upper four bits, rate in bits 2 and 3, then sample size and channels. Codec 2
    // with rate code 3, 16 bits and stereo gives 0x2f.
    return static_cast<quint8>(((format.codec & 15) << 4) | ((format.rateCode & 3) << 2) |
                               (format.sixteenBit ? 2 : 0) | (format.stereo ? 1 : 0));
}

} // namespace

void SwfTimelineWriter::startSound(quint16 soundId, const SoundInfo &info)
{
    SwfBitWriter w;
    w.writeU16(soundId);
    // A single play is the default, so loops equal to 1 is neither flagged nor written. The
    // optional fields then follow as in point, out point, loops and envelope.
    const quint8 flags = (info.syncStop ? 0x20 : 0) | (info.syncNoMultiple ? 0x10 : 0) |
        (info.envelope.isEmpty() ? 0 : 0x08) | (info.loops != 1 ? 0x04 : 0) |
        (info.outPoint ? 0x02 : 0) | (info.inPoint ? 0x01 : 0);
    w.writeU8(flags);
    if (info.inPoint)
        w.writeU32(*info.inPoint);
    if (info.outPoint)
        w.writeU32(*info.outPoint);
    if (info.loops != 1)
        w.writeU16(static_cast<quint16>(info.loops));
    if (!info.envelope.isEmpty()) {
        // The number of points has one byte, so an envelope may hold at most 255. Each point takes
        // 8 bytes.
        w.writeU8(static_cast<quint8>(info.envelope.size()));
        for (const SoundInfo::EnvelopePoint &point : info.envelope) {
            w.writeU32(point.position44);
            w.writeU16(point.left);
            w.writeU16(point.right);
        }
    }
    addTag(15, w.data());
}

void SwfTimelineWriter::soundStreamHead(const SoundFormat &format, quint16 samplesPerFrame,
                                        qint16 latencySeek)
{
    SwfBitWriter w;
    w.writeU8(soundFormatByte(format) & 0x0f); // playback: the stream's rate, size and type
    w.writeU8(soundFormatByte(format));
    w.writeU16(samplesPerFrame);
    // Only MP3 streams carry this extra field; for other codecs latencySeek is ignored.
    if (format.codec == SoundFormat::Mp3)
        w.writeS16(latencySeek);
    addTag(45, w.data());
}

void SwfTimelineWriter::soundStreamBlock(QByteArrayView data)
{
    // Stream blocks always get the long header, even when the data would fit the short one.
    addTag(19, data, true);
}

void SwfTimelineWriter::videoFrame(quint16 streamId, quint16 frameNum, QByteArrayView data)
{
    SwfBitWriter w;
    // The stream id and frame number precede the codec data, which runs to the end of the tag
    // without a length of its own.
    w.writeU16(streamId);
    w.writeU16(frameNum);
    w.writeBytes(data);
    addTag(61, w.data(), true);
}

void SwfTimelineWriter::frameLabel(const QString &name, bool namedAnchor)
{
    SwfBitWriter w;
    w.writeString(name);
    // The anchor mark is an extra byte after the terminator. An ordinary label ends at the NUL, so
    // the byte is omitted instead of being written as 0.
    if (namedAnchor)
        w.writeU8(1);
    addTag(43, w.data());
}

QByteArray SwfTimelineWriter::actionRecord(quint8 code, QByteArrayView payload)
{
    SwfBitWriter w;
    w.writeU8(code);
    // Codes below 0x80 are a single byte without length or data, so a payload passed with one is
    // ignored. Others add a 16-bit length: actionGotoFrame(5) gives 0x81 0x02 0x00 0x05 0x00.
    if (code >= 0x80) {
        w.writeU16(static_cast<quint16>(payload.size()));
        w.writeBytes(payload);
    }
    return w.data();
}

QByteArray SwfTimelineWriter::actionStop()
{
    return actionRecord(0x07);
}

QByteArray SwfTimelineWriter::actionPlay()
{
    return actionRecord(0x06);
}

QByteArray SwfTimelineWriter::actionNextFrame()
{
    return actionRecord(0x04);
}

QByteArray SwfTimelineWriter::actionPreviousFrame()
{
    return actionRecord(0x05);
}

QByteArray SwfTimelineWriter::actionGotoFrame(quint16 frame)
{
    SwfBitWriter w;
    w.writeU16(frame);
    return actionRecord(0x81, w.data());
}

QByteArray SwfTimelineWriter::actionGotoLabel(const QString &label)
{
    SwfBitWriter w;
    // The terminator belongs to the payload, so the record length of a three-letter label is 4.
    w.writeString(label);
    return actionRecord(0x8c, w.data());
}

QByteArray SwfTimelineWriter::actionSetTarget(const QString &target)
{
    SwfBitWriter w;
    w.writeString(target);
    return actionRecord(0x8b, w.data());
}

// ---- SwfWriter::Fill ----

SwfWriter::Fill SwfWriter::Fill::solid(const QColor &color)
{
    Fill fill;
    fill.type = Solid;
    fill.color = color;
    return fill;
}

SwfWriter::Fill SwfWriter::Fill::linear(const QTransform &matrix,
                                        const QVector<GradientStop> &stops)
{
    Fill fill;
    fill.type = LinearGradient;
    fill.matrix = matrix;
    fill.stops = stops;
    return fill;
}

SwfWriter::Fill SwfWriter::Fill::radial(const QTransform &matrix,
                                        const QVector<GradientStop> &stops)
{
    // All gradients share the matrix and stops; only the type differs, and writeFill() picks the
    // layout from it.
    Fill fill = linear(matrix, stops);
    fill.type = RadialGradient;
    return fill;
}

SwfWriter::Fill SwfWriter::Fill::focal(const QTransform &matrix, const QVector<GradientStop> &stops,
                                       double focalPoint)
{
    Fill fill = linear(matrix, stops);
    fill.type = FocalGradient;
    fill.focalPoint = focalPoint;
    return fill;
}

SwfWriter::Fill SwfWriter::Fill::bitmap(quint16 bitmapId, const QTransform &matrix, bool repeat,
                                        bool smooth)
{
    Fill fill;
    // The type alone carries both choices: repeat selects tiling or clipping, and turning smooth
    // off selects the Hard variants.
    fill.type = static_cast<quint8>(smooth ? (repeat ? RepeatingBitmap : ClippedBitmap)
                                           : (repeat ? HardRepeatingBitmap : HardClippedBitmap));
    fill.bitmapId = bitmapId;
    fill.matrix = matrix;
    return fill;
}

// Maps that square onto the given box. For a box from 0 to 2000 the scale is 2000 / 32768 and the
// centre 1000, so the left edge -16384 lands on -1000 + 1000 = 0.
QTransform SwfWriter::Fill::gradientBox(const QRectF &twips)
{
    // The gradient square spans 32768 twips centred on the origin.
    const double sx = twips.width() / 32768.0;
    const double sy = twips.height() / 32768.0;
    return QTransform(sx, 0, 0, sy, twips.center().x(), twips.center().y());
}

SwfWriter::Line SwfWriter::Line::solid(quint16 width, const QColor &color)
{
    Line line;
    line.width = width;
    line.color = color;
    return line;
}

// ---- SwfWriter::Shape ----

SwfWriter::Shape::Shape(QVector<Fill> fillStyles, QVector<Line> lineStyles)
    : fills(std::move(fillStyles))
    , lines(std::move(lineStyles))
{ }

SwfWriter::Shape::Record &SwfWriter::Shape::styleRecord(bool mergeable)
{
    // Consecutive setters share one style change until an edge is added. A record with new styles
    // is never reused: encode() writes a record's indices before its new tables, so indices meant
    // for those tables need a record of their own. The returned reference holds only until
    // m_records grows again.
    if (!mergeable || m_records.isEmpty() || m_records.last().kind != Record::StyleChange ||
        m_records.last().newStyles)
        m_records.append(Record {});
    return m_records.last();
}

SwfWriter::Shape &SwfWriter::Shape::setFill0(int index)
{
    // Indices count from 1 in the style table current at this point and stay in force for the
    // edges that follow.
    styleRecord(true).fill0 = index;
    return *this;
}

SwfWriter::Shape &SwfWriter::Shape::setFill1(int index)
{
    styleRecord(true).fill1 = index;
    return *this;
}

SwfWriter::Shape &SwfWriter::Shape::setLine(int index)
{
    styleRecord(true).line = index;
    return *this;
}

SwfWriter::Shape &SwfWriter::Shape::moveTo(int x, int y)
{
    styleRecord(true).moveTo = QPoint(x, y);
    // The pen is kept in absolute coordinates so that the next edge knows its start.
    m_pen = QPoint(x, y);
    return *this;
}

SwfWriter::Shape &SwfWriter::Shape::newStyles(QVector<Fill> fillStyles, QVector<Line> lineStyles)
{
    // Indices set before this call refer to the old tables and those set after it to the new ones,
    // so select styles again before drawing on.
    Record &record = styleRecord(false);
    record.newStyles = true;
    record.fills = std::move(fillStyles);
    record.lines = std::move(lineStyles);
    return *this;
}

void SwfWriter::Shape::addStraight(QPoint from, QPoint to)
{
    const QPoint d = to - from;
    // 17 signed bits reach from -65536 to 65535. A horizontal line of 100000 twips needs 18, so it
    // is halved into two of 50000; longer ones are halved again until each piece fits.
    if (SwfBitWriter::signedBits({d.x(), d.y()}) > 17) { // NumBits holds at most 15 + 2
        const QPoint mid((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        addStraight(from, mid);
        addStraight(mid, to);
        return;
    }
    Record record;
    record.kind = Record::Straight;
    record.from = from;
    record.anchor = to;
    m_records.append(record);
}

void SwfWriter::Shape::addCurve(QPoint from, QPoint control, QPoint to)
{
    const QPoint c = control - from;
    const QPoint a = to - control;
    if (SwfBitWriter::signedBits({c.x(), c.y(), a.x(), a.y()}) > 17) {
        const auto mid = [](QPoint p, QPoint q) {
            return QPoint((p.x() + q.x()) / 2, (p.y() + q.y()) / 2);
        };
        // Halving a quadratic curve at its middle: the midpoints of the two legs become the new
        // controls and their midpoint the joint. Apart from rounding to whole twips the two halves
        // trace the same curve.
        const QPoint m1 = mid(from, control), m2 = mid(control, to), centre = mid(m1, m2);
        addCurve(from, m1, centre);
        addCurve(centre, m2, to);
        return;
    }
    Record record;
    record.kind = Record::Curve;
    record.from = from;
    record.control = control;
    record.anchor = to;
    m_records.append(record);
}

SwfWriter::Shape &SwfWriter::Shape::lineTo(int x, int y)
{
    addStraight(m_pen, QPoint(x, y));
    // The pen moves to the requested end point even when the line was stored as several pieces.
    m_pen = QPoint(x, y);
    return *this;
}

SwfWriter::Shape &SwfWriter::Shape::curveTo(int controlX, int controlY, int x, int y)
{
    addCurve(m_pen, QPoint(controlX, controlY), QPoint(x, y));
    m_pen = QPoint(x, y);
    return *this;
}

SwfWriter::Shape &SwfWriter::Shape::rectangle(const QRect &twips)
{
    const int x0 = twips.x(), y0 = twips.y();
    // The far sides lie at x + width and y + height, as in writeRect(). The last line returns to
    // the first corner, so the outline is closed by an explicit edge.
    const int x1 = x0 + twips.width(), y1 = y0 + twips.height();
    moveTo(x0, y0);
    lineTo(x0, y1);
    lineTo(x1, y1);
    lineTo(x1, y0);
    lineTo(x0, y0);
    return *this;
}

SwfWriter::Shape &SwfWriter::Shape::ellipse(const QRect &twips)
{
    // Eight quadratic arcs of 45 degrees; the control point sits on the tangents' crossing.
    const double cx = twips.x() + twips.width() / 2.0;
    const double cy = twips.y() + twips.height() / 2.0;
    const double rx = twips.width() / 2.0, ry = twips.height() / 2.0;
    const double step = M_PI / 4;
    // The tangents of a 45 degree arc cross at radius / cos(22.5°), about 1.082 times the radius.
    // For a circle of radius 1000 the first control point is (1000, 414) from the centre.
    const double reach = 1.0 / std::cos(step / 2);
    const auto at = [&](double angle, double scale) {
        return QPoint(static_cast<int>(std::lround(cx + rx * scale * std::cos(angle))),
                      static_cast<int>(std::lround(cy + ry * scale * std::sin(angle))));
    };
    const QPoint start = at(0, 1);
    moveTo(start.x(), start.y());
    for (int i = 0; i < 8; ++i) {
        const QPoint control = at(step * i + step / 2, reach);
        // The last arc reuses the start point instead of computing it again, so rounding cannot
        // leave the outline open.
        const QPoint end = i == 7 ? start : at(step * (i + 1), 1);
        curveTo(control.x(), control.y(), end.x(), end.y());
    }
    return *this;
}

QRect SwfWriter::Shape::edgeBounds() const
{
    bool any = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const auto add = [&](QPoint p) {
        // The first point sets the box, as starting from zero would stretch it to the origin for
        // shapes that lie elsewhere. Without edges the result is an empty rectangle at 0, 0.
        if (!any) {
            x0 = x1 = p.x();
            y0 = y1 = p.y();
            any = true;
            return;
        }
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    };
    for (const Record &r : m_records) {
        if (r.kind == Record::StyleChange)
            continue;
        add(r.from);
        add(r.anchor);
        // Counting the control point may make the box larger than the curve but not smaller,
        // because a quadratic curve stays within the triangle of its three points.
        if (r.kind == Record::Curve)
            add(r.control);
    }
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QRect SwfWriter::Shape::bounds() const
{
    int widest = 0;
    for (const Line &line : lines)
        widest = std::max<int>(widest, line.width);
    for (const Record &r : m_records) {
        for (const Line &line : r.lines)
            widest = std::max<int>(widest, line.width);
    }
    // A stroke reaches half its width to either side, rounded up: width 21 grows the box by 11.
    // The widest line of any style table is used for the whole shape, whether or not an edge
    // selects it.
    const int grow = (widest + 1) / 2;
    return edgeBounds().adjusted(-grow, -grow, grow, grow);
}

QByteArray SwfWriter::Shape::encode(int shapeVersion, bool withStyles) const
{
    SwfBitWriter w;
    int fillBits = styleBits(fills.size());
    int lineBits = styleBits(lines.size());
    if (withStyles) {
        writeStyles(w, fills, lines, shapeVersion);
    } else {
        // A bare SHAPE sizes its indices by the highest one used before any new styles.
        for (const Record &r : m_records) {
            // Later indices belong to the new tables, whose sizes set their own widths further
            // down.
            if (r.newStyles)
                break;
            if (r.fill0)
                fillBits = std::max(fillBits, styleBits(*r.fill0));
            if (r.fill1)
                fillBits = std::max(fillBits, styleBits(*r.fill1));
            if (r.line)
                lineBits = std::max(lineBits, styleBits(*r.line));
        }
    }
    w.writeUB(static_cast<quint32>(fillBits), 4);
    w.writeUB(static_cast<quint32>(lineBits), 4);

    // Edges are stored relative to the current point, so the pen is followed again here. It starts
    // at 0, 0 and must be updated by each move and edge, or all later deltas would shift.
    QPoint pen;
    for (const Record &r : m_records) {
        switch (r.kind) {
        case Record::StyleChange: {
            if (!r.newStyles && !r.line && !r.fill1 && !r.fill0 && !r.moveTo)
                break; // all flags clear would read as the end record
            w.writeUB(0, 1);
            w.writeFlag(r.newStyles && shapeVersion >= 2);
            w.writeFlag(r.line.has_value());
            w.writeFlag(r.fill1.has_value());
            w.writeFlag(r.fill0.has_value());
            w.writeFlag(r.moveTo.has_value());
            // A move is measured from the shape's origin, not from the pen, and its coordinates
            // precede the style indices. Those follow as fill 0, fill 1 and line, the reverse of
            // their flags.
            if (r.moveTo) {
                const int bits =
                    std::max(1, SwfBitWriter::signedBits({r.moveTo->x(), r.moveTo->y()}));
                w.writeUB(static_cast<quint32>(bits), 5);
                w.writeSB(r.moveTo->x(), bits);
                w.writeSB(r.moveTo->y(), bits);
                pen = *r.moveTo;
            }
            if (r.fill0)
                w.writeUB(static_cast<quint32>(*r.fill0), fillBits);
            if (r.fill1)
                w.writeUB(static_cast<quint32>(*r.fill1), fillBits);
            if (r.line)
                w.writeUB(static_cast<quint32>(*r.line), lineBits);
            // The tables come after this record's indices, which therefore still use the old
            // widths. The flush aligns the tables, and the widths written after them apply from
            // the next record on.
            if (r.newStyles && shapeVersion >= 2) {
                w.flush();
                writeStyles(w, r.fills, r.lines, shapeVersion);
                fillBits = styleBits(r.fills.size());
                lineBits = styleBits(r.lines.size());
                w.writeUB(static_cast<quint32>(fillBits), 4);
                w.writeUB(static_cast<quint32>(lineBits), 4);
            }
            break;
        }
        case Record::Straight: {
            const QPoint d = r.anchor - pen;
            // The width is stored less 2 in a 4-bit field, so it must lie between 2 and 17. The
            // minimum is enforced here and the maximum by the splitting in addStraight().
            const int n = std::max(2, SwfBitWriter::signedBits({d.x(), d.y()}));
            w.writeUB(1, 1);
            w.writeUB(1, 1);
            w.writeUB(static_cast<quint32>(n - 2), 4);
            // Lines along an axis store one delta: 100 twips to the right take 2 + 4 + 2 + 8 = 16
            // bits, against 23 in the general form. A line of zero length counts as horizontal.
            const bool general = d.x() != 0 && d.y() != 0;
            w.writeFlag(general);
            if (general) {
                w.writeSB(d.x(), n);
                w.writeSB(d.y(), n);
            } else {
                const bool vertical = d.x() == 0 && d.y() != 0;
                w.writeFlag(vertical);
                w.writeSB(vertical ? d.y() : d.x(), n);
            }
            pen = r.anchor;
            break;
        }
        case Record::Curve: {
            // The control point is relative to the pen, but the anchor is relative to the control
            // point. addCurve() measures the same two differences when it decides whether to
            // split.
            const QPoint c = r.control - pen;
            const QPoint a = r.anchor - r.control;
            const int n = std::max(2, SwfBitWriter::signedBits({c.x(), c.y(), a.x(), a.y()}));
            w.writeUB(1, 1);
            w.writeUB(0, 1);
            w.writeUB(static_cast<quint32>(n - 2), 4);
            w.writeSB(c.x(), n);
            w.writeSB(c.y(), n);
            w.writeSB(a.x(), n);
            w.writeSB(a.y(), n);
            pen = r.anchor;
            break;
        }
        }
    }
    w.writeUB(0, 6); // end record
    w.flush();
    return w.data();
}

// ---- SwfWriter ----

SwfWriter::SwfWriter(int version, QSize stagePx, double fps)
    : m_version(version)
    , m_frameSize(0, 0, stagePx.width() * 20, stagePx.height() * 20)
    , m_frameRate(static_cast<quint16>(std::clamp<long>(std::lround(fps * 256.0), 0, 0xffff)))
{ }

void SwfWriter::setBackground(const QColor &color)
{
    // The stage colour is stored without alpha, so transparency in the argument is lost.
    SwfBitWriter w;
    w.writeRgb(color);
    addTag(9, w.data());
}

void SwfWriter::fileAttributes(quint32 flags)
{
    // Call this before adding other tags: they are kept in call order, and from SWF 8 on the
    // format wants this one first.
    SwfBitWriter w;
    w.writeU32(flags);
    addTag(69, w.data());
}

void SwfWriter::defineShape(quint16 id, const Shape &shape, int shapeVersion,
                            std::optional<QRect> bounds, bool windingRule)
{
    // Clamping first keeps the tag code, colour format and line layout in agreement for a version
    // out of range.
    shapeVersion = std::clamp(shapeVersion, 1, 4);
    SwfBitWriter w;
    w.writeU16(id);
    // Bounds passed by the caller replace the computed ones, which include the stroke; nothing
    // checks that they enclose the shape.
    w.writeRect(bounds.value_or(shape.bounds()));
    if (shapeVersion == 4) {
        // Version 4 stores a second box around the bare edges, without the stroke.
        w.writeRect(shape.edgeBounds());
        bool nonScaling = false, scaling = false;
        for (const Line &line : shape.lines) {
            // A line locked in either direction counts as non-scaling. Both flags can be set when
            // the styles are mixed, and neither is set without lines.
            const bool fixedWidth = line.noHScale || line.noVScale;
            nonScaling |= fixedWidth;
            scaling |= !fixedWidth;
        }
        w.writeUB(0, 5);
        w.writeFlag(windingRule);
        w.writeFlag(nonScaling);
        w.writeFlag(scaling);
    }
    w.writeBytes(shape.encode(shapeVersion));
    addTag(static_cast<quint16>(tagCodeForShapeVersion(shapeVersion)), w.data());
}

void SwfWriter::defineShapeRect(quint16 id, const QRectF &twips, const QColor &fill,
                                std::optional<Line> line)
{
    // Edges are rounded one by one rather than as position and size, so rectangles that share an
    // edge still meet after rounding.
    const int x0 = static_cast<int>(std::lround(twips.left()));
    const int y0 = static_cast<int>(std::lround(twips.top()));
    const int x1 = static_cast<int>(std::lround(twips.right()));
    const int y1 = static_cast<int>(std::lround(twips.bottom()));
    Shape shape({Fill::solid(fill)});
    if (line)
        shape.lines.append(*line);
    // Styles must be chosen before the outline is added, since they act on later edges only. Index
    // 1 is the single entry of each table.
    shape.setFill0(1);
    if (line)
        shape.setLine(1);
    shape.rectangle(QRect(x0, y0, x1 - x0, y1 - y0));
    // Alpha in the fill or the line calls for version 3; version 1 would write the colour as
    // opaque.
    const bool translucent = fill.alpha() < 255 || (line && line->color.alpha() < 255);
    defineShape(id, shape, translucent ? 3 : 1);
}

void SwfWriter::defineShapeEllipse(quint16 id, const QRectF &twips, const QColor &fill)
{
    const int x0 = static_cast<int>(std::lround(twips.left()));
    const int y0 = static_cast<int>(std::lround(twips.top()));
    const int x1 = static_cast<int>(std::lround(twips.right()));
    const int y1 = static_cast<int>(std::lround(twips.bottom()));
    Shape shape({Fill::solid(fill)});
    // The fill is selected before the arcs are added, as it would not apply to edges already
    // drawn.
    shape.setFill0(1);
    shape.ellipse(QRect(x0, y0, x1 - x0, y1 - y0));
    defineShape(id, shape, fill.alpha() < 255 ? 3 : 1);
}

void SwfWriter::defineSprite(quint16 id, const SwfTimelineWriter &sprite,
                             std::optional<quint16> headerFrameCount)
{
    SwfBitWriter w;
    w.writeU16(id);
    // The count normally follows from the sprite's frames; passing headerFrameCount declares
    // another number without changing the tags.
    w.writeU16(headerFrameCount.value_or(static_cast<quint16>(sprite.frameCount())));
    // The sprite's tags must not contain an End of their own, because it is added below and a
    // reader would stop at the first one.
    w.writeBytes(sprite.tagBytes());
    w.writeU16(0); // End
    addTag(39, w.data());
}

void SwfWriter::defineSound(quint16 id, const SoundFormat &format, quint32 sampleCount,
                            QByteArrayView data)
{
    SwfBitWriter w;
    w.writeU16(id);
    w.writeU8(soundFormatByte(format));
    // sampleCount is written as given and not checked against the data, which fills the rest of
    // the tag.
    w.writeU32(sampleCount);
    w.writeBytes(data);
    addTag(14, w.data(), true);
}

void SwfWriter::defineVideoStream(quint16 id, quint16 frames, QSize size, quint8 codec,
                                  bool smoothing, quint8 deblocking)
{
    SwfBitWriter w;
    w.writeU16(id);
    w.writeU16(frames);
    w.writeU16(static_cast<quint16>(size.width()));
    w.writeU16(static_cast<quint16>(size.height()));
    // Smoothing is bit 0 and deblocking takes the three bits above it: deblocking 2 with smoothing
    // gives 0x05.
    w.writeU8(static_cast<quint8>(((deblocking & 7) << 1) | (smoothing ? 1 : 0)));
    w.writeU8(codec);
    addTag(60, w.data());
}

// Everything after the 8-byte file header, uncompressed. It is rebuilt from the current tags on
// each call, so more can be added between calls.
QByteArray SwfWriter::body() const
{
    SwfBitWriter w;
    w.writeRect(m_frameSize);
    w.writeU16(m_frameRate);
    w.writeU16(m_headerFrameCount.value_or(static_cast<quint16>(frameCount())));
    w.writeBytes(tagBytes());
    // Without the closing tag the body simply stops after the last tag added.
    if (m_endTag)
        w.writeU16(0);
    return w.data();
}

QByteArray SwfWriter::bytes(Compression compression) const
{
    const QByteArray plain = body();
    SwfBitWriter w;
    const char first = compression == Compression::Zlib ? 'C'
        : compression == Compression::Lzma              ? 'Z'
                                                        : 'F';
    w.writeBytes(QByteArray(1, first) + "WS");
    w.writeU8(static_cast<quint8>(m_version));
    // The declared length is that of the uncompressed movie with its 8-byte header, also when the
    // body is compressed. A 1000-byte body gives 1008 in every mode unless m_declaredLength
    // overrides it.
    w.writeU32(m_declaredLength.value_or(static_cast<quint32>(plain.size() + 8)));
    switch (compression) {
    case Compression::None:
        w.writeBytes(plain);
        break;
    case Compression::Zlib:
        w.writeBytes(zlibCompress(plain));
        break;
    case Compression::Lzma: {
        // The .lzma format starts with 5 property bytes and an 8-byte size, 13 in all. SWF instead
        // wants the compressed length, the 5 property bytes and then the data, so the size field
        // is skipped and the length counts only what follows the properties.
        const QByteArray alone = lzmaAloneCompress(plain);
        w.writeU32(static_cast<quint32>(alone.size() - 13));
        w.writeBytes(QByteArrayView(alone).first(5));
        w.writeBytes(QByteArrayView(alone).sliced(13));
        break;
    }
    }
    return w.data();
}

QByteArray SwfWriter::zlibCompress(QByteArrayView data)
{
    // compressBound() gives the worst case, so the buffer is large enough for any input.
    // compress2() then replaces size with the length really used, to which the array is cut below.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(data.data()), static_cast<uLong>(data.size()),
                  9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray SwfWriter::lzmaAloneCompress(QByteArrayView data)
{
    lzma_options_lzma options;
    // lzma_lzma_preset() returns true on failure, unlike the calls below that return a status
    // code.
    if (lzma_lzma_preset(&options, 6))
        throw std::runtime_error("LZMA preset unavailable");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        throw std::runtime_error("LZMA encoder unavailable");
    QByteArray out;
    stream.next_in = reinterpret_cast<const uint8_t *>(data.data());
    stream.avail_in = static_cast<size_t>(data.size());
    lzma_ret ret = LZMA_OK;
    char chunk[16384];
    // All input is available from the start, so each call passes LZMA_FINISH and the loop only
    // drains output in chunks. It goes on while the encoder reports LZMA_OK and leaves on the end
    // of the stream or an error.
    while (ret == LZMA_OK) {
        stream.next_out = reinterpret_cast<uint8_t *>(chunk);
        stream.avail_out = sizeof chunk;
        ret = lzma_code(&stream, LZMA_FINISH);
        // Only the filled part of the chunk is kept; the last one is usually shorter.
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
    }
    // The encoder's memory is released before the result is checked, so the throw below does not
    // leak it.
    lzma_end(&stream);
    if (ret != LZMA_STREAM_END)
        throw std::runtime_error("LZMA compression failed");
    return out;
}
