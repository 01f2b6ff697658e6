#pragma once

#include "movie/render/ShapeGeometry.h"
#include "movie/render/ShapeParser.h"

#include <QByteArrayView>

// A DefineMorphShape/DefineMorphShape2: two outlines with paired edges and paired styles.
struct MorphShape
{
    QVector<FillStyle> startFills, endFills;
    QVector<LineStyle> startLines, endLines;
    QVector<StyledEdge> startEdges; // carry the styles
    QVector<ShapeEdge> endEdges; // same count (the shorter list wins on bad input)

    // The outline at ratio t (0 = start shape, 1 = end shape).
    ShapeOutline outlineAt(double t) const;

    // Tag code 46 or 84.
    static bool parse(QByteArrayView payload, quint16 tagCode, const BitmapLookup &bitmaps,
                      quint16 *id, MorphShape *morph);
};

FillStyle lerpFillStyle(const FillStyle &a, const FillStyle &b, double t);
LineStyle lerpLineStyle(const LineStyle &a, const LineStyle &b, double t);
