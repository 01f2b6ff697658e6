/*
 * Turns the state of a timeline into drawing, repainting where it can only the parts of a frame
 * that changed. plan() walks the display tree into a flat list of operations and a table of
 * leaves, compares that table with the last frame's, and writes the steps a Job will take on the
 * canvas. The Job then runs them, at once in render() or on the thread pool after startRender().
 * Planning updates the renderer's records (leaves, canvas size, base depth) as though the job had
 * already run, so jobs must run in the order planned, and one given up must go through abandon(),
 * which resets them.
 */
#include "movie/render/MovieRenderer.h"

#include "movie/render/EditTextBinding.h"

#include "movie/render/PainterBackend.h"
#include "movie/render/ScalingGrid.h"
#include "movie/render/ScriptDrawing.h"

#include <QElapsedTimer>
#include <QRunnable>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

// Device coordinates are held within plus or minus this before they become ints, so a hugely
// scaled object cannot overflow a QRect or the margins later added to it.
constexpr double coordinateLimit = 1 << 24;
// Smaller areas are drawn on one thread: a band's start-up would cost more than it saves.
constexpr int minBandRows = 16;
// With 32768 pixels to a band, an area of 512 by 100 (51200 pixels) stays in one piece, since
// 51200 / 32768 rounds down to 1.
constexpr qint64 minBandPixels = 32 * 1024;
// A band costs a painter and a thread's wake-up: an area with only a few things to draw in it
// (the movers above a kept base layer) is cut into fewer bands.
constexpr int minBandOps = 4;
constexpr int maxThreads = 64;

// Keys sort in drawing order: high byte first. Scripts' depths reach past 16 bits.
void appendDepth(QByteArray *key, char marker, int depth)
{
    // Flipping the sign bit makes signed depths compare correctly as unsigned bytes: -1 becomes
    // 7fffffff and 1 becomes 80000001, so the negative depth still comes first.
    const quint32 biased = quint32(depth) ^ 0x80000000u;
    key->append(marker);
    for (int shift = 24; shift >= 0; shift -= 8)
        key->append(static_cast<char>((biased >> shift) & 0xff));
}

// The movie-level depth a leaf belongs to.
// Above every depth of the movie's own list.
constexpr int levelDepthBase = 1 << 30;

// Reads back the first depth in a key. Each level of the tree adds five bytes, a marker and four
// of depth, so a leaf at depth 2 inside a clip at depth 5 has a ten-byte key and gives 5 here. The
// root's own drawing is keyed with depth 0, so a change in it counts as below the positive depths.
int topDepth(const QByteArray &key)
{
    if (key.size() < 5)
        return 0;
    quint32 biased = 0;
    for (int i = 1; i <= 4; ++i)
        biased = (biased << 8) | quint8(key[i]);
    return int(biased ^ 0x80000000u);
}

// What a clip's drawing methods drew, beneath its children.
const ShapeGeometryPtr *drawingOf(const TimelineState &state)
{
    // The result points into the state itself, so it holds only while that state lives and its
    // drawing is left alone. Null means nothing was drawn.
    return state.drawing && state.drawing->geometry() ? &state.drawing->geometry() : nullptr;
}

// The largest int, so that std::min replaces it with the first real depth noted, and a frame
// without changes passes the test for lying above the kept base layer.
constexpr int noChange = std::numeric_limits<int>::max();
constexpr int maxLayerReach = 256;
constexpr int maxSlicedShapes =
    512; // shapes kept cut by 9-slice grids // device pixels a layer reaches beyond what it shows

