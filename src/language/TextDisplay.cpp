#include "language/TextDisplay.h"

#include <QTextDocument>
#include <QWidget>

namespace TextDisplay {

void setPlainToolTip(QWidget *widget, const QString &text)
{
    // A tooltip that might be rich text is rendered as such; give those the escaped text with
    // its blanks kept, and leave every other text unchanged.
    if (Qt::mightBeRichText(text))
        widget->setToolTip(Qt::convertFromPlainText(text, Qt::WhiteSpacePre));
    else
        widget->setToolTip(text);
}

QString shownToolTip(const QWidget *widget)
{
    const QString tip = widget->toolTip();
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace TextDisplay
