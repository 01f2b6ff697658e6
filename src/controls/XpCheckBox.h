#pragma once

#include "controls/DesignProperties.h"
#include "controls/PictureClip.h"
#include "controls/XpToggleControl.h"

// The program's own check box: a 16 x 16 glyph from a twelve-cell sheet and a caption, with the
// values 0 (unticked), 1 (ticked) and 2 (third state). A click raises Click while Value still
// holds the old value, then changes it (1 and 2 become 0, 0 becomes 1); setting Value from code
// raises nothing and accepts any number (one outside 0 to 2 keeps the glyph as it was).
// Design values: "Value" (0), "Caption" (the instance's name), "Enabled" (true), "Font" (the
// host's), "BackColor" (0x8000000F), "ForeColor" (0), and the geometry of applyExtender.
class XpCheckBox : public XpToggleControl
{
    Q_OBJECT
public:
    explicit XpCheckBox(const QString &name, QWidget *parent = nullptr,
                        const DesignProperties &design = {});

    int Value() const { return m_Value; }
    void setValue(int value);

protected:
    QImage glyphPicture(int index) const override { return pc.GraphicCell(index); }
    // The sheet holds four cells for each of the values 0 to 2.
    int firstGlyphOfValue() const override
    {
        return m_Value >= 0 && m_Value <= 2 ? 4 * m_Value : -1;
    }
    void afterClick() override;
    void hoverExit() override;

private:
    PictureClip pc;
    int m_Value = 0;
};
