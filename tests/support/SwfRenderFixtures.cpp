/*
 * Draws movies held in memory into images, and writes the tags and whole movies that such drawing
 * needs. RenderHarness parses the bytes, gives the parsed movie to a character library and a
 * timeline, and renders the frame the timeline stands on through one fixed view. The define
 * functions encode characters with SwfBitWriter and add them to the writer they are given.
 * animatedMovie() and featureMovie() chain these functions, and there a character is defined
 * before a fill, text, sprite or placement names its id. Small helpers at the end make an empty
 * stage and compare colours.
 */
#include "SwfRenderFixtures.h"

#include "movie/SwfReader.h"

#include <QBuffer>

#include <cstdlib>

// When the bytes cannot be read, m_error holds the reason and the constructor returns before it
// makes a timeline. render() and frame() dereference the timeline, so they may be called only
// after a successful read.
RenderHarness::RenderHarness(const QByteArray &swf, QSize size, RenderQuality quality)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf, &m_error);
    if (!movie)
        return;
    const QRect stage = movie->header.frameSize;
    // An empty size means the movie's own size. The stage is in twips, 20 to a pixel, so a width
    // of 11000 becomes 550.
    if (size.isEmpty())
        size = QSize(qRound(stage.width() / 20.0), qRound(stage.height() / 20.0));
    // The movie is moved from here, so it must not be read afterwards; the stage rectangle was
    // copied out before for the view below.
    m_library =
        std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
    m_timeline = std::make_unique<MovieTimeline>(m_library);
    m_renderer.setView(MovieRenderer::showAll(stage, size), size);
    m_renderer.setQuality(quality);
}

// Draws the frame the timeline is on now, without moving it, and keeps the image in m_last as well
// as returning it.
QImage RenderHarness::render()
{
    m_renderer.render(*m_timeline);
    m_last = m_renderer.image();
    return m_last;
}

QImage RenderHarness::frame(int frame)
{
    // The seek must come first, as render() draws whatever frame the timeline is on.
    m_timeline->seek(frame);
    return render();
}

namespace RenderFixtures {

using Fill = SwfWriter::Fill;
using Line = SwfWriter::Line;
using Shape = SwfWriter::Shape;

namespace {

// QImage::pixel() gives plain colours, while the alpha formats of SWF store them multiplied by
// alpha: red 200 at alpha 128 becomes 100.
QRgb premultipliedPixel(const QImage &image, int x, int y)
{
    return qPremultiply(image.pixel(x, y));
}

} // namespace

// Format 3 writes a palette and indices, 4 writes 15-bit pixels, and any other value takes the
// 32-bit branch, so pass 5 for that. Version 2 selects the tag with alpha, and with it
// premultiplied colours in formats 3 and 5.
void defineLossless(SwfWriter &swf, quint16 id, const QImage &source, int format, int version)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const bool alpha = version == 2;
    SwfBitWriter w;
    w.writeU16(id);
    w.writeU8(static_cast<quint8>(format));
    w.writeU16(static_cast<quint16>(image.width()));
    w.writeU16(static_cast<quint16>(image.height()));
    QByteArray data;
    if (format == 3) {
        // Colours enter in the order they are first met, and the ones that differ only in alpha
        // count as different. The image needs 1 to 256 colours, because the palette size and the
        // indices are single bytes.
        QVector<QRgb> palette;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!palette.contains(image.pixel(x, y)))
                    palette.append(image.pixel(x, y));
        // The field holds the count less one, so 24 colours are written as 23 and 256 still fits.
        w.writeU8(static_cast<quint8>(palette.size() - 1));
        for (QRgb c : palette) {
            // The palette itself stays unmultiplied, because the index search below compares it
            // with plain pixels; only the written copy is multiplied.
            const QRgb p = alpha ? qPremultiply(c) : c;
            data.append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p)));
            if (alpha)
                data.append(char(qAlpha(p)));
        }
        for (int y = 0; y < image.height(); ++y) {
            QByteArray row;
            for (int x = 0; x < image.width(); ++x)
                row.append(char(palette.indexOf(image.pixel(x, y))));
            // Rows are padded to a multiple of four bytes: six indices take eight.
            while (row.size() % 4)
                row.append('\0');
            data += row;
        }
    } else if (format == 4) {
        for (int y = 0; y < image.height(); ++y) {
            QByteArray row;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Each channel keeps its top five bits, red highest. (40, 60, 200) gives 5, 7 and
                // 25, which pack to 0x14F9, and the high byte is written first.
                const int v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                row.append(char(v >> 8)).append(char(v & 0xff));
            }
            while (row.size() % 4)
                row.append('\0');
            data += row;
        }
    } else {
        // Four bytes per pixel keep rows aligned without padding. The first byte is alpha in
        // version 2 and an unused 0 in version 1.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = alpha ? premultipliedPixel(image, x, y) : image.pixel(x, y);
                data.append(alpha ? char(qAlpha(p)) : '\0');
                data.append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p)));
            }
        }
    }
    w.writeBytes(SwfWriter::zlibCompress(data));
    swf.addTag(version == 2 ? 36 : 20, w.data());
}

