#include "movie/script/ScriptNatives.h"

void installSound(ScriptRuntime &runtime)
{
    (void)runtime;
}
