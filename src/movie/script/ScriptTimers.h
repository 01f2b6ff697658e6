#pragma once

#include "movie/script/ScriptValue.h"

#include <functional>
#include <vector>

// The intervals and time-outs of a movie's scripts (setInterval, setTimeout), on the movie's
// clock in milliseconds since it started. They fire between frames: the timeline asks for the
// due ones after each tick.
class ScriptTimers
{
public:
    struct Timer
    {
        int id = 0;
        ScriptValue function; // the function form, or
        ScriptValue object; // the object-method form: object[method] looked up on each call
        QString method;
        QVector<ScriptValue> args;
        qint64 interval = 0;
        qint64 due = 0;
        bool repeat = true;
        ClipPath clip; // the timeline that set it: its scripts' `this` when none is given
        int swfVersion = 0;
    };

    // The player's timer fires no faster than this.
    static constexpr qint64 minInterval = 10;
    // A timer that fell behind fires at most this often in one go, then starts over from now.
    static constexpr int maxCatchUp = 10;
    // A script that sets intervals without end gets no more than these.
    static constexpr int maxTimers = 1000;

    // Returns its id (from 1), 0 when there are too many.
    int add(Timer timer, qint64 nowMs);
    bool remove(int id);
    bool contains(int id) const;
    int count() const { return int(m_timers.size()); }
    // The calls due by `nowMs`, in time order (a timer that fell behind fires up to maxCatchUp
    // times). Time-outs are gone once taken; intervals are scheduled again.
    std::vector<Timer> takeDue(qint64 nowMs);
    void forEachReference(const std::function<void(const ObjectPtr &)> &visit) const;
    void clear() { m_timers.clear(); }

private:
    std::vector<Timer> m_timers;
    int m_nextId = 1;
};
