/*
 * Paints shapes, lines, bitmaps, clips and layers with QPainter into a premultiplied ARGB image. A
 * frame runs from begin to end: clear or restoreBase sets what the area shows, then the drawing
 * calls go to m_painter, which targets the frame or the innermost open layer. A band has no pixels
 * of its own and writes into its owner's image, so prepareBands must run on the owner before a
 * band begins. Shape paths pass through pathFor first, which hands the painter a private copy, or
 * a thinned one when the edges would cost too much.
 */
#include "movie/render/PainterBackend.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int tintCacheSize = 64;

// The transform works on straight colour, so the pixel is divided by its alpha first and
// multiplied again after: red 64 at alpha 128 is tinted as 127.
QRgb tintPixel(QRgb pixel, const SwfColorTransform &transform)
{
    const int a = qAlpha(pixel);
    // A clear pixel can only become visible when the transform adds alpha.
    if (a == 0 && transform.alphaAdd <= 0)
        return 0;
    // At alpha 0 there is no colour to recover and nothing to divide by, so the tint starts from
    // clear black.
    const QColor straight = a == 0
        ? QColor(0, 0, 0, 0)
        : QColor(qRed(pixel) * 255 / a, qGreen(pixel) * 255 / a, qBlue(pixel) * 255 / a, a);
    const QColor tinted = transform.apply(straight);
    return qPremultiply(tinted.rgba());
}

} // namespace

// The picture's key and all eight terms of the transform are mixed in, so one bitmap shown in
// several tints spreads over the cache.
size_t qHash(const PainterBackend::ImageKey &key, size_t seed)
{
    const SwfColorTransform &t = key.transform;
    return qHashMulti(seed, key.image, t.redMult, t.greenMult, t.blueMult, t.alphaMult, t.redAdd,
                      t.greenAdd, t.blueAdd, t.alphaAdd);
}

PainterBackend::PainterBackend()
    : m_outlines(std::make_shared<StrokeOutlines>())
{ }

// A band gets no stroke outlines of its own; strokePath borrows the owner's. The owner must
// outlive the band.
PainterBackend::PainterBackend(const PainterBackend *owner)
    : m_owner(owner)
{ }

PainterBackend::~PainterBackend()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void PainterBackend::resize(const QSize &size)
{
    // An unchanged size keeps both the picture and the base layer.
    if (size == m_image.size())
        return;
    // An empty size still gets one pixel, as a painter cannot begin on a null image.
    m_image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    m_image.fill(Qt::white);
    m_base = QImage();
}

// Repeating the current setting keeps the outlines gathered so far; switching off lets them go,
// and strokePath then strokes each line anew.
void PainterBackend::setStrokeOutlines(bool enabled)
{
    if (enabled != bool(m_outlines))
        m_outlines = enabled ? std::make_shared<StrokeOutlines>() : nullptr;
}

std::unique_ptr<RenderBackend> PainterBackend::newBand()
{
    return std::make_unique<PainterBackend>(this);
}

// The new canvas takes over the outline setting but neither picture nor stored outlines, and needs
// a resize before its first begin.
std::unique_ptr<RenderBackend> PainterBackend::newCanvas() const
{
    auto canvas = std::make_unique<PainterBackend>();
    canvas->setStrokeOutlines(bool(m_outlines));
    return canvas;
}

void PainterBackend::prepareBands()
{
    // The pointer holds only until the image is replaced or detaches again, so it must be taken
    // anew after a resize.
    m_bandTarget = m_image.bits(); // detaches here, on the owner's thread, if shared
}

// Copies of a QPainterPath share one data block, and Qt fills in cached values there even on const
// calls. Two threads drawing the same shape would both write to it, hence a copy with its own
// block.
QPainterPath PainterBackend::privateCopy(const QPainterPath &path)
{
    QPainterPath copy = path;
    if (copy.elementCount() > 0) {
        // Writing the first point back where it was changes nothing in the outline but forces the
        // split. An empty path has no point to write.
        const QPainterPath::Element first = copy.elementAt(0);
        copy.setElementPositionAt(0, first.x, first.y); // detaches
    }
    return copy;
}

