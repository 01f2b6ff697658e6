/*
 * Draws filled and stroked paths with cairo into the memory of the shared frame image. begin wraps
 * the pixels in a surface and creates a clipped context, and end flushes and releases both, so
 * each begin needs its end before the next one overwrites the pointers. In between, fillPath and
 * strokePath load the path through setPath, get a colour source from patternFor or build a plain
 * one, and draw. The order inside them matters, because cairo ties points and sources to the
 * matrix in force when they are set.
 */
#include "CairoBackend.h"

#include <cairo.h>

namespace {

// cairo takes the six numbers in the same order as Qt holds them; perspective terms are dropped.
cairo_matrix_t matrixOf(const QTransform &t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    return m;
}

} // namespace

CairoBackend::~CairoBackend()
{
    // Releases a frame that was begun and not ended; after a normal end both pointers are null and
    // this does nothing.
    end();
}

void CairoBackend::begin(const QRect &area, RenderQuality quality, double)
{
    m_area = area;
    m_quality = quality;
    // The surface borrows the image's memory without owning it, so the image must not be replaced
    // until end.
    m_surface =
        cairo_image_surface_create_for_data(m_image.bits(), CAIRO_FORMAT_ARGB32, m_image.width(),
                                            m_image.height(), int(m_image.bytesPerLine()));
    m_cr = cairo_create(m_surface);
    // A new context has the identity matrix, so this rectangle is in device pixels. cairo_clip
    // also clears it from the current path.
    cairo_rectangle(m_cr, area.x(), area.y(), area.width(), area.height());
    cairo_clip(m_cr);
    cairo_set_antialias(
        m_cr, quality == RenderQuality::Low ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
}

void CairoBackend::end()
{
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface) {
        // Finishes any pending drawing, so the pixels are complete when Qt reads the image.
        cairo_surface_flush(m_surface);
        cairo_surface_destroy(m_surface);
    }
    m_cr = nullptr;
    m_surface = nullptr;
}

void CairoBackend::setPath(const QPainterPath &path, const QTransform &toDevice)
{
    const cairo_matrix_t matrix = matrixOf(toDevice);
    // cairo transforms each point as it is added, so the matrix has to be set before the path is
    // built.
    cairo_set_matrix(m_cr, &matrix);
    cairo_new_path(m_cr);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            cairo_move_to(m_cr, e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            cairo_line_to(m_cr, e.x, e.y);
            break;
        // One cubic curve takes three Qt elements, so the two data elements are read here and
        // skipped.
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element to = path.elementAt(i + 2);
            cairo_curve_to(m_cr, e.x, e.y, c2.x, c2.y, to.x, to.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

// Returns a new pattern that the caller has to destroy. Fills other than gradients, including a
// bitmap fill on a line, become the solid colour.
cairo_pattern_t *CairoBackend::patternFor(const FillStyle &fill, const QColor &solid) const
{
    constexpr double half = 16384;
    cairo_pattern_t *pattern = nullptr;
    switch (fill.type) {
    case FillStyle::Type::LinearGradient:
        pattern = cairo_pattern_create_linear(-half, 0, half, 0);
        break;
    case FillStyle::Type::RadialGradient:
    case FillStyle::Type::FocalGradient:
        // The inner circle has radius 0 and sits at the focus, which is held just inside the outer
        // circle; a plain radial gradient has it at the centre.
        pattern =
            cairo_pattern_create_radial(fill.type == FillStyle::Type::FocalGradient
                                            ? std::clamp(fill.focalPoint, -0.998, 0.998) * half
                                            : 0,
                                        0, 0, 0, 0, half);
        break;
    default:
        return cairo_pattern_create_rgba(solid.redF(), solid.greenF(), solid.blueF(),
                                         solid.alphaF());
    }
    for (const QGradientStop &stop : fill.effectiveStops())
        cairo_pattern_add_color_stop_rgba(pattern, stop.first, stop.second.redF(),
                                          stop.second.greenF(), stop.second.blueF(),
                                          stop.second.alphaF());
    cairo_pattern_set_extend(pattern,
                             fill.spread == QGradient::ReflectSpread      ? CAIRO_EXTEND_REFLECT
                                 : fill.spread == QGradient::RepeatSpread ? CAIRO_EXTEND_REPEAT
                                                                          : CAIRO_EXTEND_PAD);
    bool invertible = false;
    // A pattern's matrix leads from the shape's space to the gradient's, the opposite of
    // fill.matrix. Qt returns the identity if there is no inverse.
    const cairo_matrix_t inverse = matrixOf(fill.matrix.inverted(&invertible));
    cairo_pattern_set_matrix(pattern, &inverse);
    return pattern;
}

void CairoBackend::fillPath(const ShapePart &part, const QTransform &toDevice)
{
    if (part.fill.type == FillStyle::Type::Bitmap)
        return;
    setPath(part.path, toDevice);
    cairo_set_fill_rule(m_cr,
                        part.path.fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                                                : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_pattern_t *pattern = patternFor(part.fill, part.fill.color);
    // This fixes the pattern to the current matrix, so it must follow setPath. The context holds
    // its own reference, so the pattern can be released after drawing.
    cairo_set_source(m_cr, pattern);
    cairo_fill(m_cr);
    cairo_pattern_destroy(pattern);
}

void CairoBackend::strokePath(const ShapePart &part, const QTransform &toDevice)
{
    const LineStyle &line = part.line;
    setPath(part.path, toDevice);
    const QColor &c = line.color;
    cairo_pattern_t *pattern = line.hasFill
        ? patternFor(line.fill, c)
        : cairo_pattern_create_rgba(c.redF(), c.greenF(), c.blueF(), c.alphaF());
    cairo_set_source(m_cr, pattern);
    cairo_set_line_cap(m_cr,
                       line.startCap == Qt::FlatCap         ? CAIRO_LINE_CAP_BUTT
                           : line.startCap == Qt::SquareCap ? CAIRO_LINE_CAP_SQUARE
                                                            : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr,
                        line.join == Qt::BevelJoin       ? CAIRO_LINE_JOIN_BEVEL
                            : line.join == Qt::RoundJoin ? CAIRO_LINE_JOIN_ROUND
                                                         : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(m_cr, line.miterLimit);
    if (isHairline(line, toDevice)) {
        // Only the pen changes: the source was set under the shape's matrix and keeps it, so a
        // gradient stays in place.
        cairo_identity_matrix(m_cr); // the width in device pixels; the path stays as built
        cairo_set_line_width(m_cr, 1);
    } else {
        // Here the width is in shape units and scales with the matrix: 40 at a scale of 0.05 is
        // drawn 2 pixels wide.
        cairo_set_line_width(m_cr, line.width);
    }
    cairo_stroke(m_cr);
    cairo_pattern_destroy(pattern);
}
