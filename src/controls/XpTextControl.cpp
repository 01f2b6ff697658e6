/*
 * Keeps the caption and font, and turns Qt key events into KeyDown, KeyPress and KeyUp. A change
 * of caption, font or size ends in layoutParts, while the caption's rectangle is worked out afresh
 * on each request from the current text and font, so painting and mouse hits agree.
 */
#include "controls/XpTextControl.h"

#include "controls/DesignProperties.h"
#include "controls/VbInput.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int captionFlags = Qt::TextSingleLine | Qt::TextShowMnemonic;
}

XpTextControl::XpTextControl(const QString &name, QWidget *parent, bool trackFromStart,
                             LookOrder order)
    : XpHoverControl(name, parent, trackFromStart, order)
    , m_caption(name)
{
    setFocusPolicy(Qt::StrongFocus);
}

void XpTextControl::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    layoutParts();
}

QSize XpTextControl::captionSize() const
{
    const QFontMetrics metrics(font());
    const QSize text = metrics.size(captionFlags, m_caption);
    // The height is the font's line height whatever the text, so captions in one font line up
    // vertically.
    return {text.width(), metrics.height()};
}

void XpTextControl::drawCaption(QPainter &painter, const QColor &color) const
{
    if (m_caption.isEmpty())
        return;
    painter.save();
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(captionRect(), captionFlags | Qt::AlignLeft | Qt::AlignTop, m_caption);
    painter.restore();
}

void XpTextControl::readCaptionAndFont(const DesignProperties &design)
{
    setCaption(design.stringValue(QStringLiteral("Caption"), objectName()));
    if (const auto font = design.fontValue(QStringLiteral("Font")))
        setFont(*font);
}

void XpTextControl::changeEvent(QEvent *event)
{
    // A new font changes the caption's size, so the parts are laid out again before the base class
    // sees the event.
    if (event->type() == QEvent::FontChange)
        layoutParts();
    XpHoverControl::changeEvent(event);
}

void XpTextControl::resizeEvent(QResizeEvent *event)
{
    layoutParts();
    XpHoverControl::resizeEvent(event);
}

void XpTextControl::keyPressEvent(QKeyEvent *event)
{
    const int shift = VbInput::shift(event->modifiers());
    QPointer<XpTextControl> alive(this);
    Q_EMIT KeyDown(VbInput::keyCode(*event), shift);
    if (!alive)
        return;
    // Zero means the key has no character, so only KeyDown is raised.
    if (const int ascii = VbInput::keyAscii(*event))
        Q_EMIT KeyPress(ascii);
}

void XpTextControl::keyReleaseEvent(QKeyEvent *event)
{
    // A held key repeats KeyDown and KeyPress, but KeyUp comes once, at the real release.
    if (event->isAutoRepeat())
        return;
    Q_EMIT KeyUp(VbInput::keyCode(*event), VbInput::shift(event->modifiers()));
}
