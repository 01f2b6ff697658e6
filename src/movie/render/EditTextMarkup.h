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

    bool operator==(const TextStyle &) const = default;
};

// One paragraph of styled characters.
struct StyledParagraph
{
    std::optional<int> align; // from its <p align>: 0 left, 1 right, 2 centre, 3 justify
    QString text;
    QVector<int> styles; // per character, into the style list
};

// Reads the HTML subset that authoring tools write into edit texts: p (align), br, li,
// font (face, size in pixels or relative, color, letterSpacing), b and i; other tags are
// dropped, entities decoded. Plain text keeps `base` throughout; \r and \n break paragraphs
// in both.
namespace EditTextMarkup {

QVector<StyledParagraph> parse(const QString &text, bool html, const TextStyle &base,
                               QVector<TextStyle> *styles);

} // namespace EditTextMarkup
