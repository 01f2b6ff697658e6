#pragma once

#include "movie/SwfStream.h"
#include "movie/render/ShapeGeometry.h"

#include <QByteArrayView>
#include <QImage>

#include <functional>

// Gives the decoded image of a bitmap character (null when missing) for bitmap fills.
using BitmapLookup = std::function<QImage(quint16 bitmapId)>;

// Decoders for the shape structures; each reads only within its stream and reports failure
// (an overrun or an impossible value) instead of guessing.
namespace ShapeParser {

// Upper bound on edges per outline: keeps a hostile shape's memory bounded.
constexpr int maxEdges = 1 << 20;

// DefineShape 1-4 body (tag code 2, 22, 32 or 83).
bool parseDefineShape(QByteArrayView payload, quint16 tagCode, const BitmapLookup &bitmaps,
                      quint16 *id, ShapeOutline *outline);

// A SHAPE without style arrays (glyphs, morph edges). Edges keep their style indices; a glyph
// outline gets a single solid fill style so that it builds like any shape.
bool parseShape(SwfStream &in, ShapeOutline *outline, bool glyph);

FillStyle readFillStyle(SwfStream &in, int shapeVersion, const BitmapLookup &bitmaps);
LineStyle readLineStyle(SwfStream &in, int shapeVersion, const BitmapLookup &bitmaps);
QGradientStops readGradient(SwfStream &in, int shapeVersion, FillStyle *style);
Qt::PenCapStyle capStyle(int code);
Qt::PenJoinStyle joinStyle(int code);

} // namespace ShapeParser
