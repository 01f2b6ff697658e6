#pragma once

#include "movie/script/ScriptValue.h"

class ActionInterpreter;
struct EditTextField;
struct ScriptRuntime;

// A named edit text as scripts see it (the TextField object), Selection, and the clip method
// createTextField.
namespace ScriptTextField {

ScriptValue member(ActionInterpreter &vm, const ClipPath &clip, EditTextField &field,
                   const QString &name);
void setMember(ActionInterpreter &vm, const ClipPath &clip, EditTextField &field,
               const QString &name, const ScriptValue &value);
// Adds TextField, Selection and createTextField to the built-ins.
void install(ScriptRuntime &runtime);

} // namespace ScriptTextField
