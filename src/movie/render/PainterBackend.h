#pragma once

#include "movie/render/RenderBackend.h"

#include <QHash>
#include <QPainter>

#include <memory>

// The first backend: QPainter on a QImage (premultiplied ARGB).
class PainterBackend : public RenderBackend
{
public:
    PainterBackend();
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

private:
    QBrush brushFor(const QBrush &brush, const FillStyle &style);
    QImage transformedImage(const QImage &image);
    void setSmoothing(bool smooth);

    QImage m_image;
    QImage m_base;
    QRect m_area;
    std::unique_ptr<QPainter> m_painter;
    RenderQuality m_quality = RenderQuality::High;
    double m_stageScale = 1;
    QVector<SwfColorTransform> m_colorStack; // composed; empty = identity
    int m_clipDepth = 0;
    struct ImageKey
    {
        qint64 image;
        SwfColorTransform transform;
        bool operator==(const ImageKey &) const = default;
    };
    friend size_t qHash(const ImageKey &key, size_t seed);
    QHash<ImageKey, QImage> m_tinted; // bitmaps under colour transforms
};
