/*
 * Lets scripts create, copy, remove, reorder, draw on, mask, drag and measure clips by editing the
 * timeline's display lists directly. Clips are addressed by paths of depth keys, and a key is the
 * script's depth plus ClipDisplay::depthOffset. New clips all come through place(), which
 * remembers those whose first frame still has to run; finish() runs them and has to be called once
 * the creating script is over. Removed or replaced objects move to the timeline's m_removed
 * instead of being destroyed, because a running script may still stand in them. Edits that a
 * replay would not reproduce go through changed(). The static helpers near the end carry
 * script-made content across a rebuild of a display list.
 */
#include "movie/render/TimelineClips.h"

#include "movie/render/ButtonInput.h"
#include "movie/render/EditTextBinding.h"
#include "movie/render/ScriptDrawing.h"
#include "movie/render/TimelineStep.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Caps how many timelines finish() may nest while first frames create further clips.
constexpr int maxChain = 64; // as the timeline's walks
// Both bounds are display list keys, not script depths. remove() accepts this range alone, so a
// clip at script depth -1, one key below the first, cannot be removed by a script.
constexpr int firstScriptDepth = ClipDisplay::depthOffset;
constexpr int lastScriptDepth = ClipDisplay::depthOffset + ClipDisplay::highestDepth;

// Takes a depth as scripts count it, before depthOffset is added; negative depths down to
// lowestDepth pass.
bool validDepth(int depth)
{
    return depth >= ClipDisplay::lowestDepth && depth <= ClipDisplay::highestDepth;
}

// Declared ahead because bounds recurse: an object may be a button or sprite whose parts are
// objects again. Results are in the object's own space, and callers apply its matrix.
QRectF objectBounds(CharacterLibrary &library, const DisplayObject &object, int nesting);

// A sprite that is no instance (a button's record) shows what its first frame places.
QRectF firstFrameBounds(CharacterLibrary &library, quint16 id, int nesting)
{
    const TimelineScript *script = library.spriteScript(id);
    if (!script || script->frameCount() == 0 || nesting > MovieTimeline::maxNesting)
        return {};
    // Replays the commands of frame 0 by depth to find what is left standing at its end. A later
    // command at a depth changes just the fields it carries: one that brings a matrix alone moves
    // the character placed there before.
    std::map<int, std::pair<quint16, QTransform>> placed;
    for (const PlaceCommand &command : script->frames.first().commands) {
        if (command.remove) {
            placed.erase(command.depth);
            continue;
        }
        auto &entry = placed[command.depth];
        if (command.characterId)
            entry.first = *command.characterId;
        if (command.matrix)
            entry.second = *command.matrix;
    }
    QRectF bounds;
    for (const auto &[depth, entry] : placed) {
        DisplayObject part;
        part.characterId = entry.first;
        // The part has no sprite state of its own, so a nested sprite is again measured by its
        // first frame. Counting nesting up ends the recursion even when sprites contain each
        // other.
        const QRectF own = entry.first ? objectBounds(library, part, nesting + 1) : QRectF();
        if (!own.isNull())
            bounds |= entry.second.mapRect(own);
    }
    return bounds;
}

QRectF buttonBounds(CharacterLibrary &library, const DisplayObject &object, int nesting)
{
    QRectF bounds;
    const ButtonDefinition *button = library.button(object.characterId);
    if (!button)
        return bounds;
    const quint8 shown = ButtonDefinition::shownRecords(object.buttonState);
    for (const ButtonRecord &record : button->records) {
        // Measures just the records shown in the button's present state, so the bounds can change
        // as the pointer goes over it.
        if (!(record.states & shown))
            continue;
        DisplayObject part;
        part.characterId = record.characterId;
        bounds |= record.matrix.mapRect(objectBounds(library, part, nesting + 1));
    }
    return bounds;
}

