#pragma once

#include "movie/SwfStream.h"

#include <QColor>
#include <QImage>
#include <QVector>

#include <memory>

// One entry of a FILTERLIST (PlaceObject3, DefineButton2 records), as the tag gives it.
struct Filter
{
    enum class Type : quint8 {
        DropShadow = 0,
        Blur = 1,
        Glow = 2,
        Bevel = 3,
        GradientGlow = 4,
        Convolution = 5,
        ColorMatrix = 6,
        GradientBevel = 7,
    };
    Type type = Type::Blur;
    QColor color; // shadow, glow; a bevel's shadow
    QColor highlight; // a bevel's highlight
    double blurX = 0, blurY = 0; // stage pixels
    double angle = 0; // radians
    double distance = 0; // stage pixels
    double strength = 1;
    bool inner = false, knockout = false, compositeSource = true, onTop = false;
    int passes = 1;
    QVector<QColor> gradientColors;
    QVector<int> gradientRatios; // 0..255
    int columns = 0, rows = 0; // convolution
    float divisor = 1, bias = 0;
    QVector<float> matrix; // convolution (columns × rows) or colour matrix (20)
    QColor defaultColor;
    bool clamp = true, preserveAlpha = false;

    bool operator==(const Filter &) const = default;
};

using FilterList = QVector<Filter>;
using FilterListPtr = std::shared_ptr<const FilterList>;

namespace Filters {

// Reads a FILTERLIST; false when a filter is unknown or cut short (the filters read before it
// are kept).
bool parse(SwfStream &in, FilterList *filters);
// How far the filters reach beyond what they are given (and read beyond what they draw), in
// device pixels, at `scale` device pixels per stage pixel.
int reach(const FilterList &filters, double scale);
// Runs the filters in order over a layer (premultiplied ARGB) that already has room for their
// reach. Filters too costly for the caps are left out.
QImage apply(const QImage &layer, const FilterList &filters, double scale);
size_t hash(const FilterList &filters, size_t seed = 0);

// Caps that keep hostile values bounded.
constexpr double maxBlur = 256; // device pixels per axis, after scaling
constexpr int maxPasses = 15;
constexpr qint64 maxConvolutionWork = 64LL << 20; // taps × pixels
constexpr qint64 maxLayerPixels = 16777215; // larger layers are drawn without their filters

} // namespace Filters
