#pragma once

#include "movie/render/FontText.h"
#include "movie/render/ShapeGeometry.h"
#include "movie/render/TextFormatting.h"
#include "movie/script/ScriptValue.h"

#include <QString>

#include <memory>
#include <optional>

class CharacterLibrary;
struct ScriptRuntime;
struct TimelineState;

// An edit text on the display list as scripts and typing left it. Its drawing is made again
// only when something that shows changed.
struct EditTextField
{
    EditText edit; // edit.text is the value: HTML source when edit.html
    qsizetype caret = 0; // in the plain text
    qsizetype selectionBegin = 0;
    qsizetype selectionEnd = 0;
    int scroll = 1; // the first line shown, from 1
    double hscroll = 0; // twips
    bool followCaret = false; // scroll the caret into view at the next refresh
    std::optional<QString> restrict; // the characters typing may add; none: all
    // The scroll values scripts last heard of through onScroller.
    struct Scrolled
    {
        int scroll = 1;
        int maxScroll = 1;
        int hscroll = 0;
        int maxHScroll = 0;
        bool operator==(const Scrolled &) const = default;
    } reported;
    bool mouseWheelEnabled = true;
    // The field's own font, as TextFormat names it, and the format new text takes.
    QString fontName = QStringLiteral("Times New Roman");
    bool fontBold = false;
    bool fontItalic = false;
    TextFormatPatch newFormat;
    QString autoSize = QStringLiteral("none"); // or left, center, right: the box fits the text
    bool focused = false;
    bool changed = false; // the drawing must be made again
    ShapeGeometryPtr geometry; // null: the definition's own drawing
    TextLayout layout; // of the text as it stands
    bool laidOut = false;

    bool isInput() const { return !edit.readOnly; }
    bool takesFocus() const { return !edit.readOnly || !edit.noSelect; }
};

namespace EditTextFields {

// The field for a placed DefineEditText; null when the id does not decode as one.
std::shared_ptr<EditTextField> create(CharacterLibrary &library, quint16 id);
// The characters the field shows (HTML tags dropped, paragraphs broken by \r).
QString plainText(const EditTextField &field);
// A new value from a script or a bound variable; the caret stays within it.
void setText(EditTextField &field, const QString &text);
void setFocused(EditTextField &field, bool focused);
void setSelection(EditTextField &field, qsizetype begin, qsizetype end);
// Makes the drawing and the layout again when they are out of date.
void refresh(EditTextField &field, CharacterLibrary &library);
// A key typed into the field (a Qt key code, its text and the modifiers held). Read-only
// fields take no typing, but a selectable one's selection follows shift with the arrows and
// ctrl+A; maxLength and restrict limit what the user types.
enum class Typed { Ignored, Moved, Edited };
Typed typeKey(EditTextField &field, int key, const QString &text,
              Qt::KeyboardModifiers modifiers = {});
// Puts `text` in place of the plain characters [begin, end); the caret follows it.
void replaceText(EditTextField &field, qsizetype begin, qsizetype end, const QString &text);
// Whether the field's restrict string lets `c` be typed: ranges (a-z), single characters,
// ^ to exclude what follows (and include again at the next ^), \ to escape.
bool restrictAllows(const QString &restrict, QChar c);

// Scrolling, from the layout of the last refresh. Lines count from 1; hscroll in twips.
int maxScroll(const EditTextField &field);
int bottomScroll(const EditTextField &field);
double maxHScroll(const EditTextField &field);
// Clamped to what the text allows; true when it moved.
bool setScroll(EditTextField &field, int scroll);
bool setHScroll(EditTextField &field, double twips);
EditTextField::Scrolled scrolled(const EditTextField &field);
// The character nearest to a point of the field's own space (twips), as the field shows it.
qsizetype indexAt(const EditTextField &field, const QPointF &point);
// The word around a character (letters, digits and _), or the character itself.
std::pair<qsizetype, qsizetype> wordAt(const EditTextField &field, qsizetype index);

// The text a bound variable's value shows, without running scripts.
QString valueText(const ScriptValue &value, int swfVersion);

// A variable name of a field, relative to the timeline that holds it: the timeline the name
// leads to (through `chain`, the timelines from the movie's down to the holder) and the
// variable's own name. Null when the path leads nowhere.
struct VariableRef
{
    TimelineState *timeline = nullptr;
    QString name;
};
VariableRef resolveVariable(const QVector<TimelineState *> &chain, const QString &path,
                            Qt::CaseSensitivity cs);

// The timeline's variables, made when it has none yet.
ObjectPtr variablesOf(TimelineState &state, ScriptRuntime &runtime);

} // namespace EditTextFields
