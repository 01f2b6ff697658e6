#pragma once

#include "movie/SwfStream.h"
#include "movie/render/BlendModes.h"
#include "movie/render/Filters.h"
#include "movie/render/ShapeGeometry.h"

#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>
#include <QVector>

#include <memory>

enum class RenderQuality {
    High, // antialiased, smoothed bitmaps
    Medium, // antialiased
    Low, // neither
};

// A shape that masks what follows, in its own space with the transform to the device.
struct ClipShape
{
    QPainterPath path;
    QTransform toDevice;
};

// What a group drawn on a layer of its own does when it is put onto what lies below.
struct LayerEffect
{
    BlendMode mode = BlendMode::Normal;
    FilterListPtr filters; // null: none
    double scale = 1; // device pixels per stage pixel, for the filters
};

// What the display list needs from whatever paints the pixels. Transforms map twips to device
// pixels. Clips and colour transforms nest: each push is matched by a pop.
class RenderBackend
{
public:
    virtual ~RenderBackend() = default;

    virtual void resize(const QSize &size) = 0;
    virtual QSize size() const = 0;
    // The frame as drawn so far; kept between frames.
    virtual QImage image() const = 0;

    // Starts drawing: only `area` is drawn to. `stageScale` is device pixels per stage pixel
    // (for strokes that do not scale).
    virtual void begin(const QRect &area, RenderQuality quality, double stageScale) = 0;
    virtual void end() = 0;
    // Between begin and end: the area becomes `background`, or what the base layer holds.
    virtual void clear(const QColor &background) = 0;
    virtual void restoreBase() = 0;
    // Outside begin/end: the image as it stands becomes the base layer (the still lower part
    // of the frame, so that a redraw above it need not draw what lies below).
    virtual void keepAsBase() = 0;
    virtual void dropBase() = 0;

    virtual void fillPath(const ShapePart &part, const QTransform &toDevice) = 0;
    virtual void strokePath(const ShapePart &part, const QTransform &toDevice) = 0;
    virtual void drawBitmap(const QImage &image, const QTransform &toDevice, bool smooth) = 0;

    // Intersects the clip with the union of the shapes' fill areas.
    virtual void pushClip(const QVector<ClipShape> &shapes) = 0;
    virtual void popClip() = 0;
    // Applies `transform` (after any already pushed) to every colour drawn until the pop.
    virtual void pushColorTransform(const SwfColorTransform &transform) = 0;
    virtual void popColorTransform() = 0;
    // Draws what follows, up to the matching pop, on a transparent layer covering `bounds`
    // (device pixels); the pop runs the effect's filters over the layer and blends it onto
    // what lies below, through the clip in force at the push.
    virtual void pushLayer(const QRect &bounds) = 0;
    virtual void popLayer(const LayerEffect &effect) = 0;

    // Drawing a frame on several threads at once: a band backend draws into this backend's
    // image (and restores from its base layer), each band on its own thread and in its own
    // area of whole rows, between begin and end as above. Null when this backend cannot.
    virtual std::unique_ptr<RenderBackend> newBand() { return {}; }
    // A backend of the same kind with nothing drawn yet, for a frame drawn from scratch while
    // this one may still be drawn on elsewhere. Null when this backend cannot make one.
    virtual std::unique_ptr<RenderBackend> newCanvas() const { return {}; }
    // On this backend's thread, before its bands begin: the image is made ready to be drawn
    // in place, and stays so until this backend is called again.
    virtual void prepareBands() { }
};
