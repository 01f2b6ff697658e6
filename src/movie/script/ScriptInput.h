#pragma once

#include "movie/script/ScriptValue.h"

#include <QSet>

struct ScriptRuntime;
class ActionInterpreter;

// What the movie's Key and Mouse objects know of the user's input.
struct ScriptInputState
{
    QSet<int> keysDown; // key codes
    QSet<int> toggled; // lock keys switched on by the presses the player saw
    int lastKeyCode = 0;
    int lastAscii = 0;
    bool pointerHidden = false;
    ObjectPtr key; // the Key object, whose listeners hear the keys
    ObjectPtr mouse; // the Mouse object, whose listeners hear the pointer
    ObjectPtr selection; // Selection, whose listeners hear the key focus move
    ObjectPtr stage; // Stage, whose listeners hear the view resized
};

namespace ScriptInput {

// Puts Key and Mouse (with the key constants) into _global, and gives Selection and Stage
// their listeners.
void install(ScriptRuntime &runtime);
// A key went down or up: its state, and the lock keys' (Caps, Num and Scroll Lock) toggles.
void keyChanged(ScriptInputState &state, int keyCode, bool down);
// Calls the method `name` of every listener `source` (Key or Mouse) holds, in the order they
// were added, leaving out the clips in `skip` (they heard the event as clips already). True
// when a listener had the method.
bool broadcast(ActionInterpreter &vm, const ObjectPtr &source, const QString &name, int swfVersion,
               const QVector<ClipPath> &skip = {}, const QVector<ScriptValue> &args = {});

// Gives `source` an empty _listeners array and its addListener and removeListener.
void addListenerMethods(ScriptRuntime &runtime, const ObjectPtr &source);

// Whether `listener` is among the listeners of `source`.
bool listens(const ObjectPtr &source, const ScriptValue &listener);

} // namespace ScriptInput
