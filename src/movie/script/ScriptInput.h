#pragma once

#include "movie/script/ScriptValue.h"

#include <QSet>

struct ScriptRuntime;
class ActionInterpreter;

// What the movie's Key and Mouse objects know of the user's input.
struct ScriptInputState
{
    QSet<int> keysDown; // key codes
    int lastKeyCode = 0;
    int lastAscii = 0;
    bool pointerHidden = false;
    ObjectPtr key; // the Key object, whose listeners hear the keys
    ObjectPtr mouse; // the Mouse object, whose listeners hear the pointer
};

namespace ScriptInput {

// Puts Key and Mouse (with the key constants) into _global.
void install(ScriptRuntime &runtime);
// Calls the method `name` of every listener `source` (Key or Mouse) holds, in the order they
// were added, leaving out the clips in `skip` (they heard the event as clips already). True
// when a listener had the method.
bool broadcast(ActionInterpreter &vm, const ObjectPtr &source, const QString &name, int swfVersion,
               const QVector<ClipPath> &skip = {});

} // namespace ScriptInput
