#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

// Turns the bitmap tags into premultiplied ARGB images; anything undecodable or larger than the
// caps gives a null image.
namespace BitmapDecoder {

constexpr int maxSide = 8192;
constexpr qint64 maxPixels = qint64(4096) * 4096;

// Inflates a zlib stream, producing at most `limit` bytes; a stream that ends early gives what
// it produced.
QByteArray inflateBounded(QByteArrayView data, qsizetype limit);

// A JPEG (or the PNG/GIF that later movies put in JPEG tags) with the SWF quirks removed;
// `tables` is the movie's JPEGTables payload for DefineBits, empty otherwise.
QImage decodeJpegData(QByteArrayView data, QByteArrayView tables = {});

// Decodes one bitmap tag body (codes 6, 21, 35, 90, 20, 36); the character id is written to `id`.
QImage decodeTag(quint16 tagCode, QByteArrayView payload, QByteArrayView jpegTables, quint16 *id);

} // namespace BitmapDecoder
