#pragma once

#include "platform/Form.h"

class KeyLineEdit;
class StepSlider;
class VbTimer;
class XpCheckBox;

// The manual-control dialog: while Left is held the movie of the window that shows it steps
// back, while Right is held it steps forward, one frame per tick of a step timer, at 83 ms or
// at the rate chosen in the dialog. The keys are polled from the program's key state, so they
// count whichever of the program's windows has the focus. Nothing outlives an unload but the
// window's place.
class FormManualControl : public Form
{
    Q_OBJECT
public:
    FormManualControl();

    void TimerHotkey_Timer();
    void TimerBack_Timer();
    void TimerForwards_Timer();
    void SpeedOrNot_Click();
    void TextSpeed_KeyDown(int KeyCode, int Shift);
    void Slider1_Scroll();
    void Slider1_Change();
    void Slider1_MouseUp();

    void StartStepBack();
    void StartStepForward();
    void StopStepping();
    void ApplyStepRate();
    void ResetStepRate();

    // Controls and timers (the window is loaded first; nullptr only during shutdown)
    QWidget *control(const QString &name); // "Frame", "Label1", ...
    XpCheckBox *SpeedOrNot();
    StepSlider *Slider1();
    KeyLineEdit *TextSpeed();
    VbTimer *timer(const QString &name); // "TimerHotkey", "TimerBack", "TimerForwards"

protected:
    QWidget *createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    // The one step timer on, the other off; the frame stepping gives way to the keys.
    void startStepping(const QString &stepTimer, const QString &otherTimer);
    void setTimerOn(const QString &name, bool on);
};
