#include "platform/PrivateProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringList>

#include <limits>

namespace {

using PrivateProfile::maxFileSize;
const QByteArray byteOrderMark = QByteArrayLiteral("\xef\xbb\xbf");

std::optional<QByteArray> readBytes(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt; // no file named: every value is missing
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(maxFileSize);
}

std::optional<QString> sectionName(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimmed.sliced(1, close - 1).trimmed().toString();
}

struct KeyLine
{
    QString key;
    QString value;
};

std::optional<KeyLine> keyLine(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    return KeyLine {trimmed.first(equals).trimmed().toString(),
                    trimmed.sliced(equals + 1).trimmed().toString()};
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString foldedName(const QString &name)
{
    return name.toCaseFolded();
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

// Whether the byte after a lead byte may follow it: no overlong three- and four-byte forms, no
// surrogates, nothing past U+10FFFF.
bool validSecondByte(unsigned char lead, unsigned char next)
{
    if ((next & 0xC0) != 0x80)
        return false;
    return !((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next > 0x9F) ||
             (lead == 0xF0 && next < 0x90) || (lead == 0xF4 && next > 0x8F));
}

// One line of a file as it stands on disk, with the line break that ends it ("" for a last line
// without one), and its text for finding sections and keys.
struct RawLine
{
    QByteArray bytes;
    QByteArray end;
    QString text;
};

QList<RawLine> rawLines(const QByteArray &bytes)
{
    QList<RawLine> lines;
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype stop = start;
        while (stop < size && bytes[stop] != '\n' && bytes[stop] != '\r')
            ++stop;
        RawLine line;
        line.bytes = bytes.mid(start, stop - start);
        qsizetype next = stop;
        if (stop < size) {
            const bool crlf = bytes[stop] == '\r' && stop + 1 < size && bytes[stop + 1] == '\n';
            next = stop + (crlf ? 2 : 1);
            line.end = bytes.mid(stop, next - stop);
        }
        QByteArrayView content(line.bytes);
        if (lines.isEmpty() && content.startsWith(byteOrderMark))
            content = content.sliced(byteOrderMark.size());
        line.text = QString::fromUtf8(content);
        lines << line;
        start = next;
    }
    return lines;
}

QByteArray joined(const QList<RawLine> &lines)
{
    QByteArray bytes;
    for (const RawLine &line : lines)
        bytes += line.bytes + line.end;
    return bytes;
}

// The line break new lines get: the file's own, CR LF in a file that has none.
QByteArray lineBreakOf(const QList<RawLine> &lines)
{
    for (const RawLine &line : lines) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return QByteArrayLiteral("\r\n");
}

// A new line at `index`; the line before it gets a line break if it had none (the file's last).
void insertLine(QList<RawLine> &lines, qsizetype index, const QString &text)
{
    const QByteArray lineBreak = lineBreakOf(lines);
    if (index > 0 && lines[index - 1].end.isEmpty())
        lines[index - 1].end = lineBreak;
    lines.insert(index, RawLine {text.toUtf8(), lineBreak, text});
}

// The lines a write starts from; nullopt when the file exists but cannot be read whole, since
// rewriting it would lose what could not be read.
std::optional<QList<RawLine>> linesToRewrite(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QList<RawLine>();
    if (!info.isReadable() || info.size() > maxFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return rawLines(file.readAll());
}

// Written to a new file that then takes the old one's place, so a write that fails half way, or
// a reader that holds the old file open, never sees a part of the file. Unbuffered, so a write
// cut short (a full disk) is seen here: a buffered one would be cut short unnoticed on commit.
bool saveLines(const QList<RawLine> &lines, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = joined(lines);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

// A section name that stays on its header line and is not cut short by its own bracket.
bool isWritableSection(const QString &section)
{
    return !hasLineBreak(section) && !section.contains(QLatin1Char(']'));
}

bool isWritable(const QString &section, const QString &key, const QString &value)
{
    return isWritableSection(section) && !hasLineBreak(key) && !hasLineBreak(value) &&
        !key.isEmpty() && !key.contains(QLatin1Char('='));
}

// The key takes the value where it stands in its section, else after the section's last line; a
// missing section is added at the end.
void setKey(QList<RawLine> &lines, const QString &section, const QString &key, const QString &value)
{
    const QString newLine = key + QLatin1Char('=') + value;
    bool inSection = false;
    qsizetype sectionEnd = -1; // index after the last non-blank line of the section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i].text)) {
            if (inSection)
                break;
            inSection = sameName(*name, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto kv = keyLine(lines[i].text); kv && sameName(kv->key, key)) {
            lines[i].bytes = newLine.toUtf8();
            lines[i].text = newLine;
            return;
        }
        if (!lines[i].text.trimmed().isEmpty())
            sectionEnd = i + 1;
    }
    if (sectionEnd >= 0) {
        insertLine(lines, sectionEnd, newLine);
    } else {
        insertLine(lines, lines.size(), QLatin1Char('[') + section + QLatin1Char(']'));
        insertLine(lines, lines.size(), newLine);
    }
}

} // namespace

namespace PrivateProfile {

QString decodeLeniently(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = data[i];
        const int length = sequenceLength(lead);
        if (length == 1) {
            qsizetype run = i + 1;
            while (run < size && data[run] < 0x80)
                ++run;
            text += QLatin1StringView(bytes.constData() + i, run - i);
            i = run;
            continue;
        }
        bool valid = length > 0;
        int k = 1;
        for (; valid && k < length && i + k < size; ++k)
            valid = k == 1 ? validSecondByte(lead, data[i + k]) : (data[i + k] & 0xC0) == 0x80;
        if (valid && i + length > size)
            break; // the bytes end inside a character: they were cut off there
        if (!valid) {
            text += QChar(lead); // Latin-1
            ++i;
            continue;
        }
        char32_t code = lead & (0xFF >> (length + 1));
        for (k = 1; k < length; ++k)
            code = (code << 6) | (data[i + k] & 0x3F);
        text += QChar::fromUcs4(code);
        i += length;
    }
    return text;
}

ProfileText ProfileText::fromBytes(const QByteArray &bytes, Decoding decoding)
{
    const QString text =
        decoding == Decoding::Utf8 ? QString::fromUtf8(bytes) : decodeLeniently(bytes);
    QStringView rest(text);
    if (rest.startsWith(QChar(0xFEFF)))
        rest = rest.sliced(1);
    ProfileText profile;
    QHash<QString, QString> *section = nullptr;
    // Lines end at CR LF, CR or LF.
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != QLatin1Char('\n') &&
               rest[end] != QLatin1Char('\r'))
            ++end;
        const QStringView line = rest.first(end);
        rest = rest.sliced(end);
        if (rest.startsWith(QLatin1String("\r\n")))
            rest = rest.sliced(2);
        else if (!rest.isEmpty())
            rest = rest.sliced(1);
        if (const auto name = sectionName(line)) {
            section = &profile.m_sections[foldedName(*name)];
            continue;
        }
        if (!section)
            continue;
        if (const auto kv = keyLine(line)) {
            const QString key = foldedName(kv->key);
            if (!section->contains(key))
                section->insert(key, kv->value);
        }
    }
    return profile;
}

