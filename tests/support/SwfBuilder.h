#pragma once

#include "movie/SwfWriter.h"

#include <QString>

// Test movies built in memory. All writing logic lives in SwfWriter (shared with the build
// tools); this layer adds what only tests need.
//
//   SwfBuilder b(10, QSize(550, 400), 24);
//   b.setBackground(Qt::white);
//   b.defineShapeRect(1, QRectF(0, 0, 2000, 2000), Qt::red);
//   b.placeObject2(1, 1, QTransform::fromTranslate(2000, 2000));
//   b.showFrame();
//   QByteArray swf = b.bytes(SwfBuilder::Compression::Zlib);
class SwfBuilder : public SwfWriter
{
public:
    using SwfWriter::SwfWriter;

    // Writes the movie to dir/fileName and returns the full path (empty on failure).
    QString save(const QString &dir, const QString &fileName,
                 Compression compression = Compression::None) const;
    static QString saveBytes(const QString &dir, const QString &fileName, const QByteArray &bytes);

    // n frames of one red square, like the smallest movie of the format notes.
    static SwfBuilder squareMovie(int frames, double fps = 24, int version = 10);
};

// A sprite's timeline, given to SwfBuilder::defineSprite.
using SwfSpriteBuilder = SwfTimelineWriter;
