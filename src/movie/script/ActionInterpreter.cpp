/*
 * Runs SWF action bytecode against the clips that ScriptHost exposes. An entry point such as run()
 * or runMethod() restarts the step, depth and time counters and puts a Context on m_contexts;
 * execute() then calls step(), which decodes one action, works on that context's stack and moves
 * pc. Version and case rules come from the innermost context. Calling a script function adds
 * another context. Script throws and exceeded limits travel as the C++ exceptions Thrown and
 * Abort. ScriptRuntime tracks objects weakly and clears the unreachable ones, since scripts easily
 * make reference cycles.
 */
#include "movie/script/ActionInterpreter.h"

#include "movie/script/ClipDisplay.h"
#include "movie/script/ScriptLoading.h"
#include "movie/script/ScriptTextField.h"

#include "movie/SwfStream.h"

#include <QRandomGenerator>
#include <QSet>

#include <QUrl>
#include <unordered_set>

#include <cmath>
#include <limits>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr int maxChain = 256; // prototype chains that loop end here

// A name's position is the property number that the bytecode and the host use: _x is 0 and _ymouse
// is 21. The order therefore must not change; focusRectIndex and the upper bound of 21 in
// GetProperty and SetProperty depend on it. The names must be lower case, because
// clipPropertyIndex() folds just the name it is given.
const char *const propertyNames[] = {
    "_x",           "_y",           "_xscale",       "_yscale",       "_currentframe",
    "_totalframes", "_alpha",       "_visible",      "_width",        "_height",
    "_rotation",    "_target",      "_framesloaded", "_name",         "_droptarget",
    "_url",         "_highquality", "_focusrect",    "_soundbuftime", "_quality",
    "_xmouse",      "_ymouse"};

// Counts nesting while in scope. The count rises before the caller compares it with maxDepth, and
// the destructor lowers it again even when that check throws, so the counter stays right after a
// script catches an exception.
class DepthGuard
{
public:
    explicit DepthGuard(int &depth)
        : m_depth(++depth)
    { }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};

// Keeps class plumbing out of for..in. defineFunction() sets `constructor` on a new prototype
// without a DontEnum flag, so without this test a loop over an instance would list it.
bool isHiddenName(const QString &name)
{
    return name.startsWith(QLatin1String("__")) || name == QLatin1String("prototype") ||
        name == QLatin1String("constructor");
}

// Negative numbers, a leading plus sign and leading zeros are refused, so "-1", "+3" and "07" stay
// ordinary property names while "0" and "12" address elements. The index is written just on
// success.
bool arrayIndex(const QString &name, qsizetype *index)
{
    bool ok = false;
    const qlonglong value = name.toLongLong(&ok);
    if (!ok || value < 0 || name.startsWith(QLatin1Char('+')) ||
        (name.size() > 1 && name.startsWith(QLatin1Char('0'))))
        return false;
    *index = value;
    return true;
}

// `obj._focusrect` is the object's own; the SetProperty action sets the movie's.
constexpr int focusRectIndex = 17;
const QString focusRectName = QStringLiteral("_focusrect");

} // namespace

// Returns the position in propertyNames, or -1. Case is ignored whatever the SWF version, so
// "_XSCALE" gives 2 in a case-sensitive movie too. The length limits of 2 and 13 fit the shortest
// name, _x, and the longest, such as _currentframe; a longer entry in the table would need a
// higher limit.
int clipPropertyIndex(const QString &name)
{
    // Read on every clip property access: ASCII case folding, one length check per name.
    if (name.size() < 2 || name.size() > 13 || name.front() != QLatin1Char('_'))
        return -1;
    for (int i = 0; i < int(std::size(propertyNames)); ++i) {
        const char *wanted = propertyNames[i];
        qsizetype at = 0;
        for (; at < name.size() && wanted[at]; ++at) {
            char16_t c = name[at].unicode();
            if (c >= 'A' && c <= 'Z')
                c = char16_t(c + 32);
            if (c != char16_t(wanted[at]))
                break;
        }
        // Both strings must end together. "_xsc" agrees with "_xscale" for four characters, but
        // the table's name goes on, so it is no match.
        if (at == name.size() && !wanted[at])
            return i;
    }
    return -1;
}

// Marks where actions start, so that branches and body ends can be checked later. An opcode below
// 0x80 is a single byte; a higher one has a two-byte little-endian length and that much payload.
// For 96 02 00 and two payload bytes, followed by 17, the marks are at 0, 5 and the end, 6.
// Functions defined in the block share the result.
std::shared_ptr<const ActionCode> ActionCode::scan(const ActionBlock &block)
{
    auto code = std::make_shared<ActionCode>();
    code->bytes = block.code;
    code->swfVersion = block.swfVersion;
    const qsizetype size = code->bytes.size();
    code->boundary.assign(size + 1, false);
    qsizetype pc = 0;
    while (pc < size) {
        code->boundary[pc] = true;
        const quint8 op = quint8(code->bytes[pc]);
        if (op < 0x80) {
            ++pc;
            continue;
        }
        // A header cut off by the end of the block stops the scan, which leaves the end unmarked
        // as well.
        if (pc + 3 > size)
            break;
        const qsizetype length = quint8(code->bytes[pc + 1]) | (quint8(code->bytes[pc + 2]) << 8);
        pc += 3 + length;
    }
    // A last action whose length runs past the block puts pc beyond size. The end then is no
    // boundary, and a jump to it aborts.
    if (pc == size)
        code->boundary[size] = true;
    return code;
}

// One running block or function body.
struct ActionInterpreter::Context
{
    // Null in the contexts that runCallback(), runMethod() and runFunction() make: those supply a
    // version and a timeline and are not executed themselves.
    std::shared_ptr<const ActionCode> code;
    int version = 0;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    // Shared with the functions defined while it was in force. ConstantPool swaps the pointer and
    // leaves the old list alone, so such a function keeps the strings it was written against.
    std::shared_ptr<const QStringList> pool;
    std::vector<ScriptValue> registers;
    std::vector<ScriptValue> stack;
    QVector<ScriptScope> scopes; // innermost last
    // False in a function body. It decides where assign() puts an undeclared name and whether
    // lookup() tries the current target after the scopes.
    bool topLevel = true;
    ClipPath self; // the block's own timeline
    std::optional<ClipPath> target; // nullopt: a SetTarget found nothing
    ScriptValue thisValue;
    // Null for a block outside a function; defineLocal() then writes to the timeline's variables.
    ObjectPtr activation; // function locals
    ObjectPtr home; // where the running method was found: `super` starts above it
    // Set from flag 0x2000 of a DefineFunction2 body; superOf() then gives undefined.
    bool superSuppressed = false;
    ScriptValue superValue; // made on first use
    bool finished = false; // Return or End
    ScriptValue result;
};

// releaseAll() deals with the objects made by scripts. The shared prototypes and the builtins are
// held by the runtime's own members, so they are cleared by hand afterwards; a prototype may be
// null here if it was not set up.
ScriptRuntime::~ScriptRuntime()
{
    releaseAll();
    timers.clear();
    m_registeredClasses.clear();
    // Break the cycles between the prototypes and their methods.
    for (const ObjectPtr &object :
         {global, objectPrototype, functionPrototype, arrayPrototype, stringPrototype,
          numberPrototype, booleanPrototype, clipPrototype}) {
        if (object)
            object->clear();
    }
    for (const ObjectPtr &object : builtins)
        object->clear();
}

// A null constructor takes the registration back. Registered constructors are roots in collect(),
// so a class stays usable even when no script variable refers to it any longer.
void ScriptRuntime::registerClass(const QString &exportName, ObjectPtr constructor)
{
    if (constructor)
        m_registeredClasses.insert(exportName, std::move(constructor));
    else
        m_registeredClasses.remove(exportName);
}

// Visits the global object and the adopted objects still alive. The global object is passed over
// in the loop, so it is visited once even if it was adopted. `visit` must not create objects:
// adopt() would grow the vector being walked.
void ScriptRuntime::forEachObject(const std::function<void(ScriptObject &)> &visit)
{
    visit(*global);
    for (const std::weak_ptr<ScriptObject> &weak : m_adopted) {
        if (const ObjectPtr object = weak.lock(); object && object != global)
            visit(*object);
    }
}

// Held weakly, so being listed does not keep an object alive. The list lets collect() and
// releaseAll() find objects that hold on to one another in a cycle.
void ScriptRuntime::adopt(const ObjectPtr &object)
{
    m_adopted.push_back(object);
}

// Mark and sweep over the adopted objects. The shared pointers free whatever is in no cycle; this
// finds the rest. Values held by running contexts are not among the roots gathered here, so a
// caller has to pass what it still needs in `roots`.
void ScriptRuntime::collect(const std::vector<ObjectPtr> &roots)
{
    std::unordered_set<const ScriptObject *> reached;
    std::vector<ObjectPtr> pending(roots.begin(), roots.end());
    for (const ObjectPtr &object :
         {global, objectPrototype, functionPrototype, arrayPrototype, stringPrototype,
          numberPrototype, booleanPrototype, clipPrototype})
        pending.push_back(object);
    pending.insert(pending.end(), builtins.begin(), builtins.end());
    // A playing sound keeps its object even when the script has dropped its last variable for it.
    pending.insert(pending.end(), soundsPlaying.begin(), soundsPlaying.end());
    for (const ObjectPtr &constructor : std::as_const(m_registeredClasses))
        pending.push_back(constructor);
    timers.forEachReference([&pending](const ObjectPtr &object) { pending.push_back(object); });
    // An explicit work list takes the place of recursion, so a long chain of objects cannot use up
    // the native stack. `reached` accepts an object once, which ends cycles.
    while (!pending.empty()) {
        const ObjectPtr object = std::move(pending.back());
        pending.pop_back();
        if (!object || !reached.insert(object.get()).second)
            continue;
        object->forEachReference([&pending](const ObjectPtr &next) { pending.push_back(next); });
    }
    // The doomed objects are held strongly until the last one is cleared. Otherwise clearing one
    // could destroy another in the middle of the sweep. Entries whose object has already gone drop
    // out of the list here too.
    std::vector<ObjectPtr> unreached;
    std::vector<std::weak_ptr<ScriptObject>> kept;
    for (const std::weak_ptr<ScriptObject> &weak : m_adopted) {
        ObjectPtr object = weak.lock();
        if (!object)
            continue;
        if (reached.count(object.get()))
            kept.push_back(weak);
        else
            unreached.push_back(std::move(object));
    }
    m_adopted = std::move(kept);
    for (const ObjectPtr &object : unreached)
        object->clear();
}

// Drops the runtime's own references first, then clears the objects still alive, so that cycles
// between them come apart. The shared prototypes are left to the destructor unless they were
// adopted.
void ScriptRuntime::releaseAll()
{
    timers.clear();
    soundsPlaying.clear();
    m_registeredClasses.clear();
    for (const std::weak_ptr<ScriptObject> &weak : m_adopted) {
        if (const ObjectPtr object = weak.lock())
            object->clear();
    }
    m_adopted.clear();
}

ActionInterpreter::ActionInterpreter(ScriptRuntime &runtime, ScriptHost &host)
    : m_runtime(runtime)
    , m_host(host)
{ }

// The innermost context decides, so a function from an SWF 5 movie called by an SWF 8 one converts
// values by SWF 5 rules. With nothing running, 6 is assumed.
int ActionInterpreter::version() const
{
    return m_contexts.empty() ? 6 : m_contexts.back()->version;
}

// The timeline the running code belongs to, whatever SetTarget has chosen since. targetClip()
// follows SetTarget instead.
ClipPath ActionInterpreter::currentClip() const
{
    return m_contexts.empty() ? ClipPath() : m_contexts.back()->self;
}

// Relative paths start from the innermost context's current target; with nothing running there is
// no answer.
std::optional<ClipPath> ActionInterpreter::targetClip(const ScriptValue &target)
{
    if (m_contexts.empty())
        return std::nullopt;
    return resolveTarget(*m_contexts.back(), target);
}

