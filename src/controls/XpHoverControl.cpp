/*
 * Turns Qt mouse events into the control's signals and polls a timer to learn when the pointer has
 * left. Moves and presses arm the timer, and hoverTick hands over to the subclass's hoverExit once
 * the pointer lies outside. A press stores m_pressOrigin and m_leftHeld, which the release reads
 * to place its coordinates and to decide on Click. Signal handlers may destroy the control, so
 * code that touches it after a signal checks a QPointer first.
 */
#include "controls/XpHoverControl.h"

#include "controls/VbInput.h"
#include "platform/PlatformServices.h"
#include "platform/VbTimer.h"

#include <QMouseEvent>
#include <QPointer>

namespace {
constexpr int hoverIntervalMs = 10;
}

XpHoverControl::XpHoverControl(const QString &name, QWidget *parent, bool trackFromStart,
                               LookOrder order)
    : QWidget(parent)
    , m_hoverTimer(new VbTimer(this, hoverIntervalMs, trackFromStart))
    , m_order(order)
{
    setObjectName(name);
    setMouseTracking(true);
    connect(m_hoverTimer, &VbTimer::Timer, this, &XpHoverControl::hoverTick);
}

bool XpHoverControl::isHoverTracking() const
{
    return m_hoverTimer->Enabled();
}

void XpHoverControl::stopHoverTimer()
{
    m_hoverTimer->setEnabled(false);
}

bool XpHoverControl::raiseMouseOut()
{
    QPointer<XpHoverControl> alive(this);
    Q_EMIT MouseOut();
    return !alive.isNull();
}

std::optional<QRect> XpHoverControl::partAt(const QPoint &point) const
{
    for (const QRect &part : passingParts()) {
        // Only the part's visible area is tested, but the whole rectangle is returned, so its
        // corner may have negative coordinates. Where parts overlap, the first one in passingParts
        // wins.
        if (part.intersected(rect()).contains(point))
            return part;
    }
    return std::nullopt;
}

void XpHoverControl::hoverTick()
{
    const QPoint pointer = mapFromGlobal(services().cursorPos());
    // Strict comparisons: the column x = width and the row y = height still count as inside.
    if (pointer.x() < 0 || pointer.y() < 0 || pointer.x() > width() || pointer.y() > height())
        hoverExit();
}

void XpHoverControl::mouseMoveEvent(QMouseEvent *event)
{
    // Armed before the range check, so a drag that has already left the control still gets a tick
    // that finds the pointer outside.
    m_hoverTimer->setEnabled(true);
    QPointF point = event->position();
    if (const auto part = partAt(point.toPoint()))
        point = part->topLeft();
    if (point.x() < 0 || point.y() < 0 || point.x() > width() || point.y() > height())
        return;
    const int held = VbInput::buttons(event->buttons());
    QPointer<XpHoverControl> alive(this);
    Q_EMIT MouseMove(held, VbInput::shift(event->modifiers()), float(point.x()), float(point.y()));
    if (alive)
        showMoveLook(held == 1);
}

void XpHoverControl::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const auto part = partAt(point.toPoint());
    m_pressOrigin = part ? part->topLeft() : QPoint();
    if (event->button() == Qt::LeftButton)
        m_leftHeld = true;
    // A press proves the pointer is here, so the hover watch will see it leave.
    m_hoverTimer->setEnabled(true);
    // A press at (30, 9) on a part whose corner is (16, 2) is reported as (14, 7); outside the
    // parts the origin is (0, 0). The release subtracts this same origin, wherever the pointer is
    // by then.
    const QPointF local = point - QPointF(m_pressOrigin);
    const int button = VbInput::button(event->button());
    const int shift = VbInput::shift(event->modifiers());
    if (m_order == LookOrder::LookFirst) {
        showPressLook();
        Q_EMIT MouseDown(button, shift, float(local.x()), float(local.y()));
        return;
    }
    QPointer<XpHoverControl> alive(this);
    Q_EMIT MouseDown(button, shift, float(local.x()), float(local.y()));
    if (alive)
        showPressLook();
}

// Qt sends this in place of the second press. Without the forwarding m_leftHeld would stay false
// and the second release would raise no Click.
void XpHoverControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second press is a press like any other.
    mousePressEvent(event);
}

void XpHoverControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const QPointF local = point - QPointF(m_pressOrigin);
    // Decided before m_leftHeld is cleared and before handlers run. Unlike the hover test,
    // contains leaves out x = width and y = height.
    const bool click =
        event->button() == Qt::LeftButton && m_leftHeld && rect().contains(point.toPoint());
    if (event->button() == Qt::LeftButton)
        m_leftHeld = false;
    const int button = VbInput::button(event->button());
    const int shift = VbInput::shift(event->modifiers());
    QPointer<XpHoverControl> alive(this);
    if (m_order == LookOrder::LookFirst) {
        showReleaseLook();
        Q_EMIT MouseUp(button, shift, float(local.x()), float(local.y()));
    } else {
        Q_EMIT MouseUp(button, shift, float(local.x()), float(local.y()));
        if (!alive)
            return;
        showReleaseLook();
    }
    if (!alive || !click)
        return;
    Q_EMIT Click();
    if (alive)
        afterClick();
}

void XpHoverControl::changeEvent(QEvent *event)
{
    // Disabling the control during a press cancels the pending click, as hiding it does; a later
    // release then finds m_leftHeld false.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_leftHeld = false;
    QWidget::changeEvent(event);
}

void XpHoverControl::hideEvent(QHideEvent *event)
{
    m_leftHeld = false;
    QWidget::hideEvent(event);
}
