#include "windows/FullscreenWidgets.h"

#include "controls/VbInput.h"
#include "platform/Twips.h"

#include <QHelpEvent>
#include <QMouseEvent>

namespace {

int buttonsOf(Qt::MouseButtons buttons)
{
    int value = 0;
    if (buttons & Qt::LeftButton)
        value |= 1;
    if (buttons & Qt::RightButton)
        value |= 2;
    if (buttons & Qt::MiddleButton)
        value |= 4;
    return value;
}

double twipsX(const QMouseEvent *event)
{
    return Twips::fromPixels(qRound(event->position().x()));
}

double twipsY(const QMouseEvent *event)
{
    return Twips::fromPixels(qRound(event->position().y()));
}

void fill(QWidget *widget, const QColor &backColor)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, backColor);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

PanelHandleFrame::PanelHandleFrame(const QString &name, const QColor &backColor, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    fill(this, backColor);
}

bool PanelHandleFrame::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (childAt(help->pos()))
            return true; // a control without a tooltip of its own shows none
    }
    return QFrame::event(event);
}

bool PanelHandleFrame::onOwnArea(const QMouseEvent *event) const
{
    return !childAt(event->position().toPoint());
}

void PanelHandleFrame::mousePressEvent(QMouseEvent *event)
{
    if (!onOwnArea(event)) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
    Q_EMIT MouseDown(buttonsOf(event->button()), VbInput::shift(event->modifiers()), twipsX(event),
                     twipsY(event));
}

void PanelHandleFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed && !onOwnArea(event)) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT MouseMove(buttonsOf(event->buttons()), VbInput::shift(event->modifiers()), twipsX(event),
                     twipsY(event));
}

void PanelHandleFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed && !onOwnArea(event)) {
        event->ignore();
        return;
    }
    m_pressed = false;
    event->accept();
    Q_EMIT MouseUp(buttonsOf(event->button()), VbInput::shift(event->modifiers()), twipsX(event),
                   twipsY(event));
}

PanelBacking::PanelBacking(const QString &name, const QColor &backColor, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(name);
    fill(this, backColor);
}

bool PanelBacking::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ToolTip:
        event->accept();
        return true;
    default:
        return QLabel::event(event);
    }
}

StandardCheckBox::StandardCheckBox(const QString &name, const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent)
{
    setObjectName(name);
    connect(this, &QCheckBox::clicked, this, &StandardCheckBox::Click);
}

int StandardCheckBox::Value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void StandardCheckBox::setValue(int value)
{
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void StandardCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