QRectF objectBounds(CharacterLibrary &library, const DisplayObject &object, int nesting)
{
    if (nesting > MovieTimeline::maxNesting)
        return {};
    // Live state comes before the library: an instance is measured by what stands on its timeline
    // now, and an edit text by its current layout. The library's definition is the fallback for
    // objects that have neither.
    if (object.sprite)
        return TimelineClips::boundsOf(library, *object.sprite, nesting + 1);
    if (object.textField && object.textField->geometry)
        return object.textField->geometry->bounds;
    switch (library.kind(object.characterId)) {
    case CharacterLibrary::Kind::Shape:
    case CharacterLibrary::Kind::Text:
    case CharacterLibrary::Kind::EditText:
    case CharacterLibrary::Kind::Bitmap:
        if (const ShapeGeometryPtr geometry = library.geometry(object.characterId))
            return geometry->bounds;
        return {};
    case CharacterLibrary::Kind::Morph:
        if (const ShapeGeometryPtr geometry =
                library.morphGeometry(object.characterId, object.ratio))
            return geometry->bounds;
        return {};
    case CharacterLibrary::Kind::Button:
        return buttonBounds(library, object, nesting);
    case CharacterLibrary::Kind::Sprite:
        return firstFrameBounds(library, object.characterId, nesting);
    default:
        return {};
    }
}

// The outline for exact hit tests. Buttons and sprites have no single geometry and yield null.
ShapeGeometryPtr geometryOf(CharacterLibrary &library, const DisplayObject &object)
{
    switch (library.kind(object.characterId)) {
    case CharacterLibrary::Kind::Shape:
    case CharacterLibrary::Kind::Text:
    case CharacterLibrary::Kind::EditText:
    case CharacterLibrary::Kind::Bitmap:
        return library.geometry(object.characterId);
    case CharacterLibrary::Kind::Morph:
        return library.morphGeometry(object.characterId, object.ratio);
    default:
        return nullptr;
    }
}

// Whether the point lies on what the timeline shows; clips in it only when `deep`.
bool hitState(CharacterLibrary &outer, const TimelineState &state, const QTransform &toStage,
              const QPointF &stage, bool deep, int nesting)
{
    CharacterLibrary &library = libraryFor(state, outer); // a loaded movie's
    if (nesting > MovieTimeline::maxNesting)
        return false;
    // The timeline's own drawing is tested first, in the timeline's space, so a hit there spares
    // the walk over the children.
    if (state.drawing && hitGeometry(state.drawing->geometry(), toStage, stage))
        return true;
    for (const auto &[depth, object] : state.objects) {
        // Hidden objects and masks cannot be hit, though boundsOf() does count them.
        if (!object.visible || object.clipDepth > 0)
            continue;
        // Qt maps points as row vectors, so the left factor applies first: the object's matrix,
        // then its parent's way to the stage.
        const QTransform world = object.matrix * toStage;
        if (object.sprite) {
            // With `deep` false a child clip is passed over and only this timeline's own content
            // counts. dropTargetAt() relies on that to tell a clip from the clips inside it.
            if (deep && hitState(library, *object.sprite, world, stage, true, nesting + 1))
                return true;
        } else if (hitGeometry(geometryOf(library, object), world, stage)) {
            return true;
        }
    }
    return false;
}

// True for equal paths too, so a test against a clip covers the clip itself and whatever lies
// inside it.
bool startsWith(const ClipPath &path, const ClipPath &prefix)
{
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

} // namespace

// Keeps references to the timeline and the step, so both must outlive this object.
TimelineClips::TimelineClips(MovieTimeline &timeline, MovieTimeline::Step &step, int nesting)
    : m_timeline(timeline)
    , m_step(step)
    , m_nesting(nesting)
{ }

// Marks the root state as no longer equal to a replay from frame 0, and tells the running step
// that sprites were edited. Each edit of a display list made for a script has to end here.
void TimelineClips::changed()
{
    m_timeline.m_pure = false;
    m_step.touchedSprites = true;
}

