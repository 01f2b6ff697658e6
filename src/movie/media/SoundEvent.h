#pragma once

#include "movie/media/SoundChannel.h"

#include <memory>

struct SoundCommand;
struct SwfMovie;
struct SoundStreamHead;
struct TimelineState;

// A sound a timeline asked for as it entered a frame while playing, or a script asked for. The
// pointers stay valid until the timeline's next tick or seek; a script's command is held by
// the event itself.
struct SoundEvent
{
    SoundEvent() = default;
    SoundEvent(const SoundCommand *command, const SoundStreamHead *streamHead,
               const TimelineState *timeline, int frame)
        : command(command)
        , streamHead(streamHead)
        , timeline(timeline)
        , frame(frame)
    { }

    const SoundCommand *command = nullptr;
    const SoundStreamHead *streamHead = nullptr; // StreamBlock: its timeline's head
    const TimelineState *timeline = nullptr; // tells one timeline's stream from another's
    int frame = 0; // the frame of that timeline just entered
    std::shared_ptr<const SoundCommand> owned; // what `command` points to, for a script's
    SoundChain chain; // the channels it passes: its clip's and those around it
    // The movie whose sounds and stream blocks it names, when not the player's own (a level's).
    std::shared_ptr<const SwfMovie> movie;
};
