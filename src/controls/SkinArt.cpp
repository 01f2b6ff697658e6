/*
 * Paints the pictures of the controls and keeps no state between calls. Each sheet function starts
 * from a transparent image and calls a cell helper once per look, passing the cell's offset, so
 * the helpers work in coordinates local to their cell. Push button, check box and group frame are
 * set pixel by pixel, while radio and caption buttons go through a QPainter. The order of cells in
 * a sheet is a contract with the code that picks them by number. drawNineSlice stands apart: it
 * stretches a finished cell over a target rectangle.
 */
#include "controls/SkinArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace SkinArt {

namespace {

// Blends each channel, alpha included: t = 0 gives a and t = 1 gives b. t is clamped because qRgba
// keeps just the low eight bits of a channel, so an overshoot would wrap to an unrelated colour.
// From 255 to 236 with t = 0.5 the result is lround(245.5) = 246.
QRgb mix(QRgb a, QRgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)),
                 channel(qBlue(a), qBlue(b)), channel(qAlpha(a), qAlpha(b)));
}

QRgb withAlpha(QRgb c, int alpha)
{
    return qRgba(qRed(c), qGreen(c), qBlue(c), alpha);
}

QImage transparentImage(int width, int height)
{
    // A new QImage has uninitialised pixels, so the fill is needed: the helpers leave surrounds
    // and outer corners untouched and count on them being clear.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// ---- push button ------------------------------------------------------------------------

struct PushLook
{
    QRgb border;
    QRgb faceTop;
    QRgb faceBottom;
    QRgb lowShade; // the two rows above the bottom line
    QRgb lowShade2;
    QRgb topShade; // pressed faces are shaded at the top instead
    QRgb topShade2;
    // Chooses which pair of shades is read: topShade and topShade2 when true, lowShade and
    // lowShade2 when false.
    bool shadeTop = false;
    bool ring = false;
    // Read only while ring is set, so looks without a ring can leave both at 0.
    QRgb ringTop = 0;
    QRgb ringBottom = 0;
};

// Works from the inside out: face, shading, optional ring, then line and corners. setPixel
// replaces a pixel instead of blending, so a later pass wins outright and the order of the passes
// decides the result. ox is the cell's left edge in the sheet.
void drawPushCell(QImage &image, int ox, const PushLook &look)
{
    constexpr int w = 18;
    constexpr int h = 21;
    const auto put = [&](int x, int y, QRgb c) { image.setPixel(ox + x, y, c); };
    // Face
    for (int y = 1; y < h - 1; ++y) {
        // The face fills rows 1 to 19, so (y - 1) / 18 runs from 0 on the first to exactly 1 on
        // the last.
        const QRgb row = mix(look.faceTop, look.faceBottom, (y - 1) / double(h - 3));
        for (int x = 1; x < w - 1; ++x)
            put(x, y, row);
    }
    if (look.shadeTop) {
        for (int x = 1; x < w - 1; ++x) {
            put(x, 1, look.topShade);
            put(x, 2, look.topShade2);
        }
        // Mixes with the pixel already there, so it has to follow the face and the two shaded
        // rows.
        for (int y = 1; y < h - 1; ++y)
            put(1, y, mix(image.pixel(ox + 1, y), look.topShade, 0.6));
    } else {
        for (int x = 1; x < w - 1; ++x) {
            put(x, h - 2, look.lowShade);
            put(x, h - 3, look.lowShade2);
        }
        for (int y = 2; y < h - 2; ++y)
            put(w - 2, y, mix(image.pixel(ox + w - 2, y), look.lowShade2, 0.7));
    }
    if (look.ring) {
        // Two pixels of coloured light just inside the line, warm from top to bottom.
        for (int y = 1; y < h - 1; ++y) {
            const QRgb c = mix(look.ringTop, look.ringBottom, (y - 1) / double(h - 3));
            put(1, y, c);
            // The inner column takes 35% of the face pixel beside it, from column 3 on the left
            // and 14 on the right. Line and ring together are three pixels wide, the border
            // XpCmdButton passes to drawNineSlice; a wider ring would be stretched with the face.
            put(2, y, mix(c, image.pixel(ox + 3, y), 0.35));
            put(w - 2, y, c);
            put(w - 3, y, mix(c, image.pixel(ox + w - 4, y), 0.35));
        }
        for (int x = 1; x < w - 1; ++x) {
            put(x, 1, look.ringTop);
            put(x, 2, mix(look.ringTop, look.ringBottom, 0.15));
            put(x, h - 2, look.ringBottom);
            put(x, h - 3, mix(look.ringBottom, look.ringTop, 0.15));
        }
    }
    // The line, with rounded corners
    for (int x = 2; x < w - 2; ++x) {
        put(x, 0, look.border);
        put(x, h - 1, look.border);
    }
    for (int y = 2; y < h - 2; ++y) {
        put(0, y, look.border);
        put(w - 1, y, look.border);
    }
    const QRgb soft = withAlpha(look.border, 110);
    const int corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    // For the corner (17, 0), dx is -1 and dy is 1: (17, 0) turns clear, (16, 0) and (17, 1) get
    // the soft line and (16, 1) the full one. This comes last because face and ring have already
    // coloured (16, 1).
    for (const auto &corner : corners) {
        const int cx = corner[0];
        const int cy = corner[1];
        const int dx = cx == 0 ? 1 : -1;
        const int dy = cy == 0 ? 1 : -1;
        put(cx, cy, qRgba(0, 0, 0, 0));
        put(cx + dx, cy, soft);
        put(cx, cy + dy, soft);
        put(cx + dx, cy + dy, look.border);
    }
}

// ---- check box ----------------------------------------------------------------------------

constexpr QRgb boxBorder = qRgb(28, 81, 128);
constexpr QRgb boxBorderDisabled = qRgb(202, 200, 187);
constexpr QRgb markGreen = qRgb(33, 161, 33);
constexpr QRgb markDisabled = qRgb(202, 200, 187);
constexpr QRgb hoverLight = qRgb(255, 240, 207);
constexpr QRgb hoverDeep = qRgb(248, 179, 48);

// oy is the cell's top edge in the sheet. A value other than 1 or 2 leaves the box empty.
void drawCheckCell(QImage &image, int oy, int value, int look)
{
    // The box is 13 x 13 at (1, 2) of the 16 x 16 cell, so that it centres on the caption.
    constexpr int bx = 1;
    constexpr int by = 2;
    constexpr int bs = 13;
    const auto put = [&](int x, int y, QRgb c) { image.setPixel(x, oy + y, c); };
    const bool disabled = look == 3;
    QRgb fillFrom = qRgb(220, 220, 215);
    QRgb fillTo = qRgb(255, 255, 255);
    if (look == 2) {
        fillFrom = qRgb(176, 176, 167);
        fillTo = qRgb(246, 246, 240);
    } else if (disabled) {
        fillFrom = fillTo = qRgb(250, 249, 244);
    }
    // Inside the line x + y runs from 2 to 22, so the factor goes from 0 at the top left to 20 /
    // 20 = 1 at the bottom right.
    for (int y = 1; y < bs - 1; ++y)
        for (int x = 1; x < bs - 1; ++x)
            put(bx + x, by + y, mix(fillFrom, fillTo, (x + y - 2) / double(2 * bs - 6)));
    if (look == 1) {
        for (int i = 1; i < bs - 1; ++i) {
            for (int ring = 1; ring <= 2; ++ring) {
                const double t = (i - 1) / double(bs - 3);
                const QRgb c = ring == 1 ? mix(hoverLight, hoverDeep, t)
                                         : mix(mix(hoverLight, hoverDeep, t), fillTo, 0.3);
                // Ring 1 spans positions 1 to 11 and ring 2 spans 2 to 10, which keeps the inner
                // ring from painting over the outer one. The bottom and right sides are drawn
                // halfway to the deep tone.
                if (i >= ring && i <= bs - 1 - ring) {
                    put(bx + i, by + ring, c);
                    put(bx + i, by + bs - 1 - ring, mix(c, hoverDeep, 0.5));
                    put(bx + ring, by + i, c);
                    put(bx + bs - 1 - ring, by + i, mix(c, hoverDeep, 0.5));
                }
            }
        }
    }
    const QRgb line = disabled ? boxBorderDisabled : boxBorder;
    for (int i = 0; i < bs; ++i) {
        put(bx + i, by, line);
        put(bx + i, by + bs - 1, line);
        put(bx, by + i, line);
        put(bx + bs - 1, by + i, line);
    }
    // The 7 x 7 mark starts at offset 3 and covers 3 to 9, just the area that the line and the two
    // hover rings leave free. A larger mark would run into the rings.
    const QRgb mark = disabled ? markDisabled : markGreen;
    if (value == 1) {
        static const char *const tick[7] = {
            "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
        };
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                if (tick[y][x] == '#')
                    put(bx + 3 + x, by + 3 + y, mark);
    } else if (value == 2) {
        const QRgb light = disabled ? markDisabled : qRgb(128, 214, 128);
        // x + y reaches 12 in the last corner, so the blend ends exactly on mark. When disabled,
        // both ends are the same colour and the square comes out flat.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                put(bx + 3 + x, by + 3 + y, mix(light, mark, (x + y) / 12.0));
    }
}

// ---- caption-bar buttons -----------------------------------------------------------------

void drawCaptionGlyph(QPainter &p, int kind, const QColor &ink, const QColor &face)
{
    // The slanted strokes of the cross need smoothing; the other glyphs are rectangles on whole
    // pixels and stay sharp without it.
    p.setRenderHint(QPainter::Antialiasing, kind == 0);
    switch (kind) {
    case 0: { // close: a bold cross
        QPen pen(ink, 2.2, Qt::SolidLine, Qt::SquareCap);
        p.setPen(pen);
        p.drawLine(QPointF(6.5, 6.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(14.5, 6.5), QPointF(6.5, 14.5));
        break;
    }
    case 1: // maximize: a window with a thick title line
        p.fillRect(QRect(5, 5, 11, 3), ink);
        p.fillRect(QRect(5, 8, 1, 8), ink);
        p.fillRect(QRect(15, 8, 1, 8), ink);
        p.fillRect(QRect(5, 15, 11, 1), ink);
        break;
    case 2: // minimize: a bar at the bottom
        p.fillRect(QRect(5, 13, 7, 3), ink);
        break;
    default: { // restore: two windows, the front one over the back one
        // The back window covers x 8 to 15 and y 4 to 11, the front one x 5 to 12 and y 8 to 15.
        // The front is filled with the face colour first, or the back window's lines would show
        // through where they overlap.
        const auto window = [&](int x, int y, int size, bool fill) {
            if (fill)
                p.fillRect(QRect(x, y, size, size), face);
            p.fillRect(QRect(x, y, size, 2), ink);
            p.fillRect(QRect(x, y, 1, size), ink);
            p.fillRect(QRect(x + size - 1, y, 1, size), ink);
            p.fillRect(QRect(x, y + size - 1, size, 1), ink);
        };
        window(8, 4, 8, false);
        window(5, 8, 8, true);
        break;
    }
    }
}

// look indexes the tone tables unchecked, so it must be 0 to 3.
void drawCaptionCell(QImage &image, int ox, int kind, int look)
{
    const bool close = kind == 0;
    QColor top;
    QColor bottom;
    // Close is warm red, the others the blue of a title bar.
    static const QRgb closeTones[4][2] = {
        {qRgb(232, 118, 86), qRgb(196, 52, 22)},
        {qRgb(246, 152, 122), qRgb(218, 84, 52)},
        {qRgb(190, 60, 30), qRgb(214, 96, 66)},
        {qRgb(226, 178, 166), qRgb(206, 148, 134)},
    };
    static const QRgb blueTones[4][2] = {
        {qRgb(72, 140, 250), qRgb(22, 82, 214)},
        {qRgb(118, 170, 255), qRgb(48, 110, 236)},
        {qRgb(22, 72, 190), qRgb(52, 110, 222)},
        {qRgb(160, 184, 228), qRgb(128, 156, 210)},
    };
    // In both tables the pressed row goes from dark to light, while the other rows go from light
    // to dark, so a pressed face looks sunken.
    const auto &tones = close ? closeTones[look] : blueTones[look];
    top = QColor(tones[0]);
    bottom = QColor(tones[1]);

    QPainter p(&image);
    // Shape, gradients and glyph are all given in cell coordinates, so this shift alone moves the
    // whole drawing to its place.
    p.translate(ox, 0);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 21);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    QPainterPath shape;
    // The half-pixel offset puts the path on pixel centres: the one-pixel pen then covers whole
    // pixels, 0 to 20, and the outline fits the 21-pixel cell.
    shape.addRoundedRect(QRectF(0.5, 0.5, 20, 20), 3, 3);
    p.fillPath(shape, fill);
    // A soft light in the top-left gives the face its gloss.
    QRadialGradient gloss(QPointF(5, 4), 12);
    gloss.setColorAt(0, QColor(255, 255, 255, look == 2 ? 20 : 70));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(shape, gloss);
    p.setPen(QPen(QColor(255, 255, 255, look == 3 ? 170 : 235), 1));
    p.drawPath(shape);
    const QColor ink = look == 3 ? QColor(255, 255, 255, 150) : QColor(Qt::white);
    // Drawn last, on top of face and gloss, and also because it may switch antialiasing off for
    // this painter.
    drawCaptionGlyph(p, kind, ink, bottom);
}

} // namespace

