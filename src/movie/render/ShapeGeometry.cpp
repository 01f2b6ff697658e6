/*
 * Turns a decoded outline, where each edge names the styles on its two sides, into one path per
 * style that a painter can fill or stroke. buildShapeGeometry() hands the edges of each layer out
 * to their styles; chainContours() then joins a fill's edges end to start in whatever order they
 * fit, while chainStrokes() follows the given order. Each path is stored with its brush, and the
 * bounds and stroke margins grow along with it. No state outlives a call.
 */
#include "movie/render/ShapeGeometry.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Equality is exact: ends that differ by a fraction of a twip count as different points and are
// left to NearbyStarts.
struct PointKey
{
    double x;
    double y;
    bool operator==(const PointKey &) const = default;
};

struct PointKeyHash
{
    size_t operator()(const PointKey &p) const
    {
        // +0.0 folds -0.0 into 0.0 so equal points hash alike.
        return qHashMulti(0, p.x + 0.0, p.y + 0.0);
    }
};

PointKey keyOf(const QPointF &p)
{
    return {p.x() + 0.0, p.y() + 0.0};
}

// The edge's start is not written, so the path must already stand at edge.from.
void appendEdge(QPainterPath &path, const ShapeEdge &edge)
{
    if (edge.curved)
        path.quadTo(edge.control, edge.to);
    else
        path.lineTo(edge.to);
}

// Ends of a fill's edges this close (twips) belong together: converters and hand-made movies
// leave such gaps where a contour should meet itself.
constexpr double joinTolerance = 16;

// Unused edge starts near a point, for contours whose ends miss each other by a little.
class NearbyStarts
{
public:
    // Only a reference to the edges is kept, so the list must outlive this object and keep its
    // order, as the cells store indexes into it.
    explicit NearbyStarts(const QVector<ShapeEdge> &edges)
        : m_edges(edges)
    {
        for (int i = 0; i < edges.size(); ++i)
            m_cells[cellKey(cellOf(edges[i].from.x()), cellOf(edges[i].from.y()))].append(i);
    }

    // The unused edge starting nearest to `point` within the tolerance; -1 when none.
    int nearest(const QPointF &point, const QVector<bool> &used, double *distance) const
    {
        int best = -1;
        double bestDistance = joinTolerance;
        const qint64 cx = cellOf(point.x()), cy = cellOf(point.y());
        // Cells are as wide as the tolerance, so a start within reach can lie only in the point's
        // own cell or one of its eight neighbours.
        for (qint64 dx = -1; dx <= 1; ++dx) {
            for (qint64 dy = -1; dy <= 1; ++dy) {
                const auto cell = m_cells.find(cellKey(cx + dx, cy + dy));
                if (cell == m_cells.end())
                    continue;
                for (int index : cell->second) {
                    if (used[index])
                        continue;
                    const QPointF d = m_edges[index].from - point;
                    const double length = std::hypot(d.x(), d.y());
                    // A start exactly 16 twips away still counts. When nothing is found, the
                    // distance handed back is the tolerance itself, which chainContours() does not
                    // use.
                    if (length <= bestDistance) {
                        bestDistance = length;
                        best = index;
                    }
                }
            }
        }
        *distance = bestDistance;
        return best;
    }

private:
    static qint64 cellOf(double v)
    {
        // Rounding down rather than towards zero keeps cells equally wide across the origin: -8
        // falls in cell -1 and 8 in cell 0.
        return qint64(std::floor(std::clamp(v, -1e12, 1e12) / joinTolerance));
    }
    static qint64 cellKey(qint64 x, qint64 y) { return x * 0x100000007LL + y; }

    const QVector<ShapeEdge> &m_edges;
    std::unordered_map<qint64, QVector<int>> m_cells;
};

