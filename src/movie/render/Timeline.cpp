#include "movie/render/Timeline.h"

#include <QRegularExpression>

#include <algorithm>

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;
DisplayObject::DisplayObject(DisplayObject &&) noexcept = default;
DisplayObject &DisplayObject::operator=(DisplayObject &&) noexcept = default;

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
    , filters(other.filters)
    , sprite(other.sprite ? std::make_unique<TimelineState>(*other.sprite) : nullptr)
{ }

DisplayObject &DisplayObject::operator=(const DisplayObject &other)
{
    if (this != &other) {
        DisplayObject copy(other);
        *this = std::move(copy);
    }
    return *this;
}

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
    if (command.filters)
        filters = (*command.filters)->isEmpty() ? nullptr : *command.filters;
}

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

// Work of one tick or one replayed frame.
struct MovieTimeline::Step
{
    int allowance = 0; // new objects still allowed
    bool collectRoot = false; // the movie's own actions are reported (not during replays)
    FrameActions root;
    bool touchedSprites = false; // the movie's actions changed a sprite (a replay would not)
    bool collectSounds = false; // frames entered now are heard (not replays)
    QVector<SoundEvent> sounds;
    QVector<const TimelineState *> chain; // timelines being walked: never seek these
};

namespace {

class ChainGuard
{
public:
    ChainGuard(QVector<const TimelineState *> &chain, const TimelineState *state)
        : m_chain(chain)
    {
        m_chain.append(state);
    }
    ~ChainGuard() { m_chain.removeLast(); }
    ChainGuard(const ChainGuard &) = delete;
    ChainGuard &operator=(const ChainGuard &) = delete;

private:
    QVector<const TimelineState *> &m_chain;
};

constexpr int maxChain = 64;

TimelineState *childNamed(TimelineState &state, const QString &name)
{
    for (auto &[depth, object] : state.objects) {
        if (object.sprite && object.name.compare(name, Qt::CaseInsensitive) == 0)
            return object.sprite.get();
    }
    return nullptr;
}

} // namespace

MovieTimeline::MovieTimeline(CharacterLibraryPtr library)
    : m_library(std::move(library))
{
    const int frames = frameCount();
    // About 200 snapshots over the movie at most; fewer frames between them in short movies.
    m_snapshotInterval = std::max(30, frames / 200 + 1);
    Step step;
    step.allowance = maxObjects;
    step.collectRoot = true;
    step.collectSounds = true;
    stepRoot(step);
    m_initialActions = step.root;
    m_soundEvents = std::move(step.sounds);
}

int MovieTimeline::frameCount() const
{
    return m_library->rootScript().frameCount();
}

const TimelineScript *MovieTimeline::scriptOf(const TimelineState &state) const
{
    if (&state == &m_root)
        return &m_library->rootScript();
    return m_library->spriteScript(state.spriteId);
}

void MovieTimeline::applyCommand(TimelineState &state, const PlaceCommand &command, Step &step,
                                 int nesting, QSet<const TimelineState *> *fresh)
{
    auto it = state.objects.find(command.depth);
    if (command.remove) {
        if (it != state.objects.end())
            state.objects.erase(it);
        return;
    }
    if (!command.characterId) {
        if (!command.move || it == state.objects.end())
            return;
        it->second.applyPlacement(command);
        return;
    }
    const int definedAt = m_library->definitionIndex(*command.characterId);
    if (definedAt < 0 || definedAt > command.tagIndex || step.allowance <= 0)
        return; // not defined (yet): the tag is skipped
    --step.allowance;
    DisplayObject object;
    object.characterId = *command.characterId;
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
    object.applyPlacement(command);
    DisplayObject &placed = state.objects[command.depth] = std::move(object);
    if (m_library->kind(placed.characterId) == CharacterLibrary::Kind::Sprite) {
        startSprite(placed, step, nesting);
        if (placed.sprite)
            fresh->insert(placed.sprite.get());
    }
}

void MovieTimeline::startSprite(DisplayObject &object, Step &step, int nesting)
{
    if (nesting + 1 > maxNesting || step.chain.size() >= maxChain)
        return; // a sprite nested this deep (or in itself) draws nothing
    object.sprite = std::make_unique<TimelineState>();
    object.sprite->spriteId = object.characterId;
    TimelineState &child = *object.sprite;
    if (stepTimeline(child, step, nesting + 1))
        child.firstActionsPending = true; // run once the parent's own have run
}

void MovieTimeline::runPendingActions(TimelineState &state, Step &step, int nesting)
{
    if (nesting > maxNesting || step.chain.size() >= maxChain)
        return;
    ChainGuard guard(step.chain, &state);
    for (auto &[depth, object] : state.objects) {
        TimelineState *child = object.sprite.get();
        if (!child || !child->firstActionsPending)
            continue;
        child->firstActionsPending = false;
        const TimelineScript *script = scriptOf(*child);
        if (script && child->frame >= 0 && child->frame < script->frameCount())
            runActions(*child, script->frames[child->frame].actions, step, nesting + 1);
        runPendingActions(*child, step, nesting + 1);
    }
}