// The position in looks is the cell number, and XpCmdButton::Face uses the same numbers, so the
// two must be changed together.
QImage pushButtonSheet()
{
    QImage sheet = transparentImage(90, 21);
    PushLook normal {qRgb(0, 60, 116),
                     qRgb(255, 255, 255),
                     qRgb(236, 235, 230),
                     qRgb(214, 208, 197),
                     qRgb(226, 223, 214),
                     0,
                     0};
    PushLook pressed = normal;
    pressed.faceTop = qRgb(226, 225, 218);
    pressed.faceBottom = qRgb(240, 240, 234);
    pressed.shadeTop = true;
    pressed.topShade = qRgb(206, 202, 190);
    pressed.topShade2 = qRgb(218, 215, 205);
    // Face and shade colours are all equal here, so the gradient and shading passes leave one flat
    // tone.
    PushLook disabled {qRgb(201, 199, 186),
                       qRgb(245, 244, 234),
                       qRgb(245, 244, 234),
                       qRgb(245, 244, 234),
                       qRgb(245, 244, 234),
                       0,
                       0};
    PushLook hover = normal;
    hover.ring = true;
    hover.ringTop = qRgb(255, 240, 207);
    hover.ringBottom = qRgb(229, 151, 0);
    PushLook standard = normal;
    standard.ring = true;
    standard.ringTop = qRgb(206, 231, 255);
    standard.ringBottom = qRgb(105, 130, 238);
    const PushLook looks[5] = {normal, pressed, disabled, hover, standard};
    for (int cell = 0; cell < 5; ++cell)
        drawPushCell(sheet, cell * 18, looks[cell]);
    return sheet;
}