// JPEG has no alpha channel, so the image becomes RGB32 before it is saved; callers that need
// alpha must store it separately.
QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", quality);
    return bytes;
}

void defineJpeg2(SwfWriter &swf, quint16 id, const QImage &image, int quality)
{
    SwfBitWriter w;
    w.writeU16(id);
    w.writeBytes(jpegBytes(image, quality));
    swf.addTag(21, w.data());
}

// The PNG goes into the same tag that carries a JPEG. Nothing in the tag tells them apart, so a
// reader has to look at the first bytes of the data.
void definePngInJpeg2(SwfWriter &swf, quint16 id, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    SwfBitWriter w;
    w.writeU16(id);
    w.writeBytes(png);
    swf.addTag(21, w.data());
}

void defineJpeg3(SwfWriter &swf, quint16 id, const QImage &source, int quality, bool jpeg4)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QByteArray jpeg = jpegBytes(image, quality);
    QByteArray alpha;
    // One byte per pixel, row after row and without padding: a 6 by 4 image gives 24 bytes before
    // compression.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            alpha.append(char(qAlpha(image.pixel(x, y))));
    SwfBitWriter w;
    w.writeU16(id);
    // The alpha plane follows the JPEG with no marker between them, so this length is how a reader
    // finds it. It counts the JPEG bytes alone, not the deblocking field.
    w.writeU32(static_cast<quint32>(jpeg.size()));
    if (jpeg4)
        w.writeU16(0x0080); // deblocking strength 0.5
    w.writeBytes(jpeg);
    w.writeBytes(SwfWriter::zlibCompress(alpha));
    swf.addTag(jpeg4 ? 90 : 35, w.data());
}

// Splits one ordinary JPEG into two streams: the tables for the JPEGTables tag, and the rest for
// DefineBits. Both start with their own start marker. The format has one JPEGTables tag per movie,
// so call this once for a movie.
void defineBitsWithTables(SwfWriter &swf, quint16 id, const QImage &image, int quality)
{
    const QByteArray jpeg = jpegBytes(image, quality);
    // Walk the marker segments up to the scan: quantisation and Huffman tables go to JPEGTables.
    QByteArray tables("\xFF\xD8", 2);
    QByteArray rest("\xFF\xD8", 2);
    // Starts behind the two bytes of the start marker, which has no length field.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        const quint8 marker = static_cast<quint8>(jpeg[at + 1]);
        // The length is big-endian and counts its own two bytes but not the two of the marker: 00
        // 43 means 67, and the next segment lies 69 bytes on.
        const int length = (quint8(jpeg[at + 2]) << 8) | quint8(jpeg[at + 3]);
        // Coded picture data follows the scan header and has no lengths to step by, so the walk
        // ends here and takes all that is left, the end marker included.
        if (marker == 0xDA) {
            rest += jpeg.mid(at);
            break;
        }
        const QByteArray segment = jpeg.mid(at, 2 + length);
        if (marker == 0xDB || marker == 0xC4)
            tables += segment;
        else
            rest += segment;
        at += 2 + length;
    }
    // The tables stream needs its own end marker, since the one from the JPEG went to the other
    // stream.
    tables += QByteArray("\xFF\xD9", 2);
    swf.addTag(8, tables);
    SwfBitWriter w;
    w.writeU16(id);
    w.writeBytes(rest);
    swf.addTag(6, w.data());
}

