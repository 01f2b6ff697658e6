/*
 * Holds the key focus in two places, the edit text focus and m_focus for buttons and clips, and
 * setKeyFocus keeps at most one of them set. Input and tabbing enter through focusFromInput. A
 * change is put in m_focusChanges first, and its handlers run later from runInput through
 * runFocusEvents, so the focus has already moved when scripts hear of it. The tab order is not
 * stored: moveFocus gathers the stops from the display tree at each key press. Settings such as
 * tabEnabled are read through scriptProperty, where an absent value differs from false.
 */
#include "movie/render/Timeline.h"

#include "movie/render/EditTextBinding.h"
#include "movie/render/TimelineClips.h"
#include "movie/script/ActionInterpreter.h"
#include "movie/script/ScriptInput.h"

#include <algorithm>
#include <cmath>
#include <functional>

// Key focus: which edit text, button or clip has it, the tab order that moves it, the
// handlers a change runs, and the rectangle shown around it. Also the stage as the scripts
// see it (Stage.scaleMode, align, width, height and onResize).

namespace {

constexpr int noScale = 3; // MovieView::NoScale
constexpr size_t maxFocusChanges = 1000; // waiting at once; scripts that keep moving it lose some

// Undefined and null both count as "not given", which lets a default or a tag's value apply.
bool isSet(const ScriptValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// Truth as the movies' settings are written (true, 1, "yes", an object).
bool isTrue(const ScriptValue &value)
{
    if (value.isBoolean() || value.isNumber())
        return value.number() != 0 && !std::isnan(value.number());
    if (value.isString())
        return !value.string().isEmpty();
    return value.isObject() || value.isClip();
}

// Explicitly switched off. An absent value is not off, so !isOff() suits settings that default to
// on and isTrue() those that default to off: with tabEnabled undefined both isOff and isTrue are
// false.
bool isOff(const ScriptValue &value)
{
    return isSet(value) && !isTrue(value);
}

ScriptValue focusValue(const std::optional<ClipPath> &path)
{
    return path ? ScriptValue::clip(*path) : ScriptValue::null();
}

} // namespace

// Looks a setting up in the object's own variables first, then along the prototype chain of a
// clip. An empty path means the root, which has no DisplayObject, so object stays null for it.
// Undefined comes back both for a missing object and for a missing property.
ScriptValue MovieTimeline::scriptProperty(const ClipPath &path, QLatin1StringView name)
{
    const DisplayObject *object = nullptr;
    ObjectPtr variables = m_root.variables;
    if (!path.isEmpty()) {
        object = objectAt(path);
        if (!object)
            return {};
        variables = object->sprite ? object->sprite->variables : object->variables;
    }
    // Movies before version 7 match names without regard to case, so "TabEnabled" set by a version
    // 6 script is found here as tabEnabled.
    const Qt::CaseSensitivity cs = swfVersion() >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString key(name);
    if (variables) {
        if (const ScriptValue *own = variables->own(key, cs))
            return *own;
    }
    if (object && !object->sprite)
        return {}; // buttons and edit texts keep only their own
    // What the clip's class, or every clip, gives.
    const bool ofClass =
        variables && variables->prototype && variables->prototype != m_scripts->objectPrototype;
    ObjectPtr at = ofClass ? variables->prototype : m_scripts->clipPrototype;
    // Scripts can link prototypes into a ring; the limit of 64 steps ends the walk then.
    for (int i = 0; at && i < 64; ++i, at = at->prototype) {
        if (const ScriptValue *found = at->own(key, cs))
            return *found;
    }
    return {};
}

bool MovieTimeline::usesHandCursor(const ClipPath &path)
{
    return !isOff(scriptProperty(path, QLatin1StringView("useHandCursor")));
}

// Shows a clip that acts as a button in the frame labelled for its state. States other than Idle
// and OverDown share "_over". The root, an object without a timeline, or a clip lacking the label
// is left where it is and gives no actions.
FrameActions MovieTimeline::showButtonFrame(const ClipPath &path, quint8 state)
{
    TimelineState *clip = path.isEmpty() ? nullptr : stateAt(path);
    const TimelineScript *script = clip ? scriptOf(*clip) : nullptr;
    if (!script)
        return {};
    const char *label = state == ButtonDefinition::Idle ? "_up"
        : state == ButtonDefinition::OverDown           ? "_down"
                                                        : "_over";
    const int frame = script->frameOfLabel(QLatin1String(label));
    if (frame < 0)
        return {};
    return runInput([&](ActionInterpreter &vm) {
        vm.host().gotoFrame(path, frame, false);
        return true;
    });
}

// An edit text decides for itself and a button always accepts. A clip has to act as a button or
// have focusEnabled or tabEnabled set to something true; leaving both undefined is not enough
// here.
bool MovieTimeline::canTakeFocus(const ClipPath &path)
{
    if (path.isEmpty())
        return false;
    if (const EditTextField *field = textFieldAt(path))
        return field->takesFocus();
    const DisplayObject *object = objectAt(path);
    if (!object)
        return false;
    if (buttonObjectAt(path))
        return true;
    return object->sprite &&
        (actsAsButton(*object) || isTrue(scriptProperty(path, QLatin1StringView("focusEnabled"))) ||
         isTrue(scriptProperty(path, QLatin1StringView("tabEnabled"))));
}

// Not a plain getter: it drops a focus that no longer holds, without queueing a change for it. The
// edit text focus is asked first.
std::optional<ClipPath> MovieTimeline::keyFocus()
{
    if (std::optional<ClipPath> text = textFocus())
        return text;
    if (m_focus) {
        // A button or clip that went, or was replaced by another, has lost it.
        const DisplayObject *object = objectAt(m_focus->first);
        // A path is a list of depths, so another object placed at the same depth would inherit the
        // focus. The character id stored with the path tells the two apart.
        if (!object || object->characterId != m_focus->second ||
            !(object->sprite || buttonObjectAt(m_focus->first)))
            m_focus.reset();
    }
    return m_focus ? std::optional(m_focus->first) : std::nullopt;
}

// Moves the focus and queues the change; no handler runs inside this call. False means the target
// cannot take it and the old focus stands. Setting the focus to where it already is succeeds
// without a queue entry.
bool MovieTimeline::setKeyFocus(const std::optional<ClipPath> &path)
{
    if (path && !canTakeFocus(*path))
        return false;
    // Has to be read before either store is altered, since it becomes the "from" of the queued
    // change.
    const std::optional<ClipPath> before = keyFocus();
    if (before == path)
        return true;
    if (path && textFieldAt(*path)) {
        m_focus.reset();
        setTextFocus(path);
    } else {
        if (m_textFocus)
            setTextFocus(std::nullopt);
        m_focus.reset();
        // canTakeFocus has already found an object at this path, hence the dereference. Its id is
        // what keyFocus compares later.
        if (path)
            m_focus = std::pair(*path, objectAt(*path)->characterId);
    }
    m_pure = false;
    // With the queue full the focus has still moved; what gets lost is the pair of handlers for
    // this change.
    if (m_focusChanges.size() < maxFocusChanges)
        m_focusChanges.push_back({before, path});
    return true;
}

// Moves the focus for a press or a key and runs what is queued. A target that refuses the focus
// clears it instead, so a press on something unfocusable takes it away from the old holder.
FrameActions MovieTimeline::focusFromInput(const std::optional<ClipPath> &path, bool byKeyboard)
{
    m_focusByKeyboard = byKeyboard;
    const size_t pending = m_focusChanges.size();
    if (!setKeyFocus(path))
        setKeyFocus(std::nullopt);
    // One press that took the focus from an edit text to a button is one change.
    if (pending > 0 && m_focusChanges.size() == pending + 1) {
        const std::optional<ClipPath> to = m_focusChanges.back().to;
        m_focusChanges.pop_back();
        m_focusChanges.back().to = to;
        if (m_focusChanges.back().from == to)
            m_focusChanges.pop_back();
    }
    if (m_focusChanges.empty())
        return {};
    return runInput([](ActionInterpreter &) { return false; }); // runs the queued handlers
}

// Tells the loser, then the gainer, then the Selection listeners, who get both old and new. The
// result says whether any handler ran.
bool MovieTimeline::runFocusEvents(ActionInterpreter &vm, const FocusChange &change)
{
    const int version = swfVersion();
    bool ran = false;
    if (change.from && objectAt(*change.from))
        ran = vm.runHandler(*change.from, QStringLiteral("onKillFocus"), version,
                            {focusValue(change.to)});
    // Checked only now because onKillFocus may just have removed the target. The handler call
    // stands left of "|| ran", as the other way round an earlier true would skip it; the broadcast
    // below is ordered likewise.
    if (change.to && objectAt(*change.to))
        ran = vm.runHandler(*change.to, QStringLiteral("onSetFocus"), version,
                            {focusValue(change.from)}) ||
            ran;
    return ScriptInput::broadcast(vm, m_scripts->input->selection, QStringLiteral("onSetFocus"),
                                  version, {}, {focusValue(change.from), focusValue(change.to)}) ||
        ran;
}

// Steps to the next or previous tab stop, wrapping at the ends. With no stops it returns false and
// leaves *actions untouched.
bool MovieTimeline::moveFocus(bool forward, FrameActions *actions)
{
    struct Stop
    {
        ClipPath path;
        QRectF box; // on the stage
        std::optional<double> index;
    };
    std::vector<Stop> stops;
    const QLatin1StringView tabEnabled("tabEnabled");
    std::function<void(TimelineState &, const QTransform &, ClipPath &)> gather =
        [&](TimelineState &state, const QTransform &toStage, ClipPath &path) {
            if (path.size() >= maxNesting)
                return;
            for (auto &[depth, object] : state.objects) {
                // Skipping a hidden object or a mask here skips everything inside it too. It must
                // come before the append below, which the removeLast at the end of the loop
                // undoes.
                if (!object.visible || object.clipDepth > 0 || stops.size() >= size_t(maxObjects))
                    continue;
                path.append(depth);
                // Qt applies the left matrix first: the object's own, then those of its parents.
                const QTransform world = object.matrix * toStage;
                const ScriptValue enabled = scriptProperty(path, tabEnabled);
                bool stop = false;
                if (object.textField)
                    stop = object.textField->isInput() && !isOff(enabled);
                else if (buttonObjectAt(path))
                    stop = !disabledByScript(object) && !isOff(enabled);
                else if (object.sprite)
                    stop = !isOff(enabled) &&
                        (actsAsButton(object) || isTrue(enabled) ||
                         isTrue(scriptProperty(path, QLatin1StringView("focusEnabled"))));
                if (stop) {
                    Stop entry {path,
                                world.mapRect(TimelineClips::objectBoundsOf(*m_library, object,
                                                                            int(path.size()))),
                                std::nullopt};
                    const ScriptValue index = scriptProperty(path, QLatin1StringView("tabIndex"));
                    // A script's tabIndex overrides the one from the tags. A value that is set but
                    // is not a finite number gives no index at all; the tag's serves when the
                    // script's is undefined or null.
                    if (index.isNumber() && std::isfinite(index.number()))
                        entry.index = index.number();
                    else if (!isSet(index) && object.tabIndex)
                        entry.index = *object.tabIndex;
                    stops.push_back(std::move(entry));
                }
                // Independent of whether the clip itself is a stop: a plain container still offers
                // its children, and tabChildren set to false cuts off the whole branch.
                if (object.sprite && !isOff(scriptProperty(path, QLatin1StringView("tabChildren"))))
                    gather(*object.sprite, world, path);
                path.removeLast();
            }
        };
    ClipPath path;
    gather(m_root, QTransform(), path);
    // Where any object has a tabIndex, those alone make the order; otherwise the objects go
    // by where they stand, top to bottom, then left to right.
    if (std::any_of(stops.begin(), stops.end(), [](const Stop &s) { return bool(s.index); })) {
        std::erase_if(stops, [](const Stop &s) { return !s.index; });
        // Stable, so stops with equal indexes keep the order they were gathered in.
        std::stable_sort(stops.begin(), stops.end(),
                         [](const Stop &a, const Stop &b) { return *a.index < *b.index; });
    } else {
        // Twips are rounded to whole pixels before comparing, so nearly level objects share a row:
        // tops of 1996 and 2003 both become 100, and the left edge decides. Rounding each key,
        // unlike comparing with a tolerance, keeps the ordering consistent for the sort.
        const auto place = [](const Stop &s) {
            return std::pair(std::round(s.box.top() / 20), std::round(s.box.left() / 20));
        };
        std::stable_sort(stops.begin(), stops.end(),
                         [&](const Stop &a, const Stop &b) { return place(a) < place(b); });
    }
    if (stops.empty())
        return false;
    const std::optional<ClipPath> current = keyFocus();
    const auto at = std::find_if(stops.begin(), stops.end(),
                                 [&](const Stop &s) { return current && s.path == *current; });
    const qsizetype count = qsizetype(stops.size());
    qsizetype next = forward ? 0 : count - 1;
    // Adding count - 1 steps back without a negative remainder: with 4 stops, back from 0 is (0 +
    // 3) % 4 = 3. If the current focus is not among the stops, the first or last one set above is
    // used.
    if (at != stops.end())
        next = ((at - stops.begin()) + (forward ? 1 : count - 1)) % count;
    *actions = focusFromInput(stops[size_t(next)].path, true);
    return true;
}

// Gives the rectangle on the stage, in twips, for a focus that input last moved by keyboard.
std::optional<QRectF> MovieTimeline::focusRectangle()
{
    if (!m_focusByKeyboard)
        return std::nullopt;
    const std::optional<ClipPath> focus = keyFocus();
    if (!focus || textFieldAt(*focus))
        return std::nullopt; // an edit text shows its caret
    const ScriptValue own = scriptProperty(*focus, QLatin1StringView("_focusrect"));
    // The object's own _focusrect wins in both directions; the global setting counts only where it
    // is undefined or null.
    if (isSet(own) ? !isTrue(own) : !isTrue(m_globals.focusRect))
        return std::nullopt;
    QTransform toStage;
    const DisplayObject *object = nullptr;
    // Walks from the outermost clip inwards, adding up the matrices. One hidden ancestor is enough
    // to show no rectangle. Afterwards object is the focused one, as a focus path is never empty.
    for (qsizetype i = 0; i < focus->size(); ++i) {
        object = objectAt(focus->mid(0, i + 1));
        if (!object || !object->visible)
            return std::nullopt; // nothing shows to frame
        toStage = object->matrix * toStage;
    }
    const QRectF box = TimelineClips::objectBoundsOf(*m_library, *object, int(focus->size()));
    if (box.isNull())
        return std::nullopt;
    return toStage.mapRect(box);
}

// Under noScale the stage is as large as the view, once that has a size. Otherwise it is the
// movie's frame in pixels: 11000 by 8000 twips gives 550 by 400.
QSizeF MovieTimeline::stageSize() const
{
    if (m_stage.scaleMode == noScale && !m_stageView.pixels.isEmpty())
        return QSizeF(m_stageView.pixels);
    return QSizeF(m_library->movie().header.frameSize.size()) / 20.0;
}

FrameActions MovieTimeline::setStageView(const StageView &view)
{
    // Compared before the view is overwritten, while the new view is stored before onResize is
    // sent, so a handler that reads the stage size gets the new one.
    const bool resized = view.pixels != m_stageView.pixels;
    m_stageView = view;
    m_stage.scaleMode = view.scaleMode;
    if (!resized || m_stage.scaleMode != noScale)
        return {};
    return runInput([this](ActionInterpreter &vm) {
        return ScriptInput::broadcast(vm, m_scripts->input->stage, QStringLiteral("onResize"),
                                      swfVersion());
    });
}
