#pragma once

#include <QImage>
#include <QPainter>

// How an object is put onto what lies below it (PlaceObject3, DefineButton2 records).
enum class BlendMode : quint8 {
    Normal = 1,
    Layer = 2,
    Multiply = 3,
    Screen = 4,
    Lighten = 5,
    Darken = 6,
    Difference = 7,
    Add = 8,
    Subtract = 9,
    Invert = 10,
    Alpha = 11,
    Erase = 12,
    Overlay = 13,
    HardLight = 14,
};

namespace BlendModes {

// The mode a tag's byte gives: 0 and values out of range are normal.
BlendMode fromByte(quint8 value);
// Alpha and erase change only the group they are drawn in.
inline bool needsBackdropGroup(BlendMode mode)
{
    return mode == BlendMode::Alpha || mode == BlendMode::Erase;
}
// Puts `layer` (premultiplied) with its top-left at `origin` onto what `target` paints, whose
// device has `backdrop` (premultiplied) with its top-left at `backdropOrigin`, through the
// painter's clip. Only `within` (device pixels) of the backdrop is read.
void compose(QPainter &target, const QImage &backdrop, QPoint backdropOrigin, const QImage &layer,
             QPoint origin, BlendMode mode, const QRect &within);

} // namespace BlendModes
