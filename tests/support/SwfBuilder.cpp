/*
 * Writes movies to disk and makes a small ready-made one; save() serialises first and leaves the
 * file work to saveBytes().
 */
#include "SwfBuilder.h"

#include <QDir>
#include <QFile>

QString SwfBuilder::save(const QString &dir, const QString &fileName, Compression compression) const
{
    return saveBytes(dir, fileName, bytes(compression));
}

QString SwfBuilder::saveBytes(const QString &dir, const QString &fileName, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(fileName);
    QFile file(path);
    // A short write counts as a failure too, so a non-empty path means write() accepted all the
    // bytes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

SwfBuilder SwfBuilder::squareMovie(int frames, double fps, int version)
{
    SwfBuilder b(version, QSize(550, 400), fps);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRectF(0, 0, 2000, 2000), Qt::red);
    // Placed once: the display list keeps the square through the later frames.
    b.placeObject2(1, 1, QTransform::fromTranslate(2000, 2000));
    for (int i = 0; i < frames; ++i)
        b.showFrame();
    return b;
}
