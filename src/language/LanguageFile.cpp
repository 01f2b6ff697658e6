#include "language/LanguageFile.h"

#include "platform/PrivateProfile.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// As much as the profile reader itself looks at.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

enum class FileText {
    Unusable, // missing, unreadable, or not UTF-8 text
    Whole,
    CutShort, // ends inside a character: the file was cut off there
};

// Well-formed UTF-8 without NUL bytes (which mark UTF-16 and binary files). A sequence cut short
// by the end of the file still counts: a file cut off mid-character keeps its earlier keys.
FileText classify(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = data[i];
        if (lead == 0)
            return FileText::Unusable;
        const int length = sequenceLength(lead);
        if (length == 0)
            return FileText::Unusable;
        for (int k = 1; k < length; ++k) {
            if (i + k >= size)
                return FileText::CutShort;
            const unsigned char next = data[i + k];
            if ((next & 0xC0) != 0x80)
                return FileText::Unusable;
            // Overlong three- and four-byte forms, surrogates, and code points past U+10FFFF.
            if (k == 1 &&
                ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next > 0x9F) ||
                 (lead == 0xF0 && next < 0x90) || (lead == 0xF4 && next > 0x8F)))
                return FileText::Unusable;
        }
        i += length;
    }
    return FileText::Whole;
}

FileText readFileText(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return FileText::Unusable;
    return classify(file.read(maxFileSize));
}

// The file of the language named now. A name that differs from the file's only in letter case
// finds it (settings written by hand often do); an exact match comes first.
QString languageFile(const QString &extension)
{
    const QString &name = playerState().LanguageName;
    if (!LanguageFile::isUsableName(name))
        return {};
    const QString folder = ProgramFiles::languageFolder();
    const QString wanted = name + extension;
    const QString exact = folder + QLatin1Char('/') + wanted;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + entry;
    }
    return exact;
}

// Whether a settings read gives the name back as written: values lose the blanks at their ends
// and their enclosing quotes, and are cut to the setting's buffer.
bool readsBackTheSame(const QString &name)
{
    if (name != name.trimmed())
        return false;
    if (name.contains(QLatin1Char('"')))
        return false;
    return name.toUtf8().size() <= LanguageFile::shortText - 1;
}

} // namespace

namespace LanguageFile {

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool isUsableName(const QString &name)
{
    return isPlainName(name) && readsBackTheSame(name);
}

QString textFilePath()
{
    return languageFile(QStringLiteral(".ini"));
}

QString welcomeMoviePath()
{
    return languageFile(QStringLiteral(".swf"));
}

QString readText(const QString &section, const QString &key, const QString &defaultText,
                 int bufferSize)
{
    // The path is built again for every read, so each read uses the language named now.
    return readTextFrom(textFilePath(), section, key, defaultText, bufferSize);
}

QString readTextFrom(const QString &path, const QString &section, const QString &key,
                     const QString &defaultText, int bufferSize)
{
    const FileText text = readFileText(path);
    if (text == FileText::Unusable)
        return PrivateProfile::readString(section, key, defaultText, bufferSize, QString());
    QString value = PrivateProfile::readString(section, key, defaultText, bufferSize, path);
    // The last value of a file cut off inside a character ends in the part of that character.
    if (text == FileText::CutShort && value.endsWith(QChar::ReplacementCharacter))
        value.chop(1);
    return value;
}

QString windowsText(const char *key, int bufferSize)
{
    const QString name = QString::fromLatin1(key);
    return readText(QStringLiteral("Windows"), name, name, bufferSize);
}

} // namespace LanguageFile
