#pragma once

#include "SwfBuilder.h"

#include "movie/SwfMovie.h"
#include "movie/render/MovieRenderer.h"
#include "movie/render/Timeline.h"

#include <QByteArray>
#include <QImage>
#include <QVector>

#include <memory>
#include <optional>

// A movie read from bytes with its timeline and a renderer, for pixel tests.
class RenderHarness
{
public:
    // size: the device size (the stage's when empty); the view shows the whole stage.
    explicit RenderHarness(const QByteArray &swf, QSize size = {},
                           RenderQuality quality = RenderQuality::High);

    bool ok() const { return m_timeline != nullptr; }
    QString error() const { return m_error; }
    MovieTimeline &timeline() { return *m_timeline; }
    MovieRenderer &renderer() { return m_renderer; }
    CharacterLibrary &library() { return *m_library; }

    QImage render(); // the current frame
    QImage frame(int frame); // seek, then render
    QColor pixel(int x, int y) const { return m_last.pixelColor(x, y); }
    const QImage &last() const { return m_last; }

private:
    CharacterLibraryPtr m_library;
    std::unique_ptr<MovieTimeline> m_timeline;
    MovieRenderer m_renderer;
    QImage m_last;
    QString m_error;
};

// Definition tags the shared builder does not write: bitmaps, fonts, texts, morphs, buttons.
namespace RenderFixtures {

// DefineBitsLossless (version 1) or DefineBitsLossless2 (2) in format 3 (palette, at most 256
// colours), 4 (PIX15, version 1 only) or 5 (32-bit). Colours of version 2 are premultiplied.
void defineLossless(SwfWriter &swf, quint16 id, const QImage &image, int format, int version);
void defineJpeg2(SwfWriter &swf, quint16 id, const QImage &image, int quality = 95);
// JPEG colours plus a zlib alpha plane from image's alpha channel (premultiplied colours):
// DefineBitsJPEG3, or DefineBitsJPEG4 (with its deblocking field) when jpeg4.
void defineJpeg3(SwfWriter &swf, quint16 id, const QImage &image, int quality = 95,
                 bool jpeg4 = false);
// DefineBitsJPEG2 holding a PNG, as later movies may.
void definePngInJpeg2(SwfWriter &swf, quint16 id, const QImage &image);
// The JPEG split in two: its tables in JPEGTables, the rest in DefineBits.
void defineBitsWithTables(SwfWriter &swf, quint16 id, const QImage &image, int quality = 95);
QByteArray jpegBytes(const QImage &image, int quality);

// A font of glyph outlines: DefineFont (version 1), DefineFont2 (2) or DefineFont3 (3).
// Glyph shapes are in font units (1024 to the em, 20480 for version 3) and use fill style 1.
// Version 2/3 fonts carry codes and, when advances are given, a layout; they are named "Test".
void defineFont(SwfWriter &swf, quint16 id, int version, const QVector<SwfWriter::Shape> &glyphs,
                const QVector<quint16> &codes = {}, const QVector<qint16> &advances = {},
                int ascent = 800, int descent = 200, bool bold = false);

struct TextGlyph
{
    int index = 0;
    int advance = 0; // twips
};

// DefineText (version 1) or DefineText2 (2) with one record at (x, y).
void defineText(SwfWriter &swf, quint16 id, int version, const QRect &bounds,
                const QTransform &matrix, quint16 fontId, int height, const QColor &color,
                QPoint origin, const QVector<TextGlyph> &glyphs);

// The layout block of a DefineEditText; twips.
struct EditLayout
{
    bool wordWrap = false;
    bool multiline = false;
    quint8 align = 0; // 0 left, 1 right, 2 centre
    quint16 leftMargin = 0;
    quint16 rightMargin = 0;
    quint16 indent = 0;
    qint16 leading = 0;
};

void defineEditText(SwfWriter &swf, quint16 id, const QRect &bounds, std::optional<quint16> fontId,
                    int height, const QColor &color, const QString &text, bool html = false,
                    bool border = false, std::optional<EditLayout> layout = {});

// DefineMorphShape (version 1) or DefineMorphShape2 (2) with solid fills and plain lines;
// `end` holds the same edges as `start` (moves only, no style changes).
struct MorphStyle
{
    QColor startColor;
    QColor endColor;
};
void defineMorph(SwfWriter &swf, quint16 id, int version, const QVector<MorphStyle> &fills,
                 const SwfWriter::Shape &start, const SwfWriter::Shape &end);

struct ButtonPart
{
    quint16 characterId = 0;
    quint16 depth = 1;
    QTransform matrix;
    quint8 states = 0x01; // 1 up, 2 over, 4 down, 8 hit test
};
void defineButton(SwfWriter &swf, quint16 id, int version, const QVector<ButtonPart> &parts);

// A square glyph covering (0, -1024) .. (1024, 0) in font units (sitting on the baseline).
SwfWriter::Shape squareGlyph(int emSize = 1024);

// PlaceObject3 of a new object (the shared writer stops at PlaceObject2); with a filter list
// (one blur) and a blend mode in front of Visible, so that those fields must be skipped.
void placeObject3(SwfTimelineWriter &timeline, quint16 depth, quint16 characterId,
                  const QTransform &matrix, std::optional<bool> visible = {},
                  bool withFilter = false);

// 320 x 240, 40 frames: moves, colour changes, objects appearing and going, a moving mask over
// a gradient, a morph, strokes, an animated sprite, a bitmap fill and objects standing still.
QByteArray animatedMovie();
// Every kind of definition the engine draws, with frame actions and sprites (fuzzing seed).
QByteArray featureMovie();

// Channel-wise closeness.
bool near(const QColor &a, const QColor &b, int tolerance = 2);
QString describe(const QColor &color);

constexpr int px = 20; // twips per pixel

// 200 x 200 px, white, drawn at one device pixel per stage pixel.
SwfBuilder stage(int version = 10);
// A rectangle given in pixels, in twips.
QRect pxRect(int x, int y, int w, int h);

} // namespace RenderFixtures

// Fails the test with both colours and the line when they are not within `tolerance`.
#define COMPARE_COLOR(actual, expected, tolerance)                                                 \
    do {                                                                                           \
        const QColor a_ = (actual);                                                                \
        const QColor e_ = (expected);                                                              \
        if (!RenderFixtures::near(a_, e_, tolerance))                                              \
            QFAIL(qPrintable(QStringLiteral("got %1, expected %2 (line %3)")                       \
                                 .arg(RenderFixtures::describe(a_), RenderFixtures::describe(e_))  \
                                 .arg(__LINE__)));                                                 \
    } while (false)
