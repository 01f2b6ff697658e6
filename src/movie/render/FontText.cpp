/*
 * Reads SWF font, static text and edit text tags and turns text into ShapeGeometry made of
 * coloured paths. Static text arrives already laid out, so its glyphs are placed at the positions
 * the tag gives. Edit text is laid out here: it is split into styled paragraphs, a face is chosen
 * per style, lines are broken and placed, and then the lines in view are drawn with selection and
 * caret. Field coordinates are twips, 20 to a pixel, and embedded glyphs are scaled from font
 * units by text height over emSize. Glyphs, codes and advances are parallel lists, so an index
 * must mean the same glyph in each of them.
 */
#include "movie/render/FontText.h"

#include "movie/SwfStream.h"
#include "movie/render/ShapeParser.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <functional>

namespace {

// A glyph is stored as a shape without styles of its own. Its fills are merged into one path,
// which takes its colour later from the text; parts that are not fills are dropped.
QPainterPath glyphPath(SwfStream &in)
{
    ShapeOutline outline;
    ShapeParser::parseShape(in, &outline, true);
    const ShapeGeometry geometry = buildShapeGeometry(outline);
    QPainterPath path;
    for (const ShapePart &part : geometry.parts) {
        if (part.kind == ShapePart::Kind::Fill)
            path.addPath(part.path);
    }
    return path;
}

// Empty paths add no part. The bounds grow by the control points' rectangle, which contains the
// curve and is quicker to get than its exact extent.
void addPart(ShapeGeometry *geometry, const QPainterPath &path, const QColor &color)
{
    if (path.isEmpty())
        return;
    ShapePart part;
    part.kind = ShapePart::Kind::Fill;
    part.path = path;
    part.fill.color = color;
    part.brush = QBrush(color);
    geometry->bounds |= path.controlPointRect();
    geometry->parts.append(std::move(part));
}

// Appends to the fill of the same colour that was added last, so that a run of one colour
// becomes one path.
void addToColour(ShapeGeometry *geometry, const QPainterPath &path, const QColor &color)
{
    // The last part alone is considered: merging into an earlier one would draw the new path
    // beneath whatever was added in between.
    if (!geometry->parts.isEmpty() && geometry->parts.last().kind == ShapePart::Kind::Fill &&
        geometry->parts.last().fill.color == color) {
        geometry->parts.last().path.addPath(path);
        geometry->bounds |= path.controlPointRect();
    } else {
        addPart(geometry, path, color);
    }
}

} // namespace

int Font::glyphForCode(quint16 code) const
{
    // A linear search in which the first of several equal codes wins. A missing code gives -1,
    // which passes the comparison as it is; a code beyond the glyphs gives -1 as well, so a result
    // of 0 or more can index `glyphs`.
    const qsizetype index = codes.indexOf(code);
    return index < glyphs.size() ? static_cast<int>(index) : -1;
}

