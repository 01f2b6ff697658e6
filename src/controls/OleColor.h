#pragma once

#include <QColor>

// The classic 32-bit colour value: red in the low byte, then green and blue; a value with the top
// bit set names a system colour by its index (0x8000000F is the button face).
using OleColor = quint32;

namespace OleColors {
inline constexpr OleColor buttonFace = 0x8000000F;
inline constexpr OleColor inactiveBorder = 0x8000000B;

constexpr OleColor rgb(int red, int green, int blue)
{
    return static_cast<OleColor>((red & 0xff) | ((green & 0xff) << 8) | ((blue & 0xff) << 16));
}

// System colours are those of the classic blue desktop theme, the same on every machine.
QColor toQColor(OleColor value);
} // namespace OleColors
