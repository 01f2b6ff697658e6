#include "platform/PrivateProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <limits>
#include <optional>

namespace {

constexpr qint64 maxFileSize = 16 * 1024 * 1024;

QStringList readLines(const QString &path)
{
    if (path.isEmpty())
        return {}; // no file named: every value is missing
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(maxFileSize);
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The lines a write starts from; nullopt when the file exists but cannot be read whole, since
// rewriting it would lose what could not be read.
std::optional<QStringList> linesToRewrite(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && (!info.isReadable() || info.size() > maxFileSize))
        return std::nullopt;
    return readLines(path);
}

std::optional<QString> sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

struct KeyLine
{
    QString key;
    QString value;
};

std::optional<KeyLine> keyLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    return KeyLine {trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed()};
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QString> findValue(const QString &section, const QString &key, const QString &path)
{
    bool inSection = false;
    for (const QString &line : readLines(path)) {
        if (const auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto kv = keyLine(line); kv && sameName(kv->key, key))
            return kv->value;
    }
    return std::nullopt;
}

QString cutToBytes(const QString &text, int maxBytes)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxBytes)
        return text;
    qsizetype end = std::max(0, maxBytes);
    // Step back over continuation bytes so no character is split.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(utf8.left(end));
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool saveLines(const QStringList &lines, const QString &path)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool isWritable(const QString &section, const QString &key, const QString &value)
{
    return !hasLineBreak(section) && !hasLineBreak(key) && !hasLineBreak(value) && !key.isEmpty() &&
        !key.contains(QLatin1Char('=')) && !section.contains(QLatin1Char(']'));
}

// The key takes the value where it stands in its section, else after the section's last line; a
// missing section is added at the end.
void setKey(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    const QString newLine = key + QLatin1Char('=') + value;
    bool inSection = false;
    qsizetype sectionEnd = -1; // index after the last non-blank line of the section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            if (inSection)
                break;
            inSection = sameName(*name, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto kv = keyLine(lines[i]); kv && sameName(kv->key, key)) {
            lines[i] = newLine;
            return;
        }
        if (!lines[i].trimmed().isEmpty())
            sectionEnd = i + 1;
    }
    if (sectionEnd >= 0) {
        lines.insert(sectionEnd, newLine);
    } else {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
    }
}

} // namespace

namespace PrivateProfile {

QString readString(const QString &section, const QString &key, const QString &defaultValue,
                   int bufferSize, const QString &path)
{
    QString value = findValue(section, key, path).value_or(defaultValue);
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return cutToBytes(value, bufferSize - 1);
}

qint64 readInt(const QString &section, const QString &key, qint64 defaultValue, const QString &path)
{
    const auto value = findValue(section, key, path);
    if (!value)
        return defaultValue;
    qsizetype i = 0;
    const bool negative = value->startsWith(QLatin1Char('-'));
    if (negative)
        ++i;
    qint64 number = 0;
    constexpr qint64 limit = std::numeric_limits<qint32>::max() + qint64(1);
    for (; i < value->size() && value->at(i).isDigit() && value->at(i).unicode() < 128; ++i) {
        number = std::min(limit, number * 10 + (value->at(i).unicode() - '0'));
    }
    // Kept within 32 bits, as the platform's own integer read gives.
    if (negative)
        return -number;
    return std::min<qint64>(number, std::numeric_limits<qint32>::max());
}

bool writeString(const QString &section, const QString &key, const QString &value,
                 const QString &path)
{
    return writeStrings(section, {{key, value}}, path);
}

bool writeStrings(const QString &section, const QList<std::pair<QString, QString>> &entries,
                  const QString &path)
{
    for (const auto &[key, value] : entries) {
        if (!isWritable(section, key, value))
            return false;
    }
    const std::optional<QStringList> existing = linesToRewrite(path);
    if (!existing)
        return false;
    QStringList lines = *existing;
    for (const auto &[key, value] : entries)
        setKey(lines, section, key, value);
    return saveLines(lines, path);
}

bool clearSection(const QString &section, const QString &path)
{
    if (hasLineBreak(section) || section.contains(QLatin1Char(']')))
        return false;
    const std::optional<QStringList> existing = linesToRewrite(path);
    if (!existing)
        return false;
    const QStringList &lines = *existing;
    QStringList result;
    bool inSection = false;
    bool found = false;
    for (const QString &line : lines) {
        if (const auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            if (inSection && found)
                continue; // a repeated header of the same section goes too
            found = found || inSection;
            result << line;
            continue;
        }
        if (!inSection)
            result << line;
    }
    if (!found)
        result << QLatin1Char('[') + section + QLatin1Char(']');
    return saveLines(result, path);
}

} // namespace PrivateProfile
