/*
 * Plays a movie's display lists. Stepping a timeline applies the entered frame's place commands to
 * its objects by depth, then ticks the sprites inside it. Frame actions, init code, load and
 * unload events met on the way are queued in a Step, and runQueued runs them once the lists have
 * changed. Scripts reach back through ScriptBridge, which edits the same lists but only records
 * what they ask of the main timeline, in the FrameActions handed to the caller. m_pure tells
 * whether the main list still equals a plain replay, which snapshots and seeking rely on. Since a
 * script may remove a sprite, queued work finds its timeline again by address before it runs.
 */
#include "movie/render/Timeline.h"

#include "movie/render/EditTextBinding.h"
#include "movie/render/TimelineClips.h"
#include "movie/render/TimelineStep.h"

#include "movie/script/ActionInterpreter.h"
#include "movie/script/ScriptInput.h"
#include "movie/script/ScriptLoading.h"
#include "movie/script/ScriptSound.h"
#include "platform/PlatformServices.h"
#include "platform/TimeSource.h"

#include <cmath>

#include <algorithm>
#include <deque>

DisplayObject::DisplayObject() = default;
// Destroying the sprite's unique_ptr needs TimelineState as a complete type, which it is here.
DisplayObject::~DisplayObject() = default;
DisplayObject::DisplayObject(DisplayObject &&) noexcept = default;
DisplayObject &DisplayObject::operator=(DisplayObject &&) noexcept = default;

// Sprite and text field are cloned, so a snapshot of the main timeline does not change while the
// live list plays on. The variables pointer is copied as it is: copy and original share one script
// object. The members are listed by hand, so a new one that is left out here falls back to its
// default in each copy.
DisplayObject::DisplayObject(const DisplayObject &other)
    : characterId(other.characterId)
    , matrix(other.matrix)
    , colorTransform(other.colorTransform)
    , ratio(other.ratio)
    , name(other.name)
    , clipDepth(other.clipDepth)
    , visible(other.visible)
    , buttonState(other.buttonState)
    , blendMode(other.blendMode)
    , tabIndex(other.tabIndex)
    , filters(other.filters)
    , scripted(other.scripted)
    , scriptTransformed(other.scriptTransformed)
    , placedFrame(other.placedFrame)
    , scriptMask(other.scriptMask)
    , clipActions(other.clipActions)
    , variables(other.variables)
    , sprite(other.sprite ? std::make_unique<TimelineState>(*other.sprite) : nullptr)
    , textField(other.textField ? std::make_shared<EditTextField>(*other.textField) : nullptr)
{ }

