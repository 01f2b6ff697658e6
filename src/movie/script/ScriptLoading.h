#pragma once

#include "movie/script/ScriptValue.h"

#include <QString>

#include <optional>

class ActionInterpreter;
struct ScriptRuntime;

// loadMovie, loadVariables and unloadMovie as GetURL and GetURL2 ask for them: a `_levelN`
// window or a clip target with the load flags. The host fetches; nothing is read here.
namespace ScriptLoading {

// True when the action is a load (handed to the host, or dropped when its target is not
// there); false when it is a plain page address.
bool request(ActionInterpreter &vm, const QString &url, const QString &window, quint8 flags,
             const ClipPath &current);
// N of "_levelN"; none for other names.
std::optional<int> levelOf(const QString &target);
// A clip by a slash or dot path from `from` (a leading / or _root starts at the movie's
// timeline); the last part may name an edit text. None when it leads nowhere.
std::optional<ClipPath> resolveClip(ActionInterpreter &vm, const ClipPath &from,
                                    const QString &path);

// Decodes URL-encoded variables (a=1&b=two) in their order; later ones of the same name win
// when set. At most `maxVariables` pairs are taken.
QVector<std::pair<QString, QString>> decodeVariables(const QByteArray &text);
constexpr int maxVariables = 10000;
// URL-encoded text of the object's own enumerable properties that are no functions.
QString encodeVariables(ActionInterpreter &vm, const ObjectPtr &object);

// LoadVars: load(url), send, sendAndLoad, decode(text), toString(), and onLoad(success) once
// it is over; the MovieClip methods loadMovie, loadVariables, unloadMovie and getURL.
void install(ScriptRuntime &runtime);
void installClipMethods(ScriptRuntime &runtime);
// MovieClipLoader: loadClip(url, target), unloadClip(target), addListener, removeListener.
void installClipLoader(ScriptRuntime &runtime);
// What arrived for a LoadVars object (ok false: nothing could be had).
void loaded(ActionInterpreter &vm, const ObjectPtr &object,
            const QVector<std::pair<QString, QString>> &variables, bool ok);

} // namespace ScriptLoading
