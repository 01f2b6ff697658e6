/*
 * Finds which clips answer an event and runs their scripts, reporting as a bool whether any ran.
 * The send methods wrap their work in a callback given to runInput; for mouse and key events it
 * takes the paths from clipsAnswering, then passes them one by one to runClipEvent. Paths are
 * gathered before the first handler runs and resolved again for each clip, since a script can
 * change the display list in between. Handler properties are judged by hasHandler, clip actions by
 * the event bits in their masks. Load and unload have their own sequences, as a clip's class and
 * its removal need extra steps.
 */
#include "movie/render/Timeline.h"

#include "movie/script/ActionInterpreter.h"
#include "movie/script/ScriptInput.h"

#include "movie/SwfStream.h"

// The events of the movie's clips: what answers them (clip actions, handler properties,
// listeners of Key and Mouse) and the order they run in.

int MovieTimeline::swfVersion() const
{
    // The version of the movie in m_library governs name matching and handler calls for every clip
    // here, including clips whose characters come from another library.
    return m_library->movie().header.version;
}

DisplayObject *MovieTimeline::buttonObjectAt(const ClipPath &path)
{
    // An empty path is the root, which is no object in a list, so it gives null. The character id
    // is looked up in the library of that path, because ids are only unique within one movie.
    DisplayObject *object = path.isEmpty() ? nullptr : objectAt(path);
    return object && libraryAt(path).kind(object->characterId) == CharacterLibrary::Kind::Button
        ? object
        : nullptr;
}

// Looks at the object's own properties first, then along one prototype chain. Null variables are
// allowed and ask what a clip with nothing of its own inherits.
bool MovieTimeline::hasHandler(const ObjectPtr &variables, QLatin1StringView name) const
{
    // An empty name means the event has no handler property to look for, as clipsAnswering passes
    // for key events.
    if (name.isEmpty())
        return false;
    // From version 7 on names match by case: a function stored as onenterframe answers
    // onEnterFrame in a version 6 movie, but not in a version 7 one.
    const Qt::CaseSensitivity cs = swfVersion() >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString key(name);
    auto isFunction = [](const ScriptValue *value) {
        return value && value->isObject() && value->object()->isFunction();
    };
    if (variables && isFunction(variables->own(key, cs)))
        return true;
    // A handler of the clip's class, or one every clip inherits.
    const bool ofClass =
        variables && variables->prototype && variables->prototype != m_scripts->objectPrototype;
    // A plain object's prototype does not count as a class, so such variables fall back to the
    // prototype shared by clips. With a class, only the class's own chain is searched.
    ObjectPtr at = ofClass ? variables->prototype : m_scripts->clipPrototype;
    // Scripts can set prototypes, so a chain may loop back on itself; the limit of 64 steps ends
    // the search.
    for (int i = 0; at && i < 64; ++i, at = at->prototype) {
        if (isFunction(at->own(key, cs)))
            return true;
    }
    return false;
}

// The event may be a mask of several bits; one bit shared with one action is enough.
bool MovieTimeline::answers(const DisplayObject &object, quint32 event) const
{
    if (!object.clipActions)
        return false;
    return std::any_of(object.clipActions->begin(), object.clipActions->end(),
                       [event](const ClipAction &action) { return action.events & event; });
}