double distanceBetween(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Chains edges into closed contours by matching each end to the start of an unused edge. Where
// no edge starts exactly there, the nearest start within the tolerance continues the contour
// (or its own start closes it); a contour that still stops short is closed by a straight line.
QPainterPath chainContours(const QVector<ShapeEdge> &edges, Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    std::unordered_map<PointKey, QVector<int>, PointKeyHash> byStart;
    byStart.reserve(edges.size());
    for (int i = 0; i < edges.size(); ++i)
        byStart[keyOf(edges[i].from)].append(i);
    std::unordered_map<PointKey, int, PointKeyHash>
        cursor; // first possibly unused index per bucket
    QVector<bool> used(edges.size(), false);
    std::unique_ptr<NearbyStarts> nearby; // built at the first gap

    // Finds an unused edge that starts exactly at the point but does not mark it; the caller does.
    // Edges never become unused again, so each bucket's cursor only moves forward and crowded
    // points are not scanned anew every time.
    const auto takeFrom = [&](const QPointF &point) -> int {
        const PointKey key = keyOf(point);
        auto bucket = byStart.find(key);
        if (bucket == byStart.end())
            return -1;
        int &next = cursor[key];
        const QVector<int> &list = bucket->second;
        while (next < list.size() && used[list[next]])
            ++next;
        return next < list.size() ? list[next] : -1;
    };

    // Each round of the inner loop uses up one edge, so the chaining ends even on tangled input,
    // and edges left over begin contours of their own.
    for (int first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        const QPointF start = edges[first].from;
        path.moveTo(start);
        appendEdge(path, edges[first]);
        QPointF current = edges[first].to;
        while (keyOf(current) != keyOf(start)) {
            int next = takeFrom(current);
            if (next < 0) {
                if (!nearby)
                    nearby = std::make_unique<NearbyStarts>(edges);
                double gap = 0;
                next = nearby->nearest(current, used, &gap);
                // The contour's first edge is already used, so nearest() cannot offer its start,
                // and that distance is compared here. With another start 10 twips away and its own
                // 6 away, the contour stops and closes; with the other at 4 it goes on there.
                if (next < 0 || distanceBetween(current, start) <= gap)
                    break; // closed below, with a straight line
                // Bridges the gap with a short line, so that the next edge is appended from its
                // true start.
                path.lineTo(edges[next].from);
            }
            used[next] = true;
            appendEdge(path, edges[next]);
            current = edges[next].to;
        }
        path.closeSubpath();
    }
    return path;
}

QPainterPath chainStrokes(const QVector<ShapeEdge> &edges, bool noClose)
{
    QPainterPath path;
    QPointF subpathStart;
    bool open = false;
    const auto finish = [&] {
        // A closed line gets a join where its ends meet, while an open one gets two caps there;
        // noClose keeps the caps.
        if (open && !noClose && path.currentPosition() == subpathStart && path.elementCount() > 2)
            path.closeSubpath();
    };
    for (const ShapeEdge &edge : edges) {
        if (!open || path.currentPosition() != edge.from) {
            // The check looks at the path's current position, so it has to run before moveTo()
            // leaves the finished subpath. The last subpath is checked after the loop.
            finish();
            path.moveTo(edge.from);
            subpathStart = edge.from;
            open = true;
        }
        appendEdge(path, edge);
    }
    finish();
    return path;
}

// How far, in twips, a stroke's paint can lie from its path. A square cap's corner is half a width
// along and half a width across, hence the square root of one half.
double strokeReach(const LineStyle &line)
{
    double factor = 0.5;
    // The painter lets a miter reach miterLimit widths from the join point.
    if (line.join == Qt::MiterJoin || line.join == Qt::SvgMiterJoin)
        factor = std::max(factor, line.miterLimit);
    if (line.startCap == Qt::SquareCap || line.endCap == Qt::SquareCap)
        factor = std::max(factor, M_SQRT1_2);
    return line.width * factor;
}

} // namespace

ShapeGeometry buildShapeGeometry(const ShapeOutline &outline)
{
    ShapeGeometry geometry;
    const Qt::FillRule rule = outline.windingFill ? Qt::WindingFill : Qt::OddEvenFill;

    for (int layer = 0; layer < outline.layers.size(); ++layer) {
        const StyleLayer &styles = outline.layers[layer];
        QVector<QVector<ShapeEdge>> fills(styles.fills.size());
        QVector<QVector<ShapeEdge>> lines(styles.lines.size());
        for (const StyledEdge &styled : outline.edges) {
            // Style numbers count from 1 within their own layer, so edges of other layers must not
            // be mixed in.
            if (styled.layer != layer)
                continue;
            // An edge keeps its direction for fill1 and is turned round for fill0, so a fill lies
            // on the same side of all its edges and their ends meet starts. With fill1 = 2 and
            // fill0 = 1, an edge from A to B goes into the second list as A to B and into the
            // first as B to A. Numbers beyond the layer's styles are ignored.
            if (styled.fill1 > 0 && styled.fill1 <= fills.size())
                fills[styled.fill1 - 1].append(styled.edge);
            if (styled.fill0 > 0 && styled.fill0 <= fills.size())
                fills[styled.fill0 - 1].append(styled.edge.reversed());
            if (styled.line > 0 && styled.line <= lines.size())
                lines[styled.line - 1].append(styled.edge);
        }
        for (int i = 0; i < fills.size(); ++i) {
            if (fills[i].isEmpty())
                continue;
            ShapePart part;
            part.kind = ShapePart::Kind::Fill;
            part.path = chainContours(fills[i], rule);
            part.fill = styles.fills[i];
            part.brush = part.fill.makeBrush();
            geometry.bounds |= part.path.controlPointRect();
            geometry.parts.append(std::move(part));
        }
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].isEmpty())
                continue;
            ShapePart part;
            part.kind = ShapePart::Kind::Stroke;
            part.line = styles.lines[i];
            part.path = chainStrokes(lines[i], part.line.noClose);
            part.brush = part.line.hasFill ? part.line.fill.makeBrush() : QBrush(part.line.color);
            const double reach = strokeReach(part.line);
            const QRectF area = part.path.controlPointRect();
            // Where the reach goes depends on how the width scales. Fixed on both axes, it is a
            // pixel margin: a reach of 20 twips is 1 pixel. Fixed on one, it is kept in twips as
            // oneAxisReach. Otherwise it scales with the shape and simply widens the bounds.
            if (part.line.noHScale && part.line.noVScale) {
                geometry.bounds |= area;
                geometry.cosmeticMargin = std::max(geometry.cosmeticMargin, reach / 20.0);
            } else if (part.line.noHScale || part.line.noVScale) {
                geometry.bounds |= area;
                geometry.oneAxisReach = std::max(geometry.oneAxisReach, reach);
            } else {
                geometry.bounds |= area.adjusted(-reach, -reach, reach, reach);
            }
            geometry.cosmeticMargin = std::max(geometry.cosmeticMargin, 1.0); // hairlines
            geometry.parts.append(std::move(part));
        }
    }
    return geometry;
}
