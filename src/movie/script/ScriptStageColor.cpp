#include "movie/script/ScriptNatives.h"

void installStageAndColor(ScriptRuntime &runtime)
{
    (void)runtime;
}
