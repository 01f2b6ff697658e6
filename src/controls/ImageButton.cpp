#include "controls/ImageButton.h"

#include "controls/OleColor.h"
#include "platform/PlatformServices.h"
#include "platform/Twips.h"
#include "platform/VbTimer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int watchIntervalMs = 1;
}

ImageButton::ImageButton(const QString &name, QWidget *parent, const DesignProperties &design,
                         ImageButtonArt::Glyph glyph)
    : QWidget(parent)
    , m_pictures(ImageButtonArt::pictures(glyph))
    , m_watch(new VbTimer(this, watchIntervalMs, false))
{
    setObjectName(name);
    setMouseTracking(true);
    resize(m_pictures.hover.size());
    design.applyExtender(this);
    connect(m_watch, &VbTimer::Timer, this, &ImageButton::watchTick);
}

bool ImageButton::isHoverTracking() const
{
    return m_watch->Enabled();
}

QRect ImageButton::normalPictureRect() const
{
    const QPoint place(Twips::toPixels(m_pictures.normalPlaceTwips.x()),
                       Twips::toPixels(m_pictures.normalPlaceTwips.y()));
    return QRect(place, m_pictures.normal.size()).intersected(rect());
}

QRect ImageButton::hoverPictureRect() const
{
    return QRect(QPoint(0, 0), m_pictures.hover.size()).intersected(rect());
}

void ImageButton::setLook(Look look)
{
    if (look == m_look)
        return;
    m_look = look;
    update();
}

bool ImageButton::pointerOverMe() const
{
    PlatformServices &desktop = services();
    return desktop.widgetAt(desktop.cursorPos()) == this;
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), OleColors::toQColor(OleColors::buttonFace));
    switch (m_look) {
    case Look::Normal:
    case Look::LeftWhileHeld:
        painter.drawImage(normalPictureRect().topLeft(), m_pictures.normal);
        break;
    case Look::Hover:
        painter.drawImage(0, 0, m_pictures.hover);
        break;
    case Look::Pressed:
        painter.drawImage(0, 0, m_pictures.pressed);
        break;
    }
}

void ImageButton::mouseMoveEvent(QMouseEvent *event)
{
    // Only the normal picture starts hover, not the margin around a small icon. While a press
    // goes on, the hover picture keeps the pointer, so the normal one sees no movement.
    dropLostPress(event->buttons());
    if (m_look != Look::Normal || m_pressedButton != Qt::NoButton)
        return;
    if (!normalPictureRect().contains(event->position().toPoint()))
        return;
    startHover();
}

void ImageButton::startHover()
{
    m_watch->setEnabled(true);
    setLook(Look::Hover);
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    dropLostPress(event->buttons() & ~event->button());
    if (m_pressedButton != Qt::NoButton)
        return;
    // A button that appeared under a still pointer (pause taking play's place) has seen no
    // movement yet: a press on its normal picture starts hover first, so it takes the press.
    if (m_look == Look::Normal && normalPictureRect().contains(event->position().toPoint()))
        startHover();
    if (m_look != Look::Hover)
        return;
    if (!hoverPictureRect().contains(event->position().toPoint()))
        return;
    m_pressedButton = event->button();
    setLook(Look::Pressed);
    raisePressEvents();
}

void ImageButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != m_pressedButton || m_pressedButton == Qt::NoButton)
        return;
    m_pressedButton = Qt::NoButton;
    // Back to hover while the pointer is over the button; let go elsewhere, straight back to
    // normal, so no lit face is left behind without a watch to clear it.
    if (pointerOverMe()) {
        m_watch->setEnabled(true);
        setLook(Look::Hover);
    } else {
        m_watch->setEnabled(false);
        setLook(Look::Normal);
    }
    raiseReleaseEvents();
}

void ImageButton::dropLostPress(Qt::MouseButtons held)
{
    // A release that never came (the button was hidden while held) must not block the next
    // press or leave the pressed look on.
    if (m_pressedButton == Qt::NoButton || (held & m_pressedButton))
        return;
    m_pressedButton = Qt::NoButton;
    if (m_look == Look::Pressed || m_look == Look::LeftWhileHeld) {
        m_watch->setEnabled(false);
        setLook(Look::Normal);
    }
}

void ImageButton::watchTick()
{
    if (pointerOverMe())
        return;
    m_watch->setEnabled(false);
    setLook(m_look == Look::Pressed ? Look::LeftWhileHeld : Look::Normal);
}

namespace ImageButtons {

void HoldButton::raiseReleaseEvents()
{
    QPointer<HoldButton> alive(this);
    Q_EMIT Click();
    if (alive)
        Q_EMIT MouseUp();
}

void Open1::raiseReleaseEvents()
{
    QPointer<Open1> alive(this);
    Q_EMIT Click();
    if (alive)
        Q_EMIT MouseUp();
}

void Open2::raiseReleaseEvents()
{
    QPointer<Open2> alive(this);
    Q_EMIT MouseUp();
    if (!alive)
        return;
    Q_EMIT Click();
    if (alive)
        Q_EMIT AfterClick();
}

} // namespace ImageButtons
