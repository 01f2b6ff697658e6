#pragma once

#include "movie/render/RenderBackend.h"
#include "movie/render/StrokeOutlines.h"

#include <QHash>
#include <QPainter>

#include <deque>
#include <memory>

// The first backend: QPainter on a QImage (premultiplied ARGB). Its bands paint the same
// image through painters of their own. Every path is drawn from a copy of its own (a path
// caches what the painter derives from it on first use, so one shared by threads would be
// written at once): the frame and its bands may be drawn off the thread that reads the shapes.
// Strokes are filled from outlines stroked once (StrokeOutlines), which the bands share.
class PainterBackend : public RenderBackend
{
public:
    PainterBackend();
    explicit PainterBackend(const PainterBackend *owner); // a band of owner
    ~PainterBackend() override;

    void resize(const QSize &size) override;
    QSize size() const override { return m_image.size(); }
    QImage image() const override { return m_image; }

    void begin(const QRect &area, RenderQuality quality, double stageScale) override;
    void end() override;
    void clear(const QColor &background) override;
    void restoreBase() override;
    void keepAsBase() override;
    void dropBase() override { m_base = QImage(); }

    void fillPath(const ShapePart &part, const QTransform &toDevice) override;
    void strokePath(const ShapePart &part, const QTransform &toDevice) override;
    void drawBitmap(const QImage &image, const QTransform &toDevice, bool smooth) override;

    void pushClip(const QVector<ClipShape> &shapes) override;
    void popClip() override;
    void pushColorTransform(const SwfColorTransform &transform) override;
    void popColorTransform() override;
    void pushLayer(const QRect &bounds) override;
    void popLayer(const LayerEffect &effect) override;

    std::unique_ptr<RenderBackend> newBand() override;
    std::unique_ptr<RenderBackend> newCanvas() const override;
    void prepareBands() override;

    // Strokes whose width scales are filled from outlines kept between frames (on by default;
    // off strokes every time, for comparisons). Its bands share the owner's outlines.
    void setStrokeOutlines(bool enabled);
    const StrokeOutlines *strokeOutlines() const { return m_outlines.get(); }

    // A copy that shares nothing with `path`: what a band draws.
    static QPainterPath privateCopy(const QPainterPath &path);

    // A fill costs the painter up to a few microseconds per device pixel of edge (most where
    // edges cross all over the picture), and cannot be stopped once begun. A path with more
    // edge work than this, within the picture, is drawn with fewer points.
    static constexpr double maxEdgeWork = 250000;
    // Device pixels of edge within `frame` (control polygons for curves), plus a little for
    // every point.
    static double edgeWork(const QPainterPath &path, const QTransform &toDevice,
                           const QRectF &frame);
    // The path keeping every `step`-th point of each outline (its first and last always),
    // with curves as straight lines.
    static QPainterPath thinned(const QPainterPath &path, int step);

private:
    // What is drawn for `path`: a private copy, thinned when its edge work (times `weight`,
    // for strokes) is over the cap.
    const QPainterPath &pathFor(const QPainterPath &path, const QTransform &toDevice,
                                QPainterPath *copy, double weight = 1) const;
    const QImage &baseImage() const { return m_owner ? m_owner->m_base : m_base; }
    QBrush brushFor(const QBrush &brush, const FillStyle &style);
    QImage transformedImage(const QImage &image);
    void setSmoothing(bool smooth);

    const PainterBackend *m_owner = nullptr; // set on a band
    std::shared_ptr<StrokeOutlines> m_outlines; // the owner's; null when off
    uchar *m_bandTarget = nullptr; // the owner's pixels, fixed by prepareBands
    QImage m_image; // a band's: a view of the owner's pixels while begun
    QImage m_base;
    QRect m_area;
    std::unique_ptr<QPainter> m_painter;
    RenderQuality m_quality = RenderQuality::High;
    double m_stageScale = 1;
    QVector<SwfColorTransform> m_colorStack; // composed; empty = identity
    int m_clipDepth = 0;
    // Layers being drawn: m_painter paints the top one; each entry keeps what lies below.
    struct Layer
    {
        QImage image;
        QPoint origin; // device pixels
        std::unique_ptr<QPainter> below; // the painter of the layer (or image) beneath
        int clipDepth = 0; // of the painter beneath
    };
    std::deque<Layer> m_layers; // a deque: painters hold the addresses of the images
    QImage &target() { return m_layers.empty() ? m_image : m_layers.back().image; }
    QPoint targetOrigin() const { return m_layers.empty() ? QPoint() : m_layers.back().origin; }
    struct ImageKey
    {
        qint64 image;
        SwfColorTransform transform;
        bool operator==(const ImageKey &) const = default;
    };
    friend size_t qHash(const ImageKey &key, size_t seed);
    QHash<ImageKey, QImage> m_tinted; // bitmaps under colour transforms
};
