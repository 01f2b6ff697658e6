#pragma once

#include "movie/script/ActionBlock.h"
#include "movie/script/ScriptHost.h"
#include "movie/script/ScriptInput.h"
#include "movie/script/ScriptTimers.h"
#include "movie/script/ScriptValue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// A block's bytes with the offsets where its actions start (jumps may land only there).
struct ActionCode
{
    QByteArray bytes;
    int swfVersion = 0;
    std::vector<bool> boundary; // size bytes + 1

    // One value of a Push record, read once: loops push the same texts over and over.
    struct PushItem
    {
        enum class Kind : quint8 { Value, Register, Pool };
        Kind kind = Kind::Value;
        int index = 0; // register or constant number
        ScriptValue value;
    };
    // By the offset of their record; empty when the record does not read. At most about one
    // value per four bytes of code is kept, so the cache stays near the code's own size.
    mutable std::unordered_map<qsizetype, std::vector<PushItem>> pushes;
    mutable qsizetype pushedItems = 0;

    static std::shared_ptr<const ActionCode> scan(const ActionBlock &block);
};

// One link of a scope chain: an object (locals, a with-object) or a clip's timeline.
struct ScriptScope
{
    ObjectPtr object;
    std::optional<ClipPath> clip;
};

struct FunctionCode
{
    struct Param
    {
        QString name;
        int reg = 0; // DefineFunction2: > 0 puts the argument in this register
    };
    std::shared_ptr<const ActionCode> code;
    qsizetype begin = 0;
    qsizetype end = 0;
    QString name;
    QVector<Param> params;
    bool second = false; // DefineFunction2
    int registerCount = 0;
    quint16 flags = 0;
    std::shared_ptr<const QStringList> pool;
    QVector<ScriptScope> scopes; // captured at definition, innermost last
    ClipPath clip; // the timeline it was defined on
};

// What every script of one movie shares: _global and the built-in prototypes.
struct ScriptRuntime
{
    ScriptRuntime();
    ~ScriptRuntime();

    ObjectPtr global;
    ObjectPtr objectPrototype;
    ObjectPtr functionPrototype;
    ObjectPtr arrayPrototype;
    ObjectPtr stringPrototype;
    ObjectPtr numberPrototype;
    ObjectPtr booleanPrototype;
    ObjectPtr clipPrototype;
    std::unique_ptr<ScriptInputState> input; // what Key and Mouse know
    // Built-in objects beyond the prototypes above (Date, Sound, ...): released with the runtime.
    std::vector<ObjectPtr> builtins;

    // Object.registerClass: the export name of a library symbol to its class (a constructor),
    // for the clips attachMovie makes. Export names are case-sensitive.
    ObjectPtr registeredClass(const QString &exportName) const
    {
        return m_registeredClasses.value(exportName);
    }
    void registerClass(const QString &exportName, ObjectPtr constructor);
    // setInterval and setTimeout.
    ScriptTimers timers;
    // Sound objects whose last start has not ended yet, for their onSoundComplete.
    std::vector<ObjectPtr> soundsPlaying;

    // Objects made by scripts, for the collector.
    void adopt(const ObjectPtr &object);
    qsizetype adoptedCount() const { return qsizetype(m_adopted.size()); }
    // Every live object scripts made, and _global.
    void forEachObject(const std::function<void(ScriptObject &)> &visit);
    // Clears the objects `roots` (and the built-ins) do not reach, which frees them even when
    // they refer to each other. Only between script runs: a running script's stack is no root.
    void collect(const std::vector<ObjectPtr> &roots);
    // Clears every adopted object (the movie is closed).
    void releaseAll();

private:
    std::vector<std::weak_ptr<ScriptObject>> m_adopted;
    QHash<QString, ObjectPtr> m_registeredClasses;
};

// Runs action bytecode of SWF 4 to 7. A block that misbehaves (bad jump, runaway loop or
// recursion, stack or string without bound) ends there; the movie plays on.
class ActionInterpreter
{
public:
    ActionInterpreter(ScriptRuntime &runtime, ScriptHost &host);

    // Runs a block with `self` as its timeline and first target.
    void run(const ActionBlock &block, const ClipPath &self);
    // Calls the clip's handler property `name` (onEnterFrame, ...) with the clip as `this`;
    // false when it has none.
    bool runHandler(const ClipPath &clip, const QString &name, int swfVersion,
                    const QVector<ScriptValue> &args = {});
    // Calls the method `name` of an object or a clip (a listener); false when it has none.
    bool runMethod(const ScriptValue &object, const QString &name, const QVector<ScriptValue> &args,
                   int swfVersion);
    // Calls a function value with `self` as `this` (a handler of a clip already gone).
    bool runFunction(const ScriptValue &function, const ScriptValue &self, int swfVersion);
    // Runs `work` within the budgets of one run, as a handler runs (timers, listeners): an
    // uncaught throw or a runaway ends it and nothing else.
    void runCallback(const ClipPath &self, int swfVersion,
                     const std::function<void(ActionInterpreter &)> &work);
    bool lastRunAborted() const { return m_aborted; }

    // Budgets of one run.
    static constexpr qint64 maxSteps = 400000;
    static constexpr qint64 maxMilliseconds = 2000;
    static constexpr int maxDepth = 96;
    static constexpr qsizetype maxStack = 100000;
    static constexpr qsizetype maxStringLength = 1 << 22;
    static constexpr qint64 maxObjects = 500000;

