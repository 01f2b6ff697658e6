#pragma once

#include "platform/Form.h"

#include <QStringList>

// A window of the program that a test puts in place of one the main window names ("FormSpeed",
// "FormFullscreen" ...): an empty window that may hold timers of given names, off at start. It
// counts its loads and unloads.
class StandInForm : public Form
{
public:
    explicit StandInForm(const QString &name, const QStringList &timers = {});

    int loads = 0;
    int unloads = 0;

protected:
    QWidget *createWindow() override;
    void Form_Load() override { ++loads; }
    void Form_Unload() override { ++unloads; }

private:
    QStringList m_timers;
};
