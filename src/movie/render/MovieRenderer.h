#pragma once

#include "movie/render/RenderBackend.h"
#include "movie/render/Timeline.h"

#include <QByteArray>
#include <QHash>
#include <QRegion>

#include <limits>
#include <memory>

// Draws a timeline's display list through a RenderBackend, keeping the last frame: only the
// bounds of what moved, appeared, disappeared or changed its look are drawn again. A change of
// size, view, quality or background redraws everything.
class MovieRenderer
{
public:
    explicit MovieRenderer(std::unique_ptr<RenderBackend> backend = {});
    ~MovieRenderer();

    // Stage twips -> device pixels, and the device size.
    void setView(const QTransform &stageToDevice, const QSize &deviceSize);
    void setQuality(RenderQuality quality);
    RenderQuality quality() const { return m_quality; }
    // Off: every frame is drawn whole (for comparisons and measurements).
    void setDirtyRegions(bool enabled) { m_dirtyRegions = enabled; }
    void invalidate() { m_fullRedraw = true; }
    bool needsFullRedraw() const { return m_fullRedraw; }

    // Draws the timeline's current frame; returns the region that was drawn again.
    QRegion render(const MovieTimeline &timeline);
    QImage image() const { return m_backend->image(); }
    RenderBackend &backend() { return *m_backend; }

    // The transform that shows the whole stage centred in `device` (scale mode show all).
    static QTransform showAll(const QRect &stageTwips, const QSize &device);

private:
    struct Op;
    struct Leaf
    {
        ShapeGeometryPtr geometry;
        qint64 image = 0;
        QTransform toDevice;
        SwfColorTransform color;
        quint64 clip = 0;
        QRect bounds;
        bool sameLook(const Leaf &other) const;
    };
    struct Walk;

    void walkList(const TimelineState &state, const QTransform &toDevice, Walk &walk,
                  const QByteArray &key, int nesting);
    void walkObject(const DisplayObject &object, const QTransform &toDevice, Walk &walk,
                    const QByteArray &key, int nesting);
    void addGeometry(const ShapeGeometryPtr &geometry, const QTransform &toDevice, Walk &walk,
                     const QByteArray &key);
    void collectMask(const DisplayObject &object, const QTransform &toDevice, Walk &walk,
                     QVector<ClipShape> *shapes, quint64 *signature, int nesting);
    const TimelineState *staticSprite(quint16 id, CharacterLibrary &library);
    void drawOps(const QVector<Op> &ops, const QRect &area, int first = 0, int last = -1);
    static int boundaryOp(const Walk &walk, int depth);
    void dropBase();
    static QVector<QRect> mergeRects(QVector<QRect> rects, const QRect &within);
    QRect deviceBounds(const QRectF &local, const QTransform &toDevice, double margin) const;

    std::unique_ptr<RenderBackend> m_backend;
    QTransform m_view;
    QSize m_size;
    RenderQuality m_quality = RenderQuality::High;
    QColor m_background;
    bool m_dirtyRegions = true;
    bool m_fullRedraw = true;
    int m_baseDepth = -1; // movie-level depths below this one are in the backend's base layer
    int m_lowestChange = std::numeric_limits<int>::max(); // of the last partial redraw
    CharacterLibraryPtr m_library; // the one the kept frame and static sprites come from
    QHash<QByteArray, Leaf> m_leaves; // what the kept frame shows
    QHash<quint16, std::shared_ptr<TimelineState>> m_staticSprites; // first frames, for buttons
};