// Puts a sprite, or an empty clip when `id` is no sprite, at a script depth of `parent` and
// returns its path. The object is built completely before the list is touched, so a failure leaves
// the present occupant in place. Each success uses one unit of the step's allowance, which bounds
// how many clips a step can make.
std::optional<ClipPath> TimelineClips::place(const ClipPath &parent, quint16 id,
                                             const QString &name, int depth,
                                             const DisplayObject *copyOf)
{
    TimelineState *state = m_timeline.stateAt(parent);
    if (!state || !validDepth(depth) || m_step.allowance <= 0 ||
        parent.size() >= MovieTimeline::maxNesting)
        return std::nullopt;
    DisplayObject object;
    if (copyOf) {
        object.matrix = copyOf->matrix;
        object.colorTransform = copyOf->colorTransform;
        object.visible = copyOf->visible;
        object.blendMode = copyOf->blendMode;
        object.filters = copyOf->filters;
        object.clipActions = copyOf->clipActions; // copies answer the same events
    }
    object.characterId = id;
    object.name = name;
    // This flag keeps the clip when clearTimelineObjects() drops what the tags placed, and lets
    // takeScripted() find it.
    object.scripted = true;
    const bool sprite = m_timeline.libraryOf(*state).kind(id) == CharacterLibrary::Kind::Sprite;
    if (sprite) {
        m_timeline.startSprite(object, *state, m_step, int(parent.size()));
        if (!object.sprite)
            return std::nullopt; // nested too deep
    } else {
        object.sprite = std::make_unique<TimelineState>(); // an empty clip
        object.sprite->frame = 0;
        // An empty clip belongs to its parent's movie, so a later attach() into it looks up that
        // movie's exports.
        object.sprite->movie = state->movie;
    }
    if (copyOf && copyOf->sprite)
        object.sprite->drawing = copyOf->sprite->drawing; // copied when either draws on
    if (object.sprite->drawing)
        object.sprite->drawing->finish();
    --m_step.allowance;
    const int key = depth + ClipDisplay::depthOffset;
    const auto it = state->objects.find(key);
    if (it != state->objects.end()) {
        // The unload is queued and the name taken out of the index while the old object is still
        // whole; the move into m_removed comes after both.
        m_timeline.queueUnload(*state, key, it->second, m_step);
        state->names.remove(key, it->second.name);
        m_timeline.m_removed.push_back(std::move(it->second));
        state->objects.erase(it);
    }
    // The name is indexed before the object is moved from, since afterwards object.name can no
    // longer be relied on.
    state->names.add(key, object.name);
    DisplayObject &placed = state->objects[key] = std::move(object);
    // Records the state's address along with the path. The state sits behind a unique_ptr, so the
    // address still identifies the clip after a depth swap has changed its path.
    if (placed.sprite->firstActionsPending)
        m_created.push_back({placed.sprite.get(), parent + ClipPath {key}});
    changed();
    return parent + ClipPath {key};
}

std::optional<ClipPath> TimelineClips::attach(const ClipPath &parent, const QString &exportName,
                                              const QString &name, int depth)
{
    // Exports of the movie the parent belongs to: a loaded movie attaches its own symbols.
    const TimelineState *state = m_timeline.stateAt(parent);
    if (!state)
        return std::nullopt;
    CharacterLibrary &library = m_timeline.libraryOf(*state);
    // Id 0 means the name is not exported. Other kinds of symbol, such as shapes, are refused as
    // well.
    const quint16 id = library.exportedCharacter(exportName);
    if (!id || library.kind(id) != CharacterLibrary::Kind::Sprite)
        return std::nullopt;
    return place(parent, id, name, depth, nullptr);
}

std::optional<ClipPath> TimelineClips::createEmpty(const ClipPath &parent, const QString &name,
                                                   int depth)
{
    // Character 0 is not a sprite, which sends place() into its branch for empty clips.
    return place(parent, 0, name, depth, nullptr);
}

// Copies look, handlers and drawing into a new clip beside the source. Children, variables and the
// current frame stay behind: a sprite symbol starts afresh through startSprite().
std::optional<ClipPath> TimelineClips::duplicate(const ClipPath &clip, const QString &name,
                                                 int depth)
{
    const DisplayObject *source = clip.isEmpty() ? nullptr : m_timeline.objectAt(clip);
    if (!source || !source->sprite)
        return std::nullopt;
    // The source may stand where the copy goes: its look is taken first.
    DisplayObject look;
    look.characterId = source->characterId;
    look.matrix = source->matrix;
    look.colorTransform = source->colorTransform;
    look.visible = source->visible;
    look.blendMode = source->blendMode;
    look.filters = source->filters;
    look.clipActions = source->clipActions;
    // The temporary state exists only to carry the drawing to place(). The drawing is shared at
    // first, and draw() separates the two when either clip draws again.
    look.sprite = std::make_unique<TimelineState>();
    look.sprite->drawing = source->sprite->drawing;
    const TimelineState *parent = m_timeline.stateAt(clip.mid(0, clip.size() - 1));
    if (!parent || source->sprite->movieRoot)
        return std::nullopt; // a loaded movie is not copied
    // A source made by createEmpty() has no sprite character, so its copy is made as an empty clip
    // too.
    const quint16 id =
        m_timeline.libraryOf(*parent).kind(look.characterId) == CharacterLibrary::Kind::Sprite
        ? look.characterId
        : 0;
    return place(clip.mid(0, clip.size() - 1), id, name, depth, &look);
}

