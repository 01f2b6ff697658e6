/*
 * Puts a rendered layer onto a painter's device with a blend mode. Modes that QPainter knows are
 * drawn directly; subtract and invert are computed pixel by pixel on a copy of the backdrop, which
 * then replaces what was there. Positions are in device pixels throughout, so compose drops the
 * painter's transform and restores the painter's state on every way out.
 */
#include "movie/render/BlendModes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QRegion>

namespace {

std::optional<QPainter::CompositionMode> painterMode(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal:
    case BlendMode::Layer:
        return QPainter::CompositionMode_SourceOver;
    case BlendMode::Multiply:
        return QPainter::CompositionMode_Multiply;
    case BlendMode::Screen:
        return QPainter::CompositionMode_Screen;
    case BlendMode::Lighten:
        return QPainter::CompositionMode_Lighten;
    case BlendMode::Darken:
        return QPainter::CompositionMode_Darken;
    case BlendMode::Difference:
        return QPainter::CompositionMode_Difference;
    case BlendMode::Add:
        return QPainter::CompositionMode_Plus;
    case BlendMode::Alpha:
        return QPainter::CompositionMode_DestinationIn;
    case BlendMode::Erase:
        return QPainter::CompositionMode_DestinationOut;
    case BlendMode::Overlay:
        return QPainter::CompositionMode_Overlay;
    case BlendMode::HardLight:
        return QPainter::CompositionMode_HardLight;
    case BlendMode::Subtract:
    case BlendMode::Invert:
        break;
    }
    // Having no painter mode sends compose down its per-pixel path.
    return std::nullopt;
}

// Subtract and invert, which the painter lacks: one pixel of the layer over one of the
// backdrop, both premultiplied.
QRgb blendPixel(QRgb source, QRgb backdrop, BlendMode mode)
{
    const double a = qAlpha(source) / 255.0, b = qAlpha(backdrop) / 255.0;
    // A transparent layer pixel changes nothing in either mode, and returning here also spares the
    // backdrop a rounding.
    if (a == 0)
        return backdrop;
    // The formulas want colours free of their alpha: a premultiplied 64 under alpha 128 is 0.5.
    // Zero alpha has no colour and would divide by zero.
    const auto straight = [](int c, double alpha) { return alpha > 0 ? c / 255.0 / alpha : 0; };
    double out[3];
    const int sc[3] = {qRed(source), qGreen(source), qBlue(source)};
    const int bc[3] = {qRed(backdrop), qGreen(backdrop), qBlue(backdrop)};
    double alpha = b;
    for (int i = 0; i < 3; ++i) {
        const double s = straight(sc[i], a), d = straight(bc[i], b);
        // With both pixels opaque, 50 subtracted from 200 gives 150 and 200 from 50 gives 0;
        // inverting a backdrop of 200 gives 55.
        if (mode == BlendMode::Subtract) {
            // colour = a(1 − b)S + b(1 − a)B + ab·f(S, B)
            out[i] = a * (1 - b) * s + b * (1 - a) * d + a * b * std::max(0.0, d - s);
        } else {
            // The backdrop inverted where the object covers it; its alpha stays.
            out[i] = b * ((1 - a) * d + a * (1 - d));
        }
    }
    // Coverage adds up as in normal drawing: two halves give 0.75.
    if (mode == BlendMode::Subtract)
        alpha = a + b * (1 - a);
    const auto c = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const int al = c(alpha);
    return qRgba(std::min(c(out[0]), al), std::min(c(out[1]), al), std::min(c(out[2]), al), al);
}

} // namespace

namespace BlendModes {

BlendMode fromByte(quint8 value)
{
    // Checked before the cast, so that the result is always one of the enumerators.
    return value >= 2 && value <= 14 ? BlendMode(value) : BlendMode::Normal;
}

void compose(QPainter &target, const QImage &backdrop, QPoint backdropOrigin, const QImage &layer,
             QPoint origin, BlendMode mode, const QRect &within)
{
    target.save();
    target.setTransform(QTransform());
    if (const auto painter = painterMode(mode)) {
        target.setCompositionMode(*painter);
        target.drawImage(origin, layer);
        if (mode == BlendMode::Alpha) {
            // The object's alpha is 0 beyond its layer: what lies there goes.
            const QRegion rest = QRegion(QRect(backdropOrigin, backdrop.size()) & within) -
                QRegion(QRect(origin, layer.size()));
            target.setCompositionMode(QPainter::CompositionMode_Clear);
            for (const QRect &r : rest)
                target.fillRect(r, Qt::transparent);
        }
        target.restore();
        return;
    }
    // Per pixel: the backdrop under the layer (within the drawn area only), blended, put back.
    const QRect area =
        QRect(origin, layer.size()) & within & QRect(backdropOrigin, backdrop.size());
    if (area.isEmpty()) {
        target.restore();
        return;
    }
    // The copy is cut in the backdrop's own coordinates: with its origin at 100, an area starting
    // at 120 begins at column 20. The conversion makes the QRgb access below valid.
    QImage result = backdrop.copy(area.translated(-backdropOrigin))
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        const auto *source =
            reinterpret_cast<const QRgb *>(layer.constScanLine(y + area.top() - origin.y()));
        // The area can begin inside the layer: an origin of -5 and an area starting at 0 skip the
        // layer's first 5 columns.
        const int dx = area.left() - origin.x();
        for (int x = 0; x < result.width(); ++x)
            line[x] = blendPixel(source[x + dx], line[x], mode);
    }
    // The result already contains the backdrop, so it has to replace the pixels; drawn over them,
    // a translucent backdrop would count twice.
    target.setCompositionMode(QPainter::CompositionMode_Source);
    target.drawImage(area.topLeft(), result);
    target.restore();
}

} // namespace BlendModes
