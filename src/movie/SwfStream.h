#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <QTransform>

#include <cstdint>

// Bounded little-endian reader for SWF data: byte-aligned values and MSB-first bit fields.
// Reading past the end never touches memory outside the input; it sets the overrun flag and
// yields zeros, so a parser can read a whole record and check ok() once.
class SwfStream
{
public:
    SwfStream() = default;
    explicit SwfStream(QByteArrayView data)
        : m_data(data)
    { }

    bool ok() const { return !m_overrun; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    void seek(qsizetype pos);
    void skip(qsizetype count);

    // Bit fields read MSB first; any byte-aligned read first drops the partial byte.
    void align() { m_bitCount = 0; }
    quint32 readUB(int bits);
    qint32 readSB(int bits);
    double readFB(int bits) { return readSB(bits) / 65536.0; }
    bool readFlag() { return readUB(1) != 0; }

    quint8 readU8();
    quint16 readU16();
    quint32 readU32();
    qint16 readS16() { return static_cast<qint16>(readU16()); }
    qint32 readS32() { return static_cast<qint32>(readU32()); }
    float readFloat();
    double readDouble();
    double readFixed8() { return readS16() / 256.0; }
    double readFixed() { return readS32() / 65536.0; }
    quint32 readEncodedU32();
    QByteArray readBytes(qsizetype count);
    QByteArrayView readView(qsizetype count);
    // NUL-terminated; SWF 6+ text is UTF-8, older movies use Latin-1.
    QString readString(int swfVersion = 6);

    QRect readRect(); // in twips: x, y, width, height from Xmin/Xmax/Ymin/Ymax
    QTransform readMatrix(); // translation in twips
    QColor readRgb();
    QColor readRgba();
    QColor readArgb();

    QByteArrayView data() const { return m_data; }

private:
    bool require(qsizetype bytes);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    quint8 m_bitBuffer = 0;
    int m_bitCount = 0;
    bool m_overrun = false;
};

// Colour transform: channel' = channel * mult / 256 + add, clamped to 0..255.
struct SwfColorTransform
{
    qint16 redMult = 256, greenMult = 256, blueMult = 256, alphaMult = 256;
    qint16 redAdd = 0, greenAdd = 0, blueAdd = 0, alphaAdd = 0;

    bool isIdentity() const;
    QColor apply(const QColor &color) const;
    // this applied after inner: (this ∘ inner)
    SwfColorTransform combinedWith(const SwfColorTransform &inner) const;
    static SwfColorTransform read(SwfStream &in, bool withAlpha);
    bool operator==(const SwfColorTransform &) const = default;
};