// Value 2 with look 3 is cell 4 * 2 + 3 = 11, drawn at y = 176, the last 16 rows of the sheet.
// XpCheckBox relies on this numbering when it picks a glyph.
QImage checkBoxSheet()
{
    QImage sheet = transparentImage(16, 192);
    for (int value = 0; value < 3; ++value)
        for (int look = 0; look < 4; ++look)
            drawCheckCell(sheet, (4 * value + look) * 16, value, look);
    return sheet;
}

QImage radioGlyph(int index)
{
    QImage image = transparentImage(13, 13);
    // An index out of range gives a clear picture of the normal size, not a null image.
    if (index < 0 || index > 7)
        return image;
    // Index 6, for example, is selected with look 6 % 4 = 2, pressed.
    const bool selected = index >= 4;
    const int look = index % 4;
    const bool disabled = look == 3;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(0.5, 0.5, 12, 12);
    QLinearGradient fill(1, 1, 12, 12);
    if (look == 2) {
        fill.setColorAt(0, QColor(176, 176, 167));
        fill.setColorAt(1, QColor(246, 246, 240));
    } else if (disabled) {
        fill.setColorAt(0, QColor(250, 249, 244));
        fill.setColorAt(1, QColor(250, 249, 244));
    } else {
        fill.setColorAt(0, QColor(220, 220, 215));
        fill.setColorAt(1, QColor(255, 255, 255));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(outer);
    if (look == 1) {
        QLinearGradient warm(1, 1, 12, 12);
        warm.setColorAt(0, QColor(hoverLight));
        warm.setColorAt(1, QColor(hoverDeep));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(warm), 2));
        // The radius of 4.5 with a two-pixel pen covers 3.5 to 5.5 from the centre. The outline
        // covers 5.5 to 6.5 and the dot ends at 2.7, so the warm ring lies between them without
        // touching either.
        p.drawEllipse(QRectF(2, 2, 9, 9));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(disabled ? boxBorderDisabled : boxBorder), 1));
    p.drawEllipse(outer);
    if (selected) {
        // The gradient's centre lies up and left of the dot's own, (5.7, 5.7) against (6.5, 6.5),
        // which puts the highlight on that side.
        QRadialGradient dot(QPointF(5.7, 5.7), 3.2);
        dot.setColorAt(0, disabled ? QColor(markDisabled) : QColor(150, 232, 150));
        dot.setColorAt(1, disabled ? QColor(markDisabled) : QColor(markGreen));
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QPointF(6.5, 6.5), 2.7, 2.7);
    }
    return image;
}

