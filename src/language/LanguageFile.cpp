#include "language/LanguageFile.h"

#include "platform/PrivateProfile.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"

#include <QFile>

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

// Well-formed UTF-8 without NUL bytes (which mark UTF-16 and binary files). A sequence cut short
// by the end of the file is accepted: a file cut off mid-character still has its earlier keys.
bool isUtf8Text(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = data[i];
        if (lead == 0)
            return false;
        const int length = sequenceLength(lead);
        if (length == 0)
            return false;
        for (int k = 1; k < length; ++k) {
            if (i + k >= size)
                return true;
            const unsigned char next = data[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            // Overlong three-byte forms, surrogates, and code points past U+10FFFF.
            if (k == 1 &&
                ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next > 0x9F) ||
                 (lead == 0xF0 && next < 0x90) || (lead == 0xF4 && next > 0x8F)))
                return false;
        }
        i += length;
    }
    return true;
}

bool isReadableTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return isUtf8Text(file.read(maxFileSize));
}

QString languageFile(const QString &extension)
{
    const QString &name = playerState().LanguageName;
    if (!LanguageFile::isPlainName(name))
        return {};
    return ProgramFiles::languageFolder() + QLatin1Char('/') + name + extension;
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
    const QString path = textFilePath();
    if (path.isEmpty() || !isReadableTextFile(path))
        return PrivateProfile::readString(section, key, defaultText, bufferSize, QString());
    return PrivateProfile::readString(section, key, defaultText, bufferSize, path);
}

} // namespace LanguageFile