quint64 hashTransform(quint64 seed, const QTransform &t)
{
    return qHashMulti(seed, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
}

bool isFinite(const QTransform &t)
{
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
        std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

} // namespace

// One entry of the flat drawing list. Pushes and pops must pair up in nesting order, because the
// backend is driven straight through the list; which of the fields below are filled depends on the
// kind. Entries refer to each other by index, so nothing may be inserted or removed before an
// entry once its match is set.
struct MovieRenderer::Op
{
    enum class Kind {
        Geometry,
        Bitmap,
        PushClip,
        PopClip,
        PushColor,
        PopColor,
        PushLayer,
        PopLayer
    };
    Kind kind = Kind::Geometry;
    ShapeGeometryPtr geometry;
    QImage image;
    QTransform toDevice;
    QRect bounds;
    QVector<ClipShape> clip;
    SwfColorTransform color;
    bool smooth = true; // bitmaps
    LayerEffect effect; // layers
    int reach = 0; // device pixels the layer's filters reach
    // Lets drawOps() jump over a whole layer when none of it reaches the area being drawn.
    int match = -1; // a push layer's pop

    static Op marker(Kind kind)
    {
        Op op;
        op.kind = kind;
        return op;
    }
};

// The state carried down the tree while one frame is planned. Colour, clip, reach, groups and
// library describe the surroundings of the object being walked, so whoever changes one on the way
// in must put it back on the way out.
struct MovieRenderer::Walk
{
    struct Boundary
    {
        int depth; // a movie-level object
        int op; // where its ops start
        // Cutting the op list here would otherwise leave a PushClip in the first part and its
        // PopClip in the second.
        bool safe; // no mask of a lower depth reaches it
    };
    CharacterLibrary *library; // of the timeline being walked
    QVector<Op> ops;
    QVector<Boundary> boundaries;
    QHash<QByteArray, Leaf> leaves;
    SwfColorTransform color; // composed down the tree
    // A hash rather than the shapes themselves: two leaves with equal values are taken to be
    // masked and filtered alike.
    quint64 clip = 0; // the masks and layer effects in force
    double stageScale = 1;
    int reach = 0; // device pixels the filters in force reach
    int groups = 0; // layers open
    const TimelineState *root = nullptr;
    QTransform rootToDevice;
    QSet<QByteArray> scriptMasks; // keys of the clips scripts made masks: not drawn
};

// What the direct children of a character with a 9-slice grid need: the grid, and the transform
// from that character's space to the device. A shape is cut after its own matrix is applied, so
// its result is drawn with this transform and not with the child's.
struct MovieRenderer::Slice
{
    ScalingGrid grid;
    QTransform toDevice; // of the character whose grid it is
};

// The drawing surface and its helpers for parallel bands. It is shared by the renderer and its
// jobs, so a job given up can go on using the old one while the renderer moves to another.
struct MovieRenderer::Canvas
{
    std::unique_ptr<RenderBackend> backend;
    std::vector<std::unique_ptr<RenderBackend>> bands; // empty when the backend has none
    bool bandsWork = true; // false once the backend gave no band
};

// One instruction to the canvas, run in list order. A Draw covers the ops from first up to but not
// including last; a negative last means up to the end of the list, which is how a step can be
// written before the list is moved into the job.
struct MovieRenderer::Step
{
    enum class Kind { Resize, DropBase, Draw, KeepBase };
    Kind kind = Kind::Draw;
    QRect area; // Resize: the new size
    Start start = Start::Clear;
    int first = 0;
    int last = -1;
};

// Everything a frame's drawing reads is its own or shared and never changed, so it may run
// on while the renderer plans nothing new, or is gone.
struct MovieRenderer::Job
{
    std::shared_ptr<Canvas> canvas;
    QVector<Op> ops;
    QVector<Step> steps;
    QRegion drawn;
    double drawMs = 0;
    RenderQuality quality = RenderQuality::High;
    QColor background;
    double stageScale = 1;
    int threads = 1;
    // Atomic because bands on several threads read it while abandon() sets it. Relaxed reads are
    // enough: it is a mere signal to stop and no other data is handed over through it.
    std::atomic<bool> cancelled {false};

    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false; // under mutex
    std::function<void()> onDrawn; // under mutex

    void run();
    void runSteps();
    void finish();
    void drawArea(const Step &step);
    void drawBand(RenderBackend &backend, const QRect &area, const Step &step) const;
    void drawOps(RenderBackend &backend, const QRect &area, int first, int last) const;
    QVector<QRect> splitRows(const Step &step) const; // fewer bands for fewer ops in the area
};

namespace {

// A band handed to the pool; the drawing thread takes it back to draw itself when no thread
// of the pool has started it.
class BandTask : public QRunnable
{
public:
    explicit BandTask(std::function<void()> draw)
        : m_draw(std::move(draw))
    {
        // drawArea() owns the tasks through unique_ptr, so the pool must not delete them after
        // running them.
        setAutoDelete(false);
    }
    void run() override { m_draw(); }

private:
    std::function<void()> m_draw;
};

} // namespace

// Tells whether a leaf would paint the same pixels as before. Geometry is compared by pointer and
// images by cache key, so an equal shape in a new object counts as changed. Bounds are left out
// because they follow from the fields compared and from the filters, whose hash is part of clip.
bool MovieRenderer::Leaf::sameLook(const Leaf &other) const
{
    return geometry == other.geometry && image == other.image && toDevice == other.toDevice &&
        color == other.color && clip == other.clip;
}

MovieRenderer::MovieRenderer(std::unique_ptr<RenderBackend> backend)
    : m_canvas(std::make_shared<Canvas>())
{
    // Without a backend from the caller, the renderer falls back on the QPainter one, so
    // m_canvas->backend is not null from here on.
    m_canvas->backend = backend ? std::move(backend) : std::make_unique<PainterBackend>();
    setThreadCount(QThread::idealThreadCount());
}

MovieRenderer::~MovieRenderer()
{
    abandon();
}

void MovieRenderer::setThreadCount(int threads)
{
    m_threads = std::clamp(threads, 1, maxThreads);
}

void MovieRenderer::setView(const QTransform &stageToDevice, const QSize &deviceSize)
{
    if (stageToDevice == m_view && deviceSize == m_size)
        return;
    m_view = stageToDevice;
    m_size = deviceSize;
    // A new view moves every leaf, so comparing them one by one would gain nothing.
    m_fullRedraw = true;
}

void MovieRenderer::setQuality(RenderQuality quality)
{
    if (quality == m_quality)
        return;
    m_quality = quality;
    m_fullRedraw = true;
}

// Fits the stage into the device at one scale, centred, with bars on the axis that has room left.
// A stage of 11000 by 8000 twips on 1100 by 400 pixels gets min(0.1, 0.05) = 0.05, is 550 pixels
// wide and starts at x = 275. An empty stage or device gets the plain 20 twips to a pixel.
QTransform MovieRenderer::showAll(const QRect &stageTwips, const QSize &device)
{
    QTransform transform;
    if (stageTwips.width() <= 0 || stageTwips.height() <= 0 || device.isEmpty()) {
        transform.scale(1 / 20.0, 1 / 20.0);
        return transform;
    }
    const double scale = std::min(device.width() / double(stageTwips.width()),
                                  device.height() / double(stageTwips.height()));
    // QTransform applies the call made last to a point first: the stage's origin is moved to zero,
    // then scaled, then centred. Another order would scale the centring offset as well.
    transform.translate((device.width() - stageTwips.width() * scale) / 2,
                        (device.height() - stageTwips.height() * scale) / 2);
    transform.scale(scale, scale);
    transform.translate(-stageTwips.x(), -stageTwips.y());
    return transform;
}

QRect MovieRenderer::deviceBounds(const QRectF &local, const QTransform &toDevice,
                                  double margin) const
{
    // A result that is not finite is answered with a rectangle large enough to count as reaching
    // everywhere, so the object is drawn rather than wrongly culled. Otherwise the margin is added
    // before clamping, and the edges are rounded outwards.
    const QRectF mapped = toDevice.mapRect(local);
    if (!std::isfinite(mapped.left()) || !std::isfinite(mapped.top()) ||
        !std::isfinite(mapped.right()) || !std::isfinite(mapped.bottom()))
        return QRect(-1, -1, int(coordinateLimit), int(coordinateLimit));
    const auto clamp = [](double v) { return std::clamp(v, -coordinateLimit, coordinateLimit); };
    const QRectF clamped(QPointF(clamp(mapped.left() - margin), clamp(mapped.top() - margin)),
                         QPointF(clamp(mapped.right() + margin), clamp(mapped.bottom() + margin)));
    return clamped.toAlignedRect();
}

const TimelineState *MovieRenderer::staticSprite(quint16 id, CharacterLibrary &library)
{
    // A loaded movie's library may go and another come at its address: kept for one walk only.
    auto &cache = &library == m_library.get() ? m_staticSprites : m_loadedStaticSprites;
    // A null state is cached too, so a sprite without a script or frames is looked up once and
    // then answered from the cache. The pointer returned is owned by the cache entry and holds
    // until that cache is cleared.
    const auto cached = cache.constFind({&library, id});
    if (cached != cache.constEnd())
        return cached.value().get();
    std::shared_ptr<TimelineState> state;
    const TimelineScript *script = library.spriteScript(id);
    if (script && script->frameCount() > 0) {
        state = std::make_shared<TimelineState>();
        state->spriteId = id;
        state->frame = 0;
        // Replays the placements of the first frame alone, which is how a sprite with no running
        // instance is shown. Later commands at the same depth modify or remove what earlier ones
        // placed, so their order matters.
        for (const PlaceCommand &command : script->frames.first().commands) {
            if (command.remove) {
                state->objects.erase(command.depth);
                continue;
            }
            // A command without a character can only change an object already at that depth. With
            // none there it is skipped, because operator[] below would create an object out of
            // nothing.
            auto it = state->objects.find(command.depth);
            if (!command.characterId && it == state->objects.end())
                continue;
            DisplayObject &object = state->objects[command.depth];
            if (command.characterId)
                object.characterId = *command.characterId;
            object.applyPlacement(command);
        }
    }
    cache.insert({&library, id}, state);
    return state.get();
}

// Adds a shape twice: as an op to draw and, under its key, as a leaf to compare with the next
// frame. Empty shapes and transforms that are not finite or flatten everything leave neither, so a
// shape that becomes invisible this way is seen as removed and its old place is repainted.
void MovieRenderer::addGeometry(const ShapeGeometryPtr &geometry, const QTransform &toDevice,
                                Walk &walk, const QByteArray &key)
{
    if (!geometry || geometry->isEmpty() || !isFinite(toDevice) || !toDevice.isInvertible())
        return;
    const double axisScale = std::max(std::hypot(toDevice.m11(), toDevice.m12()),
                                      std::hypot(toDevice.m21(), toDevice.m22()));
    // The margin covers paint outside the geometric bounds: two pixels of slack, strokes whose
    // width does not follow the object's transform, and a reach given in local units, scaled by
    // the more stretched axis. Too small a value would leave traces of moved shapes behind.
    const double margin = 2 + geometry->cosmeticMargin * std::max(1.0, walk.stageScale) +
        geometry->oneAxisReach * axisScale;
    Op op;
    op.kind = Op::Kind::Geometry;
    op.geometry = geometry;
    op.toDevice = toDevice;
    op.bounds = deviceBounds(geometry->bounds, toDevice, margin);
    // The leaf's rectangle is wider than the op's by the reach of the filters around it: when a
    // shape under a blur moves, the pixels its blur touches must be repainted too. The op keeps
    // the tight bounds, because drawOps() allows for reach itself.
    walk.leaves.insert(key,
                       Leaf {geometry, 0, toDevice, walk.color, walk.clip,
                             op.bounds.adjusted(-walk.reach, -walk.reach, walk.reach, walk.reach)});
    walk.ops.append(std::move(op));
}

void MovieRenderer::addDrawing(const TimelineState &state, const QTransform &toDevice, Walk &walk,
                               const QByteArray &key)
{
    if (const ShapeGeometryPtr *drawn = drawingOf(state)) {
        QByteArray drawingKey = key;
        appendDepth(&drawingKey, 'a', 0); // 'a' sorts before the children's 'd'
        addGeometry(*drawn, toDevice, walk, drawingKey);
    }
}

// Gathers the fill paths under an object, each with its transform, as the shape of a mask. Strokes
// add nothing to it. The signature takes in character, ratio and transform of each object visited,
// before the early returns, so moving part of a mask changes the clip hash of the leaves beneath
// it and gets them redrawn.
void MovieRenderer::collectMask(const DisplayObject &object, const QTransform &toDevice, Walk &walk,
                                QVector<ClipShape> *shapes, quint64 *signature, int nesting)
{
    *signature = hashTransform(qHashMulti(*signature, object.characterId, object.ratio), toDevice);
    if (nesting > MovieTimeline::maxNesting || !isFinite(toDevice))
        return;
    CharacterLibrary &library = *walk.library;
    ShapeGeometryPtr geometry;
    switch (library.kind(object.characterId)) {
    case CharacterLibrary::Kind::Shape:
    case CharacterLibrary::Kind::Text:
    case CharacterLibrary::Kind::EditText:
    case CharacterLibrary::Kind::Bitmap:
        geometry = library.geometry(object.characterId);
        break;
    case CharacterLibrary::Kind::Morph:
        geometry = library.morphGeometry(object.characterId, object.ratio);
        break;
    case CharacterLibrary::Kind::Sprite: {
        const TimelineState *state =
            object.sprite ? object.sprite.get() : staticSprite(object.characterId, library);
        if (!state)
            return;
        if (const ShapeGeometryPtr *drawn = drawingOf(*state))
            geometry = *drawn;
        // Children that are masks themselves are left out, so they add no area to this mask and do
        // not clip it either.
        for (const auto &[depth, child] : state->objects) {
            if (child.clipDepth == 0)
                collectMask(child, child.matrix * toDevice, walk, shapes, signature, nesting + 1);
        }
        break;
    }
    default:
        if (!object.sprite)
            return;
        // An empty clip made by a script: only what it drew, and its children.
        if (const ShapeGeometryPtr *drawn = drawingOf(*object.sprite))
            geometry = *drawn;
        for (const auto &[depth, child] : object.sprite->objects) {
            if (child.clipDepth == 0)
                collectMask(child, child.matrix * toDevice, walk, shapes, signature, nesting + 1);
        }
        break;
    }
    if (!geometry)
        return;
    for (const ShapePart &part : geometry->parts) {
        if (part.kind == ShapePart::Kind::Fill)
            shapes->append({part.path, toDevice});
    }
}

// Walks one display list in ascending depth, opening and closing depth masks on the way. A mask at
// depth 3 with clipDepth 7 covers the objects at 4 to 7, and is closed when one at 8 comes up or
// the list ends. Ops, clip hash and library are all back to their outer state on return.
void MovieRenderer::walkList(const TimelineState &state, const QTransform &toDevice, Walk &walk,
                             const QByteArray &key, int nesting, const Slice *slice)
{
    struct ActiveMask
    {
        int clipDepth;
        quint64 outerClip;
    };
    QVector<ActiveMask> masks;
    // A movie loaded into a clip shows its own characters.
    CharacterLibrary *outer = walk.library;
    walk.library = &libraryFor(state, *outer);
    const auto closeMask = [&] {
        walk.ops.append(Op::marker(Op::Kind::PopClip));
        walk.clip = masks.last().outerClip;
        masks.removeLast();
    };
    for (const auto &[depth, object] : state.objects) {
        while (!masks.isEmpty() && depth > masks.last().clipDepth)
            closeMask();
        // Taken after ended masks were closed and before the object adds any ops, so the index is
        // a clean place to cut the list. Only the movie's own list does this; nested lists belong
        // to the object that holds them.
        if (nesting == 0)
            walk.boundaries.append({depth, int(walk.ops.size()), masks.isEmpty()});
        const QTransform world = object.matrix * toDevice;
        QByteArray childKey = key;
        appendDepth(&childKey, 'd', depth);
        // Depth masks are handled before the visibility test, so an invisible one still clips. It
        // becomes a PushClip and no leaf: a change to it shows through the clip hash of what it
        // covers.
        if (object.clipDepth > 0) {
            Op op;
            op.kind = Op::Kind::PushClip;
            quint64 signature = 0;
            collectMask(object, world, walk, &op.clip, &signature, nesting);
            masks.append({object.clipDepth, walk.clip});
            walk.clip = qHashMulti(walk.clip, signature, depth);
            walk.ops.append(std::move(op));
            continue;
        }
        if (!walk.scriptMasks.isEmpty() && walk.scriptMasks.contains(childKey))
            continue;
        if (!object.visible)
            continue;
        const quint64 outerClip = walk.clip;
        // The script mask goes inside any depth masks already open and is popped right after the
        // object, so just this object and its children get it.
        const bool masked = object.scriptMask && pushScriptMask(*object.scriptMask, walk);
        walkObject(object, world, walk, childKey, nesting, slice);
        if (masked) {
            walk.ops.append(Op::marker(Op::Kind::PopClip));
            walk.clip = outerClip;
        }
    }
    while (!masks.isEmpty())
        closeMask();
    walk.library = outer;
}

// Finds the clip a script chose as mask by following its path of depths from the root, composing
// the transform on the way, since it may stand anywhere in the tree. Returns true only if it
// pushed a clip, and the caller must then pop it. An empty path, or one that no longer leads to an
// object, leaves the drawing unmasked.
bool MovieRenderer::pushScriptMask(const ClipPath &mask, Walk &walk)
{
    const TimelineState *state = walk.root;
    const DisplayObject *object = nullptr;
    QTransform toDevice = walk.rootToDevice;
    for (int depth : mask) {
        if (!state)
            return false;
        const auto it = state->objects.find(depth);
        if (it == state->objects.end())
            return false; // the mask is gone: drawn unmasked
        object = &it->second;
        toDevice = object->matrix * toDevice;
        state = object->sprite.get();
    }
    if (!object)
        return false;
    Op op;
    op.kind = Op::Kind::PushClip;
    quint64 signature = 0;
    collectMask(*object, toDevice, walk, &op.clip, &signature, 0);
    walk.clip = qHashMulti(walk.clip, signature, 0x5c);
    walk.ops.append(std::move(op));
    return true;
}

// Adds one object and everything under it. The order of nesting is layer outside, colour inside,
// content innermost, and the pops at the end mirror it. The early returns come before the first
// push, so they leave the list balanced; once something is pushed, a case may only break, never
// return.
void MovieRenderer::walkObject(const DisplayObject &object, const QTransform &toDevice, Walk &walk,
                               const QByteArray &key, int nesting, const Slice *slice)
{
    if (nesting > MovieTimeline::maxNesting)
        return;
    // Blend modes and filters draw the object whole on a layer of its own first.
    const BlendMode mode = BlendModes::fromByte(object.blendMode);
    const bool filtered = object.filters && !object.filters->isEmpty();
    if (BlendModes::needsBackdropGroup(mode) && walk.groups == 0)
        return; // alpha and erase act on the layer they are drawn in: without one, nothing
    const bool grouped = mode != BlendMode::Normal || filtered;
    const int layerOp = static_cast<int>(walk.ops.size());
    const quint64 outerClip = walk.clip;
    if (grouped) {
        Op op;
        op.kind = Op::Kind::PushLayer;
        op.effect = {mode, filtered ? object.filters : nullptr, walk.stageScale};
        op.reach = filtered ? Filters::reach(*object.filters, walk.stageScale) : 0;
        // Blend mode and filters go into the clip hash, so a change of either marks each leaf
        // inside as changed although no shape moved.
        walk.clip = qHashMulti(walk.clip, int(mode), filtered ? Filters::hash(*object.filters) : 0);
        walk.reach += op.reach;
        ++walk.groups;
        walk.ops.append(std::move(op));
    }
    const bool tinted = !object.colorTransform.isIdentity();
    const SwfColorTransform outerColor = walk.color;
    if (tinted) {
        Op op;
        op.kind = Op::Kind::PushColor;
        // The op carries the object's own transform alone, for the backend to combine with those
        // already pushed. walk.color holds the combined one, which the leaves need so that a
        // change of tint on a parent shows up in them.
        op.color = object.colorTransform;
        walk.ops.append(std::move(op));
        walk.color = outerColor.combinedWith(object.colorTransform);
    }
    CharacterLibrary &library = *walk.library;
    // A loaded movie's clip shows only its own timeline, whatever its character was.
    const bool loaded = object.sprite && object.sprite->movieRoot;
    // Treating a loaded movie as Missing leads to the branch that draws the clip's timeline, so
    // the character id, which belongs to another library, is not looked up.
    switch (loaded ? CharacterLibrary::Kind::Missing : library.kind(object.characterId)) {
    case CharacterLibrary::Kind::Shape:
        // Under a 9-slice grid the shape is cut into cells in its character's space.
        if (slice)
            addGeometry(sliced(library.geometry(object.characterId), object.matrix, *slice),
                        slice->toDevice, walk, key);
        else
            addGeometry(library.geometry(object.characterId), toDevice, walk, key);
        break;
    case CharacterLibrary::Kind::Text:
        addGeometry(library.geometry(object.characterId), toDevice, walk, key);
        break;
    case CharacterLibrary::Kind::Missing: // fields that scripts made
    case CharacterLibrary::Kind::EditText:
        if (object.sprite) { // an empty clip made by a script
            addDrawing(*object.sprite, toDevice, walk, key);
            walkList(*object.sprite, toDevice, walk, key, nesting + 1);
            break;
        }
        addGeometry(object.textField && object.textField->geometry
                        ? object.textField->geometry
                        : library.geometry(object.characterId),
                    toDevice, walk, key);
        break;
    case CharacterLibrary::Kind::Morph: {
        ShapeGeometryPtr morph = library.morphGeometry(object.characterId, object.ratio);
        if (slice)
            addGeometry(sliced(morph, object.matrix, *slice), slice->toDevice, walk, key);
        else
            addGeometry(morph, toDevice, walk, key);
        break;
    }
    case CharacterLibrary::Kind::Bitmap: {
        const QImage image = library.bitmap(object.characterId);
        // Images are placed in twips, 20 to a pixel, while their own coordinates are pixels. A
        // picture 100 pixels wide spans 2000 twips, which a view of 1/20 brings back to 100 device
        // pixels.
        const QTransform pixels = QTransform::fromScale(20, 20) * toDevice;
        if (image.isNull() || !isFinite(pixels) || !pixels.isInvertible())
            break;
        Op op;
        op.kind = Op::Kind::Bitmap;
        op.image = image;
        op.toDevice = pixels;
        op.bounds = deviceBounds(QRectF(0, 0, image.width(), image.height()), pixels, 2);
        walk.leaves.insert(
            key,
            Leaf {nullptr, image.cacheKey(), pixels, walk.color, walk.clip,
                  op.bounds.adjusted(-walk.reach, -walk.reach, walk.reach, walk.reach)});
        walk.ops.append(std::move(op));
        break;
    }
    case CharacterLibrary::Kind::Video: {
        const VideoStreamDefinition *stream = library.videoStream(object.characterId);
        const QImage image = library.videoPicture(object.characterId, object.ratio);
        if (!stream || image.isNull())
            break;
        library.decodeVideoAhead(object.characterId);
        // The stream fills its own size in pixels, whatever size its pictures come in.
        const QSizeF size = stream->size.isEmpty() ? QSizeF(image.size()) : QSizeF(stream->size);
        // For a stream 320 wide with pictures 160 wide the factor is 20 * 320 / 160 = 40 twips to
        // a picture pixel, so the picture still covers 6400 twips, or 320 pixels.
        const QTransform pixels = QTransform::fromScale(20 * size.width() / image.width(),
                                                        20 * size.height() / image.height()) *
            toDevice;
        if (!isFinite(pixels) || !pixels.isInvertible())
            break;
        Op op;
        op.kind = Op::Kind::Bitmap;
        op.image = image;
        op.toDevice = pixels;
        op.smooth = stream->smoothing;
        op.bounds = deviceBounds(QRectF(0, 0, image.width(), image.height()), pixels, 2);
        walk.leaves.insert(
            key, Leaf {nullptr, image.cacheKey(), pixels, walk.color, walk.clip, op.bounds});
        walk.ops.append(std::move(op));
        break;
    }
    case CharacterLibrary::Kind::Sprite: {
        const TimelineState *state =
            object.sprite ? object.sprite.get() : staticSprite(object.characterId, library);
        if (!state)
            break;
        // A grid needs the joint bounds of the shapes placed directly in the character, in that
        // character's space. It is handed to those children and no deeper: a sprite inside passes
        // on its own grid or none, not the one it was given.
        std::optional<Slice> grid;
        if (library.scalingGrid(object.characterId)) {
            QRectF bounds;
            for (const auto &[depth, child] : state->objects) {
                const CharacterLibrary::Kind kind = library.kind(child.characterId);
                if (kind == CharacterLibrary::Kind::Shape) {
                    if (const ShapeGeometryPtr g = library.geometry(child.characterId))
                        bounds |= child.matrix.mapRect(g->bounds);
                }
            }
            grid = sliceFor(object.characterId, object.matrix, toDevice, bounds, library);
        }
        addDrawing(*state, toDevice, walk, key);
        walkList(*state, toDevice, walk, key, nesting + 1, grid ? &*grid : nullptr);
        break;
    }
    case CharacterLibrary::Kind::Button: {
        const ButtonDefinition *button = library.button(object.characterId);
        if (!button)
            break;
        const quint8 shown = ButtonDefinition::shownRecords(object.buttonState);
        std::optional<Slice> grid;
        if (library.scalingGrid(object.characterId)) {
            QRectF bounds;
            for (const ButtonRecord &record : button->records) {
                if ((record.states & shown) &&
                    library.kind(record.characterId) == CharacterLibrary::Kind::Shape) {
                    if (const ShapeGeometryPtr g = library.geometry(record.characterId))
                        bounds |= record.matrix.mapRect(g->bounds);
                }
            }
            grid = sliceFor(object.characterId, object.matrix, toDevice, bounds, library);
        }
        for (const ButtonRecord &record : button->records) {
            if (!(record.states & shown))
                continue;
            // A button record has no display object of its own, so a temporary one is filled in
            // and walked like any other. The 'b' in its key keeps it apart from list children at
            // the same depth.
            DisplayObject part;
            part.characterId = record.characterId;
            part.colorTransform = record.colorTransform;
            part.blendMode = record.blendMode;
            part.filters = record.filters;
            QByteArray partKey = key;
            appendDepth(&partKey, 'b', record.depth);
            part.matrix = record.matrix;
            walkObject(part, record.matrix * toDevice, walk, partKey, nesting + 1,
                       grid ? &*grid : nullptr);
        }
        break;
    }
    default:
        if (object.sprite) { // an empty clip made by a script
            addDrawing(*object.sprite, toDevice, walk, key);
            walkList(*object.sprite, toDevice, walk, key, nesting + 1);
        }
        break;
    }
    if (tinted) {
        walk.ops.append(Op::marker(Op::Kind::PopColor));
        walk.color = outerColor;
    }
    if (grouped) {
        // This reference points into walk.ops, so the pop must be appended last: growing the list
        // may move it, and push would then dangle.
        Op &push = walk.ops[layerOp];
        QRect bounds;
        // The layer's bounds are known only now that its content has been added. Nested layers
        // count with their own bounds, which already include the reach of their filters; what lies
        // inside them is counted again without harm.
        for (int i = layerOp + 1; i < walk.ops.size(); ++i) {
            const Op::Kind kind = walk.ops[i].kind;
            if (kind == Op::Kind::Geometry || kind == Op::Kind::Bitmap ||
                kind == Op::Kind::PushLayer)
                bounds |= walk.ops[i].bounds;
        }
        push.bounds = bounds.adjusted(-push.reach, -push.reach, push.reach, push.reach);
        // The pop is appended below, so the current size is the index it will get.
        push.match = static_cast<int>(walk.ops.size());
        Op pop;
        pop.kind = Op::Kind::PopLayer;
        pop.effect = push.effect;
        walk.reach -= push.reach;
        --walk.groups;
        walk.clip = outerClip;
        walk.ops.append(std::move(pop));
    }
}

std::optional<MovieRenderer::Slice> MovieRenderer::sliceFor(quint16 id, const QTransform &placement,
                                                            const QTransform &toDevice,
                                                            const QRectF &bounds,
                                                            CharacterLibrary &library)
{
    const std::optional<QRectF> rect = library.scalingGrid(id);
    if (!rect)
        return std::nullopt;
    std::optional<ScalingGrid> grid = ScalingGrid::make(*rect, bounds, placement);
    if (!grid)
        return std::nullopt;
    return Slice {*grid, toDevice};
}

// Cuts a shape by the grid and remembers the result. The cache does more than save work: leaves
// compare geometry by pointer, so the same shape must come back as the same object or it would be
// redrawn each frame. A hit must also match the source geometry, which the entry keeps.
ShapeGeometryPtr MovieRenderer::sliced(const ShapeGeometryPtr &geometry, const QTransform &matrix,
                                       const Slice &slice)
{
    if (!geometry)
        return nullptr;
    const quint64 key =
        slice.grid.hash(qHashMulti(quintptr(geometry.get()), matrix.m11(), matrix.m12(),
                                   matrix.m21(), matrix.m22(), matrix.dx(), matrix.dy()));
    const auto cached = m_sliced.constFind(key);
    if (cached != m_sliced.constEnd() && cached->source == geometry)
        return cached->geometry;
    // Clearing everything at the limit is simple but has a price: shapes cut again get new
    // pointers and count as changed once.
    if (m_sliced.size() >= maxSlicedShapes)
        m_sliced.clear();
    auto result = std::make_shared<ShapeGeometry>(slice.grid.apply(*geometry, matrix));
    m_sliced.insert(key, {geometry, result});
    return result;
}

// Decides what a frame has to draw without drawing it. It picks one of four ways: paint the
// changes over a kept base layer, paint the whole frame while keeping a new base, repaint the
// changed bands from the background up, or repaint everything.
std::shared_ptr<MovieRenderer::Job> MovieRenderer::plan(const MovieTimeline &timeline)
{
    auto job = std::make_shared<Job>();
    if (timeline.libraryPtr() != m_library) {
        m_library = timeline.libraryPtr();
        m_staticSprites.clear();
        m_sliced.clear();
        m_fullRedraw = true;
    }
    const QColor background =
        m_transparent ? QColor(Qt::transparent) : m_library->movie().background;
    if (background != m_background) {
        m_background = background;
        m_fullRedraw = true;
    }
    const QSize size = m_size.isEmpty() ? QSize(1, 1) : m_size;
    if (m_canvasSize != size) {
        // Must be the first step, before anything is drawn or dropped on the canvas. An empty view
        // is given one pixel above, so the canvas has a size at all times.
        job->steps.append({Step::Kind::Resize, QRect(QPoint(0, 0), size)});
        m_canvasSize = size;
        m_fullRedraw = true;
    }

    m_loadedStaticSprites.clear();
    // Filled by position, in the order of Walk's fields, so a field added in the middle of the
    // struct needs its value here too.
    Walk walk {m_library.get(), {}, {}, {}, {}, 0, 1, 0, 0, nullptr, {}, {}};
    // The square root of the determinant is the average scale of the view, and times 20 it becomes
    // device pixels to a stage pixel: a view of 1/20 gives 1, one of 1/10 gives 2.
    walk.stageScale = std::sqrt(std::abs(m_view.determinant())) * 20;
    walk.leaves.reserve(m_leaves.size());
    walk.root = &timeline.root();
    walk.rootToDevice = m_view;
    // Clips that scripts made masks are found first: they may stand below what they mask.
    std::function<void(const TimelineState &, int)> findMasks = [&](const TimelineState &state,
                                                                    int nesting) {
        for (const auto &[depth, object] : state.objects) {
            if (object.scriptMask) {
                // Built exactly as walkList() builds a child's key, one 'd' and depth for each
                // step from the root, so that a plain lookup there finds the mask. Changing one
                // side alone would make masks be drawn as ordinary objects.
                QByteArray maskKey;
                for (int at : *object.scriptMask)
                    appendDepth(&maskKey, 'd', at);
                walk.scriptMasks.insert(maskKey);
            }
            if (object.sprite && nesting < MovieTimeline::maxNesting)
                findMasks(*object.sprite, nesting + 1);
        }
    };
    findMasks(timeline.root(), 0);
    addDrawing(timeline.root(), m_view, walk, QByteArray());
    walkList(timeline.root(), m_view, walk, QByteArray(), 0);
    // Levels above the movie, each as one object above all of the movie's depths.
    for (const auto &[level, state] : timeline.levels()) {
        const int depth = levelDepthBase + level;
        // Each level begins with no mask open, so it can be cut off here. The walk below starts at
        // nesting 1 to keep the level's own children from adding boundaries of their own.
        walk.boundaries.append({depth, int(walk.ops.size()), true});
        QByteArray key;
        appendDepth(&key, 'd', depth);
        addDrawing(state, m_view, walk, key);
        walkList(state, m_view, walk, key, 1);
    }
    job->canvas = m_canvas;
    job->quality = m_quality;
    job->background = m_background;
    job->stageScale = walk.stageScale;
    job->threads = m_threads;

    const QRect full(QPoint(0, 0), size);
    const bool wholeFrame = m_fullRedraw || !m_dirtyRegions;
    if (m_fullRedraw)
        dropBase(*job);
    QVector<QRect> changed;
    int lowestChange = noChange; // the lowest movie-level depth with a change
    if (!wholeFrame) {
        const auto note = [&](const QByteArray &key, const QRect &bounds) {
            changed.append(bounds);
            lowestChange = std::min(lowestChange, topDepth(key));
        };
        for (auto it = walk.leaves.constBegin(); it != walk.leaves.constEnd(); ++it) {
            const auto old = m_leaves.constFind(it.key());
            if (old == m_leaves.constEnd()) {
                note(it.key(), it->bounds);
            } else if (!old->sameLook(*it)) {
                note(it.key(), it->bounds);
                // A leaf that changed needs both places repainted: the new one to show it and the
                // old one to clear it. Leaves that vanished add their old place in the loop below.
                note(it.key(), old->bounds);
            }
        }
        for (auto it = m_leaves.constBegin(); it != m_leaves.constEnd(); ++it) {
            if (!walk.leaves.contains(it.key()))
                note(it.key(), it->bounds);
        }
    }
    // The move must follow both comparisons, which still need the last frame's table. The ops and
    // boundaries in walk stay usable afterwards.
    m_leaves = std::move(walk.leaves);
    m_fullRedraw = false;
    const int previousLowest = m_lowestChange;
    if (!wholeFrame && lowestChange != noChange)
        m_lowestChange = lowestChange;

    // Fast path: everything that changed lies above the kept base layer.
    const int baseOp = m_baseDepth >= 0 ? boundaryOp(walk, m_baseDepth) : -1;
    // A frame with no changes comes through here too when a base is kept: the list of rectangles
    // is empty, so it draws nothing and reports an empty region.
    if (!wholeFrame && baseOp >= 0 && lowestChange >= m_baseDepth) {
        for (const QRect &band : mergeRects(changed, full))
            drawArea(*job, band, Start::Base, baseOp);
        job->drawn = changedArea(changed, full);
        job->ops = std::move(walk.ops);
        return job;
    }
    if (!wholeFrame && lowestChange < m_baseDepth)
        dropBase(*job);

    // Changes kept above one depth two frames running: draw the frame whole once and keep what
    // lies below that depth as the base layer.
    const int keepDepth = wholeFrame ? previousLowest : lowestChange;
    // Example: the lowest change was at depth 5 in the last frame and is at 7 in this one. As 7 >=
    // 5 the scene counts as steady, and what lies below 7 becomes the base. If the next frame
    // changes something at 6, the base is dropped, and as 6 < 7 none is kept that time.
    const bool steady = wholeFrame || (lowestChange != noChange && lowestChange >= previousLowest);
    const int keepOp = m_dirtyRegions && steady && keepDepth != noChange && keepDepth > 0
        ? boundaryOp(walk, keepDepth)
        : -1;
    // An index of 0 would mean there is nothing below to keep, and -1 that a mask spans the cut.
    if (keepOp > 0) {
        drawArea(*job, full, Start::Clear, 0, keepOp);
        // This has to stand between the two draws: the canvas then holds the lower objects alone,
        // and the second draw goes on top without clearing.
        job->steps.append({Step::Kind::KeepBase, {}});
        m_baseDepth = keepDepth;
        drawArea(*job, full, Start::Over, keepOp);
        job->drawn = QRegion(full);
        job->ops = std::move(walk.ops);
        return job;
    }

    // Each band is drawn on its own with a plain rectangular clip: the painter then
    // rasterises every path exactly as a whole redraw does.
    const QVector<QRect> bands = wholeFrame ? QVector<QRect> {full} : mergeRects(changed, full);
    for (const QRect &band : bands)
        drawArea(*job, band, Start::Clear);
    job->drawn = wholeFrame ? QRegion(full) : changedArea(changed, full);
    job->ops = std::move(walk.ops);
    return job;
}

QRegion MovieRenderer::changedArea(const QVector<QRect> &changed, const QRect &within)
{
    // The bands are drawn whole-width, but what lies in them outside these rectangles comes
    // out as it was: only these need showing again.
    QRegion area;
    for (const QRect &rect : changed)
        area += rect & within;
    return area;
}

void MovieRenderer::dropBase(Job &job)
{
    m_baseDepth = -1;
    job.steps.append({Step::Kind::DropBase, {}});
}

void MovieRenderer::drawArea(Job &job, const QRect &area, Start start, int first, int last)
{
    job.steps.append({Step::Kind::Draw, area, start, first, last});
}

// Gives the index of the first op at or above a depth. With objects at 1, 5 and 9, asking for 6
// gives the start of 9. Past the last object it is the end of the list, and where a mask is open
// it is -1, meaning the list cannot be cut there.
int MovieRenderer::boundaryOp(const Walk &walk, int depth)
{
    for (const Walk::Boundary &boundary : walk.boundaries) {
        if (boundary.depth >= depth)
            return boundary.safe ? boundary.op : -1;
    }
    return static_cast<int>(walk.ops.size());
}

// Joins the changed rectangles into bands that do not overlap, so no row is drawn twice. Sorting
// by top first lets one pass suffice, as each band need only be compared with the last one merged.
QVector<QRect> MovieRenderer::mergeRects(QVector<QRect> rects, const QRect &within)
{
    // Whole-width bands: the painter steps gradients and textures along each span from its
    // left end, so a span cut short on the left would come out a little different.
    QVector<QRect> bands;
    for (const QRect &rect : rects) {
        const QRect band = QRect(within.left(), rect.top(), within.width(), rect.height()) & within;
        if (!band.isEmpty())
            bands.append(band);
    }
    std::sort(bands.begin(), bands.end(),
              [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    QVector<QRect> merged;
    qint64 rows = 0;
    for (const QRect &band : bands) {
        if (!merged.isEmpty() && band.top() <= merged.last().bottom() + 1) {
            // The running total of rows drops the old height before the grown one is added. Rows
            // 10 to 19 followed by 20 to 29 touch, become one band, and count 10 - 10 + 20 = 20.
            rows -= merged.last().height();
            merged.last().setBottom(std::max(merged.last().bottom(), band.bottom()));
        } else {
            merged.append(band);
        }
        rows += merged.last().height();
    }
    // Mostly changed: one pass over the whole frame costs less than many passes over bands.
    if (merged.size() > 1 && rows * 2 > within.height())
        return {within};
    return merged;
}

// Draws a frame on the calling thread and returns the region to show again. A frame still running
// is waited for first, because both would draw on the same canvas and planning assumes that the
// earlier frame is complete.
QRegion MovieRenderer::render(const MovieTimeline &timeline)
{
    if (m_job) {
        waitRendered(-1);
        takeRendered();
    }
    const std::shared_ptr<Job> job = plan(timeline);
    job->run();
    m_lastDrawMs = job->drawMs;
    return job->drawn;
}

// Plans on the calling thread, then draws on the pool, so the timeline is no longer read once this
// returns. The callback is called on the pool's thread with the job's mutex held: it should just
// pass the news on, since calling waitRendered() or takeRendered() from inside it would lock the
// same mutex again.
void MovieRenderer::startRender(const MovieTimeline &timeline, std::function<void()> drawn)
{
    if (m_job) {
        waitRendered(-1);
        takeRendered();
    }
    m_job = plan(timeline);
    m_job->onDrawn = std::move(drawn);
    // The task holds its own share of the job, which therefore outlives m_job if the renderer
    // abandons it or is destroyed.
    std::shared_ptr<Job> job = m_job;
    QThreadPool::globalInstance()->start([job] {
        job->run();
        job->finish();
    });
}

// A negative time waits without limit, zero only asks. With no job there is nothing to wait for
// and the answer is true.
bool MovieRenderer::waitRendered(int ms) const
{
    if (!m_job)
        return true;
    std::unique_lock lock(m_job->mutex);
    if (ms < 0) {
        m_job->finishedChanged.wait(lock, [this] { return m_job->finished; });
        return true;
    }
    return m_job->finishedChanged.wait_for(lock, std::chrono::milliseconds(ms),
                                           [this] { return m_job->finished; });
}

// Returns an empty region while the frame is still being drawn, and leaves the job in place. The
// time and region are read after finished was seen under the mutex, so the values written by the
// drawing thread are complete.
QRegion MovieRenderer::takeRendered()
{
    if (!m_job || !waitRendered(0))
        return {};
    const QRegion drawn = m_job->drawn;
    m_lastDrawMs = m_job->drawMs;
    m_job.reset();
    return drawn;
}

// Gives up the frame being drawn. The callback is cleared under the lock that finish() holds while
// calling it, so it has either run by then or never will. If the backend can make a new canvas
// there is no waiting; otherwise the old one is reused, and the job must stop first.
void MovieRenderer::abandon()
{
    if (!m_job)
        return;
    {
        std::lock_guard lock(m_job->mutex);
        m_job->cancelled = true;
        m_job->onDrawn = nullptr;
    }
    std::unique_ptr<RenderBackend> fresh = m_canvas->backend->newCanvas();
    if (fresh) {
        // The old canvas stays with the frame given up until it stops.
        auto canvas = std::make_shared<Canvas>();
        canvas->backend = std::move(fresh);
        m_canvas = std::move(canvas);
    } else {
        waitRendered(-1);
    }
    m_job.reset();
    // The plan had noted its size and base layer as done, but the steps may not have run, or ran
    // on the old canvas. Forgetting them makes the next plan resize and draw from nothing.
    m_canvasSize = QSize();
    m_baseDepth = -1;
    m_fullRedraw = true;
}

QImage MovieRenderer::image() const
{
    return m_canvas->backend->image();
}

RenderBackend &MovieRenderer::backend()
{
    return *m_canvas->backend;
}

// Times the steps on whichever thread runs them. It does not mark the job finished, because
// render() needs no signal; a job on the pool calls finish() after it.
void MovieRenderer::Job::run()
{
    QElapsedTimer clock;
    clock.start();
    runSteps();
    drawMs = clock.nsecsElapsed() / 1e6;
}

void MovieRenderer::Job::runSteps()
{
    RenderBackend &backend = *canvas->backend;
    for (const Step &step : std::as_const(steps)) {
        if (cancelled.load(std::memory_order_relaxed))
            return;
        switch (step.kind) {
        case Step::Kind::Resize:
            backend.resize(step.area.size());
            break;
        case Step::Kind::DropBase:
            backend.dropBase();
            break;
        case Step::Kind::KeepBase:
            backend.keepAsBase();
            break;
        case Step::Kind::Draw:
            drawArea(step);
            break;
        }
    }
}

void MovieRenderer::Job::finish()
{
    std::lock_guard lock(mutex);
    finished = true;
    finishedChanged.notify_all();
    // Under the lock: once abandon() has returned, this is never called.
    if (onDrawn)
        onDrawn();
}

// Cuts an area into rows for parallel drawing, by whichever limit is lowest. For 800 by 600
// pixels, 8 threads and 200 ops in view the limits are 8, 37, 14 and 50, so 8 bands. With 10 ops
// in view the last is 10 / 4 = 2, and two bands are enough.
QVector<QRect> MovieRenderer::Job::splitRows(const Step &step) const
{
    const QRect &area = step.area;
    const int last = step.last < 0 || step.last > ops.size() ? int(ops.size()) : step.last;
    int drawn = 0;
    for (int i = step.first; i < last; ++i) {
        const Op::Kind kind = ops[i].kind;
        if ((kind == Op::Kind::Geometry || kind == Op::Kind::Bitmap ||
             kind == Op::Kind::PushLayer) &&
            ops[i].bounds.intersects(area))
            ++drawn;
    }
    const qint64 pixels = qint64(area.width()) * area.height();
    const int count =
        std::max<int>(1,
                      int(std::min<qint64>({threads, area.height() / minBandRows,
                                            pixels / minBandPixels, drawn / minBandOps})));
    if (count <= 1)
        return {area};
    QVector<QRect> rows;
    int top = area.top();
    for (int i = 0; i < count; ++i) {
        // Working each edge out from the total spreads the rounding and leaves no gap: 100 rows in
        // 3 bands end at 33, 66 and 100. The 64-bit product cannot overflow.
        const int bottom = area.top() + int(qint64(area.height()) * (i + 1) / count);
        rows.append(QRect(area.left(), top, area.width(), bottom - top));
        top = bottom;
    }
    return rows;
}

// Draws one step and returns only when all of its rows are done, so the next step, which may keep
// the result as the base, finds the canvas complete.
void MovieRenderer::Job::drawArea(const Step &step)
{
    RenderBackend &backend = *canvas->backend;
    const QVector<QRect> rows = splitRows(step);
    auto &bands = canvas->bands;
    // Bands are made when first needed and kept for later frames. The first null ends the attempts
    // for good, and this canvas is then drawn through its main backend alone.
    while (threads > 1 && canvas->bandsWork && bands.size() < size_t(rows.size())) {
        bands.push_back(backend.newBand());
        canvas->bandsWork = bands.back() != nullptr;
    }
    if (threads == 1 || !canvas->bandsWork) {
        drawBand(backend, step.area, step);
        return;
    }
    backend.prepareBands();
    // Each band reads the ops and what they share, and writes only its own rows. All run on
    // the pool the painter itself spreads large fills over, even a single band: from inside
    // it the painter fills on the band's own thread, where handing each fill out to the pool
    // and waiting for it costs more than it saves once every core draws a band.
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore done;
    std::vector<std::unique_ptr<BandTask>> tasks;
    for (int i = 0; i < rows.size(); ++i) {
        RenderBackend *band = bands[size_t(i)].get();
        const QRect rect = rows[i];
        tasks.push_back(std::make_unique<BandTask>([=, this, &step, &done] {
            drawBand(*band, rect, step);
            done.release();
        }));
        pool->start(tasks.back().get());
    }
    // A frame drawn on the pool takes back the bands no thread has started: with every
    // thread of the pool waiting on its bands, none would be left to draw them.
    if (pool->contains(QThread::currentThread())) {
        // Goes from the last task back, as the latest queued is the least likely to have started.
        // tryTake() succeeds only for a task still in the queue, so none is run twice, and one run
        // here releases the semaphore like the others.
        for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
            if (pool->tryTake(it->get()))
                (*it)->run();
        }
    }
    // One release is expected from each band. The tasks refer to step and to this semaphore, both
    // of which must outlast them.
    done.acquire(int(rows.size()));
}

// Draws the ops of a step into one rectangle. Clear starts from the background and Base from the
// kept layer; Over does neither, so what is already on the canvas stays beneath.
void MovieRenderer::Job::drawBand(RenderBackend &backend, const QRect &area, const Step &step) const
{
    backend.begin(area, quality, stageScale);
    if (step.start == Start::Clear)
        backend.clear(background);
    else if (step.start == Start::Base)
        backend.restoreBase();
    const int last = step.last < 0 || step.last > ops.size() ? int(ops.size()) : step.last;
    drawOps(backend, area, step.first, last);
    backend.end();
}

// Plays the ops from first up to last into the backend, leaving out drawing that lies outside the
// area. Clip and colour ops are passed on even if nothing near them shows, because their pushes
// and pops must stay paired.
void MovieRenderer::Job::drawOps(RenderBackend &backend, const QRect &area, int first,
                                 int last) const
{
    // Inside a layer with filters, what lies beyond the area up to their reach counts too.
    QVector<QRect> layerAreas;
    for (int i = first; i < last; ++i) {
        // A fill cannot be stopped once begun: a frame given up stops between them.
        if (cancelled.load(std::memory_order_relaxed))
            return;
        const Op &op = ops[i];
        // Inside a layer this refers to an element of layerAreas, so it must not be read after the
        // list has grown or shrunk.
        const QRect &cull = layerAreas.isEmpty() ? area : layerAreas.last();
        switch (op.kind) {
        case Op::Kind::PushLayer: {
            // Content further out than this adds too little to a blur to be worth its cost.
            const int reach = std::min(op.reach, maxLayerReach);
            // A layer needs only what can affect the area: with a reach of 10, content up to 10
            // pixels outside it, and no more than the layer's own bounds. For nested layers the
            // reaches add up, as each starts from the area of the one around it.
            const QRect layer = cull.adjusted(-reach, -reach, reach, reach) & op.bounds;
            if (layer.isEmpty() && op.match > i && op.match < last) {
                // The loop's increment then steps past the pop as well, so the backend sees
                // neither half of the pair. That is why the pop must lie inside the range being
                // drawn.
                i = op.match; // nothing of it shows here
                break;
            }
            layerAreas.append(layer);
            backend.pushLayer(layer);
            break;
        }
        case Op::Kind::PopLayer:
            if (!layerAreas.isEmpty())
                layerAreas.removeLast();
            backend.popLayer(op.effect);
            break;
        case Op::Kind::Geometry:
            if (!cull.intersects(op.bounds))
                break;
            for (const ShapePart &part : op.geometry->parts) {
                if (part.kind == ShapePart::Kind::Fill)
                    backend.fillPath(part, op.toDevice);
                else
                    backend.strokePath(part, op.toDevice);
            }
            break;
        case Op::Kind::Bitmap:
            if (cull.intersects(op.bounds))
                backend.drawBitmap(op.image, op.toDevice, op.smooth);
            break;
        case Op::Kind::PushClip:
            backend.pushClip(op.clip);
            break;
        case Op::Kind::PopClip:
            backend.popClip();
            break;
        case Op::Kind::PushColor:
            backend.pushColorTransform(op.color);
            break;
        case Op::Kind::PopColor:
            backend.popColorTransform();
            break;
        }
    }
}