// Names become case-sensitive with SWF 7: `Score` and `score` are one variable in a version 6
// movie and two in a version 7 one.
Qt::CaseSensitivity ActionInterpreter::caseRule() const
{
    return version() >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// A script's Try catches Thrown and not Abort, so a script that has gone over a limit cannot carry
// on from its own catch or finally block. The entry points catch it and set m_aborted.
void ActionInterpreter::abort()
{
    throw Abort {};
}

// Meant as the outermost call: it restarts the counters that limit a script and empties m_contexts
// when done, which would pull the contexts from under a script already running. Code inside a run
// uses call() or callMethod() instead.
void ActionInterpreter::run(const ActionBlock &block, const ClipPath &self)
{
    m_aborted = false;
    m_steps = 0;
    m_depth = 0;
    m_clock.start();
    Context ctx;
    ctx.code = ActionCode::scan(block);
    ctx.version = block.swfVersion;
    ctx.cs = ctx.version >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    ctx.pool = std::make_shared<QStringList>();
    // A block outside a function has four registers, 0 to 3. Storing to a higher one is ignored
    // and reading it gives undefined.
    ctx.registers.resize(4);
    ctx.self = self;
    ctx.target = self;
    ctx.thisValue = ScriptValue::clip(self);
    m_contexts.push_back(&ctx);
    try {
        execute(ctx, 0, ctx.code->bytes.size());
    } catch (const Abort &) {
        // Left set after the return, so the caller can tell a script stopped by a limit from one
        // that ended or threw. The next run resets it.
        m_aborted = true;
    } catch (const Thrown &) {
        // Nothing caught it: the block ends.
    }
    m_contexts.clear();
}

// Lets host code use the interpreter as if it were a script on `self`. The context has no
// bytecode; it gives conversions and lookups their version, and script functions that `work` calls
// put their own contexts above it. Exceptions from those calls end here.
void ActionInterpreter::runCallback(const ClipPath &self, int swfVersion,
                                    const std::function<void(ActionInterpreter &)> &work)
{
    m_aborted = false;
    m_steps = 0;
    m_depth = 0;
    m_clock.start();
    Context ctx;
    ctx.version = swfVersion;
    ctx.cs = swfVersion >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    ctx.self = self;
    ctx.target = self;
    ctx.thisValue = ScriptValue::clip(self);
    m_contexts.push_back(&ctx);
    try {
        work(*this);
    } catch (const Abort &) {
        m_aborted = true;
    } catch (const Thrown &) { }
    m_contexts.clear();
}

bool ActionInterpreter::runHandler(const ClipPath &clip, const QString &name, int swfVersion,
                                   const QVector<ScriptValue> &args)
{
    return runMethod(ScriptValue::clip(clip), name, args, swfVersion);
}

// The context goes in before the lookup, because member() and clipMember() take their case rule
// from it. For a receiver that is not a clip, the context's timeline stays the empty path.
bool ActionInterpreter::runMethod(const ScriptValue &object, const QString &name,
                                  const QVector<ScriptValue> &args, int swfVersion)
{
    m_aborted = false;
    m_steps = 0;
    m_depth = 0;
    m_clock.start();
    Context ctx; // gives the lookup its version's rules
    ctx.version = swfVersion;
    ctx.cs = swfVersion >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (object.isClip()) {
        ctx.self = object.clipPath();
        ctx.target = object.clipPath();
    }
    m_contexts.push_back(&ctx);
    bool ran = false;
    try {
        const ScriptValue handler =
            object.isClip() ? clipMember(object.clipPath(), name) : member(object, name);
        if (handler.isObject() && handler.object()->isFunction()) {
            // Set before the call: the result says that a handler was found, not that it ran to
            // its end. A handler that throws or is aborted still counts.
            ran = true;
            call(handler, object, args);
        }
    } catch (const Abort &) {
        m_aborted = true;
    } catch (const Thrown &) { }
    m_contexts.clear();
    return ran;
}

// The check comes before the counters are touched, so a value that is no function leaves m_aborted
// from the previous run as it was. True means the function was entered, even if it then threw or
// was aborted.
bool ActionInterpreter::runFunction(const ScriptValue &function, const ScriptValue &self,
                                    int swfVersion)
{
    if (!function.isObject() || !function.object()->isFunction())
        return false;
    m_aborted = false;
    m_steps = 0;
    m_depth = 0;
    m_clock.start();
    Context ctx;
    ctx.version = swfVersion;
    ctx.cs = swfVersion >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (self.isClip()) {
        ctx.self = self.clipPath();
        ctx.target = self.clipPath();
    }
    m_contexts.push_back(&ctx);
    try {
        call(function, self, {});
    } catch (const Abort &) {
        m_aborted = true;
    } catch (const Thrown &) { }
    m_contexts.clear();
    return true;
}

// An empty stack yields undefined and no error, so an action with too few operands still runs.
ScriptValue ActionInterpreter::pop(Context &ctx)
{
    if (ctx.stack.empty())
        return {};
    ScriptValue value = std::move(ctx.stack.back());
    ctx.stack.pop_back();
    return value;
}

// A script that pushes in an endless loop ends at maxStack, long before the step limit need catch
// it.
void ActionInterpreter::push(Context &ctx, const ScriptValue &value)
{
    if (qsizetype(ctx.stack.size()) >= maxStack)
        abort();
    ctx.stack.push_back(value);
}

void ActionInterpreter::push(Context &ctx, ScriptValue &&value)
{
    if (qsizetype(ctx.stack.size()) >= maxStack)
        abort();
    ctx.stack.push_back(std::move(value));
}

// The count lies on top and the first argument directly below it. With "b", "a", 2 pushed in that
// order, the result is "a", "b". A count of NaN, zero or less gives no arguments.
QVector<ScriptValue> ActionInterpreter::popArgs(Context &ctx)
{
    const double count = toNumber(pop(ctx));
    QVector<ScriptValue> args;
    if (!(count > 0))
        return args;
    // Limited to what the stack holds, so a huge count neither loops for long nor fills the list
    // with undefined.
    const qsizetype n = ScriptConvert::bounded(count, 0, qsizetype(ctx.stack.size()));
    for (qsizetype i = 0; i < n; ++i)
        args.append(pop(ctx));
    return args;
}

// Guards concatenation: a loop of s = s + s doubles the length on each turn and would reach the
// memory limit in a few dozen steps.
QString ActionInterpreter::checkedString(QString text)
{
    if (text.size() > maxStringLength)
        abort();
    return text;
}

// Creates an object under the live-object limit, lists it for collect() and gives it the prototype
// of its kind. Function activations come through here as well, so deep recursion also counts
// against maxObjects.
ObjectPtr ActionInterpreter::newObject(ScriptObject::Kind kind)
{
    if (ScriptObject::liveCount() >= maxObjects)
        abort();
    auto object = std::make_shared<ScriptObject>(kind);
    m_runtime.adopt(object);
    switch (kind) {
    case ScriptObject::Kind::Plain:
        object->prototype = m_runtime.objectPrototype;
        break;
    case ScriptObject::Kind::Array:
        object->prototype = m_runtime.arrayPrototype;
        break;
    case ScriptObject::Kind::Function:
        object->prototype = m_runtime.functionPrototype;
        break;
    }
    return object;
}

ObjectPtr ActionInterpreter::newArray(const QVector<ScriptValue> &elements)
{
    ObjectPtr array = newObject(ScriptObject::Kind::Array);
    array->elements.assign(elements.begin(), elements.end());
    return array;
}

// ---- conversions ----

ScriptValue ActionInterpreter::toPrimitive(const ScriptValue &value, bool preferString)
{
    if (!value.isObject())
        return value;
    // The first of the two methods that returns something other than an object wins. Without such
    // a result the text "[object Object]" stands in, so callers get a primitive for an object. The
    // methods may be script code, which means a conversion can throw, abort or change objects.
    const char *order[2] = {"valueOf", "toString"};
    if (preferString)
        std::swap(order[0], order[1]);
    for (const char *name : order) {
        const ScriptValue method = member(value, QLatin1String(name));
        if (method.isObject() && method.object()->isFunction()) {
            ScriptValue result = call(method, value, {});
            if (!result.isObject())
                return result;
        }
    }
    return QStringLiteral("[object Object]");
}

double ActionInterpreter::toNumber(const ScriptValue &value)
{
    return toNumber(value, version());
}

// Undefined counts as 0 up to SWF 6 and as NaN from SWF 7, so adding 1 to an unset variable gives
// 1 or NaN. The version is a parameter because abstractEquals() asks for fixed rules.
double ActionInterpreter::toNumber(const ScriptValue &value, int swfVersion)
{
    switch (value.type()) {
    case ScriptValue::Type::Undefined:
        return swfVersion >= 7 ? notANumber : 0;
    case ScriptValue::Type::Null:
        return 0;
    case ScriptValue::Type::Boolean:
    case ScriptValue::Type::Number:
        return value.number();
    case ScriptValue::Type::String:
        return ScriptConvert::stringToNumber(value.string(), swfVersion);
    case ScriptValue::Type::Clip:
        return notANumber;
    case ScriptValue::Type::Object: {
        const ScriptValue primitive = toPrimitive(value, false);
        return primitive.isObject() ? notANumber : toNumber(primitive, swfVersion);
    }
    }
    return notANumber;
}

// Undefined is an empty string up to SWF 6 and "undefined" from SWF 7; callers that must notice
// undefined test for it before converting. An object may run its script toString method here.
QString ActionInterpreter::toString(const ScriptValue &value)
{
    switch (value.type()) {
    case ScriptValue::Type::Undefined:
        return version() >= 7 ? QStringLiteral("undefined") : QString();
    case ScriptValue::Type::Null:
        return QStringLiteral("null");
    case ScriptValue::Type::Boolean:
        return value.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case ScriptValue::Type::Number:
        return ScriptConvert::numberToString(value.number());
    case ScriptValue::Type::String:
        return value.string();
    case ScriptValue::Type::Clip:
        return clipDotPath(value.clipPath());
    case ScriptValue::Type::Object: {
        const ScriptValue primitive = toPrimitive(value, true);
        return primitive.isObject() ? QStringLiteral("[object Object]") : toString(primitive);
    }
    }
    return {};
}

// Strings changed meaning with SWF 7. There a non-empty string is true, so "0" is true; before,
// the string is turned into a number first, so "0" and "abc" are both false.
bool ActionInterpreter::toBoolean(const ScriptValue &value)
{
    switch (value.type()) {
    case ScriptValue::Type::Undefined:
    case ScriptValue::Type::Null:
        return false;
    case ScriptValue::Type::Boolean:
        return value.boolean();
    case ScriptValue::Type::Number:
        return value.number() != 0 && !std::isnan(value.number());
    case ScriptValue::Type::String: {
        if (version() >= 7)
            return !value.string().isEmpty();
        const double number = ScriptConvert::stringToNumber(value.string(), version());
        return number != 0 && !std::isnan(number);
    }
    case ScriptValue::Type::Object:
    case ScriptValue::Type::Clip:
        return true;
    }
    return false;
}

// The loose comparison. Values of one type compare directly, with NaN unequal to itself. Undefined
// and null equal each other and nothing else. Otherwise a boolean becomes a number, then an object
// becomes a primitive, and the comparison starts again: true against "1" turns into 1 against "1",
// which is equal.
bool ActionInterpreter::abstractEquals(const ScriptValue &a, const ScriptValue &b)
{
    using T = ScriptValue::Type;
    if (a.type() == b.type()) {
        if (a.isNumber())
            return a.number() == b.number();
        return a.strictlyEquals(b);
    }
    const bool aNothing = a.isUndefined() || a.isNull();
    const bool bNothing = b.isUndefined() || b.isNull();
    if (aNothing || bNothing)
        return aNothing && bNothing;
    if (a.isBoolean())
        return abstractEquals(ScriptValue(a.number()), b);
    if (b.isBoolean())
        return abstractEquals(a, ScriptValue(b.number()));
    // Converted by SWF 5 rules whatever the movie's version, so the outcome of comparing a number
    // with a string does not depend on who runs the code.
    if ((a.isNumber() && b.isString()) || (a.isString() && b.isNumber()))
        return toNumber(a, 5) == toNumber(b, 5);
    if (a.type() == T::Object && (b.isNumber() || b.isString()))
        return abstractEquals(toPrimitive(a, false), b);
    if (b.type() == T::Object && (a.isNumber() || a.isString()))
        return abstractEquals(a, toPrimitive(b, false));
    return false;
}

// The result has three values: true, false, or undefined when a side is not a number. Two strings
// compare by character code, so "10" is less than "9", while 10 against "9" compares as numbers
// and is not.
ScriptValue ActionInterpreter::lessThan(const ScriptValue &a, const ScriptValue &b)
{
    const ScriptValue pa = toPrimitive(a, false);
    const ScriptValue pb = toPrimitive(b, false);
    if (pa.isString() && pb.isString())
        return pa.string() < pb.string();
    const double x = toNumber(pa);
    const double y = toNumber(pb);
    if (std::isnan(x) || std::isnan(y))
        return {};
    return x < y;
}

ScriptValue ActionInterpreter::typeOf(const ScriptValue &value)
{
    switch (value.type()) {
    case ScriptValue::Type::Undefined:
        return QStringLiteral("undefined");
    case ScriptValue::Type::Null:
        return QStringLiteral("null");
    case ScriptValue::Type::Boolean:
        return QStringLiteral("boolean");
    case ScriptValue::Type::Number:
        return QStringLiteral("number");
    case ScriptValue::Type::String:
        return QStringLiteral("string");
    case ScriptValue::Type::Clip:
        // A text field is addressed like a clip but is an object of its own kind.
        if (!value.clipPath().isEmpty() && m_host.textField(value.clipPath()))
            return QStringLiteral("object");
        return QStringLiteral("movieclip");
    case ScriptValue::Type::Object:
        return value.object()->isFunction() ? QStringLiteral("function") : QStringLiteral("object");
    }
    return {};
}

// Where the members of a value are looked up. Strings, numbers and booleans have no properties of
// their own and use a shared prototype; undefined and null have none, so reading a member of them
// gives undefined.
ObjectPtr ActionInterpreter::prototypeOf(const ScriptValue &value)
{
    switch (value.type()) {
    case ScriptValue::Type::Object:
        return value.object()->prototype;
    case ScriptValue::Type::String:
        return m_runtime.stringPrototype;
    case ScriptValue::Type::Number:
        return m_runtime.numberPrototype;
    case ScriptValue::Type::Boolean:
        return m_runtime.booleanPrototype;
    case ScriptValue::Type::Clip:
        return m_runtime.clipPrototype;
    default:
        return nullptr;
    }
}

// The walk starts at the object's prototype, not at the object itself, and takes in the interfaces
// that ImplementsOp recorded. Clips and plain values are instances of nothing here.
bool ActionInterpreter::instanceOf(const ScriptValue &object, const ScriptValue &constructor)
{
    if (!object.isObject() || !constructor.isObject())
        return false;
    const ScriptValue prototype = member(constructor, QStringLiteral("prototype"));
    if (!prototype.isObject())
        return false;
    return implementsInterface(object.object()->prototype, prototype.object(), 0);
}

// ---- members ----

ScriptValue ActionInterpreter::readProperty(const ScriptObject::Property &property,
                                            const ScriptValue &self)
{
    // A getter runs with `self` as its `this`. That is the object the script asked, which may be
    // an heir of the one that holds the accessor. An accessor without a getter reads as undefined.
    if (!property.isAccessor())
        return property.value;
    const ObjectPtr getter = property.getter; // the call may change the object
    return getter ? call(ScriptValue(getter), self, {}) : ScriptValue();
}

// Looks for a name on `start` and then along its prototypes, up to maxChain links. `holder`
// receives the object that has the property and is left alone when nothing is found. That is how
// lookup() tells a missing name from one holding undefined, and how callMethod() learns where
// `super` has to begin.
ScriptValue ActionInterpreter::findInChain(const ObjectPtr &start, const QString &name,
                                           const ScriptValue &self, ObjectPtr *holder)
{
    const Qt::CaseSensitivity cs = caseRule();
    // Walked by reference: no count changes on the way up.
    const ObjectPtr *at = &start;
    for (int i = 0; *at && i < maxChain; ++i, at = &(*at)->prototype) {
        if (const ScriptObject::Property *found = (*at)->ownProperty(name, cs)) {
            if (holder)
                *holder = *at;
            return readProperty(*found, self);
        }
    }
    return {};
}

// Watchers come first, since they may replace the value. Then an own plain property is
// overwritten, then an inherited accessor gets the value through its setter, and failing these the
// property is created on the object itself. Prototypes are not written to.
void ActionInterpreter::writeProperty(const ObjectPtr &object, const QString &name,
                                      const ScriptValue &value, const ScriptValue &self)
{
    const Qt::CaseSensitivity cs = caseRule();
    ScriptValue stored = value;
    if (!object->watchers.empty()) {
        const auto watcher = std::find_if(
            object->watchers.begin(), object->watchers.end(),
            [&](const ScriptObject::Watcher &w) { return sameName(w.name, name, cs); });
        if (watcher != object->watchers.end()) {
            // Copied out before the call, because the callback is script code and may remove its
            // own watcher. It receives the name, the old value, the new value and the user data,
            // and what it returns is stored in place of the new value.
            const ObjectPtr callback = watcher->callback;
            const ScriptValue userData = watcher->userData;
            const ScriptValue old = findInChain(object, name, self, nullptr);
            stored = call(ScriptValue(callback), self, {name, old, value, userData});
        }
    }
    // An own plain property hides accessors further up the chain: written in place.
    if (ScriptObject::Property *own = object->ownProperty(name, cs); own && !own->isAccessor()) {
        // Writing to a read-only property is ignored without an error, and the name is not
        // searched for further up.
        if (!(own->flags & ScriptObject::ReadOnly))
            own->value = std::move(stored);
        return;
    }
    const ScriptObject *at = object.get();
    for (int i = 0; at && i < maxChain; ++i, at = at->prototype.get()) {
        const ScriptObject::Property *found = at->ownProperty(name, cs);
        if (!found)
            continue;
        if (found->isAccessor()) {
            // The setter is copied first because the call may change the object that holds it. An
            // accessor without a setter swallows the write, so a property with just a getter
            // cannot be covered up by assignment.
            const ObjectPtr setter = found->setter;
            if (setter)
                call(ScriptValue(setter), self, {stored});
            return;
        }
        if (at == object.get())
            break;
    }
    object->set(name, stored, cs);
}

ScriptValue ActionInterpreter::member(const ScriptValue &object, const QString &name)
{
    return member(object, name, nullptr);
}

// Special names are answered before the prototype chain. An array takes numeric names from its
// elements, and one past the end gives undefined without asking the prototype. Plain values search
// their type's prototype with the value itself as `this`. For a clip `holder` is not filled in, so
// a method called on it gets no home.
ScriptValue ActionInterpreter::member(const ScriptValue &object, const QString &name,
                                      ObjectPtr *holder)
{
    const Qt::CaseSensitivity cs = caseRule();
    if (object.isClip())
        return clipMember(object.clipPath(), name);
    if (object.isString() && sameName(name, QLatin1String("length"), cs))
        return double(object.string().size());
    if (object.isObject()) {
        const ObjectPtr &self = object.object();
        if (self->isArray()) {
            qsizetype index = 0;
            if (sameName(name, QLatin1String("length"), cs))
                return double(self->elements.size());
            if (arrayIndex(name, &index))
                return index < qsizetype(self->elements.size()) ? self->elements[index]
                                                                : ScriptValue();
        }
        if (sameName(name, QLatin1String("__proto__"), cs))
            return ScriptValue(self->prototype);
        return findInChain(self, name, object, holder);
    }
    return findInChain(prototypeOf(object), name, object, holder);
}

// Assigning to a member of a string, number, boolean, undefined or null does nothing. Arrays
// handle `length` and numeric names themselves, so watchers and accessors do not see those writes.
void ActionInterpreter::setMember(const ScriptValue &object, const QString &name,
                                  const ScriptValue &value)
{
    const Qt::CaseSensitivity cs = caseRule();
    if (object.isClip()) {
        setClipMember(object.clipPath(), name, value);
        return;
    }
    if (!object.isObject())
        return;
    const ObjectPtr &self = object.object();
    if (self->isArray()) {
        qsizetype index = 0;
        if (sameName(name, QLatin1String("length"), cs)) {
            // Shortening drops elements and lengthening adds undefined ones. The value 2.7 gives
            // length 2. A length that is negative, NaN or above maxStack is ignored.
            const double length = toNumber(value);
            if (length >= 0 && length <= maxStack)
                self->elements.resize(size_t(length));
            return;
        }
        if (arrayIndex(name, &index)) {
            // The elements are stored without gaps, so a huge index would need memory for
            // everything before it. The script ends instead.
            if (index >= maxStringLength)
                abort();
            // Writing past the end extends the array: setting index 4 of a two-element array makes
            // its length 5, with elements 2 and 3 undefined.
            if (index >= qsizetype(self->elements.size()))
                self->elements.resize(index + 1);
            self->elements[index] = value;
            return;
        }
    }
    if (sameName(name, QLatin1String("__proto__"), cs)) {
        // A value that is no object leaves the object without a prototype. Scripts can build a
        // loop of prototypes this way, which is why walks along the chain count their links.
        self->prototype = value.isObject() ? value.object() : nullptr;
        return;
    }
    writeProperty(self, name, value, object);
}

// The order decides which meaning of a name wins: built-in properties, then _parent, _root and
// levels, then the clip's own variables, then named children, then the prototype chain. A variable
// `ball` thus hides a child clip named `ball`. A text field answers through ScriptTextField, and a
// clip that no longer exists gives undefined.
ScriptValue ActionInterpreter::clipMember(const ClipPath &clip, const QString &name)
{
    const Qt::CaseSensitivity cs = caseRule();
    if (EditTextField *field = clip.isEmpty() ? nullptr : m_host.textField(clip))
        return ScriptTextField::member(*this, clip, *field, name);
    if (!m_host.clipExists(clip))
        return {};
    const int index = clipPropertyIndex(name);
    if (index == focusRectIndex && !clip.isEmpty()) {
        // A clip's or button's own setting; without one the movie's.
        const ObjectPtr variables = m_host.variables(clip);
        if (const ScriptValue *own =
                variables ? variables->own(focusRectName, Qt::CaseSensitive) : nullptr)
            return *own;
    }
    if (index >= 0)
        return m_host.property(clip, index);
    if (sameName(name, QLatin1String("_parent"), cs))
        return ClipLevels::isRoot(clip) ? ScriptValue()
                                        : ScriptValue::clip(clip.mid(0, clip.size() - 1));
    if (sameName(name, QLatin1String("_root"), cs))
        return ScriptValue::clip(m_host.rootOf(clip));
    if (const ScriptValue level = levelValue(name); !level.isUndefined())
        return level;
    const ObjectPtr variables = m_host.variables(clip);
    if (variables) {
        // Checks the clip's own variables and not their prototypes, because named children come
        // before inherited members.
        if (const ScriptObject::Property *found = variables->ownProperty(name, cs))
            return readProperty(*found, ScriptValue::clip(clip));
    }
    if (const std::optional<int> depth = m_host.childNamed(clip, name, cs))
        return ScriptValue::clip(clip + ClipPath {*depth});
    // A clip of a registered class inherits from the class's prototype.
    const bool ofClass =
        variables && variables->prototype && variables->prototype != m_runtime.objectPrototype;
    return findInChain(ofClass ? variables->prototype : m_runtime.clipPrototype, name,
                       ScriptValue::clip(clip), nullptr);
}

// Built-in properties go to the host; other names become variables of the clip. If the host has no
// variables for the path, the write is dropped. _focusrect is stored as a variable under one fixed
// spelling, where clipMember() finds it however the script wrote it, and is hidden from for..in.
void ActionInterpreter::setClipMember(const ClipPath &clip, const QString &name,
                                      const ScriptValue &value)
{
    if (EditTextField *field = clip.isEmpty() ? nullptr : m_host.textField(clip)) {
        ScriptTextField::setMember(*this, clip, *field, name, value);
        return;
    }
    const int index = clipPropertyIndex(name);
    if (index == focusRectIndex && !clip.isEmpty()) {
        if (const ObjectPtr variables = m_host.variables(clip)) {
            variables->set(focusRectName, value, Qt::CaseSensitive);
            variables->changeFlags(focusRectName, ScriptObject::DontEnum, 0, Qt::CaseSensitive);
        }
        return;
    }
    if (index >= 0) {
        m_host.setProperty(clip, index, value);
        return;
    }
    if (const ObjectPtr variables = m_host.variables(clip)) {
        // Accessors on the clip prototype's chain apply to every clip.
        const ScriptObject::Property *own = variables->ownProperty(name, caseRule());
        // With a property of its own or a watcher on the clip, writeProperty() alone decides.
        // Otherwise the first match on the prototype chain does: an accessor takes the value,
        // while a plain property hides the accessors above it and the variable is written on the
        // clip.
        if (!own && variables->watchers.empty()) {
            const ScriptObject *at = m_runtime.clipPrototype.get();
            for (int i = 0; at && i < maxChain; ++i, at = at->prototype.get()) {
                const ScriptObject::Property *found = at->ownProperty(name, caseRule());
                if (found && found->isAccessor()) {
                    const ObjectPtr setter = found->setter;
                    if (setter)
                        call(ScriptValue(setter), ScriptValue::clip(clip), {value});
                    return;
                }
                if (found)
                    break;
            }
        }
        writeProperty(variables, name, value, ScriptValue::clip(clip));
    }
}

// Gives undefined both for a name that is no level and for a level without a movie;
// resolveTarget() asks levelOf() again to tell them apart. The shortest level name, _level0, has
// seven characters. The prefix test applies the version's case rule, so SWF 7 code does not get a
// level for _LEVEL0.
ScriptValue ActionInterpreter::levelValue(const QString &name)
{
    if (name.size() < 7 || name.at(0) != QLatin1Char('_')) // most names: no level
        return {};
    const std::optional<int> level = ScriptLoading::levelOf(name);
    if (!level || !name.startsWith(QLatin1String("_level"), caseRule()))
        return {};
    return m_host.levelExists(*level) ? ScriptValue::clip(ClipLevels::root(*level)) : ScriptValue();
}

// A clip path is a list of depths, turned here into names: _level0.menu.instance5 is an unnamed
// clip at depth 5 inside `menu`. This is also what a clip gives when a script uses it as text.
QString ActionInterpreter::clipDotPath(const ClipPath &clip)
{
    QString path = QStringLiteral("_level%1").arg(ClipLevels::of(clip));
    for (qsizetype i = ClipLevels::rootSize(clip); i < clip.size(); ++i) {
        const QString name = m_host.instanceName(clip.mid(0, i + 1));
        path +=
            QLatin1Char('.') + (name.isEmpty() ? QStringLiteral("instance%1").arg(clip[i]) : name);
    }
    return path;
}

// A clip value is a path of depths, so when two clips trade places the values held by scripts
// would point at the wrong one. This rewrites them in the running contexts (timeline, target,
// `this`, stack, registers, scopes) and in the objects the runtime knows.
void ActionInterpreter::clipsSwapped(const ClipPath &a, const ClipPath &b)
{
    const auto startsWith = [](const ClipPath &path, const ClipPath &prefix) {
        return path.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), path.begin());
    };
    // Maps a path and those beneath it. With a at {2} and b at {5}, {2,1} becomes {5,1} and {5}
    // becomes {2}. Both directions are settled in one step; two passes would move a path there and
    // back.
    const auto moved = [&](const ClipPath &path) {
        if (startsWith(path, a))
            return b + path.mid(a.size());
        if (startsWith(path, b))
            return a + path.mid(b.size());
        return path;
    };
    const auto movedValue = [&](ScriptValue &value) {
        if (value.isClip())
            value = ScriptValue::clip(moved(value.clipPath()));
    };
    for (Context *ctx : m_contexts) {
        ctx->self = moved(ctx->self);
        if (ctx->target)
            ctx->target = moved(*ctx->target);
        movedValue(ctx->thisValue);
        for (ScriptValue &value : ctx->stack)
            movedValue(value);
        for (ScriptValue &value : ctx->registers)
            movedValue(value);
        for (ScriptScope &scope : ctx->scopes) {
            if (scope.clip)
                scope.clip = moved(*scope.clip);
        }
    }
    // Clips kept in variables, arrays and objects follow too.
    m_runtime.forEachObject([&](ScriptObject &object) { object.forEachValue(movedValue); });
}