// Version 1 writes only offsets and outlines, so there the codes, advances, metrics and bold are
// ignored. The later versions share one layout and differ here in the tag number, so the caller
// must scale the glyphs to suit the version.
void defineFont(SwfWriter &swf, quint16 id, int version, const QVector<SwfWriter::Shape> &glyphs,
                const QVector<quint16> &codes, const QVector<qint16> &advances, int ascent,
                int descent, bool bold)
{
    QVector<QByteArray> shapes;
    for (const SwfWriter::Shape &glyph : glyphs)
        shapes.append(glyph.encode(1, false));
    SwfBitWriter w;
    w.writeU16(id);
    if (version == 1) {
        // Offsets count from the start of the offset table, so the first equals the size of the
        // table: two glyphs give 4.
        quint16 offset = static_cast<quint16>(2 * shapes.size());
        for (const QByteArray &shape : shapes) {
            w.writeU16(offset);
            offset = static_cast<quint16>(offset + shape.size());
        }
        for (const QByteArray &shape : shapes)
            w.writeBytes(shape);
        swf.addTag(10, w.data());
        return;
    }
    // Advances decide whether there is a layout block at all; without them, ascent and descent are
    // not written.
    const bool layout = !advances.isEmpty();
    // Wide offsets and codes.
    w.writeU8(static_cast<quint8>((layout ? 0x80 : 0) | 0x08 | 0x04 | (bold ? 0x01 : 0)));
    w.writeU8(0);
    const QByteArray name("Test");
    w.writeU8(static_cast<quint8>(name.size()));
    w.writeBytes(name);
    w.writeU16(static_cast<quint16>(shapes.size()));
    // Each glyph has a 4-byte offset, and one more stands at the end for the code table: with two
    // glyphs, the first outline begins at 12.
    quint32 offset = static_cast<quint32>(4 * shapes.size() + 4);
    for (const QByteArray &shape : shapes) {
        w.writeU32(offset);
        offset += static_cast<quint32>(shape.size());
    }
    // By now the sum has passed the last outline, which is just where the codes start.
    w.writeU32(offset); // code table
    for (const QByteArray &shape : shapes)
        w.writeBytes(shape);
    // A glyph without a given code gets the letter at its position, so the second one becomes 'B'.
    for (int i = 0; i < shapes.size(); ++i)
        w.writeU16(codes.value(i, static_cast<quint16>('A' + i)));
    if (layout) {
        w.writeU16(static_cast<quint16>(ascent));
        w.writeU16(static_cast<quint16>(descent));
        w.writeS16(0);
        // The layout has one advance for each glyph, so missing ones are written as 0.
        for (int i = 0; i < shapes.size(); ++i)
            w.writeS16(advances.value(i));
        // The bounds are empty, but a reader expects one rectangle per glyph before the kerning
        // count, so they cannot be left out.
        for (int i = 0; i < shapes.size(); ++i)
            w.writeRect(0, 0, 0, 0);
        w.writeU16(0); // kerning
    }
    swf.addTag(version == 3 ? 75 : 48, w.data());
}

// Writes a single text record that holds one style and all the glyphs. Its glyph count is one
// byte, so a text can have at most 255 glyphs.
void defineText(SwfWriter &swf, quint16 id, int version, const QRect &bounds,
                const QTransform &matrix, quint16 fontId, int height, const QColor &color,
                QPoint origin, const QVector<TextGlyph> &glyphs)
{
    // One width serves all glyph indices and another all advances, so both must fit the largest
    // value. Advances are signed: 220 needs eight bits and a sign, so nine.
    int glyphBits = 1, advanceBits = 1;
    for (const TextGlyph &g : glyphs) {
        glyphBits = std::max(glyphBits, SwfBitWriter::unsignedBits({quint64(g.index)}));
        advanceBits = std::max(advanceBits, SwfBitWriter::signedBits({g.advance}));
    }
    SwfBitWriter w;
    w.writeU16(id);
    w.writeRect(bounds);
    w.writeMatrix(matrix);
    w.writeU8(static_cast<quint8>(glyphBits));
    w.writeU8(static_cast<quint8>(advanceBits));
    // The high bit marks a style record, and the other bits say that font, colour and both offsets
    // follow. The height belongs to the font but comes after the offsets.
    w.writeU8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);
    w.writeU16(fontId);
    if (version == 2)
        w.writeRgba(color);
    else
        w.writeRgb(color);
    w.writeS16(static_cast<qint16>(origin.x()));
    w.writeS16(static_cast<qint16>(origin.y()));
    w.writeU16(static_cast<quint16>(height));
    w.writeU8(static_cast<quint8>(glyphs.size()));
    for (const TextGlyph &g : glyphs) {
        w.writeUB(static_cast<quint32>(g.index), glyphBits);
        w.writeSB(g.advance, advanceBits);
    }
    // The glyph entries may end inside a byte, while the closing 0 has to start on a byte
    // boundary.
    w.flush();
    w.writeU8(0);
    swf.addTag(version == 2 ? 33 : 11, w.data());
}

