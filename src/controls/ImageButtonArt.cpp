/*
 * Draws the three pictures of a button with QPainter, using fixed pixel coordinates. pictures()
 * picks one of two routes by glyph: large and strip glyphs go through makeToolbarPictures, which
 * paints the same drawing on three opaque grounds, while the rest become a small transparent icon
 * plus two 17 x 17 faces. In both routes the face is painted first and the glyph on top of it. The
 * glyph functions draw relative to the painter's origin, so the caller decides where a glyph
 * lands.
 */
#include "controls/ImageButtonArt.h"

#include "controls/OleColor.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace ImageButtonArt {

namespace {

const QColor ink(32, 58, 105);
const QColor hotLine(49, 106, 197);
const QColor hotFill(193, 210, 238);
const QColor pushedFill(152, 181, 226);
// The main window's toolbar, where every opaque picture sits: a resting picture blends into it.
const QColor toolbarGround(237, 233, 235);

QColor face()
{
    return OleColors::toQColor(OleColors::buttonFace);
}

// A new QImage holds uninitialised pixels, so the fill is needed even when the ground is
// transparent.
QImage blank(int width, int height, const QColor &fill)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void fillTriangle(QPainter &p, QPointF a, QPointF b, QPointF c, const QColor &color)
{
    // Saving and restoring keeps antialiasing, pen and brush from leaking into whatever the caller
    // draws next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygonF({a, b, c}));
    p.restore();
}

// Small playback glyphs, on a 12 x 12 square at the painter's origin.
void drawSmallGlyph(QPainter &p, Glyph glyph)
{
    switch (glyph) {
    case Glyph::Play:
        fillTriangle(p, {3, 1}, {10.5, 6}, {3, 11}, ink);
        break;
    case Glyph::Pause:
        p.fillRect(QRect(2, 2, 3, 8), ink);
        p.fillRect(QRect(7, 2, 3, 8), ink);
        break;
    case Glyph::Stop:
        p.fillRect(QRect(2, 2, 8, 8), ink);
        break;
    case Glyph::Back:
        p.fillRect(QRect(2, 2, 2, 8), ink);
        fillTriangle(p, {10, 1.5}, {10, 10.5}, {4, 6}, ink);
        break;
    case Glyph::Forward:
        p.fillRect(QRect(8, 2, 2, 8), ink);
        fillTriangle(p, {2, 1.5}, {2, 10.5}, {8, 6}, ink);
        break;
    case Glyph::Replay: {
        // A ring open at the upper right, its head at the top pointing on round: start again.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink, 1.7, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // ring starts at 110 degrees and spans 250, ending at 360, which leaves the upper right
        // quarter and a little more open.
        p.drawArc(QRectF(1.8, 2.3, 8.4, 8.4), 110 * 16, 250 * 16);
        p.restore();
        // The base of the head sits at the 110 degree end of the ring, about (4.6, 2.55), and the
        // tip is level with it.
        fillTriangle(p, {4.4, -0.2}, {8.8, 2.55}, {4.4, 5.3}, ink);
        break;
    }
    case Glyph::ZoomIn:
    case Glyph::ZoomOut: {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 255, 255, 150));
        p.setPen(QPen(ink, 1.4));
        p.drawEllipse(QPointF(5.5, 5.5), 3.9, 3.9);
        p.setPen(QPen(ink, 2.3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.6, 8.6), QPointF(10.8, 10.8));
        p.restore();
        // The bar covers columns 3 to 7 of row 5, centred on the lens at 5.5. The upright bar for
        // zooming in crosses it in column 5, turning the minus into a plus.
        p.fillRect(QRect(3, 5, 5, 1), ink);
        if (glyph == Glyph::ZoomIn)
            p.fillRect(QRect(5, 3, 1, 5), ink);
        break;
    }
    case Glyph::ShowAll:
        // Four corners around a whole picture: the movie fitted to the window.
        for (const QPoint corner : {QPoint(1, 1), QPoint(10, 1), QPoint(1, 10), QPoint(10, 10)}) {
            const int dx = corner.x() == 1 ? 1 : -1;
            const int dy = corner.y() == 1 ? 1 : -1;
            // Each arm runs inward from its corner, but a QRect needs its left or top edge. For
            // corner (10, 1), dx is -1 and min(10, 7) gives 7, so the arm covers columns 7 to 10.
            p.fillRect(QRect(std::min(corner.x(), corner.x() + 3 * dx), corner.y(), 4, 1), ink);
            p.fillRect(QRect(corner.x(), std::min(corner.y(), corner.y() + 3 * dy), 1, 4), ink);
        }
        p.fillRect(QRect(4, 4, 4, 4), ink);
        break;
    // The other glyphs have drawing functions of their own and leave the square untouched here.
    default:
        break;
    }
}

