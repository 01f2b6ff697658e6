/*
 * Moves a shape's outline so that, once an instance's scale is applied, the corners come out at
 * their unscaled size and the middle takes up what is left. make() checks the grid and the
 * placement and fixes one Axis per direction; apply() then places each part, and mapPath() cuts
 * its segments at the lines of the active axes and shifts every piece by the rule of its own cell.
 * The result stays in the character's space, already divided by the scale, so the placement still
 * has to be applied to it.
 */
#include "movie/render/ScalingGrid.h"

#include <algorithm>
#include <cmath>

namespace {

struct Cubic
{
    QPointF p0, c1, c2, p3;

    QPointF at(double t) const
    {
        const double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
    }
    // The part between t0 and t1.
    Cubic part(double t0, double t1) const
    {
        // De Casteljau's construction: the points interpolated at t are the control points of both
        // halves. Both share m, which lies on the curve, so neighbouring pieces meet without a
        // gap.
        const auto split = [](const Cubic &c, double t, Cubic *left, Cubic *right) {
            const QPointF a = c.p0 + (c.c1 - c.p0) * t, b = c.c1 + (c.c2 - c.c1) * t,
                          d = c.c2 + (c.p3 - c.c2) * t;
            const QPointF ab = a + (b - a) * t, bd = b + (d - b) * t;
            const QPointF m = ab + (bd - ab) * t;
            if (left)
                *left = {c.p0, a, ab, m};
            if (right)
                *right = {m, bd, d, c.p3};
        };
        Cubic right = *this;
        if (t0 > 0)
            split(*this, t0, nullptr, &right);
        if (t1 >= 1)
            return right;
        Cubic left;
        // `right` already begins at t0, so t1 is restated within what remains: for 0.25 to 0.75
        // the cut falls at 0.5 / 0.75 = 2/3. The divisor is not zero, as t1 is below 1 here and t0
        // below t1.
        split(right, (t1 - t0) / (1 - t0), &left, nullptr);
        return left;
    }
};

// Where a coordinate of the curve crosses `line`, found by sampling and bisection.
void crossings(const Cubic &c, bool xAxis, double line, QVector<double> *ts)
{
    constexpr int samples = 16;
    const auto value = [&](double t) {
        const QPointF p = c.at(t);
        return (xAxis ? p.x() : p.y()) - line;
    };
    double previous = value(0);
    for (int i = 1; i <= samples; ++i) {
        const double t1 = double(i) / samples;
        const double v = value(t1);
        // A value exactly on the line counts as not negative, so a curve that ends on the line and
        // goes on past it is not reported twice.
        if ((previous < 0) != (v < 0)) {
            double lo = t1 - 1.0 / samples, hi = t1;
            // Thirty halvings of a 1/16 step leave an error near 6e-11, well under the 1e-9 below
            // which mapPath() drops a piece.
            for (int k = 0; k < 30; ++k) {
                const double mid = (lo + hi) / 2;
                if ((value(lo) < 0) == (value(mid) < 0))
                    lo = mid;
                else
                    hi = mid;
            }
            ts->append((lo + hi) / 2);
        }
        previous = v;
    }
}

} // namespace

std::optional<ScalingGrid> ScalingGrid::make(const QRectF &grid, const QRectF &bounds,
                                             const QTransform &placement)
{
    // The negated comparisons also turn away NaN sizes. Empty bounds must be refused before the
    // clamps below, which need low <= high.
    if (!(grid.width() > 0) || !(grid.height() > 0) || bounds.isEmpty() || placement.m12() != 0 ||
        placement.m21() != 0)
        return std::nullopt;
    const auto axis = [](double low, double high, double g0, double g1, double scale) {
        Axis a;
        a.low = low;
        a.high = high;
        a.g0 = std::clamp(g0, low, high);
        a.g1 = std::clamp(g1, low, high);
        a.scale = std::abs(scale);
        // Scaled below the corners' size, or no middle to stretch: the axis scales as a whole.
        const double middle = a.scale * (high - low) - (a.g0 - low) - (high - a.g1);
        // With bounds 0 to 100 and grid lines at 10 and 90, a scale of 0.1 leaves 10 - 10 - 10 =
        // -10 for the middle, so the axis is inactive; a scale of 0.2 leaves exactly 0 and still
        // counts. A grid wholly outside the bounds clamps to g0 == g1 and is inactive too.
        a.active = std::isfinite(a.scale) && a.scale > 1e-6 && a.g1 > a.g0 && middle >= 0;
        return a;
    };
    ScalingGrid result;
    result.m_x = axis(bounds.left(), bounds.right(), grid.left(), grid.right(), placement.m11());
    result.m_y = axis(bounds.top(), bounds.bottom(), grid.top(), grid.bottom(), placement.m22());
    // With one active axis the grid is still useful: the other axis passes its coordinates through
    // unchanged.
    if (!result.m_x.active && !result.m_y.active)
        return std::nullopt;
    return result;
}

