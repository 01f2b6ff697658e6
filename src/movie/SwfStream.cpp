/*
 * Decodes SWF primitives and the small records built from them out of a byte view that it does not
 * copy. Byte-sized reads drop leftover bits and then ask require() for room, while bit fields are
 * pulled through a one-byte buffer by readUB(), on which the signed, fixed-point and flag reads
 * rest. A failed request moves the position to the end, so later non-empty reads fail as well. The
 * overrun flag is never cleared here, not even by seek().
 */
#include "movie/SwfStream.h"

#include <algorithm>
#include <cstring>

// Seeking to exactly size() is allowed and leaves the stream at its end without an overrun.
void SwfStream::seek(qsizetype pos)
{
    align();
    if (pos < 0 || pos > m_data.size()) {
        m_overrun = true;
        m_pos = m_data.size();
        return;
    }
    m_pos = pos;
}

void SwfStream::skip(qsizetype count)
{
    align();
    if (count < 0 || !require(count))
        return;
    m_pos += count;
}

bool SwfStream::require(qsizetype bytes)
{
    // Comparing with what is left, rather than adding bytes to m_pos, keeps a huge count from
    // overflowing.
    if (bytes <= m_data.size() - m_pos)
        return true;
    m_overrun = true;
    m_pos = m_data.size();
    return false;
}

quint32 SwfStream::readUB(int bits)
{
    // Width 0 is valid and takes no input: a rectangle or matrix with a zero width field has all
    // its values zero.
    if (bits <= 0)
        return 0;
    if (bits > 32) {
        m_overrun = true;
        return 0;
    }
    quint32 value = 0;
    for (int i = 0; i < bits; ++i) {
        if (m_bitCount == 0) {
            if (!require(1))
                return 0;
            m_bitBuffer = static_cast<quint8>(m_data[m_pos++]);
            m_bitCount = 8;
        }
        // Bits leave the buffer from the top. With 0xA0 loaded, readUB(3) takes 1, 0, 1 and
        // returns 5, leaving five bits for the next call.
        --m_bitCount;
        value = (value << 1) | ((m_bitBuffer >> m_bitCount) & 1u);
    }
    return value;
}

qint32 SwfStream::readSB(int bits)
{
    if (bits <= 0)
        return 0;
    const quint32 raw = readUB(bits);
    if (bits >= 32)
        return static_cast<qint32>(raw);
    // Sign extension without a branch: for 5 bits, raw 30 gives 30 ^ 16 = 14, then 14 - 16 = -2.
    const quint32 sign = 1u << (bits - 1);
    return static_cast<qint32>((raw ^ sign) - sign);
}

quint8 SwfStream::readU8()
{
    align();
    if (!require(1))
        return 0;
    return static_cast<quint8>(m_data[m_pos++]);
}

