/*
 * Turns the payload of a morph shape tag into matching start and end lists of fills, lines and
 * edges, and blends them into an ordinary outline for a given ratio. Parsing reads the styles
 * first, each record holding both ends, then the two edge lists from separate places in the
 * payload. Blending pairs entries by index, so the order in which parsing appends them must be
 * kept. A ratio of 0 gives the start shape and 1 the end shape.
 */
#include "movie/render/MorphShape.h"

#include <algorithm>

namespace {

using ShapeParser::capStyle;
using ShapeParser::joinStyle;

// Fields that both ends share are read once and written to both; the others come in start, end
// order, so the reads can't be reordered.
void readMorphFillStyle(SwfStream &in, const BitmapLookup &bitmaps, FillStyle *start,
                        FillStyle *end)
{
    const int type = in.readU8();
    switch (type) {
    case 0x00:
        start->type = end->type = FillStyle::Type::Solid;
        start->color = in.readRgba();
        end->color = in.readRgba();
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        const auto kind = type == 0x10
            ? FillStyle::Type::LinearGradient
            : (type == 0x12 ? FillStyle::Type::RadialGradient : FillStyle::Type::FocalGradient);
        start->type = end->type = kind;
        start->matrix = in.readMatrix();
        end->matrix = in.readMatrix();
        // The matrices are bit-packed and may end inside a byte, while the gradient header starts
        // on a whole one.
        in.align();
        const int spread = static_cast<int>(in.readUB(2));
        const int interpolation = static_cast<int>(in.readUB(2));
        const int count = static_cast<int>(in.readUB(4));
        const auto spreadMode = spread == 1
            ? QGradient::ReflectSpread
            : (spread == 2 ? QGradient::RepeatSpread : QGradient::PadSpread);
        start->spread = end->spread = spreadMode;
        start->linearRgb = end->linearRgb = interpolation == 1;
        // Each record holds a stop for both ends, so the two lists stay equally long. A ratio byte
        // of 51 becomes 0.2.
        for (int i = 0; i < count && in.ok(); ++i) {
            const double startRatio = in.readU8() / 255.0;
            const QColor startColor = in.readRgba();
            const double endRatio = in.readU8() / 255.0;
            const QColor endColor = in.readRgba();
            start->stops.append({startRatio, startColor});
            end->stops.append({endRatio, endColor});
        }
        if (type == 0x13) {
            start->focalPoint = in.readFixed8();
            end->focalPoint = in.readFixed8();
        }
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        start->type = end->type = FillStyle::Type::Bitmap;
        start->bitmapId = end->bitmapId = in.readU16();
        start->matrix = in.readMatrix();
        end->matrix = in.readMatrix();
        start->repeat = end->repeat = type == 0x40 || type == 0x42;
        start->smooth = end->smooth = type == 0x40 || type == 0x41;
        // Without a lookup function only the bitmap id is kept.
        if (bitmaps)
            start->bitmap = end->bitmap = bitmaps(start->bitmapId);
        break;
    default:
        // The length of an unknown fill record can't be told, so nothing after it could be read
        // correctly. Reading past the end makes the stream fail, which stops the loops in parse
        // and makes it return false.
        in.seek(in.size());
        in.readU8();
        break;
    }
}

void readMorphLineStyle(SwfStream &in, bool version2, const BitmapLookup &bitmaps, LineStyle *start,
                        LineStyle *end)
{
    start->width = in.readU16();
    end->width = in.readU16();
    if (!version2) {
        start->color = in.readRgba();
        end->color = in.readRgba();
        return;
    }
    // The flags from here to the end cap fill exactly 16 bits (2+2+1+1+1+1+5+1+2), so the unused
    // ones must be read too.
    start->startCap = end->startCap = capStyle(static_cast<int>(in.readUB(2)));
    const int join = static_cast<int>(in.readUB(2));
    start->join = end->join = joinStyle(join);
    start->hasFill = end->hasFill = in.readFlag();
    start->noHScale = end->noHScale = in.readFlag();
    start->noVScale = end->noVScale = in.readFlag();
    in.readFlag();
    in.readUB(5);
    start->noClose = end->noClose = in.readFlag();
    start->endCap = end->endCap = capStyle(static_cast<int>(in.readUB(2)));
    // The miter limit is present in the data only for this join value.
    if (join == 2)
        start->miterLimit = end->miterLimit = in.readFixed8();
    if (start->hasFill) {
        readMorphFillStyle(in, bitmaps, &start->fill, &end->fill);
        start->color = start->fill.color;
        end->color = end->fill.color;
    } else {
        start->color = in.readRgba();
        end->color = in.readRgba();
    }
}

QPointF lerpPoint(const QPointF &a, const QPointF &b, double t)
{
    return a + (b - a) * t;
}

} // namespace

