#pragma once

#include "movie/render/EditTextMarkup.h"

#include <QColor>
#include <QString>
#include <QVector>

#include <optional>

struct EditTextField;

// What a script's TextFormat says of characters and paragraphs; members it leaves null are
// left as they are. Sizes and distances in twips.
struct TextFormatPatch
{
    std::optional<QString> font;
    std::optional<double> size;
    std::optional<QColor> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<QString> url;
    std::optional<QString> target;
    std::optional<int> align; // 0 left, 1 right, 2 centre, 3 justify
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> indent;
    std::optional<double> leading;
    std::optional<double> blockIndent;
    std::optional<bool> bullet;
    std::optional<QVector<double>> tabStops;

    bool isEmpty() const;
    bool touchesParagraphs() const;
    void applyTo(TextStyle &style) const;
    void applyTo(ParagraphFormat &format) const;
    // This patch, with `later`'s members where it has them.
    void merge(const TextFormatPatch &later);

    static constexpr double maxSize = 1000 * 20; // a kept size; larger ones are cut
    static constexpr double maxDistance = 10000 * 20; // margins, indents, leading, tab stops
    static constexpr int maxTabStops = 100;
};

// The formatting of a field's characters (TextField.getTextFormat, setTextFormat and the new
// text format). Indices into the field's plain text; paragraph breaks count as characters.
namespace TextFormatting {

// The format that every character (and paragraph) of [begin, end) shares; a member they do
// not agree on stays unset. An empty range reads the character at begin.
TextFormatPatch formatOf(const EditTextField &field, qsizetype begin, qsizetype end);
// The field's whole format for new text: its own look with setNewTextFormat's patch on it.
TextFormatPatch newFormatOf(const EditTextField &field);
// Changes the characters of [begin, end) and the paragraphs they touch; the field keeps its
// characters with their looks from then on.
void apply(EditTextField &field, qsizetype begin, qsizetype end, const TextFormatPatch &patch);
// The whole text in the new text format, when a script gave one.
void applyNewFormat(EditTextField &field);
// The characters with their looks, as the field draws them.
StyledText styledOf(const EditTextField &field);
// Puts `text` in place of [begin, end) of a field that keeps styled characters; the new
// characters look like `style`.
void replace(EditTextField &field, qsizetype begin, qsizetype end, const QString &text,
             const TextStyle &style);
// The style new characters at `index` take: the new text format when a script set one, else
// the look of the character before.
TextStyle styleAt(const EditTextField &field, qsizetype index);
// HTML of styled characters, as htmlText reads it.
QString html(const EditTextField &field);

} // namespace TextFormatting
