#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

// One repeating timer, scheduled by a time source.
class TimerBackend
{
public:
    virtual ~TimerBackend() = default;
    // Starts a full interval from now, dropping any earlier schedule.
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    std::function<void()> onTimeout;
};

// Where the program's timers and clock readings come from. The real source follows the system
// clock; a test installs a VirtualTimeSource and advances it by hand.
class TimeSource
{
public:
    virtual ~TimeSource() = default;

    virtual qint64 elapsedMs() const = 0; // monotonic, since the source started
    virtual QDateTime now() const = 0; // time of day
    virtual std::unique_ptr<TimerBackend> createTimer() = 0;

    static TimeSource &current();

protected:
    // The installed source replaces the real one until it is destroyed.
    static void install(TimeSource *source);
    static void uninstall(TimeSource *source);
};

class VirtualTimeSource : public TimeSource
{
public:
    explicit VirtualTimeSource(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    ~VirtualTimeSource() override;

    qint64 elapsedMs() const override { return m_elapsed; }
    QDateTime now() const override { return m_start.addMSecs(m_elapsed); }
    std::unique_ptr<TimerBackend> createTimer() override;

    // Moves time on, firing every timer that falls due, in time order. A timer of interval 0 is
    // due at once and then every millisecond, the nearest that virtual time comes to a real one
    // that fires whenever the event loop runs. Timers that outlive the source never fire again.
    void advance(qint64 ms);

private:
    class Timer;
    friend class Timer;

    struct Entry
    {
        Timer *timer;
        quint64 serial; // creation order breaks ties
    };

    QDateTime m_start;
    qint64 m_elapsed = 0;
    quint64 m_nextSerial = 0;
    std::vector<Entry> m_timers;
    TimeSource *m_previous = nullptr;
};
