#pragma once

// Shared rig for the control tests: virtual time, the desktop double (pointer position and the
// widget under it) and a shown host window, with helpers that drive the mouse as the window
// system would, pointer position included.

#include "../support/FakePlatformServices.h"
#include "controls/XpHoverControl.h"
#include "platform/TimeSource.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>

namespace ControlTestKit {

class Rig
{
public:
    VirtualTimeSource time;
    FakePlatformServices desktop;
    QWidget window; // destroyed first, so every control's timer goes before the time source

    Rig()
    {
        window.setObjectName(QStringLiteral("TestWindow"));
        window.setGeometry(200, 150, 480, 320);
        desktop.cursor = QPoint(5000, 5000);
        desktop.widgetAtAnswer = [this](const QPoint &global) -> QWidget * {
            if (!window.isVisible())
                return nullptr;
            const QPoint local = window.mapFromGlobal(global);
            if (!window.rect().contains(local))
                return nullptr;
            QWidget *child = window.childAt(local);
            return child ? child : &window;
        };
    }

    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Puts the pointer over a point of a widget without telling the widget.
    void pointerAt(QWidget *widget, QPoint local) { desktop.cursor = widget->mapToGlobal(local); }
    void pointerAway() { desktop.cursor = QPoint(5000, 5000); }

    void move(QWidget *widget, QPoint local)
    {
        pointerAt(widget, local);
        send(widget, QEvent::MouseMove, local, Qt::NoButton);
    }
    void press(QWidget *widget, QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        pointerAt(widget, local);
        m_held |= button;
        send(widget, QEvent::MouseButtonPress, local, button);
    }
    void release(QWidget *widget, QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        pointerAt(widget, local);
        m_held &= ~Qt::MouseButtons(button);
        send(widget, QEvent::MouseButtonRelease, local, button);
    }
    void click(QWidget *widget, QPoint local)
    {
        move(widget, local);
        press(widget, local);
        release(widget, local);
    }
    void tick(int ms = 10) { time.advance(ms); }

private:
    void send(QWidget *widget, QEvent::Type type, QPoint local, Qt::MouseButton button)
    {
        QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, m_held,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    Qt::MouseButtons m_held;
};

// Records the mouse events a control raises, each with the look on show when it was raised:
// "MouseDown(1)@<look>". Movements are left out where a test follows only presses and clicks.
class EventRecorder
{
public:
    enum class Moves { Recorded, LeftOut };
    Q_DISABLE_COPY_MOVE(EventRecorder) // the connections hold the recorder's address

    EventRecorder(XpHoverControl *control, std::function<QString()> look,
                  Moves moves = Moves::Recorded)
    {
        const auto withButton = [this, look](const char *event) {
            return [this, look, event](int button, int, float, float) {
                log << QStringLiteral("%1(%2)@%3")
                           .arg(QLatin1String(event))
                           .arg(button)
                           .arg(look());
            };
        };
        const auto plain = [this, look](const char *event) {
            return [this, look, event] { log << QLatin1String(event) + QLatin1Char('@') + look(); };
        };
        QObject::connect(control, &XpHoverControl::MouseDown, control, withButton("MouseDown"));
        QObject::connect(control, &XpHoverControl::MouseUp, control, withButton("MouseUp"));
        if (moves == Moves::Recorded)
            QObject::connect(control, &XpHoverControl::MouseMove, control, withButton("MouseMove"));
        QObject::connect(control, &XpHoverControl::Click, control, plain("Click"));
        QObject::connect(control, &XpHoverControl::MouseOut, control, plain("MouseOut"));
    }
    QStringList take()
    {
        QStringList taken = log;
        log.clear();
        return taken;
    }
    QStringList log;
};

// The widget drawn on a plain ground, so that transparent parts show that colour.
inline QImage render(QWidget *widget, const QColor &ground = QColor(255, 0, 255))
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(ground);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline bool sameImage(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// How dark the darkest pixel of an area is, and its colour.
inline QColor darkest(const QImage &image, const QRect &area)
{
    QColor best(255, 255, 255);
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < best.red() + best.green() + best.blue())
                best = c;
        }
    return best;
}

inline bool warm(const QColor &c)
{
    return c.red() > c.blue() + 40;
}
inline bool cool(const QColor &c)
{
    return c.blue() > c.red() + 40;
}

} // namespace ControlTestKit