quint16 SwfStream::readU16()
{
    align();
    if (!require(2))
        return 0;
    const auto *p = reinterpret_cast<const quint8 *>(m_data.data() + m_pos);
    m_pos += 2;
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

quint32 SwfStream::readU32()
{
    align();
    if (!require(4))
        return 0;
    const auto *p = reinterpret_cast<const quint8 *>(m_data.data() + m_pos);
    m_pos += 4;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

float SwfStream::readFloat()
{
    const quint32 bits = readU32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double SwfStream::readDouble()
{
    // AVM1 doubles store the high word first.
    const quint64 high = readU32();
    const quint64 low = readU32();
    const quint64 bits = (high << 32) | low;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

quint32 SwfStream::readEncodedU32()
{
    quint32 value = 0;
    // Seven bits per byte, lowest group first: 0xAC 0x02 gives 44 + (2 << 7) = 300. Five bytes
    // cover 32 bits; past the end readU8() yields 0, which also stops the loop.
    for (int i = 0; i < 5; ++i) {
        const quint8 byte = readU8();
        value |= quint32(byte & 0x7f) << (7 * i);
        if (!(byte & 0x80))
            break;
    }
    return value;
}

QByteArray SwfStream::readBytes(qsizetype count)
{
    return readView(count).toByteArray();
}

// The result points into the input and is valid only as long as those bytes are; readBytes() makes
// a copy instead.
QByteArrayView SwfStream::readView(qsizetype count)
{
    align();
    if (count < 0 || !require(count))
        return {};
    const QByteArrayView view = m_data.sliced(m_pos, count);
    m_pos += count;
    return view;
}

QString SwfStream::readString(int swfVersion)
{
    align();
    const qsizetype start = m_pos;
    qsizetype end = start;
    while (end < m_data.size() && m_data[end] != '\0')
        ++end;
    const QByteArrayView bytes = m_data.sliced(start, end - start);
    // Without a terminator the rest of the input is still returned, but the overrun flag is set.
    if (end >= m_data.size()) {
        m_overrun = true;
        m_pos = m_data.size();
    } else {
        m_pos = end + 1;
    }
    return swfVersion >= 6 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QRect SwfStream::readRect()
{
    align();
    const int bits = static_cast<int>(readUB(5));
    const qint32 xMin = readSB(bits);
    const qint32 xMax = readSB(bits);
    const qint32 yMin = readSB(bits);
    const qint32 yMax = readSB(bits);
    align();
    const qint64 width = qint64(xMax) - xMin;
    const qint64 height = qint64(yMax) - yMin;
    // An inverted rectangle becomes empty rather than negative: xMin 100 and xMax 40 give width 0.
    const auto clampInt = [](qint64 v) {
        return static_cast<int>(std::clamp<qint64>(v, 0, std::numeric_limits<int>::max()));
    };
    return QRect(xMin, yMin, clampInt(width), clampInt(height));
}

QTransform SwfStream::readMatrix()
{
    align();
    // Scale and rotation are optional, so these defaults stand when a flag is clear. The
    // translation has no flag and is read as whole numbers, not 16.16 fixed point.
    double scaleX = 1.0, scaleY = 1.0, rotate0 = 0.0, rotate1 = 0.0;
    if (readFlag()) {
        const int bits = static_cast<int>(readUB(5));
        scaleX = readFB(bits);
        scaleY = readFB(bits);
    }
    if (readFlag()) {
        const int bits = static_cast<int>(readUB(5));
        rotate0 = readFB(bits);
        rotate1 = readFB(bits);
    }
    const int bits = static_cast<int>(readUB(5));
    const qint32 tx = readSB(bits);
    const qint32 ty = readSB(bits);
    align();
    // x' = scaleX*x + rotate1*y + tx; y' = rotate0*x + scaleY*y + ty
    return QTransform(scaleX, rotate0, rotate1, scaleY, tx, ty);
}

QColor SwfStream::readRgb()
{
    const int r = readU8();
    const int g = readU8();
    const int b = readU8();
    return QColor(r, g, b);
}

QColor SwfStream::readRgba()
{
    const int r = readU8();
    const int g = readU8();
    const int b = readU8();
    const int a = readU8();
    return QColor(r, g, b, a);
}

QColor SwfStream::readArgb()
{
    const int a = readU8();
    const int r = readU8();
    const int g = readU8();
    const int b = readU8();
    return QColor(r, g, b, a);
}

bool SwfColorTransform::isIdentity() const
{
    return *this == SwfColorTransform {};
}

QColor SwfColorTransform::apply(const QColor &color) const
{
    // With value 200, mult 128 and add 20 the result is 200 * 128 / 256 + 20 = 120.
    const auto channel = [](int value, int mult, int add) {
        return std::clamp(value * mult / 256 + add, 0, 255);
    };
    return QColor(
        channel(color.red(), redMult, redAdd), channel(color.green(), greenMult, greenAdd),
        channel(color.blue(), blueMult, blueAdd), channel(color.alpha(), alphaMult, alphaAdd));
}

SwfColorTransform SwfColorTransform::combinedWith(const SwfColorTransform &inner) const
{
    // outer(inner(c)) = c*im*om/256/256 + ia*om/256 + oa
    const auto mult = [](int outer, int in) {
        return static_cast<qint16>(std::clamp(outer * in / 256, -32768, 32767));
    };
    // An inner add of 40 under an outer mult of 128 and add of 10 becomes 40 * 128 / 256 + 10 =
    // 30. Clamping keeps large sums from wrapping in 16 bits. Unlike two apply() calls, nothing is
    // limited to 0..255 between the steps.
    const auto add = [](int outerMult, int innerAdd, int outerAdd) {
        return static_cast<qint16>(
            std::clamp(innerAdd * outerMult / 256 + outerAdd, -32768, 32767));
    };
    SwfColorTransform result;
    result.redMult = mult(redMult, inner.redMult);
    result.greenMult = mult(greenMult, inner.greenMult);
    result.blueMult = mult(blueMult, inner.blueMult);
    result.alphaMult = mult(alphaMult, inner.alphaMult);
    result.redAdd = add(redMult, inner.redAdd, redAdd);
    result.greenAdd = add(greenMult, inner.greenAdd, greenAdd);
    result.blueAdd = add(blueMult, inner.blueAdd, blueAdd);
    result.alphaAdd = add(alphaMult, inner.alphaAdd, alphaAdd);
    return result;
}

SwfColorTransform SwfColorTransform::read(SwfStream &in, bool withAlpha)
{
    in.align();
    SwfColorTransform cx;
    // The add flag comes first, yet the multipliers precede the add values. The shared width is at
    // most 15 bits, so the casts to qint16 lose nothing. Without alpha, its fields keep 256 and 0.
    const bool hasAdd = in.readFlag();
    const bool hasMult = in.readFlag();
    const int bits = static_cast<int>(in.readUB(4));
    if (hasMult) {
        cx.redMult = static_cast<qint16>(in.readSB(bits));
        cx.greenMult = static_cast<qint16>(in.readSB(bits));
        cx.blueMult = static_cast<qint16>(in.readSB(bits));
        if (withAlpha)
            cx.alphaMult = static_cast<qint16>(in.readSB(bits));
    }
    if (hasAdd) {
        cx.redAdd = static_cast<qint16>(in.readSB(bits));
        cx.greenAdd = static_cast<qint16>(in.readSB(bits));
        cx.blueAdd = static_cast<qint16>(in.readSB(bits));
        if (withAlpha)
            cx.alphaAdd = static_cast<qint16>(in.readSB(bits));
    }
    in.align();
    return cx;
}
