/*
 * Turns the on switch and the interval into one decision, in reschedule(): the backend runs only
 * while the timer is on with an interval above 0, and a setter given the value already held leaves
 * the countdown alone.
 */
#include "platform/VbTimer.h"

#include "platform/TimeSource.h"

#include <algorithm>

VbTimer::VbTimer(QObject *parent, int intervalMs, bool enabled)
    : QObject(parent)
    , m_backend(TimeSource::current().createTimer())
    , m_interval(std::clamp(intervalMs, 0, 65535))
{
    m_backend->onTimeout = [this] {
        if (m_enabled)
            Q_EMIT Timer();
    };
    setEnabled(enabled);
}

VbTimer::~VbTimer() = default;

void VbTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    reschedule();
}

void VbTimer::setInterval(int ms)
{
    ms = std::clamp(ms, 0, 65535);
    if (ms == m_interval)
        return;
    m_interval = ms;
    reschedule();
}

void VbTimer::reschedule()
{
    if (m_enabled && m_interval > 0)
        m_backend->start(m_interval);
    else
        m_backend->stop();
}