// Both flag bytes are worked out before any field is written, because they tell a reader which
// fields follow. Without a font the height is not written either, and the outline flag stays
// clear.
void defineEditText(SwfWriter &swf, quint16 id, const QRect &bounds, std::optional<quint16> fontId,
                    int height, const QColor &color, const QString &text, bool html, bool border,
                    std::optional<EditLayout> layout)
{
    SwfBitWriter w;
    w.writeU16(id);
    w.writeRect(bounds);
    quint8 first = 0x80 | 0x04; // has text, has colour
    if (fontId)
        first |= 0x01;
    if (layout && layout->wordWrap)
        first |= 0x40;
    if (layout && layout->multiline)
        first |= 0x20;
    quint8 second = 0x10; // no selection
    // This one flag stands for all five layout fields below, which are written together or not at
    // all.
    if (layout)
        second |= 0x20;
    if (border)
        second |= 0x08;
    if (html)
        second |= 0x02;
    if (fontId)
        second |= 0x01; // use outlines
    w.writeU8(first);
    w.writeU8(second);
    if (fontId) {
        w.writeU16(*fontId);
        w.writeU16(static_cast<quint16>(height));
    }
    w.writeRgba(color);
    if (layout) {
        w.writeU8(layout->align);
        w.writeU16(layout->leftMargin);
        w.writeU16(layout->rightMargin);
        w.writeU16(layout->indent);
        w.writeS16(layout->leading);
    }
    // The variable name comes before the initial text and is not optional.
    w.writeString(QStringLiteral("field"));
    w.writeString(text);
    swf.addTag(37, w.data());
}

// Writes the styles and the start outline as one block and the end outline after it. The end shape
// supplies edges only, since its colours are in the fills. Both shapes should have matching edges,
// as a morph pairs them one by one.
void defineMorph(SwfWriter &swf, quint16 id, int version, const QVector<MorphStyle> &fills,
                 const SwfWriter::Shape &start, const SwfWriter::Shape &end)
{
    SwfBitWriter styles;
    styles.writeU8(static_cast<quint8>(fills.size()));
    for (const MorphStyle &fill : fills) {
        // Type 0 is a solid fill, here with two colours: one for the start and one for the end.
        styles.writeU8(0x00);
        styles.writeRgba(fill.startColor);
        styles.writeRgba(fill.endColor);
    }
    styles.writeU8(0); // no lines
    const QByteArray startEdges = start.encode(3, false);
    const QByteArray body = styles.data() + startEdges;

    SwfBitWriter w;
    w.writeU16(id);
    w.writeRect(start.bounds());
    w.writeRect(end.bounds());
    if (version == 2) {
        w.writeRect(start.edgeBounds());
        w.writeRect(end.edgeBounds());
        w.writeU8(0);
    }
    // Counts the styles and start edges that follow this field, so a reader can jump straight to
    // the end edges.
    w.writeU32(static_cast<quint32>(body.size()));
    w.writeBytes(body);
    w.writeBytes(end.encode(3, false));
    swf.addTag(version == 2 ? 84 : 46, w.data());
}

