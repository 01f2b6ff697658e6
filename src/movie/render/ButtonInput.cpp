/*
 * Turns pointer and key input into button transitions and runs what follows from them: the state
 * shown, clip events, button actions and sounds. pointer() finds the frontmost button through the
 * recursive hit tests, compares it with the hovered and the captured one, and calls transition()
 * for each change. What the scripts ask of the timeline is merged into one result, while sounds
 * wait for takeSounds(). Scripts may change the display list at any step, so a button is
 * remembered by path and character id and looked up again before use.
 */
#include "movie/render/ButtonInput.h"

#include "movie/render/TimelineClips.h"

#include <QPainterPathStroker>

namespace {

using State = ButtonDefinition::State;

// Declared ahead because hitSprite and hitCharacter call each other.
bool hitCharacter(CharacterLibrary &library, quint16 id, const QTransform &toStage,
                  const QPointF &stage, int nesting);

} // namespace

// Brings the point into the shape's own space instead of transforming the shape. A matrix without
// an inverse squashes the shape flat, so nothing can be hit.
bool hitGeometry(const ShapeGeometryPtr &geometry, const QTransform &toStage, const QPointF &stage)
{
    if (!geometry || !toStage.isInvertible())
        return false;
    const QPointF local = toStage.inverted().map(stage);
    // A cheap test first; path containment and above all stroking cost more.
    if (!geometry->bounds.contains(local))
        return false;
    for (const ShapePart &part : geometry->parts) {
        if (part.kind == ShapePart::Kind::Fill) {
            if (part.path.contains(local))
                return true;
            continue;
        }
        // A line is hit over its stroked outline, at least 20 local units wide, so that a hairline
        // of width 0 can be hit too.
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(20.0, part.line.width));
        if (stroker.createStroke(part.path).contains(local))
            return true;
    }
    return false;
}

