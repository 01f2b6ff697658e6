#include "movie/render/Timeline.h"

#include "movie/script/ActionInterpreter.h"
#include "movie/script/ScriptInput.h"

// The events of the movie's clips: what answers them (clip actions, handler properties,
// listeners of Key and Mouse) and the order they run in.

int MovieTimeline::swfVersion() const
{
    return m_library->movie().header.version;
}

bool MovieTimeline::hasHandler(const TimelineState &state, QLatin1StringView name) const
{
    if (name.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = swfVersion() >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString key(name);
    auto isFunction = [](const ScriptValue *value) {
        return value && value->isObject() && value->object()->isFunction();
    };
    if (state.variables && isFunction(state.variables->own(key, cs)))
        return true;
    // A handler every clip inherits.
    ObjectPtr at = m_scripts->clipPrototype;
    for (int i = 0; at && i < 64; ++i, at = at->prototype) {
        if (isFunction(at->own(key, cs)))
            return true;
    }
    return false;
}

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
    std::function<void(const TimelineState &, const DisplayObject *, ClipPath &)> gather =
        [&](const TimelineState &state, const DisplayObject *object, ClipPath &path) {
            if (clips.size() >= maxObjects)
                return;
            if ((object && answers(*object, event)) || hasHandler(state, name))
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
    const TimelineState *state = stateAt(path);
    if (!state)
        return false;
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
    if (byProperty && stateAt(path) == state && hasHandler(*state, name) &&
        vm.runHandler(path, QString(name), swfVersion()))
        ran = true;
    return ran;
}

bool MovieTimeline::runLoadEvents(ActionInterpreter &vm, const ClipPath &path)
{
    bool ran = false;
    for (const quint32 event : {ClipEvent::Initialize, ClipEvent::Construct, ClipEvent::Load})
        ran = runClipEvent(vm, path, event) || ran;
    return ran;
}

bool MovieTimeline::runUnloadEvents(ActionInterpreter &vm, const PendingUnload &gone)
{
    // The clip has left the list: its handlers run with it as their target all the same, so
    // what they do to other clips and to the movie takes effect.
    bool ran = false;
    if (gone.actions) {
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
    if (down)
        input.keysDown.insert(keyCode);
    else
        input.keysDown.remove(keyCode);
    input.lastKeyCode = keyCode;
    input.lastAscii = ascii;
    const quint32 event = down ? ClipEvent::KeyDown : ClipEvent::KeyUp;
    return runInput([this, event, &input](ActionInterpreter &vm) {
        bool ran = false;
        for (const ClipPath &clip : clipsAnswering(event))
            ran = runClipEvent(vm, clip, event) || ran;
        return ScriptInput::broadcast(vm, input.key, QString(ClipEvent::handlerName(event)),
                                      swfVersion()) ||
            ran;
    });
}

FrameActions MovieTimeline::sendKeyPress(int code, bool *handled)
{
    *handled = false;
    QVector<ClipPath> clips;
    for (const ClipPath &clip : clipsAnswering(ClipEvent::KeyPress)) {
        const DisplayObject *object = objectAt(clip);
        if (object && object->clipActions &&
            std::any_of(object->clipActions->begin(), object->clipActions->end(),
                        [code](const ClipAction &action) {
                            return (action.events & ClipEvent::KeyPress) && action.keyCode == code;
                        }))
            clips.append(clip);
    }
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
    if (path.isEmpty() || !stateAt(path))
        return {};
    return runInput(
        [this, &path, event](ActionInterpreter &vm) { return runClipEvent(vm, path, event); });
}

bool MovieTimeline::actsAsButton(const DisplayObject &object) const
{
    if (!object.sprite)
        return false;
    if (answers(object, ClipEvent::ButtonLike))
        return true;
    for (const quint32 event :
         {ClipEvent::Press, ClipEvent::Release, ClipEvent::ReleaseOutside, ClipEvent::RollOver,
          ClipEvent::RollOut, ClipEvent::DragOver, ClipEvent::DragOut}) {
        if (hasHandler(*object.sprite, ClipEvent::handlerName(event)))
            return true;
    }
    return false;
}

bool MovieTimeline::pointerHidden() const
{
    return m_scripts->input->pointerHidden;
}
