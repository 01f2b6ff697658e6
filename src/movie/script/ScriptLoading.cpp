#include "movie/script/ScriptLoading.h"

#include "movie/script/ActionInterpreter.h"

#include <QUrl>

namespace ScriptLoading {

std::optional<int> levelOf(const QString &target)
{
    const QString name = target.trimmed();
    if (!name.startsWith(QLatin1String("_level"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString digits = name.mid(6);
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    for (const QChar c : digits) {
        if (!c.isDigit())
            return std::nullopt;
    }
    return digits.toInt();
}

std::optional<ClipPath> resolveClip(ActionInterpreter &vm, const ClipPath &from,
                                    const QString &text)
{
    const QString path = text.trimmed();
    const Qt::CaseSensitivity cs = vm.caseRule();
    ClipPath at = from;
    if (path.isEmpty())
        return at;
    const bool slash = path.contains(QLatin1Char('/'));
    if (slash && path.startsWith(QLatin1Char('/')))
        at = {};
    const QStringList parts =
        path.split(slash ? QLatin1Char('/') : QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("..") || part.compare(QLatin1String("_parent"), cs) == 0) {
            if (at.isEmpty())
                return std::nullopt;
            at.removeLast();
        } else if (part.compare(QLatin1String("_root"), cs) == 0 ||
                   part.compare(QLatin1String("_level0"), cs) == 0) {
            at = {};
        } else if (part.compare(QLatin1String("this"), cs) == 0 || part == QLatin1String(".")) {
            continue;
        } else if (const std::optional<int> depth = vm.host().childNamed(at, part, cs)) {
            at.append(*depth);
        } else {
            return std::nullopt;
        }
    }
    return at;
}

bool request(ActionInterpreter &vm, const QString &url, const QString &window, quint8 flags,
             const ClipPath &current)
{
    const bool variables = flags & 0x80;
    const bool clipTarget = flags & 0x40;
    LoadRequest load;
    load.url = url.trimmed();
    if (const std::optional<int> level = levelOf(window)) {
        load.level = *level;
        if (*level == 0)
            load.clip = ClipPath {};
    } else if (clipTarget) {
        load.clip = resolveClip(vm, current, window);
        if (!load.clip)
            return true; // no such clip: nothing to load into
    } else {
        return false;
    }
    if (variables)
        load.kind = LoadRequest::Kind::Variables;
    else if (load.url.isEmpty())
        load.kind = LoadRequest::Kind::Unload;
    else
        load.kind = LoadRequest::Kind::Movie;
    if (load.kind != LoadRequest::Kind::Unload && load.url.isEmpty())
        return true;
    vm.host().load(load);
    return true;
}

QVector<std::pair<QString, QString>> decodeVariables(const QByteArray &text)
{
    QVector<std::pair<QString, QString>> pairs;
    const auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return QUrl::fromPercentEncoding(part);
    };
    for (const QByteArray &piece : text.split('&')) {
        if (pairs.size() >= maxVariables)
            break;
        QByteArray item = piece;
        // Servers often end the text with a line break.
        while (item.endsWith('\n') || item.endsWith('\r'))
            item.chop(1);
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        const QString name = decode(equals < 0 ? item : item.left(equals));
        if (name.isEmpty())
            continue;
        pairs.append({name, equals < 0 ? QString() : decode(item.mid(equals + 1))});
    }
    return pairs;
}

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
    const auto method = [&](const char *name, NativeFunction code) {
        prototype->set(QLatin1String(name), ScriptValue(function(std::move(code))), cs);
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
               vm.setMember(self, QStringLiteral("loaded"), false);
               self.object()->changeFlags(QStringLiteral("loaded"), ScriptObject::DontEnum, 0,
                                          Qt::CaseSensitive);
               vm.host().load(load);
               return ScriptValue(true);
           });
    method("decode",
           [](ActionInterpreter &vm, const ScriptValue &self, const QVector<ScriptValue> &args) {
               if (!self.isObject() || args.isEmpty())
                   return ScriptValue();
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
