#pragma once

#include "controls/DesignProperties.h"
#include "controls/PictureClip.h"
#include "controls/XpHoverControl.h"

#include <array>

// The program's own caption-bar button: always 21 x 21 pixels, one of four kinds (Value 0 close,
// 1 maximize, 2 minimize, 3 restore), each with a normal, hover, pressed and disabled picture.
// A press and a release change the picture before their event is raised.
// Design values: "Value" (0, read without a change of look; the kind shows once the control is
// shown or Value is set), "Enabled" (true), and the place of applyExtender (its size is fixed).
class XpTopButtons : public XpHoverControl
{
    Q_OBJECT
public:
    enum Kind { Close = 0, Maximize = 1, Minimize = 2, Restore = 3 };
    enum Cell { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    explicit XpTopButtons(const QString &name, QWidget *parent = nullptr,
                          const DesignProperties &design = {});

    int Value() const { return m_Value; }
    void setValue(int value);

    int shownKind() const { return m_Kind; }
    int shownCell() const { return m_cell; }

protected:
    void showMoveLook(bool leftButtonAlone) override;
    void showPressLook() override { showCell(Pressed); }
    void showReleaseLook() override { showCell(Normal); }
    void hoverExit() override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void RefreshLook();
    void showCell(int cell);

    std::array<PictureClip, 4> pc;
    int m_Value = 0;
    int m_Kind = Close;
    int m_cell = Normal;
};
