#pragma once

#include "controls/OleColor.h"
#include "controls/XpTextControl.h"

// What the XP-style check box and radio button share: a 16 x 16 glyph square at the left,
// vertically centred, showing one picture unscaled at its top-left; the caption to its right;
// a background colour behind both; the caption in the fore colour, grey while disabled.
// Layout works in twips, as the saved designs do.
class XpToggleControl : public XpTextControl
{
    Q_OBJECT
public:
    OleColor BackColor() const { return m_BackColor; }
    void setBackColor(OleColor color);
    OleColor ForeColor() const { return m_ForeColor; }
    void setForeColor(OleColor color);

    // The glyph picture on show now (a cell of the check box's sheet, or a radio picture).
    int shownGlyph() const { return m_shownGlyph; }
    QRect glyphRect() const;

protected:
    XpToggleControl(const QString &name, QWidget *parent, int captionLeftTwips, LookOrder order);

    virtual QImage glyphPicture(int index) const = 0;
    virtual void DrawNormal() = 0;
    virtual void DrawDisabled() = 0;
    void showGlyph(int index);
    void readColors(const DesignProperties &design);

    QList<QRect> passingParts() const override { return {glyphRect(), captionRect()}; }
    QRect placeCaption(const QSize &text) const override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int m_captionLeftTwips;
    OleColor m_BackColor = 0;
    OleColor m_ForeColor = 0;
    int m_shownGlyph = 0;
};