void defineButton(SwfWriter &swf, quint16 id, int version, const QVector<ButtonPart> &parts)
{
    SwfBitWriter w;
    w.writeU16(id);
    // Version 2 has a menu flag and an action offset before the records; the offset of 0 says that
    // no actions follow.
    if (version == 2) {
        w.writeU8(0);
        w.writeU16(0); // no actions
    }
    for (const ButtonPart &part : parts) {
        w.writeU8(part.states);
        w.writeU16(part.characterId);
        w.writeU16(part.depth);
        w.writeMatrix(part.matrix);
        if (version == 2)
            w.writeColorTransform(SwfColorTransform {}, true);
    }
    // Ends the records, so a part must have at least one state bit set or it would be read as this
    // end.
    w.writeU8(0);
    if (version == 1)
        w.writeU8(0); // empty action list
    swf.addTag(version == 2 ? 34 : 7, w.data());
}

// A shorter counterpart of EffectFixtures::placeObject3 with one fixed blur. The filter and the
// blend mode are switched on together, and the writes follow the order the format sets.
void placeObject3(SwfTimelineWriter &timeline, quint16 depth, quint16 characterId,
                  const QTransform &matrix, std::optional<bool> visible, bool withFilter)
{
    SwfBitWriter w;
    w.writeU8(0x02 | 0x04); // character, matrix
    quint8 flags2 = 0;
    if (withFilter)
        flags2 |= 0x01 | 0x02; // filters, blend mode
    if (visible)
        flags2 |= 0x20;
    w.writeU8(flags2);
    w.writeU16(depth);
    w.writeU16(characterId);
    w.writeMatrix(matrix);
    if (withFilter) {
        w.writeU8(1); // one filter
        w.writeU8(1); // blur: 9 bytes
        // 16.16 fixed point: 0x40000 is 4.0, for the blur in each direction.
        w.writeU32(0x40000);
        w.writeU32(0x40000);
        w.writeU8(1 << 3);
        w.writeU8(1); // normal blending
    }
    if (visible)
        w.writeU8(*visible ? 1 : 0);
    timeline.addTag(70, w.data());
}

// The square stands on the baseline: y grows downwards, so the glyph runs from -emSize up to 0. It
// fills the whole em, which makes its edges easy to predict.
SwfWriter::Shape squareGlyph(int emSize)
{
    SwfWriter::Shape glyph;
    glyph.setFill1(1);
    glyph.rectangle(QRect(0, -emSize, emSize, emSize));
    return glyph;
}