void drawMenuGlyph(QPainter &p)
{
    // Three bars on a 16 x 16 square, of which the control shows the first 15 columns.
    for (int row : {4, 8, 12})
        p.fillRect(QRect(1, row - 1, 11, 2), ink);
}

void drawFullscreenGlyph(QPainter &p)
{
    p.fillRect(QRect(5, 6, 23, 17), ink);
    // Gradient points are in painter coordinates, not relative to the filled rectangle, so 7 and
    // 22 must follow the screen's top and bottom edges if it is moved.
    QLinearGradient screen(0, 7, 0, 22);
    screen.setColorAt(0, QColor(178, 206, 246));
    screen.setColorAt(1, QColor(86, 136, 214));
    p.fillRect(QRect(6, 7, 21, 15), screen);
    const QColor white(255, 255, 255);
    // Arrows out to the four corners of the screen.
    fillTriangle(p, {7, 8}, {12, 8}, {7, 13}, white);
    fillTriangle(p, {26, 8}, {21, 8}, {26, 13}, white);
    fillTriangle(p, {7, 21}, {12, 21}, {7, 16}, white);
    fillTriangle(p, {26, 21}, {21, 21}, {26, 16}, white);
    p.fillRect(QRect(14, 23, 5, 2), ink);
    p.fillRect(QRect(10, 25, 13, 2), ink);
}

void drawOpenGlyph(QPainter &p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge(150, 104, 20);
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(232, 184, 72));
    // The half-pixel coordinates centre the 1 pixel pen on whole pixels, which keeps straight
    // edges sharp under antialiasing.
    QPolygonF back(
        {{4.5, 8.5}, {11.5, 8.5}, {13.5, 10.5}, {26.5, 10.5}, {26.5, 25.5}, {4.5, 25.5}});
    p.drawPolygon(back);
    p.fillRect(QRectF(7, 12, 17, 6), QColor(255, 255, 255)); // a sheet in the folder
    QLinearGradient front(0, 14, 0, 26);
    front.setColorAt(0, QColor(255, 230, 140));
    front.setColorAt(1, QColor(240, 188, 64));
    p.setBrush(front);
    // Drawn last so that the flap, starting at 15.5, hides the lower part of the sheet, which
    // reaches down to 18.
    QPolygonF flap({{4.5, 25.5}, {8.5, 15.5}, {29.5, 15.5}, {26.5, 25.5}});
    p.drawPolygon(flap);
    p.restore();
}

void drawSpeedGlyph(QPainter &p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(16.5, 19.5);
    const QRectF dial(centre.x() - 11, centre.y() - 11, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawPie(dial, -20 * 16, 220 * 16);
    // The scale: green, then yellow, then red toward high speed.
    const struct
    {
        int from;
        int span;
        QColor color;
    } bands[3] = {{120, 80, QColor(64, 170, 64)},
                  {50, 70, QColor(232, 188, 40)},
                  {-20, 70, QColor(210, 52, 36)}};
    // The spans join without a gap and match the white pie: 200 down to 120, 120 to 50, then 50 to
    // -20 degrees. Changing one band means changing its neighbour.
    for (const auto &band : bands) {
        p.setPen(QPen(band.color, 3, Qt::SolidLine, Qt::FlatCap));
        // Half the pen width is taken off each side, so the 3 pixel band stays inside the dial's
        // edge.
        p.drawArc(dial.adjusted(1.5, 1.5, -1.5, -1.5), band.from * 16, band.span * 16);
    }
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(dial, -20 * 16, 220 * 16);
    // Closes the dial with a level line between the two arc ends. They lie 20 degrees below the
    // centre, and y grows downward in the painter, hence the plus sign.
    p.drawLine(QPointF(centre.x() - 11 * std::cos(20 * M_PI / 180),
                       centre.y() + 11 * std::sin(20 * M_PI / 180)),
               QPointF(centre.x() + 11 * std::cos(20 * M_PI / 180),
                       centre.y() + 11 * std::sin(20 * M_PI / 180)));
    const double needle = 40 * M_PI / 180;
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    // The minus sign turns the needle upward. At 40 degrees its tip is near (23, 14), inside the
    // red band.
    p.drawLine(centre, centre + QPointF(8.5 * std::cos(needle), -8.5 * std::sin(needle)));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(centre, 2.2, 2.2);
    p.restore();
}

// A crisp triangle of rows, widest first, pointing down (or up when flipped).
void drawRowTriangle(QPainter &p, int left, int top, int width, bool pointingUp)
{
    // Each row loses one pixel at both ends: width 6 gives rows of 6, 4 and 2, width 7 gives 7, 5,
    // 3 and 1.
    const int rows = (width + 1) / 2;
    for (int i = 0; i < rows; ++i) {
        // Pointing up fills from the bottom row: with top 16 and 3 rows, the widest lands on row
        // 18 and the narrowest on 16.
        const int row = pointingUp ? top + rows - 1 - i : top + i;
        p.fillRect(QRect(left + i, row, width - 2 * i, 1), ink);
    }
}

void drawGripDots(QPainter &p, QPoint from, QPoint step, int count)
{
    for (int i = 0; i < count; ++i) {
        const QPoint dot = from + step * i;
        // A light pixel below and right of the dark one makes the dot look raised. The callers'
        // step of 3 keeps neighbouring dots apart.
        p.fillRect(QRect(dot + QPoint(1, 1), QSize(1, 1)), QColor(255, 255, 255));
        p.fillRect(QRect(dot, QSize(1, 1)), QColor(150, 146, 130));
    }
}

void drawStripGlyph(QPainter &p, Glyph glyph)
{
    switch (glyph) {
    case Glyph::OpenMenu:
        drawRowTriangle(p, 2, 15, 6, false);
        break;
    case Glyph::HideToolbar:
        drawGripDots(p, {4, 4}, {0, 3}, 3);
        drawRowTriangle(p, 2, 16, 6, true);
        drawGripDots(p, {4, 24}, {0, 3}, 3);
        break;
    case Glyph::ShowToolbar:
        drawGripDots(p, {4, 4}, {3, 0}, 3);
        drawRowTriangle(p, 14, 3, 7, false);
        drawGripDots(p, {24, 4}, {3, 0}, 3);
        break;
    default:
        break;
    }
}

void drawFace(QImage &image, const QColor &fill, bool framed)
{
    QPainter p(&image);
    p.fillRect(image.rect(), fill);
    if (framed) {
        p.setPen(hotLine);
        // A 1 pixel outline reaches one pixel beyond the rectangle's width and height, so without
        // the adjustment the right and bottom lines would fall outside the image.
        p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    }
}

template<typename Draw> Pictures makeToolbarPictures(QSize size, Draw draw)
{
    Pictures result;
    // The normal picture gets no face and no frame. Its place stays at the default (0, 0), so the
    // glyph does not shift when the hover picture replaces it.
    result.normal = blank(size.width(), size.height(), toolbarGround);
    result.hover = blank(size.width(), size.height(), toolbarGround);
    result.pressed = blank(size.width(), size.height(), toolbarGround);
    drawFace(result.hover, hotFill, true);
    drawFace(result.pressed, pushedFill, true);
    for (QImage *image : {&result.normal, &result.hover, &result.pressed}) {
        QPainter p(image);
        draw(p);
    }
    return result;
}

} // namespace

