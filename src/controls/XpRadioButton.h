#pragma once

#include "controls/DesignProperties.h"
#include "controls/XpToggleControl.h"

#include <array>

// The program's own option button: a 13 x 13 glyph (its surround shows BackColor) and a caption,
// selected or not. All radio buttons of one window form a single group, whatever frame holds
// them: a click raises Click (every button still shows its old Value), then clears every radio
// button of the window and selects this one. Setting Value from code raises nothing and leaves
// the others alone.
// Design values as the check box's, with "Value" a truth value (false).
class XpRadioButton : public XpToggleControl
{
    Q_OBJECT
public:
    explicit XpRadioButton(const QString &name, QWidget *parent = nullptr,
                           const DesignProperties &design = {});

    bool Value() const { return m_Value; }
    void setValue(bool value);

protected:
    QImage glyphPicture(int index) const override;
    // Four pictures unselected, then four selected.
    int firstGlyphOfValue() const override { return m_Value ? 4 : 0; }
    void afterClick() override;
    void hoverExit() override;

private:
    std::array<QImage, 8> img;
    bool m_Value = false;
};
