/*
 * Loads the eight glyph pictures, reads the design values and keeps one button selected per
 * window: each setValue redraws the glyph, and afterClick moves the selection.
 */
#include "controls/XpRadioButton.h"

#include "controls/SkinArt.h"

XpRadioButton::XpRadioButton(const QString &name, QWidget *parent, const DesignProperties &design)
    : XpToggleControl(name, parent, 250, LookOrder::LookFirst)
{
    for (int i = 0; i < int(img.size()); ++i)
        img[i] = SkinArt::radioGlyph(i);
    design.applyExtender(this);
    DrawNormal();
    setValue(design.boolValue(QStringLiteral("Value"), false));
    readCaptionAndFont(design);
    setEnabled(design.boolValue(QStringLiteral("Enabled"), true));
    readColors(design);
}

QImage XpRadioButton::glyphPicture(int index) const
{
    return index >= 0 && index < int(img.size()) ? img[index] : QImage();
}

void XpRadioButton::setValue(bool value)
{
    m_Value = value;
    DrawNormal();
}

void XpRadioButton::afterClick()
{
    QWidget *host = window();
    setValue(false);
    // findChildren searches all levels below the window and also returns this button, so selecting
    // it must come last. A button that is itself the window has no group to clear.
    if (host != this) {
        for (XpRadioButton *other : host->findChildren<XpRadioButton *>())
            other->setValue(false);
    }
    setValue(true);
    DrawNormal();
}

void XpRadioButton::hoverExit()
{
    stopHoverTimer();
    if (raiseMouseOut())
        DrawNormal();
}