// Everything the renderer tracks changing at once: moves, colour changes, objects appearing
// and going, a moving mask over a gradient, a morph, strokes, a sprite that animates, a
// bitmap fill and objects that stand still the whole time.
QByteArray animatedMovie()
{
    SwfBuilder b(10, QSize(320, 240), 24);
    b.setBackground(QColor(250, 250, 240));
    const QVector<SwfWriter::GradientStop> stops {{0, Qt::yellow}, {255, QColor(0, 90, 200)}};
    Shape background({Fill::linear(Fill::gradientBox(QRect(0, 0, 320 * px, 240 * px)), stops)});
    background.setFill0(1).rectangle(QRect(0, 0, 320 * px, 240 * px));
    b.defineShape(1, background, 3);
    Shape stroked({Fill::solid(QColor(200, 40, 40))}, {Line {60, Qt::black}});
    stroked.setFill0(1).setLine(1).ellipse(QRect(0, 0, 30 * px, 30 * px));
    b.defineShape(2, stroked, 2);
    b.defineShapeRect(3, QRect(0, 0, 50 * px, 50 * px), QColor(0, 0, 0, 140));
    Shape morphStart;
    morphStart.setFill0(1).rectangle(QRect(0, 0, 20 * px, 20 * px));
    // No fill is set on the end shape, because defineMorph() takes the styles from the start shape
    // and the colour pairs.
    Shape morphEnd;
    morphEnd.rectangle(QRect(10 * px, 0, 40 * px, 30 * px));
    defineMorph(b, 4, 1, {{Qt::green, Qt::magenta}}, morphStart, morphEnd);
    QImage checker(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(20, 20, 20) : qRgb(240, 240, 240));
    defineLossless(b, 5, checker, 5, 1);
    Shape tiled({Fill::bitmap(5, QTransform::fromScale(3 * px, 3 * px))});
    tiled.setFill0(1).rectangle(QRect(0, 0, 40 * px, 40 * px));
    b.defineShape(6, tiled, 3);
    SwfSpriteBuilder spinner;
    spinner.placeObject2(1, 2);
    for (int f = 0; f < 8; ++f) {
        // The translation applies first and brings the middle of the 30 px circle to the origin,
        // so it turns about its own centre, 45 degrees further in each frame. Frame 0 keeps the
        // matrix of the first placement.
        if (f > 0)
            spinner.moveObject2(1, QTransform().rotate(45 * f).translate(-15 * px, -15 * px));
        spinner.showFrame();
    }
    b.defineSprite(7, spinner);
    b.defineShapeEllipse(8, QRect(0, 0, 80 * px, 80 * px), Qt::black);
    // A thin wedge with long miter joins: its points reach far past its edges.
    Line miter {200, QColor(120, 0, 160)};
    miter.join = 2;
    miter.miterLimit = 8;
    Shape wedge({}, {miter});
    wedge.setLine(1).moveTo(0, 0).lineTo(40 * px, 4 * px).lineTo(0, 8 * px).lineTo(0, 0);
    // Miter joins exist only in the line styles of version 4 shapes.
    b.defineShape(9, wedge, 4);

    b.placeObject2(1, 1);
    b.placeObject2(2, 6, QTransform::fromTranslate(260 * px, 10 * px)); // stands still
    b.placeObject2(3, 8, {}, {}, {}, {}, quint16(4)); // mask over depth 4
    b.placeObject2(4, 1, QTransform::fromScale(0.5, 0.5));
    b.placeObject2(10, 7, QTransform::fromTranslate(160 * px, 120 * px));
    for (int f = 0; f < 40; ++f) {
        b.moveObject2(3, QTransform::fromTranslate((10 + 4 * f) * px, (20 + 2 * f) * px));
        SwfTimelineWriter::Place morph;
        // The first pass places the morph with its character; later ones only move it, with a new
        // ratio.
        morph.move = f > 0;
        if (f == 0) {
            morph.characterId = 4;
        }
        morph.matrix = QTransform::fromTranslate(200 * px, 150 * px);
        // Reaches 62400 at f = 39. The ratio is 16 bits wide, so f = 41 would already wrap around.
        morph.ratio = static_cast<quint16>(f * 1600);
        b.placeObject2(5, morph);
        // Depth 6 is filled at f = 2, 12, 22 and 32 and cleared five frames later, so each
        // placement finds it empty.
        if (f % 10 == 2)
            b.placeObject2(6, 3, QTransform::fromTranslate((30 + 5 * f) * px, 150 * px));
        if (f % 10 == 7)
            b.removeObject2(6);
        SwfColorTransform tint;
        tint.redMult = static_cast<qint16>(256 - 5 * f);
        tint.blueAdd = static_cast<qint16>(3 * f);
        // The tint is worked out in each frame but sent in every fourth, so sprite 7 stands still
        // in between. The last one sent, at f = 36, has a red factor of 76 and adds 108 to blue.
        if (f % 4 == 0)
            b.moveObject2(10, QTransform::fromTranslate((160 + f) * px, 120 * px), tint);
        if (f == 0)
            b.placeObject2(30, 9, QTransform::fromTranslate(60 * px, 60 * px));
        else
            b.moveObject2(30, QTransform::fromTranslate((60 + 3 * f) * px, (60 + f) * px));
        // The depth cycles through 20, 21 and 22. From f = 3 on it is already taken, and nothing
        // removes the earlier object first.
        b.placeObject2(static_cast<quint16>(20 + f % 3), 2,
                       QTransform(1, 0, 0, 1, (5 + 7 * f) * px, (200 - 3 * f) * px));
        b.showFrame();
    }
    return b.bytes();
}

