/*
 * Ties the value to the glyph on show: setting it, clicking and leaving the control all end in a
 * DrawNormal() call.
 */
#include "controls/XpCheckBox.h"

#include "controls/SkinArt.h"

XpCheckBox::XpCheckBox(const QString &name, QWidget *parent, const DesignProperties &design)
    : XpToggleControl(name, parent, 280, LookOrder::LookFirst)
    , pc(SkinArt::checkBoxSheet(), 12, 1)
{
    design.applyExtender(this);
    DrawNormal();
    setValue(design.intValue(QStringLiteral("Value"), 0));
    readCaptionAndFont(design); // the caption, then the font
    setEnabled(design.boolValue(QStringLiteral("Enabled"), true));
    readColors(design);
}

void XpCheckBox::setValue(int value)
{
    m_Value = value;
    DrawNormal();
}

void XpCheckBox::afterClick()
{
    // A value outside 0 to 2 matches neither branch, so a click leaves it as it was.
    if (m_Value == 1 || m_Value == 2)
        setValue(0);
    else if (m_Value == 0)
        setValue(1);
    DrawNormal();
}

void XpCheckBox::hoverExit()
{
    DrawNormal();
    stopHoverTimer();
    raiseMouseOut();
}
