#pragma once

#include <QString>

// The current language's files in the program's "Language" folder: <LanguageName>.ini holds the
// texts, <LanguageName>.swf the welcome movie. The language file is outside input, so a name
// that is not a plain file name, or a file that is not text at all (binary, UTF-16), counts as a
// missing file.
namespace LanguageFile {

// True for a name that stays inside the language folder: not empty, no path separator, no
// "..", no control characters.
bool isPlainName(const QString &name);
// A plain name that the settings give back unchanged once saved: at most 49 bytes, no blanks at
// either end, no double quotes (line breaks are not plain). Only such a name is ever used.
bool isUsableName(const QString &name);

// The text file of the language named now, or "" when the name is not usable. A file whose name
// differs only in letter case is found when there is no exact match.
QString textFilePath();
// The welcome movie of the language named now, found the same way.
QString welcomeMoviePath();

// One localised text, from the file of the language named at this moment as it stands now: the
// value of the key, cut to bufferSize - 1 bytes; an empty value gives ""; the default when the
// file, section or key is missing, or when the file is not text. Bytes that are not UTF-8 read
// as Latin-1 characters.
QString readText(const QString &section, const QString &key, const QString &defaultText,
                 int bufferSize);
// The same from a given language file.
QString readTextFrom(const QString &path, const QString &section, const QString &key,
                     const QString &defaultText, int bufferSize);

// Buffer sizes of the reads.
inline constexpr int shortText = 50;
inline constexpr int mediumText = 500;
inline constexpr int longText = 1000;

// A text of the section "Windows" whose default is its own key.
QString windowsText(const char *key, int bufferSize = shortText);

} // namespace LanguageFile
