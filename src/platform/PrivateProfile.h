#pragma once

#include <QList>
#include <QString>

#include <utility>

// INI-style files read and written the way the settings, positions, hand-off, address history and
// language files have always been: names compared without regard to case, nothing cached, the
// caller's buffer size honoured. Text is UTF-8. Every write replaces the file atomically.
namespace PrivateProfile {

// The value, or the default when the file, section or key is missing. A value longer than
// bufferSize - 1 bytes is cut there (never inside a UTF-8 character); one pair of double quotes
// around the whole value is dropped.
QString readString(const QString &section, const QString &key, const QString &defaultValue,
                   int bufferSize, const QString &path);

// The whole number the value begins with (an optional minus sign, then decimal digits), 0 when
// it begins with anything else, the default when the file, section or key is missing.
qint64 readInt(const QString &section, const QString &key, qint64 defaultValue,
               const QString &path);

// Creates the file, section and key as needed; a key of the same name in any case is replaced.
// Refuses (returns false, writes nothing) names or values that carry a line break.
bool writeString(const QString &section, const QString &key, const QString &value,
                 const QString &path);

// Writes the keys in their order, as one replacement of the file: a reader, or a program killed
// meanwhile, finds all of them written or none. Refuses the whole list (returns false, writes
// nothing) when writeString would refuse one of them.
bool writeStrings(const QString &section, const QList<std::pair<QString, QString>> &entries,
                  const QString &path);

// Leaves the section present with no key in it.
bool clearSection(const QString &section, const QString &path);

} // namespace PrivateProfile
