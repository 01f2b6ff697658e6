/*
 * Keeps the pending script calls in one list and turns the movie's clock into copies of the calls
 * to run. The script functions at the end build a timer from their arguments and store it in the
 * runtime's list, which raises the interval, sets the due time and gives the id that a script
 * later clears by. Taking the due calls changes the list first and returns copies, so a call that
 * sets or clears timers cannot disturb the loop.
 */
#include "movie/script/ScriptTimers.h"

#include <algorithm>

int ScriptTimers::add(Timer timer, qint64 nowMs)
{
    if (int(m_timers.size()) >= maxTimers)
        return 0;
    timer.interval = std::max(timer.interval, minInterval);
    timer.due = nowMs + timer.interval;
    timer.id = m_nextId++;
    if (m_nextId <= 0)
        m_nextId = 1;
    m_timers.push_back(std::move(timer));
    return m_timers.back().id;
}

bool ScriptTimers::remove(int id)
{
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [id](const Timer &timer) { return timer.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

bool ScriptTimers::contains(int id) const
{
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [id](const Timer &timer) { return timer.id == id; });
}

// A repeating timer is copied before its due time moves on, so each copy carries the time it was
// meant for. With interval 10, due 100 and now 125 it yields 100, 110 and 120, and is next due at
// 130. With now 1000 it yields ten calls, 100 to 190, and is next due at 1010.
std::vector<ScriptTimers::Timer> ScriptTimers::takeDue(qint64 nowMs)
{
    std::vector<Timer> due;
    std::vector<int> finished;
    for (Timer &timer : m_timers) {
        if (timer.due > nowMs)
            continue;
        if (!timer.repeat) {
            due.push_back(timer);
            finished.push_back(timer.id);
            continue;
        }
        int fired = 0;
        while (timer.due <= nowMs && fired < maxCatchUp) {
            due.push_back(timer);
            timer.due += timer.interval;
            ++fired;
        }
        if (timer.due <= nowMs)
            timer.due = nowMs + timer.interval; // fell too far behind: start over
    }
    // Erased only after the loop, since erasing inside it would invalidate the iteration.
    for (int id : finished)
        remove(id);
    // Stable, so calls due at the same millisecond keep the order in which their timers were
    // added.
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer &a, const Timer &b) { return a.due < b.due; });
    return due;
}

void ScriptTimers::forEachReference(const std::function<void(const ObjectPtr &)> &visit) const
{
    for (const Timer &timer : m_timers) {
        for (const ScriptValue *value : {&timer.function, &timer.object}) {
            if (value->isObject())
                visit(value->object());
        }
        for (const ScriptValue &arg : timer.args) {
            if (arg.isObject())
                visit(arg.object());
        }
    }
}

// ---- setInterval, setTimeout, getTimer ----

#include "movie/script/ScriptNatives.h"

using namespace ScriptNatives;

namespace {

// setInterval(function, ms, args...) or setInterval(object, "method", ms, args...)
ScriptValue addTimer(ActionInterpreter &vm, const Args &args, bool repeat)
{
    ScriptTimers::Timer timer;
    timer.repeat = repeat;
    timer.clip = vm.currentClip();
    timer.swfVersion = vm.version();
    qsizetype next = 0;
    const ScriptValue first = arg(args, 0);
    if (first.isObject() && first.object()->isFunction()) {
        timer.function = first;
        next = 1;
    } else if ((first.isObject() || first.isClip()) && args.size() >= 2) {
        timer.object = first;
        timer.method = vm.toString(args[1]);
        next = 2;
    } else {
        return ScriptValue();
    }
    // `next` is the place of the interval: 1 in the function form, 2 in the method form. What
    // follows it goes to the call. NaN or a negative interval becomes 0 here, which add() raises
    // to the minimum; the upper bound keeps now plus interval far from overflow.
    const double interval = vm.toNumber(arg(args, next));
    timer.interval = ScriptConvert::bounded(interval, 0, qint64(1) << 40);
    timer.args = args.mid(next + 1);
    const int id = vm.runtime().timers.add(std::move(timer), vm.host().elapsedMs());
    return id > 0 ? ScriptValue(id) : ScriptValue();
}

} // namespace

void installTimers(ScriptRuntime &runtime)
{
    Installer in(runtime);
    const ObjectPtr global = runtime.global;
    in.method(global, "setInterval",
              [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                  return addTimer(vm, args, true);
              });
    in.method(global, "setTimeout",
              [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
                  return addTimer(vm, args, false);
              });
    // Both names share this, as time-outs and intervals draw ids from one counter. An id of 3.7
    // clears timer 3; a negative one becomes 0, which no timer has.
    auto clear = [](ActionInterpreter &vm, const ScriptValue &, const Args &args) {
        const double id = vm.toNumber(arg(args, 0));
        if (std::isfinite(id))
            vm.runtime().timers.remove(int(ScriptConvert::bounded(id, 0, 1 << 30)));
        return ScriptValue();
    };
    in.method(global, "clearInterval", clear);
    in.method(global, "clearTimeout", clear);
    in.method(global, "getTimer", [](ActionInterpreter &vm, const ScriptValue &, const Args &) {
        return ScriptValue(double(vm.host().elapsedMs()));
    });
}
