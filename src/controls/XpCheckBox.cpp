#include "controls/XpCheckBox.h"

#include "controls/SkinArt.h"

namespace {
enum Look { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };
}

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

void XpCheckBox::DrawNormal()
{
    if (!isEnabled()) {
        DrawDisabled();
        return;
    }
    if (hasGlyph())
        showGlyph(4 * m_Value + Normal);
}

void XpCheckBox::DrawDisabled()
{
    if (hasGlyph())
        showGlyph(4 * m_Value + Disabled);
}

void XpCheckBox::showMoveLook(bool leftButtonAlone)
{
    if (isEnabled() && hasGlyph())
        showGlyph(4 * m_Value + (leftButtonAlone ? Pressed : Hover));
}

void XpCheckBox::showPressLook()
{
    if (isEnabled() && hasGlyph())
        showGlyph(4 * m_Value + Pressed);
}

void XpCheckBox::afterClick()
{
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
