#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <utility>

class QWidget;

// A window's saved design values for one control, looked up without regard to case. A missing
// value gives the caller's default. Geometry values ("Left", "Top", "Width", "Height") are in
// twips.
class DesignProperties
{
public:
    DesignProperties() = default;
    DesignProperties(std::initializer_list<std::pair<QString, QVariant>> values);

    void insert(const QString &key, const QVariant &value);
    bool contains(const QString &key) const;
    QVariant value(const QString &key, const QVariant &fallback = {}) const;

    int intValue(const QString &key, int fallback) const;
    bool boolValue(const QString &key, bool fallback) const;
    QString stringValue(const QString &key, const QString &fallback) const;
    // A colour as the classic 32-bit value: a number, or text such as "&H8000000F&".
    quint32 colorValue(const QString &key, quint32 fallback) const;
    // A QFont, or text in QFont::toString() form, or "Family,points".
    std::optional<QFont> fontValue(const QString &key) const;

    // Places, sizes, shows or hides the control and sets its tooltip, for the values present.
    void applyExtender(QWidget *control) const;

private:
    static QString fold(const QString &key) { return key.toCaseFolded(); }

    QHash<QString, QVariant> m_values;
};
