/*
 * Puts native input objects into a script runtime and delivers events to the listeners registered
 * on them. install builds the objects over one ScriptInputState, which keyChanged updates and the
 * native methods read at the moment a script calls them. The listener list is an ordinary script
 * array on the source object, and addListener, removeListener, listens and broadcast look it up
 * afresh on each call. The raw state pointer captured by the methods comes from runtime.input, so
 * that state has to stay in place for as long as a script can call them.
 */
#include "movie/script/ScriptInput.h"

#include "movie/script/ActionInterpreter.h"

// Key and Mouse: the state of the keys and the pointer's visibility, and the listeners that
// hear them (addListener / removeListener, kept in the object's _listeners array as the
// movies of the era expect).

namespace {

using Args = QVector<ScriptValue>;

const QString listenersName = QStringLiteral("_listeners");

// Gives null for a null source, a missing list, or a list a script has overwritten with something
// other than an array; callers take null as having no listeners. A script that assigns another
// array to the property makes that one the list from then on.
ObjectPtr listenersOf(const ObjectPtr &source)
{
    const ScriptValue *list = source ? source->own(listenersName, Qt::CaseInsensitive) : nullptr;
    return list && list->isObject() && list->object()->isArray() ? list->object() : nullptr;
}

ObjectPtr makeNative(ScriptRuntime &runtime, NativeFunction code)
{
    auto function = std::make_shared<ScriptObject>(ScriptObject::Kind::Function);
    function->prototype = runtime.functionPrototype;
    function->native = std::move(code);
    return function;
}

} // namespace