bool TimelineClips::remove(const ClipPath &clip)
{
    if (clip.isEmpty() || clip.last() < firstScriptDepth || clip.last() > lastScriptDepth)
        return false;
    TimelineState *parent = m_timeline.stateAt(clip.mid(0, clip.size() - 1));
    if (!parent)
        return false;
    const auto it = parent->objects.find(clip.last());
    if (it == parent->objects.end() || !it->second.sprite)
        return false;
    // A drag of the clip, or of anything inside it, ends here. The drag holds only a path, so
    // otherwise a clip placed at the same depth later would start following the pointer.
    if (m_timeline.m_drag.active && startsWith(m_timeline.m_drag.clip, clip))
        m_timeline.m_drag.active = false;
    // Kept until the walk is over: the clip may be the one running this script.
    m_timeline.queueUnload(*parent, it->first, it->second, m_step);
    parent->names.remove(it->first, it->second.name);
    m_timeline.m_removed.push_back(std::move(it->second));
    parent->objects.erase(it);
    changed();
    return true;
}

// Moves the clip to another depth of the same parent and returns its new path; the old path no
// longer leads to it. An occupant of any kind takes the vacated depth: with clips at 1 and 5,
// moving the first to 5 puts the other at 1.
std::optional<ClipPath> TimelineClips::swapDepths(const ClipPath &clip, int depth)
{
    if (clip.isEmpty() || !validDepth(depth))
        return std::nullopt;
    const ClipPath parentPath = clip.mid(0, clip.size() - 1);
    TimelineState *parent = m_timeline.stateAt(parentPath);
    if (!parent)
        return std::nullopt;
    const int from = clip.last();
    const int to = depth + ClipDisplay::depthOffset;
    const auto it = parent->objects.find(from);
    if (it == parent->objects.end() || !it->second.sprite)
        return std::nullopt;
    if (from == to)
        return clip;
    // Nodes move whole, so the timelines inside keep their addresses.
    auto moving = parent->objects.extract(from);
    // Both objects become scripted, so the timeline's tags leave them at their new depths.
    moving.mapped().scripted = true;
    parent->names.remove(from, moving.mapped().name);
    if (auto other = parent->objects.extract(to)) {
        // A map key may change only while its node is out of the map, so both nodes are extracted
        // before either goes back in.
        other.key() = from;
        other.mapped().scripted = true;
        parent->names.remove(to, other.mapped().name);
        parent->names.add(from, other.mapped().name);
        parent->objects.insert(std::move(other));
    }
    moving.key() = to;
    parent->names.add(to, moving.mapped().name);
    parent->objects.insert(std::move(moving));
    ClipPath moved = parentPath + ClipPath {to};
    // The drag is stored as a path and has to follow the swap. If it concerns a child x of the
    // moved clip, the new path is `moved` plus x. The two prefixes have equal length and differ in
    // the last key, so at most one matches.
    auto &drag = m_timeline.m_drag;
    if (drag.active && startsWith(drag.clip, clip))
        drag.clip = moved + drag.clip.mid(clip.size());
    else if (drag.active && startsWith(drag.clip, moved))
        drag.clip = clip + drag.clip.mid(moved.size());
    changed();
    return moved;
}

std::optional<int> TimelineClips::depthOf(const ClipPath &clip)
{
    if (!m_timeline.stateAt(clip))
        return std::nullopt;
    // The movie's own timeline has no key in any list and reports the lowest depth.
    return clip.isEmpty() ? ClipDisplay::lowestDepth : clip.last() - ClipDisplay::depthOffset;
}

