#pragma once

#include "movie/render/EditTextMarkup.h"
#include "movie/render/ShapeGeometry.h"

#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

// Glyph outlines of DefineFont, DefineFont2 or DefineFont3, with the code table and layout
// when the font carries them. Glyph paths are in font units (emSize to the em square).
struct Font
{
    QVector<QPainterPath> glyphs;
    QVector<quint16> codes; // character code of each glyph
    QVector<double> advances; // font units, when hasLayout
    double emSize = 1024;
    double ascent = 0; // font units
    double descent = 0;
    double leading = 0;
    bool hasLayout = false;
    QString name; // DefineFont2/3
    bool bold = false;
    bool italic = false;

    int glyphForCode(quint16 code) const;
    // Tag code 10, 48 or 75.
    static bool parse(QByteArrayView payload, quint16 tagCode, quint16 *id, Font *font);
    // DefineFontInfo (13) / DefineFontInfo2 (62) give a DefineFont its code table.
    static bool parseInfo(QByteArrayView payload, quint16 tagCode, int swfVersion, quint16 *fontId,
                          QVector<quint16> *codes);
};

// One run of glyphs of a DefineText/DefineText2, positions in text space (twips).
struct TextRun
{
    quint16 fontId = 0;
    QColor color = Qt::black;
    double height = 240; // twips
    QVector<int> glyphs;
    QVector<QPointF> origins;
};

struct StaticText
{
    QTransform matrix;
    QVector<TextRun> runs;

    // Tag code 11 or 33.
    static bool parse(QByteArrayView payload, quint16 tagCode, quint16 *id, StaticText *text);
};

// The parts of a DefineEditText that decide how its initial text looks.
struct EditText
{
    QRectF bounds; // twips
    quint16 fontId = 0;
    bool hasFont = false;
    double height = 240;
    QColor color = Qt::black;
    int align = 0; // 0 left, 1 right, 2 centre, 3 justify
    double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;
    bool wordWrap = false, multiline = false, password = false, border = false, html = false;
    bool useOutlines = false;
    bool readOnly = false, noSelect = false, autoSize = false;
    std::optional<int> maxLength;
    QColor borderColor = Qt::black;
    QColor backgroundColor = Qt::white;
    bool background = false; // filled without a border (scripts set it)
    QString variableName;
    QString text;
    std::shared_ptr<const StyledText> styled; // set: these characters in place of `text`

    static bool parse(QByteArrayView payload, int swfVersion, quint16 *id, EditText *edit);
    // The initial value as styled paragraphs: `base` (the field's own look) where HTML does
    // not say otherwise; a password field shows stars.
    QVector<StyledParagraph> paragraphs(const TextStyle &base, QVector<TextStyle> *styles) const;
    // A paragraph's layout: what a TextFormat gave it, else the field's own with its <p align>.
    ParagraphFormat paragraphFormat(const StyledParagraph &paragraph) const;
};

// Paths for drawing: glyphs placed and scaled, one solid fill per colour, in the character's
// own space.
ShapeGeometry buildTextGeometry(const StaticText &text,
                                const std::function<const Font *(quint16)> &fonts);
// `font` is the field's own font (null for a device font); `fonts` finds another embedded font
// by name and style for HTML runs that ask for one (null when the movie has none).
// `device` names the system face that draws the field when it has no outlines: the named font's
// name and style (or a generic name: _sans, _serif, _typewriter).
using FontLookup = std::function<const Font *(const QString &name, bool bold, bool italic)>;
struct DeviceFace
{
    QString family;
    bool bold = false;
    bool italic = false;
};
// Where an edit text's characters were laid out (twips, in the field's space): the caret and
// the text's measures come from it. Characters count through the paragraphs of the plain text,
// one for each paragraph break.
struct TextLayout
{
    struct Glyph
    {
        qsizetype index = 0;
        double x = 0;
        double advance = 0;
        double baseline = 0;
        double ascent = 0;
        double descent = 0;
    };
    // A line's extent before scrolling; characters [first, end) of the plain text.
    struct Line
    {
        qsizetype first = 0;
        qsizetype end = 0;
        double top = 0;
        double bottom = 0; // leading not included
    };
    QVector<Glyph> glyphs; // in order of lines, then characters
    QVector<Line> lineBoxes;
    double width = 0; // of the widest line
    double height = 0; // from the first line's top to the last one's bottom
    int lines = 0;
    double firstLineTop = 0;
    double lineHeight = 0; // of the first line, leading included
};
// What a field on the display list shows beyond its text: how far it is scrolled, the
// selection (drawn as light text on a dark band) and the caret. Indices into the plain text.
struct EditTextView
{
    int scroll = 1; // the first line shown, from 1
    double hscroll = 0; // twips the lines move left
    qsizetype selectionBegin = 0;
    qsizetype selectionEnd = 0;
    std::optional<qsizetype> caret;
};
ShapeGeometry buildEditTextGeometry(const EditText &edit, const Font *font,
                                    const FontLookup &fonts = {}, const DeviceFace &device = {},
                                    TextLayout *layout = nullptr, const EditTextView &view = {});
// A system font for a face name the movie gives, `pixels` high (twips in text space).
QFont deviceFont(const QString &family, double pixels, bool bold, bool italic);
