/*
 * Draws filled and stroked paths with AGG into the memory of the shared frame image. begin
 * attaches AGG's renderer to the image's pixels and sets the clip, so it has to run before a path
 * is drawn and again after the image is replaced. fillPath and strokePath then copy the Qt path
 * into AGG's storage, pass it through a chain of converters into the rasteriser, and let paint
 * colour the covered pixels. The rasteriser, scanline and path storage are shared by all calls, so
 * each drawing call resets what the one before it left.
 */
#include "AggBackend.h"

#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>

#include <array>
#include <cmath>

namespace {

using PixelFormat = agg::pixfmt_bgra32_pre; // QImage's premultiplied ARGB32 in memory order
using Base = agg::renderer_base<PixelFormat>;
using Interpolator = agg::span_interpolator_linear<>;

// Both libraries order the six numbers alike: x' = m11 * x + m21 * y + dx. Qt's perspective terms
// are dropped, so the transform has to be affine.
agg::trans_affine affineOf(const QTransform &t)
{
    return agg::trans_affine(t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
}

// The pixel format blends premultiplied colours, so white at alpha 128 has to go in as 128 in all
// four channels.
agg::rgba8 premultiplied(const QColor &color)
{
    const QRgb p = qPremultiply(color.rgba());
    return agg::rgba8(qRed(p), qGreen(p), qBlue(p), qAlpha(p));
}

// The gradient's colours in 256 premultiplied steps, as span_gradient reads them.
class ColorTable
{
public:
    // Needs at least one stop, in ascending order of position, because the ends are read with
    // first() and last().
    explicit ColorTable(const QGradientStops &stops)
    {
        for (int i = 0; i < 256; ++i) {
            const double at = i / 255.0;
            int next = 0;
            // Finds the first stop at or after this position; equal positions count as reached.
            while (next < stops.size() && stops[next].first < at)
                ++next;
            QColor color;
            if (next == 0) {
                color = stops.first().second;
            } else if (next == stops.size()) {
                color = stops.last().second;
            } else {
                const QGradientStop &a = stops[next - 1], &b = stops[next];
                // With stops at 0 and 160/255, entry 80 lies halfway between them, so t is 0.5.
                // The lower bound keeps the division finite when two stops nearly coincide.
                const double t = (at - a.first) / std::max(1e-9, b.first - a.first);
                color = lerpColor(a.second, b.second, t);
            }
            // Premultiplied only after mixing, since the stops hold plain colours.
            m_colors[size_t(i)] = premultiplied(color);
        }
    }
    // span_gradient asks the table for its length and indexes it with the scaled distance, so this
    // has to match the array.
    static unsigned size() { return 256; }
    const agg::rgba8 &operator[](unsigned i) const { return m_colors[i]; }

private:
    std::array<agg::rgba8, 256> m_colors;
};

} // namespace

// Holds the AGG objects that last from call to call. The pixel format refers to the buffer and the
// base renderer to the pixel format, so they are declared in that order and destroyed in reverse.
struct AggBackend::Private
{
    agg::rendering_buffer buffer;
    std::unique_ptr<PixelFormat> pixels;
    std::unique_ptr<Base> base;
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    agg::span_allocator<agg::rgba8> spans;
    agg::path_storage path;

    void setPath(const QPainterPath &source)
    {
        path.remove_all();
        for (int i = 0; i < source.elementCount(); ++i) {
            const QPainterPath::Element e = source.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                path.move_to(e.x, e.y);
                break;
            case QPainterPath::LineToElement:
                path.line_to(e.x, e.y);
                break;
            // Qt stores a cubic curve as three elements: the first control point, then two data
            // elements for the second control point and the end. All three are read here, and the
            // index skips the two data elements.
            case QPainterPath::CurveToElement: {
                const QPainterPath::Element c2 = source.elementAt(i + 1);
                const QPainterPath::Element to = source.elementAt(i + 2);
                path.curve4(e.x, e.y, c2.x, c2.y, to.x, to.y);
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
            }
        }
    }

