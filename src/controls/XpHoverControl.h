#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

#include <optional>

class VbTimer;

// What the XP-style push button, check box, radio button and caption-bar buttons share: the
// mouse events they raise, and the hover rule. Every movement arms a 10 ms hover timer; only a
// movement inside the control (edges included) raises MouseMove and sets the hover or pressed
// look. Each tick reads the pointer through the platform services, and once it lies outside the
// control's rectangle the control runs its exit actions (MouseOut and its resting look).
// Parts that pass their events on as the control's own (a caption, a glyph) report a movement at
// their top-left corner and a press or release in their own coordinates.
class XpHoverControl : public QWidget
{
    Q_OBJECT
public:
    // The control's own enabled state; a disabled parent also disables it for input.
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    bool isHoverTracking() const;

Q_SIGNALS:
    void Click();
    void MouseOut();
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);

protected:
    enum class LookOrder { EventFirst, LookFirst };

    XpHoverControl(const QString &name, QWidget *parent, bool trackFromStart, LookOrder order);

    // Areas that pass their mouse events on as the control's own, in control pixels.
    virtual QList<QRect> passingParts() const { return {}; }
    virtual void showMoveLook(bool leftButtonAlone) = 0;
    virtual void showPressLook() = 0;
    virtual void showReleaseLook() { }
    // Runs after Click was raised, if the control is still there.
    virtual void afterClick() { }
    // The pointer was found outside: stop the timer, raise MouseOut, show the resting look, in
    // the control's own order (use stopHoverTimer and raiseMouseOut).
    virtual void hoverExit() = 0;

    void stopHoverTimer();
    // Raises MouseOut; false when the control was destroyed by a handler.
    bool raiseMouseOut();

    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void hoverTick();
    std::optional<QRect> partAt(const QPoint &point) const;

    VbTimer *m_hoverTimer;
    LookOrder m_order;
    QPoint m_pressOrigin; // top-left of the part that took the press
    bool m_leftHeld = false; // a left press that may still end in a click
};
