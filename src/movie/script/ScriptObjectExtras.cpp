/*
 * Extends a runtime whose basic classes are already on _global, since installObjectExtras() looks
 * up Object, Number, Math and the wrapper classes there by name and skips those it does not find.
 * The constructors of String, Number and Boolean are wrapped first, so that objects made by new
 * carry a hidden PrimitiveValue which the new toString and valueOf methods read back. The
 * remaining natives resolve `self` or their first argument through objectOf(), answer false or
 * undefined when there is nothing to work on, and compare property names by the interpreter's case
 * rule.
 */
#include "movie/script/ScriptNatives.h"

#include <cmath>
#include <limits>

// Object's class machinery (registerClass, addProperty, watch, ASSetPropFlags), Number's and
// Math's constants and the global escape/unescape.

using namespace ScriptNatives;

namespace {

// Null when _global has no property of its own by this exact name, or when its value is not an
// object, so callers can skip a class that is absent.
ObjectPtr globalNamed(ScriptRuntime &runtime, const char *name)
{
    const ScriptValue *value = runtime.global->own(QLatin1String(name), Qt::CaseSensitive);
    return value && value->isObject() ? value->object() : nullptr;
}

// A clip stands for the object that holds its variables, so watch, addProperty and the others work
// on clips as well. Other primitives give null, which the callers must test.
ObjectPtr objectOf(ActionInterpreter &vm, const ScriptValue &self)
{
    if (self.isObject())
        return self.object();
    if (self.isClip())
        return vm.host().variables(self.clipPath());
    return nullptr;
}

// Null for a value that is not a function; callers use this both to refuse an argument and to
// treat it as left out.
ObjectPtr functionOf(const ScriptValue &value)
{
    return value.isObject() && value.object()->isFunction() ? value.object() : nullptr;
}

bool isUnreserved(char16_t c)
{
    // ASCII letters and digits pass as they are. Punctuation does not: "a-b" escapes to "a%2Db".
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QString escaped(const QString &text, int version)
{
    // The version decides the bytes, and unescaped() must decode by the same rule. "é" becomes
    // "%C3%A9" from version 6 on and "%E9" before; the older form has no room for characters
    // outside Latin-1.
    const QByteArray bytes = version >= 6 ? text.toUtf8() : text.toLatin1();
    QString out;
    for (const char byte : bytes) {
        // Goes through quint8 because char may be signed: byte 0xE9 would otherwise widen to
        // 0xFFE9.
        const auto c = char16_t(quint8(byte));
        // In "%%1" the first percent sign stays as text and the second begins the marker that
        // arg() fills. Two digits padded with zero keep the form fixed, so a line feed gives
        // "%0A".
        if (isUnreserved(c))
            out += QChar(c);
        else
            out += QStringLiteral("%%1").arg(int(quint8(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Accepts both cases and returns -1 for a character that is no hex digit, which unescaped() uses
// to tell an escape from a plain percent sign.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A percent sign without two hex digits after it is kept as text: "%41%2" gives "A%2", because the
// second one has a single character left.
QString unescaped(const QString &text, int version)
{
    // Bytes gather until the next plain character, so a UTF-8 sequence reads whole.
    QString out;
    QByteArray bytes;
    auto flush = [&] {
        // Decoding is put off until here since one UTF-8 character may span several escapes;
        // decoding "%C3" and "%A9" apart would spoil the "é". With no bytes waiting this adds
        // nothing.
        out += version >= 6 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
        bytes.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            bytes.append(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
            continue;
        }
        flush();
        out += text[i];
    }
    // Text that ends in an escape has no plain character after it to bring its bytes out.
    flush();
    return out;
}

// The value inside an object made by new String, new Number or new Boolean.
struct PrimitiveValue : ScriptInternal
{
    ScriptValue value;
    bool prefersText() const override { return value.isString(); }
};

// Methods can be called on a wrapper or straight on a primitive; in the second case there is no
// hidden state and `self` is the value already.
ScriptValue primitiveOf(const ScriptValue &self)
{
    const auto wrapped = internalOf<PrimitiveValue>(self);
    return wrapped ? wrapped->value : self;
}

// Lets `new Name(x)` keep the value the plain call Name(x) gives inside the new object.
void keepWrappedValue(ScriptRuntime &runtime, const char *name, ObjectPtr ScriptRuntime::*prototype)
{
    const ObjectPtr constructor = globalNamed(runtime, name);
    if (!constructor || !constructor->native)
        return;
    // The old native is copied into the closure before the new one takes its place, so the
    // conversion itself is unchanged and calling the class as a plain function still returns what
    // it did.
    constructor->native = [convert = constructor->native, prototype](
                              ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        const ScriptValue value = convert(vm, self, args);
        // `self` may be some unrelated object when the function is called as a method, so it must
        // have the class's own prototype directly. The test for hidden state keeps a second
        // constructor call from replacing the first value.
        if (self.isObject() && !self.object()->internal &&
            self.object()->prototype == vm.runtime().*prototype) {
            auto wrapped = std::make_shared<PrimitiveValue>();
            wrapped->value = value;
            self.object()->internal = wrapped;
            // The length is counted once, in UTF-16 units, and then locked: "abc" gives 3. It
            // stays right because the wrapped value is not changed after this point.
            if (value.isString()) {
                self.object()->set(QStringLiteral("length"), double(value.string().size()),
                                   Qt::CaseSensitive);
                self.object()->changeFlags(QStringLiteral("length"),
                                           ScriptObject::DontEnum | ScriptObject::ReadOnly |
                                               ScriptObject::DontDelete,
                                           0, Qt::CaseSensitive);
            }
        }
        return value;
    };
}

void installWrappers(ScriptRuntime &runtime)
{
    Installer in(runtime);
    keepWrappedValue(runtime, "String", &ScriptRuntime::stringPrototype);
    keepWrappedValue(runtime, "Number", &ScriptRuntime::numberPrototype);
    keepWrappedValue(runtime, "Boolean", &ScriptRuntime::booleanPrototype);
    // One function serves toString and valueOf, since both give text for a string. Unwrapping
    // first hands the conversion the primitive and not the wrapper object, and the number and
    // boolean methods below do the same.
    auto text = [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
        return ScriptValue(vm.toString(primitiveOf(self)));
    };
    in.method(runtime.stringPrototype, "toString", text);
    in.method(runtime.stringPrototype, "valueOf", text);
    in.method(runtime.numberPrototype, "valueOf",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
                  return ScriptValue(vm.toNumber(primitiveOf(self)));
              });
    in.method(runtime.booleanPrototype, "valueOf",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
                  return ScriptValue(vm.toBoolean(primitiveOf(self)));
              });
    in.method(runtime.booleanPrototype, "toString",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
                  return ScriptValue(vm.toBoolean(primitiveOf(self)) ? QStringLiteral("true")
                                                                     : QStringLiteral("false"));
              });
}

} // namespace

void installObjectExtras(ScriptRuntime &runtime)
{
    installWrappers(runtime);
    Installer in(runtime);
    const ObjectPtr objectClass = globalNamed(runtime, "Object");
    const ObjectPtr proto = runtime.objectPrototype;

    if (objectClass) {
        in.method(objectClass, "registerClass",
                  [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                      const QString name = vm.toString(arg(args, 0));
                      const ScriptValue constructor = arg(args, 1);
                      if (name.isEmpty())
                          return ScriptValue(false);
                      // A second argument that is not a function arrives as null, and the call
                      // still answers true; an empty name is what makes it fail.
                      vm.runtime().registerClass(name, functionOf(constructor));
                      return ScriptValue(true);
                  });
    }
    in.method(proto, "addProperty",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const ObjectPtr object = objectOf(vm, self);
                  const QString name = vm.toString(arg(args, 0));
                  const ObjectPtr getter = functionOf(arg(args, 1));
                  const ScriptValue setterValue = arg(args, 2);
                  const ObjectPtr setter = functionOf(setterValue);
                  // A setter that is neither a function nor null makes the call fail.
                  if (!object || name.isEmpty() || !getter ||
                      (!setter && !setterValue.isNull() && !setterValue.isUndefined()))
                      return ScriptValue(false);
                  // The setter is null here when the script gave null or left it out. The getter
                  // is required, so a property cannot be made from a setter alone.
                  object->setAccessor(name, getter, setter, vm.caseRule());
                  return ScriptValue(true);
              });
    in.method(proto, "watch", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        const ObjectPtr object = objectOf(vm, self);
        const QString name = vm.toString(arg(args, 0));
        const ObjectPtr callback = functionOf(arg(args, 1));
        if (!object || name.isEmpty() || !callback)
            return ScriptValue(false);
        // A name has one watcher per object: watching it again swaps the callback and user data in
        // place. This search comes before the limit below, so an existing watcher can be changed
        // even when the list is full.
        for (ScriptObject::Watcher &watcher : object->watchers) {
            if (watcher.name.compare(name, vm.caseRule()) == 0) {
                watcher.callback = callback;
                watcher.userData = arg(args, 2);
                return ScriptValue(true);
            }
        }
        // Bounds the list, which a script could otherwise grow without end by watching new names.
        if (object->watchers.size() >= 1000)
            return ScriptValue(false);
        object->watchers.push_back(ScriptObject::Watcher {name, callback, arg(args, 2)});
        return ScriptValue(true);
    });
    in.method(proto, "unwatch",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const ObjectPtr object = objectOf(vm, self);
                  const QString name = vm.toString(arg(args, 0));
                  if (!object)
                      return ScriptValue(false);
                  // The size before and after tells whether a watcher was there: removing an
                  // unknown name answers false.
                  const auto before = object->watchers.size();
                  std::erase_if(object->watchers, [&](const ScriptObject::Watcher &watcher) {
                      return watcher.name.compare(name, vm.caseRule()) == 0;
                  });
                  return ScriptValue(object->watchers.size() != before);
              });
    in.method(proto, "isPropertyEnumerable",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const ObjectPtr object = objectOf(vm, self);
                  // Looks at the object's own properties, so an inherited one answers false, as
                  // does a missing one or a `self` that is neither object nor clip.
                  const ScriptObject::Property *property = object
                      ? object->ownProperty(vm.toString(arg(args, 0)), vm.caseRule())
                      : nullptr;
                  return ScriptValue(property && !(property->flags & ScriptObject::DontEnum));
              });
    in.method(proto, "isPrototypeOf",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const ObjectPtr object = objectOf(vm, self);
                  const ScriptValue other = arg(args, 0);
                  if (!object || !other.isObject())
                      return ScriptValue(false);
                  // Starts one step up, so an object does not count as its own prototype. The
                  // limit of 256 steps ends the walk when scripts have linked prototypes into a
                  // ring.
                  ObjectPtr at = other.object()->prototype;
                  for (int i = 0; at && i < 256; ++i, at = at->prototype) {
                      if (at == object)
                          return ScriptValue(true);
                  }
                  (void)vm;
                  return ScriptValue(false);
              });

    // ASSetPropFlags(object, names, set, clear): names as "a,b", an array, or null for all.
    in.method(runtime.global, "ASSetPropFlags",
              [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                  const ObjectPtr object = objectOf(vm, arg(args, 0));
                  if (!object)
                      return ScriptValue();
                  const ScriptValue names = arg(args, 1);
                  auto bits = [&](qsizetype i) {
                      // Keeps the three lowest bits, so 9 counts as 1 and -1 as 7; higher bits
                      // from a script do not reach the property flags.
                      return quint8(qint32(ScriptConvert::toInt32(vm.toNumber(arg(args, i)))) & 7);
                  };
                  const quint8 set = bits(2);
                  // Without a fourth argument nothing is cleared, and the call can then add flags
                  // but not take them away.
                  const quint8 clear = args.size() > 3 ? bits(3) : 0;
                  if (names.isNull() || names.isUndefined()) {
                      object->changeAllFlags(set, clear);
                      return ScriptValue();
                  }
                  QStringList list;
                  // An array's elements become names one by one, so a comma inside an element does
                  // not split it, unlike the text form below.
                  if (names.isObject() && names.object()->isArray()) {
                      for (const ScriptValue &name : names.object()->elements)
                          list.append(vm.toString(name));
                  } else {
                      list = vm.toString(names).split(QLatin1Char(','));
                  }
                  // Trimming lets "a, b" name the properties a and b; without it the second name
                  // would begin with a space.
                  for (const QString &name : std::as_const(list))
                      object->changeFlags(name.trimmed(), set, clear, vm.caseRule());
                  return ScriptValue();
              });

    in.method(runtime.global, "escape",
              [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                  return ScriptValue(escaped(vm.toString(arg(args, 0)), vm.version()));
              });
    in.method(runtime.global, "unescape",
              [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                  return ScriptValue(unescaped(vm.toString(arg(args, 0)), vm.version()));
              });

    constexpr double infinity = std::numeric_limits<double>::infinity();
    in.constant(runtime.global, "NaN", std::numeric_limits<double>::quiet_NaN());
    in.constant(runtime.global, "Infinity", infinity);
    if (const ObjectPtr number = globalNamed(runtime, "Number")) {
        in.constant(number, "MAX_VALUE", std::numeric_limits<double>::max());
        // The smallest positive double, about 4.9e-324. min() would give the smallest normal one,
        // about 2.2e-308.
        in.constant(number, "MIN_VALUE", std::numeric_limits<double>::denorm_min());
        in.constant(number, "NaN", std::numeric_limits<double>::quiet_NaN());
        in.constant(number, "POSITIVE_INFINITY", infinity);
        in.constant(number, "NEGATIVE_INFINITY", -infinity);
    }
    if (const ObjectPtr math = globalNamed(runtime, "Math")) {
        in.constant(math, "PI", M_PI);
        in.constant(math, "E", M_E);
        in.constant(math, "LN2", M_LN2);
        in.constant(math, "LN10", M_LN10);
        in.constant(math, "LOG2E", M_LOG2E);
        in.constant(math, "LOG10E", M_LOG10E);
        in.constant(math, "SQRT1_2", M_SQRT1_2);
        in.constant(math, "SQRT2", M_SQRT2);
        // The helper itself is used during installation, so it may refer to locals. The function
        // it installs outlives them and therefore copies the pointer f.
        auto unary = [&](const char *name, double (*f)(double)) {
            in.method(math, name,
                      [f](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                          return ScriptValue(f(vm.toNumber(arg(args, 0))));
                      });
        };
        // The lambdas pick the double overload and turn into plain function pointers. Input
        // outside a function's domain follows the C library: asin(2) gives NaN and log(0) gives
        // -Infinity.
        unary("tan", [](double x) { return std::tan(x); });
        unary("asin", [](double x) { return std::asin(x); });
        unary("acos", [](double x) { return std::acos(x); });
        unary("exp", [](double x) { return std::exp(x); });
        unary("log", [](double x) { return std::log(x); });
    }
}
