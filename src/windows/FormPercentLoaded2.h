#pragma once

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class XpCmdButton;

// The load-progress window: what the user sees of a load. Every millisecond it copies the load
// monitor's values; Stop cancels the load and closes the movie.
class FormPercentLoaded2 : public Form
{
    Q_OBJECT
public:
    FormPercentLoaded2();

    void TimerPercentLoaded2_Timer();
    void Stop_Click();

    // Controls (the window is loaded first; nullptr only during shutdown)
    QWidget *control(const QString &name);
    QLabel *label(const QString &name); // "LabelPercentage", "LabelPercentage2", ...
    QLineEdit *TextAddress();
    QProgressBar *ProgressBar1();
    XpCmdButton *Stop();

protected:
    QWidget *createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;
};
