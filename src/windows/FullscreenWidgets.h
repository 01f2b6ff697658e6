#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>

// Small widgets of the full-screen window that raise the events its handlers are named after.

// The floating panel: a frame without border in one back colour whose own area (the handle that
// its backing leaves free) raises MouseDown, MouseMove and MouseUp with the classic arguments:
// Button 1 left, 2 right, 4 middle; X and Y in twips, in the panel's coordinates. What its
// controls leave unhandled, the tooltip included, is not the panel's own.
class PanelHandleFrame : public QFrame
{
    Q_OBJECT
public:
    PanelHandleFrame(const QString &name, const QColor &backColor, QWidget *parent);

Q_SIGNALS:
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseMove(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool onOwnArea(const QMouseEvent *event) const;

    bool m_pressed = false; // a press on the handle, until its release
};

// A label without caption that backs a panel: it keeps the pointer's events and the tooltip to
// itself, so the panel's own events happen only where the backing leaves it free.
class PanelBacking : public QLabel
{
    Q_OBJECT
public:
    PanelBacking(const QString &name, const QColor &backColor, QWidget *parent);

protected:
    bool event(QEvent *event) override;
};

// The standard check box with the classic values: 0 unticked, 1 ticked, 2 greyed. A click ticks
// an unticked or greyed box and unticks a ticked one, then raises Click; setting Value from code
// raises nothing.
class StandardCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    StandardCheckBox(const QString &name, const QString &caption, QWidget *parent);

    int Value() const;
    void setValue(int value);

Q_SIGNALS:
    void Click();

protected:
    void nextCheckState() override;
};