QVector<ClipPath> MovieTimeline::clipsAnswering(quint32 event) const
{
    // Key events reach clips only by their clip actions; a clip's onKeyDown hears the keys as a
    // listener of Key.
    const bool byProperty = !(event & (ClipEvent::KeyDown | ClipEvent::KeyUp));
    const QLatin1StringView name = byProperty ? ClipEvent::handlerName(event) : QLatin1StringView();
    QVector<ClipPath> clips;
    const bool inherited = hasHandler(nullptr, name); // the same for every clip without its own
    // Walks the tree depth first, a parent before its children and the children in the order of
    // the list. One path is shared by the whole walk: each step appends a depth and removes it
    // again, and a clip that answers stores a copy.
    std::function<void(const TimelineState &, const DisplayObject *, ClipPath &)> gather =
        [&](const TimelineState &state, const DisplayObject *object, ClipPath &path) {
            if (clips.size() >= maxObjects)
                return;
            // Only clips with variables need a lookup of their own; the others share the result
            // computed once above.
            const bool byHandler = state.variables ? hasHandler(state.variables, name) : inherited;
            if ((object && answers(*object, event)) || byHandler)
                clips.append(path);
            for (const auto &[depth, child] : state.objects) {
                if (!child.sprite || path.size() >= maxNesting)
                    continue;
                path.append(depth);
                gather(*child.sprite, &child, path);
                path.removeLast();
            }
        };
    ClipPath path;
    gather(m_root, nullptr, path);
    return clips;
}

bool MovieTimeline::runClipEvent(ActionInterpreter &vm, const ClipPath &path, quint32 event,
                                 int keyCode)
{
    // The address of the state serves as the clip's identity below: if the path later leads to
    // another state, the clip was removed or replaced.
    const TimelineState *state = stateAt(path);
    if (!state) {
        // A button instance answers by its handler properties.
        const DisplayObject *button = buttonObjectAt(path);
        const QLatin1StringView name = ClipEvent::handlerName(event);
        return button && hasHandler(button->variables, name) &&
            vm.runHandler(path, QString(name), swfVersion());
    }
    bool ran = false;
    const DisplayObject *object = path.isEmpty() ? nullptr : objectAt(path);
    if (object && object->clipActions) {
        const ClipActionsPtr actions = object->clipActions; // kept: a handler may remove the clip
        for (const ClipAction &action : *actions) {
            if (!(action.events & event) ||
                (event == ClipEvent::KeyPress && action.keyCode != keyCode))
                continue;
            if (stateAt(path) != state)
                return ran; // removed or replaced by the handler before
            vm.run(action.actions, path);
            ran = true;
        }
    }
    const bool byProperty = !(event & (ClipEvent::KeyDown | ClipEvent::KeyUp));
    const QLatin1StringView name = ClipEvent::handlerName(event);
    // The identity test must come before state is used, as the clip actions above may have removed
    // the clip. Clip actions therefore run before the handler property.
    if (byProperty && stateAt(path) == state && hasHandler(state->variables, name) &&
        vm.runHandler(path, QString(name), swfVersion()))
        ran = true;
    return ran;
}

// Maps a character id to its exported names, built on first use and rebuilt when the number of
// tags differs from the last count. The returned pointer leads into that map, so it must not be
// kept across a later call.
const QStringList *MovieTimeline::exportNamesOf(quint16 characterId)
{
    const SwfMovie &movie = m_library->movie();
    if (m_exportTagsSeen != movie.tags.size()) {
        m_exportNames.clear();
        for (const SwfTag &tag : movie.tags) {
            if (tag.code != 56 || tag.offset < 0 || tag.offset + tag.length > movie.body.size())
                continue; // ExportAssets
            SwfStream in(movie.payload(tag));
            const int count = in.readU16();
            for (int i = 0; i < count && in.ok(); ++i) {
                const quint16 id = in.readU16();
                const QString name = in.readString(movie.header.version);
                // A name is stored only if the read succeeded, so a tag that ends early keeps the
                // names read before the break and adds no partial one.
                if (in.ok())
                    m_exportNames[id].append(name);
            }
        }
        m_exportTagsSeen = movie.tags.size();
    }
    const auto names = m_exportNames.constFind(characterId);
    return names == m_exportNames.constEnd() ? nullptr : &*names;
}

// A character may be exported under several names; the first one with a registered class decides.
ObjectPtr MovieTimeline::registeredClassOf(quint16 characterId)
{
    if (const QStringList *names = exportNamesOf(characterId)) {
        for (const QString &name : *names) {
            if (ObjectPtr constructor = m_scripts->registeredClass(name))
                return constructor;
        }
    }
    return nullptr;
}

