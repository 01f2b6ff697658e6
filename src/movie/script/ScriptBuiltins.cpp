/*
 * Fills a new ScriptRuntime with the objects that scripts find in their global scope. The
 * constructor creates the shared prototypes, links them into inheritance chains, then stores
 * native functions on them as ordinary named properties. Each native receives the interpreter, the
 * `this` value and the arguments, converts what it needs through the interpreter, and returns a
 * ScriptValue, with undefined standing for "nothing to return". The natives hold no state of their
 * own: arrays live in their object's elements, and clips are reached by path through the
 * interpreter's host. The helpers at the top settle missing arguments, array checks and negative
 * indices in one place, and the separate installers run last, on the finished prototypes.
 */
#include "movie/script/ActionInterpreter.h"
#include "movie/script/ScriptLoading.h"
#include "movie/script/ScriptMovieClip.h"
#include "movie/script/ScriptNatives.h"
#include "movie/script/ScriptTextField.h"

#include <QRandomGenerator>

#include <cmath>

// The built-in objects every script of the era leans on: Object, Function, Array, String,
// Number, Boolean and Math, with the methods simple movies call.

namespace {

using Args = QVector<ScriptValue>;

// Reads a missing argument as undefined, so natives can index past the end of the list. This makes
// f() and f(undefined) look alike; natives that must tell them apart, such as String and Number,
// test args.isEmpty() instead.
ScriptValue arg(const Args &args, qsizetype i)
{
    return i < args.size() ? args[i] : ScriptValue();
}

// Wraps C++ code as a script function object. The prototype must be functionPrototype, or scripts
// could not reach call and apply on built-ins, as in Math.max.apply(null, list).
ObjectPtr nativeFunction(const ObjectPtr &functionPrototype, NativeFunction code)
{
    auto function = std::make_shared<ScriptObject>(ScriptObject::Kind::Function);
    function->prototype = functionPrototype;
    function->native = std::move(code);
    return function;
}

// Joins the elements as text for both join and toString. The separator goes before each element
// but the first, so an empty array gives "" and a single element gives no separator.
QString joinArray(ActionInterpreter &vm, const ObjectPtr &array, const QString &separator)
{
    QString text;
    for (size_t i = 0; i < array->elements.size(); ++i) {
        if (i)
            text += separator;
        // Holes read as undefined does by version ("" before SWF 7), null as "null".
        text += vm.toString(array->elements[i]);
        // Checked after every element rather than once at the end, so the length limit applies
        // while the text is still growing.
        text = vm.checkedString(std::move(text));
    }
    return text;
}

// Gives the array behind a value, or null for anything else. Scripts can move a method onto any
// object or call it with any `this`, so the array natives test this result before touching
// elements.
ObjectPtr arrayOf(const ScriptValue &self)
{
    return self.isObject() && self.object()->isArray() ? self.object() : nullptr;
}

// Turns a script index that may count from the end into a position in 0..size. With size 5, -2
// gives 3, -9 gives 0 and 12 gives 5. Undefined gives the fallback, which lets slice use 0 for its
// start and size for its end.
qsizetype relativeIndex(ActionInterpreter &vm, const ScriptValue &value, qsizetype size,
                        qsizetype fallback)
{
    if (value.isUndefined())
        return fallback;
    double index = std::trunc(vm.toNumber(value));
    if (std::isnan(index))
        index = 0;
    // The arithmetic stays in double until after the clamp, since converting an infinite or huge
    // double straight to qsizetype would be undefined.
    if (index < 0)
        index += double(size);
    return qsizetype(std::clamp(index, 0.0, double(size)));
}

} // namespace

