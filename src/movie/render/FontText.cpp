#include "movie/render/FontText.h"

#include "movie/SwfStream.h"
#include "movie/render/ShapeParser.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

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

// Appends to the part of the same colour that was added last, so that a run of one colour
// becomes one path.
void addToColour(ShapeGeometry *geometry, const QPainterPath &path, const QColor &color)
{
    if (!geometry->parts.isEmpty() && geometry->parts.last().fill.color == color) {
        geometry->parts.last().path.addPath(path);
        geometry->bounds |= path.controlPointRect();
    } else {
        addPart(geometry, path, color);
    }
}

} // namespace

int Font::glyphForCode(quint16 code) const
{
    const qsizetype index = codes.indexOf(code);
    return index < glyphs.size() ? static_cast<int>(index) : -1;
}

bool Font::parse(QByteArrayView payload, quint16 tagCode, quint16 *id, Font *font)
{
    SwfStream in(payload);
    *id = in.readU16();
    if (tagCode == 10) {
        const qsizetype tableStart = in.pos();
        const quint16 firstOffset = in.readU16();
        const int count = firstOffset / 2;
        QVector<quint16> offsets {firstOffset};
        for (int i = 1; i < count && in.ok(); ++i)
            offsets.append(in.readU16());
        for (int i = 0; i < offsets.size() && in.ok(); ++i) {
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
    in.readU8(); // language
    in.skip(in.readU8()); // name
    const int count = in.readU16();
    const qsizetype tableStart = in.pos();
    QVector<quint32> offsets;
    for (int i = 0; i < count && in.ok(); ++i)
        offsets.append(wideOffsets ? in.readU32() : in.readU16());
    const quint32 codeTableOffset =
        count > 0 || in.remaining() > 0 ? (wideOffsets ? in.readU32() : in.readU16()) : 0;
    if (!in.ok())
        return false;
    font->emSize = tagCode == 75 ? 20480 : 1024;
    for (int i = 0; i < count; ++i) {
        SwfStream glyph(payload);
        glyph.seek(tableStart + qsizetype(offsets[i]));
        font->glyphs.append(glyph.ok() ? glyphPath(glyph) : QPainterPath());
    }
    in.seek(tableStart + qsizetype(codeTableOffset));
    for (int i = 0; i < count && in.ok(); ++i)
        font->codes.append(wideCodes ? in.readU16() : in.readU8());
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

bool Font::parseInfo(QByteArrayView payload, quint16 tagCode, int swfVersion, quint16 *fontId,
                     QVector<quint16> *codes)
{
    Q_UNUSED(swfVersion);
    SwfStream in(payload);
    *fontId = in.readU16();
    in.skip(in.readU8());
    const quint8 flags = in.readU8();
    if (tagCode == 62)
        in.readU8(); // language
    const bool wide = flags & 0x01;
    while (in.ok() && in.remaining() >= (wide ? 2 : 1))
        codes->append(wide ? in.readU16() : in.readU8());
    return in.ok();
}

bool StaticText::parse(QByteArrayView payload, quint16 tagCode, quint16 *id, StaticText *text)
{
    SwfStream in(payload);
    *id = in.readU16();
    in.readRect();
    text->matrix = in.readMatrix();
    const int glyphBits = in.readU8();
    const int advanceBits = in.readU8();
    if (glyphBits > 32 || advanceBits > 32)
        return false;
    TextRun current;
    double x = 0, y = 0;
    while (in.ok()) {
        const quint8 flags = in.readU8();
        if (flags == 0 || !in.ok())
            break;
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
        if (flags & 0x08)
            run.height = in.readU16();
        const int count = in.readU8();
        for (int i = 0; i < count && in.ok(); ++i) {
            run.glyphs.append(static_cast<int>(in.readUB(glyphBits)));
            run.origins.append(QPointF(x, y));
            x += in.readSB(advanceBits);
        }
        if (!in.ok())
            break;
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
    const quint8 first = in.readU8();
    const quint8 second = in.readU8();
    const bool hasText = first & 0x80;
    edit->wordWrap = first & 0x40;
    edit->multiline = first & 0x20;
    edit->password = first & 0x10;
    const bool hasColor = first & 0x04;
    const bool hasMaxLength = first & 0x02;
    edit->hasFont = first & 0x01;
    const bool hasFontClass = second & 0x80;
    const bool hasLayout = second & 0x20;
    edit->border = second & 0x08;
    edit->html = second & 0x02;
    edit->useOutlines = second & 0x01;
    if (edit->hasFont)
        edit->fontId = in.readU16();
    if (hasFontClass)
        in.readString(swfVersion);
    if (edit->hasFont || hasFontClass)
        edit->height = in.readU16();
    if (hasColor)
        edit->color = in.readRgba();
    if (hasMaxLength)
        in.readU16();
    if (hasLayout) {
        edit->align = in.readU8();
        edit->leftMargin = in.readU16();
        edit->rightMargin = in.readU16();
        edit->indent = in.readU16();
        edit->leading = in.readS16();
    }
    in.readString(swfVersion); // variable name
    if (hasText)
        edit->text = in.readString(swfVersion);
    return in.ok();
}

QString EditText::plainText() const
{
    QString result = text;
    if (html) {
        static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>|</p>|</li>"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        result.replace(breaks, QStringLiteral("\n"));
        result.remove(tags);
        result.replace(QLatin1String("&lt;"), QLatin1String("<"));
        result.replace(QLatin1String("&gt;"), QLatin1String(">"));
        result.replace(QLatin1String("&quot;"), QLatin1String("\""));
        result.replace(QLatin1String("&apos;"), QLatin1String("'"));
        result.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        result.replace(QLatin1String("&amp;"), QLatin1String("&"));
        if (result.endsWith(QLatin1Char('\n')))
            result.chop(1);
    }
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (password)
        result.fill(QLatin1Char('*'));
    return result;
}

ShapeGeometry buildTextGeometry(const StaticText &text,
                                const std::function<const Font *(quint16)> &fonts)
{
    ShapeGeometry geometry;
    for (const TextRun &run : text.runs) {
        const Font *font = fonts(run.fontId);
        if (!font)
            continue;
        const double scale = run.height / font->emSize;
        QPainterPath path;
        for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
            const int glyph = run.glyphs[i];
            if (glyph < 0 || glyph >= font->glyphs.size())
                continue;
            QTransform place;
            place.translate(run.origins[i].x(), run.origins[i].y());
            place.scale(scale, scale);
            path.addPath(place.map(font->glyphs[glyph]));
        }
        addToColour(&geometry, text.matrix.map(path), run.color);
    }
    return geometry;
}

ShapeGeometry buildEditTextGeometry(const EditText &edit, const Font *font)
{
    ShapeGeometry geometry;
    constexpr double padding = 40; // two pixels inside the field
    if (edit.border) {
        QPainterPath box;
        box.addRect(edit.bounds);
        addPart(&geometry, box, Qt::white);
        ShapePart frame;
        frame.kind = ShapePart::Kind::Stroke;
        frame.path = box;
        frame.line.width = 20;
        frame.line.join = Qt::MiterJoin;
        frame.line.startCap = frame.line.endCap = Qt::SquareCap;
        frame.brush = QBrush(Qt::black);
        geometry.bounds |= edit.bounds.adjusted(-20, -20, 20, 20);
        geometry.parts.append(frame);
    }
    const QString text = edit.plainText();
    if (text.isEmpty())
        return geometry;

    const bool outlines = font && !font->glyphs.isEmpty();
    const double scale = outlines ? edit.height / font->emSize : 1;
    QFont deviceFont(QStringLiteral("Sans Serif"));
    deviceFont.setPixelSize(std::max(1, static_cast<int>(edit.height)));
    const double ascent = outlines && font->hasLayout ? font->ascent * scale : edit.height * 0.8;
    const double descent = outlines && font->hasLayout ? font->descent * scale : edit.height * 0.2;
    const double lineHeight = ascent + descent + edit.leading;
    const double left = edit.bounds.left() + padding + edit.leftMargin;
    const double right = edit.bounds.right() - padding - edit.rightMargin;

    const auto advanceOf = [&](QChar c) -> double {
        if (!outlines)
            return QFontMetricsF(deviceFont).horizontalAdvance(c);
        const int glyph = font->glyphForCode(c.unicode());
        if (glyph < 0)
            return 0;
        if (font->hasLayout && glyph < font->advances.size())
            return font->advances[glyph] * scale;
        return font->glyphs[glyph].boundingRect().right() * scale + edit.height * 0.1;
    };

    // Lines: hard breaks always, soft breaks at spaces when the field wraps. The indent moves
    // the first line of each paragraph only.
    struct Line
    {
        QString text;
        bool first = true; // of its paragraph
    };
    const auto widthOf = [&](QStringView text) {
        double width = 0;
        for (QChar c : text)
            width += advanceOf(c);
        return width;
    };
    QVector<Line> lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (!edit.wordWrap) {
            lines.append({paragraph, true});
            continue;
        }
        Line line;
        double width = 0;
        const auto room = [&] { return right - left - (line.first ? edit.indent : 0); };
        const auto breakLine = [&] {
            lines.append(line);
            line = Line {QString(), false};
            width = 0;
        };
        for (QString word : paragraph.split(QLatin1Char(' '))) {
            double wordWidth = widthOf(word);
            const double space = line.text.isEmpty() ? 0 : advanceOf(QLatin1Char(' '));
            if (!line.text.isEmpty() && width + space + wordWidth > room()) {
                breakLine();
            } else if (!line.text.isEmpty()) {
                line.text += QLatin1Char(' ');
                width += space;
            }
            // A word wider than a whole line is broken where it overflows, keeping at least
            // one character on each line.
            while (line.text.isEmpty() && word.size() > 1 && wordWidth > room()) {
                qsizetype fits = 1;
                double used = advanceOf(word[0]);
                while (fits < word.size() && used + advanceOf(word[fits]) <= room())
                    used += advanceOf(word[fits++]);
                line.text = word.left(fits);
                breakLine();
                word.remove(0, fits);
                wordWidth -= used;
            }
            line.text += word;
            width += wordWidth;
        }
        lines.append(line);
    }
    if (!edit.multiline && lines.size() > 1 && !edit.wordWrap) {
        QStringList texts;
        for (const Line &line : lines)
            texts.append(line.text);
        lines = QVector<Line> {{texts.join(QLatin1Char(' ')), true}};
    }

    QPainterPath path;
    double baseline = edit.bounds.top() + padding + ascent;
    for (const Line &line : lines) {
        const double width = widthOf(line.text);
        const double start = left + (line.first ? edit.indent : 0);
        double x = start;
        if (edit.align == 1)
            x = right - width;
        else if (edit.align == 2)
            x = start + (right - start - width) / 2;
        for (QChar c : line.text) {
            if (outlines) {
                const int glyph = font->glyphForCode(c.unicode());
                if (glyph >= 0) {
                    QTransform place;
                    place.translate(x, baseline);
                    place.scale(scale, scale);
                    path.addPath(place.map(font->glyphs[glyph]));
                }
            } else {
                path.addText(QPointF(x, baseline), deviceFont, QString(c));
            }
            x += advanceOf(c);
        }
        baseline += lineHeight;
    }
    // A field shows only what lies inside it.
    if (!edit.bounds.contains(path.boundingRect())) {
        QPainterPath field;
        field.addRect(edit.bounds);
        path = path.intersected(field);
    }
    addPart(&geometry, path, edit.color);
    return geometry;
}
