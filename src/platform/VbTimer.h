#pragma once

#include <QObject>

#include <memory>

class TimerBackend;

// A window timer: switching on a running timer keeps its schedule, switching on a stopped one
// starts a full interval; an interval of 0 raises no ticks but still counts as on.
class VbTimer : public QObject
{
    Q_OBJECT
public:
    explicit VbTimer(QObject *parent = nullptr, int intervalMs = 0, bool enabled = false);
    ~VbTimer() override;

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void setInterval(int ms); // clamped to 0..65535

Q_SIGNALS:
    void Timer();

private:
    void reschedule();

    std::unique_ptr<TimerBackend> m_backend;
    int m_interval = 0;
    bool m_enabled = false;
};