int TimelineClips::nextHighestDepth(const ClipPath &clip)
{
    const TimelineState *state = m_timeline.stateAt(clip);
    if (!state || state->objects.empty())
        return 0;
    // The list is sorted by depth, so its last key is the highest. With the top object at script
    // depth 4 this gives 5; with only tag-placed objects below zero, say up to -3, the result is
    // raised to 0.
    return std::max(0, state->objects.rbegin()->first - ClipDisplay::depthOffset + 1);
}

std::optional<ClipPath> TimelineClips::instanceAtDepth(const ClipPath &clip, int depth)
{
    const TimelineState *state = m_timeline.stateAt(clip);
    if (!state || !validDepth(depth))
        return std::nullopt;
    const auto it = state->objects.find(depth + ClipDisplay::depthOffset);
    // An occupant that is no clip, such as a shape, counts as nothing here.
    if (it == state->objects.end() || !it->second.sprite)
        return std::nullopt;
    return clip + ClipPath {it->first};
}

// Multiplies the matrices from the outermost clip inwards. With a clip at x 100 inside a parent
// scaled by 2, local x 10 becomes (10 + 100) * 2 = 220. The empty path gives the identity; a path
// that breaks off or does not end at a timeline gives nothing.
std::optional<QTransform> TimelineClips::toStage(MovieTimeline &timeline, const ClipPath &clip)
{
    QTransform transform;
    for (int i = 0; i < clip.size(); ++i) {
        const DisplayObject *object = timeline.objectAt(clip.mid(0, i + 1));
        if (!object)
            return std::nullopt;
        transform = object->matrix * transform;
    }
    if (!timeline.stateAt(clip))
        return std::nullopt;
    return transform;
}

std::optional<QTransform> TimelineClips::toStage(const ClipPath &clip)
{
    return toStage(m_timeline, clip);
}

QRectF TimelineClips::objectBoundsOf(CharacterLibrary &library, const DisplayObject &object,
                                     int nesting)
{
    return objectBounds(library, object, nesting);
}

// Bounds in the timeline's own space, before its instance's matrix. Past the nesting cap the
// result is the drawing alone.
QRectF TimelineClips::boundsOf(CharacterLibrary &outer, const TimelineState &state, int nesting)
{
    CharacterLibrary &library = libraryFor(state, outer);
    QRectF bounds;
    if (state.drawing && state.drawing->geometry())
        bounds = state.drawing->geometry()->bounds;
    if (nesting > MovieTimeline::maxNesting)
        return bounds;
    for (const auto &[depth, object] : state.objects) {
        const QRectF own = objectBounds(library, object, nesting);
        if (!own.isNull())
            bounds |= object.matrix.mapRect(own);
    }
    return bounds;
}

// Completes the drawings touched since the last call, so measuring and hit tests see their
// geometry. The list holds weak pointers, and drawings whose clips are gone are skipped.
void TimelineClips::finishDrawings()
{
    for (const std::weak_ptr<ScriptDrawing> &weak : m_timeline.m_drawn) {
        if (const std::shared_ptr<ScriptDrawing> drawing = weak.lock())
            drawing->finish();
    }
    m_timeline.m_drawn.clear();
}

QRectF TimelineClips::bounds(const ClipPath &clip)
{
    finishDrawings(); // what the script drew so far counts
    const TimelineState *state = m_timeline.stateAt(clip);
    return state ? boundsOf(m_timeline.library(), *state, int(clip.size())) : QRectF();
}

bool TimelineClips::hitsPoint(const ClipPath &clip, const QPointF &stage, bool shape)
{
    const TimelineState *state = m_timeline.stateAt(clip);
    const std::optional<QTransform> transform = toStage(clip);
    if (!state || !transform)
        return false;
    finishDrawings();
    if (shape)
        return hitState(m_timeline.library(), *state, *transform, stage, true, int(clip.size()));
    // The loose test uses the upright box on the stage. A square of 100 turned by 45 degrees is
    // tested as a box about 141 wide, so its empty corners count as hits.
    const QRectF area = transform->mapRect(bounds(clip));
    return !area.isNull() && area.contains(stage);
}

QPointF TimelineClips::pointer()
{
    return m_timeline.m_pointer;
}