namespace ScriptInput {

// Starts with a fresh empty list, so calling this again on the same source drops the listeners it
// had. install checks for an existing list first for that reason.
void addListenerMethods(ScriptRuntime &runtime, const ObjectPtr &source)
{
    auto list = std::make_shared<ScriptObject>(ScriptObject::Kind::Array);
    list->prototype = runtime.arrayPrototype;
    source->set(listenersName, ScriptValue(list), Qt::CaseSensitive);
    // Marked DontEnum so that the list does not turn up among the names a script enumerates.
    source->changeFlags(listenersName, ScriptObject::DontEnum, 0, Qt::CaseSensitive);
    // The source is held weakly: it owns these functions.
    const std::weak_ptr<ScriptObject> weak = source;
    source->set(QStringLiteral("addListener"),
                ScriptValue(makeNative(
                    runtime,
                    [weak](ActionInterpreter &, const ScriptValue &, const Args &args) {
                        // Once the source is gone, lock() gives null and the call answers false.
                        const ObjectPtr list = listenersOf(weak.lock());
                        if (!list || args.isEmpty() || !(args[0].isObject() || args[0].isClip()))
                            return ScriptValue(false);
                        // A listener already in the list is accepted but not added twice, so one
                        // event reaches it once.
                        for (const ScriptValue &known : list->elements) {
                            if (known.strictlyEquals(args[0]))
                                return ScriptValue(true);
                        }
                        // The cap keeps a script that adds listeners in a loop from growing the
                        // array without end.
                        if (list->elements.size() < 100000)
                            list->elements.push_back(args[0]);
                        return ScriptValue(true);
                    })),
                Qt::CaseSensitive);
    source->set(
        QStringLiteral("removeListener"),
        ScriptValue(makeNative(runtime,
                               [weak](ActionInterpreter &, const ScriptValue &, const Args &args) {
                                   const ObjectPtr list = listenersOf(weak.lock());
                                   if (!list || args.isEmpty())
                                       return ScriptValue(false);
                                   auto &elements = list->elements;
                                   // Takes out the first match and leaves the order of the others.
                                   // Returning right after erase matters, because erase
                                   // invalidates the iterator.
                                   for (auto it = elements.begin(); it != elements.end(); ++it) {
                                       if (it->strictlyEquals(args[0])) {
                                           elements.erase(it);
                                           return ScriptValue(true);
                                       }
                                   }
                                   return ScriptValue(false);
                               })),
        Qt::CaseSensitive);
}

void install(ScriptRuntime &runtime)
{
    ScriptInputState *state = runtime.input.get();
    const auto cs = Qt::CaseSensitive;
    auto method = [&runtime, cs](const ObjectPtr &on, const char *name, NativeFunction code) {
        on->set(QLatin1String(name), ScriptValue(makeNative(runtime, std::move(code))), cs);
    };

    ObjectPtr key = std::make_shared<ScriptObject>();
    key->prototype = runtime.objectPrototype;
    // Codes of the keys, as the movies of the era number them.
    static const std::pair<const char *, int> constants[] = {
        {"BACKSPACE", 8}, {"TAB", 9},     {"ENTER", 13},    {"SHIFT", 16}, {"CONTROL", 17},
        {"CAPSLOCK", 20}, {"ESCAPE", 27}, {"SPACE", 32},    {"PGUP", 33},  {"PGDN", 34},
        {"END", 35},      {"HOME", 36},   {"LEFT", 37},     {"UP", 38},    {"RIGHT", 39},
        {"DOWN", 40},     {"INSERT", 45}, {"DELETEKEY", 46}};
    for (const auto &[name, code] : constants)
        key->set(QLatin1String(name), ScriptValue(code), cs);
    // The argument is bounded to -1..0xffff before the cast, since casting a double outside the
    // range of int is undefined behaviour. With no argument the answer is false.
    method(key, "isDown", [state](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        return ScriptValue(!args.isEmpty() &&
                           state->keysDown.contains(
                               int(ScriptConvert::bounded(vm.toNumber(args[0]), -1, 0xffff))));
    });
    // The lock keys start off: the desktop does not tell a window their state, so they follow
    // the presses the player sees.
    method(key, "isToggled", [state](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        return ScriptValue(
            !args.isEmpty() &&
            state->toggled.contains(int(ScriptConvert::bounded(vm.toNumber(args[0]), -1, 0xffff))));
    });
    method(key, "getCode", [state](ActionInterpreter &, const ScriptValue &, const Args &) {
        return ScriptValue(state->lastKeyCode);
    });
    method(key, "getAscii", [state](ActionInterpreter &, const ScriptValue &, const Args &) {
        return ScriptValue(state->lastAscii);
    });
    addListenerMethods(runtime, key);
    runtime.global->set(QStringLiteral("Key"), ScriptValue(key), cs);
    state->key = key;

    ObjectPtr mouse = std::make_shared<ScriptObject>();
    mouse->prototype = runtime.objectPrototype;
    // Answers with the state before the call: hiding a shown pointer gives 1, and hiding it again
    // gives 0. show answers the same way, with 1 meaning the pointer was already shown.
    method(mouse, "hide", [state](ActionInterpreter &, const ScriptValue &, const Args &) {
        const bool wasShown = !state->pointerHidden;
        state->pointerHidden = true;
        return ScriptValue(wasShown ? 1 : 0);
    });
    method(mouse, "show", [state](ActionInterpreter &, const ScriptValue &, const Args &) {
        const bool wasShown = !state->pointerHidden;
        state->pointerHidden = false;
        return ScriptValue(wasShown ? 1 : 0);
    });
    addListenerMethods(runtime, mouse);
    runtime.global->set(QStringLiteral("Mouse"), ScriptValue(mouse), cs);
    state->mouse = mouse;

    // Both objects must already be in _global when install runs. One that is absent or not an
    // object is passed over, and its pointer in the state stays as it was.
    for (const auto &[name, kept] : {std::pair(QStringLiteral("Selection"), &state->selection),
                                     std::pair(QStringLiteral("Stage"), &state->stage)}) {
        const ScriptValue *object = runtime.global->own(name, cs);
        if (!object || !object->isObject())
            continue;
        *kept = object->object();
        // A list that is already there is kept, together with its listeners.
        if (!listenersOf(*kept))
            addListenerMethods(runtime, *kept);
    }
}

void keyChanged(ScriptInputState &state, int keyCode, bool down)
{
    static const QSet<int> lockKeys {20, 144, 145};
    // The toggle must be tested before keysDown changes, because that is what tells a first press
    // from auto-repeat. For key 20, the first press inserts it into toggled, repeats while it is
    // held change nothing, and after a release the next press removes it again.
    if (down && !state.keysDown.contains(keyCode) && lockKeys.contains(keyCode)) {
        if (!state.toggled.remove(keyCode))
            state.toggled.insert(keyCode);
    }
    if (down)
        state.keysDown.insert(keyCode);
    else
        state.keysDown.remove(keyCode);
}

bool listens(const ObjectPtr &source, const ScriptValue &listener)
{
    const ObjectPtr list = listenersOf(source);
    return list &&
        std::any_of(list->elements.begin(), list->elements.end(),
                    [&](const ScriptValue &known) { return known.strictlyEquals(listener); });
}

// A clip in `skip` is passed over even though it is in the list; listeners that are plain objects
// are not affected by it. One listener that ran the method is enough for true, and the rest are
// still called.
bool broadcast(ActionInterpreter &vm, const ObjectPtr &source, const QString &name, int swfVersion,
               const QVector<ClipPath> &skip, const QVector<ScriptValue> &args)
{
    const ObjectPtr list = listenersOf(source);
    if (!list || list->elements.empty())
        return false;
    // Copied: a listener may add or remove listeners.
    const std::vector<ScriptValue> listeners = list->elements;
    bool ran = false;
    for (const ScriptValue &listener : listeners) {
        if (listener.isClip() && skip.contains(listener.clipPath()))
            continue;
        if (vm.runMethod(listener, name, args, swfVersion))
            ran = true;
    }
    return ran;
}

} // namespace ScriptInput