// ---- names and paths ----

ClipPath ActionInterpreter::currentTarget(const Context &ctx) const
{
    // After a SetTarget that found nothing, names still resolve on the block's own timeline.
    // Timeline actions such as Play read ctx.target directly and do nothing in that state.
    return ctx.target.value_or(ctx.self);
}

// A clip value may outlive its clip, so its existence is checked here. Other values are read as a
// path.
std::optional<ClipPath> ActionInterpreter::resolveTarget(Context &ctx, const ScriptValue &target)
{
    if (target.isClip())
        return m_host.clipExists(target.clipPath()) ? std::optional(target.clipPath())
                                                    : std::nullopt;
    return resolveTarget(ctx, toString(target));
}

// Follows a path from the current target. A slash or colon selects the older syntax, as in
// "/menu/item" or "../menu", where a leading slash starts at the root; otherwise the parts are
// split at dots, as in "_root.menu.item". Blank text means the current target. One part that leads
// nowhere makes the whole path fail.
std::optional<ClipPath> ActionInterpreter::resolveTarget(Context &ctx, const QString &text)
{
    const QString path = text.trimmed();
    ClipPath at = currentTarget(ctx);
    if (path.isEmpty())
        return at;
    const bool slash = path.contains(QLatin1Char('/')) || path.contains(QLatin1Char(':'));
    if (slash && path.startsWith(QLatin1Char('/')))
        at = m_host.rootOf(at);
    const QChar separator = slash ? QLatin1Char('/') : QLatin1Char('.');
    for (const QString &part : path.split(separator, Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..") || sameName(part, QLatin1String("_parent"), ctx.cs)) {
            // Nothing lies above the root of a level, so going up from there fails instead of
            // staying put.
            if (ClipLevels::isRoot(at))
                return std::nullopt;
            at.removeLast();
        } else if (sameName(part, QLatin1String("_root"), ctx.cs)) {
            at = m_host.rootOf(at);
        } else if (const ScriptValue level = levelValue(part); level.isClip()) {
            at = level.clipPath();
        } else if (ScriptLoading::levelOf(part)) {
            return std::nullopt; // no movie in that level
        } else if (sameName(part, QLatin1String("this"), ctx.cs) || part == QLatin1String(".")) {
            continue;
        } else if (const std::optional<int> depth = m_host.childNamed(at, part, ctx.cs)) {
            at.append(*depth);
        } else {
            // A variable holding a clip (SWF 5 on) also leads on.
            const ObjectPtr variables = m_host.variables(at);
            const ScriptValue *held = variables ? variables->own(part, ctx.cs) : nullptr;
            if (!held || !held->isClip() || !m_host.clipExists(held->clipPath()))
                return std::nullopt;
            at = held->clipPath();
        }
    }
    // Catches a start that is already gone, such as a removed target combined with a path of just
    // "this".
    if (!m_host.clipExists(at))
        return std::nullopt;
    return at;
}

