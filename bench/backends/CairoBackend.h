/*
 * Declares a backend that owns a cairo surface and context from begin to end.
 */
#pragma once

#include "ImageBackend.h"

// Repeats cairo's own type names, so including this needs no cairo.h; the struct tags have to
// match cairo's.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

// cairo's image surface drawing straight into the frame.
class CairoBackend : public ImageBackend
{
public:
    ~CairoBackend() override;

    void begin(const QRect &area, RenderQuality quality, double stageScale) override;
    void end() override;
    void fillPath(const ShapePart &part, const QTransform &toDevice) override;
    void strokePath(const ShapePart &part, const QTransform &toDevice) override;

private:
    void setPath(const QPainterPath &path, const QTransform &toDevice);
    cairo_pattern_t *patternFor(const FillStyle &fill, const QColor &solid) const;

    // Both are null before the first begin and after end.
    cairo_surface_t *m_surface = nullptr;
    cairo_t *m_cr = nullptr;
};
