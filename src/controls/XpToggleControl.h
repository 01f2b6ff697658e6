#pragma once

#include "controls/OleColor.h"
#include "controls/XpTextControl.h"

// What the XP-style check box and radio button share: a 16 x 16 glyph square at the left,
// vertically centred, showing one picture unscaled at its top-left, picked by the value and the
// look (resting, hover, pressed, disabled); the caption to its right; a background colour behind
// both; the caption in the fore colour, grey while disabled. Layout works in twips, as the saved
// designs do.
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

    // Every value shows one of four pictures, by look in this order from the value's first.
    enum GlyphLook { LookNormal = 0, LookHover = 1, LookPressed = 2, LookDisabled = 3 };

    virtual QImage glyphPicture(int index) const = 0;
    // The first of the current value's four pictures, or -1 where the value has none (the glyph
    // then stays as it was).
    virtual int firstGlyphOfValue() const = 0;
    void DrawNormal(); // the resting look, or the disabled one while disabled
    void DrawDisabled();
    void showMoveLook(bool leftButtonAlone) override;
    void showPressLook() override;
    void showGlyph(int index);
    void readColors(const DesignProperties &design);

    QList<QRect> passingParts() const override { return {glyphRect(), captionRect()}; }
    QRect placeCaption(const QSize &text) const override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showLook(GlyphLook look);

    int m_captionLeftTwips;
    OleColor m_BackColor = 0;
    OleColor m_ForeColor = 0;
    int m_shownGlyph = 0;
};
