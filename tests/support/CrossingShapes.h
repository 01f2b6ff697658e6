#pragma once

#include "SwfBuilder.h"

#include <QRandomGenerator>

#include <algorithm>

// Shapes whose edges cross each other all over the stage: the costliest kind to fill, as every
// edge spans much of the picture.
namespace CrossingShapes {

// One fill of `edges` straight edges joining random points of `area` (twips), one closed
// outline.
inline SwfWriter::Shape shape(int edges, const QRect &area, const QColor &color, quint32 seed = 1)
{
    QRandomGenerator random(seed);
    const auto point = [&] {
        return QPoint(area.left() + int(random.bounded(quint32(std::max(1, area.width())))),
                      area.top() + int(random.bounded(quint32(std::max(1, area.height())))));
    };
    SwfWriter::Shape shape({SwfWriter::Fill::solid(color)});
    shape.setFill0(1);
    const QPoint start = point();
    shape.moveTo(start.x(), start.y());
    for (int i = 1; i < edges; ++i) {
        const QPoint next = point();
        shape.lineTo(next.x(), next.y());
    }
    shape.lineTo(start.x(), start.y());
    return shape;
}

// A 550 x 400 movie at `fps`: the crossing shape (character 1) over the whole stage, and a
// small square (character 2) that moves every frame, so every frame draws something new. With
// `shapeMoves` the crossing shape moves a little every frame too, so every frame is drawn whole.
inline SwfBuilder movie(int edges, int frames, double fps = 12, bool shapeMoves = false)
{
    constexpr int px = 20;
    SwfBuilder b(10, QSize(550, 400), fps);
    b.setBackground(Qt::white);
    b.defineShape(1, shape(edges, QRect(0, 0, 550 * px, 400 * px), QColor(200, 30, 30)), 3);
    b.defineShapeRect(2, QRect(0, 0, 20 * px, 20 * px), Qt::blue);
    for (int f = 0; f < frames; ++f) {
        const QTransform at = QTransform::fromTranslate((10 + f * 25 % 500) * px, 10 * px);
        if (f == 0) {
            b.placeObject2(1, 1);
            b.placeObject2(2, 2, at);
        } else {
            if (shapeMoves)
                b.moveObject2(1, QTransform::fromTranslate(f % 2 * px, f % 3 * px));
            b.moveObject2(2, at);
        }
        b.showFrame();
    }
    return b;
}

} // namespace CrossingShapes
