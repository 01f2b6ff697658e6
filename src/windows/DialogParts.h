#pragma once

#include "controls/DesignProperties.h"

#include <QPoint>
#include <QSlider>
#include <QWidget>

class Form;
class QLineEdit;

// What the dialogs' windows are made of, beyond the program's own controls.
namespace DialogParts {

// A fixed tool window with a close box only, its inside the given size in twips, in the given
// back colour.
QWidget *createToolWindow(Form *form, int clientWidth, int clientHeight, const QColor &backColor);
// A control's design place, in twips, relative to its container.
void place(QWidget *control, int left, int top, int width, int height);
// The same place as the design values of one of the program's own controls.
DesignProperties designAt(int left, int top, int width, int height);
void setBackColor(QWidget *widget, const QColor &color);
void setForeColor(QWidget *widget, const QColor &color);

// An information box titled as the program's errors: a value the user gave cannot be used.
void showErrorNotice(const QString &text);
// The box's whole text selected, with the focus, for the user to type it again.
void selectForRetyping(QLineEdit *box);

} // namespace DialogParts

// A line from one point to another of its container (twips), in the window-text colour.
class SlantedLine : public QWidget
{
public:
    SlantedLine(QWidget *parent, QPoint fromTwips, QPoint toTwips);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_from; // pixels, relative to this widget
    QPoint m_to;
};

// A horizontal slider raising the events the windows are written against: Scroll while the user
// moves it (drag, keys, a click beside the thumb), with scrollValue() already at the new place;
// Change whenever the value changes, whoever changed it, after Scroll; MouseUp at the release
// of a mouse button.
class StepSlider : public QSlider
{
    Q_OBJECT
public:
    StepSlider(const QString &name, QWidget *parent);

    // The value the thumb shows, also inside Scroll before the value itself has followed.
    int scrollValue() const { return sliderPosition(); }

Q_SIGNALS:
    void Scroll();
    void Change();
    void MouseUp();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
