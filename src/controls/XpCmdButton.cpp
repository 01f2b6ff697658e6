/*
 * Chooses one of five faces and paints it with the caption on top. Redraw() derives the resting
 * face from State and the enabled flag, while hover and press go straight to DrawFace(), which
 * records the cell that paintEvent() later draws.
 */
#include "controls/XpCmdButton.h"

#include "controls/SkinArt.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int faceBorder = 3;
const QColor captionEnabled(0, 0, 0);
const QColor captionDisabled(161, 161, 146);
} // namespace

XpCmdButton::XpCmdButton(const QString &name, QWidget *parent, const DesignProperties &design)
    : XpTextControl(name, parent, false, LookOrder::EventFirst)
    , pc(SkinArt::pushButtonSheet(), 1, 5)
{
    resize(75, 23);
    design.applyExtender(this);
    setState(design.intValue(QStringLiteral("State"), 0));
    setEnabled(design.boolValue(QStringLiteral("Enabled"), true));
    readCaptionAndFont(design);
    Redraw();
}

void XpCmdButton::setState(int state)
{
    m_State = state;
    Redraw();
}

void XpCmdButton::Redraw()
{
    // A State other than 0 or 1 keeps the resting face chosen before.
    if (m_State == 1)
        m_Face = FaceDefault;
    else if (m_State == 0)
        m_Face = FaceNormal;
    DrawFace(isEnabled() ? m_Face : int(FaceDisabled));
}

void XpCmdButton::DrawFace(int cell)
{
    // Repeated mouse moves ask for the same face, and returning here saves a repaint each time.
    if (cell == m_shownFace)
        return;
    m_shownFace = cell;
    update();
}

void XpCmdButton::showMoveLook(bool leftButtonAlone)
{
    DrawFace(leftButtonAlone ? FacePressed : FaceHover);
}

void XpCmdButton::hoverExit()
{
    stopHoverTimer();
    if (raiseMouseOut())
        Redraw();
}

QRect XpCmdButton::placeCaption(const QSize &text) const
{
    // floor matters when the text is wider than the button: 75 - 80 gives -2.5 and so -3, where
    // integer division would give -2.
    const int left = int(std::floor((width() - text.width()) / 2.0));
    const int top = int(std::floor((height() - text.height()) / 2.0));
    return {QPoint(left, top), text};
}

void XpCmdButton::layoutParts()
{
    Redraw();
    // Needed besides Redraw(), which requests no repaint when the face stays the same.
    update();
}

void XpCmdButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SkinArt::drawNineSlice(painter, pc.GraphicCell(m_shownFace), rect(), faceBorder);
    drawCaption(painter, isEnabled() ? captionEnabled : captionDisabled);
}

void XpCmdButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        Redraw();
        update();
    }
    XpTextControl::changeEvent(event);
}

void XpCmdButton::showEvent(QShowEvent *event)
{
    Redraw();
    XpTextControl::showEvent(event);
}
