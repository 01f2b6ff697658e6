#pragma once

#include <QBrush>
#include <QColor>
#include <QGradient>
#include <QImage>
#include <QTransform>
#include <QVector>

// How a region of a shape is painted. Coordinates are in the shape's twips; a gradient lives in
// the 32768-twip gradient square that `matrix` maps into the shape.
struct FillStyle
{
    enum class Type { Solid, LinearGradient, RadialGradient, FocalGradient, Bitmap };

    Type type = Type::Solid;
    QColor color = Qt::black;
    QTransform matrix;
    QGradientStops stops; // positions 0..1, ascending
    QGradient::Spread spread = QGradient::PadSpread;
    bool linearRgb = false;
    double focalPoint = 0; // -1..1 along the gradient's x axis
    quint16 bitmapId = 0;
    QImage bitmap; // premultiplied ARGB; null when the id is missing or undecodable
    bool repeat = true;
    bool smooth = true;

    bool isGradient() const { return type != Type::Solid && type != Type::Bitmap; }
    // The brush in shape space, built from the fields above.
    QBrush makeBrush() const;
    // Gradient stops with linear-RGB interpolation approximated by extra stops.
    QGradientStops effectiveStops() const;
};

struct LineStyle
{
    double width = 20; // twips
    QColor color = Qt::black;
    Qt::PenCapStyle startCap = Qt::RoundCap;
    Qt::PenCapStyle endCap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    double miterLimit = 3;
    bool noHScale = false;
    bool noVScale = false;
    bool noClose = false;
    bool pixelHinting = false; // drawing methods: anchors on whole pixels
    bool hasFill = false;
    FillStyle fill; // when hasFill
};

// Appends a gradient record's stop. The painter needs strictly ascending stops: a stop at or
// before the previous one moves just past it, and one that cannot (the previous one already
// sits at the end) is dropped, so that the first record to reach a position is the one shown
// there and past it.
void appendGradientStop(QGradientStops *stops, double position, const QColor &color);

// Linear interpolation helpers shared by morph shapes.
QColor lerpColor(const QColor &a, const QColor &b, double t);
QTransform lerpTransform(const QTransform &a, const QTransform &b, double t);