// XpGroupBox cuts this picture at fixed places: 3 x 3 corners, 16-pixel runs across and 14-pixel
// runs down. A change of size or corner here needs the same change in its slice table.
QImage groupBoxFrame()
{
    QImage image = transparentImage(22, 20);
    const QRgb line = qRgb(208, 208, 191);
    const QRgb soft = withAlpha(line, 120);
    for (int x = 3; x < 19; ++x) {
        image.setPixel(x, 0, line);
        image.setPixel(x, 19, line);
    }
    for (int y = 3; y < 17; ++y) {
        image.setPixel(0, y, line);
        image.setPixel(21, y, line);
    }
    // Corners: a short diagonal run from the line on one side to the other.
    const auto corner = [&](int x0, int y0, int dx, int dy) {
        // With (21, 19, -1, -1) the line pixels are (19, 19), (20, 18) and (21, 17), softened by
        // (20, 19) and (21, 18). The corner pixel (21, 19) itself stays clear.
        image.setPixel(x0 + 2 * dx, y0, line);
        image.setPixel(x0 + dx, y0 + dy, line);
        image.setPixel(x0, y0 + 2 * dy, line);
        image.setPixel(x0 + dx, y0, soft);
        image.setPixel(x0, y0 + dy, soft);
    };
    corner(0, 0, 1, 1);
    corner(21, 0, -1, 1);
    corner(0, 19, 1, -1);
    corner(21, 19, -1, -1);
    return image;
}

