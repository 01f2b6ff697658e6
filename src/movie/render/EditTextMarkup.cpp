/*
 * Turns the text of an edit field, plain or HTML-like, into paragraphs whose characters each carry
 * an index into a shared table of styles. The parser walks the source once and keeps the current
 * style plus a stack of styles to return to when tags close. Each tag is cut out and split into
 * name and attributes, entities are decoded to single characters, and the resulting characters go
 * through a builder that owns paragraph breaks and style numbering. Malformed markup is never an
 * error: it is shown as text or ignored.
 */
#include "movie/render/EditTextMarkup.h"

#include <QHash>

#include <algorithm>

namespace {

// Holds copies, so it doesn't depend on the source text. Attribute values stay as written: case is
// kept and entities in them are not decoded.
struct Tag
{
    QString name; // lower case, without the slash
    bool closing = false;
    QHash<QString, QString> attributes; // names in lower case
};

// Takes what stands between < and >. For font size="+2" the name is font and size maps to +2.
Tag parseTag(QStringView inside)
{
    Tag tag;
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < inside.size() && inside[at].isSpace())
            ++at;
    };
    skipSpace();
    if (at < inside.size() && inside[at] == QLatin1Char('/')) {
        tag.closing = true;
        ++at;
    }
    const qsizetype nameStart = at;
    // Stopping at a slash makes br/ read as br; the slash left over then becomes a key that no
    // caller looks up.
    while (at < inside.size() && !inside[at].isSpace() && inside[at] != QLatin1Char('/'))
        ++at;
    tag.name = inside.sliced(nameStart, at - nameStart).toString().toLower();
    while (at < inside.size()) {
        skipSpace();
        const qsizetype keyStart = at;
        while (at < inside.size() && !inside[at].isSpace() && inside[at] != QLatin1Char('='))
            ++at;
        const QString key = inside.sliced(keyStart, at - keyStart).toString().toLower();
        skipSpace();
        QString value;
        if (at < inside.size() && inside[at] == QLatin1Char('=')) {
            ++at;
            skipSpace();
            if (at < inside.size() &&
                (inside[at] == QLatin1Char('"') || inside[at] == QLatin1Char('\''))) {
                const QChar quote = inside[at++];
                const qsizetype valueStart = at;
                while (at < inside.size() && inside[at] != quote)
                    ++at;
                value = inside.sliced(valueStart, at - valueStart).toString();
                // Steps over the closing quote. When the quote is missing, the value runs to the
                // end and this leaves the position one past it, so every read of inside must test
                // at < inside.size() first.
                ++at;
            } else {
                const qsizetype valueStart = at;
                while (at < inside.size() && !inside[at].isSpace())
                    ++at;
                value = inside.sliced(valueStart, at - valueStart).toString();
            }
        } else if (keyStart == at) {
            ++at; // a stray character
        }
        // A repeated attribute replaces the earlier one, and one without = is stored with an empty
        // value.
        if (!key.isEmpty())
            tag.attributes.insert(key, value);
    }
    return tag;
}

// The character an entity stands for; null when it is none we know.
QChar entity(QStringView name)
{
    static const QHash<QString, QChar> named {
        {QStringLiteral("lt"), QLatin1Char('<')},    {QStringLiteral("gt"), QLatin1Char('>')},
        {QStringLiteral("amp"), QLatin1Char('&')},   {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QLatin1Char(' ')},
    };
    // Decimal and hexadecimal forms both work: #65 and #x41 each give A.
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code =
            name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
            ? name.sliced(2).toUInt(&ok, 16)
            : name.sliced(1).toUInt(&ok, 10);
        // A QChar is one UTF-16 unit, so larger codes can't be returned. Zero is refused because a
        // null result means "not an entity" to the caller.
        return ok && code > 0 && code <= 0xffff ? QChar(static_cast<char16_t>(code)) : QChar();
    }
    return named.value(name.toString().toLower());
}

