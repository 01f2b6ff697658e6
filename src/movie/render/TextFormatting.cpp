/*
 * Reads and changes the formatting of a text field's characters and paragraphs. A TextFormatPatch
 * holds optional members, and an unset one means "leave alone" when applied and "mixed" when read
 * back from a range. Edits take a copy of the styled text from styledOf, change it, and put it
 * back through store, which also rebuilds the field's text and marks it changed. Positions count
 * characters over the whole text with one for each paragraph break; flatten and unflatten convert
 * between that view and the list of paragraphs.
 */
#include "movie/render/TextFormatting.h"

#include "movie/render/EditTextBinding.h"

#include <algorithm>
#include <memory>

// Tests whether members are set, not their values: a patch that only turns bold off is not empty.
bool TextFormatPatch::isEmpty() const
{
    return !font && !size && !color && !bold && !italic && !underline && !url && !target &&
        !touchesParagraphs();
}

bool TextFormatPatch::touchesParagraphs() const
{
    return align || leftMargin || rightMargin || indent || leading || blockIndent || bullet ||
        tabStops;
}

// Changes only the members that are set. Sizes are in twentieths, as html() divides them by 20 on
// output, so the lower bound of 20 is a written size of 1: a size of 5 becomes 20.
void TextFormatPatch::applyTo(TextStyle &style) const
{
    if (font)
        style.face = *font;
    if (size)
        style.height = std::clamp(*size, 20.0, maxSize);
    // Takes only red, green and blue from the patch; the alpha the style already has is kept.
    if (color)
        style.color = QColor(color->red(), color->green(), color->blue(), style.color.alpha());
    if (bold)
        style.bold = *bold;
    if (italic)
        style.italic = *italic;
    if (underline)
        style.underline = *underline;
    if (url)
        style.url = *url;
    if (target)
        style.target = *target;
}

void TextFormatPatch::applyTo(ParagraphFormat &format) const
{
    // Indent and leading may be negative, down to -maxDistance, while margins, block indent and
    // tab stops are held at 0 or more.
    const auto distance = [](double value, double low) {
        return std::clamp(value, low, maxDistance);
    };
    if (align)
        format.align = std::clamp(*align, 0, 3);
    if (leftMargin)
        format.leftMargin = distance(*leftMargin, 0);
    if (rightMargin)
        format.rightMargin = distance(*rightMargin, 0);
    if (indent)
        format.indent = distance(*indent, -maxDistance);
    if (leading)
        format.leading = distance(*leading, -maxDistance);
    if (blockIndent)
        format.blockIndent = distance(*blockIndent, 0);
    if (bullet)
        format.bullet = *bullet;
    // The list is replaced as a whole, so a set but empty list removes the tab stops there were.
    // Entries past maxTabStops are ignored.
    if (tabStops) {
        format.tabStops.clear();
        for (double stop : tabStops->mid(0, maxTabStops))
            format.tabStops.append(distance(stop, 0));
    }
}

// Lays `later` over this patch: its set members win and its unset ones change nothing.
void TextFormatPatch::merge(const TextFormatPatch &later)
{
    const auto take = [](auto &mine, const auto &theirs) {
        if (theirs)
            mine = theirs;
    };
    take(font, later.font);
    take(size, later.size);
    take(color, later.color);
    take(bold, later.bold);
    take(italic, later.italic);
    take(underline, later.underline);
    take(url, later.url);
    take(target, later.target);
    take(align, later.align);
    take(leftMargin, later.leftMargin);
    take(rightMargin, later.rightMargin);
    take(indent, later.indent);
    take(leading, later.leading);
    take(blockIndent, later.blockIndent);
    take(bullet, later.bullet);
    take(tabStops, later.tabStops);
}

