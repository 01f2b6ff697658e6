/*
 * Reads text in the default locale, ignoring surrounding blanks; empty text gives no number.
 */
#include "platform/TypedNumber.h"

#include <QLocale>

namespace TypedNumber {

std::optional<double> read(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace TypedNumber
