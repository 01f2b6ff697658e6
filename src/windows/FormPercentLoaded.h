#pragma once

#include "platform/Form.h"

class MoviePlayer;
class QLabel;
class QLineEdit;
class QProgressBar;
class VbTimer;

// The load monitor: a window that is never shown. While an address loads, its timers poll the
// main window's player and keep the percentage, the loaded frames, the elapsed and remaining
// seconds and the frames per second in its own labels, which the progress window copies. At 100
// percent it completes the load; after 30 seconds without any data it gives up and shows the
// time-out window. Its variables outlive the window.
class FormPercentLoaded : public Form
{
    Q_OBJECT
public:
    FormPercentLoaded();

    qint32 TimeElapsed = 0; // whole seconds since the load began
    qint32 LoadedFrames = 0; // the next frame to ask the player about; grows by 5
    // Set by the time-out, cleared by the next load: the address in MoviePath is no longer
    // being watched.
    bool timedOut() const { return m_timedOut; }
    // A new load: the counters start again.
    void restartCounters();

    void TimerPercentLoaded_Timer();
    void TimerTimeOut_Timer();
    void TimerElapsed_Timer();
    void TimerLeft_Timer();
    void TimerLoadedFrames_Timer();
    void TimerSpeed_Timer();
    void TimerMenu_Timer();

    // Controls (the window is loaded first; nullptr only during shutdown)
    QLabel *label(const QString &name); // "LabelPercentage2", "LabelLoadedframes2", ...
    QLineEdit *TextAddress();
    QProgressBar *ProgressBar1();
    VbTimer *timer(const QString &name);

protected:
    QWidget *createWindow() override;
    void Form_Unload() override;

private:
    void ShowLoadProgress();
    void completeLoad();
    int percentLoaded() const; // p, read afresh
    QString labelText(const QString &name);
    void setLabelText(const QString &name, const QString &text);

    qint32 m_TimeLeft = 0;
    qint32 m_TimeOutCount = 0;
    bool m_timedOut = false;
};

// What the load windows share.
namespace LoadWindows {
// The load monitor, for the windows that start a load or show its progress.
FormPercentLoaded *monitor();

// The progress bar, the value labels with their captions and the address box, laid out alike
// in the load monitor and the progress window that copies it; returns the bar.
QProgressBar *addProgressControls(QWidget *window);

// What the load windows do to the main window's Full Screen item and toolbar button.
// Disabled and hidden while a load runs.
void blockFullScreen();
// Enabled again; the button shown as the toolbar is.
void allowFullScreen();
} // namespace LoadWindows