namespace {

// What a sprite shows first, placed as its first frame places it.
bool hitSprite(CharacterLibrary &library, quint16 id, const QTransform &toStage,
               const QPointF &stage, int nesting)
{
    const TimelineScript *script = library.spriteScript(id);
    if (!script || script->frameCount() == 0)
        return false;
    // Replays the first frame's commands by depth. A later command overrides only what it carries,
    // so one with just a matrix moves the character already there, and a removal empties the
    // depth.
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
    for (const auto &[depth, entry] : placed) {
        // Id 0 means the depth got a matrix but no character. The object's own matrix applies
        // first, then its parent's.
        if (entry.first &&
            hitCharacter(library, entry.first, entry.second * toStage, stage, nesting + 1))
            return true;
    }
    return false;
}

bool hitCharacter(CharacterLibrary &library, quint16 id, const QTransform &toStage,
                  const QPointF &stage, int nesting)
{
    // Sprites that contain one another would recurse without end; the nesting count stops that.
    if (nesting > MovieTimeline::maxNesting)
        return false;
    switch (library.kind(id)) {
    case CharacterLibrary::Kind::Shape:
    case CharacterLibrary::Kind::Text:
    case CharacterLibrary::Kind::Bitmap:
        return hitGeometry(library.geometry(id), toStage, stage);
    case CharacterLibrary::Kind::EditText: {
        // A text field is hit anywhere in its box, gaps between the letters included.
        const ShapeGeometryPtr geometry = library.geometry(id);
        return geometry && toStage.isInvertible() &&
            geometry->bounds.contains(toStage.inverted().map(stage));
    }
    case CharacterLibrary::Kind::Morph:
        return hitGeometry(library.morphGeometry(id, 0), toStage, stage);
    case CharacterLibrary::Kind::Sprite:
        return hitSprite(library, id, toStage, stage, nesting);
    // Buttons end here as well: findButton and hitState pass them to hitButton themselves.
    default:
        return false;
    }
}

bool hitButton(CharacterLibrary &library, const ButtonDefinition &button, const QTransform &toStage,
               const QPointF &stage, int nesting)
{
    // Without hit-test records the up state is the hit area.
    const bool hasHitArea = std::any_of(button.records.begin(), button.records.end(),
                                        [](const ButtonRecord &r) { return r.states & 0x08; });
    // With records of states 0x01 and 0x08 only the second is tested; if no record has 0x08, those
    // with 0x01 are.
    const quint8 wanted = hasHitArea ? 0x08 : 0x01;
    for (const ButtonRecord &record : button.records) {
        if ((record.states & wanted) &&
            hitCharacter(library, record.characterId, record.matrix * toStage, stage, nesting + 1))
            return true;
    }
    return false;
}

// What a sprite shows now.
bool hitState(CharacterLibrary &outer, const TimelineState &state, const QTransform &toStage,
              const QPointF &stage, int nesting)
{
    CharacterLibrary &library = libraryFor(state, outer); // a loaded movie's own
    if (nesting > MovieTimeline::maxNesting)
        return false;
    for (const auto &[depth, object] : state.objects) {
        // Hidden objects take no pointer, and an object with a clip depth is a mask, which is not
        // drawn itself.
        if (!object.visible || object.clipDepth > 0)
            continue;
        const QTransform world = object.matrix * toStage;
        if (object.sprite) {
            if (hitState(library, *object.sprite, world, stage, nesting + 1))
                return true;
        } else if (library.kind(object.characterId) == CharacterLibrary::Kind::Button) {
            const ButtonDefinition *button = library.button(object.characterId);
            if (button && hitButton(library, *button, world, stage, nesting))
                return true;
        } else if (hitCharacter(library, object.characterId, world, stage, nesting + 1)) {
            return true;
        }
    }
    return false;
}

// Searches from the highest depth down, so the frontmost button wins. `found->path` works as a
// stack: a depth is pushed before its object is tested and popped on a miss. On true it holds the
// whole path to the button, on false it is as it was on entry.
bool findButton(MovieTimeline &timeline, const TimelineState &state, const QTransform &toStage,
                const QPointF &stage, int nesting, ButtonInput::Target *found)
{
    CharacterLibrary &library = timeline.libraryOf(state);
    if (nesting > MovieTimeline::maxNesting)
        return false;
    for (auto it = state.objects.rbegin(); it != state.objects.rend(); ++it) {
        const DisplayObject &object = it->second;
        if (!object.visible || object.clipDepth > 0)
            continue;
        const QTransform world = object.matrix * toStage;
        found->path.append(it->first);
        if (object.sprite && timeline.actsAsButton(object)) {
            // The clip takes the pointer over all it shows, its own buttons included, or over
            // the clip its hitArea names.
            const ScriptValue area =
                timeline.scriptProperty(found->path, QLatin1StringView("hitArea"));
            const DisplayObject *areaObject = area.isClip() && !area.clipPath().isEmpty()
                ? timeline.objectAt(area.clipPath())
                : nullptr;
            const TimelineState *areaState = areaObject ? areaObject->sprite.get() : nullptr;
            const std::optional<QTransform> areaToStage =
                areaState ? TimelineClips::toStage(timeline, area.clipPath()) : std::nullopt;
            // A hitArea that is no clip, names one that is gone or has no place on the stage falls
            // back to what the clip itself shows.
            const bool hit = areaToStage
                ? hitState(library, *areaState, *areaToStage, stage, nesting + 1)
                : hitState(library, *object.sprite, world, stage, nesting + 1);
            if (hit) {
                found->characterId = object.characterId;
                return true;
            }
            // A miss settles the whole clip: the buttons inside a clip that acts as a button are
            // not searched on their own.
            found->path.removeLast();
            continue;
        }
        if (object.sprite && findButton(timeline, *object.sprite, world, stage, nesting + 1, found))
            return true;
        if (library.kind(object.characterId) == CharacterLibrary::Kind::Button &&
            !timeline.disabledByScript(object)) {
            const ButtonDefinition *button = library.button(object.characterId);
            if (button && hitButton(library, *button, world, stage, nesting)) {
                found->characterId = object.characterId;
                return true;
            }
        }
        found->path.removeLast();
    }
    return false;
}

// Lists the button characters from the lowest depth up, whether visible or not. Sprites are only
// passed through. `path` is pushed and popped around each object, so the caller gets it back
// unchanged.
void collectButtons(CharacterLibrary &outer, const TimelineState &state, QVector<int> *path,
                    QVector<ButtonInput::Target> *buttons, int nesting)
{
    CharacterLibrary &library = libraryFor(state, outer);
    if (nesting > MovieTimeline::maxNesting)
        return;
    for (const auto &[depth, object] : state.objects) {
        path->append(depth);
        if (object.sprite)
            collectButtons(library, *object.sprite, path, buttons, nesting + 1);
        else if (library.kind(object.characterId) == CharacterLibrary::Kind::Button)
            buttons->append({*path, object.characterId});
        path->removeLast();
    }
}

// A field not set in `more` leaves the earlier one alone; where both are set, the later wins. The
// order of the merge calls therefore has to be the order in which the scripts ran.
void merge(FrameActions *into, const FrameActions &more)
{
    if (more.gotoFrame)
        into->gotoFrame = more.gotoFrame;
    if (more.playing)
        into->playing = more.playing;
}

// The event a sprite acting as a push button hears on a transition.
quint32 clipEventOf(quint16 condition)
{
    // Expects a single condition: a combination of bits matches no case and gives 0, which the
    // callers take as no event. A menu button left while pressed goes straight to idle, yet a clip
    // hears the same DragOut as for a push button.
    switch (condition) {
    case ButtonCondition::IdleToOverUp:
        return ClipEvent::RollOver;
    case ButtonCondition::OverUpToIdle:
        return ClipEvent::RollOut;
    case ButtonCondition::OverUpToOverDown:
        return ClipEvent::Press;
    case ButtonCondition::OverDownToOverUp:
        return ClipEvent::Release;
    case ButtonCondition::OverDownToOutDown:
    case ButtonCondition::OverDownToIdle:
        return ClipEvent::DragOut;
    case ButtonCondition::OutDownToOverDown:
    case ButtonCondition::IdleToOverDown:
        return ClipEvent::DragOver;
    case ButtonCondition::OutDownToIdle:
        return ClipEvent::ReleaseOutside;
    default:
        return 0;
    }
}

} // namespace