// What can't be blended, such as the type, bitmap and spread, comes from `a`. Stops pair by index
// and surplus ones are dropped; ratios 0.2 and 0.6 at t = 0.25 give 0.3.
FillStyle lerpFillStyle(const FillStyle &a, const FillStyle &b, double t)
{
    FillStyle result = a;
    result.color = lerpColor(a.color, b.color, t);
    result.matrix = lerpTransform(a.matrix, b.matrix, t);
    result.focalPoint = a.focalPoint + (b.focalPoint - a.focalPoint) * t;
    const qsizetype count = std::min(a.stops.size(), b.stops.size());
    result.stops.clear();
    for (qsizetype i = 0; i < count; ++i) {
        const double ratio = a.stops[i].first + (b.stops[i].first - a.stops[i].first) * t;
        appendGradientStop(&result.stops, ratio,
                           lerpColor(a.stops[i].second, b.stops[i].second, t));
    }
    // For a gradient the last blended stop replaces the colour blended above.
    if (!result.stops.isEmpty() && result.isGradient())
        result.color = result.stops.last().second;
    return result;
}

// Caps, joins and flags come from `a`; widths 20 and 60 at t = 0.5 give 40.
LineStyle lerpLineStyle(const LineStyle &a, const LineStyle &b, double t)
{
    LineStyle result = a;
    result.width = a.width + (b.width - a.width) * t;
    result.color = lerpColor(a.color, b.color, t);
    if (a.hasFill)
        result.fill = lerpFillStyle(a.fill, b.fill, t);
    return result;
}

ShapeOutline MorphShape::outlineAt(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    ShapeOutline outline;
    StyleLayer layer;
    // A fill with no partner at the end blends with itself and so keeps its start look.
    for (qsizetype i = 0; i < startFills.size(); ++i)
        layer.fills.append(lerpFillStyle(startFills[i], endFills.value(i, startFills[i]), t));
    for (qsizetype i = 0; i < startLines.size(); ++i)
        layer.lines.append(lerpLineStyle(startLines[i], endLines.value(i, startLines[i]), t));
    outline.layers.append(std::move(layer));
    const qsizetype count = std::min(startEdges.size(), endEdges.size());
    outline.edges.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        StyledEdge styled = startEdges[i];
        // All styles were put in one layer above, so each edge must point to it whatever layer it
        // had when parsed.
        styled.layer = 0;
        const ShapeEdge &a = startEdges[i].edge;
        const ShapeEdge &b = endEdges[i];
        styled.edge.from = lerpPoint(a.from, b.from, t);
        styled.edge.to = lerpPoint(a.to, b.to, t);
        styled.edge.control = lerpPoint(a.control, b.control, t);
        // One curved end is enough to make the blended edge curved at every ratio, so the control
        // points of both ends count.
        styled.edge.curved = a.curved || b.curved;
        outline.edges.append(styled);
    }
    return outline;
}

// Appends to the style and end edge lists, so `morph` should come in empty. On false it may be
// partly filled, and `id` is already written.
bool MorphShape::parse(QByteArrayView payload, quint16 tagCode, const BitmapLookup &bitmaps,
                       quint16 *id, MorphShape *morph)
{
    const bool version2 = tagCode == 84;
    SwfStream in(payload);
    *id = in.readU16();
    in.readRect();
    in.readRect();
    if (version2) {
        in.readRect();
        in.readRect();
        in.readU8();
    }
    const quint32 offset = in.readU32();
    // The offset counts from just after its own four bytes: if they end at position 40, an offset
    // of 100 puts the end edges at 140.
    const qsizetype endEdgesAt = in.pos() + qsizetype(offset);
    if (!in.ok() || offset == 0 || endEdgesAt >= payload.size())
        return false;

    int fillCount = in.readU8();
    // A count byte of 0xff means that the real count follows in 16 bits.
    if (fillCount == 0xff)
        fillCount = in.readU16();
    for (int i = 0; i < fillCount && in.ok(); ++i) {
        FillStyle start, end;
        readMorphFillStyle(in, bitmaps, &start, &end);
        morph->startFills.append(start);
        morph->endFills.append(end);
    }
    int lineCount = in.readU8();
    if (lineCount == 0xff)
        lineCount = in.readU16();
    for (int i = 0; i < lineCount && in.ok(); ++i) {
        LineStyle start, end;
        readMorphLineStyle(in, version2, bitmaps, &start, &end);
        morph->startLines.append(start);
        morph->endLines.append(end);
    }
    if (!in.ok())
        return false;

    ShapeOutline startOutline;
    const bool startOk = ShapeParser::parseShape(in, &startOutline, false);
    // A second stream reaches the end edges by offset, wherever reading the start edges stopped.
    SwfStream endIn(payload);
    endIn.seek(endEdgesAt);
    ShapeOutline endOutline;
    ShapeParser::parseShape(endIn, &endOutline, false);
    morph->startEdges = startOutline.edges;
    // Only the geometry is kept, since outlineAt takes each edge's styles from its start edge.
    for (const StyledEdge &edge : endOutline.edges)
        morph->endEdges.append(edge.edge);
    return startOk && !morph->startEdges.isEmpty();
}
