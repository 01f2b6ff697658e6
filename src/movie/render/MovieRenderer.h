#pragma once

#include "movie/render/RenderBackend.h"
#include "movie/render/Timeline.h"

#include <QByteArray>
#include <QHash>
#include <QRegion>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// Draws a timeline's display list through a RenderBackend, keeping the last frame: only the
// bounds of what moved, appeared, disappeared or changed its look are drawn again. A change of
// size, view, quality or background redraws everything. A large area is split into bands of
// whole rows drawn at once on a thread pool, each band exactly as the whole would be drawn.
//
// A frame can also be drawn off the calling thread: startRender reads the timeline at once and
// draws on the pool from what it took (shared, never changed), so the timeline may move on
// meanwhile. One frame is drawn at a time; the next starts once the last is taken.
class MovieRenderer
{
public:
    explicit MovieRenderer(std::unique_ptr<RenderBackend> backend = {});
    ~MovieRenderer();

    // Stage twips -> device pixels, and the device size.
    void setView(const QTransform &stageToDevice, const QSize &deviceSize);
    const QTransform &view() const { return m_view; }
    void setQuality(RenderQuality quality);
    RenderQuality quality() const { return m_quality; }
    // Off: every frame is drawn whole (for comparisons and measurements).
    void setDirtyRegions(bool enabled) { m_dirtyRegions = enabled; }
    // A level above the movie's own shows what lies below it: no background of its own.
    void setTransparentBackground(bool on) { m_transparent = on; }
    void invalidate() { m_fullRedraw = true; }
    // Threads drawing one frame, the calling one included (1: that one only). The machine's
    // cores by default.
    void setThreadCount(int threads);
    int threadCount() const { return m_threads; }
    bool needsFullRedraw() const { return m_fullRedraw; }

    // Draws the timeline's current frame; returns the region that was drawn again.
    QRegion render(const MovieTimeline &timeline);
    // The frame as last drawn; while one is being drawn off the thread, not to be read.
    QImage image() const;
    RenderBackend &backend();

    // Starts drawing the timeline's current frame on the pool; `drawn` is called on the
    // drawing thread once it is done (not after abandon()).
    void startRender(const MovieTimeline &timeline, std::function<void()> drawn = {});
    bool isRendering() const { return m_job != nullptr; }
    // Waits up to `ms` (-1: for ever) for the frame being drawn; whether it is done.
    bool waitRendered(int ms) const;
    // The frame started, once done: the region drawn again. image() then shows it.
    QRegion takeRendered();
    // How long drawing the last frame taken took, on the drawing side.
    double lastDrawMs() const { return m_lastDrawMs; }
    // Gives up the frame being drawn: it stops before its next shape and its picture is lost,
    // so the next frame is drawn whole, on a new image when the backend can make one.
    void abandon();

    // The transform that shows the whole stage centred in `device` (scale mode show all).
    static QTransform showAll(const QRect &stageTwips, const QSize &device);

private:
    struct Op;
    struct Canvas; // the backend and its bands: what a frame is drawn on
    struct Step; // what the drawing side does, in order
    struct Job; // one frame being drawn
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
    struct Slice; // a 9-slice grid in force for a character's own shapes
    enum class Start { Clear, Base, Over }; // what an area shows before its ops are drawn

    void walkList(const TimelineState &state, const QTransform &toDevice, Walk &walk,
                  const QByteArray &key, int nesting, const Slice *slice = nullptr);
    void walkObject(const DisplayObject &object, const QTransform &toDevice, Walk &walk,
                    const QByteArray &key, int nesting, const Slice *slice = nullptr);
    std::optional<Slice> sliceFor(quint16 id, const QTransform &placement,
                                  const QTransform &toDevice, const QRectF &bounds,
                                  CharacterLibrary &library);
    ShapeGeometryPtr sliced(const ShapeGeometryPtr &geometry, const QTransform &matrix,
                            const Slice &slice);
    void addGeometry(const ShapeGeometryPtr &geometry, const QTransform &toDevice, Walk &walk,
                     const QByteArray &key);
    bool pushScriptMask(const ClipPath &mask, Walk &walk);
    void addDrawing(const TimelineState &state, const QTransform &toDevice, Walk &walk,
                    const QByteArray &key);
    void collectMask(const DisplayObject &object, const QTransform &toDevice, Walk &walk,
                     QVector<ClipShape> *shapes, quint64 *signature, int nesting);
    const TimelineState *staticSprite(quint16 id, CharacterLibrary &library);
    std::shared_ptr<Job> plan(const MovieTimeline &timeline);
    void drawArea(Job &job, const QRect &area, Start start, int first = 0, int last = -1);
    static int boundaryOp(const Walk &walk, int depth);
    void dropBase(Job &job);
    static QVector<QRect> mergeRects(QVector<QRect> rects, const QRect &within);
    static QRegion changedArea(const QVector<QRect> &changed, const QRect &within);
    QRect deviceBounds(const QRectF &local, const QTransform &toDevice, double margin) const;

    std::shared_ptr<Canvas> m_canvas;
    std::shared_ptr<Job> m_job; // the frame being drawn off the thread
    QSize m_canvasSize; // once the steps planned so far are done
    double m_lastDrawMs = 0;
    int m_threads = 1;
    QTransform m_view;
    QSize m_size;
    RenderQuality m_quality = RenderQuality::High;
    QColor m_background;
    bool m_dirtyRegions = true;
    bool m_transparent = false;
    bool m_fullRedraw = true;
    int m_baseDepth = -1; // movie-level depths below this one are in the backend's base layer
    int m_lowestChange = std::numeric_limits<int>::max(); // of the last partial redraw
    CharacterLibraryPtr m_library; // the one the kept frame and static sprites come from
    QHash<QByteArray, Leaf> m_leaves; // what the kept frame shows
    // First frames, for buttons; by library, as loaded movies have their own.
    QHash<std::pair<const CharacterLibrary *, quint16>, std::shared_ptr<TimelineState>>
        m_staticSprites;
    QHash<std::pair<const CharacterLibrary *, quint16>, std::shared_ptr<TimelineState>>
        m_loadedStaticSprites;
    struct SlicedEntry
    {
        ShapeGeometryPtr source; // kept alive, so its address names it
        ShapeGeometryPtr geometry;
    };
    QHash<quint64, SlicedEntry> m_sliced; // shapes under 9-slice grids
};