void TimelineClips::startDrag(const ClipPath &clip, bool lockCenter, std::optional<QRectF> limits)
{
    const DisplayObject *object = clip.isEmpty() ? nullptr : m_timeline.objectAt(clip);
    const std::optional<QTransform> parent = toStage(clip.mid(0, clip.size() - 1));
    // Dragging maps the pointer into the parent's space, which a parent flattened to zero scale
    // does not allow.
    if (!object || !object->sprite || !parent || !parent->isInvertible())
        return;
    auto &drag = m_timeline.m_drag;
    drag.active = true;
    drag.clip = clip;
    drag.lockCenter = lockCenter;
    // Normalizing puts left before right and top before bottom, which std::clamp in
    // followPointer() requires.
    drag.limits = limits ? std::optional(limits->normalized()) : std::nullopt;
    const QPointF at = parent->inverted().map(m_timeline.m_pointer);
    // Keeps the distance from pointer to origin. With the origin at 300 and the pointer at 260 it
    // is 40, so a pointer at 400 puts the clip at 440.
    drag.grab = QPointF(object->matrix.dx(), object->matrix.dy()) - at;
    drag.dropTarget.clear();
    // Applies the limits and the centre lock at once, without waiting for the pointer to move.
    followPointer(m_timeline);
    changed();
}

void TimelineClips::stopDrag()
{
    auto &drag = m_timeline.m_drag;
    if (!drag.active)
        return;
    // The target is kept after the drag, since property 14 is often read once the clip has been
    // dropped.
    drag.dropTarget = dropTargetAt(m_timeline.m_pointer);
    drag.active = false;
}

void TimelineClips::followPointer(MovieTimeline &timeline)
{
    auto &drag = timeline.m_drag;
    if (!drag.active)
        return;
    DisplayObject *object = drag.clip.isEmpty() ? nullptr : timeline.objectAt(drag.clip);
    const std::optional<QTransform> parent =
        toStage(timeline, drag.clip.mid(0, drag.clip.size() - 1));
    if (!object || !object->sprite || !parent || !parent->isInvertible()) {
        // The clip went or its parent lost its inverse, so the drag is over.
        drag.active = false;
        return;
    }
    QPointF at = parent->inverted().map(timeline.m_pointer);
    if (!drag.lockCenter)
        at += drag.grab;
    // The limits hold for the clip's origin, not for its edges.
    if (drag.limits) {
        at.setX(std::clamp(at.x(), drag.limits->left(), drag.limits->right()));
        at.setY(std::clamp(at.y(), drag.limits->top(), drag.limits->bottom()));
    }
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        return;
    QTransform &m = object->matrix;
    // Replaces only the translation; scale and rotation stay as they were.
    m.setMatrix(m.m11(), m.m12(), 0, m.m21(), m.m22(), 0, at.x(), at.y(), 1);
    timeline.m_pure = false;
}

void MovieTimeline::setPointer(const QPointF &stage)
{
    // A position that is not finite is ignored, and the last good one stays in force.
    if (!std::isfinite(stage.x()) || !std::isfinite(stage.y()))
        return;
    m_pointer = stage;
    TimelineClips::followPointer(*this);
}

QString TimelineClips::dropTargetAt(const QPointF &stage)
{
    // The innermost clip under the point, the dragged one and what it holds left out.
    finishDrawings();
    CharacterLibrary &library = m_timeline.library();
    const ClipPath dragged = m_timeline.m_drag.clip;
    ClipPath found;
    std::function<bool(const TimelineState &, const QTransform &, ClipPath)> search =
        [&](const TimelineState &state, const QTransform &toStage, ClipPath path) {
            if (path.size() > MovieTimeline::maxNesting)
                return false;
            // Runs from the highest depth down, so the topmost clip wins. Children are searched
            // before a clip's own content, which makes the result the innermost hit.
            for (auto it = state.objects.rbegin(); it != state.objects.rend(); ++it) {
                const DisplayObject &object = it->second;
                const ClipPath at = path + ClipPath {it->first};
                // Skipping the dragged clip also skips its subtree, because the search never
                // descends into it.
                if (!object.sprite || !object.visible || object.clipDepth > 0 || at == dragged)
                    continue;
                const QTransform world = object.matrix * toStage;
                if (search(*object.sprite, world, at))
                    return true;
                if (hitState(library, *object.sprite, world, stage, false, int(at.size()))) {
                    found = at;
                    return true;
                }
            }
            return false;
        };
    if (!search(m_timeline.m_root, QTransform(), {}))
        return QString();
    QString path;
    for (int i = 1; i <= found.size(); ++i) {
        const DisplayObject *object = m_timeline.objectAt(found.mid(0, i));
        // Joins the names from the outside in, such as /menu/slot.
        path += QLatin1Char('/') + (object ? object->name : QString());
    }
    return path;
}

