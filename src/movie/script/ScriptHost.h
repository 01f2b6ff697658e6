#pragma once

#include "movie/script/ScriptValue.h"

#include <optional>

class ClipDisplay;

// What a script may ask of the movie around it. Clips are addressed by their paths of depths;
// a path that leads nowhere is simply not found.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;

    virtual bool clipExists(const ClipPath &clip) = 0;
    // The depth of the sprite instance called `name` in `clip`.
    virtual std::optional<int> childNamed(const ClipPath &clip, const QString &name,
                                          Qt::CaseSensitivity cs) = 0;
    virtual QString instanceName(const ClipPath &clip) = 0;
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

    virtual void trace(const QString &text) = 0;
    virtual void openUrl(const QString &url, const QString &window) = 0;
    virtual qint64 elapsedMs() = 0;

    // Display-list edits and geometry for the MovieClip methods; null when there is no list.
    virtual ClipDisplay *clipDisplay() { return nullptr; }
};
