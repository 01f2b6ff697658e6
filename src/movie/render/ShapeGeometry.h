#pragma once

#include "movie/render/ShapeStyle.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <memory>

// One edge of a shape outline in twips; a straight edge has control == midpoint unused.
struct ShapeEdge
{
    QPointF from;
    QPointF control;
    QPointF to;
    bool curved = false;

    ShapeEdge reversed() const { return {to, control, from, curved}; }
};

// An edge with the styles on its two sides and its line, as the records give them.
struct StyledEdge
{
    ShapeEdge edge;
    int layer = 0; // increases at every NewStyles record
    int fill0 = 0; // 1-based into the layer's fills, 0 = none
    int fill1 = 0;
    int line = 0;
};

struct StyleLayer
{
    QVector<FillStyle> fills;
    QVector<LineStyle> lines;
};

// Shape records decoded but not yet regrouped: what a shape or one morph end holds.
struct ShapeOutline
{
    QVector<StyleLayer> layers;
    QVector<StyledEdge> edges;
    bool windingFill = false;
};

// A path with the style that paints it, in paint order.
struct ShapePart
{
    enum class Kind { Fill, Stroke };
    Kind kind = Kind::Fill;
    QPainterPath path; // twips
    FillStyle fill; // for fills
    LineStyle line; // for strokes
    QBrush brush; // prebuilt from fill (or line.fill); solid colour for plain strokes
};

// A shape ready to draw: per-style paths built once from the records.
struct ShapeGeometry
{
    QVector<ShapePart> parts;
    QRectF bounds; // twips, strokes included
    double cosmeticMargin = 0; // px of strokes whose width does not scale with the object
    double oneAxisReach = 0; // twips of strokes that scale along one of the object's axes only

    bool isEmpty() const { return parts.isEmpty(); }
};

using ShapeGeometryPtr = std::shared_ptr<const ShapeGeometry>;

// Regroups the outline's edges per fill style into closed contours and its lines into
// polylines, layer by layer: fills first, then strokes, each in style order.
ShapeGeometry buildShapeGeometry(const ShapeOutline &outline);
