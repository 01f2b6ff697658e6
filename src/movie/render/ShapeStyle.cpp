/*
 * Turns fill styles into Qt brushes and mixes colours and matrices for gradients and morphs.
 * makeBrush takes its gradient stops from effectiveStops, which adds extra ones when colours
 * should blend in linear light. appendGradientStop keeps stop lists strictly ascending as they are
 * built.
 */
#include "movie/render/ShapeStyle.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr double gradientHalfSize = 16384.0;

// The sRGB curve: takes a channel of 0 to 255 and gives linear light of 0 to 1. fromLinear is its
// inverse, back to 0 to 255 and not yet rounded.
double toLinear(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c)
{
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return std::clamp(v * 255.0, 0.0, 255.0);
}

// Halfway from black to white gives 188 per channel, where a plain mix gives 128. Alpha is not a
// light level, so it is mixed directly.
QColor linearMix(const QColor &a, const QColor &b, double t)
{
    const auto mix = [t](int x, int y) {
        return static_cast<int>(
            std::lround(fromLinear(toLinear(x) + (toLinear(y) - toLinear(x)) * t)));
    };
    const int alpha = static_cast<int>(std::lround(a.alpha() + (b.alpha() - a.alpha()) * t));
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), alpha);
}

} // namespace

QGradientStops FillStyle::effectiveStops() const
{
    QGradientStops result;
    if (stops.isEmpty()) {
        result.append({0.0, color});
        return result;
    }
    if (!linearRgb || stops.size() < 2)
        return stops;
    // Eight stops per segment, its end left to the next segment so that no position appears twice;
    // the last stop is added after the loop. Two stops at 0 and 1 become nine, 0.125 apart.
    constexpr int steps = 8;
    for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
        const auto &from = stops[i];
        const auto &to = stops[i + 1];
        for (int s = 0; s < steps; ++s) {
            const double t = double(s) / steps;
            result.append(
                {from.first + (to.first - from.first) * t, linearMix(from.second, to.second, t)});
        }
    }
    result.append(stops.last());
    return result;
}

QBrush FillStyle::makeBrush() const
{
    switch (type) {
    case Type::Solid:
        return QBrush(color);
    case Type::LinearGradient:
    case Type::RadialGradient:
    case Type::FocalGradient: {
        // QGradient itself holds the kind and geometry, so assigning a derived gradient to it
        // loses nothing.
        QGradient gradient;
        if (type == Type::LinearGradient) {
            gradient = QLinearGradient(-gradientHalfSize, 0, gradientHalfSize, 0);
        } else {
            // A focus exactly on the circle makes the painter's radial gradient degenerate.
            const double focus =
                type == Type::FocalGradient ? std::clamp(focalPoint, -0.998, 0.998) : 0;
            gradient = QRadialGradient(QPointF(0, 0), gradientHalfSize,
                                       QPointF(focus * gradientHalfSize, 0));
        }
        gradient.setSpread(spread);
        gradient.setStops(effectiveStops());
        QBrush brush(gradient);
        brush.setTransform(matrix);
        return brush;
    }
    case Type::Bitmap: {
        if (bitmap.isNull())
            return QBrush(Qt::NoBrush);
        QBrush brush(bitmap);
        brush.setTransform(matrix);
        return brush;
    }
    }
    return QBrush(color);
}

void appendGradientStop(QGradientStops *stops, double position, const QColor &color)
{
    // A second stop at 0.5 lands on 0.500001. Near the end the shift is capped at 1.0, after which
    // further stops are dropped.
    constexpr double step = 1e-6;
    position = std::clamp(position, 0.0, 1.0);
    if (!stops->isEmpty()) {
        const double last = stops->last().first;
        if (last >= 1.0)
            return;
        position = std::max(position, std::min(1.0, last + step));
    }
    stops->append({position, color});
}

// The clamp keeps channels valid even when t lies outside 0 to 1.
QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    const auto mix = [t](int x, int y) {
        return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255);
    };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

// Mixes the six affine entries separately, so scales of 1 and 3 give 2 at t = 0.5.
QTransform lerpTransform(const QTransform &a, const QTransform &b, double t)
{
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m21(), b.m21()),
                      mix(a.m22(), b.m22()), mix(a.dx(), b.dx()), mix(a.dy(), b.dy()));
}
