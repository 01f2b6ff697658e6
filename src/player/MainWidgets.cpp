/*
 * Turns Qt's own events on the main window's small widgets into the signals its handlers listen
 * to. Mouse and key overrides emit after or before the base class does its work, depending on what
 * the handler has to see. The text box also decides which Ctrl keys it leaves to the window's
 * actions.
 */
#include "player/MainWidgets.h"

#include "controls/VbInput.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

PanelFrame::PanelFrame(const QString &name, const QColor &backColor, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backColor);
    setPalette(palette);
    // Without this, a child widget would not paint the Window colour set above.
    setAutoFillBackground(true);
}

// The base handler is not called, so the event stays accepted and does not travel on to the
// parent.
void PanelFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT DblClick();
}

CaptionLabel::CaptionLabel(const QString &name, const QString &caption, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setText(caption);
}

KeyLineEdit::KeyLineEdit(const QString &name, QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(name);
}

bool KeyLineEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The box would keep Ctrl+C, Ctrl+X and the like for itself; let the menus have them.
        if (key->modifiers() & Qt::ControlModifier) {
            // Ignoring the override lets Qt run the shortcut, so the key never reaches
            // keyPressEvent. A disabled action does not match, and the key stays with the box.
            const QKeySequence sequence(key->keyCombination());
            for (const QAction *action : window()->findChildren<QAction *>()) {
                if (action->isEnabled() && action->shortcut() == sequence) {
                    event->ignore();
                    return true;
                }
            }
        }
    }
    return QLineEdit::event(event);
}

void KeyLineEdit::keyPressEvent(QKeyEvent *event)
{
    // A KeyDown handler may delete this box; the guarded pointer is then null and the base class
    // is not called.
    const QPointer<KeyLineEdit> self(this);
    Q_EMIT KeyDown(VbInput::keyCode(*event), VbInput::shift(event->modifiers()));
    if (self)
        QLineEdit::keyPressEvent(event);
}

void KeyLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointer<KeyLineEdit> self(this);
    // The base class finishes the cursor and selection first, so a Click handler can change them.
    // A button released outside the box gives no Click.
    QLineEdit::mouseReleaseEvent(event);
    if (self && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Click();
}

SeekSlider::SeekSlider(const QString &name, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setObjectName(name);
    // A user action moves the position first and the value after this signal; take the value
    // along at once so the handler reads the new place.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderNoAction)
            return;
        // With value 40 and a page step of 10, the position is already 50 here while value() still
        // says 40.
        setValue(sliderPosition());
        Q_EMIT Scroll();
    });
}