ProfileText ProfileText::fromFile(const QString &path, Decoding decoding)
{
    const std::optional<QByteArray> bytes = readBytes(path);
    return bytes ? fromBytes(*bytes, decoding) : ProfileText();
}

std::optional<QString> ProfileText::value(const QString &section, const QString &key) const
{
    const auto found = m_sections.constFind(foldedName(section));
    if (found == m_sections.cend())
        return std::nullopt;
    const auto value = found->constFind(foldedName(key));
    if (value == found->cend())
        return std::nullopt;
    return *value;
}

QString readString(const QString &section, const QString &key, const QString &defaultValue,
                   int bufferSize, const ProfileText &text)
{
    QString value = text.value(section, key).value_or(defaultValue);
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return cutToBytes(value, bufferSize - 1);
}

QString readString(const QString &section, const QString &key, const QString &defaultValue,
                   int bufferSize, const QString &path)
{
    return readString(section, key, defaultValue, bufferSize, ProfileText::fromFile(path));
}

qint64 readInt(const QString &section, const QString &key, qint64 defaultValue, const QString &path)
{
    const auto value = ProfileText::fromFile(path).value(section, key);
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
    if (path.isEmpty())
        return false;
    for (const auto &[key, value] : entries) {
        if (!isWritable(section, key, value))
            return false;
    }
    std::optional<QList<RawLine>> lines = linesToRewrite(path);
    if (!lines)
        return false;
    for (const auto &[key, value] : entries)
        setKey(*lines, section, key, value);
    return saveLines(*lines, path);
}

bool clearSection(const QString &section, const QString &path)
{
    if (path.isEmpty() || !isWritableSection(section))
        return false;
    const std::optional<QList<RawLine>> existing = linesToRewrite(path);
    if (!existing)
        return false;
    QList<RawLine> result;
    bool inSection = false;
    bool found = false;
    for (const RawLine &line : *existing) {
        if (const auto name = sectionName(line.text)) {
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
        insertLine(result, result.size(), QLatin1Char('[') + section + QLatin1Char(']'));
    return saveLines(result, path);
}

} // namespace PrivateProfile
