/*
 * Draws a glyph and a caption side by side and picks the glyph from the value and the look. Mouse
 * and state changes go through showLook, which adds the look to the subclass's first index, and
 * showGlyph repaints only when the index changes. Since showLook calls a pure virtual method, the
 * constructor here sets no look; a subclass does so from its own constructor.
 */
#include "controls/XpToggleControl.h"

#include "controls/DesignProperties.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int glyphTwips = 240;
const QColor captionDisabled(161, 161, 146);

// Half a difference of whole twips, dropping the remainder toward zero.
int halfOf(int differenceTwips)
{
    return differenceTwips / 2;
}
} // namespace

XpToggleControl::XpToggleControl(const QString &name, QWidget *parent, int captionLeftTwips,
                                 LookOrder order)
    : XpTextControl(name, parent, true, order)
    , m_captionLeftTwips(captionLeftTwips)
{
    resize(120, 17);
}

void XpToggleControl::setBackColor(OleColor color)
{
    m_BackColor = color;
    update();
}

void XpToggleControl::setForeColor(OleColor color)
{
    m_ForeColor = color;
    update();
}

void XpToggleControl::showGlyph(int index)
{
    if (index == m_shownGlyph)
        return;
    m_shownGlyph = index;
    update(glyphRect());
}

void XpToggleControl::DrawNormal()
{
    if (!isEnabled()) {
        DrawDisabled();
        return;
    }
    showLook(LookNormal);
}

void XpToggleControl::DrawDisabled()
{
    showLook(LookDisabled);
}

void XpToggleControl::showMoveLook(bool leftButtonAlone)
{
    if (isEnabled())
        showLook(leftButtonAlone ? LookPressed : LookHover);
}

void XpToggleControl::showPressLook()
{
    // Under EventFirst a MouseDown handler may have disabled the control just before this call;
    // the check then keeps the disabled look.
    if (isEnabled())
        showLook(LookPressed);
}

void XpToggleControl::showLook(GlyphLook look)
{
    const int first = firstGlyphOfValue();
    // With a first picture of 4, the pressed look (2) shows picture 6. A negative first index
    // leaves the current glyph alone.
    if (first >= 0)
        showGlyph(first + look);
}

void XpToggleControl::readColors(const DesignProperties &design)
{
    setBackColor(design.colorValue(QStringLiteral("BackColor"), OleColors::buttonFace));
    setForeColor(design.colorValue(QStringLiteral("ForeColor"), 0));
}

QRect XpToggleControl::glyphRect() const
{
    // At 15 twips to the pixel a control 17 pixels high has 255 twips, which leaves (255 - 240) /
    // 2 = 7 above the glyph.
    const int top = halfOf(Twips::fromPixels(height()) - glyphTwips);
    return {0, Twips::toPixels(top), Twips::toPixels(glyphTwips), Twips::toPixels(glyphTwips)};
}

QRect XpToggleControl::placeCaption(const QSize &text) const
{
    const int top = halfOf(Twips::fromPixels(height()) - Twips::fromPixels(text.height()));
    return {QPoint(Twips::toPixels(m_captionLeftTwips), Twips::toPixels(top)), text};
}

void XpToggleControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), OleColors::toQColor(m_BackColor));
    painter.save();
    const QRect glyph = glyphRect();
    // The picture is drawn unscaled, so the clip keeps a larger one from running into the caption.
    painter.setClipRect(glyph);
    painter.drawImage(glyph.topLeft(), glyphPicture(m_shownGlyph));
    painter.restore();
    drawCaption(painter, isEnabled() ? OleColors::toQColor(m_ForeColor) : captionDisabled);
}

void XpToggleControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            DrawNormal();
        else
            DrawDisabled();
        // The caption's colour changes with the enabled state too, so the whole control is
        // repainted, not just the glyph.
        update();
    }
    XpTextControl::changeEvent(event);
}