    // Used by the built-ins.
    ScriptRuntime &runtime() { return m_runtime; }
    ScriptHost &host() { return m_host; }
    // Opens a web page (http or https only) in the browser.
    void getUrl(const QString &url, const QString &window);
    int version() const;
    Qt::CaseSensitivity caseRule() const;
    // The timeline of the innermost running block or function.
    ClipPath currentClip() const;
    // A clip named by a value as the target actions take it (a clip, or a path from the
    // current target); nullopt when there is none.
    std::optional<ClipPath> targetClip(const ScriptValue &target);
    ScriptValue call(const ScriptValue &function, const ScriptValue &self,
                     const QVector<ScriptValue> &args);
    ScriptValue construct(const ScriptValue &constructor, const QVector<ScriptValue> &args);
    ScriptValue member(const ScriptValue &object, const QString &name);
    // `holder`: the object of the chain that has it.
    ScriptValue member(const ScriptValue &object, const QString &name, ObjectPtr *holder);
    // object.name(args), with `super` and the method's place in the chain as a call gives them.
    ScriptValue callMethod(const ScriptValue &object, const QString &name,
                           const QVector<ScriptValue> &args);
    void setMember(const ScriptValue &object, const QString &name, const ScriptValue &value);
    QString toString(const ScriptValue &value);
    double toNumber(const ScriptValue &value);
    bool toBoolean(const ScriptValue &value);
    ObjectPtr newObject(ScriptObject::Kind kind = ScriptObject::Kind::Plain);
    ObjectPtr newArray(const QVector<ScriptValue> &elements = {});
    QString checkedString(QString text); // ends the run when it grows past the cap
    QString clipDotPath(const ClipPath &clip);
    // `_levelN` as a value: the level's clip, or undefined when the name is none or the level
    // is empty.
    ScriptValue levelValue(const QString &name);
    // Two clips traded places (a swap of depths): running code and the objects that hold them
    // follow.
    void clipsSwapped(const ClipPath &a, const ClipPath &b);

private:
    struct Context;
    struct Abort
    {
    };
    struct Thrown
    {
        ScriptValue value;
    };

    void execute(Context &ctx, qsizetype begin, qsizetype end);
    void step(Context &ctx, qsizetype &pc, qsizetype end);
    [[noreturn]] void abort();

    ScriptValue pop(Context &ctx);
    void push(Context &ctx, const ScriptValue &value);
    void push(Context &ctx, ScriptValue &&value);
    QVector<ScriptValue> popArgs(Context &ctx);
    // The two operands of a binary action, the deeper one first. The top one is popped and
    // converted first, as the order of conversions can show.
    template<class Convert> auto popOperands(Context &ctx, Convert convert)
    {
        auto top = convert(pop(ctx));
        auto below = convert(pop(ctx));
        return std::pair(std::move(below), std::move(top));
    }

    ScriptValue toPrimitive(const ScriptValue &value, bool preferString);
    double toNumber(const ScriptValue &value, int version);
    bool abstractEquals(const ScriptValue &a, const ScriptValue &b);
    ScriptValue lessThan(const ScriptValue &a, const ScriptValue &b);
    ScriptValue typeOf(const ScriptValue &value);
    bool instanceOf(const ScriptValue &object, const ScriptValue &constructor);
    ObjectPtr prototypeOf(const ScriptValue &value);

    // Names and paths.
    ClipPath currentTarget(const Context &ctx) const;
    std::optional<ClipPath> resolveTarget(Context &ctx, const QString &path);
    std::optional<ClipPath> resolveTarget(Context &ctx, const ScriptValue &target);
    ScriptValue lookup(Context &ctx, const QString &name);
    void assign(Context &ctx, const QString &name, const ScriptValue &value);
    ScriptValue getVariable(Context &ctx, const QString &name);
    void setVariable(Context &ctx, const QString &name, const ScriptValue &value);
    void defineLocal(Context &ctx, const QString &name, const ScriptValue &value, bool keep);
    ScriptValue clipMember(const ClipPath &clip, const QString &name);
    void setClipMember(const ClipPath &clip, const QString &name, const ScriptValue &value);
    bool enumerate(Context &ctx, const ScriptValue &object);

    // Timeline actions on the current target.
    void gotoFrameValue(Context &ctx, const ScriptValue &frame, bool play, int bias);
    void callFrame(Context &ctx, const ScriptValue &frame);

    ScriptValue defineFunction(Context &ctx, QByteArrayView payload, qsizetype bodyStart,
                               bool second, qsizetype *bodyEnd);
    ScriptValue callCode(const ObjectPtr &function, const ScriptValue &self,
                         const QVector<ScriptValue> &args, const ObjectPtr &home);
    ScriptValue superOf(Context &ctx);
    bool implementsInterface(const ObjectPtr &prototype, const ObjectPtr &wanted, int depth);
    // Properties: accessors run, watchers see writes, read-only ones keep their value.
    ScriptValue readProperty(const ScriptObject::Property &property, const ScriptValue &self);
    ScriptValue findInChain(const ObjectPtr &start, const QString &name, const ScriptValue &self,
                            ObjectPtr *holder);
    void writeProperty(const ObjectPtr &object, const QString &name, const ScriptValue &value,
                       const ScriptValue &self);

    ScriptRuntime &m_runtime;
    ScriptHost &m_host;
    QElapsedTimer m_clock;
    qint64 m_steps = 0;
    int m_depth = 0;
    bool m_aborted = false;
    std::vector<Context *> m_contexts; // running, innermost last
    ObjectPtr m_nextHome; // handed from a method lookup to the call that follows it
};

// Property numbers by name (_x 0 ... _ymouse 21); -1 for other names.
int clipPropertyIndex(const QString &name);