// Anything not recognised, left included, gives 0.
int alignOf(const QString &value)
{
    const QString v = value.toLower();
    if (v == QLatin1String("right"))
        return 1;
    if (v == QLatin1String("center"))
        return 2;
    if (v == QLatin1String("justify"))
        return 3;
    return 0;
}

// Keeps text and styles of each paragraph equally long, one style index per character. Both
// vectors belong to the caller and must outlive the builder.
class Builder
{
public:
    Builder(QVector<StyledParagraph> *paragraphs, QVector<TextStyle> *styles)
        : m_paragraphs(paragraphs)
        , m_styles(styles)
    {
        // There is always a last paragraph, which append and current rely on; empty input
        // therefore yields one empty paragraph.
        m_paragraphs->append(StyledParagraph {});
    }

    void append(QChar c, const TextStyle &style)
    {
        if (c == QLatin1Char('\n')) {
            breakParagraph();
            return;
        }
        // Runs of one style skip the search. On a change the table is searched first, so a style
        // that comes back, as after a closing tag, reuses its old index.
        if (m_last < 0 || m_styles->at(m_last) != style) {
            const auto found = std::find(m_styles->cbegin(), m_styles->cend(), style);
            m_last = static_cast<int>(found - m_styles->cbegin());
            if (found == m_styles->cend()) {
                if (m_styles->size() < maxStyles)
                    m_styles->append(style);
                else
                    m_last = 0; // hostile markup: the rest keeps the first look
            }
        }
        m_paragraphs->last().text.append(c);
        m_paragraphs->last().styles.append(m_last);
    }
    void breakParagraph() { m_paragraphs->append(StyledParagraph {}); }
    StyledParagraph &current() { return m_paragraphs->last(); }
    // A break at the very end starts no paragraph of its own.
    void finish()
    {
        if (m_paragraphs->size() > 1 && m_paragraphs->last().text.isEmpty())
            m_paragraphs->removeLast();
    }

private:
    static constexpr qsizetype maxStyles = 256;
    QVector<StyledParagraph> *m_paragraphs;
    QVector<TextStyle> *m_styles;
    int m_last = -1; // style of the character before
};

// The pair must be replaced first; otherwise \r\n would turn into two breaks.
QString withUnixBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void applyFont(const Tag &tag, TextStyle *style)
{
    if (const auto face = tag.attributes.constFind(QStringLiteral("face"));
        face != tag.attributes.constEnd() && !face->isEmpty())
        style->face = *face;
    if (const auto size = tag.attributes.constFind(QStringLiteral("size"));
        size != tag.attributes.constEnd()) {
        bool ok = false;
        const double value = size->trimmed().toDouble(&ok);
        // A sign makes the size relative to the style in force. With a height of 240, +2 gives 240
        // / 20 + 2 = 14 pixels, stored as 280; a plain 14 gives 280 whatever came before.
        const bool relative = size->trimmed().startsWith(QLatin1Char('+')) ||
            size->trimmed().startsWith(QLatin1Char('-'));
        if (ok) {
            const double pixels = relative ? style->height / 20 + value : value;
            style->height = std::clamp(pixels, 1.0, 1000.0) * 20;
        }
    }
    if (const auto color = tag.attributes.constFind(QStringLiteral("color"));
        color != tag.attributes.constEnd()) {
        const QColor parsed(color->trimmed());
        // Only the colour channels are taken, so the field's alpha survives a font tag. An
        // unreadable colour leaves the style alone.
        if (parsed.isValid())
            style->color =
                QColor(parsed.red(), parsed.green(), parsed.blue(), style->color.alpha());
    }
    if (const auto spacing = tag.attributes.constFind(QStringLiteral("letterspacing"));
        spacing != tag.attributes.constEnd()) {
        bool ok = false;
        const double pixels = spacing->toDouble(&ok);
        if (ok)
            style->letterSpacing = std::clamp(pixels, -1000.0, 1000.0) * 20;
    }
}

} // namespace

