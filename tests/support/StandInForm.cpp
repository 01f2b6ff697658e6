/*
 * Builds an empty 200 by 100 window and gives it one timer per listed name, set as the timer's
 * object name.
 */
#include "StandInForm.h"

#include "platform/VbTimer.h"

StandInForm::StandInForm(const QString &name, const QStringList &timers)
    : Form(name)
    , m_timers(timers)
{ }

QWidget *StandInForm::createWindow()
{
    auto *window = new FormWindow(this);
    window->resize(200, 100);
    for (const QString &name : m_timers) {
        auto *timer = new VbTimer(window, 100, false);
        timer->setObjectName(name);
    }
    return window;
}
