#pragma once

#include <QImage>

class QPainter;

// The pictures of the XP-style controls, drawn here in code so that every pixel is our own.
namespace SkinArt {
// Push button faces: 90 x 21, one row of five 18 x 21 cells (normal, pressed, disabled, hover,
// default), each with a 3-pixel border that nine-slice drawing keeps at its size.
QImage pushButtonSheet();
// Check box glyphs: 16 x 192, twelve 16 x 16 cells in one column; cell 4 x value + look, where
// look is 0 normal, 1 hover, 2 pressed, 3 disabled and value 0 unticked, 1 ticked, 2 third state.
QImage checkBoxSheet();
// Radio glyphs: 13 x 13 with a transparent surround; 0-3 unselected and 4-7 selected, each as
// normal, hover, pressed, disabled.
QImage radioGlyph(int index);
// Group box frame: 22 x 20, a one-pixel line with rounded 3 x 3 corners, transparent elsewhere.
QImage groupBoxFrame();
// Caption-bar buttons: 84 x 21, one row of four 21 x 21 cells (normal, hover, pressed,
// disabled) for a kind: 0 close, 1 maximize, 2 minimize, 3 restore.
QImage captionButtonSheet(int kind);

// Copies a cell onto target in nine pieces: corners kept, edges stretched along, centre both
// ways. Each piece is cut out first, so stretching never bleeds in a neighbour's pixels.
void drawNineSlice(QPainter &painter, const QImage &cell, const QRect &target, int border);
} // namespace SkinArt
