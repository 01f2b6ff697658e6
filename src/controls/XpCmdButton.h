#pragma once

#include "controls/DesignProperties.h"
#include "controls/PictureClip.h"
#include "controls/XpTextControl.h"

// The program's own push button: a face from a five-cell sheet stretched by nine-slice drawing,
// the caption centred on it (black, grey when disabled), a hover look, a pressed look, a
// disabled look and a second resting look for the default button (State 1).
// Design values: "State" (0), "Enabled" (true), "Caption" (the instance's name), "Font" (the
// host's), and the geometry of DesignProperties::applyExtender.
class XpCmdButton : public XpTextControl
{
    Q_OBJECT
public:
    enum Face { FaceNormal = 0, FacePressed = 1, FaceDisabled = 2, FaceHover = 3, FaceDefault = 4 };

    explicit XpCmdButton(const QString &name, QWidget *parent = nullptr,
                         const DesignProperties &design = {});

    // "Returns/sets the state of the command button when mouse_out."
    int State() const { return m_State; }
    void setState(int state);

    // The face on show now.
    int shownFace() const { return m_shownFace; }

protected:
    void showMoveLook(bool leftButtonAlone) override;
    void showPressLook() override { DrawFace(FacePressed); }
    void showReleaseLook() override { Redraw(); }
    void hoverExit() override;
    QRect placeCaption(const QSize &text) const override;
    void layoutParts() override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Redraw();
    void DrawFace(int cell);

    PictureClip pc;
    int m_State = 0;
    int m_Face = FaceNormal;
    int m_shownFace = FaceNormal;
};
