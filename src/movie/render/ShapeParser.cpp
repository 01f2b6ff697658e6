/*
 * Decodes SWF shape data from a bit stream into an outline of style layers and edges.
 * parseDefineShape reads the id, bounds and first style layer, parseShape starts from bare
 * records, and both hand over to readRecords. That loop carries the pen, the style indices and the
 * layer from record to record and stores them with the edges it adds. Reads are sequential, so a
 * field skipped or read at the wrong width shifts what follows.
 */
#include "movie/render/ShapeParser.h"

#include <algorithm>

namespace ShapeParser {

namespace {

// Fills come first, then lines. A count byte of 0xff announces a 16-bit count, but for fills only
// from version 2 on: in version 1 it simply means 255 fills. Testing ok() in the loops keeps a
// large count in a short stream from appending thousands of empty styles.
bool readStyleArrays(SwfStream &in, int version, const BitmapLookup &bitmaps, StyleLayer *layer)
{
    in.align();
    int fillCount = in.readU8();
    if (fillCount == 0xff && version >= 2)
        fillCount = in.readU16();
    for (int i = 0; i < fillCount && in.ok(); ++i)
        layer->fills.append(readFillStyle(in, version, bitmaps));
    int lineCount = in.readU8();
    if (lineCount == 0xff)
        lineCount = in.readU16();
    for (int i = 0; i < lineCount && in.ok(); ++i)
        layer->lines.append(readLineStyle(in, version, bitmaps));
    return in.ok();
}

// The record loop shared by every shape form; styles (when given) come from `styleReader`.
bool readRecords(SwfStream &in, ShapeOutline *outline, int fillBits, int lineBits,
                 const std::function<bool(StyleLayer *)> &styleReader)
{
    QPointF pen(0, 0);
    int fill0 = 0, fill1 = 0, line = 0;
    // Index into outline->layers given to new edges. It starts at 0, so the caller must have added
    // the first layer before the loop runs.
    int layer = 0;
    while (in.ok()) {
        const bool isEdge = in.readFlag();
        if (!isEdge) {
            const int flags = static_cast<int>(in.readUB(5));
            if (flags == 0)
                break; // EndShapeRecord
            const bool newStyles = flags & 0x10;
            const bool hasLine = flags & 0x08;
            const bool hasFill1 = flags & 0x04;
            const bool hasFill0 = flags & 0x02;
            const bool hasMove = flags & 0x01;
            if (hasMove) {
                const int bits = static_cast<int>(in.readUB(5));
                const qint32 x = in.readSB(bits);
                const qint32 y = in.readSB(bits);
                // A move is absolute, unlike the edge deltas below, which add to the pen.
                pen = QPointF(x, y);
            }
            if (hasFill0)
                fill0 = static_cast<int>(in.readUB(fillBits));
            if (hasFill1)
                fill1 = static_cast<int>(in.readUB(fillBits));
            if (hasLine)
                line = static_cast<int>(in.readUB(lineBits));
            if (newStyles) {
                // parseShape passes no reader, so a record that brings new styles fails the shape
                // there.
                if (!styleReader)
                    return false;
                StyleLayer styles;
                if (!styleReader(&styles))
                    return false;
                outline->layers.append(std::move(styles));
                layer = outline->layers.size() - 1;
                // Indices after this record are stored at these new widths; the old ones no longer
                // apply.
                fillBits = static_cast<int>(in.readUB(4));
                lineBits = static_cast<int>(in.readUB(4));
            }
            continue;
        }
        if (outline->edges.size() >= maxEdges)
            return false;
        const bool straight = in.readFlag();
        // The stored size is two less than the real one: 0 to 15 means deltas of 2 to 17 bits.
        const int bits = static_cast<int>(in.readUB(4)) + 2;
        ShapeEdge edge;
        edge.from = pen;
        if (straight) {
            qint32 dx = 0, dy = 0;
            // A set flag means both deltas follow; otherwise a second flag picks vertical (set) or
            // horizontal (clear).
            if (in.readFlag()) {
                dx = in.readSB(bits);
                dy = in.readSB(bits);
            } else if (in.readFlag()) {
                dy = in.readSB(bits);
            } else {
                dx = in.readSB(bits);
            }
            edge.to = pen + QPointF(dx, dy);
            // With the midpoint as control, a straight edge is also a valid quadratic curve: (0,0)
            // to (100,40) gets (50,20).
            edge.control = (edge.from + edge.to) / 2;
        } else {
            const qint32 cx = in.readSB(bits);
            const qint32 cy = in.readSB(bits);
            const qint32 ax = in.readSB(bits);
            const qint32 ay = in.readSB(bits);
            // The control point counts from the pen, the end from the control point: pen (10,10)
            // with deltas (20,0) and (0,30) gives control (30,10) and end (30,40).
            edge.control = pen + QPointF(cx, cy);
            edge.to = edge.control + QPointF(ax, ay);
            edge.curved = true;
        }
        if (!in.ok())
            break;
        pen = edge.to;
        outline->edges.append({edge, layer, fill0, fill1, line});
    }
    return in.ok();
}

} // namespace

Qt::PenCapStyle capStyle(int code)
{
    switch (code) {
    case 1:
        return Qt::FlatCap;
    case 2:
        return Qt::SquareCap;
    default:
        return Qt::RoundCap;
    }
}

Qt::PenJoinStyle joinStyle(int code)
{
    switch (code) {
    case 1:
        return Qt::BevelJoin;
    case 2:
        return Qt::MiterJoin;
    default:
        return Qt::RoundJoin;
    }
}

// The first byte packs spread, interpolation and count: 0x53 holds 1, 1 and 3, so reflected,
// linear RGB, three stops. Four bits allow at most 15 stops. Spread and interpolation go straight
// into `style`; the stops are returned for the caller to store.
QGradientStops readGradient(SwfStream &in, int shapeVersion, FillStyle *style)
{
    in.align();
    const int spread = static_cast<int>(in.readUB(2));
    const int interpolation = static_cast<int>(in.readUB(2));
    const int count = static_cast<int>(in.readUB(4));
    style->spread = spread == 1 ? QGradient::ReflectSpread
                                : (spread == 2 ? QGradient::RepeatSpread : QGradient::PadSpread);
    style->linearRgb = interpolation == 1;
    QGradientStops stops;
    for (int i = 0; i < count && in.ok(); ++i) {
        const double ratio = in.readU8() / 255.0;
        const QColor color = shapeVersion >= 3 ? in.readRgba() : in.readRgb();
        appendGradientStop(&stops, ratio, color);
    }
    return stops;
}

FillStyle readFillStyle(SwfStream &in, int shapeVersion, const BitmapLookup &bitmaps)
{
    FillStyle style;
    const int type = in.readU8();
    switch (type) {
    case 0x00:
        style.type = FillStyle::Type::Solid;
        style.color = shapeVersion >= 3 ? in.readRgba() : in.readRgb();
        break;
    case 0x10:
    case 0x12:
    case 0x13:
        style.type = type == 0x10
            ? FillStyle::Type::LinearGradient
            : (type == 0x12 ? FillStyle::Type::RadialGradient : FillStyle::Type::FocalGradient);
        style.matrix = in.readMatrix();
        style.stops = readGradient(in, shapeVersion, &style);
        if (type == 0x13)
            style.focalPoint = in.readFixed8();
        // One colour to stand for the whole gradient; readLineStyle copies it into the line's own
        // colour.
        if (!style.stops.isEmpty())
            style.color = style.stops.last().second;
        break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        style.type = FillStyle::Type::Bitmap;
        style.bitmapId = in.readU16();
        style.matrix = in.readMatrix();
        // 0x40 repeats and smooths, 0x41 only smooths, 0x42 only repeats, 0x43 does neither.
        style.repeat = type == 0x40 || type == 0x42;
        style.smooth = type == 0x40 || type == 0x41;
        // Calling an empty std::function throws, so without a lookup the image stays null and only
        // the id is kept.
        if (bitmaps)
            style.bitmap = bitmaps(style.bitmapId);
        break;
    default:
        // Unknown fill type: nothing after it can be trusted.
        in.seek(in.size());
        // Reading at the very end is an overrun, so ok() turns false and the style and record
        // loops stop.
        in.readU8();
        break;
    }
    return style;
}

LineStyle readLineStyle(SwfStream &in, int shapeVersion, const BitmapLookup &bitmaps)
{
    LineStyle style;
    style.width = in.readU16();
    if (shapeVersion < 4) {
        style.color = shapeVersion >= 3 ? in.readRgba() : in.readRgb();
        return style;
    }
    // Caps, join and flags fill exactly 16 bits here, so the unused ones must be read too or the
    // next field would be misread.
    style.startCap = capStyle(static_cast<int>(in.readUB(2)));
    // Kept as the raw code because 2, miter, also says that a limit follows.
    const int join = static_cast<int>(in.readUB(2));
    style.join = joinStyle(join);
    style.hasFill = in.readFlag();
    style.noHScale = in.readFlag();
    style.noVScale = in.readFlag();
    in.readFlag(); // pixel hinting
    in.readUB(5);
    style.noClose = in.readFlag();
    style.endCap = capStyle(static_cast<int>(in.readUB(2)));
    if (join == 2)
        style.miterLimit = in.readFixed8();
    if (style.hasFill) {
        style.fill = readFillStyle(in, shapeVersion, bitmaps);
        style.color = style.fill.color;
    } else {
        style.color = in.readRgba();
    }
    return style;
}

bool parseShape(SwfStream &in, ShapeOutline *outline, bool glyph)
{
    in.align();
    // Layers already present are kept. Otherwise one is added, since edges will refer to layer 0
    // even when there are no styles.
    if (outline->layers.isEmpty()) {
        StyleLayer layer;
        if (glyph)
            layer.fills.append(FillStyle {});
        outline->layers.append(layer);
    }
    const int fillBits = static_cast<int>(in.readUB(4));
    const int lineBits = static_cast<int>(in.readUB(4));
    return readRecords(in, outline, fillBits, lineBits, {});
}

bool parseDefineShape(QByteArrayView payload, quint16 tagCode, const BitmapLookup &bitmaps,
                      quint16 *id, ShapeOutline *outline)
{
    // Codes other than 2, 22 and 32 count as version 4. The version decides whether colours carry
    // alpha (from 3) and whether the longer line style is read (4).
    const int version = tagCode == 2 ? 1 : tagCode == 22 ? 2 : tagCode == 32 ? 3 : 4;
    SwfStream in(payload);
    *id = in.readU16();
    in.readRect();
    if (version == 4) {
        in.readRect(); // edge bounds
        const quint8 flags = in.readU8();
        outline->windingFill = flags & 0x04;
    }
    StyleLayer first;
    if (!readStyleArrays(in, version, bitmaps, &first))
        return false;
    outline->layers.append(std::move(first));
    const int fillBits = static_cast<int>(in.readUB(4));
    const int lineBits = static_cast<int>(in.readUB(4));
    const auto styleReader = [&](StyleLayer *layer) {
        return readStyleArrays(in, version, bitmaps, layer);
    };
    return readRecords(in, outline, fillBits, lineBits, styleReader);
}

} // namespace ShapeParser