// Tag 10 holds glyph outlines alone, and its codes are read separately by parseInfo(). The other
// tags are read as one layout with flags, name, glyphs, codes and optional metrics. The lists are
// appended to, so the caller should pass a fresh Font.
bool Font::parse(QByteArrayView payload, quint16 tagCode, quint16 *id, Font *font)
{
    SwfStream in(payload);
    *id = in.readU16();
    if (tagCode == 10) {
        const qsizetype tableStart = in.pos();
        const quint16 firstOffset = in.readU16();
        // This tag has no glyph count. The first offset points just past the table of two-byte
        // offsets, so half of it is the count: 6 means 3 glyphs.
        const int count = firstOffset / 2;
        QVector<quint16> offsets {firstOffset};
        for (int i = 1; i < count && in.ok(); ++i)
            offsets.append(in.readU16());
        for (int i = 0; i < offsets.size() && in.ok(); ++i) {
            // A stream of its own lets the glyph be read at its offset without moving the one that
            // reads the table. A glyph out of reach still adds an empty path, so later glyphs keep
            // their index.
            SwfStream glyph(payload);
            glyph.seek(tableStart + offsets[i]);
            font->glyphs.append(glyph.ok() ? glyphPath(glyph) : QPainterPath());
        }
        return in.ok();
    }
    const quint8 flags = in.readU8();
    const bool hasLayout = flags & 0x80;
    const bool wideOffsets = flags & 0x08;
    const bool wideCodes = flags & 0x04;
    font->italic = flags & 0x02;
    font->bold = flags & 0x01;
    in.readU8(); // language
    const QByteArrayView name = in.readView(in.readU8());
    font->name = QString::fromUtf8(name.data(), name.size());
    // A stored name may include its terminating zeros, which would spoil the comparison with face
    // names in HTML text.
    while (font->name.endsWith(QChar(0)))
        font->name.chop(1);
    const int count = in.readU16();
    const qsizetype tableStart = in.pos();
    QVector<quint32> offsets;
    for (int i = 0; i < count && in.ok(); ++i)
        offsets.append(wideOffsets ? in.readU32() : in.readU16());
    // A font without glyphs may end right after the count, so the code table's offset is read when
    // there are glyphs or bytes left.
    const quint32 codeTableOffset =
        count > 0 || in.remaining() > 0 ? (wideOffsets ? in.readU32() : in.readU16()) : 0;
    if (!in.ok())
        return false;
    // Tag 75 stores its glyphs 20 times finer than the other tags, 20480 units to the em instead
    // of 1024.
    font->emSize = tagCode == 75 ? 20480 : 1024;
    for (int i = 0; i < count; ++i) {
        SwfStream glyph(payload);
        glyph.seek(tableStart + qsizetype(offsets[i]));
        font->glyphs.append(glyph.ok() ? glyphPath(glyph) : QPainterPath());
    }
    // The code table is found by its offset, because the glyphs were read through other streams
    // and this one still stands at the end of the offset table.
    in.seek(tableStart + qsizetype(codeTableOffset));
    for (int i = 0; i < count && in.ok(); ++i)
        font->codes.append(wideCodes ? in.readU16() : in.readU8());
    // Metrics that are cut short are given up as a whole: the advances are cleared and text falls
    // back to measuring outlines. The font still counts as read, as its glyphs are usable without
    // them.
    if (hasLayout && in.ok()) {
        font->ascent = in.readU16();
        font->descent = in.readU16();
        font->leading = in.readS16();
        for (int i = 0; i < count && in.ok(); ++i)
            font->advances.append(in.readS16());
        font->hasLayout = in.ok();
        if (!font->hasLayout)
            font->advances.clear();
    }
    return true;
}

// Collects the character codes that belong to a tag 10 font. Their order is the glyph order, so
// the n-th code names the n-th glyph.
bool Font::parseInfo(QByteArrayView payload, quint16 tagCode, int swfVersion, quint16 *fontId,
                     QVector<quint16> *codes)
{
    Q_UNUSED(swfVersion);
    SwfStream in(payload);
    *fontId = in.readU16();
    // The font's name is preceded by its length and is stepped over.
    in.skip(in.readU8());
    const quint8 flags = in.readU8();
    if (tagCode == 62)
        in.readU8(); // language
    const bool wide = flags & 0x01;
    // No count is stored, so codes run to the end of the payload. An odd last byte among two-byte
    // codes is ignored.
    while (in.ok() && in.remaining() >= (wide ? 2 : 1))
        codes->append(wide ? in.readU16() : in.readU8());
    return in.ok();
}

bool StaticText::parse(QByteArrayView payload, quint16 tagCode, quint16 *id, StaticText *text)
{
    SwfStream in(payload);
    *id = in.readU16();
    // The bounds are read to get to the matrix and are not kept.
    in.readRect();
    text->matrix = in.readMatrix();
    const int glyphBits = in.readU8();
    const int advanceBits = in.readU8();
    // Glyph indices and advances are bit fields of these widths, read into at most 32 bits.
    if (glyphBits > 32 || advanceBits > 32)
        return false;
    TextRun current;
    // The pen position carries over from run to run; a record changes x or y by setting it anew.
    double x = 0, y = 0;
    while (in.ok()) {
        const quint8 flags = in.readU8();
        if (flags == 0 || !in.ok())
            break;
        // A record names just what changes, so the run starts with the font, colour and height of
        // the one before and with no glyphs.
        TextRun run = current;
        run.glyphs.clear();
        run.origins.clear();
        if (flags & 0x08)
            run.fontId = in.readU16();
        if (flags & 0x04)
            run.color = tagCode == 33 ? in.readRgba() : in.readRgb();
        if (flags & 0x01)
            x = in.readS16();
        if (flags & 0x02)
            y = in.readS16();
        // The height depends on the same flag as the font id but is stored after the offsets, so
        // the two reads cannot be joined.
        if (flags & 0x08)
            run.height = in.readU16();
        const int count = in.readU8();
        for (int i = 0; i < count && in.ok(); ++i) {
            // The origin is noted before the pen moves: from x = 100, advances of 200 and 150 put
            // two glyphs at 100 and 300 and leave the pen at 450.
            run.glyphs.append(static_cast<int>(in.readUB(glyphBits)));
            run.origins.append(QPointF(x, y));
            x += in.readSB(advanceBits);
        }
        // A run that is cut short is dropped, while the complete runs before it stay in the text.
        if (!in.ok())
            break;
        // Copied before the run is moved into the list, since the next record builds on it.
        current = run;
        text->runs.append(std::move(run));
    }
    return in.ok();
}