double ScalingGrid::Axis::mapIn(double v, int cell) const
{
    if (!active)
        return v;
    // Bounds 0 to 100, lines at 10 and 90 and scale 2 give a = c = 10 and middle = 180. Then 50
    // goes to u = 10 + 40 * 180 / 80 = 100, and 95 to u = 10 + 180 + 5 = 195, five short of the
    // scaled end at 200.
    const double a = g0 - low, c = high - g1, m = g1 - g0;
    const double middle = scale * (high - low) - a - c;
    double u;
    if (cell == 0)
        u = v - low;
    else if (cell == 1)
        u = a + (v - g0) * middle / m;
    else
        u = a + middle + (v - g1);
    // u is measured at the final size; dividing by the scale cancels what the placement will
    // multiply by later.
    return low + u / scale;
}

QPointF ScalingGrid::mapIn(const QPointF &p, int cellX, int cellY) const
{
    return QPointF(m_x.mapIn(p.x(), cellX), m_y.mapIn(p.y(), cellY));
}

QPainterPath ScalingGrid::mapPath(const QPainterPath &path) const
{
    QPainterPath out;
    out.setFillRule(path.fillRule());
    QPointF current;
    const auto cellsAt = [&](const QPointF &p) {
        return std::pair {m_x.cellOf(p.x()), m_y.cellOf(p.y())};
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            current = QPointF(e.x, e.y);
            const auto [cx, cy] = cellsAt(current);
            out.moveTo(mapIn(current, cx, cy));
            continue;
        }
        Cubic c;
        if (e.isLineTo()) {
            const QPointF to(e.x, e.y);
            // Control points at the thirds make the cubic run evenly along the straight line, so
            // it can be cut like a curve.
            c = {current, current + (to - current) / 3, current + (to - current) * 2 / 3, to};
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            c = {current, QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y)};
            // A curve fills three path elements; the loop's own step covers the first.
            i += 2;
        } else {
            continue;
        }
        QVector<double> ts;
        if (m_x.active) {
            crossings(c, true, m_x.g0, &ts);
            crossings(c, true, m_x.g1, &ts);
        }
        if (m_y.active) {
            crossings(c, false, m_y.g0, &ts);
            crossings(c, false, m_y.g1, &ts);
        }
        std::sort(ts.begin(), ts.end());
        ts.prepend(0);
        ts.append(1);
        for (int k = 0; k + 1 < ts.size(); ++k) {
            if (ts[k + 1] - ts[k] < 1e-9)
                continue;
            // Each piece lies in one cell, where the map is affine.
            const Cubic piece = c.part(ts[k], ts[k + 1]);
            // The cell is read at the middle of the piece because its ends may lie on a grid line,
            // where cellOf() picks the outer cell. The maps of adjoining cells agree on their
            // shared line, so the pieces still join up.
            const auto [cx, cy] = cellsAt(piece.at(0.5));
            if (e.isLineTo())
                out.lineTo(mapIn(piece.p3, cx, cy));
            else
                out.cubicTo(mapIn(piece.c1, cx, cy), mapIn(piece.c2, cx, cy),
                            mapIn(piece.p3, cx, cy));
        }
        current = c.p3;
    }
    return out;
}

ShapeGeometry ScalingGrid::apply(const ShapeGeometry &geometry, const QTransform &matrix) const
{
    ShapeGeometry out;
    out.cosmeticMargin = geometry.cosmeticMargin;
    out.oneAxisReach = geometry.oneAxisReach;
    for (const ShapePart &part : geometry.parts) {
        ShapePart mapped = part;
        mapped.path = mapPath(matrix.map(part.path));
        // Gradients and bitmaps follow the placement; the cells do not bend them.
        if (mapped.brush.style() != Qt::SolidPattern && mapped.brush.style() != Qt::NoBrush)
            mapped.brush.setTransform(mapped.brush.transform() * matrix);
        // The fill's own matrix comes first and the placement second, the same order as for the
        // brush.
        mapped.fill.matrix = mapped.fill.matrix * matrix;
        double reach = 0;
        if (part.kind == ShapePart::Kind::Stroke)
            reach = std::max(part.line.width, 20.0) * std::max(1.0, part.line.miterLimit);
        out.bounds |= mapped.path.controlPointRect().adjusted(-reach, -reach, reach, reach);
        out.parts.append(std::move(mapped));
    }
    return out;
}

size_t ScalingGrid::hash(size_t seed) const
{
    // The stored scale has lost its sign, so a mirrored placement hashes like the plain one.
    for (const Axis &a : {m_x, m_y})
        seed = qHashMulti(seed, a.low, a.high, a.g0, a.g1, a.scale, a.active);
    return seed;
}
