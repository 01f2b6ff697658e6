#pragma once

#include "movie/render/RenderBackend.h"

// What the compared backends share: the frame as a premultiplied QImage (the byte order cairo
// and AGG draw in too), its base layer and clearing. They draw fills and strokes only, all the
// compared movies hold: clips, colour transforms, layers and bitmaps are left out.
class ImageBackend : public RenderBackend
{
public:
    void resize(const QSize &size) override;
    QSize size() const override { return m_image.size(); }
    QImage image() const override { return m_image; }

    void clear(const QColor &background) override;
    void restoreBase() override;
    void keepAsBase() override { m_base = m_image.copy(); }
    void dropBase() override { m_base = QImage(); }

    void drawBitmap(const QImage &, const QTransform &, bool) override { }
    void pushClip(const QVector<ClipShape> &) override { }
    void popClip() override { }
    void pushColorTransform(const SwfColorTransform &) override { }
    void popColorTransform() override { }
    void pushLayer(const QRect &) override { }
    void popLayer(const LayerEffect &) override { }

protected:
    // Hairlines (less than a pixel wide once transformed) are drawn one pixel wide.
    static bool isHairline(const LineStyle &line, const QTransform &toDevice);

    QImage m_image;
    QImage m_base;
    QRect m_area;
    RenderQuality m_quality = RenderQuality::High;
};
