#pragma once

#include "SwfBuilder.h"

namespace BenchMovies {

// Thirty shapes that move every frame, so every frame draws something new.
inline SwfBuilder movingMovie(double fps, int frames)
{
    SwfBuilder b(10, QSize(550, 400), fps);
    b.setBackground(Qt::white);
    constexpr int shapes = 30;
    for (int id = 1; id <= shapes; ++id)
        b.defineShapeRect(quint16(id), QRectF(0, 0, 600, 400),
                          QColor::fromHsv(id * 12 % 360, 200, 230));
    for (int id = 1; id <= shapes; ++id)
        b.placeObject2(quint16(id), quint16(id), QTransform::fromTranslate(id * 300, id * 200));
    b.showFrame();
    for (int frame = 1; frame < frames; ++frame) {
        for (int id = 1; id <= shapes; ++id)
            b.moveObject2(quint16(id),
                          QTransform::fromTranslate((id * 300 + frame * 60) % 11000,
                                                    (id * 200 + frame * 40) % 8000));
        b.showFrame();
    }
    return b;
}

} // namespace BenchMovies
