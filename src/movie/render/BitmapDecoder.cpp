/*
 * Turns bitmap tag bodies into premultiplied images along two paths. JPEG tags lose their stray
 * markers, get the shared tables put in front where the tag uses them, and go through
 * QImageReader; an alpha plane, if there is one, is applied afterwards. Lossless tags are inflated
 * and unpacked pixel by pixel. Both paths hold the picture to the size caps, and zlib data is
 * inflated only up to the byte count that the picture's dimensions call for.
 */
#include "movie/render/BitmapDecoder.h"

#include "movie/SwfStream.h"

#include <QBuffer>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>

namespace BitmapDecoder {

namespace {

// Takes 64-bit sides so that the product cannot overflow. Both caps matter: 8192 by 8192 passes on
// its sides but has too many pixels, while 8192 by 2048 is exactly maxPixels.
bool sizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide &&
        width * height <= maxPixels;
}

QByteArray cleanJpeg(QByteArrayView data)
{
    QByteArray bytes = data.toByteArray();
    // A pair at the very front is cut here, because the loop below starts at offset 2 and would
    // miss it.
    static const QByteArray bogusStart("\xFF\xD9\xFF\xD8", 4);
    if (bytes.startsWith(bogusStart))
        bytes.remove(0, 4);
    // EOI+SOI cannot occur inside entropy-coded data (0xFF is stuffed there), so every such
    // pair joins a tables segment to an image segment.
    qsizetype at = 2;
    // The search resumes where the last pair was cut, since the bytes behind it have moved up; two
    // pairs in a row thus go in two rounds.
    while ((at = bytes.indexOf(bogusStart, at)) >= 0)
        bytes.remove(at, 4);
    return bytes;
}

QImage readImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // The header's size is checked first, so that an oversized picture is refused before its
    // pixels are decoded. When the format cannot tell its size beforehand, the check after the
    // read decides.
    const QSize size = reader.size();
    if (size.isValid() && !sizeAllowed(size.width(), size.height()))
        return {};
    QImage image;
    if (!reader.read(&image) || !sizeAllowed(image.width(), image.height()))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Keeps a premultiplied pixel valid: no colour channel above its alpha.
QRgb clampPremultiplied(int r, int g, int b, int a)
{
    return qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
}

// The plane has one byte per pixel, row by row without padding. The colours count as premultiplied
// already and are only capped: red 200 under alpha 120 becomes 120. A plane that inflates to
// nothing leaves the image as it was, and pixels past the end of a short one stay opaque.
void applyAlphaPlane(QImage *image, QByteArrayView compressedAlpha)
{
    const qsizetype count = qsizetype(image->width()) * image->height();
    const QByteArray alpha = inflateBounded(compressedAlpha, count);
    if (alpha.isEmpty())
        return;
    for (int y = 0; y < image->height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const qsizetype index = qsizetype(y) * image->width() + x;
            const int a = index < alpha.size() ? static_cast<quint8>(alpha[index]) : 255;
            const QRgb p = line[x];
            line[x] = clampPremultiplied(qRed(p), qGreen(p), qBlue(p), a);
        }
    }
}

QImage decodeLossless(QByteArrayView payload, bool withAlpha)
{
    SwfStream in(payload);
    // The character id, which decodeTag has read already; the payload arrives here whole.
    in.readU16();
    const int format = in.readU8();
    const int width = in.readU16();
    const int height = in.readU16();
    if (!in.ok() || !sizeAllowed(width, height))
        return {};
    int paletteSize = 0;
    // Format 3 has a palette, whose size is stored less one, so a byte covers 1 to 256 entries.
    // Format 4 has 15-bit colours and is accepted only without alpha; format 5 has four bytes a
    // pixel.
    if (format == 3)
        paletteSize = in.readU8() + 1;
    else if (format != 5 && !(format == 4 && !withAlpha))
        return {};
    const QByteArrayView compressed = payload.sliced(std::min(in.pos(), payload.size()));
    const int paletteBytes = paletteSize * (withAlpha ? 4 : 3);
    // Rows are padded to a multiple of four bytes: 5 palette indices take 8 bytes, 5 pixels of
    // 15-bit colour take 12.
    const qsizetype stride = format == 3 ? (qsizetype(width) + 3) & ~qsizetype(3)
        : format == 4                    ? (qsizetype(width) * 2 + 3) & ~qsizetype(3)
                                         : qsizetype(width) * 4;
    const qsizetype expected = paletteBytes + stride * height;
    const QByteArray data = inflateBounded(compressed, expected);
    if (data.isEmpty())
        return {};
    // Data that ends early still gives a picture: missing bytes read as 0, so format 3 shows
    // palette entry 0 there and format 4 shows black.
    const auto byteAt = [&](qsizetype i) -> int {
        return i < data.size() ? static_cast<quint8>(data[i]) : 0;
    };

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    QVector<QRgb> palette(paletteSize);
    for (int i = 0; i < paletteSize; ++i) {
        const qsizetype at = qsizetype(i) * (withAlpha ? 4 : 3);
        const int a = withAlpha ? byteAt(at + 3) : 255;
        palette[i] = clampPremultiplied(byteAt(at), byteAt(at + 1), byteAt(at + 2), a);
    }
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const qsizetype row = paletteBytes + stride * y;
        for (int x = 0; x < width; ++x) {
            if (format == 3) {
                const int index = byteAt(row + x);
                line[x] = index < paletteSize ? palette[index] : qRgba(0, 0, 0, 0);
            } else if (format == 4) {
                const int v = (byteAt(row + 2 * x) << 8) | byteAt(row + 2 * x + 1);
                // Repeats the top bits below the five given, so that the range is filled: 31
                // becomes 255 and 16 becomes 132.
                const auto expand = [](int c) { return (c << 3) | (c >> 2); };
                line[x] = qRgb(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
            } else {
                const qsizetype p = row + qsizetype(x) * 4;
                // Alpha comes first in a pixel but last in a palette entry.
                const int a = withAlpha ? byteAt(p) : 255;
                line[x] = clampPremultiplied(byteAt(p + 1), byteAt(p + 2), byteAt(p + 3), a);
            }
        }
    }
    return image;
}

} // namespace

