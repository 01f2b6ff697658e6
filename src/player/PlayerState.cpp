/*
 * Holds the one player state shared by its callers and narrows whole numbers.
 */
#include "player/PlayerState.h"

#include <algorithm>
#include <limits>

PlayerState &playerState()
{
    static PlayerState state;
    return state;
}

qint16 toInteger16(qint64 value)
{
    // Clamping before the cast turns 40000 into 32767 instead of wrapping it to -25536.
    return static_cast<qint16>(std::clamp<qint64>(value, std::numeric_limits<qint16>::min(),
                                                  std::numeric_limits<qint16>::max()));
}
