/*
 * Keeps control settings in a hash under case-folded keys and converts them on reading. The typed
 * readers go through value(), which folds the key, and take an invalid QVariant as a sign that
 * nothing was stored. They accept both native values and their text forms, and return the caller's
 * fallback when text cannot be parsed. applyExtender builds on these readers to move, size and
 * hide a widget.
 */
#include "controls/DesignProperties.h"

#include "platform/Twips.h"

#include <QWidget>

#include <algorithm>

DesignProperties::DesignProperties(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &[key, value] : values)
        insert(key, value);
}

void DesignProperties::insert(const QString &key, const QVariant &value)
{
    // Keys that differ only in case share one entry, so the later insert replaces the earlier one.
    m_values.insert(fold(key), value);
}

bool DesignProperties::contains(const QString &key) const
{
    return m_values.contains(fold(key));
}

QVariant DesignProperties::value(const QString &key, const QVariant &fallback) const
{
    return m_values.value(fold(key), fallback);
}

int DesignProperties::intValue(const QString &key, int fallback) const
{
    bool ok = false;
    // A missing key yields an invalid QVariant, whose conversion fails too, so absent and
    // unreadable values both end in the fallback.
    const int number = value(key).toInt(&ok);
    return ok ? number : fallback;
}

bool DesignProperties::boolValue(const QString &key, bool fallback) const
{
    const QVariant stored = value(key);
    if (!stored.isValid())
        return fallback;
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Text that is neither word may still be a number: "-1" gives true, "0" gives false.
        bool ok = false;
        const int number = text.toInt(&ok);
        return ok ? number != 0 : fallback;
    }
    return stored.toBool();
}

QString DesignProperties::stringValue(const QString &key, const QString &fallback) const
{
    const QVariant stored = value(key);
    return stored.isValid() ? stored.toString() : fallback;
}

quint32 DesignProperties::colorValue(const QString &key, quint32 fallback) const
{
    const QVariant stored = value(key);
    if (!stored.isValid())
        return fallback;
    bool ok = false;
    if (stored.typeId() == QMetaType::QString) {
        QString text = stored.toString().trimmed();
        if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
            // Traced for "&H8000000F&": the prefix and the closing ampersand go, and "8000000F" is
            // read as 0x8000000F.
            text = text.mid(2);
            if (text.endsWith(QLatin1Char('&')))
                text.chop(1);
            const quint32 hex = text.toUInt(&ok, 16);
            return ok ? hex : fallback;
        }
        const qint64 number = text.toLongLong(&ok);
        // The mask keeps the low 32 bits, so the signed form -2147483633 also becomes 0x8000000F.
        return ok ? static_cast<quint32>(number & 0xffffffff) : fallback;
    }
    const qint64 number = stored.toLongLong(&ok);
    return ok ? static_cast<quint32>(number & 0xffffffff) : fallback;
}

std::optional<QFont> DesignProperties::fontValue(const QString &key) const
{
    const QVariant stored = value(key);
    if (!stored.isValid())
        return std::nullopt;
    if (stored.typeId() == QMetaType::QFont)
        return stored.value<QFont>();
    const QString text = stored.toString();
    QFont font;
    // "Family,points" has a single comma and must not reach fromString, which expects the longer
    // form.
    if (text.count(QLatin1Char(',')) > 1 && font.fromString(text))
        return font;
    const int comma = text.lastIndexOf(QLatin1Char(','));
    // Rejects text without a comma as well as text with nothing before it.
    if (comma <= 0)
        return std::nullopt;
    bool ok = false;
    const double points = text.mid(comma + 1).trimmed().toDouble(&ok);
    if (!ok || points <= 0 || points > 500)
        return std::nullopt;
    font.setFamily(text.left(comma).trimmed());
    font.setPointSizeF(points);
    return font;
}

void DesignProperties::applyExtender(QWidget *control) const
{
    const QRect place = control->geometry();
    const auto pixels = [this](const QString &key, int current) {
        // An absent key keeps the current pixel value, so a size set before this call survives.
        return contains(key) ? Twips::toPixels(intValue(key, 0)) : current;
    };
    control->setGeometry(pixels(QStringLiteral("Left"), place.x()),
                         pixels(QStringLiteral("Top"), place.y()),
                         std::max(0, pixels(QStringLiteral("Width"), place.width())),
                         std::max(0, pixels(QStringLiteral("Height"), place.height())));
    // Only a false value acts; showing a parentless control here would open it as a window.
    if (contains(QStringLiteral("Visible")) && !boolValue(QStringLiteral("Visible"), true))
        control->setVisible(false);
    if (contains(QStringLiteral("ToolTipText")))
        control->setToolTip(stringValue(QStringLiteral("ToolTipText"), QString()));
}
