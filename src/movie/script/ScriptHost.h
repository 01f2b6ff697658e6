#pragma once

#include "movie/SwfStream.h"
#include "movie/script/ScriptValue.h"

#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

class ClipDisplay;
struct PcmBuffer;
class SoundChannel;
struct SoundProgress;

struct EditTextField;

// A movie or variables a script asked for, fetched by the player without waiting for it.
struct LoadRequest
{
    enum class Kind { Movie, Variables, Unload, Sound };
    // How variables go with it: GET in the address's query, POST as the body.
    enum class Method { None, Get, Post };
    Kind kind = Kind::Movie;
    QString url;
    std::optional<ClipPath> clip; // a clip as the target
    int level = -1; // else a level (_levelN)
    ObjectPtr object; // else a LoadVars object (or a Sound object: a Sound load)
    ObjectPtr loader; // a MovieClipLoader whose listeners hear how a movie's load goes
    Method method = Method::None;
    QByteArray variables; // URL-encoded, sent with the request
    bool streaming = false; // a Sound load that plays as it arrives
};

// A script's Sound object asks for a defined sound to start or stop.
struct ScriptSoundRequest
{
    // Stop: the sound `soundId`; StopAll: every sound. Both within `clip`'s sounds when given.
    enum class Action { Start, Stop, StopAll };
    Action action = Action::Start;
    quint16 soundId = 0;
    double startSeconds = 0;
    int loops = 1;
    std::optional<ClipPath> clip; // whose sound it is; none: the whole movie's
    ClipPath from; // where soundId was found: its movie's library holds it
    std::shared_ptr<SoundProgress> progress; // a start's, kept by the mixer
    std::shared_ptr<const PcmBuffer> pcm; // a loaded sound's samples, in place of soundId's
};

// What a script may ask of the movie around it. Clips are addressed by their paths of depths;
// a path that leads nowhere is simply not found.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;

    virtual bool clipExists(const ClipPath &clip) = 0;
    // What `_root` names for a script running in `clip`: its level's timeline, or the loaded
    // movie's own when that one locks the root (_lockroot).
    virtual ClipPath rootOf(const ClipPath &clip) { return ClipLevels::root(ClipLevels::of(clip)); }
    // Whether a movie stands in level N.
    virtual bool levelExists(int level) { return level == 0; }
    // The depth of the sprite instance called `name` in `clip`.
    virtual std::optional<int> childNamed(const ClipPath &clip, const QString &name,
                                          Qt::CaseSensitivity cs) = 0;
    virtual QString instanceName(const ClipPath &clip) = 0;
    // The names of the clip's named children a script can address, by depth (for-in).
    virtual QStringList childNames(const ClipPath &clip)
    {
        Q_UNUSED(clip);
        return {};
    }
    // The clip's own variables (created on first use); null when the clip is gone.
    virtual ObjectPtr variables(const ClipPath &clip) = 0;

    // Properties by their number (0 _x ... 21 _ymouse).
    virtual ScriptValue property(const ClipPath &clip, int index) = 0;
    virtual void setProperty(const ClipPath &clip, int index, const ScriptValue &value) = 0;

    // Timeline control; frames 0-based.
    virtual void play(const ClipPath &clip) = 0;
    virtual void stop(const ClipPath &clip) = 0;
    virtual void gotoFrame(const ClipPath &clip, int frame, bool play) = 0;
    // False when the label is unknown.
    virtual bool gotoLabel(const ClipPath &clip, const QString &label, bool play) = 0;
    virtual int currentFrame(const ClipPath &clip) = 0;
    virtual int frameCount(const ClipPath &clip) = 0;
    virtual int frameOfLabel(const ClipPath &clip, const QString &label) = 0;
    // The frame's action blocks, for Call.
    virtual QVector<struct ActionBlock> frameActions(const ClipPath &clip, int frame) = 0;

    // The stage in pixels: the movie's header size, or with noScale the player's view.
    virtual QSizeF stageSize() { return {}; }
    // Stage.scaleMode (MovieView's numbers: 0 showAll ... 3 noScale) and Stage.align.
    virtual int stageScaleMode() { return 0; }
    virtual void setStageScaleMode(int mode) { Q_UNUSED(mode); }
    virtual QString stageAlign() { return {}; }
    virtual void setStageAlign(const QString &align) { Q_UNUSED(align); }
    // A clip's colour transform (Color); nullopt for the movie's own timeline or a missing clip.
    virtual std::optional<SwfColorTransform> colorTransform(const ClipPath &clip)
    {
        Q_UNUSED(clip);
        return std::nullopt;
    }
    virtual void setColorTransform(const ClipPath &clip, const SwfColorTransform &transform)
    {
        Q_UNUSED(clip);
        Q_UNUSED(transform);
    }

    // The character a library symbol's export name stands for (attachSound, attachMovie).
    virtual std::optional<quint16> exportedCharacter(const QString &name, Qt::CaseSensitivity cs)
    {
        Q_UNUSED(name);
        Q_UNUSED(cs);
        return std::nullopt;
    }
    // A sound's export name, in the library of the movie `from` belongs to (a loaded one's own).
    virtual std::optional<quint16> exportedSound(const ClipPath &from, const QString &name,
                                                 Qt::CaseSensitivity cs)
    {
        Q_UNUSED(from);
        return exportedCharacter(name, cs);
    }
    virtual void requestSound(const ScriptSoundRequest &request) { Q_UNUSED(request); }
    // The channels a clip's sounds pass (none: the whole movie's only).
    virtual std::vector<std::shared_ptr<SoundChannel>>
    soundChain(const std::optional<ClipPath> &clip)
    {
        Q_UNUSED(clip);
        return {};
    }
    // The sound settings of a clip's sounds (none: of the whole movie's); null when the clip
    // is gone.
    virtual std::shared_ptr<SoundChannel> soundChannel(const std::optional<ClipPath> &clip)
    {
        Q_UNUSED(clip);
        return nullptr;
    }
    // How long a defined sound plays once, in milliseconds; 0 when unknown.
    virtual double soundDuration(quint16 id)
    {
        Q_UNUSED(id);
        return 0;
    }

    virtual void trace(const QString &text) = 0;
    virtual void openUrl(const QString &url, const QString &window) = 0;
    virtual qint64 elapsedMs() = 0;

    // Edit texts: the field at `clip` (null when it is none), and a change a script made to
    // one (its drawing and layout follow; with `text`, its bound variable too).
    virtual EditTextField *textField(const ClipPath &) { return nullptr; }
    virtual void textFieldChanged(const ClipPath &, bool text) { Q_UNUSED(text); }
    virtual std::optional<ClipPath> textFocus() { return std::nullopt; }
    virtual void setTextFocus(const std::optional<ClipPath> &) { }
    // The key focus: an edit text, a button or a clip (Selection); false when it cannot
    // take it.
    virtual std::optional<ClipPath> keyFocus() { return textFocus(); }
    virtual bool setKeyFocus(const std::optional<ClipPath> &clip)
    {
        setTextFocus(clip);
        return true;
    }
    // A new empty field in `clip` (bounds in twips); false when it cannot be made.
    virtual bool createTextField(const ClipPath &, const QString &, int, const QRectF &)
    {
        return false;
    }
    // removeTextField: only fields scripts made go; false for others.
    virtual bool removeTextField(const ClipPath &) { return false; }
    // loadMovie, loadVariables and their level forms.
    virtual void load(const LoadRequest &) { }

    // Display-list edits and geometry for the MovieClip methods; null when there is no list.
    virtual ClipDisplay *clipDisplay() { return nullptr; }
};
