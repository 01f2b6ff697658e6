#pragma once

#include "movie/script/ActionInterpreter.h"

// What the files of built-in objects share: argument access and an installer that makes the
// objects of one runtime (each released with it).
namespace ScriptNatives {

using Args = QVector<ScriptValue>;

inline ScriptValue arg(const Args &args, qsizetype i)
{
    return i < args.size() ? args[i] : ScriptValue();
}

class Installer
{
public:
    explicit Installer(ScriptRuntime &runtime)
        : m_runtime(runtime)
    { }

    ObjectPtr function(NativeFunction code);
    // A plain object whose prototype is Object.prototype.
    ObjectPtr object();
    void method(const ObjectPtr &on, const char *name, NativeFunction code);
    // A class on _global: `prototype` (made when null) and its constructor.
    ObjectPtr constructor(const char *name, ObjectPtr prototype, NativeFunction code);
    // A read-only, hidden value.
    void constant(const ObjectPtr &on, const char *name, const ScriptValue &value);

    ScriptRuntime &runtime() { return m_runtime; }

private:
    ObjectPtr keep(ObjectPtr object);
    ScriptRuntime &m_runtime;
};

// The prototype a constructor holds, or null.
ObjectPtr prototypeOf(ActionInterpreter &vm, const ScriptValue &constructor);
// `self` when it is an object made by `new` of a class whose hidden state is T.
template<class T> std::shared_ptr<T> internalOf(const ScriptValue &self)
{
    return self.isObject() ? std::dynamic_pointer_cast<T>(self.object()->internal) : nullptr;
}

} // namespace ScriptNatives

// Each adds one group of built-ins to a runtime; ScriptBuiltins.cpp calls them in turn.
void installObjectExtras(ScriptRuntime &runtime);
void installArrayExtras(ScriptRuntime &runtime);
void installStringExtras(ScriptRuntime &runtime);
void installDate(ScriptRuntime &runtime);
void installTimers(ScriptRuntime &runtime);
void installStageAndColor(ScriptRuntime &runtime);
void installSound(ScriptRuntime &runtime);
