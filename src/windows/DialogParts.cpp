/*
 * Supplies the pieces that dialogs are put together from. createToolWindow() makes the outer
 * window, place() sets a widget's pixels from twips, and designAt() packs the same four numbers as
 * properties. The colour helpers each replace one palette role and keep the others. SlantedLine
 * paints between two points, and StepSlider turns Qt's slider signals into events in a fixed
 * order.
 */
#include "windows/DialogParts.h"

#include "language/MessageTexts.h"
#include "platform/Form.h"
#include "platform/PlatformServices.h"
#include "platform/Twips.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace DialogParts {

QWidget *createToolWindow(Form *form, int clientWidth, int clientHeight, const QColor &backColor)
{
    auto *window = new FormWindow(form);
    // CustomizeWindowHint switches off the default title bar buttons, so that the window gets just
    // the title and close box named after it.
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(Twips::toPixels(clientWidth), Twips::toPixels(clientHeight));
    setBackColor(window, backColor);
    window->setAutoFillBackground(true);
    QFont font = window->font();
    font.setPointSize(8);
    window->setFont(font);
    return window;
}

void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width),
                         Twips::toPixels(height));
}

DesignProperties designAt(int left, int top, int width, int height)
{
    // The numbers stay in twips here, unlike in place(), which converts them to pixels.
    return {{QStringLiteral("Left"), left},
            {QStringLiteral("Top"), top},
            {QStringLiteral("Width"), width},
            {QStringLiteral("Height"), height}};
}

void setBackColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

void setForeColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

void showErrorNotice(const QString &text)
{
    services().messageBox(text, MsgBox::Information, messageTexts().errorTitle());
}

void selectForRetyping(QLineEdit *box)
{
    box->setFocus();
    box->setSelection(0, int(box->text().size()));
}

} // namespace DialogParts

SlantedLine::SlantedLine(QWidget *parent, QPoint fromTwips, QPoint toTwips)
    : QWidget(parent)
{
    const QPoint from(Twips::toPixels(fromTwips.x()), Twips::toPixels(fromTwips.y()));
    const QPoint to(Twips::toPixels(toTwips.x()), Twips::toPixels(toTwips.y()));
    // The points may come in either order, so the rectangle is normalized to a positive size. For
    // (2,3) to (10,8) it becomes 10 by 7 pixels at (2,3), and the ends are kept as (0,0) and
    // (8,5), the coordinates painting uses.
    const QRect bounds = QRect(from, to).normalized().adjusted(0, 0, 1, 1);
    setGeometry(bounds);
    m_from = from - bounds.topLeft();
    m_to = to - bounds.topLeft();
    // The widget covers the line's whole rectangle; without this it would catch clicks meant for
    // what lies around the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SlantedLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawLine(m_from, m_to);
}

StepSlider::StepSlider(const QString &name, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setObjectName(name);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    // A user's move triggers its action before the value follows, so Scroll comes first.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            Q_EMIT Scroll();
    });
    // valueChanged also fires when code sets the value, while actionTriggered does not, so such a
    // change raises Change without Scroll.
    connect(this, &QAbstractSlider::valueChanged, this, &StepSlider::Change);
}

void StepSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // Slots run by the base class may delete this slider, and the guarded pointer then turns null,
    // so MouseUp is not raised on a dead object.
    const QPointer<StepSlider> self(this);
    QSlider::mouseReleaseEvent(event);
    if (self)
        Q_EMIT MouseUp();
}
