#pragma once

#include "movie/script/ScriptValue.h"

#include <QImage>
#include <QTransform>

class ActionInterpreter;
struct ScriptRuntime;

// flash.display.BitmapData (as far as bitmap fills and attachBitmap need it), with
// flash.geom.Matrix and flash.geom.Rectangle.
namespace ScriptBitmapData {
void install(ScriptRuntime &runtime);
// The pixels of a BitmapData (straight ARGB32); null for anything else or once disposed.
QImage imageOf(const ScriptValue &bitmap);
// A Matrix-like object's a, b, c, d, tx, ty (pixels); identity where one is missing.
QTransform matrixOf(ActionInterpreter &vm, const ScriptValue &matrix);
} // namespace ScriptBitmapData