DisplayObject &DisplayObject::operator=(const DisplayObject &other)
{
    if (this != &other) {
        // The copy is complete before anything of this object is dropped, so a copy that throws
        // leaves it unchanged, and `other` may even sit inside this object's own sprite.
        DisplayObject copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Changes just the members the tag carries. That lets one function serve both an object moved in
// place and a new one that has first taken over its predecessor's placement.
void DisplayObject::applyPlacement(const PlaceCommand &command)
{
    if (command.matrix)
        matrix = *command.matrix;
    if (command.colorTransform)
        colorTransform = *command.colorTransform;
    if (command.ratio)
        ratio = *command.ratio;
    if (command.name)
        name = *command.name;
    if (command.clipDepth)
        clipDepth = *command.clipDepth;
    if (command.visible)
        visible = *command.visible;
    if (command.blendMode)
        blendMode = *command.blendMode;
    // An empty list in the tag takes the filters off, which is kept as null; a tag without a list
    // leaves the present filters alone.
    if (command.filters)
        filters = (*command.filters)->isEmpty() ? nullptr : *command.filters;
    if (command.tabIndex)
        tabIndex = command.tabIndex;
}

// Counts nested objects too, since the cap on objects and the snapshot budget are meant for the
// whole tree. A list of two shapes and one sprite that holds three shapes gives 3 + 3 = 6.
int countObjects(const TimelineState &state)
{
    int count = 0;
    for (const auto &[depth, object] : state.objects) {
        ++count;
        if (object.sprite)
            count += countObjects(*object.sprite);
    }
    return count;
}

namespace {

// Bound on step.chain, the timelines being worked on at the moment. startSprite, tickSprite,
// seekSprite and runPendingActions give up once it is reached, which ends runaway recursion.
constexpr int maxChain = 64;

} // namespace

// Enters the first frame at once and runs its scripts, so the object is ready to draw when the
// constructor returns. What those scripts ask of the main timeline waits in m_initialActions and
// the frame's sounds in m_soundEvents, as a constructor can return neither.
MovieTimeline::MovieTimeline(CharacterLibraryPtr library, TraceSink trace, StageView view,
                             QString url)
    : m_library(std::move(library))
    , m_scripts(std::make_unique<ScriptRuntime>())
    , m_url(std::move(url))
    , m_trace(std::move(trace))
    , m_startedMs(TimeSource::current().elapsedMs())
{
    m_stageView = view;
    m_stage.scaleMode = view.scaleMode;
    // With 10000 frames the interval is 10000 / 200 + 1 = 51, so 196 frames qualify; with 3000
    // frames it is max(30, 16) = 30.
    const int frames = frameCount();
    // About 200 snapshots over the movie at most; fewer frames between them in short movies.
    m_snapshotInterval = std::max(30, frames / 200 + 1);
    Step step;
    // Nothing is placed yet, so the whole cap is free; later steps subtract what countObjects
    // finds.
    step.allowance = maxObjects;
    step.collectRoot = true;
    step.collectSounds = true;
    step.live = true;
    stepRoot(step);
    runQueued(step, true);
    m_initialActions = step.root;
    m_soundEvents = std::move(step.sounds);
    syncTextFields();
}

MovieTimeline::~MovieTimeline()
{
    // Scripts' objects may refer to each other in cycles.
    m_scripts->releaseAll();
}

// Hands the runtime every script object the movie itself can still reach. It is called only while
// m_runningScripts is 0, because values held by a running script alone are not among these roots.
void MovieTimeline::collectScriptObjects()
{
    std::vector<ObjectPtr> roots;
    std::function<void(const TimelineState &)> gather = [&](const TimelineState &state) {
        // A sprite keeps its script object on its timeline; buttons and text fields keep theirs on
        // the display object, so both places are read.
        if (state.variables)
            roots.push_back(state.variables);
        for (const auto &[depth, object] : state.objects) {
            if (object.variables)
                roots.push_back(object.variables);
            if (object.sprite)
                gather(*object.sprite);
        }
    };
    gather(m_root);
    for (const auto &[level, state] : m_levels)
        gather(state);
    // Restoring a snapshot brings its script objects back into the live list, so they have to
    // survive as well.
    for (const auto &[frame, snapshot] : m_snapshots)
        gather(snapshot);
    // An object that waits for its data may be referred to by nothing but the pending load.
    roots.insert(roots.end(), m_loadingObjects.begin(), m_loadingObjects.end());
    m_scripts->collect(roots);
    // The next run waits until the count has doubled, so the cost stays in proportion to what
    // scripts create: 1000 survivors give a limit of 4096, 5000 survivors one of 10000.
    m_collectAt = std::max<qsizetype>(4096, 2 * m_scripts->adoptedCount());
}

int MovieTimeline::frameCount() const
{
    return m_library->rootScript().frameCount();
}

// May return null, for instance when a sprite id has no script, so callers check before they use
// it.
const TimelineScript *MovieTimeline::scriptOf(const TimelineState &state) const
{
    // The main timeline is known by its address alone, so pass m_root itself and not a copy of it.
    if (&state == &m_root)
        return &m_library->rootScript();
    // The top timeline of a loaded movie plays that movie's root script; sprites further down look
    // their id up in the library they belong to.
    if (state.movieRoot && state.movie)
        return &state.movie->library->rootScript();
    return libraryOf(state).spriteScript(state.spriteId);
}

// Carries out one place or remove tag at its depth. state.names is an index over the objects'
// names, so each branch that adds, renames or removes an object updates both. Sprites created here
// go into `fresh`, which keeps tickChildren from moving them on a second time in the same step.
void MovieTimeline::applyCommand(TimelineState &state, const PlaceCommand &command, int frame,
                                 Step &step, int nesting, QSet<const TimelineState *> *fresh)
{
    auto it = state.objects.find(command.depth);
    if (it != state.objects.end() && it->second.scripted)
        return; // a script's clip: the timeline no longer owns that depth
    if (command.remove) {
        if (it != state.objects.end()) {
            // Has to come before the erase: it reads the sprite's handlers and children and looks
            // up its path while it is still in the list.
            queueUnload(state, it->first, it->second, step);
            state.names.remove(it->first, it->second.name);
            state.objects.erase(it);
        }
        return;
    }
    // Without a character the tag can only change what is already at the depth; on an empty depth,
    // or without the move flag, it does nothing.
    if (!command.characterId) {
        if (!command.move || it == state.objects.end())
            return;
        if (command.name) {
            // The index is changed first, while the object still has its old name to remove.
            state.names.remove(it->first, it->second.name);
            state.names.add(it->first, *command.name);
        }
        it->second.applyPlacement(command);
        return;
    }
    CharacterLibrary &library = libraryOf(state);
    // A definition counts only if it stands before the placing tag in the file, so its index is
    // compared with the tag's.
    const int definedAt = library.definitionIndex(*command.characterId);
    if (definedAt < 0 || definedAt > command.tagIndex || step.allowance <= 0)
        return; // not defined (yet): the tag is skipped
    // A replacement uses up allowance too, though the number of objects stays the same; the next
    // step counts afresh.
    --step.allowance;
    // Built apart from the list, because the object being replaced is still read for its
    // placement, name and unload handlers.
    DisplayObject object;
    object.characterId = *command.characterId;
    if (it != state.objects.end())
        queueUnload(state, it->first, it->second, step);
    if (command.move && it != state.objects.end()) {
        // A replaced object hands its placement to its successor unless the tag gives one.
        object.matrix = it->second.matrix;
        object.colorTransform = it->second.colorTransform;
        object.ratio = it->second.ratio;
        object.name = it->second.name;
        object.clipDepth = it->second.clipDepth;
        object.blendMode = it->second.blendMode;
        object.filters = it->second.filters;
    }
    // Applied after the inherited placement, so that values given by the tag win.
    object.applyPlacement(command);
    // Together with depth and character this identifies a clip across a rebuild; carryVariables
    // compares it.
    object.placedFrame = frame;
    // The successor copied the name, so the old object still has it here for the index to drop.
    if (it != state.objects.end())
        state.names.remove(it->first, it->second.name);
    state.names.add(command.depth, object.name);
    // Overwriting the entry destroys the old object with its sprite and children. Queue entries
    // that point at those timelines are later looked up by address and skipped when not found.
    DisplayObject &placed = state.objects[command.depth] = std::move(object);
    if (library.kind(placed.characterId) == CharacterLibrary::Kind::Sprite) {
        // Set before startSprite, as queueLoad reads them to decide whether the clip needs load
        // events.
        placed.clipActions = command.clipActions;
        startSprite(placed, state, step, nesting);
        // A sprite nested too deep gets no timeline and so has nothing to register.
        if (placed.sprite)
            fresh->insert(placed.sprite.get());
    } else if (library.kind(placed.characterId) == CharacterLibrary::Kind::EditText) {
        placedTextField(state, placed);
    }
}

// Gives the object a timeline and enters its first frame, which may place further sprites through
// applyCommand and so come back here. `nesting` is the parent's depth. With `loaded` the timeline
// is the top of another movie; without it the child belongs to its parent's movie and finds its
// characters in that library.
void MovieTimeline::startSprite(DisplayObject &object, const TimelineState &parent, Step &step,
                                int nesting, LoadedMoviePtr loaded)
{
    if (nesting + 1 > maxNesting || step.chain.size() >= maxChain)
        return; // a sprite nested this deep (or in itself) draws nothing
    object.sprite = std::make_unique<TimelineState>();
    // Tested before the next line moves `loaded` away.
    object.sprite->spriteId = loaded ? 0 : object.characterId;
    object.sprite->movie = loaded ? std::move(loaded) : parent.movie;
    // True only where the movie changes. A plain sprite inside a loaded movie has the same pointer
    // as its parent and is no root.
    object.sprite->movieRoot = object.sprite->movie && object.sprite->movie != parent.movie;
    TimelineState &child = *object.sprite;
    queueLoad(child, object, step); // before the clips its first frame places
    // Just the fact that there are actions is kept; runPendingActions finds the blocks again from
    // the child's frame.
    if (stepTimeline(child, step, nesting + 1))
        child.firstActionsPending = true; // run once the parent's own have run
}

// Queues the first-frame actions of sprites started lately, each parent before its children. The
// parent's own actions must already be queued when this is called, otherwise the children's would
// run ahead of them.
void MovieTimeline::runPendingActions(TimelineState &state, Step &step, int nesting)
{
    if (nesting > maxNesting || step.chain.size() >= maxChain)
        return;
    ChainGuard guard(step.chain, &state);
    // Scripts may change the list as they run: each sprite is looked up again before its turn.
    QVector<std::pair<int, const TimelineState *>> pending;
    for (const auto &[depth, object] : state.objects) {
        if (object.sprite && object.sprite->firstActionsPending)
            pending.append({depth, object.sprite.get()});
    }
    for (const auto &[depth, was] : pending) {
        const auto it = state.objects.find(depth);
        TimelineState *child = it == state.objects.end() ? nullptr : it->second.sprite.get();
        // Another address means the depth holds a different sprite by now. The remembered pointer
        // is only compared, not followed.
        if (child != was || !child->firstActionsPending)
            continue;
        // Cleared first, so the actions are queued once however often this is called.
        child->firstActionsPending = false;
        const TimelineScript *script = scriptOf(*child);
        if (script && child->frame >= 0 && child->frame < script->frameCount())
            queueScripts(*child, script->frames[child->frame].actions, step);
        const auto again = state.objects.find(depth);
        if (again != state.objects.end() && again->second.sprite.get() == child)
            runPendingActions(*child, step, nesting + 1);
    }
}

// Moves the timeline on by one frame and returns the actions of the frame entered, or null if none
// was. The caller queues them, which lets startSprite hold a child's actions back until its
// parent's are queued, and lets seekSprite drop those of frames it passes.
const ActionBlocks *MovieTimeline::stepTimeline(TimelineState &state, Step &step, int nesting)
{
    const TimelineScript *script = scriptOf(state);
    if (!script || script->frameCount() == 0)
        return nullptr;
    ChainGuard guard(step.chain, &state);
    int next = state.frame + 1;
    // A timeline starts at frame -1, so the first call enters frame 0. With 10 frames, a call at
    // frame 9 gives next = 10 and goes back to 0. With a single frame, the second call finds next
    // = 1 and only ticks the children, so that frame's actions are returned once.
    if (next >= script->frameCount()) {
        if (script->frameCount() == 1) {
            tickChildren(state, step, nesting, {});
            return nullptr; // a one-frame timeline stays where it is
        }
        // Looping is a goto to the first frame: the clips that stay there go on.
        QSet<const TimelineState *> fresh;
        // `kept` reaches tick through step.rootKept: clips that stay through the loop keep their
        // own playheads, so the list differs from a replay.
        const bool kept = rewindTimeline(state, 0, step, nesting, &fresh);
        if (&state == &m_root)
            step.rootKept = kept;
        tickChildren(state, step, nesting, fresh);
        return &script->frames[0].actions;
    }
    // Before the init code of the sprites this frame places.
    const FrameScript &entered = script->frames[next];
    // The insert succeeds the first time only, so a frame's init code is queued once per library
    // and sprite, however many instances enter the frame or loop over it.
    if (!entered.initActions.isEmpty() &&
        m_initialized.insert({&libraryOf(state), state.spriteId, next}).second)
        step.inits.emplace_back(&state, entered.initActions);
    QSet<const TimelineState *> fresh;
    for (const PlaceCommand &command : entered.commands)
        applyCommand(state, command, next, step, nesting, &fresh);
    state.frame = next;
    // The sound player knows the first movie's sounds only: a loaded movie's stay silent.
    if (step.collectSounds && !state.movie) {
        for (const SoundCommand &sound : script->frames[next].sounds) {
            const SoundStreamHead *head = script->streamHead ? &*script->streamHead : nullptr;
            step.sounds.append(SoundEvent(&sound, head, &state, next));
        }
    }
    // After the commands, so that removed sprites no longer tick, and with `fresh`, as new ones
    // have just entered their first frame.
    tickChildren(state, step, nesting, fresh);
    return &script->frames[next].actions;
}

// Ticks the sprites in a list, whether or not the timeline that holds them moved. `fresh` names
// those to leave out; callers that placed nothing pass an empty set.
void MovieTimeline::tickChildren(TimelineState &state, Step &step, int nesting,
                                 const QSet<const TimelineState *> &fresh)
{
    ChainGuard guard(step.chain, &state);
    // Scripts may change the list as they run: each sprite is looked up again before its turn.
    QVector<std::pair<int, TimelineState *>> sprites;
    for (auto &[depth, object] : state.objects) {
        if (object.sprite && !fresh.contains(object.sprite.get()))
            sprites.append({depth, object.sprite.get()});
    }
    for (const auto &[depth, sprite] : sprites) {
        const auto it = state.objects.find(depth);
        if (it != state.objects.end() && it->second.sprite.get() == sprite)
            tickSprite(*sprite, step, nesting + 1);
    }
}

// A stopped or one-frame sprite stays on its frame, but the sprites inside it have their own
// playheads and go on.
void MovieTimeline::tickSprite(TimelineState &state, Step &step, int nesting)
{
    if (step.chain.size() >= maxChain)
        return;
    const TimelineScript *script = scriptOf(state);
    if (state.playing && script && script->frameCount() > 1) {
        ChainGuard guard(step.chain, &state);
        // Its own actions are queued before those of children the frame placed.
        if (const ActionBlocks *actions = stepTimeline(state, step, nesting))
            queueScripts(state, *actions, step);
        runPendingActions(state, step, nesting);
    } else {
        tickChildren(state, step, nesting, {});
    }
}

// Takes a sprite to a frame for a script's goto. Going forward, each frame between is stepped so
// that its commands take effect, while the actions stepTimeline returns are dropped; gotoFrame
// queues the target's. Going back is left to rewindTimeline.
void MovieTimeline::seekSprite(TimelineState &state, int frame, Step &step, int nesting)
{
    const TimelineScript *script = scriptOf(state);
    // A timeline found in the chain is being worked on further up the stack; moving its playhead
    // here would upset that run, so the request is ignored.
    if (!script || script->frameCount() == 0 || step.chain.contains(&state) ||
        step.chain.size() >= maxChain)
        return;
    // Out-of-range frames go to the nearest end: in a sprite of 10 frames, 50 becomes 9 and -3
    // becomes 0.
    frame = std::clamp(frame, 0, script->frameCount() - 1);
    if (frame == state.frame)
        return;
    ChainGuard guard(step.chain, &state);
    if (frame < state.frame) {
        QSet<const TimelineState *> fresh;
        rewindTimeline(state, frame, step, nesting, &fresh);
        runPendingActions(state, step, nesting);
        return;
    }
    const bool collectSounds = step.collectSounds;
    // The target is at most the last frame, so stepTimeline does not wrap here and each turn
    // raises state.frame by one.
    while (state.frame < frame) {
        step.collectSounds = collectSounds && state.frame + 1 == frame; // only the target is heard
        stepTimeline(state, step, nesting);
    }
    // The step belongs to the caller, who goes on collecting sounds as before.
    step.collectSounds = collectSounds;
    runPendingActions(state, step, nesting);
}

// The interpreter's view of this movie's timelines. Operations on the movie's own timeline
// are reported to the clock that owns its frame; sprites change at once.
class MovieTimeline::ScriptBridge : public ScriptHost
{
public:
    // Holds references to the timeline and the step, so it must not outlive either. `fromRoot`
    // decides whether changes to sprites set step.touchedSprites, which costs the movie its
    // m_pure.
    ScriptBridge(MovieTimeline &timeline, Step &step, int nesting, bool fromRoot)
        : m_timeline(timeline)
        , m_step(step)
        , m_nesting(nesting)
        , m_fromRoot(fromRoot)
        , m_clips(timeline, step, nesting)
    { }
    ~ScriptBridge() override { m_clips.finish(); }
    ScriptBridge(const ScriptBridge &) = delete;
    ScriptBridge &operator=(const ScriptBridge &) = delete;

    ClipDisplay *clipDisplay() override { return &m_clips; }

    bool clipExists(const ClipPath &clip) override
    {
        return m_timeline.stateAt(clip) || m_timeline.buttonObjectAt(clip);
    }

    ClipPath rootOf(const ClipPath &clip) override
    {
        // A loaded movie that locks the root keeps `_root` for its own timeline.
        ClipPath root = ClipLevels::root(ClipLevels::of(clip));
        const TimelineState *state = m_timeline.stateAt(root);
        // Goes down the whole path and lets the deepest locked root win. If clip is {3, 5, 2} and
        // the movie loaded into {3, 5} locks its root, the result is {3, 5}, and `_root` means
        // that clip.
        for (qsizetype i = root.size(); state && i < clip.size(); ++i) {
            const auto it = state->objects.find(clip[i]);
            state = it == state->objects.end() ? nullptr : it->second.sprite.get();
            if (state && state->movieRoot && locksRoot(*state))
                root = clip.mid(0, i + 1);
        }
        return root;
    }

    bool levelExists(int level) override { return level == 0 || m_timeline.m_levels.count(level); }

    // Sprites, text fields and buttons can be addressed by name; a shape is passed over even if it
    // has one.
    std::optional<int> childNamed(const ClipPath &clip, const QString &name,
                                  Qt::CaseSensitivity cs) override
    {
        TimelineState *state = m_timeline.stateAt(clip);
        if (!state || name.isEmpty())
            return std::nullopt;
        CharacterLibrary &library = m_timeline.libraryOf(*state);
        return state->names.find(state->objects, name, cs, [&](const DisplayObject &object) {
            return object.sprite || object.textField ||
                library.kind(object.characterId) == CharacterLibrary::Kind::Button;
        });
    }

    QStringList childNames(const ClipPath &clip) override
    {
        QStringList names;
        if (TimelineState *state = m_timeline.stateAt(clip)) {
            for (const auto &[depth, object] : state->objects) {
                if (!object.name.isEmpty() &&
                    (object.sprite || object.textField ||
                     m_timeline.libraryOf(*state).kind(object.characterId) ==
                         CharacterLibrary::Kind::Button))
                    names.append(object.name);
            }
        }
        return names;
    }

    QString instanceName(const ClipPath &clip) override
    {
        const DisplayObject *object = clip.isEmpty() ? nullptr : m_timeline.objectAt(clip);
        return object ? object->name : QString();
    }

    // Returns the script object of a clip and makes it on first use, so clips no script touches
    // cost nothing. Null means the path leads to no sprite, button or text field.
    ObjectPtr variables(const ClipPath &clip) override
    {
        TimelineState *state = m_timeline.stateAt(clip);
        // Buttons and edit texts keep their script properties on their object.
        DisplayObject *button = state ? nullptr : m_timeline.buttonObjectAt(clip);
        if (!state && !button && m_timeline.textFieldAt(clip))
            button = m_timeline.objectAt(clip);
        if (!state && !button)
            return nullptr;
        ObjectPtr &variables = state ? state->variables : button->variables;
        if (!variables) {
            variables = std::make_shared<ScriptObject>();
            variables->prototype = m_timeline.m_scripts->objectPrototype;
            // A new object has to be known to the runtime: adoptedCount decides when the next
            // collection is due, and releaseAll needs it for objects that refer to each other.
            m_timeline.m_scripts->adopt(variables);
        }
        return variables;
    }

    // Reads a numbered property from the object's matrix, colour transform or the movie's globals.
    // The main timeline and levels have no display object, so they answer with an identity matrix,
    // full alpha and visible.
    ScriptValue property(const ClipPath &clip, int index) override
    {
        TimelineState *state = m_timeline.stateAt(clip);
        if (!state && !m_timeline.buttonObjectAt(clip) && !m_timeline.textFieldAt(clip))
            return {};
        const DisplayObject *object = clip.isEmpty() ? nullptr : m_timeline.objectAt(clip);
        const QTransform matrix = object ? object->matrix : QTransform();
        switch (index) {
        // The matrix is in twips, 20 to the pixel: a dx of 300 reads as 15.
        case 0:
            return matrix.dx() / 20.0;
        case 1:
            return matrix.dy() / 20.0;
        // The length of the axis, so rotation does not change it: m11 = 0.6 and m12 = 0.8 give
        // 100, not 60.
        case 2:
            return std::hypot(matrix.m11(), matrix.m12()) * 100.0;
        case 3:
            return std::hypot(matrix.m21(), matrix.m22()) * 100.0;
        case 4:
            // Frames count from 0 in here and from 1 for scripts.
            return currentFrame(clip) + 1;
        case 5:
        case 12:
            return frameCount(clip);
        case 6:
            // A multiplier of 256 is full strength, so 128 reads as 50.
            return object ? object->colorTransform.alphaMult * 100.0 / 256.0 : 100.0;
        case 7:
            return object ? object->visible : true;
        case 8:
        case 9:
        case 14:
        case 20:
        case 21:
            return m_clips.property(clip, index);
        case 10:
            return std::atan2(matrix.m12(), matrix.m11()) * 180.0 / M_PI;
        // Builds the slash path from the instance names on the way down. Clip {3, 5} with the
        // names menu and ok gives /menu/ok, the main timeline gives a single slash, and a clip
        // menu in level 2 gives _level2/menu.
        case 11: {
            const int level = ClipLevels::of(clip);
            QString path = level > 0 ? QStringLiteral("_level%1").arg(level) : QString();
            for (qsizetype i = ClipLevels::rootSize(clip) + 1; i <= clip.size(); ++i)
                path += QLatin1Char('/') + instanceName(clip.mid(0, i));
            return path.isEmpty() ? QStringLiteral("/") : path;
        }
        case 13:
            return object ? object->name : QString();
        case 15:
            return m_timeline.urlOf(clip);
        case 16:
            return m_timeline.m_globals.highQuality;
        case 17:
            return m_timeline.m_globals.focusRect;
        case 18:
            return m_timeline.m_globals.soundBufferTime;
        case 19:
            return m_timeline.m_globals.quality;
        default:
            return 0;
        }
    }

    // Writes the properties that may be changed and ignores the rest. A number that is not finite
    // leaves the object as it was, so NaN and infinity do not get into the matrix.
    void setProperty(const ClipPath &clip, int index, const ScriptValue &value) override
    {
        // These hold for the whole movie and need no object, so they are handled before the clip
        // is looked up.
        if (index >= 16 && index <= 19) {
            m_clips.setGlobalProperty(index, value);
            return;
        }
        DisplayObject *object = clip.isEmpty() ? nullptr : m_timeline.objectAt(clip);
        if (!object || !(object->sprite || object->textField || m_timeline.buttonObjectAt(clip)))
            return;
        ActionInterpreter numbers(*m_timeline.m_scripts, *this);
        const double number = numbers.toNumber(value);
        const bool finite = std::isfinite(number);
        QTransform &m = object->matrix;
        // The present scales and angle are taken apart first, so that changing one of them keeps
        // the other two.
        const double xScale = std::hypot(m.m11(), m.m12());
        const double yScale = std::hypot(m.m21(), m.m22());
        const double rotation = std::atan2(m.m12(), m.m11());
        // Makes the matrix from two scales and an angle and keeps the position. Scales 2 and 1 at
        // 90 degrees give m11 = 0, m12 = 2, m21 = -1, m22 = 0. The second axis is set at a right
        // angle to the first, so a skew is not carried over.
        auto rebuild = [&m](double sx, double sy, double radians) {
            const double c = std::cos(radians), s = std::sin(radians);
            m.setMatrix(sx * c, sx * s, 0, -sy * s, sy * c, 0, m.dx(), m.dy(), 1);
        };
        switch (index) {
        case 0:
            if (finite)
                m.setMatrix(m.m11(), m.m12(), 0, m.m21(), m.m22(), 0,
                            std::clamp(number, -1e7, 1e7) * 20, m.dy(), 1);
            break;
        case 1:
            if (finite)
                m.setMatrix(m.m11(), m.m12(), 0, m.m21(), m.m22(), 0, m.dx(),
                            std::clamp(number, -1e7, 1e7) * 20, 1);
            break;
        case 2:
            if (finite)
                rebuild(std::clamp(number, -1e6, 1e6) / 100.0, yScale, rotation);
            break;
        case 3:
            if (finite)
                rebuild(xScale, std::clamp(number, -1e6, 1e6) / 100.0, rotation);
            break;
        case 6:
            // Clamped before the cast, as the field has 16 bits: 50 becomes 128, while 20000 would
            // be 51200 and is cut to 32767.
            if (finite)
                object->colorTransform.alphaMult =
                    qint16(std::clamp(number * 256.0 / 100.0, -32768.0, 32767.0));
            break;
        case 7:
            object->visible = numbers.toBoolean(value);
            break;
        case 8:
        case 9:
            if (finite)
                m_clips.setSize(clip, index == 8, number);
            break;
        case 10:
            // Whole turns are taken off first: 450 becomes 90 degrees.
            if (finite)
                rebuild(xScale, yScale, std::fmod(number, 360.0) * M_PI / 180.0);
            break;
        case 13:
            // The name index belongs to the parent, and the last number of the path is the depth
            // there. The old name is removed before it is overwritten; otherwise the index would
            // go on finding the clip under it.
            if (TimelineState *parent = m_timeline.stateAt(clip.mid(0, clip.size() - 1))) {
                parent->names.remove(clip.last(), object->name);
                object->name = numbers.toString(value);
                parent->names.add(clip.last(), object->name);
            }
            break;
        default:
            return; // read-only, global or not kept
        }
        // Visibility and name are not part of the transform, so setting them does not mark the
        // object as transformed by a script.
        if (index != 7 && index != 13)
            object->scriptTransformed = true;
        changedSprite();
    }

    void play(const ClipPath &clip) override { setPlaying(clip, true); }
    void stop(const ClipPath &clip) override { setPlaying(clip, false); }

    // The movie's own timeline is only reported to its clock; sprites change at once.
    void setPlaying(const ClipPath &clip, bool playing)
    {
        // Recorded only if the step collects for the main timeline. In frames a seek merely passes
        // through it does not, and the request is dropped.
        if (clip.isEmpty()) {
            if (m_step.collectRoot)
                m_step.root.playing = playing;
        } else if (TimelineState *state = m_timeline.stateAt(clip)) {
            state->playing = playing;
            changedSprite();
        }
    }

    // For the main timeline this only notes the target, and a later call overwrites an earlier
    // one. A sprite is moved at once, but its new frame's actions are queued, so the running
    // script finishes first.
    void gotoFrame(const ClipPath &clip, int frame, bool play) override
    {
        if (clip.isEmpty()) {
            if (!m_step.collectRoot)
                return;
            // The inner max keeps the range valid for a movie without frames, as std::clamp needs
            // its low bound not above the high one.
            m_step.root.gotoFrame = std::clamp(frame, 0, std::max(m_timeline.frameCount() - 1, 0));
            m_step.root.playing = play;
            return;
        }
        TimelineState *state = m_timeline.stateAt(clip);
        if (!state)
            return;
        const int before = state->frame;
        m_timeline.seekSprite(*state, frame, m_step, m_nesting);
        // Looked up again, as the seek changes display lists.
        if ((state = m_timeline.stateAt(clip))) {
            state->playing = play;
            // The frame gone to runs its actions once the running ones are done.
            const TimelineScript *script = m_timeline.scriptOf(*state);
            // Going to the frame the sprite is already on changes `playing` but does not run the
            // actions again.
            if (state->frame != before && script && state->frame >= 0 &&
                state->frame < script->frameCount())
                m_timeline.queueScripts(*state, script->frames[state->frame].actions, m_step);
        }
        changedSprite();
    }

    // An unknown label returns false and leaves both the frame and the playing state as they were.
    bool gotoLabel(const ClipPath &clip, const QString &label, bool play) override
    {
        const int frame = frameOfLabel(clip, label);
        if (frame < 0)
            return false;
        gotoFrame(clip, frame, play);
        return true;
    }

    int currentFrame(const ClipPath &clip) override
    {
        // A goto already asked for counts as done, so a script that goes to a frame and then reads
        // the current one gets its target, though the clock has not moved yet.
        if (clip.isEmpty())
            return m_step.root.gotoFrame.value_or(m_timeline.m_root.frame);
        const TimelineState *state = m_timeline.stateAt(clip);
        // A timeline that has not entered a frame stands at -1; scripts see 0.
        return state ? std::max(state->frame, 0) : 0;
    }

    int frameCount(const ClipPath &clip) override
    {
        const TimelineState *state = m_timeline.stateAt(clip);
        const TimelineScript *script = state ? m_timeline.scriptOf(*state) : nullptr;
        return script ? script->frameCount() : 0;
    }

    int frameOfLabel(const ClipPath &clip, const QString &label) override
    {
        const TimelineState *state = m_timeline.stateAt(clip);
        const TimelineScript *script = state ? m_timeline.scriptOf(*state) : nullptr;
        return script ? script->frameOfLabel(label) : -1;
    }

    QVector<ActionBlock> frameActions(const ClipPath &clip, int frame) override
    {
        const TimelineState *state = m_timeline.stateAt(clip);
        const TimelineScript *script = state ? m_timeline.scriptOf(*state) : nullptr;
        if (!script || frame < 0 || frame >= script->frameCount())
            return {};
        return script->frames[frame].actions;
    }

    QSizeF stageSize() override { return m_timeline.stageSize(); }
    int stageScaleMode() override { return m_timeline.m_stage.scaleMode; }
    void setStageScaleMode(int mode) override
    {
        if (mode == m_timeline.m_stage.scaleMode)
            return;
        m_timeline.m_stage.scaleMode = mode;
        // The revision rises only on a real change, so setting the same mode again causes no work
        // for whoever watches it.
        ++m_timeline.m_stage.revision;
    }
    QString stageAlign() override { return m_timeline.m_stage.align; }
    void setStageAlign(const QString &align) override
    {
        if (align == m_timeline.m_stage.align)
            return;
        m_timeline.m_stage.align = align;
        ++m_timeline.m_stage.revision;
    }

    std::optional<SwfColorTransform> colorTransform(const ClipPath &clip) override
    {
        const DisplayObject *object = clip.isEmpty() ? nullptr : m_timeline.objectAt(clip);
        return object ? std::optional(object->colorTransform) : std::nullopt;
    }

    void setColorTransform(const ClipPath &clip, const SwfColorTransform &transform) override
    {
        DisplayObject *object = clip.isEmpty() ? nullptr : m_timeline.objectAt(clip);
        if (!object)
            return;
        object->colorTransform = transform;
        object->scriptTransformed = true;
        changedSprite();
    }

    // Reads the export tags in file order and returns the first id whose name matches.
    std::optional<quint16> exportedCharacter(const QString &name, Qt::CaseSensitivity cs) override
    {
        const SwfMovie &movie = m_timeline.m_library->movie();
        for (const SwfTag &tag : movie.tags) {
            if (tag.code != 56) // ExportAssets
                continue;
            SwfStream in(movie.payload(tag));
            const int count = in.readU16();
            for (int i = 0; i < count && in.ok(); ++i) {
                const quint16 id = in.readU16();
                // ok is asked again after the string is read, so a name cut off by the end of the
                // tag cannot match.
                if (in.readString(movie.header.version).compare(name, cs) == 0 && in.ok())
                    return id;
            }
        }
        return std::nullopt;
    }

    std::optional<quint16> exportedSound(const ClipPath &from, const QString &name,
                                         Qt::CaseSensitivity cs) override
    {
        // Names are looked up in the movie the asking clip belongs to, so a loaded movie finds its
        // own exports; clips of the first movie use exportedCharacter.
        const TimelineState *state = m_timeline.stateAt(from);
        if (!state || !state->movie)
            return exportedCharacter(name, cs);
        const SwfMovie &movie = state->movie->library->movie();
        for (const SwfTag &tag : movie.tags) {
            if (tag.code != 56) // ExportAssets
                continue;
            SwfStream in(movie.payload(tag));
            const int count = in.readU16();
            for (int i = 0; i < count && in.ok(); ++i) {
                const quint16 id = in.readU16();
                if (in.readString(movie.header.version).compare(name, cs) == 0 && in.ok())
                    return id;
            }
        }
        return std::nullopt;
    }

    // In milliseconds, and 0 if the id is no sound or its data cannot be parsed. 44100 samples at
    // 22050 per second give 2000.
    double soundDuration(quint16 id) override
    {
        const SwfMovie &movie = m_timeline.m_library->movie();
        const int index = movie.definitions.value(id, -1);
        SoundDefinition sound;
        if (index < 0 || index >= movie.tags.size() || movie.tags[index].code != 14 ||
            !SoundDefinition::parse(movie.payload(movie.tags[index]), &sound) ||
            sound.format.sampleRate() <= 0)
            return 0;
        return std::round(sound.sampleCount * 1000.0 / sound.format.sampleRate());
    }

    void requestSound(const ScriptSoundRequest &request) override
    {
        // A clip was named but has no channel when it is gone or is no sprite. The request is then
        // dropped rather than played for the whole movie.
        const SoundChannelPtr scope = request.clip ? soundChannel(request.clip) : nullptr;
        if (!m_step.collectSounds || !m_step.live || m_step.sounds.size() >= maxScriptSounds ||
            (request.clip && !scope)) {
            // Whoever follows the sound's progress is told that it will not play, instead of
            // waiting for it.
            if (request.progress)
                request.progress->drop();
            return;
        }
        auto command = std::make_shared<SoundCommand>();
        command->soundId = request.soundId;
        command->info.syncStop = request.action == ScriptSoundRequest::Action::Stop;
        command->info.loops = std::clamp(request.loops, 1, 65535);
        command->stopAll = request.action == ScriptSoundRequest::Action::StopAll;
        // NaN and infinity start at the beginning; other values are kept between 0 and one day in
        // seconds.
        command->startSeconds = std::isfinite(request.startSeconds)
            ? std::clamp(request.startSeconds, 0.0, 86400.0)
            : 0.0;
        command->progress = request.progress;
        command->scope = scope;
        command->pcm = request.pcm;
        SoundEvent event;
        // Taken before the pointer moves into `owned`, which keeps this command alive as long as
        // the event. Events from frame tags point into the library's script instead.
        event.command = command.get();
        event.owned = std::move(command);
        // With the chain filled in here, attachSoundChains leaves the event alone.
        event.chain = request.clip ? m_timeline.soundChainOf(*request.clip)
                                   : SoundChain {m_timeline.m_movieChannel};
        if (const TimelineState *from = m_timeline.stateAt(request.from); from && from->movie)
            event.movie = from->movie->library->moviePtr();
        m_step.sounds.append(std::move(event));
    }

    // No clip means the sound belongs to the movie as a whole, so its chain is the movie channel
    // alone.
    SoundChain soundChain(const std::optional<ClipPath> &clip) override
    {
        return clip ? m_timeline.soundChainOf(*clip) : SoundChain {m_timeline.m_movieChannel};
    }

    // No clip stands for the whole movie and an empty path for the main timeline. A sprite's
    // channel is made when first asked for; null means the path leads to no timeline.
    SoundChannelPtr soundChannel(const std::optional<ClipPath> &clip) override
    {
        if (!clip)
            return m_timeline.m_movieChannel;
        if (clip->isEmpty())
            return m_timeline.m_rootChannel;
        TimelineState *state = m_timeline.stateAt(*clip);
        if (!state)
            return nullptr;
        if (!state->soundChannel)
            state->soundChannel = std::make_shared<SoundChannel>();
        return state->soundChannel;
    }

    void trace(const QString &text) override
    {
        // Frames replayed by a seek run their scripts too, but with `live` off, so their output
        // does not appear a second time.
        if (m_step.live && m_timeline.m_trace)
            m_timeline.m_trace(text);
    }

    void openUrl(const QString &url, const QString &) override
    {
        if (m_step.live)
            services().openInBrowser(url);
    }

    qint64 elapsedMs() override
    {
        // Counted from the construction of this movie, the same zero point runTimers uses.
        return TimeSource::current().elapsedMs() - m_timeline.m_startedMs;
    }

    EditTextField *textField(const ClipPath &clip) override { return m_timeline.textFieldAt(clip); }
    void textFieldChanged(const ClipPath &clip, bool text) override
    {
        m_timeline.textFieldChanged(clip, text);
    }
    std::optional<ClipPath> textFocus() override { return m_timeline.textFocus(); }
    void setTextFocus(const std::optional<ClipPath> &clip) override
    {
        m_timeline.setKeyFocus(clip);
    }
    std::optional<ClipPath> keyFocus() override { return m_timeline.keyFocus(); }
    bool setKeyFocus(const std::optional<ClipPath> &clip) override
    {
        return m_timeline.setKeyFocus(clip);
    }
    bool createTextField(const ClipPath &clip, const QString &name, int depth,
                         const QRectF &box) override
    {
        return m_timeline.createTextField(clip, name, depth, box);
    }
    bool removeTextField(const ClipPath &clip) override { return m_timeline.removeTextField(clip); }
    // Only notes the request. The objects it concerns also go to m_loadingObjects, which keeps
    // them through a collection and lets the answer be matched later.
    void load(const LoadRequest &request) override
    {
        if (!m_step.live || m_timeline.m_loads.size() >= maxLoadRequests)
            return;
        m_timeline.m_loads.append(request);
        if (request.object)
            m_timeline.m_loadingObjects.push_back(request.object);
        if (request.loader)
            m_timeline.m_loadingObjects.push_back(request.loader);
    }

private:
    bool locksRoot(const TimelineState &state)
    {
        // Without a script object, or without the member on the object itself, the root is not
        // locked.
        const ScriptValue *lock = state.variables
            ? state.variables->own(QStringLiteral("_lockroot"), Qt::CaseInsensitive)
            : nullptr;
        return lock && ActionInterpreter(*m_timeline.m_scripts, *this).toBoolean(*lock);
    }

    void changedSprite()
    {
        // Changes made by the main timeline's scripts make the list differ from a replay; tick and
        // the seeks then clear m_pure.
        if (m_fromRoot)
            m_step.touchedSprites = true;
    }

    MovieTimeline &m_timeline;
    Step &m_step;
    int m_nesting;
    bool m_fromRoot;
    TimelineClips m_clips;
};

// Lists the channels a clip's sounds pass, outermost first: the movie, the main timeline, then
// each sprite on the path. For {3, 5} with two sprites that makes four. Missing channels are
// created on the way.
SoundChain MovieTimeline::soundChainOf(const ClipPath &clip)
{
    SoundChain chain {m_movieChannel, m_rootChannel};
    TimelineState *state = &m_root;
    for (const int depth : clip) {
        const auto it = state->objects.find(depth);
        if (it == state->objects.end() || !it->second.sprite)
            break; // a button's sounds are its timeline's
        state = it->second.sprite.get();
        if (!state->soundChannel)
            state->soundChannel = std::make_shared<SoundChannel>();
        chain.push_back(state->soundChannel);
    }
    return chain;
}

// Fills in the chain, and the movie, of events that came from frame tags and know only their
// timeline's address. Events that have a chain already, such as those from requestSound, are not
// touched.
void MovieTimeline::attachSoundChains(QVector<SoundEvent> &events)
{
    QSet<const TimelineState *> wanted;
    for (const SoundEvent &event : std::as_const(events)) {
        if (event.chain.empty())
            wanted.insert(event.timeline);
    }
    if (wanted.isEmpty())
        return;
    // One walk finds every timeline asked for; a timeline gone meanwhile is the movie's.
    QHash<const TimelineState *, SoundChain> found;
    QHash<const TimelineState *, std::shared_ptr<const SwfMovie>> movies;
    SoundChain chain {m_movieChannel, m_rootChannel};
    // The sprites from the main timeline down to the one being visited; each is pushed before its
    // visit and popped after, so the list matches the recursion.
    std::vector<TimelineState *> path;
    std::function<void(TimelineState &)> walk = [&](TimelineState &state) {
        if (wanted.contains(&state)) {
            SoundChain own = chain;
            for (TimelineState *on : path) {
                // Channels are made only along paths that lead to a timeline with a sound.
                if (!on->soundChannel)
                    on->soundChannel = std::make_shared<SoundChannel>();
                own.push_back(on->soundChannel);
            }
            found.insert(&state, std::move(own));
            if (state.movie) // a loaded movie's sounds are its own
                movies.insert(&state, state.movie->library->moviePtr());
        }
        // Ends the walk as soon as all wanted timelines are found.
        if (found.size() == wanted.size() || int(path.size()) >= maxNesting)
            return;
        for (auto &[depth, object] : state.objects) {
            if (!object.sprite)
                continue;
            path.push_back(object.sprite.get());
            walk(*object.sprite);
            path.pop_back();
        }
    };
    walk(m_root);
    for (SoundEvent &event : events) {
        if (event.chain.empty()) {
            // A timeline that was not found falls back to the movie and main timeline channels,
            // and to no movie of its own.
            event.chain = found.value(event.timeline, chain);
            event.movie = movies.value(event.timeline);
        }
    }
}

// Null if the path leads nowhere or to something without a timeline, such as a button or text
// field.
TimelineState *MovieTimeline::stateAt(const ClipPath &path)
{
    if (path.isEmpty())
        return &m_root;
    // The top of a level is no object in a display list, so objectAt cannot return it; it is kept
    // in m_levels.
    if (ClipLevels::isRoot(path)) {
        const auto level = m_levels.find(ClipLevels::of(path));
        return level == m_levels.end() ? nullptr : &level->second;
    }
    DisplayObject *object = objectAt(path);
    return object ? object->sprite.get() : nullptr;
}

// The path of the innermost loaded movie around the clip, or its level's root if there is none.
// Unlike the bridge's rootOf it does not ask whether that movie locks its root.
ClipPath MovieTimeline::movieRootOf(const ClipPath &path)
{
    ClipPath root = ClipLevels::root(ClipLevels::of(path));
    const TimelineState *state = stateAt(root);
    for (qsizetype i = root.size(); state && i < path.size(); ++i) {
        const auto it = state->objects.find(path[i]);
        state = it == state->objects.end() ? nullptr : it->second.sprite.get();
        if (state && state->movieRoot)
            root = path.mid(0, i + 1);
    }
    return root;
}

QString MovieTimeline::urlOf(const ClipPath &clip)
{
    const TimelineState *root = stateAt(movieRootOf(clip));
    return root && root->movie ? root->movie->url : m_url;
}

void MovieTimeline::runEnterFrameHandlers(Step &step)
{
    withScripts(step, [this](ActionInterpreter &vm) { return runEnterFrameEvents(vm); });
}

// Stores loaded name and value pairs on a timeline and then lets its scripts know. All pairs are
// set before the handlers run, so these see the complete data.
FrameActions
MovieTimeline::setLoadedVariables(const ClipPath &clip,
                                  const QVector<std::pair<QString, QString>> &variables)
{
    TimelineState *state = stateAt(clip);
    if (!state)
        return {};
    const int version = m_library->movie().header.version;
    // Names differ by case from version 7 on; in older movies Score and score are one variable.
    const Qt::CaseSensitivity cs = version >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const ObjectPtr own = EditTextFields::variablesOf(*state, *m_scripts);
    for (const auto &[name, value] : variables)
        own->set(name, ScriptValue(value), cs);
    m_pure = false;
    FrameActions actions;
    if (!clip.isEmpty()) {
        // The main timeline is no placed clip and has no clip actions, so only its onData handler
        // is called.
        actions = sendClipEvent(clip, ClipEvent::Data); // its data clip actions and onData
    } else {
        Step step;
        step.allowance = maxObjects - countObjects(m_root);
        step.collectRoot = true;
        step.collectSounds = true;
        step.live = true;
        ScriptBridge bridge(*this, step, 0, true);
        ActionInterpreter interpreter(*m_scripts, bridge);
        // While this counter is above 0 the collector stays off, since a running script may hold
        // objects that nothing else refers to.
        ++m_runningScripts;
        interpreter.runHandler(clip, QStringLiteral("onData"), version);
        --m_runningScripts;
        keepInputSounds(step);
        actions = step.root;
    }
    syncTextFields();
    return actions;
}

// Delivers the answer to a load into a script object. An object that is not waiting is ignored,
// and it is taken off the list before the script runs, so one request gets one answer.
FrameActions MovieTimeline::setLoadedObject(const ObjectPtr &object,
                                            const QVector<std::pair<QString, QString>> &variables,
                                            bool ok)
{
    const auto waiting = std::find(m_loadingObjects.begin(), m_loadingObjects.end(), object);
    if (waiting == m_loadingObjects.end())
        return {};
    m_loadingObjects.erase(waiting);
    Step step = liveStep();
    ScriptBridge bridge(*this, step, 0, true);
    ActionInterpreter interpreter(*m_scripts, bridge);
    ++m_runningScripts;
    interpreter.runCallback({}, m_library->movie().header.version, [&](ActionInterpreter &vm) {
        ScriptLoading::loaded(vm, object, variables, ok);
    });
    --m_runningScripts;
    keepInputSounds(step);
    m_pure = false;
    syncTextFields();
    return step.root;
}

// Calls onSoundComplete for the sounds that ended since the last call. The sounds these handlers
// start are added to m_soundEvents and do not replace what the tick put there.
FrameActions MovieTimeline::runSoundCompletions()
{
    const std::vector<ScriptSound::Completed> done = ScriptSound::takeCompleted(*m_scripts);
    if (done.empty())
        return {};
    Step step = liveStep();
    ScriptBridge bridge(*this, step, 0, true);
    ActionInterpreter interpreter(*m_scripts, bridge);
    ++m_runningScripts;
    for (const ScriptSound::Completed &sound : done) {
        interpreter.runCallback(sound.clip, sound.swfVersion, [&sound](ActionInterpreter &vm) {
            vm.callMethod(ScriptValue(sound.sound), QStringLiteral("onSoundComplete"), {});
        });
    }
    --m_runningScripts;
    runQueued(step, false);
    m_pure = false;
    m_soundEvents += step.sounds;
    return step.root;
}

// Tells a Sound object through onLoad whether its load succeeded. As with setLoadedObject, only an
// object on the waiting list is told, and once per entry.
FrameActions MovieTimeline::setLoadedSound(const ObjectPtr &sound, bool ok)
{
    const auto waiting = std::find(m_loadingObjects.begin(), m_loadingObjects.end(), sound);
    if (waiting == m_loadingObjects.end())
        return {};
    m_loadingObjects.erase(waiting);
    Step step = liveStep();
    ScriptBridge bridge(*this, step, 0, true);
    ActionInterpreter interpreter(*m_scripts, bridge);
    ++m_runningScripts;
    interpreter.runCallback({}, m_library->movie().header.version, [&](ActionInterpreter &vm) {
        vm.callMethod(ScriptValue(sound), QStringLiteral("onLoad"), {ScriptValue(ok)});
    });
    --m_runningScripts;
    runQueued(step, false);
    keepInputSounds(step);
    m_pure = false;
    syncTextFields();
    return step.root;
}

// Runs the due timers and merges their requests with those of finished sounds. tick calls it after
// storing its own sounds, because both parts append to m_soundEvents.
FrameActions MovieTimeline::runTimers()
{
    // Sounds that ended come first: they ended before this frame's timers were due.
    const FrameActions fromSounds = runSoundCompletions();
    ScriptTimers &timers = m_scripts->timers;
    if (timers.count() == 0)
        return fromSounds;
    const std::vector<ScriptTimers::Timer> due =
        timers.takeDue(TimeSource::current().elapsedMs() - m_startedMs);
    if (due.empty())
        return fromSounds;
    Step step = liveStep();
    ScriptBridge bridge(*this, step, 0, true);
    ActionInterpreter interpreter(*m_scripts, bridge);
    ++m_runningScripts;
    for (const ScriptTimers::Timer &timer : due) {
        if (timer.repeat && !timers.contains(timer.id))
            continue; // cleared by an earlier call
        interpreter.runCallback(timer.clip, timer.swfVersion, [&timer](ActionInterpreter &vm) {
            // A timer holds either a function or an object with a method name. The name goes to
            // callMethod when the timer fires, not when it was set.
            if (timer.function.isUndefined())
                vm.callMethod(timer.object, timer.method, timer.args);
            else
                vm.call(timer.function, ScriptValue(), timer.args);
        });
    }
    --m_runningScripts;
    runQueued(step, false);
    m_pure = false;
    m_soundEvents += step.sounds;
    if (m_runningScripts == 0 && m_scripts->adoptedCount() >= m_collectAt)
        collectScriptObjects();
    // The timers ran after the sound handlers, so their request counts; the earlier one is used
    // only where they made none.
    if (!step.root.gotoFrame)
        step.root.gotoFrame = fromSounds.gotoFrame;
    if (!step.root.playing)
        step.root.playing = fromSounds.playing;
    return step.root;
}

void MovieTimeline::runActions(TimelineState &self, const ActionBlocks &actions, Step &step, int)
{
    if (actions.isEmpty())
        return;
    // Needs the timeline's path, and a timeline that is no longer in a list has none, so nothing
    // runs for it.
    if (const std::optional<ClipPath> path = findState(&self))
        runActionsAt(*path, actions, step);
}

// Moves the main timeline on by one frame and queues its actions ahead of those of the sprites it
// placed. Nothing runs until the caller drains the step.
void MovieTimeline::stepRoot(Step &step)
{
    if (const ActionBlocks *actions = stepTimeline(m_root, step, 0))
        queueScripts(m_root, *actions, step);
    runPendingActions(m_root, step, 0);
}

// Follows the depths down from the main timeline or a level. A path that is itself a root gives
// null, because the loop has no depth to look up.
DisplayObject *MovieTimeline::objectAt(const QVector<int> &path)
{
    TimelineState *state = &m_root;
    const qsizetype from = ClipLevels::rootSize(path);
    if (from > 0) {
        const auto level = m_levels.find(ClipLevels::of(path));
        if (level == m_levels.end())
            return nullptr;
        state = &level->second;
    }
    DisplayObject *object = nullptr;
    for (qsizetype i = from; i < path.size(); ++i) {
        const int depth = path[i];
        // The depth before this one holds something without a timeline, so the path cannot go on.
        if (!state)
            return nullptr;
        const auto it = state->objects.find(depth);
        if (it == state->objects.end())
            return nullptr;
        object = &it->second;
        state = object->sprite.get();
    }
    return object;
}

FrameActions MovieTimeline::runButtonActions(const QVector<int> &path, const ActionBlock &actions)
{
    if (path.isEmpty() || actions.code.isEmpty())
        return {};
    // A button's actions run on the timeline that holds it, so the last depth is cut off.
    TimelineState *parent = stateAt(path.mid(0, path.size() - 1));
    if (!parent)
        return {};
    Step step = liveStep();
    runActions(*parent, ActionBlocks {actions}, step, int(path.size()) - 1);
    runQueued(step, false);
    keepInputSounds(step);
    m_pure = false;
    syncTextFields();
    // Sprites taken out of the lists are kept here while scripts may still refer to them, and let
    // go once these are done.
    m_removed.clear();
    return step.root;
}

// Keeps a copy of the main timeline at every m_snapshotInterval-th frame for later seeks. Only a
// pure list qualifies, since the copy stands in for a replay from the start. Frame 0 needs none.
void MovieTimeline::maybeSnapshot()
{
    const int frame = m_root.frame;
    if (!m_pure || frame <= 0 || frame % m_snapshotInterval != 0 || m_snapshots.count(frame))
        return;
    const int objects = countObjects(m_root);
    // The budget covers the objects of all snapshots together, so movies with crowded frames keep
    // fewer of them.
    if (m_snapshotObjects + objects > snapshotBudget)
        return;
    m_snapshots.emplace(frame, m_root);
    m_snapshotObjects += objects;
}

// One beat of the movie's clock. The lists move first, then the queued scripts run, then the
// timers, and only then are text fields synced and scrolls reported, so that both see what the
// scripts changed. The result holds what the scripts ask of the main timeline.
FrameActions MovieTimeline::tick(bool advanceRoot)
{
    Step step;
    step.allowance = maxObjects - countObjects(m_root);
    step.collectSounds = true;
    step.live = true;
    m_soundEvents.clear();
    // The movie is stopped or has a single frame: sprites and levels go on while the main frame
    // stays.
    if (!advanceRoot || frameCount() <= 1) {
        const bool hasSprites =
            std::any_of(m_root.objects.begin(), m_root.objects.end(),
                        [](const auto &entry) { return bool(entry.second.sprite); });
        if (hasSprites)
            m_pure = false; // sprites moved on while the movie stood still
        tickChildren(m_root, step, 0, {});
        tickLevels(step);
        runQueued(step, true);
        // Stored before runTimers, which appends to this list.
        m_soundEvents = std::move(step.sounds);
        FrameActions fromTimers = runTimers();
        syncTextFields();
        mergeActions(fromTimers, reportScrolls());
        m_removed.clear();
        return fromTimers;
    }
    step.collectRoot = true;
    stepRoot(step);
    tickLevels(step);
    runQueued(step, true);
    m_soundEvents = std::move(step.sounds);
    const FrameActions fromTimers = runTimers();
    // Timers ran last, so their wish replaces that of the frame's scripts.
    if (fromTimers.gotoFrame)
        step.root.gotoFrame = fromTimers.gotoFrame;
    if (fromTimers.playing)
        step.root.playing = fromTimers.playing;
    // A loop back to frame 0 is the chance to become pure again: if no clip stayed and scripts
    // added none, the list equals a fresh start.
    if (m_root.frame == 0 && step.rootKept)
        m_pure = false; // clips that stayed through the loop went on from where they were
    else if (m_root.frame == 0) // nothing stayed but what scripts made
        m_pure = !TimelineClips::holdsScriptedObjects(m_root);
    if (step.touchedSprites)
        m_pure = false;
    // Only now is it known whether the scripts touched a sprite and made this frame unfit for a
    // snapshot.
    maybeSnapshot();
    syncTextFields();
    mergeActions(step.root, reportScrolls());
    m_removed.clear();
    return step.root;
}

// Takes the main timeline to a frame, for a script's goto if runActions is set and for the user
// otherwise. Frames in between are stepped and their scripts run, but not live: no trace output,
// links, loads or sounds, and no say over the main timeline.
FrameActions MovieTimeline::seek(int frame, bool runActions)
{
    const int count = frameCount();
    m_lastReplayed = 0;
    if (count == 0)
        return {};
    frame = std::clamp(frame, 0, count - 1);
    const int before = m_root.frame;
    // A script's goto backwards lets clips that belong to both frames live on, whereas a user's
    // seek rebuilds the list.
    if (runActions && frame < m_root.frame)
        return gotoBack(frame);
    std::optional<TimelineState> rebuilt; // the list a user's seek rebuilt
    // A user's seek forward starts over as well if scripts have changed the list, as stepping on
    // from there would not give the frame's plain state.
    if ((!m_pure && !runActions) || frame < m_root.frame) {
        // What scripts made outlives the rebuild, as it outlives the timeline's own changes.
        TimelineState kept = TimelineClips::takeScripted(m_root);
        rebuilt = std::move(m_root);
        // Finds the last snapshot at or before the target. With snapshots at 30, 60 and 90 and a
        // target of 75, upper_bound gives 90 and one step back gives 60, which leaves 15 frames to
        // replay.
        auto it = m_snapshots.upper_bound(frame);
        if (it != m_snapshots.begin()) {
            --it;
            m_root = it->second;
        } else {
            // No snapshot is early enough: start before the first frame and replay them all.
            m_root = TimelineState {};
        }
        // Clips made by scripts would not come out of a replay, so a list that got some back is
        // not pure.
        m_pure = !TimelineClips::restoreScripted(m_root, std::move(kept));
    }
    Step step;
    m_soundEvents.clear();
    while (m_root.frame < frame) {
        // Counted again for each frame, as the commands of the one before changed the number of
        // objects.
        step.allowance = maxObjects - countObjects(m_root);
        const bool last = m_root.frame + 1 == frame;
        step.collectRoot = last && runActions;
        step.collectSounds = last && runActions;
        step.live = last && runActions;
        stepRoot(step);
        runQueued(step, false);
        ++m_lastReplayed;
        maybeSnapshot();
    }
    // The old list was kept up to here so that clips present in both can take their script objects
    // back.
    if (rebuilt)
        carryVariables(*rebuilt, m_root, 0);
    if (runActions && m_lastReplayed == 0 && frame != before) {
        // Restored from a snapshot of the target itself: its actions still run.
        step.collectRoot = true;
        step.live = true;
        const TimelineScript &script = m_library->rootScript();
        for (const SoundCommand &sound : script.frames[frame].sounds)
            step.sounds.append(SoundEvent(&sound, script.streamHead ? &*script.streamHead : nullptr,
                                          &m_root, frame));
        this->runActions(m_root, script.frames[frame].actions, step, 0);
        runQueued(step, false);
    }
    if (step.touchedSprites)
        m_pure = false;
    m_soundEvents = std::move(step.sounds);
    syncTextFields();
    m_removed.clear();
    return runActions ? step.root : FrameActions {};
}

// Gives rebuilt clips the script objects they had before the seek, shared and not copied, so
// references held elsewhere still point at the right one. A clip counts as the same if depth,
// placing frame and character all agree.
void MovieTimeline::carryVariables(const TimelineState &from, TimelineState &to, int nesting)
{
    if (nesting > maxNesting)
        return;
    for (auto &[depth, object] : to.objects) {
        const auto was = from.objects.find(depth);
        if (was == from.objects.end() || !object.sprite || !was->second.sprite ||
            was->second.placedFrame != object.placedFrame ||
            was->second.characterId != object.characterId)
            continue;
        if (was->second.sprite->variables)
            object.sprite->variables = was->second.sprite->variables;
        carryVariables(*was->second.sprite, *object.sprite, nesting + 1);
    }
}

// A script's goto to an earlier frame. rewindTimeline adjusts the list without a replay, so the
// target's actions are fetched and queued here.
FrameActions MovieTimeline::gotoBack(int frame)
{
    Step step = liveStep();
    m_soundEvents.clear();
    QSet<const TimelineState *> fresh;
    rewindTimeline(m_root, frame, step, 0, &fresh);
    m_pure = false; // clips that stayed, or came without the frames before, differ from a replay
    queueScripts(m_root, m_library->rootScript().frames[frame].actions, step);
    runPendingActions(m_root, step, 0);
    runQueued(step, false);
    if (step.touchedSprites)
        m_pure = false;
    m_soundEvents = std::move(step.sounds);
    syncTextFields();
    m_removed.clear();
    return step.root;
}

// Turns an address into a path, depth first through the main timeline and then the levels. In the
// worst case it visits every sprite, so queueUnload calls it only when a handler is present.
std::optional<ClipPath> MovieTimeline::findState(const TimelineState *wanted) const
{
    // Compared by address only: `wanted` may be gone already.
    std::function<bool(const TimelineState &, ClipPath &)> find = [&](const TimelineState &at,
                                                                      ClipPath &path) {
        if (&at == wanted)
            return true;
        for (const auto &[depth, object] : at.objects) {
            if (!object.sprite)
                continue;
            path.append(depth);
            if (find(*object.sprite, path))
                return true;
            path.removeLast();
        }
        return false;
    };
    ClipPath path;
    if (find(m_root, path))
        return path;
    for (const auto &[level, state] : m_levels) {
        // Paths in a level start with the level's own root, so the search begins with that and not
        // with an empty path.
        path = ClipLevels::root(level);
        if (find(state, path))
            return path;
    }
    return std::nullopt;
}

// Notes the unload events of an object about to go, its nested sprites included. It must be called
// while the object is still in the list: the path is looked up here, and handlers and variables
// are copied into the queue so they can run afterwards.
void MovieTimeline::queueUnload(const TimelineState &parent, int depth, const DisplayObject &object,
                                Step &step)
{
    if (!object.sprite)
        return;
    // Only sprites with unload handlers cost a look-up of their place.
    std::function<bool(const DisplayObject &, int)> needed = [&](const DisplayObject &at,
                                                                 int nesting) {
        if (!at.sprite || nesting > maxNesting)
            return false;
        // One handler anywhere in the tree is enough; gather then lists the sprites of the whole
        // tree.
        if ((at.clipActions && answers(at, ClipEvent::Unload)) ||
            hasHandler(at.sprite->variables, ClipEvent::handlerName(ClipEvent::Unload)))
            return true;
        for (const auto &[d, child] : at.sprite->objects) {
            if (needed(child, nesting + 1))
                return true;
        }
        return false;
    };
    if (!needed(object, 0))
        return;
    const std::optional<ClipPath> parentPath = findState(&parent);
    if (!parentPath)
        return;
    std::function<void(const DisplayObject &, const ClipPath &)> gather =
        [&](const DisplayObject &at, const ClipPath &path) {
            if (!at.sprite || path.size() > maxNesting || step.unloads.size() >= maxObjects)
                return;
            // A clip is queued ahead of its children. The variables pointer keeps the script
            // object alive after the clip is destroyed.
            step.unloads.push_back(PendingUnload {path, at.clipActions, at.sprite->variables});
            for (const auto &[d, child] : at.sprite->objects)
                gather(child, path + ClipPath {d});
        };
    gather(object, *parentPath + ClipPath {depth});
}

// Only clips that may have something to run are queued. The address is enough, since runQueued
// looks the clip up again and skips it if it has gone.
void MovieTimeline::queueLoad(const TimelineState &child, const DisplayObject &object, Step &step)
{
    if (answers(object, ClipEvent::Initialize | ClipEvent::Construct | ClipEvent::Load) ||
        hasHandler(child.variables, ClipEvent::handlerName(ClipEvent::Load)) ||
        exportNamesOf(object.characterId)) // init code may register a class for it yet
        step.loads.push_back(&child);
}

// Copies the blocks but keeps only the timeline's address, which may be out of date when the
// entry's turn comes; findState sorts that out.
void MovieTimeline::queueScripts(const TimelineState &state, const ActionBlocks &actions,
                                 Step &step)
{
    if (!actions.isEmpty())
        step.scripts.emplace_back(&state, actions);
}

void MovieTimeline::runActionsAt(const ClipPath &path, const ActionBlocks &actions, Step &step)
{
    if (actions.isEmpty() || !stateAt(path))
        return;
    // An empty path is the main timeline, whose changes to sprites count against m_pure.
    ScriptBridge bridge(*this, step, int(path.size()), path.isEmpty());
    ActionInterpreter interpreter(*m_scripts, bridge);
    ++m_runningScripts;
    for (const ActionBlock &block : actions) {
        // Asked before each block, because the one before may have removed this very clip.
        if (!stateAt(path))
            break; // the timeline went away
        interpreter.run(block, path);
    }
    --m_runningScripts;
    // Scripts can start others, so only the outermost run may collect.
    if (m_runningScripts == 0 && m_scripts->adoptedCount() >= m_collectAt)
        collectScriptObjects();
}

// Runs work that needs an interpreter but no particular clip. The work returns whether anything
// ran; if so the list may differ from a replay and m_pure is cleared.
void MovieTimeline::withScripts(Step &step, const std::function<bool(ActionInterpreter &)> &work)
{
    ScriptBridge bridge(*this, step, 0, true);
    ActionInterpreter interpreter(*m_scripts, bridge);
    ++m_runningScripts;
    if (work(interpreter))
        m_pure = false;
    --m_runningScripts;
    if (m_runningScripts == 0 && m_scripts->adoptedCount() >= m_collectAt)
        collectScriptObjects();
}

// Empties the step's queues: events first, then the enterFrame handlers if asked for, then frame
// actions one entry at a time. A call made while the same step is being drained returns at once,
// so scripts are not nested in each other.
void MovieTimeline::runQueued(Step &step, bool enterFrame)
{
    if (step.draining)
        return; // the run below this one takes what was queued
    step.draining = true;
    // Each queued entry runs once; scripts that keep queueing more end with the cap.
    constexpr int maxRuns = 20000;
    // Shared by events and frame actions, so the two together cannot go past the cap.
    int runs = 0;
    constexpr int maxFocusRuns = 100;
    int focusRuns = 0;
    // Clips that went, then the init code of the frames entered (it registers what the new
    // clips use), then the clips that came.
    auto runEvents = [&] {
        while (runs < maxRuns) {
            if (!step.unloads.empty()) {
                // Moved out and popped before it runs, because the handlers may add to the same
                // queue.
                const PendingUnload gone = std::move(step.unloads.front());
                step.unloads.pop_front();
                withScripts(step, [&](ActionInterpreter &vm) { return runUnloadEvents(vm, gone); });
            } else if (!step.inits.empty()) {
                const auto [state, blocks] = std::move(step.inits.front());
                step.inits.pop_front();
                const std::optional<ClipPath> at = findState(state);
                // Init code runs on the top timeline of the movie it came from, or on the main one
                // if its timeline has gone.
                runActionsAt(at ? movieRootOf(*at) : ClipPath {}, blocks, step);
            } else if (!step.loads.empty()) {
                const TimelineState *child = step.loads.front();
                step.loads.pop_front();
                // The clip may have been removed since it was queued, and the main timeline gets
                // no load events.
                if (const std::optional<ClipPath> path = findState(child); path && !path->isEmpty())
                    withScripts(step,
                                [&](ActionInterpreter &vm) { return runLoadEvents(vm, *path); });
            } else if (!m_focusChanges.empty()) {
                const FocusChange change = m_focusChanges.front();
                m_focusChanges.pop_front();
                // Handlers that keep moving the focus stop being heard.
                if (++focusRuns > maxFocusRuns)
                    m_focusChanges.clear();
                else
                    withScripts(step,
                                [&](ActionInterpreter &vm) { return runFocusEvents(vm, change); });
            } else {
                return;
            }
            ++runs;
        }
    };
    runEvents();
    if (enterFrame)
        runEnterFrameHandlers(step);
    while (runs < maxRuns) {
        // Events again before each script: what the last one attached or removed is initialised or
        // unloaded before the next one runs.
        runEvents();
        if (step.scripts.empty())
            break;
        const auto [state, blocks] = std::move(step.scripts.front());
        step.scripts.pop_front();
        ++runs;
        if (const std::optional<ClipPath> path = findState(state))
            runActionsAt(*path, blocks, step);
    }
    // Anything left here is beyond the cap. It is dropped, as its pointers must not be kept for a
    // later step.
    step.unloads.clear();
    step.loads.clear();
    step.inits.clear();
    step.scripts.clear();
    step.draining = false;
}

// Stores sounds started outside the tick, where m_soundEvents would be cleared before the next
// frame. The exchange leaves step.sounds empty, so none is stored twice.
void MovieTimeline::keepInputSounds(Step &step)
{
    // Nobody may take them (no player): the oldest go.
    m_inputSounds += std::exchange(step.sounds, {});
    if (m_inputSounds.size() > maxScriptSounds)
        m_inputSounds.remove(0, m_inputSounds.size() - maxScriptSounds);
}

// Runs input handlers in a step of their own and then what they queued, without enterFrame
// handlers, as no frame has passed.
FrameActions MovieTimeline::runInput(const std::function<bool(ActionInterpreter &)> &work)
{
    Step step = liveStep();
    withScripts(step, work);
    runQueued(step, false);
    keepInputSounds(step);
    return step.root;
}

void MovieTimeline::tickLevels(Step &step)
{
    // Levels play on the movie's clock, each with its own playhead.
    for (auto &[level, state] : m_levels)
        tickSprite(state, step, 0);
}

// A step for scripts run outside the tick: it collects what they start and may make clips
// up to the movie's cap.
MovieTimeline::Step MovieTimeline::liveStep()
{
    Step step;
    step.allowance = maxObjects - countObjects(m_root);
    step.collectRoot = true;
    step.collectSounds = true;
    step.live = true;
    return step;
}

// The common end of the load functions. It lets go of removed sprites last, after the queued
// scripts that may still walk them.
FrameActions MovieTimeline::finishLoad(Step &step)
{
    runQueued(step, false);
    m_soundEvents += step.sounds;
    m_pure = false;
    syncTextFields();
    m_removed.clear();
    return step.root;
}

// Replaces a clip's content with a loaded movie. The display object stays, and so do its place,
// name and depth; only the timeline is new. Levels have no display object and go through
// loadLevel.
FrameActions MovieTimeline::loadIntoClip(const ClipPath &clip, LoadedMoviePtr movie)
{
    if (!movie || ClipLevels::isRoot(clip))
        return {};
    DisplayObject *object = objectAt(clip);
    TimelineState *parent = stateAt(clip.mid(0, clip.size() - 1));
    if (!object || !object->sprite || !parent)
        return {};
    Step step = liveStep();
    // Queued while the old sprite is still in place, as its handlers and children are read from
    // it.
    queueUnload(*parent, clip.last(), *object, step);
    DisplayObject old; // kept until the scripts that may still walk it are over
    old.sprite = std::move(object->sprite);
    m_removed.push_back(std::move(old));
    object->characterId = 0;
    object->scripted = true; // the parent's tags no longer replace it
    // startSprite wants the parent's depth: for clip {3, 5} in the main movie that is 2 - 0 - 1 =
    // 1.
    const int nesting = int(clip.size() - ClipLevels::rootSize(clip)) - 1;
    startSprite(*object, *parent, step, nesting, std::move(movie));
    if (!object->sprite) {
        object->sprite = std::make_unique<TimelineState>(); // nested too deep: left empty
        // Frame 0 marks the empty timeline as entered; scripts can address it like any other clip.
        object->sprite->frame = 0;
    }
    // startSprite only flags the first frame's actions; this queues them for finishLoad.
    runPendingActions(*parent, step, nesting);
    FrameActions actions = finishLoad(step);
    // The data event follows once the movie's first frame and load handlers have run; what its
    // handlers ask of the main timeline wins.
    const FrameActions data = sendClipEvent(clip, ClipEvent::Data);
    if (data.gotoFrame)
        actions.gotoFrame = data.gotoFrame;
    if (data.playing)
        actions.playing = data.playing;
    return actions;
}

// Empties a clip but leaves it in the list with a blank timeline, so its path stays valid and
// loadIntoClip, which needs a sprite there, can fill it again. For a level the whole timeline
// goes.
FrameActions MovieTimeline::unloadClip(const ClipPath &clip)
{
    if (ClipLevels::isRoot(clip))
        return loadLevel(ClipLevels::of(clip), nullptr);
    DisplayObject *object = objectAt(clip);
    TimelineState *parent = stateAt(clip.mid(0, clip.size() - 1));
    if (!object || !object->sprite || !parent)
        return {};
    Step step = liveStep();
    queueUnload(*parent, clip.last(), *object, step);
    DisplayObject old;
    old.sprite = std::move(object->sprite);
    m_removed.push_back(std::move(old));
    object->characterId = 0;
    object->scripted = true;
    object->sprite = std::make_unique<TimelineState>();
    object->sprite->frame = 0;
    return finishLoad(step);
}

// Puts a movie in a level above the main one, or just clears the level if `movie` is null. Level 0
// is the main movie and cannot be replaced this way.
FrameActions MovieTimeline::loadLevel(int level, LoadedMoviePtr movie)
{
    if (level <= 0 || level > ClipLevels::highest)
        return {};
    Step step = liveStep();
    if (const auto it = m_levels.find(level); it != m_levels.end()) {
        // Queued before the level is moved away, while findState can still find the path of its
        // clips.
        for (const auto &[depth, object] : it->second.objects)
            queueUnload(it->second, depth, object, step);
        DisplayObject old;
        // Moved into a display object only because m_removed holds those; it is dropped when
        // finishLoad is done.
        old.sprite = std::make_unique<TimelineState>(std::move(it->second));
        m_removed.push_back(std::move(old));
        m_levels.erase(it);
    }
    if (movie) {
        TimelineState &state = m_levels[level];
        state.movie = std::move(movie);
        state.movieRoot = true;
        // Enters the first frame now, so the level has content before its first tick.
        if (const ActionBlocks *actions = stepTimeline(state, step, 0))
            queueScripts(state, *actions, step);
        runPendingActions(state, step, 0);
    }
    return finishLoad(step);
}

// Passes one event of a load to its loader object. A load may send several, so the loader stays on
// the waiting list until `done`; events for a loader no longer listed are dropped.
FrameActions MovieTimeline::tellLoader(const ObjectPtr &loader, const QString &event,
                                       const QVector<ScriptValue> &args, bool done)
{
    const auto waiting = std::find(m_loadingObjects.begin(), m_loadingObjects.end(), loader);
    if (waiting == m_loadingObjects.end())
        return {};
    // Removed before the handlers run, so a handler that starts a new load with the same loader
    // adds a fresh entry that is not lost.
    if (done)
        m_loadingObjects.erase(waiting);
    Step step = liveStep();
    ScriptBridge bridge(*this, step, 0, true);
    ActionInterpreter interpreter(*m_scripts, bridge);
    ++m_runningScripts;
    interpreter.runCallback({}, swfVersion(), [&](ActionInterpreter &vm) {
        ScriptInput::broadcast(vm, loader, event, swfVersion(), {}, args);
    });
    --m_runningScripts;
    return finishLoad(step);
}