bool EditText::parse(QByteArrayView payload, int swfVersion, quint16 *id, EditText *edit)
{
    SwfStream in(payload);
    *id = in.readU16();
    edit->bounds = in.readRect();
    // Two flag bytes say which of the fields below are present. Those fields have no markers of
    // their own, so the reads must keep this order and a field that is not used must still be
    // read.
    const quint8 first = in.readU8();
    const quint8 second = in.readU8();
    const bool hasText = first & 0x80;
    edit->wordWrap = first & 0x40;
    edit->multiline = first & 0x20;
    edit->password = first & 0x10;
    edit->readOnly = first & 0x08;
    const bool hasColor = first & 0x04;
    const bool hasMaxLength = first & 0x02;
    edit->hasFont = first & 0x01;
    const bool hasFontClass = second & 0x80;
    edit->autoSize = second & 0x40;
    const bool hasLayout = second & 0x20;
    edit->noSelect = second & 0x10;
    edit->border = second & 0x08;
    edit->html = second & 0x02;
    edit->useOutlines = second & 0x01;
    if (edit->hasFont)
        edit->fontId = in.readU16();
    // The class name is read to move past it and then dropped.
    if (hasFontClass)
        in.readString(swfVersion);
    // The height is present when the font is given in either way, by id or by class.
    if (edit->hasFont || hasFontClass)
        edit->height = in.readU16();
    if (hasColor)
        edit->color = in.readRgba();
    if (hasMaxLength)
        edit->maxLength = in.readU16();
    if (hasLayout) {
        edit->align = in.readU8();
        edit->leftMargin = in.readU16();
        edit->rightMargin = in.readU16();
        edit->indent = in.readU16();
        edit->leading = in.readS16();
    }
    // The variable name is read whatever the flags say, even if it is empty, and stands before the
    // optional text.
    edit->variableName = in.readString(swfVersion);
    if (hasText)
        edit->text = in.readString(swfVersion);
    return in.ok();
}

QVector<StyledParagraph> EditText::paragraphs(const TextStyle &base,
                                              QVector<TextStyle> *styles) const
{
    QVector<StyledParagraph> result;
    // Text that a TextFormat has styled replaces the markup and brings its own style list. The
    // caller's list is then overwritten, as the paragraphs' style numbers refer to the new one.
    if (styled && !styled->styles.isEmpty()) {
        result = styled->paragraphs;
        *styles = styled->styles;
    } else {
        result = EditTextMarkup::parse(text, html, base, styles);
    }
    // Masked after the markup is read, character for character, so the style numbers still match
    // and tags do not turn into asterisks.
    if (password) {
        for (StyledParagraph &paragraph : result)
            paragraph.text.fill(QLatin1Char('*'));
    }
    return result;
}

ShapeGeometry buildTextGeometry(const StaticText &text,
                                const std::function<const Font *(quint16)> &fonts)
{
    ShapeGeometry geometry;
    for (const TextRun &run : text.runs) {
        // A run whose font is not found is left out; the others are unaffected, as their positions
        // come from the tag.
        const Font *font = fonts(run.fontId);
        if (!font)
            continue;
        // Font units to twips: a height of 240 with an em of 1024 gives about 0.234.
        const double scale = run.height / font->emSize;
        QPainterPath path;
        for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
            const int glyph = run.glyphs[i];
            if (glyph < 0 || glyph >= font->glyphs.size())
                continue;
            QTransform place;
            // QTransform applies the later call first, so the glyph is scaled about its own origin
            // and then moved. The other order would scale the position as well.
            place.translate(run.origins[i].x(), run.origins[i].y());
            place.scale(scale, scale);
            path.addPath(place.map(font->glyphs[glyph]));
        }
        addToColour(&geometry, text.matrix.map(path), run.color);
    }
    return geometry;
}

