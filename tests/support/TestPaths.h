#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace TestPaths {

// The folder of real movies shared beside the project, or "" when this machine has none.
inline QString corpusDir()
{
    const QStringList candidates {
        qEnvironmentVariable("ZEVRA_CORPUS_DIR"),
        qEnvironmentVariable("ZEVRA_SOURCE_DIR") + QStringLiteral("/../shared/corpus"),
        QStringLiteral("/work/shared/corpus"),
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