namespace {

// The part of the segment a-b inside `rect`, in length.
double clippedLength(QPointF a, QPointF b, const QRectF &rect)
{
    // The parameter t runs from 0 at a to 1 at b, and each side of the rectangle narrows t0..t1.
    // From (-10, 0) to (10, 0) with a rectangle spanning x 0 to 5 around that line, t0 becomes 0.5
    // and t1 0.75, so 20 * 0.25 = 5.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const auto clip = [&](double p, double q) {
        // The segment runs parallel to this side: it is wholly within or wholly beyond it, and
        // dividing by p is impossible.
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!clip(-dx, a.x() - rect.left()) || !clip(dx, rect.right() - a.x()) ||
        !clip(-dy, a.y() - rect.top()) || !clip(dy, rect.bottom() - a.y()))
        return 0;
    return std::hypot(dx, dy) * (t1 - t0);
}

// What each point costs beside its edge, in pixels of edge.
constexpr double pointWork = 0.25;
// Stroking outlines a line on both sides before filling that.
constexpr double strokeWeight = 2;

} // namespace

// Estimates the cost of a path in device pixels of edge. A small result is a cheap upper bound;
// only a larger one is measured again, counting just what falls inside the frame. Curves are
// measured along their control points, which is never shorter than the curve itself.
double PainterBackend::edgeWork(const QPainterPath &path, const QTransform &toDevice,
                                const QRectF &frame)
{
    const int count = path.elementCount();
    // Quick bound first: the whole outline at the transform's largest stretch.
    double local = 0;
    for (int i = 1; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type != QPainterPath::MoveToElement) {
            const QPainterPath::Element p = path.elementAt(i - 1);
            local += std::hypot(e.x - p.x, e.y - p.y);
        }
    }
    // The root of the summed squares is never below the true largest stretch: scaling by 3 and 4
    // gives 5.
    const double stretch =
        std::sqrt(toDevice.m11() * toDevice.m11() + toDevice.m12() * toDevice.m12() +
                  toDevice.m21() * toDevice.m21() + toDevice.m22() * toDevice.m22());
    const double bound = local * stretch + count * pointWork;
    // Up to a quarter of the cap the bound is good enough: even doubled by strokeWeight it reaches
    // only half the cap.
    if (!std::isfinite(bound) || bound > maxEdgeWork / 4) {
        double work = count * pointWork;
        const QRectF area = frame.adjusted(-1, -1, 1, 1);
        QPointF previous;
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPointF point = toDevice.map(QPointF(e.x, e.y));
            if (e.type != QPainterPath::MoveToElement)
                work += clippedLength(previous, point, area);
            previous = point;
        }
        // Broken coordinates count as the largest work there is, so pathFor thins such a path.
        return std::isfinite(work) ? work : std::numeric_limits<double>::max();
    }
    return bound;
}

// Keeps each outline's start, every step-th end point and the last one, joined by straight lines.
// With step 3 and seven points after the start, points 3, 6 and 7 stay.
QPainterPath PainterBackend::thinned(const QPainterPath &path, int step)
{
    QPainterPath result;
    result.setFillRule(path.fillRule());
    const int count = path.elementCount();
    int start = 0;
    while (start < count) {
        // One outline: a move and what follows it up to the next move.
        int end = start + 1;
        while (end < count && path.elementAt(end).type != QPainterPath::MoveToElement)
            ++end;
        result.moveTo(path.elementAt(start));
        int since = 0;
        for (int i = start + 1; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            // Qt stores a cubic as one CurveToElement and two CurveToDataElements, of which only
            // the last is a point on the curve.
            if (e.type == QPainterPath::CurveToDataElement && i + 1 < end &&
                path.elementAt(i + 1).type == QPainterPath::CurveToDataElement)
                continue; // the second control point of a cubic
            if (e.type == QPainterPath::CurveToElement)
                continue; // the first control point of a cubic
            if (++since >= step || i == end - 1) {
                result.lineTo(e);
                since = 0;
            }
        }
        start = end;
    }
    return result;
}

// The returned reference points into the caller's `copy`, so it is good only until that is reused
// or goes out of scope.
const QPainterPath &PainterBackend::pathFor(const QPainterPath &path, const QTransform &toDevice,
                                            QPainterPath *copy, double weight) const
{
    const QImage &frame = m_owner ? m_owner->m_image : m_image;
    const double work =
        edgeWork(path, toDevice, QRectF(QPointF(0, 0), QSizeF(frame.size()))) * weight;
    // Work of 2.5 times the cap gives step 3. The limit of 1e6 keeps the conversion to int in
    // range, as weighted work may be infinite.
    if (work > maxEdgeWork) {
        // Every band of the frame sees the same work, so all thin the path alike.
        *copy = thinned(path, int(std::min(std::ceil(work / maxEdgeWork), 1e6)));
        return *copy;
    }
    // Also when drawing alone: the frame may be drawn off the thread that reads the shapes.
    *copy = privateCopy(path);
    return *copy;
}

