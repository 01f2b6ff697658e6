#pragma once

#include "movie/render/ShapeGeometry.h"

#include <QRectF>
#include <QTransform>

#include <optional>

// 9-slice scaling (DefineScalingGrid): the grid's lines cut a sprite's or button's content into
// 3 × 3 cells; under the instance's scale the corners keep their size, the edges stretch along
// one axis and the centre along both. Applied to the shapes drawn on the character's own
// timeline, in its own space, before the instance's matrix.
class ScalingGrid
{
public:
    // None when the grid is empty or inverted, or the placement rotates or skews.
    static std::optional<ScalingGrid> make(const QRectF &grid, const QRectF &bounds,
                                           const QTransform &placement);

    // A shape placed by `matrix` in the character's space, its outline moved cell by cell.
    ShapeGeometry apply(const ShapeGeometry &geometry, const QTransform &matrix) const;
    size_t hash(size_t seed) const;

private:
    struct Axis
    {
        double low = 0, high = 0, g0 = 0, g1 = 0, scale = 1;
        bool active = false;
        int cellOf(double v) const { return v <= g0 ? 0 : v >= g1 ? 2 : 1; }
        double mapIn(double v, int cell) const;
    };
    QPointF mapIn(const QPointF &p, int cellX, int cellY) const;
    QPainterPath mapPath(const QPainterPath &path) const;

    Axis m_x, m_y;
};