// Covers many kinds of character in three frames: bitmaps, gradients, strokes, morphs, fonts,
// texts, buttons, nested sprites and actions. Ids and instance names are used again further down,
// so renumber or rename them in all places together.
QByteArray featureMovie()
{
    SwfBuilder b(10, QSize(160, 120), 24);
    b.setBackground(QColor(240, 240, 250));
    QImage picture(6, 4, QImage::Format_ARGB32);
    // Gives 24 different colours, few enough for the palette format, with alpha rising from 100 in
    // the top row to 190 in the bottom one.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            picture.setPixel(x, y, qRgba(40 * x, 60 * y, 200, 100 + 30 * y));
    defineLossless(b, 1, picture, 3, 1);
    defineLossless(b, 2, picture, 4, 1);
    defineLossless(b, 3, picture, 5, 2);
    defineJpeg2(b, 4, picture, 80);
    defineJpeg3(b, 5, picture, 80);
    defineBitsWithTables(b, 6, picture, 80);
    const QVector<SwfWriter::GradientStop> stops {
        {0, Qt::red}, {128, QColor(0, 255, 0, 128)}, {255, Qt::blue}};
    Fill focal = Fill::focal(Fill::gradientBox(QRect(0, 0, 60 * px, 40 * px)), stops, -0.5);
    focal.spread = 1;
    focal.interpolation = 1;
    Line thick {120, QColor(0, 0, 0, 200)};
    thick.join = 2;
    thick.miterLimit = 2.5;
    thick.startCap = 2;
    Line filled {80, Qt::black};
    filled.fill = Fill::linear(Fill::gradientBox(QRect(0, 0, 60 * px, 40 * px)), stops);
    // Fill and line numbers in the calls below count from 1 in this order, and 0 means none: fill
    // 3 is bitmap character 3, and fill 4 is bitmap character 6.
    Shape shape({Fill::solid(Qt::darkCyan), focal, Fill::bitmap(3, QTransform::fromScale(px, px)),
                 Fill::bitmap(6, QTransform::fromScale(2 * px, 2 * px), false, false)},
                {thick, filled});
    shape.setFill0(1).setLine(1).rectangle(QRect(0, 0, 30 * px, 20 * px));
    shape.setFill0(2).setLine(2).ellipse(QRect(10 * px, 5 * px, 40 * px, 30 * px));
    shape.setFill0(3).setLine(0).rectangle(QRect(0, 25 * px, 20 * px, 10 * px));
    shape.setFill1(4).setFill0(0).curveTo(30 * px, 50 * px, 10 * px, 45 * px);
    shape.newStyles({Fill::solid(QColor(255, 128, 0, 160))}, {Line {0, Qt::red}});
    shape.setFill0(1).setLine(1).rectangle(QRect(40 * px, 0, 15 * px, 15 * px));
    // Version 4 is needed for the focal gradient, the miter joins and the stroke with a fill.
    b.defineShape(10, shape, 4);
    b.defineShapeRect(11, QRect(0, 0, 40 * px, 30 * px), Qt::yellow);
    Shape morphStart;
    morphStart.setFill0(1).ellipse(QRect(0, 0, 20 * px, 20 * px));
    Shape morphEnd;
    morphEnd.ellipse(QRect(10 * px, 10 * px, 30 * px, 10 * px));
    defineMorph(b, 12, 2, {{Qt::green, QColor(255, 0, 255, 100)}}, morphStart, morphEnd);
    defineFont(b, 13, 2, {squareGlyph(), squareGlyph()}, {'A', 'B'}, {1100, 1100});
    defineFont(b, 14, 1, {squareGlyph()});
    // Version 3 fonts use an em of 20480 units, 20 times the 1024 of the earlier versions, so the
    // glyph is made larger to match.
    defineFont(b, 15, 3, {squareGlyph(20480)}, {'C'});
    defineText(b, 16, 2, QRect(0, 0, 60 * px, 20 * px), QTransform::fromScale(1.2, 1), 13, 10 * px,
               Qt::darkRed, QPoint(0, 15 * px), {{0, 11 * px}, {1, 11 * px}, {0, 11 * px}});
    defineText(b, 17, 1, QRect(0, 0, 60 * px, 20 * px), {}, 14, 8 * px, Qt::darkBlue,
               QPoint(0, 10 * px), {{0, 9 * px}});
    defineEditText(b, 18, QRect(0, 0, 70 * px, 30 * px), quint16(13), 12 * px, Qt::black,
                   QStringLiteral("AB BA\nAAB"), false, true);
    defineEditText(b, 19, QRect(0, 0, 70 * px, 30 * px), {}, 12 * px, Qt::black,
                   QStringLiteral("<b>device</b> font"), true, false);
    defineButton(b, 20, 2, {{11, 1, QTransform::fromScale(0.5, 0.5), 0x01}, {10, 2, {}, 0x0e}});
    defineButton(b, 21, 1, {{16, 1, {}, 0x01}});
    SwfSpriteBuilder inner;
    // The three frames show the morph at its start, at 30000 of 65535 and at its end, where the
    // sprite stops.
    inner.placeObject2(1, 12, {}, {}, quint16(0));
    inner.showFrame();
    inner.moveObject2(1, QTransform::fromTranslate(5 * px, 0), {}, quint16(30000));
    inner.showFrame();
    inner.moveObject2(1, QTransform::fromTranslate(10 * px, 0), {}, quint16(65535));
    inner.stop();
    inner.showFrame();
    b.defineSprite(22, inner);
    SwfSpriteBuilder outer;
    // The clip depth of 2 makes this rectangle a mask for the inner sprite at depth 2.
    outer.placeObject2(1, 11, {}, {}, {}, {}, quint16(2));
    outer.placeObject2(2, 22, QTransform::fromScale(1.5, 1.5), {}, {}, QStringLiteral("inner"));
    outer.frameLabel(QStringLiteral("start"));
    outer.showFrame();
    outer.doAction(SwfTimelineWriter::actionGotoLabel(QStringLiteral("start")));
    outer.showFrame();
    b.defineSprite(23, outer);

    SwfColorTransform tint;
    tint.redMult = 200;
    tint.alphaMult = 180;
    tint.greenAdd = 40;
    b.placeObject2(1, 10, QTransform(0.8, 0.1, -0.1, 0.8, 10 * px, 10 * px), tint);
    // Uses the older placement tag, which has neither flags nor a name; the older remove tag in
    // the next frame matches it.
    b.placeObject(16, 2, QTransform::fromTranslate(60 * px, 80 * px));
    b.placeObject2(3, 17, QTransform::fromTranslate(100 * px, 90 * px));
    b.placeObject2(4, 18, QTransform::fromTranslate(80 * px, 5 * px));
    b.placeObject2(5, 20, QTransform::fromTranslate(120 * px, 60 * px));
    b.placeObject2(6, 23, QTransform::fromTranslate(5 * px, 60 * px), tint, {},
                   QStringLiteral("outer"));
    placeObject3(b, 7, 4, QTransform::fromScale(3, 3), true, true);
    b.placeObject2(8, 5, QTransform(2, 0, 0, 2, 130 * px, 10 * px));
    b.placeObject2(9, 1, QTransform(2, 0, 0, 2, 130 * px, 30 * px));
    b.placeObject2(10, 2, QTransform(2, 0, 0, 2, 130 * px, 50 * px));
    b.placeObject2(11, 19, QTransform::fromTranslate(0, 90 * px));
    b.placeObject2(12, 21, QTransform::fromTranslate(40 * px, 100 * px));
    b.showFrame();
    b.frameLabel(QStringLiteral("second"));
    b.moveObject2(1, QTransform(0.9, 0, 0, 0.9, 20 * px, 10 * px), {}, {});
    // The older remove tag names the character as well as the depth, so both must match the
    // placement above.
    b.removeObject(16, 2);
    // The path is resolved through the instance names given to sprites 23 and 22, so it works only
    // while "outer" is still at depth 6.
    b.doAction(SwfTimelineWriter::actionSetTarget(QStringLiteral("outer/inner")) +
               SwfTimelineWriter::actionPlay() + SwfTimelineWriter::actionSetTarget(QString()));
    b.showFrame();
    b.removeObject2(6);
    // A jump to a label leaves the timeline stopped, so a play action follows; the second and
    // third frames then repeat.
    b.doAction(SwfTimelineWriter::actionGotoLabel(QStringLiteral("second")) +
               SwfTimelineWriter::actionPlay());
    b.showFrame();
    return b.bytes();
}

// Returns a movie with no characters and no frames yet; the caller adds both, at least one
// showFrame() included.
SwfBuilder stage(int version)
{
    SwfBuilder b(version, QSize(200, 200), 12);
    b.setBackground(Qt::white);
    return b;
}

QRect pxRect(int x, int y, int w, int h)
{
    return QRect(x * px, y * px, w * px, h * px);
}

// The limit holds for each channel on its own, alpha included, and is inclusive: with a tolerance
// of 2, 250 matches 252 but not 253.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
        std::abs(a.green() - b.green()) <= tolerance &&
        std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Alpha is printed from 0 to 255 like the colours, so opaque red reads rgba(255, 0, 0, 255).
QString describe(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace RenderFixtures
