/*
 * Stores a list of strings as numbered keys beside their count, in one section of an ini file. The
 * count rules the reading: read() fetches just that many keys, so write() must always store it
 * together with the entries.
 */
#include "windows/AddressHistory.h"

#include "platform/PrivateProfile.h"
#include "player/ProgramFiles.h"

#include <QFileInfo>

#include <limits>

namespace {

const QString section = QStringLiteral("URL");
const QString countKey = QStringLiteral("number");
constexpr qint64 unreadable = -1;

} // namespace

namespace AddressHistory {

std::optional<QStringList> read()
{
    const QString path = ProgramFiles::addressHistory();
    if (!QFileInfo::exists(path))
        return QStringList(); // the first start: nothing typed yet
    // The default for a missing key is the same -1 that marks an unreadable count, so one
    // comparison covers both cases.
    const qint64 count = PrivateProfile::readInt(section, countKey, unreadable, path);
    if (count == unreadable || count < std::numeric_limits<qint16>::min() ||
        count > std::numeric_limits<qint16>::max())
        return std::nullopt;
    QStringList entries;
    // With a count of 0, or a negative one from -32768 to -2, the loop does not run and the
    // history is empty.
    for (qint64 i = 0; i < count; ++i) {
        entries << PrivateProfile::readString(section, QString::number(i), QString(), entryBuffer,
                                              path);
    }
    return entries;
}

bool write(const QStringList &entries)
{
    const QString path = ProgramFiles::addressHistory();
    QList<QPair<QString, QString>> values;
    if (entries.isEmpty()) {
        if (!PrivateProfile::clearSection(section, path))
            return false;
    } else {
        for (qsizetype i = 0; i < entries.size(); ++i)
            values.append({QString::number(i), entries[i]});
    }
    // For an empty list this is the one value written, "number" = 0.
    values.append({countKey, QString::number(entries.size())});
    return PrivateProfile::writeStrings(section, values, path);
}

QString unreadableMessage()
{
    return QStringLiteral("Zevra cannot load the URLs.");
}

} // namespace AddressHistory
