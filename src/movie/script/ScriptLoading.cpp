/*
 * Turns script calls that load movies, load variables or open pages into LoadRequests for the
 * host, and turns the answers back into script members. A call finds its target with levelOf,
 * resolveClip or the VM, and clip loads then pass through submit, which picks level or clip
 * addressing and attaches the sender's variables. LoadVars requests go to the host directly, with
 * the receiving object in the request. The host fetches without waiting, so a result arrives later
 * through loaded, which fills that object and calls its onLoad. encodeVariables and
 * decodeVariables are the two directions of the same URL-encoded text.
 */
#include "movie/script/ScriptLoading.h"

#include "movie/script/ActionInterpreter.h"
#include "movie/script/ScriptInput.h"

#include <QUrl>

#include <cmath>

namespace ScriptLoading {

// "_level12" gives 12. "_level" alone and "_level1.menu" give nothing, so the latter is left to be
// resolved as a path. Case is ignored here whatever the VM's case rule is.
std::optional<int> levelOf(const QString &target)
{
    const QString name = target.trimmed();
    if (!name.startsWith(QLatin1String("_level"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString digits = name.mid(6);
    // Five digits at most keeps the number within 99999, so toInt cannot overflow.
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    for (const QChar c : digits) {
        if (!c.isDigit())
            return std::nullopt;
    }
    return digits.toInt();
}

// Walks the path one part at a time from `from`, and a single part that cannot be found fails the
// whole path. An empty path means `from` itself.
std::optional<ClipPath> resolveClip(ActionInterpreter &vm, const ClipPath &from,
                                    const QString &text)
{
    const QString path = text.trimmed();
    const Qt::CaseSensitivity cs = vm.caseRule();
    ClipPath at = from;
    if (path.isEmpty())
        return at;
    // One slash anywhere selects slash notation, and dots then no longer separate: "../menu" goes
    // to the parent and then to its child "menu", while "_parent.menu" says the same with dots.
    const bool slash = path.contains(QLatin1Char('/'));
    if (slash && path.startsWith(QLatin1Char('/')))
        at = vm.host().rootOf(from);
    const QStringList parts =
        path.split(slash ? QLatin1Char('/') : QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("..") || part.compare(QLatin1String("_parent"), cs) == 0) {
            // A level's timeline has no parent. Its path must not be shortened either, since what
            // would be removed is not a child's depth.
            if (ClipLevels::isRoot(at))
                return std::nullopt;
            at.removeLast();
        } else if (part.compare(QLatin1String("_root"), cs) == 0) {
            // Taken from the clip reached so far, not from `from`, because a loaded movie on the
            // way may lock its own root.
            at = vm.host().rootOf(at);
        } else if (const std::optional<int> level = levelOf(part)) {
            if (!vm.host().levelExists(*level))
                return std::nullopt;
            at = ClipLevels::root(*level);
        } else if (part.compare(QLatin1String("this"), cs) == 0 || part == QLatin1String(".")) {
            continue;
        } else if (const std::optional<int> depth = vm.host().childNamed(at, part, cs)) {
            // Reserved names are tested before children, so a child instance called "_root" cannot
            // be reached by that name. The optional is tested for presence, so depth 0 counts as
            // found.
            at.append(*depth);
        } else {
            return std::nullopt;
        }
    }
    return at;
}

namespace {

// Any other value, including both bits set (3), sends no variables.
LoadRequest::Method methodOf(int bits)
{
    switch (bits) {
    case 1:
        return LoadRequest::Method::Get;
    case 2:
        return LoadRequest::Method::Post;
    default:
        return LoadRequest::Method::None;
    }
}

// `otherwise` stands in for an absent or undefined argument only. A name that is neither GET nor
// POST gives None, even when `otherwise` is Post, and sendAndLoad has to allow for that.
LoadRequest::Method methodNamed(ActionInterpreter &vm, const QVector<ScriptValue> &args, int at,
                                LoadRequest::Method otherwise)
{
    if (args.size() <= at || args[at].isUndefined())
        return otherwise;
    const QString name = vm.toString(args[at]).trimmed();
    if (name.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0)
        return LoadRequest::Method::Get;
    if (name.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0)
        return LoadRequest::Method::Post;
    return LoadRequest::Method::None;
}

QByteArray variablesOf(ActionInterpreter &vm, const ClipPath &clip)
{
    // The variables are null when the clip is gone, and then nothing is sent. Percent-encoding
    // leaves plain ASCII, so the conversion to Latin-1 loses nothing.
    const ObjectPtr variables = vm.host().variables(clip);
    return variables ? encodeVariables(vm, variables).toLatin1() : QByteArray();
}

// A page in the browser, with the variables in its query: the browser is handed an address
// only, so POST goes the same way.
void openPage(ActionInterpreter &vm, const QString &url, const QString &window,
              const QByteArray &variables)
{
    // Variables join a query that is already there: "page?a=1" with "b=2" becomes "page?a=1&b=2",
    // while "page" becomes "page?b=2".
    QString address = url.trimmed();
    if (!variables.isEmpty())
        address += (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
            QString::fromLatin1(variables);
    vm.getUrl(address, window);
}

// A load into `target` (a clip, or a level's timeline), its variables from `sender`.
void submit(ActionInterpreter &vm, LoadRequest load, const ClipPath &target, const ClipPath &sender)
{
    // A movie load or an unload aimed at a level's timeline is addressed by level number, since it
    // concerns the whole level. Variables for the same timeline go by clip path, because they are
    // set on the timeline itself.
    if (ClipLevels::isRoot(target) && load.kind != LoadRequest::Kind::Variables)
        load.level = ClipLevels::of(target);
    else
        load.clip = target;
    if (load.method != LoadRequest::Method::None)
        load.variables = variablesOf(vm, sender);
    // An unload carries no address, so it is exempt; other requests without one are dropped
    // silently.
    if (load.kind != LoadRequest::Kind::Unload && load.url.isEmpty())
        return;
    vm.host().load(load);
}

} // namespace

// True means the call was dealt with, even if nothing was loaded; false leaves the caller to open
// the address as a plain page. In `flags`, 0x80 asks for variables, 0x40 makes `window` a clip
// path, and the low two bits give the method: 0xC1 loads variables into a clip and sends the
// current clip's own by GET.
bool request(ActionInterpreter &vm, const QString &url, const QString &window, quint8 flags,
             const ClipPath &current)
{
    const bool variables = flags & 0x80;
    const bool clipTarget = flags & 0x40;
    LoadRequest load;
    load.url = url.trimmed();
    load.method = methodOf(flags & 0x03);
    std::optional<ClipPath> target;
    // Tested before the clip flag, so a window named "_level2" is a load even when 0x40 is not
    // set. The level's existence is not asked for, unlike in resolveClip, so a request may name a
    // level where no movie stands yet.
    if (const std::optional<int> level = levelOf(window)) {
        target = ClipLevels::root(*level);
    } else if (clipTarget) {
        target = resolveClip(vm, current, window);
        if (!target)
            return true; // no such clip: nothing to load into
    } else if (load.method != LoadRequest::Method::None) {
        // The method alone marks this as a page that takes variables; the browser gets them in the
        // query.
        openPage(vm, url, window, variablesOf(vm, current));
        return true;
    } else {
        return false;
    }
    // An empty address means unloading only for a movie. With the variables flag the kind stays
    // Variables, and submit then drops the request.
    if (variables)
        load.kind = LoadRequest::Kind::Variables;
    else if (load.url.isEmpty())
        load.kind = LoadRequest::Kind::Unload;
    else
        load.kind = LoadRequest::Kind::Movie;
    submit(vm, load, *target, current);
    return true;
}

// Pairs come back in the order of the text, with repeated names kept, so a caller that sets them
// in turn sets the later value last. The cap counts the pairs kept, not the pieces skipped.
QVector<std::pair<QString, QString>> decodeVariables(const QByteArray &text)
{
    QVector<std::pair<QString, QString>> pairs;
    const auto decode = [](QByteArray part) {
        // Plus signs must become spaces before the percent-decoding, or an encoded plus would be
        // lost as well: "a%2Bb+c" decodes to "a+b c".
        part.replace('+', ' ');
        return QUrl::fromPercentEncoding(part);
    };
    for (const QByteArray &piece : text.split('&')) {
        if (pairs.size() >= maxVariables)
            break;
        // Line breaks are cut before decoding, so an encoded "%0A" at the end of a value survives.
        QByteArray item = piece;
        // Servers often end the text with a line break.
        while (item.endsWith('\n') || item.endsWith('\r'))
            item.chop(1);
        if (item.isEmpty())
            continue;
        // The first equals sign divides the piece: "a=b=c" is the name "a" with the value "b=c". A
        // piece without one is a name with an empty value, and "=x" is skipped for want of a name.
        const qsizetype equals = item.indexOf('=');
        const QString name = decode(equals < 0 ? item : item.left(equals));
        if (name.isEmpty())
            continue;
        pairs.append({name, equals < 0 ? QString() : decode(item.mid(equals + 1))});
    }
    return pairs;
}

// Sends the members that are enumerable, held by the object itself and not functions, so a handler
// such as onLoad stays out. Names and values are both encoded: a member "a" holding "x y" gives
// "a=x%20y", and an "&" inside a value becomes "%26", which decodeVariables does not split on.
QString encodeVariables(ActionInterpreter &vm, const ObjectPtr &object)
{
    QStringList pairs;
    const auto encode = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    for (const QString &name : object->enumerableNames()) {
        const ScriptValue *value = object->own(name, Qt::CaseSensitive);
        if (!value || (value->isObject() && value->object()->isFunction()))
            continue;
        pairs.append(encode(name) + QLatin1Char('=') + encode(vm.toString(*value)));
        if (pairs.size() > maxVariables)
            break;
    }
    return vm.checkedString(pairs.join(QLatin1Char('&')));
}

// The runtime's global object and its object, function and clip prototypes must exist before this
// runs. It also installs the clip methods and MovieClipLoader, so neither needs a call of its own.
void install(ScriptRuntime &runtime)
{
    const auto cs = Qt::CaseSensitive;
    auto function = [&](NativeFunction code) {
        auto object = std::make_shared<ScriptObject>(ScriptObject::Kind::Function);
        object->prototype = runtime.functionPrototype;
        object->native = std::move(code);
        return object;
    };
    const ObjectPtr constructor =
        function([](ActionInterpreter &, const ScriptValue &, const QVector<ScriptValue> &) {
            return ScriptValue();
        });
    const auto prototype = std::make_shared<ScriptObject>();
    prototype->prototype = runtime.objectPrototype;
    constructor->set(QStringLiteral("prototype"), ScriptValue(prototype), cs);
    runtime.global->set(QStringLiteral("LoadVars"), ScriptValue(constructor), cs);
    installClipMethods(runtime);
    installClipLoader(runtime);
    const auto method = [&](const char *name, NativeFunction code) {
        prototype->set(QLatin1String(name), ScriptValue(function(std::move(code))), cs);
        // DontEnum keeps the methods out of a script's for-in over a LoadVars object.
        prototype->changeFlags(QLatin1String(name), ScriptObject::DontEnum, 0, cs);
    };
    method("load",
           [](ActionInterpreter &vm, const ScriptValue &self, const QVector<ScriptValue> &args) {
               if (!self.isObject() || args.isEmpty())
                   return ScriptValue(false);
               LoadRequest load;
               load.kind = LoadRequest::Kind::Variables;
               load.url = vm.toString(args[0]).trimmed();
               load.object = self.object();
               if (load.url.isEmpty())
                   return ScriptValue(false);
               // Cleared before the request goes out, so a script that polls `loaded` sees false
               // until the answer is in.
               vm.setMember(self, QStringLiteral("loaded"), false);
               // The flag is set once the member exists. Without it `loaded` would be enumerable,
               // and encodeVariables would send it along with the script's own variables.
               self.object()->changeFlags(QStringLiteral("loaded"), ScriptObject::DontEnum, 0,
                                          Qt::CaseSensitive);
               vm.host().load(load);
               return ScriptValue(true);
           });
    // send opens the page in the browser; sendAndLoad posts to the movie's own places and
    // decodes the answer into the target object, whose onLoad hears how it went.
    method("send",
           [](ActionInterpreter &vm, const ScriptValue &self, const QVector<ScriptValue> &args) {
               if (!self.isObject() || args.isEmpty())
                   return ScriptValue(false);
               const QString window = args.size() > 1 ? vm.toString(args[1]) : QString();
               openPage(vm, vm.toString(args[0]), window,
                        encodeVariables(vm, self.object()).toLatin1());
               return ScriptValue(true);
           });
    // The object called supplies the variables, and the second argument receives the answer; both
    // may be the same object. True means the request was handed over, not that it succeeded.
    method("sendAndLoad",
           [](ActionInterpreter &vm, const ScriptValue &self, const QVector<ScriptValue> &args) {
               if (!self.isObject() || args.size() < 2 || !args[1].isObject())
                   return ScriptValue(false);
               LoadRequest load;
               load.kind = LoadRequest::Kind::Variables;
               load.url = vm.toString(args[0]).trimmed();
               load.object = args[1].object();
               load.method = methodNamed(vm, args, 2, LoadRequest::Method::Post);
               // An unknown method name comes back as None, which would mean sending no variables,
               // so it falls back to POST.
               if (load.method == LoadRequest::Method::None)
                   load.method = LoadRequest::Method::Post;
               // Encoded at the time of the call, so what a script changes afterwards does not
               // reach the request.
               load.variables = encodeVariables(vm, self.object()).toLatin1();
               if (load.url.isEmpty())
                   return ScriptValue(false);
               vm.setMember(args[1], QStringLiteral("loaded"), false);
               load.object->changeFlags(QStringLiteral("loaded"), ScriptObject::DontEnum, 0,
                                        Qt::CaseSensitive);
               vm.host().load(load);
               return ScriptValue(true);
           });
    method("decode",
           [](ActionInterpreter &vm, const ScriptValue &self, const QVector<ScriptValue> &args) {
               if (!self.isObject() || args.isEmpty())
                   return ScriptValue();
               // UTF-8 is what the percent-decoding reads back, so characters that were not
               // encoded come through intact.
               for (const auto &[name, value] : decodeVariables(vm.toString(args[0]).toUtf8()))
                   vm.setMember(self, name, value);
               return ScriptValue();
           });
    method("toString",
           [](ActionInterpreter &vm, const ScriptValue &self, const QVector<ScriptValue> &) {
               return self.isObject() ? ScriptValue(encodeVariables(vm, self.object()))
                                      : ScriptValue();
           });
}

// The methods go on the prototype shared by clips. A script can call them with some other `this`,
// so each one checks that self is a clip and otherwise does nothing.
void installClipMethods(ScriptRuntime &runtime)
{
    const auto cs = Qt::CaseSensitive;
    const auto method = [&](const char *name, NativeFunction code) {
        auto function = std::make_shared<ScriptObject>(ScriptObject::Kind::Function);
        function->prototype = runtime.functionPrototype;
        function->native = std::move(code);
        runtime.clipPrototype->set(QLatin1String(name), ScriptValue(function), cs);
        runtime.clipPrototype->changeFlags(QLatin1String(name), ScriptObject::DontEnum, 0, cs);
    };
    // clip.loadMovie(url [, method]), clip.loadVariables(url [, method]): the clip's own
    // variables go with a GET or POST.
    const auto loadInto = [](LoadRequest::Kind kind) {
        // The kind is captured by value, because the returned function outlives loadInto's
        // parameter.
        return [kind](ActionInterpreter &vm, const ScriptValue &self,
                      const QVector<ScriptValue> &args) {
            if (!self.isClip() || args.isEmpty())
                return ScriptValue();
            LoadRequest load;
            load.kind = kind;
            load.url = vm.toString(args[0]).trimmed();
            load.method = methodNamed(vm, args, 1, LoadRequest::Method::None);
            // The clip is both target and sender: its own variables go out and the answer comes
            // back to it.
            submit(vm, load, self.clipPath(), self.clipPath());
            return ScriptValue();
        };
    };
    method("loadMovie", loadInto(LoadRequest::Kind::Movie));
    method("loadVariables", loadInto(LoadRequest::Kind::Variables));
    method("unloadMovie",
           [](ActionInterpreter &vm, const ScriptValue &self, const QVector<ScriptValue> &) {
               if (self.isClip()) {
                   LoadRequest load;
                   load.kind = LoadRequest::Kind::Unload;
                   submit(vm, load, self.clipPath(), self.clipPath());
               }
               return ScriptValue();
           });
    method("getURL",
           [](ActionInterpreter &vm, const ScriptValue &self, const QVector<ScriptValue> &args) {
               if (!self.isClip() || args.isEmpty())
                   return ScriptValue();
               const QString window = args.size() > 1 ? vm.toString(args[1]) : QString();
               const LoadRequest::Method how = methodNamed(vm, args, 2, LoadRequest::Method::None);
               // These are the method bits that request reads. The clip flag is left out, so a
               // window argument counts as a level or a browser window and not as a path to a
               // clip.
               const quint8 flags = how == LoadRequest::Method::Get ? 1
                   : how == LoadRequest::Method::Post               ? 2
                                                                    : 0;
               // False comes back when there is neither a level nor a method, and the address is
               // then opened as it stands.
               if (!request(vm, vm.toString(args[0]), window, flags, self.clipPath()))
                   vm.getUrl(vm.toString(args[0]), window);
               return ScriptValue();
           });
}

void installClipLoader(ScriptRuntime &runtime)
{
    const auto cs = Qt::CaseSensitive;
    auto function = [&](NativeFunction code) {
        auto object = std::make_shared<ScriptObject>(ScriptObject::Kind::Function);
        object->prototype = runtime.functionPrototype;
        object->native = std::move(code);
        return object;
    };
    // Each loader has its own listeners; they hear onLoadStart, onLoadProgress,
    // onLoadComplete and onLoadInit, or onLoadError.
    const ObjectPtr constructor =
        function([](ActionInterpreter &vm, const ScriptValue &self, const QVector<ScriptValue> &) {
            // Run on the new object and not on the prototype, where all loaders would share one
            // list.
            if (self.isObject())
                ScriptInput::addListenerMethods(vm.runtime(), self.object());
            return ScriptValue();
        });
    const auto prototype = std::make_shared<ScriptObject>();
    prototype->prototype = runtime.objectPrototype;
    constructor->set(QStringLiteral("prototype"), ScriptValue(prototype), cs);
    runtime.global->set(QStringLiteral("MovieClipLoader"), ScriptValue(constructor), cs);
    const auto method = [&](const char *name, NativeFunction code) {
        prototype->set(QLatin1String(name), ScriptValue(function(std::move(code))), cs);
        prototype->changeFlags(QLatin1String(name), ScriptObject::DontEnum, 0, cs);
    };
    // A clip, a path to one, or a level's number.
    const auto targetOf = [](ActionInterpreter &vm,
                             const ScriptValue &target) -> std::optional<ClipPath> {
        if (target.isNumber()) {
            const double level = target.number();
            // Checked before the cast to int: 2 is accepted, while -1, 2.5 and NaN are refused.
            // NaN passes both range tests but differs from its own floor.
            if (level < 0 || level > ClipLevels::highest || level != std::floor(level))
                return std::nullopt;
            return ClipLevels::root(int(level));
        }
        return vm.targetClip(target);
    };
    // The answer tells whether the request was made; how the load went is heard by the loader's
    // listeners. An empty address is refused here, because submit would drop it without a word and
    // the script would still get true.
    method("loadClip",
           [targetOf](ActionInterpreter &vm, const ScriptValue &self,
                      const QVector<ScriptValue> &args) {
               if (!self.isObject() || args.size() < 2)
                   return ScriptValue(false);
               const std::optional<ClipPath> target = targetOf(vm, args[1]);
               LoadRequest load;
               load.kind = LoadRequest::Kind::Movie;
               load.url = vm.toString(args[0]).trimmed();
               // Kept in the request so that the host can find whose listeners to tell.
               load.loader = self.object();
               if (!target || load.url.isEmpty())
                   return ScriptValue(false);
               // No method is set, so no variables are sent and the sender has no effect.
               submit(vm, load, *target, *target);
               return ScriptValue(true);
           });
    method("unloadClip",
           [targetOf](ActionInterpreter &vm, const ScriptValue &self,
                      const QVector<ScriptValue> &args) {
               if (!self.isObject() || args.isEmpty())
                   return ScriptValue(false);
               const std::optional<ClipPath> target = targetOf(vm, args[0]);
               if (!target)
                   return ScriptValue(false);
               // No loader goes with an unload, so the request names no listeners to tell.
               LoadRequest load;
               load.kind = LoadRequest::Kind::Unload;
               submit(vm, load, *target, *target);
               return ScriptValue(true);
           });
}

// The order matters: the variables first, then `loaded`, so that a pair called "loaded" in the
// answer cannot replace the real result, and onLoad last, so that the handler finds both in place.
// A failed load comes this way too, with `ok` false.
void loaded(ActionInterpreter &vm, const ObjectPtr &object,
            const QVector<std::pair<QString, QString>> &variables, bool ok)
{
    const ScriptValue self(object);
    for (const auto &[name, value] : variables)
        vm.setMember(self, name, value);
    vm.setMember(self, QStringLiteral("loaded"), ok);
    vm.callMethod(self, QStringLiteral("onLoad"), {ScriptValue(ok)});
}

} // namespace ScriptLoading
