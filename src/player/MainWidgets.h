#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

// Small widgets of the main window that raise the events its handlers are named after.

// A frame without border in one back colour; raises DblClick for a double click on its own area
// (not on the controls it holds).
class PanelFrame : public QFrame
{
    Q_OBJECT
public:
    PanelFrame(const QString &name, const QColor &backColor, QWidget *parent);

Q_SIGNALS:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// A label that shows its caption as plain text, never as markup or with an access key.
class CaptionLabel : public QLabel
{
    Q_OBJECT
public:
    CaptionLabel(const QString &name, const QString &caption, QWidget *parent);
};

// A single-line text box that raises KeyDown(KeyCode, Shift) with the classic key codes before
// the key is typed, and Click for a left click into it. Ctrl shortcuts of the window's menus win
// over the box's own editing keys, so Ctrl+C closes the movie here too.
class KeyLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    KeyLineEdit(const QString &name, QWidget *parent);

Q_SIGNALS:
    void KeyDown(int KeyCode, int Shift);
    void Click();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A horizontal slider that raises Scroll when the user moves it (drag, keys, a click beside the
// thumb), with Value already at the new place; setting Value from code raises nothing.
class SeekSlider : public QSlider
{
    Q_OBJECT
public:
    SeekSlider(const QString &name, QWidget *parent);

Q_SIGNALS:
    void Scroll();
};