// Maps the reserved names _serif, _typewriter and _sans to generic families, ignoring case; an
// empty name counts as _sans.
QFont deviceFont(const QString &family, double pixels, bool bold, bool italic)
{
    QFont face;
    const QString name = family.trimmed();
    if (name.compare(QLatin1String("_serif"), Qt::CaseInsensitive) == 0) {
        face.setFamily(QStringLiteral("Serif"));
        face.setStyleHint(QFont::Serif);
    } else if (name.compare(QLatin1String("_typewriter"), Qt::CaseInsensitive) == 0) {
        face.setFamily(QStringLiteral("Monospace"));
        face.setStyleHint(QFont::Monospace);
    } else if (name.isEmpty() || name.compare(QLatin1String("_sans"), Qt::CaseInsensitive) == 0) {
        face.setFamily(QStringLiteral("Sans Serif"));
        face.setStyleHint(QFont::SansSerif);
    } else {
        // A face the system lacks falls back to its sans-serif one.
        face.setFamilies({name, QStringLiteral("Sans Serif")});
        face.setStyleHint(QFont::SansSerif);
    }
    // A pixel size must be above zero and whole, so fractions are cut off and the smallest is 1.
    // buildEditTextGeometry() passes twips here, so a 240 twip text uses a 240 pixel font and its
    // outlines and advances come out in twips.
    face.setPixelSize(std::max(1, static_cast<int>(pixels)));
    face.setBold(bold);
    face.setItalic(italic);
    return face;
}

ParagraphFormat EditText::paragraphFormat(const StyledParagraph &paragraph) const
{
    // A TextFormat's layout is taken as a whole, so the field's margins and indent do not mix with
    // it. Without one, the field's values apply and the paragraph's own alignment, if it has one,
    // overrides the field's.
    if (paragraph.format)
        return *paragraph.format;
    ParagraphFormat format;
    format.align = paragraph.align.value_or(align);
    format.leftMargin = leftMargin;
    format.rightMargin = rightMargin;
    format.indent = indent;
    format.leading = leading;
    return format;
}

