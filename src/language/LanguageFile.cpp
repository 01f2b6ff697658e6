#include "language/LanguageFile.h"

#include "platform/PrivateProfile.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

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
            const QByteArray bytes = file.read(PrivateProfile::maxFileSize);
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
    static LanguageFileCache cache;
    return PrivateProfile::readString(section, key, defaultText, bufferSize, cache.text(path));
}

QString windowsText(const char *key, int bufferSize)
{
    const QString name = QString::fromLatin1(key);
    return readText(QStringLiteral("Windows"), name, name, bufferSize);
}

} // namespace LanguageFile