// Every prototype object exists before the body runs, so the installers below can refer to them in
// any order. Links between them are shared pointers, so a method added to a prototype later is
// still found by functions and objects created earlier.
ScriptRuntime::ScriptRuntime()
    : global(std::make_shared<ScriptObject>())
    , objectPrototype(std::make_shared<ScriptObject>())
    , functionPrototype(std::make_shared<ScriptObject>(ScriptObject::Kind::Function))
    , arrayPrototype(std::make_shared<ScriptObject>())
    , stringPrototype(std::make_shared<ScriptObject>())
    , numberPrototype(std::make_shared<ScriptObject>())
    , booleanPrototype(std::make_shared<ScriptObject>())
    , clipPrototype(std::make_shared<ScriptObject>())
    , input(std::make_unique<ScriptInputState>())
{
    const auto cs = Qt::CaseSensitive;
    // Lookups that fail on a specific prototype continue at objectPrototype, which gets no parent
    // here and so ends the chain. The global object joins the same chain, which makes
    // hasOwnProperty and the like reachable from it too.
    functionPrototype->prototype = objectPrototype;
    for (const ObjectPtr &prototype :
         {arrayPrototype, stringPrototype, numberPrototype, booleanPrototype, clipPrototype})
        prototype->prototype = objectPrototype;
    global->prototype = objectPrototype;

    auto method = [&](const ObjectPtr &on, const char *name, NativeFunction code) {
        on->set(QLatin1String(name),
                ScriptValue(nativeFunction(functionPrototype, std::move(code))), cs);
    };
    // Creates a class as scripts see it: a global function whose "prototype" property names the
    // shared prototype, and a "constructor" property on that prototype pointing back. Both links
    // are needed, one for making instances and one for finding an instance's class.
    auto constructor = [&](const char *name, const ObjectPtr &prototype, NativeFunction code) {
        ObjectPtr function = nativeFunction(functionPrototype, std::move(code));
        function->set(QStringLiteral("prototype"), ScriptValue(prototype), cs);
        prototype->set(QStringLiteral("constructor"), ScriptValue(function), cs);
        global->set(QLatin1String(name), ScriptValue(function), cs);
        return function;
    };

    // Object
    constructor("Object", objectPrototype,
                [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                    // An object passed in comes back as the same object, not a copy; any other
                    // argument, or none, yields a fresh empty object.
                    const ScriptValue value = arg(args, 0);
                    return value.isObject() ? value : ScriptValue(vm.newObject());
                });
    method(objectPrototype, "toString",
           [](ActionInterpreter &, const ScriptValue &self, const Args &) {
               // Functions inherit from objectPrototype through functionPrototype, so this one
               // method serves both and has to test the kind.
               if (self.isObject() && self.object()->isFunction())
                   return ScriptValue(QStringLiteral("[type Function]"));
               return ScriptValue(QStringLiteral("[object Object]"));
           });
    method(objectPrototype, "valueOf",
           [](ActionInterpreter &, const ScriptValue &self, const Args &) { return self; });
    method(objectPrototype, "hasOwnProperty",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               if (!self.isObject())
                   return ScriptValue(false);
               // Looks only at the object's own properties, not its prototype chain, and matches
               // names by the interpreter's case rule, whereas the installation above uses exact
               // spelling.
               return ScriptValue(self.object()->own(vm.toString(arg(args, 0)), vm.caseRule()) !=
                                  nullptr);
           });

    // Function
    constructor(
        "Function", functionPrototype,
        [](ActionInterpreter &, const ScriptValue &, const Args &) { return ScriptValue(); });
    method(functionPrototype, "call",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               // `self` is the function being called and the first argument becomes its `this`.
               // mid(1) on an empty list is empty, so call() without arguments works.
               return vm.call(self, arg(args, 0), args.mid(1));
           });
    method(functionPrototype, "apply",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               Args list;
               // A second argument that is missing or not an array means a call with no arguments,
               // not an error.
               if (const ObjectPtr array = arrayOf(arg(args, 1)))
                   list = Args(array->elements.begin(), array->elements.end());
               return vm.call(self, arg(args, 0), list);
           });

    // Array
    constructor("Array", arrayPrototype,
                [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                    // A single number is a length, not an element: Array(3) has three undefined
                    // elements, while Array("3") and Array(3, 4) hold their arguments.
                    if (args.size() == 1 && args[0].isNumber()) {
                        ObjectPtr array = vm.newArray();
                        const double length = args[0].number();
                        // A negative, NaN or too large length leaves the array empty. The upper
                        // bound keeps a script from reserving huge memory with one call, and a
                        // fraction is cut off, so 2.7 gives 2 elements.
                        if (length >= 0 && length <= ActionInterpreter::maxStack)
                            array->elements.resize(size_t(length));
                        return ScriptValue(array);
                    }
                    return ScriptValue(vm.newArray(args));
                });
    method(arrayPrototype, "push",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const ObjectPtr array = arrayOf(self);
               if (!array)
                   return ScriptValue();
               // The size is tested before inserting, so the array is still unchanged when the
               // limit is hit. The string one character over the limit sends an oversized array
               // through the same check as overlong text.
               if (qsizetype(array->elements.size()) + args.size() >
                   ActionInterpreter::maxStringLength)
                   vm.checkedString(QString(ActionInterpreter::maxStringLength + 1, QChar()));
               array->elements.insert(array->elements.end(), args.begin(), args.end());
               return ScriptValue(double(array->elements.size()));
           });
    method(arrayPrototype, "pop", [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        const ObjectPtr array = arrayOf(self);
        if (!array || array->elements.empty())
            return ScriptValue();
        // Copied out first, because removing the element ends the life of what back() refers to.
        // The same holds for front() in shift.
        ScriptValue last = array->elements.back();
        array->elements.pop_back();
        return last;
    });
    method(arrayPrototype, "shift", [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        const ObjectPtr array = arrayOf(self);
        if (!array || array->elements.empty())
            return ScriptValue();
        ScriptValue first = array->elements.front();
        array->elements.erase(array->elements.begin());
        return first;
    });
    method(arrayPrototype, "unshift",
           [](ActionInterpreter &, const ScriptValue &self, const Args &args) {
               const ObjectPtr array = arrayOf(self);
               if (!array)
                   return ScriptValue();
               // Inserts the arguments as one block, so their order is kept: unshift(1, 2) on [3]
               // gives [1, 2, 3] and returns 3.
               array->elements.insert(array->elements.begin(), args.begin(), args.end());
               return ScriptValue(double(array->elements.size()));
           });
    method(arrayPrototype, "join",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const ObjectPtr array = arrayOf(self);
               if (!array)
                   return ScriptValue();
               // Only an undefined separator means a comma; an explicit empty string joins the
               // elements with nothing between them.
               const ScriptValue separator = arg(args, 0);
               return ScriptValue(joinArray(vm, array,
                                            separator.isUndefined() ? QStringLiteral(",")
                                                                    : vm.toString(separator)));
           });
    method(arrayPrototype, "toString",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               const ObjectPtr array = arrayOf(self);
               return array ? ScriptValue(joinArray(vm, array, QStringLiteral(",")))
                            : ScriptValue(QStringLiteral("[object Object]"));
           });
    method(arrayPrototype, "reverse",
           [](ActionInterpreter &, const ScriptValue &self, const Args &) {
               // Reverses in place and returns `this`, so the caller's array and the result are
               // the same object.
               if (const ObjectPtr array = arrayOf(self))
                   std::reverse(array->elements.begin(), array->elements.end());
               return self;
           });
    method(arrayPrototype, "slice",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const ObjectPtr array = arrayOf(self);
               if (!array)
                   return ScriptValue();
               const qsizetype size = qsizetype(array->elements.size());
               const qsizetype from = relativeIndex(vm, arg(args, 0), size, 0);
               const qsizetype to = relativeIndex(vm, arg(args, 1), size, size);
               // When the start lies at or after the end the loop doesn't run and the result is an
               // empty array. The elements go into a new array; the source stays as it was.
               Args part;
               for (qsizetype i = from; i < to; ++i)
                   part.append(array->elements[i]);
               return ScriptValue(vm.newArray(part));
           });
    method(arrayPrototype, "concat",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const ObjectPtr array = arrayOf(self);
               if (!array)
                   return ScriptValue();
               Args all(array->elements.begin(), array->elements.end());
               for (const ScriptValue &value : args) {
                   // Array arguments are opened one level only: [1].concat([2, [3]], 4) gives [1,
                   // 2, [3], 4]. The original array isn't modified.
                   if (const ObjectPtr other = arrayOf(value))
                       all += Args(other->elements.begin(), other->elements.end());
                   else
                       all.append(value);
                   // Tested after each argument, so a long argument list is stopped on the way
                   // rather than once everything has been gathered.
                   if (all.size() > ActionInterpreter::maxStack)
                       vm.checkedString(QString(ActionInterpreter::maxStringLength + 1, QChar()));
               }
               return ScriptValue(vm.newArray(all));
           });

    // String
    constructor("String", stringPrototype,
                [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                    // String() is the empty string, but String(undefined) goes through the
                    // interpreter's own conversion.
                    return ScriptValue(args.isEmpty() ? QString() : vm.toString(args[0]));
                });
    // The string methods read `this` through this conversion, so they also work when called on a
    // value that isn't a string.
    auto text = [](ActionInterpreter &vm, const ScriptValue &self) { return vm.toString(self); };
    method(stringPrototype, "toString",
           [text](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               return ScriptValue(text(vm, self));
           });
    method(stringPrototype, "valueOf",
           [text](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               return ScriptValue(text(vm, self));
           });
    // A missing or non-numeric index reads as 0.
    auto characterIndex = [](ActionInterpreter &vm, const ScriptValue &index) {
        // Stays a double so that callers can compare it with the text length before narrowing; an
        // infinite index simply fails the range test.
        const double i = std::trunc(vm.toNumber(index));
        return std::isnan(i) ? 0.0 : i;
    };
    method(
        stringPrototype, "charAt",
        [text, characterIndex](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            const QString s = text(vm, self);
            const double i = characterIndex(vm, arg(args, 0));
            // An index outside the text gives "", where charCodeAt gives NaN. -1 is outside, but
            // -0.5 was truncated to zero and reads the first character.
            return ScriptValue(i >= 0 && i < s.size() ? QString(s.at(qsizetype(i))) : QString());
        });
    method(
        stringPrototype, "charCodeAt",
        [text, characterIndex](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            const QString s = text(vm, self);
            const double i = characterIndex(vm, arg(args, 0));
            return ScriptValue(i >= 0 && i < s.size() ? double(s.at(qsizetype(i)).unicode())
                                                      : std::nan(""));
        });
    method(stringPrototype, "indexOf",
           [text](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const QString s = text(vm, self);
               // A start before the text is its beginning, not a place from its end.
               const double start = std::trunc(vm.toNumber(arg(args, 1)));
               const qsizetype from =
                   std::isnan(start) ? 0 : qsizetype(std::clamp(start, 0.0, double(s.size())));
               // The result is a 0-based position, or -1 when the text isn't found.
               return ScriptValue(double(s.indexOf(vm.toString(arg(args, 0)), from)));
           });
    method(stringPrototype, "lastIndexOf",
           [text](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const QString s = text(vm, self);
               return ScriptValue(double(s.lastIndexOf(vm.toString(arg(args, 0)))));
           });
    method(stringPrototype, "substr",
           [text](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const QString s = text(vm, self);
               // A negative start counts from the end, and the second argument is a length:
               // "abcdef".substr(-3, 2) starts at 3 and gives "de".
               const qsizetype from = relativeIndex(vm, arg(args, 0), s.size(), 0);
               const ScriptValue count = arg(args, 1);
               // A missing length runs to the end. One that is zero, negative or NaN fails the
               // `length > 0` test below and gives "", and the minimum with the text size keeps an
               // infinite length convertible.
               const double length = count.isUndefined() ? double(s.size()) : vm.toNumber(count);
               return ScriptValue(
                   s.mid(from, length > 0 ? qsizetype(std::min(length, double(s.size()))) : 0));
           });
    method(stringPrototype, "substring",
           [text](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const QString s = text(vm, self);
               // Unlike relativeIndex, negative positions become 0 here instead of counting from
               // the end, and NaN becomes 0 as well.
               auto clampIndex = [&](const ScriptValue &value, qsizetype fallback) {
                   if (value.isUndefined())
                       return fallback;
                   const double i = vm.toNumber(value);
                   return std::isnan(i) ? qsizetype(0)
                                        : qsizetype(std::clamp(i, 0.0, double(s.size())));
               };
               qsizetype from = clampIndex(arg(args, 0), 0);
               qsizetype to = clampIndex(arg(args, 1), s.size());
               // Reversed bounds are swapped, so "abcdef".substring(4, 1) equals substring(1, 4),
               // "bcd".
               if (from > to)
                   std::swap(from, to);
               return ScriptValue(s.mid(from, to - from));
           });
    method(stringPrototype, "slice",
           [text](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const QString s = text(vm, self);
               const qsizetype from = relativeIndex(vm, arg(args, 0), s.size(), 0);
               const qsizetype to = relativeIndex(vm, arg(args, 1), s.size(), s.size());
               // slice doesn't swap: "abcdef".slice(-3, -1) gives "de", but reversed bounds give
               // "". The test is needed because QString::mid takes a negative length as "to the
               // end".
               return ScriptValue(to > from ? s.mid(from, to - from) : QString());
           });
    method(stringPrototype, "toUpperCase",
           [text](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               return ScriptValue(text(vm, self).toUpper());
           });
    method(stringPrototype, "toLowerCase",
           [text](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               return ScriptValue(text(vm, self).toLower());
           });
    method(stringPrototype, "split",
           [text](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const QString s = text(vm, self);
               qsizetype limit = ActionInterpreter::maxStack;
               // args[1] is safe to index here, since arg() returns undefined whenever the list is
               // shorter.
               if (!arg(args, 1).isUndefined())
                   limit = ScriptConvert::bounded(vm.toNumber(args[1]), 0, limit);
               Args parts;
               if (arg(args, 0).isUndefined()) {
                   parts.append(s);
               } else {
                   const QString separator = vm.toString(args[0]);
                   // Splitting on an empty separator yields single characters, but Qt adds an
                   // empty part at both ends; skipping empty parts removes them, so "abc" gives a,
                   // b, c. For other separators empty parts count: "a,,b" gives three.
                   const QStringList split = separator.isEmpty()
                       ? s.split(QString(), Qt::SkipEmptyParts)
                       : s.split(separator);
                   for (const QString &part : split)
                       parts.append(part);
               }
               // The limit cuts off surplus parts after the split; the rest of the text isn't
               // gathered into the last part.
               if (parts.size() > limit)
                   parts.resize(limit);
               return ScriptValue(vm.newArray(parts));
           });

    // Number and Boolean
    constructor("Number", numberPrototype,
                [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                    return ScriptValue(args.isEmpty() ? 0.0 : vm.toNumber(args[0]));
                });
    method(numberPrototype, "toString",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
               const double value = vm.toNumber(self);
               const int radix =
                   args.isEmpty() ? 10 : int(ScriptConvert::bounded(vm.toNumber(args[0]), 0, 99));
               // Only bases 2 to 36 other than 10 use the integer conversion. Base 10 and bases
               // out of range, such as 1 or 40, give the normal decimal text, which keeps
               // fractions.
               if (radix >= 2 && radix <= 36 && radix != 10)
                   return ScriptValue(ScriptConvert::integerToString(value, radix));
               return ScriptValue(ScriptConvert::numberToString(value));
           });
    method(numberPrototype, "valueOf",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               return ScriptValue(vm.toNumber(self));
           });
    constructor("Boolean", booleanPrototype,
                [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                    return ScriptValue(!args.isEmpty() && vm.toBoolean(args[0]));
                });
    method(booleanPrototype, "toString",
           [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               return ScriptValue(vm.toBoolean(self) ? QStringLiteral("true")
                                                     : QStringLiteral("false"));
           });

    // Global functions
    method(global, "isNaN", [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        // The cast makes the result a script Boolean whatever type the platform's isnan returns.
        return ScriptValue(bool(std::isnan(vm.toNumber(arg(args, 0)))));
    });
    method(global, "isFinite", [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        return ScriptValue(bool(std::isfinite(vm.toNumber(arg(args, 0)))));
    });
    method(global, "parseInt", [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        // A base of 0 or none: read it from the text.
        const double radix = ScriptConvert::toInt32(vm.toNumber(arg(args, 1)));
        // The clamp leaves usable bases alone and keeps bad ones bad: -20 becomes -1 and 500
        // becomes 99.
        return ScriptValue(
            ScriptConvert::parseInt(vm.toString(arg(args, 0)), int(std::clamp(radix, -1.0, 99.0))));
    });
    method(global, "parseFloat", [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        return ScriptValue(ScriptConvert::parseFloat(vm.toString(arg(args, 0))));
    });

    // Math
    auto math = std::make_shared<ScriptObject>();
    // Math is a plain object in the global scope, with neither constructor nor prototype of its
    // own; its natives ignore `this`.
    math->prototype = objectPrototype;
    global->set(QStringLiteral("Math"), ScriptValue(math), cs);
    math->set(QStringLiteral("PI"), ScriptValue(M_PI), cs);
    // Takes a plain function pointer, so the lambdas passed below can't capture anything. They
    // also pick the double version of each overloaded std function.
    auto unary = [&](const char *name, double (*f)(double)) {
        method(math, name, [f](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
            return ScriptValue(f(vm.toNumber(arg(args, 0))));
        });
    };
    unary("abs", [](double x) { return std::fabs(x); });
    unary("floor", [](double x) { return std::floor(x); });
    unary("ceil", [](double x) { return std::ceil(x); });
    // Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round
    // would give -3.
    unary("round", [](double x) { return std::floor(x + 0.5); });
    unary("sqrt", [](double x) { return std::sqrt(x); });
    unary("sin", [](double x) { return std::sin(x); });
    unary("cos", [](double x) { return std::cos(x); });
    unary("atan", [](double x) { return std::atan(x); });
    // The vertical distance comes first, as in C: atan2(1, 0) is about 1.57.
    method(math, "atan2", [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        return ScriptValue(std::atan2(vm.toNumber(arg(args, 0)), vm.toNumber(arg(args, 1))));
    });
    method(math, "pow", [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        return ScriptValue(std::pow(vm.toNumber(arg(args, 0)), vm.toNumber(arg(args, 1))));
    });
    method(math, "min", [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        const double a = vm.toNumber(arg(args, 0));
        const double b = vm.toNumber(arg(args, 1));
        // fmin and fmax ignore a NaN if the other operand is a number. Adding the two instead
        // passes the NaN on to the script. Only the first two arguments are looked at.
        return ScriptValue(std::isnan(a) || std::isnan(b) ? a + b : std::fmin(a, b));
    });
    method(math, "max", [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        const double a = vm.toNumber(arg(args, 0));
        const double b = vm.toNumber(arg(args, 1));
        return ScriptValue(std::isnan(a) || std::isnan(b) ? a + b : std::fmax(a, b));
    });
    method(math, "random", [](ActionInterpreter &, const ScriptValue &, const Args &) {
        // At least 0 and below 1, so floor(random() * n) stays within 0..n-1 for small whole n.
        return ScriptValue(QRandomGenerator::global()->generateDouble());
    });

    // Movie clips: the timeline methods.
    auto clipOf = [](const ScriptValue &self) {
        // Gives the clip's path, or nothing when `this` isn't a clip; the timeline methods then do
        // nothing and return undefined.
        return self.isClip() ? std::optional(self.clipPath()) : std::nullopt;
    };
    method(clipPrototype, "play",
           [clipOf](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               if (auto clip = clipOf(self))
                   vm.host().play(*clip);
               return ScriptValue();
           });
    method(clipPrototype, "stop",
           [clipOf](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               if (auto clip = clipOf(self))
                   vm.host().stop(*clip);
               return ScriptValue();
           });
    auto gotoMethod = [&](const char *name, bool play) {
        method(clipPrototype, name,
               [clipOf, play](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                   auto clip = clipOf(self);
                   const ScriptValue frame = arg(args, 0);
                   if (!clip)
                       return ScriptValue();
                   // A string is a label only if it doesn't read as a number: "intro" goes to
                   // gotoLabel, while "5" is treated as frame 5.
                   if (frame.isString() &&
                       std::isnan(ScriptConvert::stringToNumber(frame.string(), 7)))
                       vm.host().gotoLabel(*clip, frame.string(), play);
                   else if (const double n = vm.toNumber(frame); std::isfinite(n))
                       vm.host().gotoFrame(*clip, std::max(0, int(std::clamp(n, -1e9, 1e9)) - 1),
                                           play);
                   // Scripts count frames from 1 and the host from 0, so frame 5 went to the host
                   // as 4, and 0 or less as 0. The clamp to ±1e9 comes before the int conversion,
                   // which would otherwise overflow. A NaN or infinite number leaves the clip
                   // where it is.
                   return ScriptValue();
               });
    };
    gotoMethod("gotoAndPlay", true);
    gotoMethod("gotoAndStop", false);
    method(clipPrototype, "nextFrame",
           [clipOf](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               // Moves by host index, so no 1-based correction is needed, and `false` leaves the
               // clip stopped. There's no upper bound here; the host receives the index even past
               // the last frame.
               if (auto clip = clipOf(self))
                   vm.host().gotoFrame(*clip, vm.host().currentFrame(*clip) + 1, false);
               return ScriptValue();
           });
    method(clipPrototype, "prevFrame",
           [clipOf](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
               // Stays on the first frame when already there, since the index is held at 0.
               if (auto clip = clipOf(self))
                   vm.host().gotoFrame(*clip, std::max(0, vm.host().currentFrame(*clip) - 1),
                                       false);
               return ScriptValue();
           });

    // These get the runtime while its constructor is still running, so they must come after
    // everything above: they may rely on the prototypes, the global object and the built-in
    // classes being in place.
    installObjectExtras(*this);
    installArrayExtras(*this);
    installStringExtras(*this);
    installDate(*this);
    installTimers(*this);
    installStageAndColor(*this);
    installSound(*this);
    ScriptTextField::install(*this);
    ScriptLoading::install(*this);
    ScriptInput::install(*this);
    installMovieClipMethods(*this);
}