void TimelineClips::draw(const ClipPath &clip, const DrawCommand &command)
{
    TimelineState *state = m_timeline.stateAt(clip);
    if (!state)
        return;
    std::shared_ptr<ScriptDrawing> &drawing = state->drawing;
    // A drawing may be shared with kept states and duplicates, so it is copied before the first
    // change. Drawing into the shared one would alter those as well.
    if (!drawing)
        drawing = std::make_shared<ScriptDrawing>();
    else if (drawing.use_count() > 1)
        drawing = std::make_shared<ScriptDrawing>(*drawing); // a kept state or a copy has it
    // Checked before the command is applied, so a run of commands lists the drawing once for
    // finishDrawings().
    if (!drawing->pending())
        m_timeline.m_drawn.push_back(drawing);
    drawing->apply(command);
    changed();
}

void TimelineClips::setMask(const ClipPath &clip, const std::optional<ClipPath> &mask)
{
    DisplayObject *object = clip.isEmpty() ? nullptr : m_timeline.objectAt(clip);
    // No mask clears the present one. A given mask has to exist now, and the movie's own timeline
    // can neither be masked nor serve as a mask.
    if (!object || (mask && (mask->isEmpty() || !m_timeline.objectAt(*mask))))
        return;
    object->scriptMask = mask;
    changed();
}

ScriptValue TimelineClips::property(const ClipPath &clip, int index)
{
    switch (index) {
    case 8:
    case 9: {
        const DisplayObject *object = clip.isEmpty() ? nullptr : m_timeline.objectAt(clip);
        const QRectF own = bounds(clip);
        // Size is measured in the parent's space, so the clip's scale and rotation count. Twips
        // are divided by 20: a box 2000 twips wide reads as 100 pixels.
        const QRectF placed = object ? object->matrix.mapRect(own) : own;
        return (index == 8 ? placed.width() : placed.height()) / 20.0;
    }
    case 14:
        // Only the clip dragged last has a drop target: looked up live during the drag, and as
        // stopDrag() left it afterwards.
        if (m_timeline.m_drag.clip != clip)
            return QString();
        if (m_timeline.m_drag.active)
            return dropTargetAt(m_timeline.m_pointer);
        return m_timeline.m_drag.dropTarget;
    case 20:
    case 21: {
        // The pointer in the clip's own coordinates, which needs the inverse of its way to the
        // stage; without one the answer is 0.
        const std::optional<QTransform> transform = toStage(clip);
        if (!transform || !transform->isInvertible())
            return 0;
        const QPointF local = transform->inverted().map(m_timeline.m_pointer);
        return (index == 20 ? local.x() : local.y()) / 20.0;
    }
    default:
        return ScriptValue();
    }
}

void TimelineClips::setSize(const ClipPath &clip, bool width, double pixels)
{
    DisplayObject *object = clip.isEmpty() ? nullptr : m_timeline.objectAt(clip);
    if (!object || !object->sprite)
        return;
    const QRectF placed = object->matrix.mapRect(bounds(clip));
    const double current = width ? placed.width() : placed.height();
    // An empty extent offers nothing to scale from and would divide by zero.
    if (current <= 0 || pixels < 0)
        return;
    // The factor is relative to the present size: a clip 1000 twips wide asked for 100 pixels,
    // 2000 twips, is scaled by 2.
    const double factor = std::clamp(pixels * 20.0 / current, 0.0, 1e6);
    // Scales the clip along its own axis, where it stands.
    object->matrix = (width ? QTransform::fromScale(factor, 1) : QTransform::fromScale(1, factor)) *
        object->matrix;
    changed();
}

