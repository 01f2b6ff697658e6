#pragma once

#include <QColor>
#include <QString>
#include <QVector>

#include <optional>

// The look of a stretch of an edit text's initial value: the field's own, or what its HTML
// tags make of it.
struct TextStyle
{
    QString face; // empty: the field's own font
    bool bold = false;
    bool italic = false;
    double height = 240; // twips
    QColor color = Qt::black;
    double letterSpacing = 0; // twips after each character
    bool underline = false;
    QString url; // a link's address and window (TextFormat); drawn as any text
    QString target;

    bool operator==(const TextStyle &) const = default;
};

// How a paragraph is laid out when a script's TextFormat said so; twips.
struct ParagraphFormat
{
    int align = 0; // 0 left, 1 right, 2 centre, 3 justify
    double leftMargin = 0;
    double rightMargin = 0;
    double indent = 0; // of the first line
    double leading = 0; // between lines
    double blockIndent = 0; // of every line
    bool bullet = false;
    QVector<double> tabStops;

    bool operator==(const ParagraphFormat &) const = default;
};

// One paragraph of styled characters.
struct StyledParagraph
{
    std::optional<int> align; // from its <p align>: 0 left, 1 right, 2 centre, 3 justify
    std::optional<ParagraphFormat> format; // all of the layout, when a TextFormat set it
    QString text;
    QVector<int> styles; // per character, into the style list
};

// Characters with their looks, as TextFormat left them: it stands in for a field's text.
struct StyledText
{
    QVector<StyledParagraph> paragraphs;
    QVector<TextStyle> styles;
};

// Reads the HTML subset that authoring tools write into edit texts: p (align), br, li,
// font (face, size in pixels or relative, color, letterSpacing), b, i, u and a (href, target);
// other tags are
// dropped, entities decoded. Plain text keeps `base` throughout; \r and \n break paragraphs
// in both.
namespace EditTextMarkup {

QVector<StyledParagraph> parse(const QString &text, bool html, const TextStyle &base,
                               QVector<TextStyle> *styles);

} // namespace EditTextMarkup
