#include "language/LanguageFile.h"

#include "platform/PrivateProfile.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// As much as the profile reader itself looks at.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

// NUL bytes mark UTF-16 and binary files, and so does a UTF-16 byte order mark; anything else
// is text, read leniently so that a byte that is not UTF-8 costs at most the text it is in.
bool isText(const QByteArray &bytes)
{
    return !bytes.contains('\0') && !bytes.startsWith("\xff\xfe") && !bytes.startsWith("\xfe\xff");
}

// The language file's keys, parsed once and kept while the file's size and modification time
// stay as they were; a language file of many megabytes is then read once, not once per text.
class LanguageFileCache
{
public:
    const PrivateProfile::ProfileText &text(const QString &path)
    {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile()) {
            m_path.clear();
            m_text = {};
            return m_text;
        }
        if (path == m_path && info.size() == m_size && info.lastModified() == m_modified)
            return m_text;
        m_path = path;
        m_size = info.size();
        m_modified = info.lastModified();
        m_text = {};
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.read(maxFileSize);
            if (isText(bytes))
                m_text = PrivateProfile::ProfileText::fromBytes(bytes,
                                                                PrivateProfile::Decoding::Lenient);
        }
        return m_text;
    }

private:
    QString m_path;
    qint64 m_size = -1;
    QDateTime m_modified;
    PrivateProfile::ProfileText m_text;
};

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
    static LanguageFileCache cache;
    return PrivateProfile::readString(section, key, defaultText, bufferSize,
                                      cache.text(textFilePath()));
}

} // namespace LanguageFile
