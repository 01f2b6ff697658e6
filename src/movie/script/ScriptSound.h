#pragma once

#include "movie/media/LoadedSound.h"
#include "movie/script/ScriptValue.h"

#include <vector>

struct ScriptRuntime;

namespace ScriptSound {

// A Sound object whose sound has played to its end: its onSoundComplete is due.
struct Completed
{
    ObjectPtr sound;
    ClipPath clip; // where its start ran
    int swfVersion = 0;
};

// The Sound objects whose sounds ended since the last call; those stopped are forgotten.
std::vector<Completed> takeCompleted(ScriptRuntime &runtime);

// What a Sound object's loadSound brings (null when it loads nothing).
LoadedSoundPtr loadedSoundOf(const ObjectPtr &sound);

// Sound objects a runtime follows at once, at most.
constexpr int maxFollowed = 1000;

} // namespace ScriptSound
