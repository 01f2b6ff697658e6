#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// INI-style files read and written the way the settings, positions, hand-off, address history and
// language files have always been: names compared without regard to case, the caller's buffer
// size honoured. Text is UTF-8. Every write replaces the file atomically and changes only the
// line it writes: every other byte of the file stays as it was.
namespace PrivateProfile {

// The most of a file a read looks at; a larger file is never rewritten.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

// How the bytes of a file become text.
enum class Decoding {
    Utf8, // a byte that is not UTF-8 reads as the replacement character
    Lenient, // a byte that is not UTF-8 reads as its Latin-1 character
};

// The sections and keys of one file, read once for any number of look-ups. A section given twice
// adds its keys to the first; the first of two keys of the same name holds.
class ProfileText
{
public:
    ProfileText() = default; // no file: every value is missing
    static ProfileText fromBytes(const QByteArray &bytes, Decoding decoding = Decoding::Utf8);
    // Empty when the file is missing or cannot be read.
    static ProfileText fromFile(const QString &path, Decoding decoding = Decoding::Utf8);

    std::optional<QString> value(const QString &section, const QString &key) const;

private:
    QHash<QString, QHash<QString, QString>> m_sections; // by case-folded names
};

// Lenient decoding: each well-formed UTF-8 sequence is its character, any other byte its Latin-1
// character; a sequence cut short by the end of the bytes is dropped.
QString decodeLeniently(const QByteArray &bytes);

// The value, or the default when the file, section or key is missing. A value longer than
// bufferSize - 1 bytes is cut there (never inside a UTF-8 character); one pair of double quotes
// around the whole value is dropped.
QString readString(const QString &section, const QString &key, const QString &defaultValue,
                   int bufferSize, const QString &path);
QString readString(const QString &section, const QString &key, const QString &defaultValue,
                   int bufferSize, const ProfileText &text);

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
