#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace WindowPictures {

// A picture to look at, into the folder ZEVRA_DUMP names (none: not kept).
inline void keep(const QImage &image, const QString &name)
{
    const QString dumpDir = qEnvironmentVariable("ZEVRA_DUMP");
    if (!dumpDir.isEmpty())
        image.save(QStringLiteral("%1/%2.png").arg(dumpDir, name));
}

// A window's picture to look at by eye, as it is and three times enlarged: <name>.png and
// <name>-3x.png in `folderName` of the temporary folder. False when either cannot be saved.
inline bool save(QWidget *window, const QString &folderName, const QString &name)
{
    const QString folder = QDir::tempPath() + QLatin1Char('/') + folderName;
    QDir().mkpath(folder);
    const QImage picture = window->grab().toImage();
    const QString path = folder + QLatin1Char('/') + name;
    return picture.save(path + QStringLiteral(".png")) &&
        picture.scaled(picture.size() * 3).save(path + QStringLiteral("-3x.png"));
}

} // namespace WindowPictures