// Resolves a bare name. Fixed names come first, then the scopes from the innermost outwards, then
// the current target for code outside functions, and last the global object. The result is
// undefined if nothing matches.
ScriptValue ActionInterpreter::lookup(Context &ctx, const QString &name)
{
    const Qt::CaseSensitivity cs = ctx.cs;
    if (sameName(name, QLatin1String("this"), cs))
        return ctx.thisValue;
    if (sameName(name, QLatin1String("_root"), cs))
        return ScriptValue::clip(m_host.rootOf(currentTarget(ctx)));
    if (const ScriptValue level = levelValue(name); !level.isUndefined())
        return level;
    if (ctx.version >= 6 && sameName(name, QLatin1String("_global"), cs))
        return ScriptValue(m_runtime.global);
    // `super` has a meaning inside functions, and a local variable of that name takes precedence
    // over it.
    if (ctx.activation && sameName(name, QLatin1String("super"), cs) &&
        !ctx.activation->own(name, cs))
        return superOf(ctx);
    for (auto it = ctx.scopes.crbegin(); it != ctx.scopes.crend(); ++it) {
        if (it->object) {
            // The holder matters, not the value: a local declared without a value still hides an
            // outer variable of the same name. Clip scopes below have no such signal, so there an
            // undefined result lets the search go on.
            ObjectPtr holder;
            const ScriptValue found =
                findInChain(it->object, name, ScriptValue(it->object), &holder);
            if (holder)
                return found;
            if (it->object->isArray() && sameName(name, QLatin1String("length"), cs))
                return double(it->object->elements.size());
        } else if (it->clip) {
            const ScriptValue found = clipMember(*it->clip, name);
            if (!found.isUndefined())
                return found;
        }
    }
    // A function needs no such step: defineFunction() put the timeline among its scopes.
    if (ctx.topLevel) {
        const ScriptValue found = clipMember(currentTarget(ctx), name);
        if (!found.isUndefined())
            return found;
    }
    if (const ScriptObject::Property *found = m_runtime.global->ownProperty(name, cs))
        return readProperty(*found, ScriptValue(m_runtime.global));
    return {};
}

// Writes to the innermost scope that already has the name. Inside `with (box)`, `width = 5`
// changes box when box has its own `width`; if it has none, the value goes to the timeline, not to
// box.
void ActionInterpreter::assign(Context &ctx, const QString &name, const ScriptValue &value)
{
    const Qt::CaseSensitivity cs = ctx.cs;
    for (auto it = ctx.scopes.crbegin(); it != ctx.scopes.crend(); ++it) {
        if (it->object && it->object->own(name, cs)) {
            writeProperty(it->object, name, value, ScriptValue(it->object));
            return;
        }
        // Built-in properties such as _x exist on a clip without being among its variables, so
        // they are recognised by name.
        if (it->clip) {
            const ObjectPtr variables = m_host.variables(*it->clip);
            if ((variables && variables->own(name, cs)) || clipPropertyIndex(name) >= 0) {
                setClipMember(*it->clip, name, value);
                return;
            }
        }
    }
    if (ctx.topLevel) {
        setClipMember(currentTarget(ctx), name, value);
        return;
    }
    // Undeclared in a function: the variable belongs to the timeline it was defined on.
    for (auto it = ctx.scopes.crbegin(); it != ctx.scopes.crend(); ++it) {
        if (it->clip) {
            setClipMember(*it->clip, name, value);
            return;
        }
    }
    // Reached when the function has no timeline among its scopes; the name then becomes a local.
    if (ctx.activation)
        ctx.activation->set(name, value, cs);
}

// Outside a function a local is a variable of the current target. `keep` serves a declaration
// without a value: `var x;` creates x but does not reset one that is there already.
void ActionInterpreter::defineLocal(Context &ctx, const QString &name, const ScriptValue &value,
                                    bool keep)
{
    if (ctx.activation) {
        if (!keep || !ctx.activation->own(name, ctx.cs))
            ctx.activation->set(name, value, ctx.cs);
        return;
    }
    const ObjectPtr variables = m_host.variables(currentTarget(ctx));
    if (variables && (!keep || !variables->own(name, ctx.cs)))
        variables->set(name, value, ctx.cs);
}

namespace {

// What kind of path a variable name is; one pass over it, as most names are plain.
enum class NameForm { Plain, Slash, Dot };

// A slash or colon settles the form at once and outranks dots, so "/a.b:c" is a slash path. A name
// with a leading dot counts as plain, since it has no first part to look up.
NameForm nameForm(const QString &name)
{
    bool dot = false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char(':'))
            return NameForm::Slash;
        dot = dot || c == QLatin1Char('.');
    }
    return dot && !name.startsWith(QLatin1Char('.')) ? NameForm::Dot : NameForm::Plain;
}

} // namespace

// Reads the three forms of a name. "score" goes through the scopes. "/menu:score" is the variable
// `score` of the clip /menu, split at the last colon, and "/menu" without a colon is the clip
// itself. "a.b.c" looks up `a` and then reads the members one after the other.
ScriptValue ActionInterpreter::getVariable(Context &ctx, const QString &name)
{
    const NameForm form = nameForm(name);
    if (form == NameForm::Plain)
        return lookup(ctx, name);
    if (form == NameForm::Slash) {
        const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            const std::optional<ClipPath> clip = resolveTarget(ctx, name);
            return clip ? ScriptValue::clip(*clip) : ScriptValue();
        }
        const std::optional<ClipPath> clip = resolveTarget(ctx, name.left(colon));
        return clip ? clipMember(*clip, name.mid(colon + 1)) : ScriptValue();
    }
    const QStringList parts = name.split(QLatin1Char('.'));
    ScriptValue value = lookup(ctx, parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i)
        value = member(value, parts[i]);
    return value;
}

// Mirrors getVariable(). A slash path without a colon names a clip and no variable, so there is
// nothing to assign. For "a.b.c" the object a.b is read first and `c` is set on it; if a.b comes
// out undefined, setMember() drops the value.
void ActionInterpreter::setVariable(Context &ctx, const QString &name, const ScriptValue &value)
{
    const NameForm form = nameForm(name);
    if (form == NameForm::Plain) {
        assign(ctx, name, value);
        return;
    }
    if (form == NameForm::Slash) {
        const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return;
        if (const std::optional<ClipPath> clip = resolveTarget(ctx, name.left(colon)))
            setClipMember(*clip, name.mid(colon + 1), value);
        return;
    }
    const QStringList parts = name.split(QLatin1Char('.'));
    ScriptValue holder = lookup(ctx, parts.first());
    for (qsizetype i = 1; i + 1 < parts.size(); ++i)
        holder = member(holder, parts[i]);
    setMember(holder, parts.last(), value);
}

bool ActionInterpreter::enumerate(Context &ctx, const ScriptValue &object)
{
    // Pushed first and so popped last: the undefined value tells the script's loop that the names
    // have run out. It is there even for a value that cannot be enumerated, whose loop then ends
    // at once.
    push(ctx, ScriptValue());
    QStringList names;
    if (object.isClip()) {
        if (const ObjectPtr variables = m_host.variables(object.clipPath()))
            names = variables->enumerableNames();
        // Named children count too, after the variables (so they come out first).
        for (const QString &child : m_host.childNames(object.clipPath())) {
            if (!names.contains(child, ctx.cs))
                names.append(child);
        }
    } else if (object.isObject()) {
        QSet<const ScriptObject *> seen;
        // `seen` ends a looped prototype chain. The built-in prototypes stop the walk, so their
        // methods do not show up among a script's own names.
        for (ObjectPtr at = object.object(); at && !seen.contains(at.get()); at = at->prototype) {
            seen.insert(at.get());
            if (at == m_runtime.objectPrototype || at == m_runtime.arrayPrototype ||
                at == m_runtime.functionPrototype)
                break;
            QStringList own;
            // Array elements are not stored as properties, so their indices are added as names:
            // three elements give "0", "1" and "2".
            for (size_t i = 0; i < at->elements.size(); ++i)
                own.append(QString::number(i));
            own += at->enumerableNames();
            for (const QString &name : own) {
                if (!isHiddenName(name) && !names.contains(name, ctx.cs))
                    names.append(name);
            }
        }
    } else {
        return false;
    }
    // The loop pops from the top: the newest name first, as the format's players do.
    for (const QString &name : names)
        push(ctx, name);
    return true;
}

