#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One tick's worth of the recovery record, as the recorder takes it from the window that shows
// the movie.
struct RecordedPlay
{
    QString currentFrame; // the current-frame label's caption
    QString totalFrames; // the last-frame label's caption
    QString path; // MoviePath
    QDateTime at; // the clock, read once
    int percentLoaded = 0;
};

// What a later start reads back; missing or unreadable keys give their defaults.
struct RecoveredPlay
{
    QString path = QStringLiteral("Unknown");
    qint32 currentFrame = -10;
    qint32 totalFrames = -10;
    QString time = QStringLiteral("Unknown");
    QString date = QStringLiteral("Unknown");
    QString percentageText = QStringLiteral("Unknown"); // as read
    std::optional<qint32> percentage; // nullopt when the text is no number
};

// The recovery record, section "Lastplayed" of set.ini: written every second while the program
// runs, marked closed at a normal exit.
namespace RecoveryRecord {

// The whole record and "Unload" = "1", in one replacement of the file, so a program killed at
// any moment leaves a record whose keys belong together. A path that could not be written back
// (a line break) is recorded as no movie.
void write(const RecordedPlay &play);
RecoveredPlay read();

void markRunning(); // "Unload" = "1"
void markClosed(); // "Unload" = "0"
bool lastRunEndedAbnormally(); // "Unload" reads exactly 1

// "9:5:7": hour, minute and second without leading zeros.
QString timeText(const QTime &time);
// The system's short date format.
QString dateText(const QDate &date);
// A whole number from the text, rounded with halves to even; nullopt for no number or one
// outside 32 bits.
std::optional<qint32> wholeNumber(const QString &text);

} // namespace RecoveryRecord
