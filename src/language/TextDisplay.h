#pragma once

#include <QString>

class QWidget;

// Texts from language files are shown as they stand, never as markup.
namespace TextDisplay {

// The tooltip shows the text literally, even when it looks like rich text ("<b>", "&amp;").
void setPlainToolTip(QWidget *widget, const QString &text);
// What a tooltip set by setPlainToolTip shows.
QString shownToolTip(const QWidget *widget);

} // namespace TextDisplay