bool MovieTimeline::runLoadEvents(ActionInterpreter &vm, const ClipPath &path)
{
    // The order is Initialize, Construct, the class constructor, then Load, so Load handlers find
    // the clip already constructed. Calls stand to the left of || so that an earlier true does not
    // skip them.
    bool ran = runClipEvent(vm, path, ClipEvent::Initialize);
    ran = runClipEvent(vm, path, ClipEvent::Construct) || ran;
    // The symbol's class: the clip takes its prototype and runs its constructor.
    const DisplayObject *object = objectAt(path);
    // Looked up only now, because the two events above may have removed the clip; without an
    // object or a state the class step is skipped.
    TimelineState *state = stateAt(path);
    if (const ObjectPtr constructor = object && state && &libraryAt(path) == m_library.get()
            ? registeredClassOf(object->characterId) // classes are the first movie's
            : nullptr) {
        const ScriptValue *prototype =
            constructor->own(QStringLiteral("prototype"), Qt::CaseSensitive);
        if (prototype && prototype->isObject()) {
            // A clip may have no variables until something needs them. The prototype is set before
            // the constructor runs, so the constructor can already use the methods of its class.
            if (!state->variables) {
                state->variables = std::make_shared<ScriptObject>();
                m_scripts->adopt(state->variables);
            }
            state->variables->prototype = prototype->object();
        }
        // The constructor runs even if its prototype property is missing or not an object; only
        // the change of prototype depends on that.
        vm.runFunction(ScriptValue(constructor), ScriptValue::clip(path), swfVersion());
        ran = true;
    }
    return runClipEvent(vm, path, ClipEvent::Load) || ran;
}

bool MovieTimeline::runUnloadEvents(ActionInterpreter &vm, const PendingUnload &gone)
{
    // The clip has left the list: its handlers run with it as their target all the same, so
    // what they do to other clips and to the movie takes effect.
    bool ran = false;
    if (gone.actions) {
        // Works from the actions and variables saved in the pending record, since the path may no
        // longer lead to this clip. Clip actions run first, then the handler.
        for (const ClipAction &action : *gone.actions) {
            if (action.events & ClipEvent::Unload) {
                vm.run(action.actions, gone.path);
                ran = true;
            }
        }
    }
    if (gone.variables) {
        const Qt::CaseSensitivity cs = swfVersion() >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (const ScriptValue *handler =
                gone.variables->own(QString(ClipEvent::handlerName(ClipEvent::Unload)), cs))
            ran = vm.runFunction(*handler, ScriptValue::clip(gone.path), swfVersion()) || ran;
    }
    return ran;
}

bool MovieTimeline::runEnterFrameEvents(ActionInterpreter &vm)
{
    // Gathered first: the handlers may change the display list.
    bool ran = false;
    for (const ClipPath &clip : clipsAnswering(ClipEvent::EnterFrame))
        ran = runClipEvent(vm, clip, ClipEvent::EnterFrame) || ran;
    return ran;
}

FrameActions MovieTimeline::sendMouse(quint32 event)
{
    return runInput([this, event](ActionInterpreter &vm) {
        // The list has two uses: these clips run the event themselves, and the broadcast gets the
        // same list to leave them out.
        const QVector<ClipPath> clips = clipsAnswering(event);
        bool ran = false;
        for (const ClipPath &clip : clips)
            ran = runClipEvent(vm, clip, event) || ran;
        // A clip that is also a listener heard it already.
        return ScriptInput::broadcast(vm, m_scripts->input->mouse,
                                      QString(ClipEvent::handlerName(event)), swfVersion(),
                                      clips) ||
            ran;
    });
}

