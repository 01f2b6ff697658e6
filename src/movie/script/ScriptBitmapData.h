#pragma once

#include "movie/script/ScriptValue.h"

#include <QImage>
#include <QTransform>

class ActionInterpreter;
struct ScriptRuntime;

// The built-in display package's BitmapData (as far as bitmap fills and attachBitmap need
// it), with the geometry package's Matrix and Rectangle.
namespace ScriptBitmapData {
void install(ScriptRuntime &runtime);
// The global that holds the built-in class packages, as movies spell it.
QString packageRootName();
// The pixels of a BitmapData (straight ARGB32); null for anything else or once disposed.
QImage imageOf(const ScriptValue &bitmap);
// A Matrix-like object's a, b, c, d, tx, ty (pixels); identity where one is missing.
QTransform matrixOf(ActionInterpreter &vm, const ScriptValue &matrix);
} // namespace ScriptBitmapData