ButtonInput::Target ButtonInput::buttonAt(MovieTimeline &timeline, const QPointF &stage)
{
    Target found;
    // Levels lie above the movie, the highest on top.
    const auto &levels = timeline.levels();
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        // findButton appends to the path it is given, so each level starts from its own root; what
        // a miss leaves behind is overwritten in the next round.
        found.path = ClipLevels::root(it->first);
        if (findButton(timeline, it->second, QTransform(), stage, 0, &found))
            return found;
    }
    // Paths in the main movie start empty, with no level in front.
    found.path.clear();
    if (!findButton(timeline, timeline.root(), QTransform(), stage, 0, &found))
        return {};
    return found;
}

bool ButtonInput::isMenu(MovieTimeline &timeline, const Target &target) const
{
    // A script's trackAsMenu wins over the definition's.
    const ScriptValue byScript =
        timeline.scriptProperty(target.path, QLatin1StringView("trackAsMenu"));
    // Any other type, such as an undefined property, leaves the decision to the definition.
    if (byScript.isBoolean() || byScript.isNumber())
        return byScript.number() != 0;
    const ButtonDefinition *button = timeline.libraryAt(target.path).button(target.characterId);
    return button && button->trackAsMenu;
}

// Puts the target into `state` and runs what `condition` sets off, adding to `result`. A sprite
// shows its state frame and then hears the clip event; a button character queues its sound, then
// runs its definition's actions, then the script handlers. If the object is gone or another
// character has its place, nothing happens at all.
void ButtonInput::transition(MovieTimeline &timeline, const Target &target, quint8 state,
                             quint16 condition, FrameActions *result)
{
    DisplayObject *object = timeline.objectAt(target.path);
    if (!object || object->characterId != target.characterId)
        return; // gone meanwhile
    object->buttonState = state;
    timeline.touch();
    // m_shown keeps at most one entry per target and none for idle ones; refresh() relies on it to
    // restore the states.
    m_shown.removeIf([&](const Shown &shown) { return shown.target == target; });
    if (state != State::Idle)
        m_shown.append({target, state});
    if (object->sprite) {
        merge(result, timeline.showButtonFrame(target.path, state));
        if (const quint32 event = clipEventOf(condition))
            merge(result, timeline.sendClipEvent(target.path, event));
        return;
    }
    CharacterLibrary &library = timeline.libraryAt(target.path);
    const ButtonDefinition *button = library.button(target.characterId);
    if (!button)
        return;
    // The sound player knows the first movie's sounds only.
    const bool ownSounds = &library == &timeline.library();
    if (const SoundCommand *sound = ownSounds ? button->soundOf(condition) : nullptr) {
        m_sounds.push_back(*sound);
        // Appended together with the sound, since takeSounds pairs the two lists by index. The
        // chain is that of the clip holding the button: path 3, 5 asks for path 3.
        m_soundChains.append(timeline.soundChainOf(target.path.mid(0, target.path.size() - 1)));
    }
    // Copied: the actions may replace the very definitions the library keeps.
    const QVector<ButtonCondition> conditions = button->conditions;
    for (const ButtonCondition &entry : conditions) {
        // An entry can name several conditions, and one shared bit is enough to run it.
        if (entry.conditions & condition)
            merge(result, timeline.runButtonActions(target.path, entry.actions));
    }
    // Then the handler properties scripts gave the instance (onRelease, ...).
    const DisplayObject *after = timeline.objectAt(target.path);
    // Looked up anew because the actions may have removed or replaced the object, which would
    // leave `object` dangling. An instance without variables has no handlers to call.
    if (after && after->characterId == target.characterId && after->variables) {
        if (const quint32 event = clipEventOf(condition))
            merge(result, timeline.sendClipEvent(target.path, event));
    }
}

