#pragma once

#include "movie/script/ScriptValue.h"

struct ScriptRuntime;

// The TextFormat object and the text field methods that read and set formats:
// getTextFormat, setTextFormat, getNewTextFormat, setNewTextFormat.
namespace ScriptTextFormat {

// `textFieldPrototype` is TextField.prototype, which gets the methods.
void install(ScriptRuntime &runtime, const ObjectPtr &textFieldPrototype);

} // namespace ScriptTextFormat
