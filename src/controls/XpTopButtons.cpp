/*
 * Paints one cell of one picture sheet, chosen by m_Kind and m_cell. RefreshLook carries m_Value
 * over to m_Kind, and showCell repaints only on a change. Mouse events, hover exit and enabled
 * changes all choose their cell through showCell.
 */
#include "controls/XpTopButtons.h"

#include "controls/SkinArt.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int side = 21;
}

XpTopButtons::XpTopButtons(const QString &name, QWidget *parent, const DesignProperties &design)
    : XpHoverControl(name, parent, true, LookOrder::LookFirst)
{
    for (int kind = 0; kind < int(pc.size()); ++kind)
        pc[kind] = PictureClip(SkinArt::captionButtonSheet(kind), 1, 4);
    setFixedSize(side, side);
    design.applyExtender(this);
    RefreshLook();
    m_Value = design.intValue(QStringLiteral("Value"), 0);
    setEnabled(design.boolValue(QStringLiteral("Enabled"), true));
    showCell(isEnabled() ? Normal : Disabled);
}

void XpTopButtons::setValue(int value)
{
    m_Value = value;
    RefreshLook();
}

void XpTopButtons::RefreshLook()
{
    // Only 0 to 3 reach m_Kind, which indexes pc when painting. After setValue(7), Value() returns
    // 7 while the earlier kind stays on show.
    if (m_Value >= 0 && m_Value <= 3 && m_Kind != m_Value) {
        m_Kind = m_Value;
        update();
    }
    showCell(isEnabled() ? Normal : Disabled);
}

void XpTopButtons::showCell(int cell)
{
    if (cell == m_cell)
        return;
    m_cell = cell;
    update();
}

void XpTopButtons::showMoveLook(bool leftButtonAlone)
{
    showCell(leftButtonAlone ? Pressed : Hover);
}

void XpTopButtons::hoverExit()
{
    stopHoverTimer();
    // The control must still exist before isEnabled is asked, so the order of the two tests
    // matters. A disabled button keeps its disabled cell.
    if (raiseMouseOut() && isEnabled())
        showCell(Normal);
}

void XpTopButtons::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, pc[m_Kind].GraphicCell(m_cell));
}

void XpTopButtons::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        showCell(isEnabled() ? Normal : Disabled);
    XpHoverControl::changeEvent(event);
}

void XpTopButtons::showEvent(QShowEvent *event)
{
    RefreshLook();
    XpHoverControl::showEvent(event);
}
