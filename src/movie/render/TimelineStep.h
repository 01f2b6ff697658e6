#pragma once

#include "movie/render/Timeline.h"

// Work of one tick or one replayed frame.
struct MovieTimeline::Step
{
    int allowance = 0; // new objects still allowed
    bool collectRoot = false; // the movie's own actions are reported (not during replays)
    FrameActions root;
    bool touchedSprites = false; // the movie's actions changed a sprite (a replay would not)
    bool collectSounds = false; // frames entered now are heard (not replays)
    QVector<SoundEvent> sounds;
    QVector<const TimelineState *> chain; // timelines being walked: never seek these
    bool live = false; // scripts may trace and open pages (not during replays)
    ClipPath walked; // depths down to the timeline being stepped: a hint, checked before use
};

// Appends a depth to the walked path while in scope.
class WalkGuard
{
public:
    WalkGuard(ClipPath &walked, int depth)
        : m_walked(walked)
    {
        m_walked.append(depth);
    }
    ~WalkGuard() { m_walked.removeLast(); }
    WalkGuard(const WalkGuard &) = delete;
    WalkGuard &operator=(const WalkGuard &) = delete;

private:
    ClipPath &m_walked;
};

// Keeps a timeline on the chain of those being walked while in scope.
class ChainGuard
{
public:
    ChainGuard(QVector<const TimelineState *> &chain, const TimelineState *state)
        : m_chain(chain)
    {
        m_chain.append(state);
    }
    ~ChainGuard() { m_chain.removeLast(); }
    ChainGuard(const ChainGuard &) = delete;
    ChainGuard &operator=(const ChainGuard &) = delete;

private:
    QVector<const TimelineState *> &m_chain;
};