const ActionList *MovieTimeline::stepTimeline(TimelineState &state, Step &step, int nesting)
{
    const TimelineScript *script = scriptOf(state);
    if (!script || script->frameCount() == 0)
        return nullptr;
    ChainGuard guard(step.chain, &state);
    int next = state.frame + 1;
    if (next >= script->frameCount()) {
        if (script->frameCount() == 1) {
            tickChildren(state, step, nesting, {});
            return nullptr; // a one-frame timeline stays where it is
        }
        state.objects.clear();
        next = 0;
    }
    QSet<const TimelineState *> fresh;
    for (const PlaceCommand &command : script->frames[next].commands)
        applyCommand(state, command, step, nesting, &fresh);
    state.frame = next;
    if (step.collectSounds) {
        for (const SoundCommand &sound : script->frames[next].sounds) {
            const SoundStreamHead *head = script->streamHead ? &*script->streamHead : nullptr;
            step.sounds.append(SoundEvent {&sound, head, &state, next});
        }
    }
    tickChildren(state, step, nesting, fresh);
    return &script->frames[next].actions;
}

void MovieTimeline::tickChildren(TimelineState &state, Step &step, int nesting,
                                 const QSet<const TimelineState *> &fresh)
{
    ChainGuard guard(step.chain, &state);
    for (auto &[depth, object] : state.objects) {
        if (object.sprite && !fresh.contains(object.sprite.get()))
            tickSprite(*object.sprite, step, nesting + 1);
    }
}

void MovieTimeline::tickSprite(TimelineState &state, Step &step, int nesting)
{
    if (step.chain.size() >= maxChain)
        return;
    const TimelineScript *script = scriptOf(state);
    if (state.playing && script && script->frameCount() > 1) {
        ChainGuard guard(step.chain, &state);
        if (const ActionList *actions = stepTimeline(state, step, nesting))
            runActions(state, *actions, step, nesting);
        runPendingActions(state, step, nesting);
    } else {
        tickChildren(state, step, nesting, {});
    }
}

void MovieTimeline::seekSprite(TimelineState &state, int frame, Step &step, int nesting)
{
    const TimelineScript *script = scriptOf(state);
    if (!script || script->frameCount() == 0 || step.chain.contains(&state) ||
        step.chain.size() >= maxChain)
        return;
    frame = std::clamp(frame, 0, script->frameCount() - 1);
    if (frame == state.frame)
        return;
    ChainGuard guard(step.chain, &state);
    if (frame < state.frame) {
        state.objects.clear();
        state.frame = -1;
    }
    const bool collectSounds = step.collectSounds;
    while (state.frame < frame) {
        step.collectSounds = collectSounds && state.frame + 1 == frame; // only the target is heard
        stepTimeline(state, step, nesting);
    }
    step.collectSounds = collectSounds;
    runPendingActions(state, step, nesting);
}

void MovieTimeline::runActions(TimelineState &self, const ActionList &actions, Step &step,
                               int nesting)
{
    TimelineState *target = &self;
    for (const FrameAction &action : actions) {
        if (action.kind == FrameAction::Kind::SetTarget) {
            target = nullptr;
            QString path = action.text.trimmed();
            TimelineState *at = &self;
            if (path.isEmpty() || path == QLatin1String("this")) {
                target = &self;
                continue;
            }
            static const QRegularExpression separators(QStringLiteral("[/.:]"));
            if (path.startsWith(QLatin1Char('/')))
                at = &m_root;
            QStringList parts = path.split(separators, Qt::SkipEmptyParts);
            bool resolved = true;
            for (const QString &part : parts) {
                if (part == QLatin1String("_root") || part == QLatin1String("_level0"))
                    at = &m_root;
                else if ((at = childNamed(*at, part)) == nullptr)
                    resolved = false;
                if (!resolved)
                    break;
            }
            target = resolved ? at : nullptr;
            continue;
        }
        if (!target)
            continue; // addressed to a timeline that does not exist
        if (target == &m_root) {
            if (!step.collectRoot)
                continue;
            const int current = step.root.gotoFrame.value_or(m_root.frame);
            const int last = frameCount() - 1;
            switch (action.kind) {
            case FrameAction::Kind::Stop:
                step.root.playing = false;
                break;
            case FrameAction::Kind::Play:
                step.root.playing = true;
                break;
            case FrameAction::Kind::NextFrame:
                step.root.gotoFrame = std::min(current + 1, last);
                step.root.playing = false;
                break;
            case FrameAction::Kind::PreviousFrame:
                step.root.gotoFrame = std::max(current - 1, 0);
                step.root.playing = false;
                break;
            case FrameAction::Kind::GotoFrame:
                step.root.gotoFrame = std::clamp(action.frame, 0, std::max(last, 0));
                step.root.playing = false;
                break;
            case FrameAction::Kind::GotoLabel: {
                const int frame = m_library->rootScript().frameOfLabel(action.text);
                if (frame >= 0) {
                    step.root.gotoFrame = frame;
                    step.root.playing = false;
                }
                break;
            }
            case FrameAction::Kind::SetTarget:
                break;
            }
            continue;
        }
        if (&self == &m_root)
            step.touchedSprites = true;
        const TimelineScript *script = scriptOf(*target);
        if (!script)
            continue;
        switch (action.kind) {
        case FrameAction::Kind::Stop:
            target->playing = false;
            break;
        case FrameAction::Kind::Play:
            target->playing = true;
            break;
        case FrameAction::Kind::NextFrame:
            seekSprite(*target, target->frame + 1, step, nesting);
            target->playing = false;
            break;
        case FrameAction::Kind::PreviousFrame:
            seekSprite(*target, target->frame - 1, step, nesting);
            target->playing = false;
            break;
        case FrameAction::Kind::GotoFrame:
            seekSprite(*target, action.frame, step, nesting);
            target->playing = false;
            break;
        case FrameAction::Kind::GotoLabel: {
            const int frame = script->frameOfLabel(action.text);
            if (frame >= 0) {
                seekSprite(*target, frame, step, nesting);
                target->playing = false;
            }
            break;
        }
        case FrameAction::Kind::SetTarget:
            break;
        }
    }
}