void PainterBackend::begin(const QRect &area, RenderQuality quality, double stageScale)
{
    // This image only wraps the owner's memory. The clip set below is what keeps a band to its own
    // rows, so areas drawn at the same time must not overlap.
    if (m_owner) {
        const QImage &target = m_owner->m_image;
        m_image = QImage(m_owner->m_bandTarget, target.width(), target.height(),
                         target.bytesPerLine(), target.format());
    }
    if (!m_painter)
        m_painter = std::make_unique<QPainter>();
    m_painter->begin(&m_image);
    m_area = area;
    m_quality = quality;
    m_stageScale = stageScale;
    m_colorStack.clear();
    m_clipDepth = 0;
    // QPainter::begin resets the painter's state, so clip, pen and hints are set again for each
    // frame.
    m_painter->setClipRect(area);
    m_painter->setPen(Qt::NoPen);
    m_painter->setRenderHint(QPainter::Antialiasing, quality != RenderQuality::Low);
    setSmoothing(quality == RenderQuality::High);
}

void PainterBackend::clear(const QColor &background)
{
    m_painter->resetTransform();
    // Source mode replaces pixels, alpha included; blending a transparent background over them
    // would leave the old picture standing.
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->fillRect(m_area, background);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PainterBackend::restoreBase()
{
    const QImage &base = baseImage();
    // With no base of this size the area keeps what it showed.
    if (base.size() != m_image.size())
        return;
    m_painter->resetTransform();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->drawImage(m_area.topLeft(), base, m_area);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PainterBackend::keepAsBase()
{
    // A deep copy, because sharing the pixels would make the next write to m_image move it to a
    // new buffer.
    m_base = m_image.copy();
}

void PainterBackend::end()
{
    // Layers go first, since popping one brings back the painter and clip depth below it; the
    // clips left then belong to the frame.
    while (!m_layers.empty())
        popLayer({});
    while (m_clipDepth > 0)
        popClip();
    if (m_painter && m_painter->isActive())
        m_painter->end();
    // A band lets go of the owner's pixels as soon as its frame is over.
    if (m_owner)
        m_image = QImage();
}

void PainterBackend::setSmoothing(bool smooth)
{
    // Smoothing is granted at high quality only, so setSmoothing(true) after a drawing call means
    // back to what the quality allows.
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform,
                             smooth && m_quality == RenderQuality::High);
}

QImage PainterBackend::transformedImage(const QImage &image)
{
    if (m_colorStack.isEmpty() || m_colorStack.last().isIdentity())
        return image;
    // Changing a QImage's pixels changes its cacheKey, so an altered bitmap does not find its old
    // tint.
    const ImageKey key {image.cacheKey(), m_colorStack.last()};
    const auto cached = m_tinted.constFind(key);
    if (cached != m_tinted.constEnd())
        return cached.value();
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tinted.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = 0; x < tinted.width(); ++x)
            line[x] = tintPixel(line[x], key.transform);
    }
    // A full cache is emptied whole. Pictures already handed out stay valid, as QImage counts its
    // users.
    if (m_tinted.size() >= tintCacheSize)
        m_tinted.clear();
    m_tinted.insert(key, tinted);
    return tinted;
}

QBrush PainterBackend::brushFor(const QBrush &brush, const FillStyle &style)
{
    if (m_colorStack.isEmpty() || m_colorStack.last().isIdentity())
        return brush;
    const SwfColorTransform &transform = m_colorStack.last();
    if (const QGradient *gradient = brush.gradient()) {
        QGradient copy = *gradient;
        QGradientStops stops = copy.stops();
        for (auto &stop : stops)
            stop.second = transform.apply(stop.second);
        copy.setStops(stops);
        // A new brush starts without a transform, so the gradient's placement has to be carried
        // over.
        QBrush tinted(copy);
        tinted.setTransform(brush.transform());
        return tinted;
    }
    if (brush.style() == Qt::TexturePattern) {
        QBrush tinted(transformedImage(brush.textureImage()));
        tinted.setTransform(brush.transform());
        return tinted;
    }
    // Building a brush from a colour makes it solid, which would paint where nothing should be.
    if (brush.style() == Qt::NoBrush)
        return brush;
    Q_UNUSED(style);
    return QBrush(transform.apply(brush.color()));
}

