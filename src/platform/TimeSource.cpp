/*
 * Supplies timers and clock readings, either from the system or from a virtual clock that moves
 * only when advance() is called. TimeSource::current() picks the installed source, falling back to
 * a shared real one. A virtual source installs itself on construction and puts its predecessor
 * back on destruction. Its timers register with it, and advance() runs their handlers inside the
 * call, without an event loop.
 */
#include "platform/TimeSource.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

class RealTimer : public TimerBackend
{
public:
    RealTimer()
    {
        // Qt's default coarse timers may be off by about 5 percent of the interval.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (onTimeout)
                onTimeout();
        });
    }
    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class RealTimeSource : public TimeSource
{
public:
    RealTimeSource() { m_clock.start(); }
    qint64 elapsedMs() const override { return m_clock.elapsed(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<TimerBackend> createTimer() override { return std::make_unique<RealTimer>(); }

private:
    QElapsedTimer m_clock;
};

TimeSource *installed = nullptr;

} // namespace

TimeSource &TimeSource::current()
{
    if (installed)
        return *installed;
    static RealTimeSource real;
    return real;
}

void TimeSource::install(TimeSource *source)
{
    installed = source;
}

// Does nothing unless this source is the current one, so another source's installation is left in
// place.
void TimeSource::uninstall(TimeSource *source)
{
    if (installed == source)
        installed = nullptr;
}

class VirtualTimeSource::Timer : public TimerBackend
{
public:
    explicit Timer(VirtualTimeSource *source)
        : m_source(source)
    {
        // Callers own the timer; the source keeps only this bare pointer, which the destructor
        // takes out again.
        m_source->m_timers.push_back({this, m_source->m_nextSerial++});
    }
    ~Timer() override
    {
        if (!m_source)
            return;
        auto &timers = m_source->m_timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [this](const Entry &e) { return e.timer == this; }),
                     timers.end());
    }
    void start(int intervalMs) override
    {
        m_interval = std::max(0, intervalMs);
        m_due = (m_source ? m_source->m_elapsed : 0) + m_interval;
        m_active = true;
    }
    // The source is going away before this timer: time stands still for it from now on.
    void detach() { m_source = nullptr; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    // As a Qt timer of interval 0 does, one of interval 0 here fires whenever time moves, as
    // often as time allows: once for every millisecond that passes.
    bool fires() const { return m_active; }
    qint64 due() const { return m_due; }
    // Counts from the due time, not from the clock, so repeats do not drift. At least 1 is added,
    // or an interval of 0 would keep advance() looping forever.
    void fired() { m_due += std::max(1, m_interval); }

private:
    VirtualTimeSource *m_source;
    int m_interval = 0;
    qint64 m_due = 0;
    bool m_active = false;
};

VirtualTimeSource::VirtualTimeSource(const QDateTime &start)
    : m_start(start)
{
    // Read before install() overwrites it.
    m_previous = installed;
    install(this);
}

VirtualTimeSource::~VirtualTimeSource()
{
    // Timers may outlive the source, and their destructors would otherwise reach into a list that
    // is gone.
    for (const Entry &e : m_timers)
        e.timer->detach();
    uninstall(this);
    installed = m_previous;
}

std::unique_ptr<TimerBackend> VirtualTimeSource::createTimer()
{
    return std::make_unique<Timer>(this);
}

// With a 10 ms timer started at 0, advance(25) fires it at 10 and 20, leaves it due at 30 and ends
// with the clock at 25. Negative steps count as 0.
void VirtualTimeSource::advance(qint64 ms)
{
    const qint64 target = m_elapsed + std::max<qint64>(0, ms);
    for (;;) {
        // Look the next timer up afresh each time: a handler may start, stop or delete timers.
        Timer *next = nullptr;
        quint64 nextSerial = 0;
        for (const Entry &e : m_timers) {
            if (!e.timer->fires() || e.timer->due() > target)
                continue;
            if (!next || e.timer->due() < next->due() ||
                (e.timer->due() == next->due() && e.serial < nextSerial)) {
                next = e.timer;
                nextSerial = e.serial;
            }
        }
        if (!next)
            break;
        m_elapsed = std::max(m_elapsed, next->due());
        // Rescheduled before the handler runs, so a start() or stop() made there has the last
        // word, and a timer deleted there is not touched afterwards.
        next->fired();
        if (next->onTimeout)
            next->onTimeout();
    }
    m_elapsed = target;
}