    // Fills what the rasteriser holds with a colour or a gradient whose square maps to the
    // device through `toDevice`.
    void paint(const FillStyle &fill, const QColor &solid, const QTransform &toDevice)
    {
        // The solid colour comes as its own argument because strokes pass the line's colour;
        // gradients ignore it.
        if (!fill.isGradient()) {
            agg::render_scanlines_aa_solid(rasterizer, scanline, *base, premultiplied(solid));
            return;
        }
        // The matrix takes the gradient square to the shape and then to the device. AGG asks the
        // reverse, where a device pixel lies in the gradient, hence the inversion.
        agg::trans_affine toGradient = affineOf(fill.matrix * toDevice);
        toGradient.invert();
        Interpolator interpolator(toGradient);
        ColorTable colors(fill.effectiveStops());
        // The gradient square runs from -16384 to 16384 on both axes.
        constexpr double half = 16384;
        // A linear gradient spans the whole width, so x = 0 takes the middle of the table, around
        // entry 128. The radial kinds measure from 0 at the centre or focus to the circle's edge.
        if (fill.type == FillStyle::Type::LinearGradient) {
            agg::gradient_x shape;
            agg::span_gradient<agg::rgba8, Interpolator, agg::gradient_x, ColorTable> span(
                interpolator, shape, colors, -half, half);
            agg::render_scanlines_aa(rasterizer, scanline, *base, spans, span);
        } else if (fill.type == FillStyle::Type::FocalGradient) {
            // The focus is kept strictly inside the circle, where the focal formula stays defined:
            // a focal point of 1 becomes 0.998 * 16384, about 16351.
            agg::gradient_radial_focus shape(half,
                                             std::clamp(fill.focalPoint, -0.998, 0.998) * half, 0);
            agg::span_gradient<agg::rgba8, Interpolator, agg::gradient_radial_focus, ColorTable>
                span(interpolator, shape, colors, 0, half);
            agg::render_scanlines_aa(rasterizer, scanline, *base, spans, span);
        } else {
            agg::gradient_radial_d shape;
            agg::span_gradient<agg::rgba8, Interpolator, agg::gradient_radial_d, ColorTable> span(
                interpolator, shape, colors, 0, half);
            agg::render_scanlines_aa(rasterizer, scanline, *base, spans, span);
        }
    }
};

AggBackend::AggBackend()
    : d(std::make_unique<Private>())
{ }

// Defined here because unique_ptr needs the complete Private to delete it.
AggBackend::~AggBackend() = default;

void AggBackend::begin(const QRect &area, RenderQuality quality, double)
{
    m_area = area;
    m_quality = quality;
    // bits() detaches the image first if its pixels are shared, so copies handed out earlier keep
    // their content.
    d->buffer.attach(m_image.bits(), unsigned(m_image.width()), unsigned(m_image.height()),
                     int(m_image.bytesPerLine()));
    d->pixels = std::make_unique<PixelFormat>(d->buffer);
    d->base = std::make_unique<Base>(*d->pixels);
    const QRect clip = area & m_image.rect();
    // The renderer's clip box includes its last pixel, while the rasteriser's is a geometric edge,
    // hence the extra one. A 100 pixel wide clip at 0 gives 99 here and 100 there.
    d->base->clip_box(clip.left(), clip.top(), clip.right(), clip.bottom());
    d->rasterizer.clip_box(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
    // The threshold turns coverage into all or nothing. The rasteriser outlives the frame, so the
    // other qualities have to set the curve back.
    if (quality == RenderQuality::Low)
        d->rasterizer.gamma(agg::gamma_threshold(0.5)); // no anti-aliasing
    else
        d->rasterizer.gamma(agg::gamma_none());
}

void AggBackend::fillPath(const ShapePart &part, const QTransform &toDevice)
{
    if (part.fill.type == FillStyle::Type::Bitmap)
        return;
    d->setPath(part.path);
    // Control points are moved to the device first, so curves are cut into device-sized steps.
    agg::trans_affine matrix = affineOf(toDevice);
    // The converters only refer to their source and matrix and do their work when add_path pulls
    // points, so all of them must live until then.
    agg::conv_transform<agg::path_storage> moved(d->path, matrix);
    agg::conv_curve<agg::conv_transform<agg::path_storage>> flat(moved);
    // The rasteriser keeps its outline after painting; without the reset the previous shape would
    // be painted again with this one.
    d->rasterizer.reset();
    d->rasterizer.filling_rule(part.path.fillRule() == Qt::WindingFill ? agg::fill_non_zero
                                                                       : agg::fill_even_odd);
    d->rasterizer.add_path(flat);
    d->paint(part.fill, part.fill.color, toDevice);
}

void AggBackend::strokePath(const ShapePart &part, const QTransform &toDevice)
{
    const LineStyle &line = part.line;
    d->setPath(part.path);
    agg::trans_affine matrix = affineOf(toDevice);
    // Generic because the two branches below build strokers of different types. AGG takes one cap
    // for both ends, so the start cap decides.
    const auto style = [&](auto &stroke) {
        stroke.line_cap(line.startCap == Qt::FlatCap         ? agg::butt_cap
                            : line.startCap == Qt::SquareCap ? agg::square_cap
                                                             : agg::round_cap);
        stroke.line_join(line.join == Qt::BevelJoin       ? agg::bevel_join
                             : line.join == Qt::RoundJoin ? agg::round_join
                                                          : agg::miter_join);
        stroke.miter_limit(line.miterLimit);
    };
    d->rasterizer.reset();
    // A stroke's outline overlaps itself at joins and crossings; even-odd filling would leave
    // holes there.
    d->rasterizer.filling_rule(agg::fill_non_zero);
    // The path is moved to the device before stroking, so the width of 1 means one device pixel
    // whatever the scale.
    if (isHairline(line, toDevice)) {
        agg::conv_transform<agg::path_storage> moved(d->path, matrix);
        agg::conv_curve<agg::conv_transform<agg::path_storage>> flat(moved);
        agg::conv_stroke<agg::conv_curve<agg::conv_transform<agg::path_storage>>> stroke(flat);
        style(stroke);
        stroke.width(1);
        d->rasterizer.add_path(stroke);
    } else {
        // Stroked in the shape's space, then moved: the width scales with the object.
        const double scale = std::sqrt(std::abs(toDevice.determinant()));
        agg::conv_curve<agg::path_storage> flat(d->path);
        flat.approximation_scale(scale);
        agg::conv_stroke<agg::conv_curve<agg::path_storage>> stroke(flat);
        style(stroke);
        stroke.width(line.width);
        stroke.approximation_scale(scale);
        agg::conv_transform<agg::conv_stroke<agg::conv_curve<agg::path_storage>>> moved(stroke,
                                                                                        matrix);
        d->rasterizer.add_path(moved);
    }
    d->paint(line.hasFill ? line.fill : FillStyle {}, line.color, toDevice);
}