FrameActions ButtonInput::pointer(MovieTimeline &timeline, const QPointF &stage, bool over,
                                  bool pressed)
{
    FrameActions result;
    // The edges compare with the previous call, so they must be taken before the fields are
    // overwritten. A call with nothing changed, as refresh() makes, sends no mouse event but still
    // tests what lies under the pointer.
    const bool pressEdge = pressed && !m_pressed;
    const bool releaseEdge = !pressed && m_pressed;
    const bool moved = over && (!m_over || stage != m_position);
    m_position = stage;
    m_over = over;
    m_pressed = pressed;
    // The scripts hear the pointer anywhere over the movie, before the buttons under it.
    if (moved)
        merge(&result, timeline.sendMouse(ClipEvent::MouseMove));
    if (pressEdge)
        merge(&result, timeline.sendMouse(ClipEvent::MouseDown));
    if (releaseEdge)
        merge(&result, timeline.sendMouse(ClipEvent::MouseUp));
    // Searched only now, because the scripts that just ran may have moved things. Outside the
    // movie the target is empty, which reads as leaving every button.
    const Target hit = over ? buttonAt(timeline, stage) : Target {};

    // A push button that took the press keeps the pointer until the release. While it is held, the
    // other buttons hear nothing, as this branch returns early.
    if (!m_captured.path.isEmpty()) {
        const bool inside = hit == m_captured;
        if (releaseEdge) {
            // The copy outlives the clearing: the transitions below still need the target, while
            // the capture has to end before their scripts run.
            const Target captured = m_captured;
            m_captured = {};
            if (inside) {
                transition(timeline, captured, State::OverUp, ButtonCondition::OverDownToOverUp,
                           &result);
                m_hovered = captured;
            } else {
                transition(timeline, captured, State::Idle, ButtonCondition::OutDownToIdle,
                           &result);
                // Nothing counts as hovered now, so a plain button under the pointer gets its
                // roll-over from the comparison further down.
                m_hovered = {};
                // Released over another that tracks as a menu: that one has the release.
                if (!hit.path.isEmpty() && isMenu(timeline, hit)) {
                    transition(timeline, hit, State::OverUp, ButtonCondition::OverDownToOverUp,
                               &result);
                    m_hovered = hit;
                }
            }
        } else {
            // The button may have vanished while held. Both targets are then dropped without a
            // transition, and the next call starts afresh.
            DisplayObject *object = timeline.objectAt(m_captured.path);
            if (!object || object->characterId != m_captured.characterId) {
                m_captured = {};
                m_hovered = {};
            } else if (inside && object->buttonState == State::OutDown) {
                transition(timeline, m_captured, State::OverDown,
                           ButtonCondition::OutDownToOverDown, &result);
            } else if (!inside && object->buttonState == State::OverDown) {
                transition(timeline, m_captured, State::OutDown, ButtonCondition::OverDownToOutDown,
                           &result);
            }
            return result;
        }
    }

    if (!(hit == m_hovered)) {
        if (!m_hovered.path.isEmpty()) {
            // A menu button is never captured, so it can be left while pressed, and then it goes
            // from down to idle directly.
            const bool menuDown = pressed && isMenu(timeline, m_hovered);
            transition(timeline, m_hovered, State::Idle,
                       menuDown ? ButtonCondition::OverDownToIdle : ButtonCondition::OverUpToIdle,
                       &result);
        }
        m_hovered = hit;
        if (!hit.path.isEmpty()) {
            // When the press arrives together with the pointer, the button is rolled over first
            // and pressed by the step below, so its scripts hear both in order.
            if (!pressed || pressEdge)
                transition(timeline, hit, State::OverUp, ButtonCondition::IdleToOverUp, &result);
            else if (isMenu(timeline, hit))
                transition(timeline, hit, State::OverDown, ButtonCondition::IdleToOverDown,
                           &result);
            else
                m_hovered = {}; // a push button ignores a press that began elsewhere
        }
    }
    if (pressEdge && !m_hovered.path.isEmpty()) {
        transition(timeline, m_hovered, State::OverDown, ButtonCondition::OverUpToOverDown,
                   &result);
        // Asked after the press, whose scripts may have set trackAsMenu. Without a capture the
        // pressed pointer can move on from one menu button to the next.
        if (!isMenu(timeline, m_hovered))
            m_captured = m_hovered;
    } else if (releaseEdge && !m_hovered.path.isEmpty()) {
        // Reached by menu buttons, and also after a captured release was handled above. That one
        // left its button in OverUp, so the state check keeps it from being released twice.
        const DisplayObject *object = timeline.objectAt(m_hovered.path);
        if (object && object->buttonState == State::OverDown)
            transition(timeline, m_hovered, State::OverUp, ButtonCondition::OverDownToOverUp,
                       &result);
    }
    return result;
}

