/*
 * Encodes single SWF tags and filter records by hand, then combines them into one movie. Each
 * filter function returns bytes that start with the filter's id; filterList() puts a count in
 * front of them, and placeObject3() copies that list as it stands into its tag. The tag functions
 * fill a local SwfBitWriter and pass its data to addTag() on the writer they are given, so the
 * order of calls is the order of tags in the movie. effectMovie() therefore defines each character
 * before anything places it.
 */
#include "SwfEffectFixtures.h"

#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include <QImage>

#include <bit>

namespace EffectFixtures {

namespace {

// Writes the bits of the float unchanged as one 32-bit word, so 1.0f goes out as 0x3F800000. The
// convolution and colour matrix filters need this form; the other filters use fixed point.
void writeFloat(SwfBitWriter &w, float value)
{
    w.writeU32(std::bit_cast<quint32>(value));
}

} // namespace

// Two flag bytes go first and tell a reader which optional fields follow. The fields carry no tags
// of their own, so each flag must match its write below, and the writes must keep this order.
void placeObject3(SwfTimelineWriter &timeline, const Place3 &place)
{
    SwfBitWriter w;
    quint8 flags = 0;
    if (place.move)
        flags |= 0x01;
    if (place.characterId)
        flags |= 0x02;
    if (place.matrix)
        flags |= 0x04;
    if (place.colorTransform)
        flags |= 0x08;
    if (place.name)
        flags |= 0x20;
    quint8 flags2 = 0;
    if (!place.filters.isEmpty())
        flags2 |= 0x01;
    if (place.blendMode)
        flags2 |= 0x02;
    if (place.bitmapCache)
        flags2 |= 0x04;
    if (place.className)
        flags2 |= 0x08;
    // HasImage adds no field: it only marks the character as a bitmap placed without a shape.
    if (place.image)
        flags2 |= 0x10;
    // The flag says that the byte is present, not that the object is visible; a value of false
    // still sets it and then writes 0.
    if (place.visible)
        flags2 |= 0x20;
    w.writeU8(flags);
    w.writeU8(flags2);
    w.writeU16(place.depth);
    if (place.className)
        w.writeString(*place.className);
    if (place.characterId)
        w.writeU16(*place.characterId);
    if (place.matrix)
        w.writeMatrix(*place.matrix);
    if (place.colorTransform)
        w.writeColorTransform(*place.colorTransform, true);
    if (place.name)
        w.writeString(*place.name);
    // The list brings its own count byte. When empty it adds nothing, which agrees with the flag
    // left clear above.
    w.writeBytes(place.filters);
    if (place.blendMode)
        w.writeU8(*place.blendMode);
    if (place.bitmapCache)
        w.writeU8(*place.bitmapCache);
    if (place.visible)
        w.writeU8(*place.visible ? 1 : 0);
    timeline.addTag(70, w.data());
}

// The number of passes sits in the top five bits of the last byte: 2 passes give 0x10.
QByteArray blurFilter(double blurX, double blurY, int passes)
{
    SwfBitWriter w;
    w.writeU8(1);
    w.writeFixed(blurX);
    w.writeFixed(blurY);
    w.writeU8(quint8(passes << 3));
    return w.data();
}

QByteArray dropShadowFilter(const QColor &color, double blurX, double blurY, double angle,
                            double distance, double strength, bool inner, bool knockout,
                            bool compositeSource, int passes)
{
    SwfBitWriter w;
    w.writeU8(0);
    w.writeRgba(color);
    w.writeFixed(blurX);
    w.writeFixed(blurY);
    w.writeFixed(angle);
    w.writeFixed(distance);
    w.writeFixed8(strength);
    // Three switches share the byte with the passes, which keep the low five bits: composite
    // source alone with one pass gives 0x21.
    w.writeU8(quint8((inner ? 0x80 : 0) | (knockout ? 0x40 : 0) | (compositeSource ? 0x20 : 0) |
                     (passes & 0x1f)));
    return w.data();
}

QByteArray glowFilter(const QColor &color, double blurX, double blurY, double strength, bool inner,
                      bool knockout, int passes)
{
    SwfBitWriter w;
    w.writeU8(2);
    w.writeRgba(color);
    w.writeFixed(blurX);
    w.writeFixed(blurY);
    w.writeFixed8(strength);
    // Composite source (0x20) is set here without a parameter, so inner, knockout and one pass
    // together give 0xE1.
    w.writeU8(quint8((inner ? 0x80 : 0) | (knockout ? 0x40 : 0) | 0x20 | (passes & 0x1f)));
    return w.data();
}

QByteArray bevelFilter(const QColor &shadow, const QColor &highlight, double blurX, double blurY,
                       double angle, double distance, double strength, bool inner, bool knockout,
                       bool onTop, int passes)
{
    SwfBitWriter w;
    w.writeU8(3);
    w.writeRgba(shadow);
    w.writeRgba(highlight);
    w.writeFixed(blurX);
    w.writeFixed(blurY);
    w.writeFixed(angle);
    w.writeFixed(distance);
    w.writeFixed8(strength);
    // The on-top switch takes bit 0x10, which leaves four bits for the passes: 15 is the highest
    // count that fits.
    w.writeU8(quint8((inner ? 0x80 : 0) | (knockout ? 0x40 : 0) | 0x20 | (onTop ? 0x10 : 0) |
                     (passes & 0x0f)));
    return w.data();
}

QByteArray gradientFilter(int id, const QVector<GradientColor> &colors, double blurX, double blurY,
                          double angle, double distance, double strength, bool inner, bool knockout,
                          bool onTop, int passes)
{
    SwfBitWriter w;
    w.writeU8(quint8(id));
    w.writeU8(quint8(colors.size()));
    // All the colours come first and then all the ratios, not pairs: two stops give eight colour
    // bytes followed by two ratio bytes.
    for (const GradientColor &c : colors)
        w.writeRgba(c.color);
    for (const GradientColor &c : colors)
        w.writeU8(c.ratio);
    w.writeFixed(blurX);
    w.writeFixed(blurY);
    w.writeFixed(angle);
    w.writeFixed(distance);
    w.writeFixed8(strength);
    w.writeU8(quint8((inner ? 0x80 : 0) | (knockout ? 0x40 : 0) | 0x20 | (onTop ? 0x10 : 0) |
                     (passes & 0x0f)));
    return w.data();
}

QByteArray convolutionFilter(int columns, int rows, const QVector<float> &matrix, float divisor,
                             float bias, const QColor &defaultColor, bool clamp, bool preserveAlpha)
{
    SwfBitWriter w;
    w.writeU8(5);
    w.writeU8(quint8(columns));
    w.writeU8(quint8(rows));
    writeFloat(w, divisor);
    writeFloat(w, bias);
    // A reader takes the number of values from columns and rows, so exactly that many are written:
    // a short matrix is filled up with zeros and surplus values are dropped.
    for (int i = 0; i < columns * rows; ++i)
        writeFloat(w, i < matrix.size() ? matrix[i] : 0.0f);
    w.writeRgba(defaultColor);
    w.writeU8(quint8((clamp ? 0x02 : 0) | (preserveAlpha ? 0x01 : 0)));
    return w.data();
}

// Writes exactly 20 values, four rows of five, because the record holds no count; missing values
// become 0.
QByteArray colorMatrixFilter(const QVector<float> &matrix)
{
    SwfBitWriter w;
    w.writeU8(6);
    for (int i = 0; i < 20; ++i)
        writeFloat(w, i < matrix.size() ? matrix[i] : 0.0f);
    return w.data();
}

// The count is one byte, so a list can hold at most 255 filters.
QByteArray filterList(const QVector<QByteArray> &filters)
{
    QByteArray list;
    list.append(char(filters.size()));
    for (const QByteArray &filter : filters)
        list.append(filter);
    return list;
}

void defineScalingGrid(SwfWriter &swf, quint16 id, const QRect &splitter)
{
    SwfBitWriter w;
    w.writeU16(id);
    w.writeRect(splitter);
    swf.addTag(78, w.data());
}

// The records are encoded into their own buffer first, because the offset to the actions stands
// before them and depends on their size.
void defineButton2(SwfWriter &swf, quint16 id, const QVector<ButtonRecord2> &records,
                   const QVector<ButtonAction> &actions, bool trackAsMenu)
{
    SwfBitWriter body;
    for (const ButtonRecord2 &record : records) {
        // Bit 0x20 announces the blend mode byte that ends the record, so both tests of
        // record.blendMode must agree.
        body.writeU8(quint8(record.states | (record.blendMode ? 0x20 : 0)));
        body.writeU16(record.characterId);
        body.writeU16(record.depth);
        body.writeMatrix(record.matrix);
        body.writeColorTransform(record.colorTransform, true);
        if (record.blendMode)
            body.writeU8(*record.blendMode);
    }
    // A zero state byte ends the records. A record whose states are 0 and that has no blend mode
    // would therefore end the list early.
    body.writeU8(0);
    const QByteArray characters = body.data();

    SwfBitWriter w;
    w.writeU16(id);
    w.writeU8(trackAsMenu ? 1 : 0);
    // The offset counts from its own field: two bytes for itself plus the records with their end
    // byte. 0 means that no actions follow.
    w.writeU16(actions.isEmpty() ? 0 : quint16(2 + characters.size()));
    w.writeBytes(characters);
    for (int i = 0; i < actions.size(); ++i) {
        const QByteArray code = actions[i].actions + QByteArray(1, '\0');
        const bool last = i + 1 == actions.size();
        // The size covers this field, the conditions and the code, so 6 bytes of code give 10. The
        // last block has 0 instead, which tells a reader to stop after it.
        w.writeU16(last ? 0 : quint16(4 + code.size()));
        w.writeU16(actions[i].conditions);
        w.writeBytes(code);
    }
    swf.addTag(34, w.data());
}

// Version 1 records end after the matrix, so colorTransform and blendMode of a record are ignored
// here. The actions follow the end byte of the records directly and need a closing 0 of their own.
void defineButton1(SwfWriter &swf, quint16 id, const QVector<ButtonRecord2> &records,
                   const QByteArray &releaseActions)
{
    SwfBitWriter w;
    w.writeU16(id);
    for (const ButtonRecord2 &record : records) {
        w.writeU8(record.states);
        w.writeU16(record.characterId);
        w.writeU16(record.depth);
        w.writeMatrix(record.matrix);
    }
    w.writeU8(0);
    w.writeBytes(releaseActions);
    w.writeU8(0);
    swf.addTag(7, w.data());
}

void defineDeviceEditText(SwfWriter &swf, quint16 id, const QRect &bounds, quint16 fontId,
                          int height, const QColor &color, const QString &text)
{
    SwfBitWriter w;
    w.writeU16(id);
    w.writeRect(bounds);
    w.writeU8(0x80 | 0x04 | 0x01); // has text, colour, font
    w.writeU8(0x10); // no selection; outlines off
    w.writeU16(fontId);
    w.writeU16(quint16(height));
    w.writeRgba(color);
    w.writeString(QString());
    w.writeString(text);
    swf.addTag(37, w.data());
}

// Character ids 1 to 10 are defined first: bitmap, shapes, font, field, two buttons and two
// sprites. The first frame places them, and the second changes only the object at depth 5.
QByteArray effectMovie()
{
    constexpr int px = 20;
    SwfBuilder b(10, QSize(160, 120), 12);
    b.setBackground(Qt::white);
    QImage photo(16, 12, QImage::Format_ARGB32);
    photo.fill(QColor(10, 120, 200));
    RenderFixtures::defineLossless(b, 1, photo, 5, 2);
    b.defineShapeRect(2, QRectF(0, 0, 40 * px, 30 * px), Qt::red);
    b.defineShapeRect(3, QRectF(0, 0, 40 * px, 30 * px), Qt::green);
    SwfWriter::Shape gaps({SwfWriter::Fill::solid(Qt::blue)});
    // The outline is left open on purpose-sized steps of a few twips: one part ends at (400, 3)
    // and the next starts at (402, 0), and the last point (2, 6) misses the start (0, 0). Filling
    // it needs a renderer that copes with edges that do not meet.
    gaps.setFill1(1).moveTo(0, 0).lineTo(400, 3).moveTo(402, 0).lineTo(400, 400);
    gaps.moveTo(395, 402).lineTo(0, 400).lineTo(2, 6);
    b.defineShape(4, gaps, 1);
    RenderFixtures::defineFont(b, 5, 2, {RenderFixtures::squareGlyph()}, {'P'}, {1100});
    defineDeviceEditText(b, 6, QRect(0, 0, 80 * px, 20 * px), 5, 12 * px, Qt::black,
                         QStringLiteral("Player 1"));
    const QByteArray jump = SwfTimelineWriter::actionGotoFrame(1);
    // The first action runs on release. The second combines a mouse condition with a key in the
    // upper bits: 'a' is 97, and 97 << 9 is 0xC200, which still fits 16 bits.
    defineButton2(
        b, 7,
        {{2, 1, {}, 0x01, {}, {}},
         {3, 1, {}, 0x06, {}, {}},
         {4, 2, QTransform::fromScale(0.5, 0.5), 0x08, {}, quint8(3)}},
        {{ButtonCondition::OverDownToOverUp, jump},
         {ButtonCondition::IdleToOverUp | quint16('a' << 9), SwfTimelineWriter::actionPlay()}},
        false);
    defineButton1(b, 8, {{2, 1, {}, 0x0f, {}, {}}}, SwfTimelineWriter::actionStop());
    SwfSpriteBuilder sprite;
    Place3 bitmap;
    bitmap.characterId = 1;
    bitmap.image = true;
    // An identity matrix is still a set optional, so the matrix flag and field are written.
    bitmap.matrix = QTransform();
    placeObject3(sprite, bitmap);
    sprite.placeObject2(2, 8, QTransform::fromTranslate(20 * px, 0));
    sprite.stop();
    sprite.showFrame();
    sprite.showFrame();
    b.defineSprite(9, sprite);
    // Every filter and a few blend modes, alpha inside a layer among them.
    const QVector<GradientColor> stops {{QColor(0, 0, 255, 0), 0}, {Qt::red, 255}};
    // The gradient ids 4 and 7 go through the same function. The colour matrix has 1 in the green
    // column of its first row and in the red column of its second, so it swaps red and green.
    const QByteArray filters = filterList(
        {blurFilter(4, 4, 2), dropShadowFilter(Qt::black, 3, 3, 0.7, 4, 1, false, false, true, 1),
         glowFilter(Qt::green, 6, 6, 2, true, true, 1),
         bevelFilter(Qt::black, Qt::white, 4, 4, 0.7, 3, 1, false, false, true, 1),
         gradientFilter(4, stops, 5, 5, 0, 2, 1, false, false, false, 1),
         gradientFilter(7, stops, 5, 5, 0.7, 2, 1, true, false, false, 1),
         convolutionFilter(3, 3, {0, 1, 0, 1, -4, 1, 0, 1, 0}, 1, 0, Qt::red, false, true),
         colorMatrixFilter({0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0})});
    SwfSpriteBuilder layer;
    layer.placeObject2(1, 2);
    Place3 cut;
    cut.depth = 2;
    cut.characterId = 3;
    cut.matrix = QTransform::fromTranslate(10 * px, 10 * px);
    // The alpha blend acts on the layer around it, which exists because sprite 10 is placed with
    // blend mode 2 below.
    cut.blendMode = 11;
    placeObject3(layer, cut);
    // The same struct is used again, so the character and the matrix carry over and only depth,
    // mode and filters differ.
    cut.depth = 3;
    cut.blendMode = 9;
    cut.filters = filterList({blurFilter(2, 2, 1)});
    placeObject3(layer, cut);
    layer.showFrame();
    b.defineSprite(10, layer);
    defineScalingGrid(b, 10, QRect(5 * px, 5 * px, 20 * px, 10 * px));
    Place3 effects;
    effects.depth = 5;
    effects.characterId = 10;
    // The scale differs by axis, 2 across and 1.5 down, so the scaling grid of sprite 10 has
    // something to do.
    effects.matrix = QTransform(2, 0, 0, 1.5, 90 * px, 60 * px);
    effects.filters = filters;
    effects.blendMode = 2;
    placeObject3(b, effects);
    b.placeObject2(1, 7, QTransform::fromTranslate(10 * px, 10 * px));
    b.placeObject2(2, 9, QTransform::fromTranslate(80 * px, 10 * px));
    b.placeObject2(3, 4, QTransform::fromTranslate(10 * px, 60 * px));
    b.placeObject2(4, 6, QTransform::fromTranslate(60 * px, 80 * px));
    b.stop();
    b.showFrame();
    // A move without a character id changes the object already at depth 5. The empty filter list
    // leaves the filter flag clear, so this record says nothing about filters.
    Place3 changed;
    changed.depth = 5;
    changed.move = true;
    changed.matrix = QTransform(3, 0, 0, 3, 80 * px, 50 * px);
    changed.blendMode = 14;
    placeObject3(b, changed);
    b.showFrame();
    return b.bytes();
}

} // namespace EffectFixtures
