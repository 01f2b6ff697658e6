#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace TestPaths {

// The folder of real movies: ZEVRA_CORPUS_DIR, else ../shared/corpus beside the source tree;
// "" when neither exists.
inline QString corpusDir()
{
    QString sourceDir = qEnvironmentVariable("ZEVRA_SOURCE_DIR");
    if (sourceDir.isEmpty())
        sourceDir = QStringLiteral(ZEVRA_SOURCE_ROOT);
    const QStringList candidates {
        qEnvironmentVariable("ZEVRA_CORPUS_DIR"),
        sourceDir + QStringLiteral("/../shared/corpus"),
    };
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return QDir(candidate).canonicalPath();
    }
    return {};
}

// Where the build put the program and its tools.
inline QString binDir()
{
    return qEnvironmentVariable("ZEVRA_BIN_DIR");
}

} // namespace TestPaths
