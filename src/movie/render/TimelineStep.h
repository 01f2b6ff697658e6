#pragma once

#include "movie/render/Timeline.h"

#include <deque>

// Work of one tick or one replayed frame.
struct MovieTimeline::Step
{
    int allowance = 0; // new objects still allowed
    bool collectRoot = false; // the movie's own actions are reported (not during replays)
    FrameActions root;
    bool touchedSprites = false; // the movie's actions changed a sprite (a replay would not)
    bool rootKept = false; // the movie's timeline looped and kept clips with their own state
    bool collectSounds = false; // frames entered now are heard (not replays)
    QVector<SoundEvent> sounds;
    QVector<const TimelineState *> chain; // timelines being walked: never seek these
    bool live = false; // scripts may trace and open pages (not during replays)
    // Scripts wait here while the timelines advance, then run in this order (runQueued).
    std::deque<PendingUnload> unloads;
    // DoInitAction, on the timeline of the movie that holds it (found from where it was met)
    std::deque<std::pair<const TimelineState *, ActionBlocks>> inits;
    std::deque<const TimelineState *> loads; // new instances with load handlers
    std::deque<std::pair<const TimelineState *, ActionBlocks>> scripts;
    bool draining = false;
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
