#pragma once

#include "controls/DesignProperties.h"
#include "controls/OleColor.h"

#include <QImage>
#include <QWidget>

// The program's own group box, a container: a one-pixel frame with small rounded corners cut
// from a 22 x 20 picture and stretched to the control, its top line at half the caption's
// height, broken by the caption at left 15 (blue, grey while disabled, on the back colour).
// Mouse events on the box and on the caption are raised as they come; Click and DblClick only
// for the caption. No hover, no timer.
// Design values: "Enabled" (true), "Font" (the host's), "BackColor" (65535), "Caption" (the
// instance's name), and the geometry of applyExtender.
class XpGroupBox : public QWidget
{
    Q_OBJECT
public:
    explicit XpGroupBox(const QString &name, QWidget *parent = nullptr,
                        const DesignProperties &design = {});

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    QFont Font() const { return font(); }
    OleColor BackColor() const { return m_BackColor; }
    void setBackColor(OleColor color);

    QRect captionRect() const;
    // The row of the top line: half the caption's height.
    int topLineRow() const;

Q_SIGNALS:
    void Click();
    void DblClick();
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointF eventPoint(const QPointF &point) const;

    QImage img;
    QString m_caption;
    OleColor m_BackColor = 65535;
    bool m_pressOnCaption = false;
};