// ---- timeline actions ----

void ActionInterpreter::gotoFrameValue(Context &ctx, const ScriptValue &frame, bool play, int bias)
{
    // The frame may be a number, a label or a string with a path, such as "menu:5", which sends
    // the clip `menu` to frame 5. Without a path the current target moves. If the clip cannot be
    // resolved, nothing happens.
    std::optional<ClipPath> clip = ctx.target;
    ScriptValue which = frame;
    if (frame.isString()) {
        const qsizetype colon = frame.string().lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            clip = resolveTarget(ctx, frame.string().left(colon));
            which = frame.string().mid(colon + 1);
        }
        // Digits in a string are a frame number and not a label. A real label goes by name below
        // and takes no bias.
        bool numeric = false;
        const int number = which.string().trimmed().toInt(&numeric);
        if (numeric)
            which = number;
    }
    if (!clip)
        return;
    if (which.isString()) {
        m_host.gotoLabel(*clip, which.string(), play);
        return;
    }
    const double number = toNumber(which);
    if (!std::isfinite(number))
        return;
    // Scripts count frames from 1 and the host from 0: frame 5 with a bias of 10 gives index 14,
    // and frame 0 or less gives the first frame. The clamp comes before the conversion so that the
    // sum still fits an int.
    const int target = int(std::clamp(number, -1e9, 1e9)) + bias;
    m_host.gotoFrame(*clip, std::max(0, target - 1), play);
}

// Runs the actions of another frame on the spot, like a subroutine, without moving the clip to
// that frame. The frame is given as in gotoFrameValue(), with an optional clip path before a
// colon.
void ActionInterpreter::callFrame(Context &ctx, const ScriptValue &frame)
{
    std::optional<ClipPath> clip = ctx.target;
    ScriptValue which = frame;
    if (frame.isString()) {
        const qsizetype colon = frame.string().lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            clip = resolveTarget(ctx, frame.string().left(colon));
            which = frame.string().mid(colon + 1);
        }
    }
    if (!clip)
        return;
    // Becomes a zero-based index: a label is looked up, and a number or a string of digits is
    // lowered by one, so "3" gives 2. Clamping at -1 leaves an unusable number for the range check
    // to reject.
    int index = -1;
    bool numeric = false;
    const int number = which.isString() ? which.string().trimmed().toInt(&numeric) : 0;
    if (which.isString() && !numeric)
        index = m_host.frameOfLabel(*clip, which.string());
    else
        index = int(std::clamp<qint64>(
            (numeric ? qint64(number) : ScriptConvert::bounded(toNumber(which), -1, 1 << 30)) - 1,
            -1, 1 << 30));
    if (index < 0 || index >= m_host.frameCount(*clip))
        return;
    // A frame that calls itself, directly or through another, ends here instead of exhausting the
    // native stack.
    DepthGuard guard(m_depth);
    if (m_depth > maxDepth)
        abort();
    // The blocks run one after another, with a fresh stack, registers, constant pool and version
    // for each, so leftovers of one cannot reach the next.
    for (const ActionBlock &block : m_host.frameActions(*clip, index)) {
        Context inner;
        inner.code = ActionCode::scan(block);
        inner.version = block.swfVersion;
        inner.cs = inner.version >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
        inner.pool = std::make_shared<QStringList>();
        inner.registers.resize(4);
        inner.self = *clip;
        inner.target = *clip;
        inner.thisValue = ScriptValue::clip(*clip);
        m_contexts.push_back(&inner);
        try {
            execute(inner, 0, inner.code->bytes.size());
        } catch (...) {
            // The context is a local variable, and the caller may have a Try that catches the
            // exception and goes on. A pointer left in m_contexts would then dangle.
            m_contexts.pop_back();
            throw;
        }
        m_contexts.pop_back();
    }
}

void ActionInterpreter::getUrl(const QString &url, const QString &window)
{
    // Only web pages leave the movie: no scripts, files or host commands.
    const QUrl parsed(url.trimmed());
    const QString scheme = parsed.scheme().toLower();
    if (parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !parsed.host().isEmpty())
        m_host.openUrl(parsed.toString(QUrl::FullyEncoded), window);
}

// ---- functions ----

ScriptValue ActionInterpreter::defineFunction(Context &ctx, QByteArrayView payload,
                                              qsizetype bodyStart, bool second, qsizetype *bodyEnd)
{
    // Reads the record: name, parameter count, for the second form a register count and flags, the
    // parameters, and the size of the body, which follows the record in the same block. The body
    // is not run here; step() jumps over it using *bodyEnd.
    SwfStream in(payload);
    auto code = std::make_shared<FunctionCode>();
    code->second = second;
    code->name = in.readString(ctx.version);
    const int paramCount = in.readU16();
    if (second) {
        code->registerCount = in.readU8();
        code->flags = in.readU16();
        // The stream reads the low byte first and the flag values used in callCode() want the
        // first byte on top: the bytes 01 00 read as 0x0001 and become 0x0100, which asks for
        // `this` in a register.
        code->flags = quint16((code->flags >> 8) | (code->flags << 8)); // byte 1 high
    }
    for (int i = 0; i < paramCount && in.ok(); ++i) {
        FunctionCode::Param param;
        if (second)
            param.reg = in.readU8();
        param.name = in.readString(ctx.version);
        code->params.append(param);
    }
    const qsizetype size = in.readU16();
    // The size is compared with the block before the boundary lookup, which would otherwise go out
    // of range. A body must also end between two actions.
    if (!in.ok() || bodyStart + size > ctx.code->bytes.size() ||
        !ctx.code->boundary[bodyStart + size])
        abort();
    // The function shares the block's bytes and remembers a range in them. Offsets thus mean the
    // same in both, and the code stays alive after its block has finished.
    code->code = ctx.code;
    code->begin = bodyStart;
    code->end = bodyStart + size;
    *bodyEnd = code->end;
    code->pool = ctx.pool;
    // Scopes are ordered with the innermost last. Code outside a function puts its current
    // timeline at the bottom, and a function defined inside another inherits that function's
    // scopes, its activation included, which is what makes closures work.
    if (ctx.topLevel)
        code->scopes.append(ScriptScope {nullptr, currentTarget(ctx)});
    code->scopes += ctx.scopes;
    code->clip = currentTarget(ctx);
    // A function nested in another belongs to the nearest timeline in its scopes and not to what
    // SetTarget has chosen for the moment.
    if (!ctx.topLevel) {
        for (auto it = ctx.scopes.crbegin(); it != ctx.scopes.crend(); ++it) {
            if (it->clip) {
                code->clip = *it->clip;
                break;
            }
        }
    }
    // The function and its prototype refer to each other. Shared pointers cannot free such a pair,
    // so it lasts until collect() or releaseAll() clears it.
    ObjectPtr function = newObject(ScriptObject::Kind::Function);
    function->code = code;
    ObjectPtr prototype = newObject();
    prototype->set(QStringLiteral("constructor"), ScriptValue(function), Qt::CaseSensitive);
    function->set(QStringLiteral("prototype"), ScriptValue(prototype), Qt::CaseSensitive);
    // An unnamed function is a value for the stack. A named one is stored as a local, and the
    // undefined result tells step() to push nothing.
    if (code->name.isEmpty())
        return ScriptValue(function);
    defineLocal(ctx, code->name, ScriptValue(function), false);
    return {};
}

// The single way into functions: a `super` object, native code or bytecode. Calling something that
// is no function gives undefined and raises no error.
ScriptValue ActionInterpreter::call(const ScriptValue &function, const ScriptValue &self,
                                    const QVector<ScriptValue> &args)
{
    // m_nextHome is an extra argument that the caller sets just before this call. It is taken and
    // emptied straight away, or a later unrelated call would inherit it and its `super` would
    // start at the wrong class.
    const ObjectPtr home = std::move(m_nextHome);
    m_nextHome.reset();
    if (!function.isObject() || !function.object()->isFunction())
        return {};
    const ObjectPtr object = function.object();
    DepthGuard guard(m_depth);
    if (m_depth > maxDepth)
        abort();
    if (object->boundThis) {
        // super(...): the superclass constructor on the same object, one class further up.
        const ScriptValue *constructor =
            object->own(QStringLiteral("__constructor__"), Qt::CaseSensitive);
        if (!constructor)
            return {};
        const ScriptValue superclass = *constructor;
        const ScriptValue boundThis = *object->boundThis;
        // The `super` object's prototype is the superclass's prototype. Made the next home, it
        // lets the superclass constructor find its own `super` one class higher. With C extending
        // B extending A, C calls B with B's prototype as home, so `super` inside B leads to A.
        m_nextHome = object->prototype;
        return call(superclass, boundThis, args);
    }
    if (object->native)
        return object->native(*this, self, args);
    if (object->code)
        return callCode(object, self, args, home);
    return {};
}

ScriptValue ActionInterpreter::callMethod(const ScriptValue &object, const QString &name,
                                          const QVector<ScriptValue> &args)
{
    ObjectPtr holder;
    const ScriptValue method = member(object, name, &holder);
    const bool isSuper = object.isObject() && object.object()->boundThis;
    m_nextHome = holder;
    return call(method, isSuper ? *object.object()->boundThis : object, args);
}

// Makes an object that stands for `super` in the running call: its prototype serves
// super.method(), its __constructor__ serves super(...), and boundThis carries the receiver. It is
// kept in the context, so repeated uses share one object.
ScriptValue ActionInterpreter::superOf(Context &ctx)
{
    if (ctx.superSuppressed)
        return {};
    if (!ctx.superValue.isUndefined())
        return ctx.superValue;
    // A function that was not called as a method has no home; the prototype of `this` then serves
    // as the starting class. If `this` is no object either, there is no `super`.
    ObjectPtr home = ctx.home;
    if (!home && ctx.thisValue.isObject())
        home = ctx.thisValue.object()->prototype;
    if (!home)
        return {};
    ObjectPtr super = newObject(ScriptObject::Kind::Function);
    super->prototype = home->prototype;
    super->boundThis = std::make_unique<ScriptValue>(ctx.thisValue);
    // Extends leaves the superclass on the subclass's prototype under __constructor__. A chain
    // built by hand lacks it, and there the `constructor` found one prototype further up is used.
    ScriptValue constructor;
    if (const ScriptValue *own = home->own(QStringLiteral("__constructor__"), Qt::CaseSensitive))
        constructor = *own;
    else if (home->prototype)
        constructor =
            findInChain(home->prototype, QStringLiteral("constructor"), ctx.thisValue, nullptr);
    super->set(QStringLiteral("__constructor__"), constructor, Qt::CaseSensitive);
    ctx.superValue = ScriptValue(super);
    return ctx.superValue;
}

// Compares the links of the prototype chain with the wanted prototype and, at each link, follows
// the interfaces recorded in __interfaces__. An interface may extend others, hence the recursion.
bool ActionInterpreter::implementsInterface(const ObjectPtr &prototype, const ObjectPtr &wanted,
                                            int depth)
{
    // Interfaces that name one another would recurse without end; past eight levels the answer is
    // no.
    if (depth > 8)
        return false;
    ObjectPtr at = prototype;
    for (int i = 0; at && i < maxChain; ++i, at = at->prototype) {
        if (at == wanted)
            return true;
        const ScriptValue *interfaces =
            at->own(QStringLiteral("__interfaces__"), Qt::CaseSensitive);
        if (!interfaces || !interfaces->isObject())
            continue;
        for (const ScriptValue &interface : interfaces->object()->elements) {
            const ScriptValue its = member(interface, QStringLiteral("prototype"));
            if (its.isObject() && implementsInterface(its.object(), wanted, depth + 1))
                return true;
        }
    }
    return false;
}