Pictures pictures(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Fullscreen:
        return makeToolbarPictures({33, 33}, drawFullscreenGlyph);
    case Glyph::Open:
        return makeToolbarPictures({33, 33}, drawOpenGlyph);
    case Glyph::Speed:
        return makeToolbarPictures({33, 33}, drawSpeedGlyph);
    case Glyph::OpenMenu:
        return makeToolbarPictures({10, 33},
                                   [](QPainter &p) { drawStripGlyph(p, Glyph::OpenMenu); });
    case Glyph::HideToolbar:
        return makeToolbarPictures({10, 35},
                                   [](QPainter &p) { drawStripGlyph(p, Glyph::HideToolbar); });
    case Glyph::ShowToolbar:
        return makeToolbarPictures({35, 10},
                                   [](QPainter &p) { drawStripGlyph(p, Glyph::ShowToolbar); });
    // A glyph without a case above is treated as a small button; it also needs a case in
    // drawSmallGlyph, or its icon stays empty.
    default:
        break;
    }
    // The small buttons: an icon on a clear ground, and a 17 x 17 lit or pushed face that shows
    // the icon where the normal picture sits.
    const bool menu = glyph == Glyph::Menu;
    Pictures result;
    result.normalPlaceTwips = menu ? QPoint(30, 0) : QPoint(30, 30);
    // The same place in pixels, as 30 twips are 2 pixels at 96 dpi. The two must agree, or the
    // icon jumps when hover starts.
    const QPoint iconPlace = menu ? QPoint(2, 0) : QPoint(2, 2);
    const int iconSide = menu ? 16 : 12;
    // The transparent ground lets the button face painted by the control show through around the
    // icon.
    result.normal = blank(iconSide, iconSide, Qt::transparent);
    result.hover = blank(17, 17, face());
    result.pressed = blank(17, 17, face());
    drawFace(result.hover, hotFill, true);
    drawFace(result.pressed, pushedFill, true);
    const auto drawIcon = [&](QPainter &p) {
        if (menu)
            drawMenuGlyph(p);
        else
            drawSmallGlyph(p, glyph);
    };
    {
        // The enclosing block ends this painter before the image is handed back.
        QPainter p(&result.normal);
        drawIcon(p);
    }
    for (QImage *image : {&result.hover, &result.pressed}) {
        QPainter p(image);
        // Moves the origin, so the icon code draws at the same coordinates as on the normal
        // picture.
        p.translate(iconPlace);
        drawIcon(p);
    }
    return result;
}

} // namespace ImageButtonArt
