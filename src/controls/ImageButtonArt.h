#pragma once

#include <QImage>
#include <QPoint>

// The pictures of the image buttons, drawn here in code: a normal picture (a small icon on a
// transparent ground, or an opaque toolbar picture on the toolbar's colour), and hover and pressed
// pictures that show the same glyph on a lit or a pushed-in face.
namespace ImageButtonArt {

enum class Glyph {
    Pause,
    Play,
    Back,
    Forward,
    Replay,
    ZoomIn,
    ZoomOut,
    Stop,
    ShowAll,
    Menu,
    Fullscreen,
    Open,
    Speed,
    OpenMenu,
    HideToolbar,
    ShowToolbar,
};

struct Pictures
{
    QImage normal;
    QImage hover;
    QImage pressed;
    QPoint normalPlaceTwips; // where the normal picture sits once the control is sized
};

Pictures pictures(Glyph glyph);

} // namespace ImageButtonArt