// Runs a bytecode function in a context of its own: scopes from its definition with a fresh
// activation innermost, then the implicit variables, the preloaded registers, the parameters and
// the body. Without a Return the result is undefined.
ScriptValue ActionInterpreter::callCode(const ObjectPtr &function, const ScriptValue &self,
                                        const QVector<ScriptValue> &args, const ObjectPtr &home)
{
    const FunctionCode &code = *function->code;
    Context ctx;
    ctx.code = code.code;
    // The version is that of the block that defined the function, not of the caller, so code keeps
    // its own conversion and case rules across movies.
    ctx.version = code.code->swfVersion;
    ctx.cs = ctx.version >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    ctx.pool = code.pool;
    // At least four registers, even if a DefineFunction2 record asks for fewer.
    ctx.registers.resize(code.second ? std::max(code.registerCount, 4) : 4);
    ctx.topLevel = false;
    ctx.self = code.clip;
    ctx.target = code.clip;
    // A plain call has no receiver; `this` is then the timeline the function belongs to.
    ctx.thisValue = self.isUndefined() ? ScriptValue::clip(code.clip) : self;
    ctx.activation = newObject();
    // Locals must not inherit from the object prototype. Otherwise looking up a name such as
    // toString would succeed in the activation and hide a variable of that name in an outer scope.
    ctx.activation->prototype.reset();
    // One allocation each, not one per growth step: calls are frequent.
    ctx.stack.reserve(16);
    ctx.scopes.reserve(code.scopes.size() + 1);
    ctx.scopes += code.scopes;
    ctx.scopes.append(ScriptScope {ctx.activation, std::nullopt});
    ctx.home = home;
    ctx.superSuppressed = code.second && (code.flags & 0x2000);

    const quint16 flags = code.flags;
    const bool v2 = code.second;
    // A DefineFunction2 body that suppresses `arguments` and does not preload it never sees it.
    ObjectPtr arguments;
    if (!v2 || !(flags & 0x0800) || (flags & 0x0400)) {
        arguments = newArray(args);
        arguments->set(QStringLiteral("callee"), ScriptValue(function), Qt::CaseSensitive);
    }
    if (!v2 || !(flags & 0x0800))
        ctx.activation->set(QStringLiteral("arguments"), ScriptValue(arguments), ctx.cs);
    if (!v2 || !(flags & 0x0200))
        ctx.activation->set(QStringLiteral("this"), ctx.thisValue, ctx.cs);
    if (v2) {
        // Preloaded values fill the registers from 1 upwards in a fixed order: `this`, arguments,
        // super, _root, _parent, _global. A value whose flag is clear takes no register, so with
        // just 0x0100 and 0x4000 set, `this` is in register 1 and _root in register 2. The
        // function's code relies on these numbers.
        size_t reg = 1;
        auto preload = [&](quint16 flag, const ScriptValue &value) {
            if ((flags & flag) && reg < ctx.registers.size())
                ctx.registers[reg++] = value;
        };
        const ClipPath parent =
            code.clip.isEmpty() ? code.clip : code.clip.mid(0, code.clip.size() - 1);
        preload(0x0100, ctx.thisValue);
        preload(0x0400, ScriptValue(arguments));
        // Tested outside preload() as well, because its argument is evaluated first and superOf()
        // would create an object for a function that does not want one.
        if (flags & 0x1000)
            preload(0x1000, superOf(ctx));
        preload(0x4000, ScriptValue::clip(m_host.rootOf(code.clip)));
        preload(0x8000, ClipLevels::isRoot(code.clip) ? ScriptValue() : ScriptValue::clip(parent));
        preload(0x0001, ScriptValue(m_runtime.global));
    }
    // Comes after the preloading, so a parameter assigned to the same register wins. Register 0
    // means that the parameter is a named local. Missing arguments are undefined; surplus ones can
    // be reached through `arguments` alone.
    for (qsizetype i = 0; i < code.params.size(); ++i) {
        const ScriptValue value = i < args.size() ? args[i] : ScriptValue();
        const FunctionCode::Param &param = code.params[i];
        if (v2 && param.reg > 0 && size_t(param.reg) < ctx.registers.size())
            ctx.registers[param.reg] = value;
        else
            ctx.activation->set(param.name, value, ctx.cs);
    }
    m_contexts.push_back(&ctx);
    try {
        execute(ctx, code.begin, code.end);
    } catch (...) {
        // Removes the pointer to this local context before the exception reaches a Try in the
        // calling code.
        m_contexts.pop_back();
        throw;
    }
    m_contexts.pop_back();
    return ctx.result;
}

// Creates the object, links it to the constructor's `prototype` and runs the constructor with it
// as `this`. A `prototype` that is no object is replaced by the object prototype. Constructing
// from something that is no function gives undefined.
ScriptValue ActionInterpreter::construct(const ScriptValue &constructor,
                                         const QVector<ScriptValue> &args)
{
    if (!constructor.isObject() || !constructor.object()->isFunction())
        return {};
    ObjectPtr object = newObject();
    const ScriptValue prototype = member(constructor, QStringLiteral("prototype"));
    object->prototype = prototype.isObject() ? prototype.object() : m_runtime.objectPrototype;
    object->set(QStringLiteral("__constructor__"), constructor, Qt::CaseSensitive);
    object->changeFlags(QStringLiteral("__constructor__"), ScriptObject::DontEnum, 0,
                        Qt::CaseSensitive);
    // Set directly before the call, since reading `prototype` above may run a getter, and call()
    // would use the home up there. With it, `super` in the constructor starts above the new
    // object's class.
    m_nextHome = object->prototype;
    const ScriptValue result = call(constructor, ScriptValue(object), args);
    // A native constructor may return an object of its own making. What a script constructor
    // returns is ignored and the new object is used.
    if (constructor.object()->native && result.isObject())
        return result;
    return ScriptValue(object);
}

// ---- the machine ----

namespace {

// The values of a Push record; empty when it does not read to its end.
std::vector<ActionCode::PushItem> readPush(QByteArrayView payload, int version)
{
    using Item = ActionCode::PushItem;
    // Values are decoded once and can then be reused by later runs of the same action. Type 3 is
    // undefined, which a new item holds already.
    std::vector<Item> items;
    SwfStream in(payload);
    while (in.ok() && !in.atEnd()) {
        Item item;
        const quint8 type = in.readU8();
        switch (type) {
        case 0:
            item.value = in.readString(version);
            break;
        case 1:
            item.value = double(in.readFloat());
            break;
        case 2:
            item.value = ScriptValue::null();
            break;
        case 3:
            break;
        // Registers and pool entries are kept as indices, because their contents may differ the
        // next time the action runs.
        case 4:
            item.kind = Item::Kind::Register;
            item.index = in.readU8();
            break;
        case 5:
            item.value = in.readU8() != 0;
            break;
        case 6:
            item.value = in.readDouble();
            break;
        case 7:
            item.value = double(in.readS32());
            break;
        case 8:
        case 9:
            item.kind = Item::Kind::Pool;
            item.index = type == 8 ? in.readU8() : in.readU16();
            break;
        default:
            // The size of an unknown type is not known, so nothing after it can be found. The
            // items read so far are dropped too, and step() ends the script rather than run it
            // with operands missing.
            return {}; // the rest of the record cannot be read
        }
        items.push_back(std::move(item));
    }
    if (!in.ok())
        return {};
    return items;
}

} // namespace

// Runs the actions from begin up to end. Function bodies, try parts and `with` bodies are nested
// calls with a narrower range. A Return sets ctx.finished, which ends the loops of this context at
// all levels.
void ActionInterpreter::execute(Context &ctx, qsizetype begin, qsizetype end)
{
    qsizetype pc = begin;
    while (pc < end && !ctx.finished)
        step(ctx, pc, end);
}

