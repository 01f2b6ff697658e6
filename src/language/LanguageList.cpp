/*
 * Builds the list of languages to choose from by scanning the language folder anew on each call.
 */
#include "language/LanguageList.h"

#include "language/LanguageFile.h"
#include "player/ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

namespace LanguageList {

QList<Entry> languages()
{
    constexpr qsizetype extensionLength = 4; // ".ini"
    QDir folder(ProgramFiles::languageFolder());
    folder.setNameFilters({QStringLiteral("*.ini")});
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Name);

    QList<Entry> entries;
    for (const QFileInfo &file : folder.entryInfoList()) {
        // Cuts four characters whatever their case, so "English.ini" and "English.INI" both give
        // "English". The name filter has already made sure that the ending is there.
        const QString name = file.fileName().chopped(extensionLength);
        if (!LanguageFile::isUsableName(name))
            continue;
        const QString displayName =
            LanguageFile::readTextFrom(file.filePath(), QStringLiteral("Language"),
                                       QStringLiteral("2"), QString(), LanguageFile::shortText);
        entries.append({name, displayName});
    }
    return entries;
}

} // namespace LanguageList
