#pragma once

#include "movie/SwfMovie.h"
#include "movie/SwfStream.h"
#include "movie/media/PcmBuffer.h"
#include "movie/media/SoundChannel.h"
#include "movie/media/SoundFormat.h"
#include "movie/render/Filters.h"
#include "movie/script/ActionBlock.h"
#include "movie/script/ClipEvents.h"

#include <QHash>
#include <QTransform>
#include <QVector>

#include <optional>

// A PlaceObject/RemoveObject decoded once: only the fields the tag carries are set.
struct PlaceCommand
{
    bool remove = false;
    int depth = 0;
    bool move = false;
    std::optional<quint16> characterId;
    std::optional<QTransform> matrix;
    std::optional<SwfColorTransform> colorTransform;
    std::optional<quint16> ratio;
    std::optional<QString> name;
    std::optional<int> clipDepth;
    std::optional<bool> visible;
    std::optional<quint8> blendMode; // as the tag gives it
    std::optional<FilterListPtr> filters; // an empty list removes them
    std::optional<int> tabIndex; // SetTabIndex: the object's place in the Tab order
    ClipActionsPtr clipActions; // handlers of a new sprite instance; null: none
    int tagIndex = 0; // where it stands in the movie's tags: definitions must come before
};

// StartSound, or the frame's block of its timeline's sound stream.
struct SoundCommand
{
    enum class Kind { Start, StreamBlock };
    Kind kind = Kind::Start;
    quint16 soundId = 0; // Start
    SoundInfo info; // Start
    qsizetype offset = 0; // StreamBlock: the block's payload in the movie's body
    qsizetype length = 0;
    // A script's Sound object: where to start (seconds into the sound), where the start's
    // progress goes, and what a stop covers (every sound that passes `scope`; none: all).
    double startSeconds = 0;
    SoundProgressPtr progress;
    SoundChannelPtr scope;
    std::shared_ptr<const PcmBuffer> pcm; // a loaded sound's samples, in place of `soundId`'s
    bool stopAll = false; // every sound, streams too
};

struct FrameScript
{
    QVector<PlaceCommand> commands; // in tag order
    ActionBlocks actions; // every DoAction of the frame, in order
    ActionBlocks initActions; // DoInitAction blocks: once per movie, before `actions`
    QVector<SoundCommand> sounds; // in tag order
};

// A timeline (the movie's or a sprite's) with its control tags decoded per frame.
struct TimelineScript
{
    QVector<FrameScript> frames;
    QHash<QString, int> labels;
    std::optional<SoundStreamHead> streamHead; // the timeline's sound stream, if it has one

    int frameCount() const { return static_cast<int>(frames.size()); }
    // Exact name first, then ignoring case; -1 when unknown.
    int frameOfLabel(const QString &label) const;

    // Frames end at ShowFrame; definition tags met on the way are ignored here.
    // For a sprite, `tagIndex` is the DefineSprite's own index among the movie's tags; for the
    // movie's timeline (-1) each command takes its tag's index.
    static TimelineScript decode(const SwfMovie &movie, const QVector<SwfTag> &tags,
                                 int tagIndex = -1);
};

namespace TimelineTags {

bool decodePlace(quint16 code, QByteArrayView payload, int swfVersion, PlaceCommand *command);
// Skips a FILTERLIST; false on an unknown filter.
bool skipFilterList(SwfStream &in);
// Reads one; null when it does not read whole.
FilterListPtr readFilterList(SwfStream &in);
// CLIPACTIONS: the event flags are 16 bits wide up to SWF 5, 32 from SWF 6. Null when no
// handler reads whole.
ClipActionsPtr readClipActions(SwfStream &in, int swfVersion);

} // namespace TimelineTags
