/*
 * Paints a frame with a caption set into its top line and turns Qt mouse events into the box's own
 * signals. captionRect() is the shared measure: painting, hit tests and event coordinates all use
 * it, so they agree after a change of font or text. A press stores whether it began on the
 * caption, and the release uses that to decide on Click.
 */
#include "controls/XpGroupBox.h"

#include "controls/SkinArt.h"
#include "controls/VbInput.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int captionLeft = 15;
constexpr int captionFlags = Qt::TextSingleLine | Qt::TextShowMnemonic;
const QColor captionEnabled(0, 70, 213);
const QColor captionDisabled(161, 161, 146);
} // namespace

XpGroupBox::XpGroupBox(const QString &name, QWidget *parent, const DesignProperties &design)
    : QWidget(parent)
    , img(SkinArt::groupBoxFrame())
    , m_caption(name)
{
    setObjectName(name);
    setMouseTracking(true);
    resize(160, 100);
    design.applyExtender(this);
    setEnabled(design.boolValue(QStringLiteral("Enabled"), true));
    if (const auto font = design.fontValue(QStringLiteral("Font")))
        setFont(*font);
    // The default 65535 is 0x00FFFF: red 255, green 255 and blue 0.
    setBackColor(design.colorValue(QStringLiteral("BackColor"), 65535));
    setCaption(design.stringValue(QStringLiteral("Caption"), name));
}

void XpGroupBox::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void XpGroupBox::setBackColor(OleColor color)
{
    m_BackColor = color;
    update();
}

QRect XpGroupBox::captionRect() const
{
    const QFontMetrics metrics(font());
    // The height comes from the font and not from the text, so an empty caption has no width but
    // the top line stays in its row.
    return {QPoint(captionLeft, 0),
            QSize(metrics.size(captionFlags, m_caption).width(), metrics.height())};
}

int XpGroupBox::topLineRow() const
{
    return captionRect().height() / 2;
}

void XpGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor back = OleColors::toQColor(m_BackColor);
    painter.fillRect(rect(), back);
    const int W = width();
    const int H = height();
    const int hL = captionRect().height() / 2;
    const int h = hL;
    struct Slice
    {
        QRect destination;
        QRect source;
    };
    // Corners keep their size and the edges stretch along one direction. With H = 100 and a
    // caption 16 high, h is 8 and the side lines start at row 11 with height 100 - 6 - 8 = 86,
    // ending at row 96, just above the bottom corners at 97.
    const Slice slices[8] = {
        {{0, h, 3, 3}, {0, 0, 3, 3}},           {{W - 3, h, 3, 3}, {19, 0, 3, 3}},
        {{W - 3, H - 3, 3, 3}, {19, 17, 3, 3}}, {{0, H - 3, 3, 3}, {0, 17, 3, 3}},
        {{3, h, W - 6, 1}, {3, 0, 16, 1}},      {{W - 1, h + 3, 1, H - 6 - hL}, {21, 3, 1, 14}},
        {{3, H - 1, W - 6, 1}, {3, 19, 16, 1}}, {{0, h + 3, 1, H - 6 - hL}, {0, 3, 1, 14}},
    };
    for (const Slice &slice : slices) {
        if (slice.destination.width() > 0 && slice.destination.height() > 0)
            painter.drawImage(slice.destination, img.copy(slice.source));
    }
    if (m_caption.isEmpty())
        return;
    const QRect caption = captionRect();
    // Clears the piece of top line behind the text, so it must come after the slices.
    painter.fillRect(caption, back);
    painter.setPen(isEnabled() ? captionEnabled : captionDisabled);
    painter.drawText(caption, captionFlags | Qt::AlignLeft | Qt::AlignTop, m_caption);
}

// Points on the caption are given relative to it, others relative to the box: with the caption at
// (15, 0), the point (20, 5) becomes (5, 5).
QPointF XpGroupBox::eventPoint(const QPointF &point) const
{
    const QRect caption = captionRect();
    return caption.contains(point.toPoint()) ? point - QPointF(caption.topLeft()) : point;
}

void XpGroupBox::mousePressEvent(QMouseEvent *event)
{
    // Each press sets this anew, so pressing another button before the release cancels a pending
    // click.
    m_pressOnCaption = event->button() == Qt::LeftButton && !m_caption.isEmpty() &&
        captionRect().contains(event->position().toPoint());
    const QPointF point = eventPoint(event->position());
    Q_EMIT MouseDown(VbInput::button(event->button()), VbInput::shift(event->modifiers()),
                     float(point.x()), float(point.y()));
}

void XpGroupBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_caption.isEmpty() &&
        captionRect().contains(event->position().toPoint())) {
        // With the flag cleared, the release that follows raises MouseUp but no second Click. This
        // path raises no MouseDown either.
        m_pressOnCaption = false;
        Q_EMIT DblClick();
        return;
    }
    mousePressEvent(event);
}

void XpGroupBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = eventPoint(event->position());
    Q_EMIT MouseMove(VbInput::buttons(event->buttons()), VbInput::shift(event->modifiers()),
                     float(point.x()), float(point.y()));
}

void XpGroupBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Worked out before the flag is reset and before MouseUp, whose receivers may change the
    // caption.
    const bool click = event->button() == Qt::LeftButton && m_pressOnCaption &&
        captionRect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressOnCaption = false;
    const QPointF point = eventPoint(event->position());
    // A receiver of MouseUp may delete the box; the guarded pointer then turns null and Click is
    // not raised on a destroyed object.
    QPointer<XpGroupBox> alive(this);
    Q_EMIT MouseUp(VbInput::button(event->button()), VbInput::shift(event->modifiers()),
                   float(point.x()), float(point.y()));
    if (alive && click)
        Q_EMIT Click();
}

void XpGroupBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
