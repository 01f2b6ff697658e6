#pragma once

#include <QWidget>

// Holds a check box's whole-number value until the skinned check box takes its place.
class CheckValueStandIn : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    int Value() const { return m_value; }
    void setValue(int value) { m_value = value; }

private:
    int m_value = 0;
};