QByteArray inflateBounded(QByteArrayView data, qsizetype limit)
{
    QByteArray out;
    if (data.isEmpty() || limit <= 0)
        return out;
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return out;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = static_cast<uInt>(std::min<qsizetype>(data.size(), 0x7fffffff));
    // Grow with the output so that a small stream claiming a huge size costs little.
    qsizetype produced = 0;
    int result = Z_OK;
    while (result == Z_OK && produced < limit) {
        // Starts with 64 KiB and then doubles: 65536, 131072, 262144 bytes, up to the limit.
        const qsizetype chunk = std::min(limit - produced, std::max<qsizetype>(produced, 65536));
        out.resize(produced + chunk);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(chunk);
        result = inflate(&stream, Z_NO_FLUSH);
        // Counted whatever the result was, so a stream that breaks with an error keeps the bytes
        // before it.
        produced += chunk - stream.avail_out;
        if (result == Z_BUF_ERROR && stream.avail_out > 0)
            break; // input exhausted
        if (result == Z_BUF_ERROR)
            result = Z_OK;
    }
    inflateEnd(&stream);
    out.truncate(produced);
    return out;
}

QImage decodeJpegData(QByteArrayView data, QByteArrayView tables)
{
    if (tables.isEmpty())
        return readImage(cleanJpeg(data));
    QByteArray head = cleanJpeg(tables);
    // Tables and image are each framed by a start and an end marker. Dropping the end of the first
    // and the start of the second joins them into one JPEG.
    if (head.endsWith("\xFF\xD9"))
        head.chop(2);
    QByteArray body = cleanJpeg(data);
    if (body.startsWith("\xFF\xD8"))
        body.remove(0, 2);
    // Tables of nothing but an end marker leave no head. The data is cleaned afresh because `body`
    // has lost its start marker.
    if (head.isEmpty())
        return readImage(cleanJpeg(data));
    return readImage(head + body);
}

QImage decodeTag(quint16 tagCode, QByteArrayView payload, QByteArrayView jpegTables, quint16 *id)
{
    SwfStream in(payload);
    *id = in.readU16();
    // Past this check the payload has at least two bytes, as sliced(2) below requires.
    if (!in.ok())
        return {};
    switch (tagCode) {
    case 6:
        return decodeJpegData(payload.sliced(2), jpegTables);
    case 21:
        return decodeJpegData(payload.sliced(2));
    case 35:
    case 90: {
        const quint32 alphaOffset = in.readU32();
        if (tagCode == 90)
            in.readU16(); // deblocking strength
        // The offset counts from the first image byte. In tag 35 that is byte 6, so an offset of
        // 100 puts the alpha plane at byte 106; in tag 90 both lie two bytes later.
        const qsizetype imageStart = in.pos();
        if (!in.ok() || alphaOffset > quint32(payload.size() - imageStart))
            return {};
        const QByteArrayView imageData = payload.sliced(imageStart, alphaOffset);
        QImage image = decodeJpegData(imageData);
        // PNG and GIF data carry their own transparency and do not start with 0xFF, so the plane
        // is left alone for them.
        const bool isJpeg = imageData.size() >= 2 && static_cast<quint8>(imageData[0]) == 0xff;
        if (!image.isNull() && isJpeg)
            applyAlphaPlane(&image, payload.sliced(imageStart + alphaOffset));
        return image;
    }
    case 20:
        return decodeLossless(payload, false);
    case 36:
        return decodeLossless(payload, true);
    default:
        return {};
    }
}

} // namespace BitmapDecoder