namespace EditTextMarkup {

// Indices in the result refer to *styles, which must not be null; entries already there are kept
// and matched against.
QVector<StyledParagraph> parse(const QString &text, bool html, const TextStyle &base,
                               QVector<TextStyle> *styles)
{
    QVector<StyledParagraph> paragraphs;
    Builder builder(&paragraphs, styles);
    const QString source = withUnixBreaks(text);
    // Plain text returns without finish, so a trailing break keeps its empty paragraph: "a\n"
    // gives two, while "a<br>" in HTML gives one.
    if (!html) {
        for (QChar c : source)
            builder.append(c, base);
        return paragraphs;
    }

    struct Open
    {
        QString tag;
        // The style from before the tag opened, put back when it closes.
        TextStyle outer;
    };
    QVector<Open> open;
    TextStyle style = base;
    for (qsizetype at = 0; at < source.size(); ++at) {
        const QChar c = source[at];
        if (c == QLatin1Char('<')) {
            const qsizetype close = source.indexOf(QLatin1Char('>'), at + 1);
            // With no > left, the < is ordinary text, as in "a < b".
            if (close < 0) {
                builder.append(c, style);
                continue;
            }
            const Tag tag = parseTag(QStringView(source).sliced(at + 1, close - at - 1));
            // The loop's own increment then moves past the >.
            at = close;
            if (tag.closing) {
                if (tag.name == QLatin1String("p") || tag.name == QLatin1String("li"))
                    builder.breakParagraph();
                // Closes the innermost open tag of that name and drops those opened inside it:
                // after <b><i>x</b> both bold and italic end, and a later </i> finds nothing to
                // close.
                for (qsizetype i = open.size() - 1; i >= 0; --i) {
                    if (open[i].tag == tag.name) {
                        style = open[i].outer;
                        open.resize(i);
                        break;
                    }
                }
                continue;
            }
            if (tag.name == QLatin1String("br")) {
                builder.breakParagraph();
            } else if (tag.name == QLatin1String("p") || tag.name == QLatin1String("li")) {
                // A closing p has already begun a new paragraph, so breaking again here would put
                // an empty one between <p>a</p> and <p>b</p>.
                if (!builder.current().text.isEmpty())
                    builder.breakParagraph();
                if (const auto align = tag.attributes.constFind(QStringLiteral("align"));
                    align != tag.attributes.constEnd())
                    builder.current().align = alignOf(*align);
            } else if (tag.name == QLatin1String("font") || tag.name == QLatin1String("b") ||
                       tag.name == QLatin1String("i") || tag.name == QLatin1String("u") ||
                       tag.name == QLatin1String("a")) {
                // Must come before the style changes below, since it saves the style to return to.
                open.append({tag.name, style});
                if (tag.name == QLatin1String("b")) {
                    style.bold = true;
                } else if (tag.name == QLatin1String("i")) {
                    style.italic = true;
                } else if (tag.name == QLatin1String("u")) {
                    style.underline = true;
                } else if (tag.name == QLatin1String("a")) {
                    style.url = tag.attributes.value(QStringLiteral("href")).left(4096);
                    style.target = tag.attributes.value(QStringLiteral("target")).left(4096);
                } else {
                    applyFont(tag, &style);
                }
            }
            continue;
        }
        if (c == QLatin1Char('&')) {
            const qsizetype end = source.indexOf(QLatin1Char(';'), at + 1);
            // Bounds the name to nine characters, so a lone & with a distant semicolon stays text.
            // Unknown entities also fall through and show their & as written.
            if (end > at && end - at <= 10) {
                const QChar decoded = entity(QStringView(source).sliced(at + 1, end - at - 1));
                if (!decoded.isNull()) {
                    builder.append(decoded, style);
                    at = end;
                    continue;
                }
            }
        }
        builder.append(c, style);
    }
    builder.finish();
    return paragraphs;
}

} // namespace EditTextMarkup