void PainterBackend::fillPath(const ShapePart &part, const QTransform &toDevice)
{
    QPainterPath copy;
    const QPainterPath &path = pathFor(part.path, toDevice, &copy);
    const bool bitmap = part.fill.type == FillStyle::Type::Bitmap;
    if (!bitmap) {
        m_painter->setTransform(toDevice);
        m_painter->fillPath(path, brushFor(part.brush, part.fill));
        return;
    }
    setSmoothing(part.fill.smooth);
    if (part.fill.repeat || part.fill.bitmap.isNull()) {
        m_painter->setTransform(toDevice);
        m_painter->fillPath(path, brushFor(part.brush, part.fill));
    } else {
        // A clipped bitmap is drawn once, inside the shape.
        m_painter->save();
        m_painter->setTransform(toDevice);
        m_painter->setClipPath(path, Qt::IntersectClip);
        // The clip was fixed under the shape's transform and stays in place while the bitmap is
        // drawn under its own.
        m_painter->setTransform(part.fill.matrix * toDevice);
        m_painter->drawImage(QPointF(0, 0), transformedImage(part.fill.bitmap));
        m_painter->restore();
    }
    setSmoothing(true);
}

void PainterBackend::strokePath(const ShapePart &part, const QTransform &toDevice)
{
    const LineStyle &line = part.line;
    QPen pen(brushFor(part.brush, line.hasFill ? line.fill : FillStyle {}), line.width,
             Qt::SolidLine, line.startCap, line.join);
    pen.setMiterLimit(line.miterLimit);
    // The mean scale of both axes: 2 by 8 gives 4.
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    if (line.noHScale && line.noVScale) {
        // A cosmetic pen ignores the transform, so its width is given in device pixels: width 40
        // at a stage scale of 1.5 gives 3.
        pen.setCosmetic(true);
        pen.setWidthF(std::max(1.0, line.width / 20.0 * m_stageScale));
    } else if (line.noHScale || line.noVScale) {
        // Thickness follows the object's scale along the one axis that scales: its x axis
        // when only vertical scaling is off, its y axis when only horizontal scaling is.
        const double axis = line.noVScale ? std::hypot(toDevice.m11(), toDevice.m12())
                                          : std::hypot(toDevice.m21(), toDevice.m22());
        pen.setCosmetic(true);
        pen.setWidthF(std::max(1.0, line.width * axis));
    } else if (line.width * scale < 1.0) {
        pen.setCosmetic(true); // hairlines stay one device pixel wide
        pen.setWidthF(1.0);
    }
    QPainterPath copy;
    m_painter->setTransform(toDevice);
    StrokeOutlines *outlines = m_owner ? m_owner->m_outlines.get() : m_outlines.get();
    // A line over the cap is thinned before it is stroked, and its outline is not kept.
    const QImage &frame = m_owner ? m_owner->m_image : m_image;
    const bool heavy =
        edgeWork(part.path, toDevice, QRectF(QPointF(0, 0), QSizeF(frame.size()))) * strokeWeight >
        maxEdgeWork;
    // A cosmetic line's outline depends on the transform, so only pens measured in the shape's own
    // units use stored outlines.
    if (outlines && !pen.isCosmetic() && !heavy) {
        const StrokeOutlines::Outline outline = outlines->outline(part, pen);
        // The stored outline is already an area, so it is filled with the pen's brush and weighed
        // as a plain fill.
        m_painter->fillPath(pathFor(*outline, toDevice, &copy), pen.brush());
        return;
    }
    m_painter->strokePath(pathFor(part.path, toDevice, &copy, strokeWeight), pen);
}

void PainterBackend::drawBitmap(const QImage &image, const QTransform &toDevice, bool smooth)
{
    setSmoothing(smooth);
    m_painter->setTransform(toDevice);
    const QImage picture = transformedImage(image);
    // The hint is asked rather than `smooth`, because the quality may have turned smoothing down.
    if (toDevice.type() == QTransform::TxScale &&
        !m_painter->testRenderHint(QPainter::SmoothPixmapTransform)) {
        // The painter's quick way to scale a picture without smoothing steps down its rows
        // from the top of the clip, so a band would pick other rows than the whole frame; a
        // textured fill picks each pixel's own.
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->fillRect(QRectF(0, 0, picture.width(), picture.height()), QBrush(picture));
        m_painter->restore();
    } else {
        m_painter->drawImage(QPointF(0, 0), picture);
    }
    setSmoothing(true);
}

