/*
 * Keeps one section of the settings file as a playback record: write() stores seven keys together
 * and read() fetches six of them back, with a default for each. The seventh, Unload, tells an
 * interrupted run from a closed one. A later start has to ask lastRunEndedAbnormally() before
 * markRunning() or write(), since both set that flag.
 */
#include "windows/RecoveryRecord.h"

#include "platform/PrivateProfile.h"
#include "player/ProgramFiles.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

const QString section = QStringLiteral("Lastplayed");
const QString unloadKey = QStringLiteral("Unload");
const QString unknown = QStringLiteral("Unknown");

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString readText(const QString &key, int bufferSize)
{
    return PrivateProfile::readString(section, key, unknown, bufferSize, ProgramFiles::settings());
}

qint32 readFrame(const QString &key)
{
    // The integer read stays within 32 bits.
    return qint32(PrivateProfile::readInt(section, key, -10, ProgramFiles::settings()));
}

} // namespace

namespace RecoveryRecord {

void write(const RecordedPlay &play)
{
    // The settings file is line-based, so a line break would cut the value short and leave the
    // rest as a line of its own.
    const QString path = hasLineBreak(play.path) ? QString() : play.path;
    // Unload goes along with each write, so markClosed() has to follow the last one; a later write
    // would mark the run as open again.
    PrivateProfile::writeStrings(
        section,
        {
            {QStringLiteral("Currentframe"), play.currentFrame},
            {QStringLiteral("Totalframes"), play.totalFrames},
            {QStringLiteral("Path"), path},
            {QStringLiteral("Time"), timeText(play.at.time())},
            {QStringLiteral("Date"), dateText(play.at.date())},
            {QStringLiteral("Percentage"), QString::number(play.percentLoaded)},
            {unloadKey, QStringLiteral("1")},
        },
        ProgramFiles::settings());
}

RecoveredPlay read()
{
    RecoveredPlay play;
    play.currentFrame = readFrame(QStringLiteral("Currentframe"));
    play.totalFrames = readFrame(QStringLiteral("Totalframes"));
    play.path = readText(QStringLiteral("Path"), 1000);
    play.time = readText(QStringLiteral("Time"), 1000);
    play.date = readText(QStringLiteral("Date"), 1000);
    play.percentageText = readText(QStringLiteral("Percentage"), 256);
    play.percentage = wholeNumber(play.percentageText);
    return play;
}

void markRunning()
{
    PrivateProfile::writeString(section, unloadKey, QStringLiteral("1"), ProgramFiles::settings());
}

void markClosed()
{
    PrivateProfile::writeString(section, unloadKey, QStringLiteral("0"), ProgramFiles::settings());
}

bool lastRunEndedAbnormally()
{
    return PrivateProfile::readInt(section, unloadKey, 0, ProgramFiles::settings()) == 1;
}

QString timeText(const QTime &time)
{
    return QStringLiteral("%1:%2:%3").arg(time.hour()).arg(time.minute()).arg(time.second());
}

QString dateText(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

std::optional<qint32> wholeNumber(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The system's locale goes first: with a decimal comma, "12,5" gives 12.5 and then rounds to
    // 12. Text it rejects gets a second try with a decimal point.
    double value = QLocale::system().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // The text "nan" parses as a number, and NaN would pass both range comparisons below.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // the default rounding: halves to even
    // Tested after rounding and before the cast, which is undefined out of range: 2147483647.4
    // still fits, 2147483647.5 becomes 2147483648 and gives nullopt.
    if (rounded < std::numeric_limits<qint32>::min() ||
        rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}

} // namespace RecoveryRecord