ShapeGeometry buildEditTextGeometry(const EditText &edit, const Font *font, const FontLookup &fonts,
                                    const DeviceFace &device, TextLayout *layout,
                                    const EditTextView &view)
{
    ShapeGeometry geometry;
    constexpr double padding = 40; // two pixels inside the field
    // Box and frame are added first so that the text lies over them. A border brings the
    // background fill with it, even when `background` is off.
    if (edit.border || edit.background) {
        QPainterPath box;
        box.addRect(edit.bounds);
        addPart(&geometry, box, edit.backgroundColor);
    }
    if (edit.border) {
        QPainterPath box;
        box.addRect(edit.bounds);
        ShapePart frame;
        frame.kind = ShapePart::Kind::Stroke;
        frame.path = box;
        // One pixel wide, centred on the field's edge. Half of it lies outside, so the bounds are
        // widened by a full pixel to cover it with its corners.
        frame.line.width = 20;
        frame.line.join = Qt::MiterJoin;
        frame.line.startCap = frame.line.endCap = Qt::SquareCap;
        frame.brush = QBrush(edit.borderColor);
        geometry.bounds |= edit.bounds.adjusted(-20, -20, 20, 20);
        geometry.parts.append(frame);
    }

    // This one choice holds for the whole field: with a usable embedded font no style uses a
    // device font, and without one they all do.
    const bool outlines = font && !font->glyphs.isEmpty();
    TextStyle base;
    base.height = edit.height;
    base.color = edit.color;
    // The base style takes its weight and slant from the face that draws it, so plain text matches
    // that face below and no other font is looked up.
    base.bold = outlines ? font->bold : device.bold;
    base.italic = outlines ? font->italic : device.italic;
    QVector<TextStyle> styles {base}; // the first style is the field's own
    QVector<StyledParagraph> paragraphs = edit.paragraphs(base, &styles);
    const bool selection = view.selectionEnd != view.selectionBegin;
    // Empty text has nothing to draw, but a caller that wants the layout or a caret still needs
    // its one empty line.
    if (paragraphs.size() == 1 && paragraphs.first().text.isEmpty() && !layout && !view.caret)
        return geometry;
    // A one-line field without wrapping shows its paragraphs run together.
    if (!edit.multiline && !edit.wordWrap && paragraphs.size() > 1) {
        StyledParagraph all = paragraphs.first();
        for (qsizetype i = 1; i < paragraphs.size(); ++i) {
            all.text += QLatin1Char(' ');
            // The joining space takes the style of the character before it, so text and styles
            // stay equally long, as the loops below require.
            all.styles.append(all.styles.isEmpty() ? 0 : all.styles.last());
            all.text += paragraphs[i].text;
            all.styles += paragraphs[i].styles;
        }
        paragraphs = {all};
    }
    // Where each paragraph starts in the plain text, and how it is laid out.
    QVector<qsizetype> paragraphStart;
    QVector<ParagraphFormat> formats;
    qsizetype plainLength = 0;
    for (const StyledParagraph &paragraph : paragraphs) {
        paragraphStart.append(plainLength);
        formats.append(edit.paragraphFormat(paragraph));
        // The break between paragraphs counts as one character: "ab" and "cde" start at 0 and 3.
        // Selection, caret and layout indices refer to this numbering.
        plainLength += paragraph.text.size() + 1;
    }

    // Per style: the embedded font that draws it (the field's own unless HTML names another
    // that the movie has), or a device font.
    struct Face
    {
        const Font *font = nullptr;
        QFont device;
        double scale = 1; // font units to twips
        double ascent = 0; // twips
        double descent = 0;
        QHash<char16_t, double> advances; // device fonts: measured once per character
    };
    QVector<Face> faces;
    for (const TextStyle &style : styles) {
        Face face;
        if (outlines) {
            face.font = font;
            const bool sameName =
                style.face.isEmpty() || style.face.compare(font->name, Qt::CaseInsensitive) == 0;
            // Another embedded font is looked up when the style's name, weight or slant differs
            // from the field's font. If the lookup finds none, or one without glyphs, the field's
            // font draws the style.
            if ((!sameName || style.bold != font->bold || style.italic != font->italic) && fonts) {
                const Font *other =
                    fonts(sameName ? font->name : style.face, style.bold, style.italic);
                if (other && !other->glyphs.isEmpty())
                    face.font = other;
            }
            face.scale = style.height / face.font->emSize;
        } else {
            face.device = deviceFont(style.face.isEmpty() ? device.family : style.face,
                                     style.height, style.bold, style.italic);
        }
        // Without metrics the height is split 80 to 20: a 240 twip style gets an ascent of 192 and
        // a descent of 48.
        const bool layout = face.font && face.font->hasLayout;
        face.ascent = layout ? face.font->ascent * face.scale : style.height * 0.8;
        face.descent = layout ? face.font->descent * face.scale : style.height * 0.2;
        faces.append(face);
    }

    // Breaking, alignment, glyph boxes and drawing all measure through this function, so they
    // agree on where a character stands.
    const auto advanceOf = [&](QChar c, int style) -> double {
        Face &face = faces[style];
        const double spacing = styles[style].letterSpacing;
        if (!face.font) {
            // The stored advance leaves out the letter spacing, which is added when it is
            // returned.
            auto known = face.advances.constFind(c.unicode());
            if (known == face.advances.constEnd())
                known = face.advances.insert(c.unicode(),
                                             QFontMetricsF(face.device).horizontalAdvance(c));
            return *known + spacing;
        }
        const int glyph = face.font->glyphForCode(c.unicode());
        // A character the font lacks takes up its letter spacing and nothing more, and addGlyph()
        // draws nothing for it.
        if (glyph < 0)
            return spacing;
        if (face.font->hasLayout && glyph < face.font->advances.size())
            return face.font->advances[glyph] * face.scale + spacing;
        // Without a stored advance, the outline's right edge plus a tenth of the text height
        // serves as one.
        return face.font->glyphs[glyph].boundingRect().right() * face.scale +
            styles[style].height * 0.1 + spacing;
    };
    // A bulleted paragraph's lines stand right of its bullet.
    const auto bulletRoom = [&](qsizetype paragraph) {
        return formats[paragraph].bullet ? styles.first().height : 0.0;
    };
    const auto leftOf = [&](qsizetype paragraph) {
        const ParagraphFormat &format = formats[paragraph];
        // The edge that the lines of a paragraph share. The first line's indent is left out,
        // because it is added where lines are broken and placed.
        return edit.bounds.left() + padding + format.leftMargin + format.blockIndent +
            bulletRoom(paragraph);
    };
    const auto rightOf = [&](qsizetype paragraph) {
        return edit.bounds.right() - padding - formats[paragraph].rightMargin;
    };

    // Lines: hard breaks always, soft breaks at spaces when the field wraps. The indent moves
    // the first line of each paragraph only.
    struct Line
    {
        qsizetype paragraph = 0;
        // The range is half open, `to` being one past the last character, so equal ends mean an
        // empty line.
        qsizetype from = 0; // characters of the paragraph
        qsizetype to = 0;
        bool first = true;
    };
    const auto widthOf = [&](const StyledParagraph &p, qsizetype from, qsizetype to) {
        double width = 0;
        for (qsizetype i = from; i < to; ++i)
            width += advanceOf(p.text[i], p.styles[i]);
        return width;
    };
    QVector<Line> lines;
    for (qsizetype n = 0; n < paragraphs.size(); ++n) {
        const StyledParagraph &paragraph = paragraphs[n];
        const qsizetype size = paragraph.text.size();
        if (!edit.wordWrap) {
            lines.append({n, 0, size, true});
            continue;
        }
        const double left = leftOf(n);
        const double right = rightOf(n);
        Line line {n, 0, 0, true};
        double width = 0;
        // Looks at the current line when called, so the room changes after the first break.
        // Between 40 and 2040 with an indent of 200, the first line has 1800 and later ones 2000.
        const auto room = [&] { return right - left - (line.first ? formats[n].indent : 0); };
        // Stores the current line and starts an empty one at `next`, no longer marked as first and
        // with its width back at zero.
        const auto breakLine = [&](qsizetype next) {
            lines.append(line);
            line = Line {n, next, next, false};
            width = 0;
        };
        qsizetype at = 0;
        while (at < size) {
            // The next word and the spaces before it.
            qsizetype wordStart = at;
            while (wordStart < size && paragraph.text[wordStart] == QLatin1Char(' '))
                ++wordStart;
            qsizetype wordEnd = wordStart;
            while (wordEnd < size && paragraph.text[wordEnd] != QLatin1Char(' '))
                ++wordEnd;
            const double spaces = widthOf(paragraph, at, wordStart);
            double wordWidth = widthOf(paragraph, wordStart, wordEnd);
            // When the word does not fit, the line ends after the word before it and the next
            // starts at this word, so the spaces between belong to neither line. If "ab cd" breaks
            // there, the lines are 0..2 and 3..5.
            if (line.to > line.from && width + spaces + wordWidth > room()) {
                breakLine(wordStart);
            } else {
                line.to = wordStart;
                width += spaces;
            }
            // A word wider than a whole line is broken where it overflows, keeping at least
            // one character on each line.
            qsizetype start = wordStart;
            // Five characters of 100 each with room for 250 come out as lines of 2, 2 and 1. The
            // loop stops at the last character or once the rest fits, and that rest stays on the
            // open line, where the next word may follow it.
            while (line.to == line.from && wordEnd - start > 1 && wordWidth > room()) {
                qsizetype fits = start + 1;
                double used = advanceOf(paragraph.text[start], paragraph.styles[start]);
                while (fits < wordEnd) {
                    const double next = advanceOf(paragraph.text[fits], paragraph.styles[fits]);
                    if (used + next > room())
                        break;
                    used += next;
                    ++fits;
                }
                line.to = fits;
                breakLine(fits);
                wordWidth -= used;
                start = fits;
            }
            line.to = wordEnd;
            width += wordWidth;
            at = wordEnd;
        }
        // The open line is stored even when it is empty, so an empty paragraph still takes up a
        // line and can hold the caret.
        lines.append(line);
    }

    // Where each line stands before scrolling.
    struct Placed
    {
        double top = 0;
        double baseline = 0;
        double bottom = 0;
        double x = 0;
        double width = 0;
    };
    QVector<Placed> placed;
    placed.reserve(lines.size());
    TextLayout own;
    // Without a layout from the caller, results go to a local one, so the code below can write and
    // read them either way.
    TextLayout &out = layout ? *layout : own;
    const bool glyphsWanted = layout || view.caret || selection;
    double baseline = edit.bounds.top() + padding;
    double previousDescent = 0;
    double previousLeading = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const Line &line = lines[n];
        const StyledParagraph &p = paragraphs[line.paragraph];
        const ParagraphFormat &format = formats[line.paragraph];
        // The line is as tall as its tallest style; an empty one takes the style before it.
        double ascent = 0, descent = 0;
        // The style that sizes an empty line: the one at its start, else the paragraph's last,
        // else style 0 when the paragraph has no characters.
        const int fallback = p.styles.isEmpty() ? 0 : p.styles.value(line.from, p.styles.last());
        for (qsizetype i = line.from; i < line.to; ++i) {
            ascent = std::max(ascent, faces[p.styles[i]].ascent);
            descent = std::max(descent, faces[p.styles[i]].descent);
        }
        if (line.to == line.from) {
            ascent = faces[fallback].ascent;
            descent = faces[fallback].descent;
        }
        // The first line hangs from the field's top by its ascent. Later ones add the descent and
        // leading of the line above: with 48, 40 and an ascent of 192, baselines are 280 apart.
        baseline += n == 0 ? ascent : previousDescent + previousLeading + ascent;
        previousDescent = descent;
        previousLeading = format.leading;
        if (n == 0) {
            out.firstLineTop = baseline - ascent;
            out.lineHeight = ascent + descent + format.leading;
        }
        // Measured from the top of the first line to the bottom of this one, so the leading after
        // the last line is not counted.
        out.height = baseline + descent - out.firstLineTop;
        out.lines = int(n + 1);

        const double width = widthOf(p, line.from, line.to);
        const double left = leftOf(line.paragraph);
        const double right = rightOf(line.paragraph);
        const double start = left + (line.first ? format.indent : 0);
        double x = start;
        // Left and justified lines both begin at the start. A centred line is centred in what the
        // indent leaves: from 40 to 2040, a width of 1000 begins at 540.
        if (format.align == 1)
            x = right - width;
        else if (format.align == 2)
            x = start + (right - start - width) / 2;
        placed.append({baseline - ascent, baseline, baseline + descent, x, width});
        out.width = std::max(out.width, width);
        const qsizetype first = paragraphStart[line.paragraph];
        out.lineBoxes.append(
            {first + line.from, first + line.to, baseline - ascent, baseline + descent});
        if (glyphsWanted) {
            double at = x;
            for (qsizetype i = line.from; i < line.to; ++i) {
                const double advance = advanceOf(p.text[i], p.styles[i]);
                const Face &face = faces[p.styles[i]];
                out.glyphs.append({first + i, at, advance, baseline, face.ascent, face.descent});
                at += advance;
            }
            // An entry of no width marks the end of a paragraph, or an empty line, and gives the
            // caret a place after the last character. A soft break gets none, since the text goes
            // on in the next line.
            if (line.to == line.from || line.to == p.text.size())
                out.glyphs.append({first + line.to, at, 0, baseline, ascent, descent});
        }
    }

    // Drawn from the first line shown down to the field's bottom.
    const int firstShown = lines.isEmpty() ? 0 : std::clamp(view.scroll, 1, int(lines.size())) - 1;
    const double dy = lines.isEmpty() ? 0 : placed[firstShown].top - placed.first().top;
    const double dx = view.hscroll;
    // A selection made backwards has its end before its beginning, so the two are put in order.
    const qsizetype selectionBegin = std::min(view.selectionBegin, view.selectionEnd);
    const qsizetype selectionEnd = std::max(view.selectionBegin, view.selectionEnd);
    QVector<QPainterPath> paths(styles.size()); // one per style, merged by colour below
    QPainterPath band; // behind the selected characters
    QPainterPath selected; // the selected characters themselves
    const auto addGlyph = [&](QPainterPath &path, QChar c, int style, double x, double y) {
        const Face &face = faces[style];
        // Embedded glyphs are scaled and then moved to the baseline point; device text is already
        // in twips and is added there directly.
        if (face.font) {
            const int glyph = face.font->glyphForCode(c.unicode());
            if (glyph >= 0) {
                QTransform place;
                place.translate(x, y);
                place.scale(face.scale, face.scale);
                path.addPath(place.map(face.font->glyphs[glyph]));
            }
        } else {
            path.addText(QPointF(x, y), face.device, QString(c));
        }
    };
    // Lines above the first shown are skipped, and that first line is drawn even if it is taller
    // than the field. Later ones may pass the bottom padding by 20 twips, one pixel, before
    // drawing stops.
    for (qsizetype n = firstShown; n < lines.size(); ++n) {
        const Line &line = lines[n];
        const Placed &at = placed[n];
        // Only whole lines show below the first.
        if (n > firstShown && at.bottom - dy > edit.bounds.bottom() - padding + 20)
            break;
        const StyledParagraph &p = paragraphs[line.paragraph];
        const double y = at.baseline - dy;
        double x = at.x - dx;
        // The bullet stands in the room kept left of the text, in the style of the paragraph's
        // first character. It keeps to the left margin however the line is aligned.
        if (line.first && formats[line.paragraph].bullet && !p.styles.isEmpty()) {
            const int style = p.styles.first();
            addGlyph(paths[style], QChar(0x2022), style,
                     leftOf(line.paragraph) - bulletRoom(line.paragraph) - dx, y);
        }
        const qsizetype first = paragraphStart[line.paragraph];
        for (qsizetype i = line.from; i < line.to; ++i) {
            const QChar c = p.text[i];
            const int style = p.styles[i];
            const double advance = advanceOf(c, style);
            // The end is not included: 2 to 4 selects characters 2 and 3, and equal ends select
            // nothing.
            const bool inSelection = first + i >= selectionBegin && first + i < selectionEnd;
            if (inSelection)
                band.addRect(QRectF(x, at.top - dy, advance, at.bottom - at.top));
            // Selected characters are gathered apart, whatever their style, because they are all
            // drawn in white over the band.
            QPainterPath &path = inSelection ? selected : paths[style];
            addGlyph(path, c, style, x, y);
            if (styles[style].underline) {
                // A twentieth of the text height but at least one pixel: 240 gives 20 and 600
                // gives 30. The line lies its own thickness below the baseline.
                const double thickness = std::max(20.0, styles[style].height / 20);
                path.addRect(QRectF(x, y + thickness, advance, thickness));
            }
            x += advance;
        }
    }
    QPainterPath field;
    field.addRect(edit.bounds);
    // A field shows only what lies inside it.
    const auto clipped = [&](QPainterPath path) {
        // A path wholly inside the field is used as it is, which spares the costly intersection in
        // the usual case.
        if (!edit.bounds.contains(path.boundingRect()))
            path = path.intersected(field);
        return path;
    };
    // The order matters: the band must lie behind the selected characters, which come after it and
    // after the unselected text.
    if (!band.isEmpty())
        addToColour(&geometry, clipped(band), Qt::black);
    for (qsizetype style = 0; style < styles.size(); ++style) {
        if (!paths[style].isEmpty())
            addToColour(&geometry, clipped(paths[style]), styles[style].color);
    }
    if (!selected.isEmpty())
        addToColour(&geometry, clipped(selected), Qt::white);
    if (view.caret) {
        // A line as tall as the text where it stands.
        const TextLayout::Glyph *at = nullptr;
        // Entries are in text order, so this ends at the exact index or at the nearest one before
        // it. The latter happens when the caret stands among spaces dropped at a soft break.
        for (const TextLayout::Glyph &glyph : out.glyphs) {
            if (glyph.index == *view.caret) {
                at = &glyph;
                break;
            }
            if (glyph.index < *view.caret)
                at = &glyph;
        }
        // Used when no entry lies at or before the caret: the field's top left corner, as tall as
        // its own text.
        double x = edit.bounds.left() + padding;
        double top = edit.bounds.top() + padding;
        double bottom = top + edit.height;
        if (at) {
            // On an exact match the caret stands at the character's left edge, otherwise behind
            // the character before it.
            x = (at->index == *view.caret ? at->x : at->x + at->advance) - dx;
            top = at->baseline - at->ascent - dy;
            bottom = at->baseline + at->descent - dy;
        }
        // One pixel wide and cut to the field, so a caret scrolled out of view is not drawn.
        const QRectF caret = QRectF(x, top, 20, bottom - top).intersected(edit.bounds);
        if (!caret.isEmpty()) {
            QPainterPath path;
            path.addRect(caret);
            addPart(&geometry, path, edit.color);
        }
    }
    return geometry;
}