FrameActions MovieTimeline::sendKey(bool down, int keyCode, int ascii)
{
    ScriptInputState &input = *m_scripts->input;
    // The key state and the last codes are set before any script runs, so handlers that ask for
    // them see this key.
    ScriptInput::keyChanged(input, keyCode, down);
    input.lastKeyCode = keyCode;
    input.lastAscii = ascii;
    const quint32 event = down ? ClipEvent::KeyDown : ClipEvent::KeyUp;
    // The button or clip with the key focus hears it by its handler, unless it listens to Key.
    std::optional<ClipPath> focused = keyFocus();
    // A text field with the focus gets no handler call here.
    if (focused && textFieldAt(*focused))
        focused.reset();
    return runInput([this, event, &input, &focused](ActionInterpreter &vm) {
        bool ran = false;
        for (const ClipPath &clip : clipsAnswering(event))
            ran = runClipEvent(vm, clip, event) || ran;
        const QString name(ClipEvent::handlerName(event));
        // Checked after the clip actions ran, so a clip that one of them has just made a listener
        // is heard through the broadcast and not twice.
        if (focused && !ScriptInput::listens(input.key, ScriptValue::clip(*focused)))
            ran = vm.runHandler(*focused, name, swfVersion()) || ran;
        return ScriptInput::broadcast(vm, input.key, name, swfVersion()) || ran;
    });
}

FrameActions MovieTimeline::sendKeyPress(int code, bool *handled)
{
    *handled = false;
    QVector<ClipPath> clips;
    // clipsAnswering knows only the event, not the key, so its result is narrowed to clips with an
    // action for this code. A clip waiting for key 13 is dropped when the code is 32.
    for (const ClipPath &clip : clipsAnswering(ClipEvent::KeyPress)) {
        const DisplayObject *object = objectAt(clip);
        if (object && object->clipActions &&
            std::any_of(object->clipActions->begin(), object->clipActions->end(),
                        [code](const ClipAction &action) {
                            return (action.events & ClipEvent::KeyPress) && action.keyCode == code;
                        }))
            clips.append(clip);
    }
    // With no taker no scripts are run and handled stays false, so the caller can tell that the
    // key is still free for other use.
    if (clips.isEmpty())
        return {};
    *handled = true;
    return runInput([this, code, &clips](ActionInterpreter &vm) {
        bool ran = false;
        for (const ClipPath &clip : clips)
            ran = runClipEvent(vm, clip, ClipEvent::KeyPress, code) || ran;
        return ran;
    });
}

FrameActions MovieTimeline::sendClipEvent(const ClipPath &path, quint32 event)
{
    // The root is refused, as is a path that leads to neither a clip nor a button.
    if (path.isEmpty() || !(stateAt(path) || buttonObjectAt(path)))
        return {};
    return runInput(
        [this, &path, event](ActionInterpreter &vm) { return runClipEvent(vm, path, event); });
}

bool MovieTimeline::disabledByScript(const DisplayObject &object) const
{
    const ObjectPtr &variables = object.sprite ? object.sprite->variables : object.variables;
    const Qt::CaseSensitivity cs = swfVersion() >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const ScriptValue *enabled =
        variables ? variables->own(QStringLiteral("enabled"), cs) : nullptr;
    // Only a boolean or a number can disable: false and 0 do, while an undefined value or the
    // string "0" leaves the object enabled.
    return enabled && (enabled->isBoolean() || enabled->isNumber()) && enabled->number() == 0;
}

bool MovieTimeline::actsAsButton(const DisplayObject &object) const
{
    if (!object.sprite || disabledByScript(object))
        return false;
    // Clip actions are tested with one combined mask, but handler properties have a name per event
    // and are tried one at a time. One match of either kind is enough.
    if (answers(object, ClipEvent::ButtonLike))
        return true;
    for (const quint32 event :
         {ClipEvent::Press, ClipEvent::Release, ClipEvent::ReleaseOutside, ClipEvent::RollOver,
          ClipEvent::RollOut, ClipEvent::DragOver, ClipEvent::DragOut}) {
        if (hasHandler(object.sprite->variables, ClipEvent::handlerName(event)))
            return true;
    }
    return false;
}

bool MovieTimeline::pointerHidden() const
{
    return m_scripts->input->pointerHidden;
}
