#pragma once

#include "controls/XpHoverControl.h"

class DesignProperties;

// An XP-style control with a caption: the caption text, the font and the key events. The caption
// sizes itself to its text (one line, "&" marking a mnemonic) and passes its mouse events on as
// the control's own; where it lies is the subclass's layout.
class XpTextControl : public XpHoverControl
{
    Q_OBJECT
public:
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QFont Font() const { return font(); }

    // Where the caption lies, in control pixels (it may reach past the edges).
    QRect captionRect() const { return placeCaption(captionSize()); }

Q_SIGNALS:
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);

protected:
    XpTextControl(const QString &name, QWidget *parent, bool trackFromStart, LookOrder order);

    // The caption's own size for the current text and font.
    QSize captionSize() const;
    // The caption's place for the current size, given its own size.
    virtual QRect placeCaption(const QSize &text) const = 0;
    // Runs on every resize, change of caption and change of font.
    virtual void layoutParts() { update(); }
    void drawCaption(QPainter &painter, const QColor &color) const;
    // Font and caption from saved design values; a missing caption shows the instance's name.
    void readCaptionAndFont(const DesignProperties &design);

    QList<QRect> passingParts() const override { return {captionRect()}; }
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QString m_caption;
};