void MovieTimeline::stepRoot(Step &step)
{
    if (const ActionList *actions = stepTimeline(m_root, step, 0))
        runActions(m_root, *actions, step, 0);
    runPendingActions(m_root, step, 0);
}

DisplayObject *MovieTimeline::objectAt(const QVector<int> &path)
{
    TimelineState *state = &m_root;
    DisplayObject *object = nullptr;
    for (int depth : path) {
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

FrameActions MovieTimeline::runButtonActions(const QVector<int> &path, const ActionList &actions)
{
    if (path.isEmpty() || actions.isEmpty())
        return {};
    TimelineState *parent = &m_root;
    if (path.size() > 1) {
        DisplayObject *holder = objectAt(path.mid(0, path.size() - 1));
        parent = holder ? holder->sprite.get() : nullptr;
    }
    if (!parent)
        return {};
    Step step;
    step.allowance = maxObjects - countObjects(m_root);
    step.collectRoot = true;
    runActions(*parent, actions, step, int(path.size()) - 1);
    m_pure = false;
    return step.root;
}

void MovieTimeline::maybeSnapshot()
{
    const int frame = m_root.frame;
    if (!m_pure || frame <= 0 || frame % m_snapshotInterval != 0 || m_snapshots.count(frame))
        return;
    const int objects = countObjects(m_root);
    if (m_snapshotObjects + objects > snapshotBudget)
        return;
    m_snapshots.emplace(frame, m_root);
    m_snapshotObjects += objects;
}

FrameActions MovieTimeline::tick(bool advanceRoot)
{
    Step step;
    step.allowance = maxObjects - countObjects(m_root);
    step.collectSounds = true;
    m_soundEvents.clear();
    if (!advanceRoot || frameCount() <= 1) {
        const bool hasSprites =
            std::any_of(m_root.objects.begin(), m_root.objects.end(),
                        [](const auto &entry) { return bool(entry.second.sprite); });
        if (hasSprites)
            m_pure = false; // sprites moved on while the movie stood still
        tickChildren(m_root, step, 0, {});
        m_soundEvents = std::move(step.sounds);
        return {};
    }
    step.collectRoot = true;
    stepRoot(step);
    m_soundEvents = std::move(step.sounds);
    if (m_root.frame == 0)
        m_pure = true; // looping starts over from an empty list
    if (step.touchedSprites)
        m_pure = false;
    maybeSnapshot();
    return step.root;
}

FrameActions MovieTimeline::seek(int frame, bool runActions)
{
    const int count = frameCount();
    m_lastReplayed = 0;
    if (count == 0)
        return {};
    frame = std::clamp(frame, 0, count - 1);
    const int before = m_root.frame;
    if (!m_pure || frame < m_root.frame) {
        auto it = m_snapshots.upper_bound(frame);
        if (it != m_snapshots.begin()) {
            --it;
            m_root = it->second;
        } else {
            m_root = TimelineState {};
        }
        m_pure = true;
    }
    Step step;
    m_soundEvents.clear();
    while (m_root.frame < frame) {
        step.allowance = maxObjects - countObjects(m_root);
        const bool last = m_root.frame + 1 == frame;
        step.collectRoot = last && runActions;
        step.collectSounds = last && runActions;
        stepRoot(step);
        ++m_lastReplayed;
        maybeSnapshot();
    }
    if (runActions && m_lastReplayed == 0 && frame != before) {
        // Restored from a snapshot of the target itself: its actions still run.
        step.collectRoot = true;
        const TimelineScript &script = m_library->rootScript();
        for (const SoundCommand &sound : script.frames[frame].sounds)
            step.sounds.append(SoundEvent {
                &sound, script.streamHead ? &*script.streamHead : nullptr, &m_root, frame});
        this->runActions(m_root, script.frames[frame].actions, step, 0);
    }
    if (step.touchedSprites)
        m_pure = false;
    m_soundEvents = std::move(step.sounds);
    return runActions ? step.root : FrameActions {};
}