// Key down returns true if the object at `path` is a button or a clip acting as one. Key up
// ignores `path` and releases whatever the key pressed, returning false if there was nothing.
bool ButtonInput::pressByKey(MovieTimeline &timeline, const QVector<int> &path, bool down,
                             FrameActions *result)
{
    if (!down) {
        if (m_keyPressed.path.isEmpty())
            return false;
        const Target pressed = std::exchange(m_keyPressed, {});
        // The button returns to the state the pointer calls for, but the condition is a release
        // either way, so the release actions run even with the pointer elsewhere.
        transition(timeline, pressed, m_hovered == pressed ? State::OverUp : State::Idle,
                   ButtonCondition::OverDownToOverUp, result);
        return true;
    }
    DisplayObject *object = path.isEmpty() ? nullptr : timeline.objectAt(path);
    const bool isButton = object &&
        (object->sprite
             ? timeline.actsAsButton(*object)
             : timeline.library().kind(object->characterId) == CharacterLibrary::Kind::Button &&
                 !timeline.disabledByScript(*object));
    if (!isButton)
        return false;
    const Target target {path, object->characterId};
    if (m_keyPressed == target)
        return true; // the key repeats
    m_keyPressed = target;
    transition(timeline, target, State::OverDown, ButtonCondition::OverUpToOverDown, result);
    return true;
}

