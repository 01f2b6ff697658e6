/*
 * Builds the native functions and plain objects that built-ins are made of and puts them on
 * prototypes and _global. The helpers lead into each other: constructor() and method() make their
 * functions through function(), and function() and object() end in keep(), which records the
 * object on the runtime's list. Names go in case-sensitively, and the flags follow once the
 * property is there to carry them.
 */
#include "movie/script/ScriptNatives.h"

namespace ScriptNatives {

ObjectPtr Installer::keep(ObjectPtr object)
{
    // Constructor and prototype refer to each other, so the list gives the runtime a hold on these
    // objects that does not depend on that ring.
    m_runtime.builtins.push_back(object);
    return object;
}

ObjectPtr Installer::function(NativeFunction code)
{
    auto function = std::make_shared<ScriptObject>(ScriptObject::Kind::Function);
    function->prototype = m_runtime.functionPrototype;
    function->native = std::move(code);
    return keep(std::move(function));
}

ObjectPtr Installer::object()
{
    auto object = std::make_shared<ScriptObject>();
    object->prototype = m_runtime.objectPrototype;
    return keep(std::move(object));
}

void Installer::method(const ObjectPtr &on, const char *name, NativeFunction code)
{
    on->set(QLatin1String(name), ScriptValue(function(std::move(code))), Qt::CaseSensitive);
    on->changeFlags(QLatin1String(name), ScriptObject::DontEnum, 0, Qt::CaseSensitive);
}

ObjectPtr Installer::constructor(const char *name, ObjectPtr prototype, NativeFunction code)
{
    if (!prototype)
        prototype = object();
    ObjectPtr constructor = function(std::move(code));
    constructor->set(QStringLiteral("prototype"), ScriptValue(prototype), Qt::CaseSensitive);
    prototype->set(QStringLiteral("constructor"), ScriptValue(constructor), Qt::CaseSensitive);
    prototype->changeFlags(QStringLiteral("constructor"), ScriptObject::DontEnum, 0,
                           Qt::CaseSensitive);
    m_runtime.global->set(QLatin1String(name), ScriptValue(constructor), Qt::CaseSensitive);
    m_runtime.global->changeFlags(QLatin1String(name), ScriptObject::DontEnum, 0,
                                  Qt::CaseSensitive);
    return constructor;
}

void Installer::constant(const ObjectPtr &on, const char *name, const ScriptValue &value)
{
    on->set(QLatin1String(name), value, Qt::CaseSensitive);
    on->changeFlags(QLatin1String(name),
                    ScriptObject::DontEnum | ScriptObject::DontDelete | ScriptObject::ReadOnly, 0,
                    Qt::CaseSensitive);
}

ObjectPtr prototypeOf(ActionInterpreter &vm, const ScriptValue &constructor)
{
    // A script can replace the property; a value that is no object gives null.
    const ScriptValue prototype = vm.member(constructor, QStringLiteral("prototype"));
    return prototype.isObject() ? prototype.object() : nullptr;
}

} // namespace ScriptNatives