// Decodes and runs one action. pc is moved behind the action before its work begins, so an
// ordinary action need not care about it, while branches and actions with bodies overwrite it.
void ActionInterpreter::step(Context &ctx, qsizetype &pc, qsizetype end)
{
    // Reading the clock for each action would be slow, so the time is checked once in 1024 steps,
    // while the step count is checked throughout. A single long native call is noticed after it
    // returns.
    if (++m_steps > maxSteps || ((m_steps & 1023) == 0 && m_clock.elapsed() > maxMilliseconds))
        abort();
    const QByteArray &bytes = ctx.code->bytes;
    const quint8 op = quint8(bytes[pc]);
    const qsizetype at = pc;
    qsizetype next = pc + 1;
    QByteArrayView payload;
    if (op >= 0x80) {
        if (pc + 3 > end)
            abort();
        const qsizetype length = quint8(bytes[pc + 1]) | (quint8(bytes[pc + 2]) << 8);
        next = pc + 3 + length;
        if (next > end)
            abort();
        payload = QByteArrayView(bytes).sliced(pc + 3, length);
    }
    pc = next;
    const int v = ctx.version;
    // Before SWF 5 there were no booleans: comparisons push 1 or 0, which matters when the result
    // is shown as text.
    auto flag = [v](bool value) { return v < 5 ? ScriptValue(value ? 1 : 0) : ScriptValue(value); };
    auto num = [&](const ScriptValue &value) { return toNumber(value, v); };
    auto text = [&](const ScriptValue &value) { return toString(value); };
    auto truth = [&](const ScriptValue &value) { return toBoolean(value); };
    auto same = [](ScriptValue operand) { return operand; };
    // Offsets count from the action after the branch. A five-byte Jump at 10 with offset -5 has 15
    // as its next action and leads back to 10, to itself.
    auto jump = [&](qint16 offset) {
        const qsizetype to = next + offset;
        if (to < 0 || to > end || !ctx.code->boundary[to])
            abort(); // outside its block, or inside an action
        pc = to;
    };
    auto target = [&]() { return ctx.target; };
    SwfStream in(payload);
    switch (op) {
    case 0x00:
        ctx.finished = true;
        break;
    case 0x04: // NextFrame
        if (auto clip = target())
            m_host.gotoFrame(*clip, m_host.currentFrame(*clip) + 1, false);
        break;
    case 0x05: // PreviousFrame
        if (auto clip = target())
            m_host.gotoFrame(*clip, std::max(0, m_host.currentFrame(*clip) - 1), false);
        break;
    case 0x06:
        if (auto clip = target())
            m_host.play(*clip);
        break;
    case 0x07:
        if (auto clip = target())
            m_host.stop(*clip);
        break;
    case 0x09: { // StopSounds
        ScriptSoundRequest request;
        request.action = ScriptSoundRequest::Action::StopAll;
        m_host.requestSound(request);
        break;
    }
    case 0x08: // ToggleQuality
        break;
    case 0x28: // EndDrag
        if (ClipDisplay *display = m_host.clipDisplay())
            display->stopDrag();
        break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D: {
        // b is the left operand, the one pushed first: pushing 7 and then 2 subtracts to 5.
        // Division by zero gives the text #ERROR# before SWF 5 and infinity or NaN afterwards.
        const auto [b, a] = popOperands(ctx, num);
        if (op == 0x0A)
            push(ctx, b + a);
        else if (op == 0x0B)
            push(ctx, b - a);
        else if (op == 0x0C)
            push(ctx, b * a);
        else if (a == 0 && v < 5)
            push(ctx, QStringLiteral("#ERROR#"));
        else
            push(ctx, b / a);
        break;
    }
    case 0x0E: {
        const auto [b, a] = popOperands(ctx, num);
        push(ctx, flag(b == a));
        break;
    }
    case 0x0F: {
        const auto [b, a] = popOperands(ctx, num);
        push(ctx, flag(b < a));
        break;
    }
    case 0x10:
    case 0x11: {
        const auto [b, a] = popOperands(ctx, truth);
        push(ctx, flag(op == 0x10 ? (a && b) : (a || b)));
        break;
    }
    case 0x12:
        push(ctx, flag(!toBoolean(pop(ctx))));
        break;
    case 0x13: {
        const auto [b, a] = popOperands(ctx, text);
        push(ctx, flag(a == b));
        break;
    }
    case 0x14:
    case 0x31:
        push(ctx, double(toString(pop(ctx)).size()));
        break;
    case 0x15:
    case 0x35: { // StringExtract: count, index (from 1), string
        const double count = num(pop(ctx));
        const double index = num(pop(ctx));
        const QString text = toString(pop(ctx));
        // Positions count from 1, so index 2 and count 3 take "ell" from "hello". An index below 1
        // or not finite means the first character. A negative or non-finite count becomes -1,
        // which makes mid() take the rest of the string.
        const qsizetype from =
            std::isfinite(index) ? qsizetype(std::clamp(index, 1.0, 1e9)) - 1 : 0;
        const qsizetype length =
            (std::isfinite(count) && count >= 0) ? qsizetype(std::min(count, 1e9)) : -1;
        push(ctx, text.mid(from, length));
        break;
    }
    case 0x17:
        pop(ctx);
        break;
    case 0x18: {
        const double value = num(pop(ctx));
        // Cuts towards zero, so -2.7 gives -2. NaN becomes 0, while infinity is kept.
        push(ctx, std::isfinite(value) ? std::trunc(value) : (std::isnan(value) ? 0.0 : value));
        break;
    }
    case 0x1C: {
        const ScriptValue name = pop(ctx);
        push(ctx, getVariable(ctx, toString(name)));
        break;
    }
    case 0x1D: {
        const ScriptValue value = pop(ctx);
        setVariable(ctx, toString(pop(ctx)), value);
        break;
    }
    // An empty string returns to the block's own timeline. Other paths are resolved from the
    // current target, unlike SetTarget, which starts from the block's own timeline. If nothing is
    // found, ctx.target is empty and timeline actions have no effect until the target is set
    // again.
    case 0x20: { // SetTarget2
        const ScriptValue to = pop(ctx);
        if (to.isString() && to.string().isEmpty())
            ctx.target = ctx.self;
        else
            ctx.target = resolveTarget(ctx, to);
        break;
    }
    case 0x21: {
        const auto [b, a] = popOperands(ctx, text);
        push(ctx, checkedString(b + a));
        break;
    }
    case 0x22: { // GetProperty
        // Limited before it becomes an int, since the number comes from the script and may be out
        // of range. What falls outside 0 to 21 gives undefined, though the path is still popped.
        const int index = int(ScriptConvert::bounded(num(pop(ctx)), -1, 1000));
        const std::optional<ClipPath> clip = resolveTarget(ctx, pop(ctx));
        push(ctx,
             clip && index >= 0 && index <= 21 ? m_host.property(*clip, index) : ScriptValue());
        break;
    }
    case 0x23: { // SetProperty
        const ScriptValue value = pop(ctx);
        const double index = num(pop(ctx));
        const std::optional<ClipPath> clip = resolveTarget(ctx, pop(ctx));
        if (clip && index >= 0 && index <= 21)
            m_host.setProperty(*clip, int(index), value);
        break;
    }
    case 0x24: { // CloneSprite
        const double depth = std::trunc(num(pop(ctx)));
        const QString name = toString(pop(ctx));
        const std::optional<ClipPath> source = resolveTarget(ctx, pop(ctx));
        // The copy is made if the host has a display, the source resolves to a clip other than the
        // empty path, and the depth lies in the allowed range. Otherwise the action has taken its
        // three operands and does nothing.
        ClipDisplay *display = m_host.clipDisplay();
        if (display && source && !source->isEmpty() && depth >= ClipDisplay::lowestDepth &&
            depth <= ClipDisplay::highestDepth)
            display->duplicate(*source, name, int(depth));
        break;
    }
    case 0x25: { // RemoveSprite
        const std::optional<ClipPath> clip = resolveTarget(ctx, pop(ctx));
        if (ClipDisplay *display = m_host.clipDisplay(); display && clip)
            display->remove(*clip);
        break;
    }
    case 0x26: {
        const ScriptValue value = pop(ctx);
        // Undefined is traced as that word in every version; toString() would print an empty line
        // up to SWF 6.
        m_host.trace(value.isUndefined() ? QStringLiteral("undefined") : toString(value));
        break;
    }
    // From the top of the stack: the clip, whether to centre it on the pointer, whether limits
    // follow, and then the four limits. These are popped even if one of them is unusable, so the
    // stack stays in order for the next action.
    case 0x27: { // StartDrag
        const std::optional<ClipPath> clip = resolveTarget(ctx, pop(ctx));
        const bool lockCenter = toBoolean(pop(ctx));
        std::optional<QRectF> limits;
        if (toBoolean(pop(ctx))) {
            double edges[4]; // bottom, right, top, left
            for (double &edge : edges)
                edge = num(pop(ctx));
            if (std::all_of(std::begin(edges), std::end(edges),
                            [](double v) { return std::isfinite(v); })) {
                // Scripts give pixels and the display works in twips, 20 to a pixel, so 10 becomes
                // 200. The clamp keeps extreme limits within a usable range. If one edge is not
                // finite, the drag has no limits at all.
                const auto twips = [](double v) { return std::clamp(v, -1e7, 1e7) * 20; };
                limits = QRectF(QPointF(twips(edges[3]), twips(edges[2])),
                                QPointF(twips(edges[1]), twips(edges[0])));
            }
        }
        if (ClipDisplay *display = m_host.clipDisplay(); display && clip)
            display->startDrag(*clip, lockCenter, limits);
        break;
    }
    case 0x29:
    case 0x68: {
        const auto [b, a] = popOperands(ctx, text);
        push(ctx, flag(op == 0x29 ? b < a : b > a));
        break;
    }
    // The value travels as a C++ exception through nested execute() calls and function calls to
    // the nearest Try, or to the entry point, where it ends the block.
    case 0x2A:
        throw Thrown {pop(ctx)};
    case 0x2B: { // CastOp
        const ScriptValue object = pop(ctx);
        const ScriptValue constructor = pop(ctx);
        push(ctx, instanceOf(object, constructor) ? object : ScriptValue::null());
        break;
    }
    // The list is kept on the class's prototype, where implementsInterface() looks for it, and is
    // hidden from for..in. A constructor without a prototype object is left as it is.
    case 0x2C: { // ImplementsOp: instanceof and CastOp then accept the interfaces
        const ScriptValue constructor = pop(ctx);
        const QVector<ScriptValue> interfaces = popArgs(ctx);
        const ScriptValue prototype = member(constructor, QStringLiteral("prototype"));
        if (!prototype.isObject())
            break;
        prototype.object()->set(QStringLiteral("__interfaces__"), ScriptValue(newArray(interfaces)),
                                Qt::CaseSensitive);
        prototype.object()->changeFlags(QStringLiteral("__interfaces__"), ScriptObject::DontEnum, 0,
                                        Qt::CaseSensitive);
        break;
    }
    case 0x30: {
        const double max = num(pop(ctx));
        // The result is below the bound: 3 gives 0, 1 or 2. A bound under 1 or NaN gives 0,
        // because there is nothing to draw from.
        const quint32 bound = max >= 1 ? quint32(std::min(max, 2147483647.0)) : 0;
        push(ctx, bound ? double(QRandomGenerator::global()->bounded(bound)) : 0.0);
        break;
    }
    case 0x32:
    case 0x36: {
        const QString text = toString(pop(ctx));
        push(ctx, text.isEmpty() ? 0.0 : double(text.at(0).unicode()));
        break;
    }
    case 0x33:
    case 0x37: {
        const double code = num(pop(ctx));
        // Just the low 16 bits count, so 65601 gives "A" like 65. A value that is not finite gives
        // the character 0.
        push(ctx, QString(QChar(char16_t(std::isfinite(code) ? qint64(code) & 0xffff : 0))));
        break;
    }
    case 0x34:
        push(ctx, double(m_host.elapsedMs()));
        break;
    case 0x3A: { // Delete
        const QString name = toString(pop(ctx));
        const ScriptValue object = pop(ctx);
        bool removed = false;
        qsizetype index = 0;
        if (object.isObject() && object.object()->isArray() && arrayIndex(name, &index)) {
            // An element leaves a hole; the length stays.
            std::vector<ScriptValue> &elements = object.object()->elements;
            removed = index < qsizetype(elements.size());
            if (removed)
                elements[index] = ScriptValue();
        } else if (object.isObject())
            removed = object.object()->remove(name, ctx.cs);
        else if (object.isClip())
            if (const ObjectPtr variables = m_host.variables(object.clipPath()))
                removed = variables->remove(name, ctx.cs);
        push(ctx, removed);
        break;
    }
    // Deletes by bare name. Object scopes are tried from the innermost outwards, and then the
    // variables of the current target. The result tells whether something was removed.
    case 0x3B: { // Delete2
        const QString name = toString(pop(ctx));
        bool removed = false;
        for (auto it = ctx.scopes.crbegin(); it != ctx.scopes.crend() && !removed; ++it) {
            if (it->object)
                removed = it->object->remove(name, ctx.cs);
        }
        if (!removed)
            if (const ObjectPtr variables = m_host.variables(currentTarget(ctx)))
                removed = variables->remove(name, ctx.cs);
        push(ctx, removed);
        break;
    }
    case 0x3C: {
        const ScriptValue value = pop(ctx);
        defineLocal(ctx, toString(pop(ctx)), value, false);
        break;
    }
    case 0x41:
        defineLocal(ctx, toString(pop(ctx)), ScriptValue(), true);
        break;
    // The name may be a path like those getVariable() reads. Even for "a.f" the function gets no
    // receiver, so callCode() uses its own timeline as `this`; a method call with a receiver is
    // CallMethod.
    case 0x3D: { // CallFunction
        const QString name = toString(pop(ctx));
        const QVector<ScriptValue> args = popArgs(ctx);
        const ScriptValue function = getVariable(ctx, name);
        push(ctx, call(function, ScriptValue(), args));
        break;
    }
    case 0x3E:
        ctx.result = pop(ctx);
        ctx.finished = true;
        break;
    case 0x3F: {
        const auto [b, a] = popOperands(ctx, num);
        // The sign follows the left operand: -7 modulo 3 is -1. Modulo zero is NaN.
        push(ctx, std::fmod(b, a));
        break;
    }
    case 0x40: { // NewObject
        const QString name = toString(pop(ctx));
        const QVector<ScriptValue> args = popArgs(ctx);
        push(ctx, construct(getVariable(ctx, name), args));
        break;
    }
    case 0x42: // InitArray
        push(ctx, ScriptValue(newArray(popArgs(ctx))));
        break;
    case 0x43: { // InitObject
        const double count = num(pop(ctx));
        ObjectPtr object = newObject();
        // Walked backwards below, so the properties are set in the order they were written, and of
        // two with the same name the later one wins. The count is limited by maxStack and by what
        // is on the stack.
        QVector<std::pair<QString, ScriptValue>> pairs; // the last written is popped first
        for (qsizetype i = 0; i < ScriptConvert::bounded(count, 0, maxStack) && !ctx.stack.empty();
             ++i) {
            ScriptValue value = pop(ctx);
            pairs.append({toString(pop(ctx)), std::move(value)});
        }
        for (auto it = pairs.crbegin(); it != pairs.crend(); ++it)
            object->set(it->first, it->second, ctx.cs);
        push(ctx, ScriptValue(object));
        break;
    }
    case 0x44:
        push(ctx, typeOf(pop(ctx)));
        break;
    case 0x45: {
        const ScriptValue value = pop(ctx);
        push(ctx,
             value.isClip() && m_host.clipExists(value.clipPath())
                 ? ScriptValue(clipDotPath(value.clipPath()))
                 : ScriptValue());
        break;
    }
    case 0x46: // Enumerate
        enumerate(ctx, getVariable(ctx, toString(pop(ctx))));
        break;
    case 0x55:
        enumerate(ctx, pop(ctx));
        break;
    case 0x47: { // Add2
        // Both operands become primitives before it is decided whether to add or to join. If one
        // is a string they are joined, left operand first: "1" and 2 give "12", while 1 and 2 give
        // 3. Objects whose internal part prefers text are converted with toString ahead of
        // valueOf.
        auto primitive = [this](const ScriptValue &value) {
            const bool text = value.isObject() && value.object()->internal &&
                value.object()->internal->prefersText();
            return toPrimitive(value, text);
        };
        const ScriptValue a = primitive(pop(ctx));
        const ScriptValue b = primitive(pop(ctx));
        if (a.isString() || b.isString())
            push(ctx, checkedString(toString(b) + toString(a)));
        else
            push(ctx, num(b) + num(a));
        break;
    }
    case 0x48: {
        const auto [b, a] = popOperands(ctx, same);
        push(ctx, lessThan(b, a));
        break;
    }
    // Greater-than is less-than with the operands exchanged, and so it too gives undefined when a
    // side is not a number.
    case 0x67: {
        const auto [b, a] = popOperands(ctx, same);
        push(ctx, lessThan(a, b));
        break;
    }
    case 0x49: {
        const auto [b, a] = popOperands(ctx, same);
        push(ctx, abstractEquals(b, a));
        break;
    }
    case 0x66: {
        const auto [b, a] = popOperands(ctx, same);
        // Numbers are compared with == here, so NaN is not even strictly equal to itself. No
        // conversion takes place: 1 and "1" differ.
        push(ctx, a.isNumber() && b.isNumber() ? a.number() == b.number() : a.strictlyEquals(b));
        break;
    }
    case 0x4A:
        push(ctx, num(pop(ctx)));
        break;
    case 0x4B:
        push(ctx, toString(pop(ctx)));
        break;
    case 0x4C: {
        const ScriptValue top = pop(ctx);
        push(ctx, top);
        push(ctx, top);
        break;
    }
    case 0x4D: {
        const auto [b, a] = popOperands(ctx, same);
        push(ctx, a);
        push(ctx, b);
        break;
    }
    case 0x4E: {
        const QString name = toString(pop(ctx));
        push(ctx, member(pop(ctx), name));
        break;
    }
    case 0x4F: {
        const ScriptValue value = pop(ctx);
        const QString name = toString(pop(ctx));
        setMember(pop(ctx), name, value);
        break;
    }
    case 0x50:
        push(ctx, num(pop(ctx)) + 1);
        break;
    case 0x51:
        push(ctx, num(pop(ctx)) - 1);
        break;
    case 0x52: { // CallMethod
        const ScriptValue name = pop(ctx);
        const ScriptValue object = pop(ctx);
        const QVector<ScriptValue> args = popArgs(ctx);
        // Undefined is tested before converting, as from SWF 7 toString() would turn it into the
        // name "undefined". Without a name the object itself is the function to call, and it gets
        // no receiver.
        const QString method = name.isUndefined() ? QString() : toString(name);
        if (method.isEmpty())
            push(ctx, call(object, ScriptValue(), args));
        else
            push(ctx, callMethod(object, method, args));
        break;
    }
    case 0x53: { // NewMethod
        const ScriptValue name = pop(ctx);
        const ScriptValue object = pop(ctx);
        const QVector<ScriptValue> args = popArgs(ctx);
        const QString method = name.isUndefined() ? QString() : toString(name);
        push(ctx, construct(method.isEmpty() ? object : member(object, method), args));
        break;
    }
    case 0x54: {
        const ScriptValue constructor = pop(ctx);
        const ScriptValue object = pop(ctx);
        push(ctx, instanceOf(object, constructor));
        break;
    }
    case 0x60:
    case 0x61:
    case 0x62: {
        const qint32 a = qint32(ScriptConvert::toInt32(num(pop(ctx))));
        const qint32 b = qint32(ScriptConvert::toInt32(num(pop(ctx))));
        push(ctx, double(op == 0x60 ? (b & a) : op == 0x61 ? (b | a) : (b ^ a)));
        break;
    }
    case 0x63:
    case 0x64:
    case 0x65: {
        // Five bits of the count are used, so shifting by 33 shifts by 1. The left shift is done
        // unsigned to avoid signed overflow. The last form fills with zeros: -1 shifted right by
        // 28 gives 15, whereas the signed shift leaves -1.
        const int count = int(ScriptConvert::toInt32(num(pop(ctx)))) & 31;
        const qint32 value = qint32(ScriptConvert::toInt32(num(pop(ctx))));
        if (op == 0x63)
            push(ctx, double(qint32(quint32(value) << count)));
        else if (op == 0x64)
            push(ctx, double(value >> count));
        else
            push(ctx, double(quint32(value) >> count));
        break;
    }
    // Gives the subclass a new prototype that inherits from the superclass's. It replaces the old
    // one, so methods put on the prototype earlier are no longer inherited. __constructor__ on it
    // is what superOf() later reads to make super(...) work.
    case 0x69: { // Extends
        const ScriptValue superclass = pop(ctx);
        const ScriptValue subclass = pop(ctx);
        if (!superclass.isObject() || !subclass.isObject())
            break;
        ObjectPtr prototype = newObject();
        const ScriptValue base = member(superclass, QStringLiteral("prototype"));
        prototype->prototype = base.isObject() ? base.object() : nullptr;
        prototype->set(QStringLiteral("__constructor__"), superclass, Qt::CaseSensitive);
        subclass.object()->set(QStringLiteral("prototype"), ScriptValue(prototype),
                               Qt::CaseSensitive);
        break;
    }
    case 0x81: { // GotoFrame
        // This number is already zero-based and goes to the host unchanged, unlike the frame
        // values of GotoFrame2, from which one is subtracted. The clip does not play on from
        // there.
        const int frame = in.readU16();
        if (auto clip = target(); clip && in.ok())
            m_host.gotoFrame(*clip, frame, false);
        break;
    }
    // ScriptLoading is asked first, as the same action also loads movies and data. What it does
    // not take goes to getUrl() as a web page.
    case 0x83: { // GetURL
        const QString url = in.readString(v);
        const QString window = in.readString(v);
        if (!ScriptLoading::request(*this, url, window, 0, currentTarget(ctx)))
            getUrl(url, window);
        break;
    }
    // The window lies on top of the stack with the address below it. A request that ScriptLoading
    // does not take is opened as a page if the flag bits 0x03 and 0xC0 are clear; otherwise
    // nothing happens.
    case 0x9A: { // GetURL2
        const quint8 flags = in.readU8();
        const QString window = toString(pop(ctx));
        const QString url = toString(pop(ctx));
        if (ScriptLoading::request(*this, url, window, flags, currentTarget(ctx)))
            break;
        if (!(flags & 0x03) && !(flags & 0xC0))
            getUrl(url, window);
        break;
    }
    // Copies the top of the stack and leaves it there, so the value can be stored and used on. An
    // empty stack stores undefined, and a register that does not exist is ignored.
    case 0x87: { // StoreRegister
        const quint8 reg = in.readU8();
        if (in.ok() && reg < ctx.registers.size())
            ctx.registers[reg] = ctx.stack.empty() ? ScriptValue() : ctx.stack.back();
        break;
    }
    // Builds a new list instead of changing the present one, because functions defined earlier
    // still share that one.
    case 0x88: { // ConstantPool
        const int count = in.readU16();
        auto pool = std::make_shared<QStringList>();
        for (int i = 0; i < count && in.ok(); ++i)
            pool->append(in.readString(v));
        ctx.pool = pool;
        break;
    }
    // Frames the timeline has count as loaded, so the following actions run as usual. They are
    // skipped if the number lies past the last frame. The second form takes the frame from the
    // stack, counted from 1 or as a label.
    case 0x8A: // WaitForFrame
    case 0x8D: { // WaitForFrame2
        int frame = 0;
        if (op == 0x8A) {
            frame = in.readU16();
        } else {
            const ScriptValue which = pop(ctx);
            frame = which.isString() && ctx.target
                ? m_host.frameOfLabel(*ctx.target, which.string())
                : int(ScriptConvert::bounded(num(which), 0, 1 << 30)) - 1;
        }
        const int skip = in.readU8();
        if (!ctx.target || frame < m_host.frameCount(*ctx.target))
            break; // loaded
        // The skip is a number of actions and not of bytes, so their headers have to be read one
        // by one to find where they end.
        for (int i = 0; i < skip && pc < end; ++i) {
            const quint8 skipped = quint8(bytes[pc]);
            if (skipped < 0x80) {
                ++pc;
            } else {
                if (pc + 3 > end)
                    abort();
                pc += 3 + (quint8(bytes[pc + 1]) | (quint8(bytes[pc + 2]) << 8));
            }
        }
        if (pc > end)
            abort();
        break;
    }
    case 0x8B: { // SetTarget
        const QString path = in.readString(v);
        if (path.trimmed().isEmpty())
            ctx.target = ctx.self;
        else {
            ctx.target = ctx.self; // relative to the block's own timeline
            ctx.target = resolveTarget(ctx, path);
        }
        break;
    }
    case 0x8C: { // GoToLabel
        const QString label = in.readString(v);
        if (auto clip = target(); clip && in.ok())
            m_host.gotoLabel(*clip, label, false);
        break;
    }
    // The body lies right behind the record. pc moves past it, or the block would run the body as
    // its own code. A body that reaches beyond the enclosing range, such as a `with` block, is
    // refused.
    case 0x8E: // DefineFunction2
    case 0x9B: { // DefineFunction
        qsizetype bodyEnd = next;
        const ScriptValue function = defineFunction(ctx, payload, next, op == 0x8E, &bodyEnd);
        if (bodyEnd > end)
            abort();
        pc = bodyEnd;
        if (!function.isUndefined())
            push(ctx, function);
        break;
    }
    // The try, catch and finally parts follow the record one after the other. Flag 0x01 means
    // there is a catch and 0x02 a finally; a size whose flag is clear is not counted. With the
    // next action at 20 and sizes 30, 10 and 5, the parts end at 50, 60 and 65.
    case 0x8F: { // Try
        const quint8 flags = in.readU8();
        const qsizetype trySize = in.readU16();
        const qsizetype catchSize = in.readU16();
        const qsizetype finallySize = in.readU16();
        const bool inRegister = flags & 0x04;
        QString catchName;
        int catchRegister = -1;
        if (inRegister)
            catchRegister = in.readU8();
        else
            catchName = in.readString(v);
        const qsizetype tryEnd = next + trySize;
        const qsizetype catchEnd = tryEnd + ((flags & 0x01) ? catchSize : 0);
        const qsizetype finallyEnd = catchEnd + ((flags & 0x02) ? finallySize : 0);
        // The sizes cannot be negative, so once finallyEnd is known to fit, the other two fit as
        // well and the boundary lookups stay in range.
        if (!in.ok() || finallyEnd > end || !ctx.code->boundary[tryEnd] ||
            !ctx.code->boundary[catchEnd] || !ctx.code->boundary[finallyEnd])
            abort();
        // An exception can leave half-used operands behind. They are cut off before the catch part
        // runs; the smaller size is taken since the try part may also have popped below its
        // starting depth.
        const size_t stackDepth = ctx.stack.size();
        std::optional<Thrown> pending;
        try {
            execute(ctx, next, tryEnd);
        } catch (const Thrown &thrown) {
            ctx.stack.resize(std::min(stackDepth, ctx.stack.size()));
            if (flags & 0x01) {
                if (inRegister) {
                    if (size_t(catchRegister) < ctx.registers.size())
                        ctx.registers[catchRegister] = thrown.value;
                } else if (ctx.activation) {
                    ctx.activation->set(catchName, thrown.value, ctx.cs);
                } else {
                    setVariable(ctx, catchName, thrown.value);
                }
                // A throw inside the catch part must wait until the finally part has run, so it is
                // held in `pending` and thrown again at the end.
                try {
                    execute(ctx, tryEnd, catchEnd);
                } catch (const Thrown &again) {
                    pending = again;
                }
            } else {
                pending = thrown;
            }
        }
        if (flags & 0x02) {
            // If the try or catch part returned, finished is already set and execute() would skip
            // the finally part. It is cleared for the run and then restored together with the
            // result, unless the finally part returns for itself.
            const bool finished = ctx.finished;
            const ScriptValue result = ctx.result;
            ctx.finished = false;
            execute(ctx, catchEnd, finallyEnd);
            if (!ctx.finished) {
                ctx.finished = finished;
                ctx.result = result;
            } else {
                pending.reset(); // a return in finally wins
            }
        }
        if (pending)
            throw *pending;
        pc = finallyEnd;
        break;
    }
    // Runs its body with one more scope, so bare names are looked up in the object first. A value
    // that is neither an object nor a clip adds no scope, but the body still runs.
    case 0x94: { // With
        const qsizetype size = in.readU16();
        const qsizetype bodyEnd = next + size;
        if (!in.ok() || bodyEnd > end || !ctx.code->boundary[bodyEnd])
            abort();
        const ScriptValue object = pop(ctx);
        const bool scoped = object.isObject() || object.isClip();
        if (scoped) {
            if (ctx.scopes.size() >= maxDepth)
                abort();
            ctx.scopes.append(object.isObject() ? ScriptScope {object.object(), std::nullopt}
                                                : ScriptScope {nullptr, object.clipPath()});
        }
        // Taken after the scope was added, so cutting back to one less removes exactly that scope.
        // It is needed on an exception as well, because a Try around the `with` goes on in the
        // same context.
        const qsizetype scopes = ctx.scopes.size();
        try {
            execute(ctx, next, bodyEnd);
        } catch (...) {
            if (scoped)
                ctx.scopes.resize(scopes - 1);
            throw;
        }
        if (scoped)
            ctx.scopes.resize(scopes - 1);
        pc = bodyEnd;
        break;
    }
    // Decoded records are kept in the shared ActionCode under the action's offset, so loops and
    // repeated function calls do not parse them again.
    case 0x96: { // Push
        const ActionCode &code = *ctx.code;
        std::vector<ActionCode::PushItem> uncached;
        const std::vector<ActionCode::PushItem> *items = nullptr;
        if (const auto cached = code.pushes.find(at); cached != code.pushes.end()) {
            items = &cached->second;
        } else {
            uncached = readPush(payload, v);
            // Decoded items take more room than their bytes, so the cache is limited by block
            // size: 400 bytes allow 164 items. Records beyond that are decoded anew each time,
            // with the same result.
            if (code.pushedItems + qsizetype(uncached.size()) <= code.bytes.size() / 4 + 64) {
                code.pushedItems += qsizetype(uncached.size());
                items = &code.pushes.emplace(at, std::move(uncached)).first->second;
            } else {
                items = &uncached;
            }
        }
        if (items->empty())
            abort(); // the record cannot be read
        for (const ActionCode::PushItem &item : *items) {
            switch (item.kind) {
            case ActionCode::PushItem::Kind::Value:
                push(ctx, item.value);
                break;
            case ActionCode::PushItem::Kind::Register:
                // A register or pool index out of range pushes undefined. The number of values on
                // the stack thus stays as the following actions expect.
                push(ctx,
                     size_t(item.index) < ctx.registers.size() ? ctx.registers[item.index]
                                                               : ScriptValue());
                break;
            case ActionCode::PushItem::Kind::Pool:
                push(ctx,
                     item.index < ctx.pool->size() ? ScriptValue(ctx.pool->at(item.index))
                                                   : ScriptValue());
                break;
            }
        }
        break;
    }
    case 0x99: {
        const qint16 offset = in.readS16();
        if (!in.ok())
            abort();
        jump(offset);
        break;
    }
    // The offset is read and checked before the condition is popped. The condition follows
    // toBoolean(), so the string "0" branches from SWF 7 on and does not before.
    case 0x9D: {
        const qint16 offset = in.readS16();
        if (!in.ok())
            abort();
        if (toBoolean(pop(ctx)))
            jump(offset);
        break;
    }
    case 0x9E: // Call
        callFrame(ctx, pop(ctx));
        break;
    // Flag 0x01 makes the clip play on from the new frame. Flag 0x02 says that a bias follows, to
    // be added to the frame number.
    case 0x9F: { // GotoFrame2
        const quint8 flags = in.readU8();
        const int bias = (flags & 0x02) ? in.readU16() : 0;
        gotoFrameValue(ctx, pop(ctx), flags & 0x01, bias);
        break;
    }
    default:
        break; // unknown: skipped by its length
    }
}