void TimelineClips::setGlobalProperty(int index, const ScriptValue &value)
{
    auto &globals = m_timeline.m_globals;
    // Text that is no number is stored as 0.
    const auto number = [&value]() -> ScriptValue {
        if (value.isNumber() || value.isBoolean())
            return value.number();
        const double n = ScriptConvert::stringToNumber(value.string(), 6);
        return std::isnan(n) ? 0.0 : n;
    };
    switch (index) {
    case 16:
        globals.highQuality = number();
        break;
    case 17:
        globals.focusRect = number();
        break;
    case 18:
        globals.soundBufferTime = number();
        break;
    case 19: {
        const QString quality = value.isString() ? value.string().toUpper() : QString();
        static const QStringList known {QStringLiteral("LOW"), QStringLiteral("MEDIUM"),
                                        QStringLiteral("HIGH"), QStringLiteral("BEST")};
        // Case does not matter, so "high" is stored as HIGH; other words leave the setting
        // unchanged.
        if (known.contains(quality))
            globals.quality = quality;
        break;
    }
    default:
        break;
    }
}

void TimelineClips::finish()
{
    // A clip made by a script runs its first frame once that script is over.
    for (size_t i = 0; i < m_created.size(); ++i) {
        // Looked for where it was made first; one moved since is searched for.
        const TimelineState *created = m_created[i].first;
        std::optional<ClipPath> found = m_created[i].second;
        if (m_timeline.stateAt(*found) != created)
            found = m_timeline.findState(created);
        TimelineState *state = found ? m_timeline.stateAt(*found) : nullptr;
        if (!state || !state->firstActionsPending || m_step.chain.size() >= maxChain)
            continue;
        const ClipPath path = *found;
        // Cleared before the actions run, so nothing reached from them can start this first frame
        // a second time.
        state->firstActionsPending = false;
        // Clips whose first frames make more clips nest here: the chain's cap ends that.
        ChainGuard guard(m_step.chain, state);
        const TimelineScript *script = m_timeline.scriptOf(*state);
        // Run here, not queued: its path is known, and a first frame that makes more clips
        // nests no deeper than the chain allows.
        if (script && state->frame >= 0 && state->frame < script->frameCount())
            m_timeline.runActionsAt(path, script->frames[state->frame].actions, m_step);
        // The first frame's scripts may have removed or moved the clip. Its children's pending
        // actions run only if the same state still stands at this path.
        if (m_timeline.stateAt(path) == state)
            m_timeline.runPendingActions(*state, m_step, int(path.size()));
    }
    m_created.clear();
    finishDrawings();
}

void TimelineClips::clearTimelineObjects(TimelineState &state)
{
    std::erase_if(state.objects, [](const auto &entry) { return !entry.second.scripted; });
    // Many entries went at once, so the name index is dropped instead of being edited for each.
    state.names.invalidate();
}

bool TimelineClips::holdsScriptedObjects(const TimelineState &state)
{
    return state.drawing ||
        std::any_of(state.objects.begin(), state.objects.end(),
                    [](const auto &entry) { return entry.second.scripted; });
}

// Moves the scripted objects out so the list can be rebuilt, for restoreScripted() to put back.
// Variables and drawing are shared with `state`, not taken from it. Whole nodes are moved, so
// pointers to the timelines inside remain valid.
TimelineState TimelineClips::takeScripted(TimelineState &state)
{
    TimelineState kept;
    kept.variables = state.variables;
    kept.drawing = state.drawing;
    for (auto it = state.objects.begin(); it != state.objects.end();) {
        if (it->second.scripted) {
            // The iterator steps on before its node leaves the map, since extraction would
            // invalidate it.
            kept.objects.insert(state.objects.extract(it++));
        } else {
            ++it;
        }
    }
    state.names.invalidate();
    kept.names.invalidate();
    return kept;
}

bool TimelineClips::restoreScripted(TimelineState &state, TimelineState kept)
{
    if (kept.variables)
        state.variables = kept.variables;
    // Asked before the loop below empties the kept list. Variables alone do not count as restored
    // content.
    const bool any = holdsScriptedObjects(kept);
    if (kept.drawing)
        state.drawing = kept.drawing;
    for (auto it = kept.objects.begin(); it != kept.objects.end();) {
        auto node = kept.objects.extract(it++);
        // insert() does not replace an existing key, so what the tags placed at that depth is
        // erased first and the scripted object wins.
        state.objects.erase(node.key());
        state.objects.insert(std::move(node));
    }
    state.names.invalidate();
    return any;
}