QVector<SoundEvent> ButtonInput::takeSounds()
{
    // Each event points at its copy, kept until the next call.
    m_taken = std::move(m_sounds);
    // A container that was moved from may hold anything, so it is emptied explicitly.
    m_sounds.clear();
    const QVector<SoundChain> chains = std::exchange(m_soundChains, {});
    QVector<SoundEvent> events;
    // Has to be a reference: the event gets the element's address, and that of a loop copy would
    // soon be invalid.
    for (const SoundCommand &sound : m_taken) {
        events.append(SoundEvent(&sound, nullptr, nullptr, 0));
        // The event was just appended, so size less one is the index of its sound and of its
        // chain.
        events.last().chain = chains.value(events.size() - 1);
    }
    return events;
}

FrameActions ButtonInput::refresh(MovieTimeline &timeline)
{
    // Puts the remembered states back on objects that may have been created anew. They are set
    // directly, not through transition(), so no sound or action runs again.
    for (const Shown &shown : std::as_const(m_shown)) {
        DisplayObject *object = timeline.objectAt(shown.target.path);
        if (object && object->characterId == shown.target.characterId)
            object->buttonState = shown.state;
    }
    if (!m_over)
        return {};
    // With position and press unchanged no mouse event is sent, but a button that appeared under a
    // resting pointer or left it gets its transition.
    return pointer(timeline, m_position, true, m_pressed);
}

FrameActions ButtonInput::key(MovieTimeline &timeline, int code, bool *handled)
{
    *handled = false;
    FrameActions result;
    if (code <= 0 || code > 126)
        return result;
    QVector<Target> buttons;
    QVector<int> path;
    // All buttons are gathered before any action runs, because the actions may change the display
    // lists walked here. The main movie comes first, then the levels from the lowest up.
    collectButtons(timeline.library(), timeline.root(), &path, &buttons, 0);
    for (const auto &[level, state] : timeline.levels()) {
        path = ClipLevels::root(level);
        collectButtons(timeline.library(), state, &path, &buttons, 0);
    }
    for (const Target &target : buttons) {
        const ButtonDefinition *button = timeline.libraryAt(target.path).button(target.characterId);
        if (!button)
            continue;
        // Copied for the same reason as in transition(): the actions may replace the definition
        // during the loop.
        const QVector<ButtonCondition> conditions = button->conditions;
        for (const ButtonCondition &entry : conditions) {
            if (entry.key != code)
                continue;
            *handled = true;
            // Looked up before each entry, since an earlier one may have removed the button. The
            // key counts as handled even then.
            const DisplayObject *object = timeline.objectAt(target.path);
            if (object && object->characterId == target.characterId)
                merge(&result, timeline.runButtonActions(target.path, entry.actions));
        }
    }
    // Clips hear the key after the buttons, whether or not a button took it; either one marks it
    // as handled.
    bool clipHandled = false;
    merge(&result, timeline.sendKeyPress(code, &clipHandled));
    *handled = *handled || clipHandled;
    return result;
}