namespace TextFormatting {

namespace {

// A limit on distinct looks in one text, enforced by styleIndex.
constexpr qsizetype maxStyles = 256; // as the markup keeps

// The characters one after another, each with its style and the paragraph it came from;
// paragraph breaks are characters too.
struct Flat
{
    // The three run in parallel: styles[i] and paragraphs[i] describe text[i], so an edit to one
    // must be made to the others.
    QString text;
    QVector<int> styles;
    QVector<int> paragraphs;
};

// The paragraphs "ab" and "c" become "ab\rc" with paragraph numbers 0, 0, 0, 1. This relies on a
// paragraph having as many style entries as characters.
Flat flatten(const StyledText &styled)
{
    Flat flat;
    for (qsizetype n = 0; n < styled.paragraphs.size(); ++n) {
        const StyledParagraph &paragraph = styled.paragraphs[n];
        flat.text += paragraph.text;
        flat.styles += paragraph.styles;
        flat.paragraphs += QVector<int>(paragraph.text.size(), int(n));
        if (n + 1 < styled.paragraphs.size()) {
            flat.text += QLatin1Char('\r');
            // A break belongs to the paragraph it ends and borrows the style of its last
            // character, or style 0 when the paragraph is empty.
            flat.styles.append(paragraph.styles.isEmpty() ? 0 : paragraph.styles.last());
            flat.paragraphs.append(int(n));
        }
    }
    return flat;
}

// Paragraphs again, each laid out as the one its first character came from.
QVector<StyledParagraph> unflatten(const Flat &flat, const QVector<StyledParagraph> &before)
{
    QVector<StyledParagraph> paragraphs;
    qsizetype start = 0;
    // Runs one step past the end so that the last paragraph is closed too; empty text thus still
    // gives one empty paragraph.
    for (qsizetype i = 0; i <= flat.text.size(); ++i) {
        if (i < flat.text.size() && flat.text[i] != QLatin1Char('\r'))
            continue;
        StyledParagraph paragraph;
        // After a trailing break, start lies past the end, so the break itself is the source: in
        // "ab\r" the empty last paragraph takes its layout from character 2. Empty text gives -1
        // and falls back to paragraph 0.
        const qsizetype source = std::min(start, flat.text.size() - 1);
        const int from = source >= 0 ? flat.paragraphs[source] : 0;
        if (from >= 0 && from < before.size()) {
            paragraph.align = before[from].align;
            paragraph.format = before[from].format;
        }
        paragraph.text = flat.text.mid(start, i - start);
        paragraph.styles = flat.styles.mid(start, i - start);
        paragraphs.append(paragraph);
        start = i + 1;
    }
    return paragraphs;
}

// Reuses the entry of an equal style, which keeps the list short and lets html() join neighbouring
// characters into one run. New styles go at the end, so indices already handed out stay valid.
int styleIndex(QVector<TextStyle> &styles, const TextStyle &style)
{
    const qsizetype found = styles.indexOf(style);
    if (found >= 0)
        return int(found);
    if (styles.size() >= maxStyles)
        return 0; // a script that keeps making new looks: the rest keep the first
    styles.append(style);
    return int(styles.size() - 1);
}

// The look of text that has no formatting of its own. The face stays empty, which patchOf and
// html() read as the field's own font.
TextStyle baseStyle(const EditTextField &field)
{
    TextStyle style;
    style.height = field.edit.height;
    style.color = field.edit.color;
    style.bold = field.fontBold;
    style.italic = field.fontItalic;
    return style;
}

// Sets the character members and leaves the paragraph members unset for addParagraph or formatOf
// to fill.
TextFormatPatch patchOf(const EditTextField &field, const TextStyle &style)
{
    TextFormatPatch patch;
    patch.font = style.face.isEmpty() ? field.fontName : style.face;
    patch.size = style.height;
    patch.color = style.color;
    patch.bold = style.bold;
    patch.italic = style.italic;
    patch.underline = style.underline;
    patch.url = style.url;
    patch.target = style.target;
    return patch;
}

void addParagraph(TextFormatPatch &patch, const ParagraphFormat &format)
{
    patch.align = format.align;
    patch.leftMargin = format.leftMargin;
    patch.rightMargin = format.rightMargin;
    patch.indent = format.indent;
    patch.leading = format.leading;
    patch.blockIndent = format.blockIndent;
    patch.bullet = format.bullet;
    patch.tabStops = format.tabStops;
}

// Members `other` disagrees on are dropped.
void keepCommon(TextFormatPatch &common, const TextFormatPatch &other)
{
    // A dropped member stays dropped: unset differs from any set value, so a later match cannot
    // bring it back.
    const auto keep = [](auto &mine, const auto &theirs) {
        if (mine != theirs)
            mine.reset();
    };
    keep(common.font, other.font);
    keep(common.size, other.size);
    keep(common.color, other.color);
    keep(common.bold, other.bold);
    keep(common.italic, other.italic);
    keep(common.underline, other.underline);
    keep(common.url, other.url);
    keep(common.target, other.target);
    keep(common.align, other.align);
    keep(common.leftMargin, other.leftMargin);
    keep(common.rightMargin, other.rightMargin);
    keep(common.indent, other.indent);
    keep(common.leading, other.leading);
    keep(common.blockIndent, other.blockIndent);
    keep(common.bullet, other.bullet);
    keep(common.tabStops, other.tabStops);
}

// Puts a new object in the field instead of changing the old one, so whoever still shares the old
// pointer sees no change.
void store(EditTextField &field, StyledText styled)
{
    auto kept = std::make_shared<StyledText>(std::move(styled));
    field.edit.styled = kept;
    // The styled text must already be in place: html() reads it through styledOf, which would
    // otherwise give the previous content.
    field.edit.text = field.edit.html ? html(field) : EditTextFields::plainText(field);
    field.changed = true;
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

// Returns a copy, so changes reach the field only through store. Without kept styles the field's
// text is parsed, with the base style put in the list first as index 0.
StyledText styledOf(const EditTextField &field)
{
    if (field.edit.styled && !field.edit.styled->styles.isEmpty())
        return *field.edit.styled;
    StyledText styled;
    styled.styles = {baseStyle(field)};
    styled.paragraphs =
        EditTextMarkup::parse(field.edit.text, field.edit.html, baseStyle(field), &styled.styles);
    return styled;
}

// The format a range has in common: members its characters or paragraphs disagree on come back
// unset. Characters are compared first, then the paragraphs the range reaches.
TextFormatPatch formatOf(const EditTextField &field, qsizetype begin, qsizetype end)
{
    const StyledText styled = styledOf(field);
    const Flat flat = flatten(styled);
    const qsizetype length = flat.text.size();
    begin = std::clamp<qsizetype>(begin, 0, length);
    end = std::clamp<qsizetype>(end, begin, length);
    if (begin == end) {
        // The character there, or the one before at the end.
        if (length == 0)
            return newFormatOf(field);
        // An empty range at the end of five characters, 5 to 5, becomes 4 to 5.
        begin = std::min(begin, length - 1);
        end = begin + 1;
    }
    std::optional<TextFormatPatch> common;
    for (qsizetype i = begin; i < end; ++i) {
        if (flat.text[i] == QLatin1Char('\r') && end - begin > 1)
            continue; // a break has no look of its own
        const TextFormatPatch here = patchOf(field, styled.styles.value(flat.styles[i]));
        if (!common)
            common = here;
        else
            keepCommon(*common, here);
    }
    // A longer range made up only of breaks skips them all above, so the first break's borrowed
    // style is used.
    if (!common)
        common = patchOf(field, styled.styles.value(flat.styles[begin]));
    std::optional<TextFormatPatch> paragraphs;
    // The range holds at least one character by now, so this runs at least once and `paragraphs`
    // is set below. Going by end - 1 leaves out a paragraph that starts exactly at `end`.
    for (int n = flat.paragraphs[begin]; n <= flat.paragraphs[end - 1]; ++n) {
        TextFormatPatch here;
        addParagraph(here, field.edit.paragraphFormat(styled.paragraphs[n]));
        if (!paragraphs)
            paragraphs = here;
        else
            keepCommon(*paragraphs, here);
    }
    common->align = paragraphs->align;
    common->leftMargin = paragraphs->leftMargin;
    common->rightMargin = paragraphs->rightMargin;
    common->indent = paragraphs->indent;
    common->leading = paragraphs->leading;
    common->blockIndent = paragraphs->blockIndent;
    common->bullet = paragraphs->bullet;
    common->tabStops = paragraphs->tabStops;
    return *common;
}

// Starts from the field's defaults and lays newFormat over them, so the result has every member
// set.
TextFormatPatch newFormatOf(const EditTextField &field)
{
    TextFormatPatch format = patchOf(field, baseStyle(field));
    addParagraph(format, field.edit.paragraphFormat(StyledParagraph {}));
    format.merge(field.newFormat);
    return format;
}

// Takes `end` as exclusive. With paragraphs "ab" and "cd" and the range 1 to 4, the first covers 0
// to 1 with its break at 2 and the second starts at 3, so b and c change. The result is stored,
// and the field marked changed, even when the patch is empty.
void apply(EditTextField &field, qsizetype begin, qsizetype end, const TextFormatPatch &patch)
{
    StyledText styled = styledOf(field);
    const qsizetype length = EditTextFields::plainText(field).size();
    begin = std::clamp<qsizetype>(begin, 0, length);
    end = std::clamp<qsizetype>(end, begin, length);
    qsizetype start = 0;
    for (StyledParagraph &paragraph : styled.paragraphs) {
        const qsizetype stop = start + paragraph.text.size(); // its break
        for (qsizetype i = std::max(begin, start); i < std::min(end, stop); ++i) {
            // Worked on as a copy, because other characters may share the entry; styleIndex then
            // finds or adds the changed look.
            TextStyle style = styled.styles.value(paragraph.styles[i - start]);
            patch.applyTo(style);
            paragraph.styles[i - start] = styleIndex(styled.styles, style);
        }
        // An empty range touches the paragraph holding the position, its break included: in
        // "ab\rcd" position 2 is in the first and 3 in the second. Otherwise a range that ends
        // where a paragraph starts does not touch it.
        const bool touched =
            begin == end ? begin >= start && begin <= stop : begin <= stop && end > start;
        if (touched && patch.touchesParagraphs()) {
            // The patch goes over the format in effect and the whole result is stored, so members
            // it leaves unset keep their present values.
            ParagraphFormat format = field.edit.paragraphFormat(paragraph);
            patch.applyTo(format);
            paragraph.format = format;
        }
        start = stop + 1;
    }
    store(field, std::move(styled));
}

// Applies the complete format and not just newFormat, so the whole text ends up with one look and
// existing differences are lost.
void applyNewFormat(EditTextField &field)
{
    if (field.newFormat.isEmpty())
        return;
    apply(field, 0, EditTextFields::plainText(field).size(), newFormatOf(field));
}

// Replaces begin to end with `text` in one style; an empty range inserts and an empty text
// deletes. Breaks in `text` make new paragraphs, and deleting one joins its neighbours under the
// first one's layout: "ab\rc" without character 2 is "abc", laid out as "ab" was.
void replace(EditTextField &field, qsizetype begin, qsizetype end, const QString &text,
             const TextStyle &style)
{
    StyledText styled = styledOf(field);
    Flat flat = flatten(styled);
    begin = std::clamp<qsizetype>(begin, 0, flat.text.size());
    end = std::clamp<qsizetype>(end, begin, flat.text.size());
    const int paragraph = flat.paragraphs.isEmpty()
        ? 0
        : flat.paragraphs[std::clamp<qsizetype>(begin - 1, 0, flat.paragraphs.size() - 1)];
    const int look = styleIndex(styled.styles, style);
    flat.text.replace(begin, end - begin, text);
    // The same cut and insertion as in the text, to keep the three arrays in step before unflatten
    // reads them.
    flat.styles.remove(begin, end - begin);
    flat.styles.insert(begin, text.size(), look);
    flat.paragraphs.remove(begin, end - begin);
    flat.paragraphs.insert(begin, text.size(), paragraph);
    styled.paragraphs = unflatten(flat, styled.paragraphs);
    store(field, std::move(styled));
}

// The style for text typed at `index`: a pending newFormat comes first, then the character before
// the position, or the first character at index 0.
TextStyle styleAt(const EditTextField &field, qsizetype index)
{
    if (!field.newFormat.isEmpty()) {
        TextStyle style = baseStyle(field);
        field.newFormat.applyTo(style);
        // Naming the field's own font is stored as no face, so the style can equal the base style
        // and share its entry.
        if (style.face == field.fontName)
            style.face.clear();
        return style;
    }
    const StyledText styled = styledOf(field);
    const Flat flat = flatten(styled);
    if (flat.text.isEmpty())
        return baseStyle(field);
    const qsizetype at = std::clamp<qsizetype>(index - 1, 0, flat.text.size() - 1);
    return styled.styles.value(flat.styles[at], baseStyle(field));
}

// Writes the styled text as markup, with distances and sizes divided by 20.
QString html(const EditTextField &field)
{
    const StyledText styled = styledOf(field);
    // Indexed by the align value, so the order is fixed: 0 left, 1 right, 2 center, 3 justify.
    static const char *const aligns[] = {"LEFT", "RIGHT", "CENTER", "JUSTIFY"};
    QString out;
    for (const StyledParagraph &paragraph : styled.paragraphs) {
        const ParagraphFormat format = field.edit.paragraphFormat(paragraph);
        const bool margins = format.leftMargin || format.rightMargin || format.indent ||
            format.leading || format.blockIndent;
        if (margins)
            out += QStringLiteral("<TEXTFORMAT LEFTMARGIN=\"%1\" RIGHTMARGIN=\"%2\" INDENT=\"%3\" "
                                  "LEADING=\"%4\" BLOCKINDENT=\"%5\">")
                       .arg(format.leftMargin / 20)
                       .arg(format.rightMargin / 20)
                       .arg(format.indent / 20)
                       .arg(format.leading / 20)
                       .arg(format.blockIndent / 20);
        const QString align = QLatin1String(aligns[std::clamp(format.align, 0, 3)]);
        out +=
            format.bullet ? QStringLiteral("<LI>") : QStringLiteral("<P ALIGN=\"%1\">").arg(align);
        qsizetype i = 0;
        // The run loop below writes nothing for an empty paragraph, so an empty FONT element with
        // style 0 stands in.
        if (paragraph.text.isEmpty()) {
            const TextStyle style = styled.styles.value(0);
            out += QStringLiteral("<FONT FACE=\"%1\" SIZE=\"%2\" COLOR=\"%3\"></FONT>")
                       .arg(escaped(style.face.isEmpty() ? field.fontName : style.face))
                       .arg(style.height / 20)
                       .arg(style.color.name().toUpper());
        }
        while (i < paragraph.text.size()) {
            const int look = paragraph.styles[i];
            qsizetype run = i;
            // Extends the run while the style index stays the same: indices 0, 0, 1 give two FONT
            // elements, of two characters and one.
            while (run < paragraph.text.size() && paragraph.styles[run] == look)
                ++run;
            const TextStyle style = styled.styles.value(look);
            // Escaped before the tags are wrapped around it, since escaping later would turn the
            // tags into text. Nesting from the inside out is U, I, B, A, FONT.
            QString inner = escaped(paragraph.text.mid(i, run - i));
            if (style.underline)
                inner = QStringLiteral("<U>") + inner + QStringLiteral("</U>");
            if (style.italic)
                inner = QStringLiteral("<I>") + inner + QStringLiteral("</I>");
            if (style.bold)
                inner = QStringLiteral("<B>") + inner + QStringLiteral("</B>");
            if (!style.url.isEmpty())
                inner = QStringLiteral("<A HREF=\"%1\" TARGET=\"%2\">")
                            .arg(escaped(style.url), escaped(style.target)) +
                    inner + QStringLiteral("</A>");
            out += QStringLiteral("<FONT FACE=\"%1\" SIZE=\"%2\" COLOR=\"%3\" LETTERSPACING=\"%4\" "
                                  "KERNING=\"0\">")
                       .arg(escaped(style.face.isEmpty() ? field.fontName : style.face))
                       .arg(style.height / 20)
                       .arg(style.color.name().toUpper())
                       .arg(style.letterSpacing / 20) +
                inner + QStringLiteral("</FONT>");
            i = run;
        }
        out += format.bullet ? QStringLiteral("</LI>") : QStringLiteral("</P>");
        if (margins)
            out += QStringLiteral("</TEXTFORMAT>");
    }
    return out;
}

} // namespace TextFormatting
