#pragma once

#include <cmath>

// Window and control geometry is kept in twips, 15 to a pixel.
namespace Twips {
inline constexpr int perPixel = 15;

inline int toPixels(double twips)
{
    return static_cast<int>(std::lround(twips / perPixel));
}

inline int fromPixels(int pixels)
{
    return pixels * perPixel;
}
} // namespace Twips
