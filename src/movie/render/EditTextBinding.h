#pragma once

#include "movie/render/FontText.h"
#include "movie/render/ShapeGeometry.h"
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
// A key typed into the field (a Qt key code and its text); true when the text changed.
// Read-only fields take no typing; maxLength limits what the user types.
bool typeKey(EditTextField &field, int key, const QString &text);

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
