#pragma once

struct ScriptRuntime;

// The MovieClip methods that change and measure the display list and draw: attachMovie,
// duplicateMovieClip, removeMovieClip, depths, bounds, hit tests, coordinates, drags and the
// drawing methods.
void installMovieClipMethods(ScriptRuntime &runtime);