QImage captionButtonSheet(int kind)
{
    QImage sheet = transparentImage(84, 21);
    // A kind out of range becomes the nearest valid one: -1 draws close and 7 draws restore.
    kind = std::clamp(kind, 0, 3);
    for (int look = 0; look < 4; ++look)
        drawCaptionCell(sheet, look * 21, kind, look);
    return sheet;
}

void drawNineSlice(QPainter &painter, const QImage &cell, const QRect &target, int border)
{
    const int cw = cell.width();
    const int ch = cell.height();
    const int w = target.width();
    const int h = target.height();
    const int b = border;
    const int x0 = target.x();
    const int y0 = target.y();
    struct Piece
    {
        QRect destination;
        QRect source;
    };
    // With an 18 x 21 cell, border 3 and a 75 x 23 target, the top edge grows from 12 to 69 pixels
    // wide and the centre from 12 x 15 to 69 x 17, while the corners stay 3 x 3.
    const Piece pieces[9] = {
        {{x0, y0, b, b}, {0, 0, b, b}},
        {{x0 + w - b, y0, b, b}, {cw - b, 0, b, b}},
        {{x0 + w - b, y0 + h - b, b, b}, {cw - b, ch - b, b, b}},
        {{x0, y0 + h - b, b, b}, {0, ch - b, b, b}},
        {{x0 + b, y0, w - 2 * b, b}, {b, 0, cw - 2 * b, b}},
        {{x0 + w - b, y0 + b, b, h - 2 * b}, {cw - b, b, b, ch - 2 * b}},
        {{x0, y0 + b, b, h - 2 * b}, {0, b, b, ch - 2 * b}},
        {{x0 + b, y0 + h - b, w - 2 * b, b}, {b, ch - b, cw - 2 * b, b}},
        {{x0 + b, y0 + b, w - 2 * b, h - 2 * b}, {b, b, cw - 2 * b, ch - 2 * b}},
    };
    // The smoothing hint is for this drawing alone; save and restore give the caller its painter
    // back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Piece &piece : pieces) {
        // A target no larger than two borders across has no room for the middle pieces. Their size
        // is then zero or negative and they are skipped, while the corners are still drawn and may
        // overlap.
        if (piece.destination.width() <= 0 || piece.destination.height() <= 0)
            continue;
        painter.drawImage(piece.destination, cell.copy(piece.source));
    }
    painter.restore();
}

} // namespace SkinArt