void PainterBackend::pushClip(const QVector<ClipShape> &shapes)
{
    // Each call saves exactly once, with no shapes too, so each needs its own popClip. An empty
    // list hides everything.
    m_painter->save();
    ++m_clipDepth;
    if (shapes.isEmpty()) {
        m_painter->setTransform(QTransform()); // keeps a layer's window
        m_painter->setClipRect(QRect(), Qt::IntersectClip);
        return;
    }
    QPainterPath copy;
    if (shapes.size() == 1) {
        m_painter->setTransform(shapes.first().toDevice);
        m_painter->setClipPath(pathFor(shapes.first().path, shapes.first().toDevice, &copy),
                               Qt::IntersectClip);
        return;
    }
    // Shapes may each have their own transform, so they are joined in device pixels. United merges
    // overlaps, where simply adding the paths could leave holes under the odd-even rule.
    QPainterPath area;
    for (const ClipShape &shape : shapes)
        area = area.united(shape.toDevice.map(pathFor(shape.path, shape.toDevice, &copy)));
    m_painter->setTransform(QTransform()); // keeps a layer's window
    m_painter->setClipPath(area, Qt::IntersectClip);
}

void PainterBackend::popClip()
{
    // The depth counts the current painter's clips only, so a surplus pop inside a layer cannot
    // undo a clip below it.
    if (m_clipDepth == 0)
        return;
    --m_clipDepth;
    m_painter->restore();
}

void PainterBackend::pushColorTransform(const SwfColorTransform &transform)
{
    // Each entry already holds everything beneath it combined, so the last one is the whole tint
    // in force and popping just drops it.
    m_colorStack.append(m_colorStack.isEmpty() ? transform
                                               : m_colorStack.last().combinedWith(transform));
}

void PainterBackend::popColorTransform()
{
    if (!m_colorStack.isEmpty())
        m_colorStack.removeLast();
}

void PainterBackend::pushLayer(const QRect &bounds)
{
    Layer layer;
    // Invalid bounds become a clear one-pixel layer at the origin, so the matching popLayer still
    // has something to take.
    const QRect area = bounds.isValid() ? bounds : QRect();
    layer.origin = area.topLeft();
    layer.image = QImage(area.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.image.fill(Qt::transparent);
    layer.below = std::move(m_painter);
    layer.clipDepth = m_clipDepth;
    m_layers.push_back(std::move(layer));
    Layer &top = m_layers.back();
    // The painter keeps a pointer to the image, so it is made after the layer has moved into
    // m_layers.
    m_painter = std::make_unique<QPainter>(&top.image);
    // Device coordinates stay as they are: the window maps them onto the layer.
    m_painter->setWindow(QRect(top.origin, top.image.size()));
    // With origin (100, 50), device point (110, 60) lands on layer pixel (10, 10). Window and
    // viewport are equally large, so nothing is scaled.
    m_painter->setViewport(QRect(QPoint(0, 0), top.image.size()));
    m_painter->setPen(Qt::NoPen);
    m_painter->setRenderHint(QPainter::Antialiasing, m_quality != RenderQuality::Low);
    setSmoothing(true);
    // Clips are counted afresh for the layer, while the colour stack carries on into it.
    m_clipDepth = 0;
}

void PainterBackend::popLayer(const LayerEffect &effect)
{
    if (m_layers.empty())
        return;
    while (m_clipDepth > 0)
        popClip();
    // Painting has to finish before the image is moved out of the layer.
    m_painter->end();
    Layer layer = std::move(m_layers.back());
    m_layers.pop_back();
    // The painter and clip depth below come back before composing, so the picture lands in the
    // enclosing layer or the frame.
    m_painter = std::move(layer.below);
    m_clipDepth = layer.clipDepth;
    QImage image = std::move(layer.image);
    // A layer over the limit is shown without its filters. The product is taken in 64 bits, as
    // 50000 by 50000 would overflow an int.
    if (effect.filters && !effect.filters->isEmpty() &&
        qint64(image.width()) * image.height() <= Filters::maxLayerPixels)
        image = Filters::apply(image, *effect.filters, effect.scale);
    BlendModes::compose(*m_painter, target(), targetOrigin(), image, layer.origin, effect.mode,
                        m_area);
}
