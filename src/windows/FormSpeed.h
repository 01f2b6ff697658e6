#pragma once

#include "platform/Form.h"

class KeyLineEdit;
class XpCmdButton;
class XpRadioButton;
struct MovieWindow;

// The speed dialog: the movie at its own rate, or stepped by the Tspeed timer of the window that
// shows it, at a preset or custom interval. The choice lives in the shared player state, so it
// outlives the window; OK and Cancel only hide it.
class FormSpeed : public Form
{
    Q_OBJECT
public:
    FormSpeed();

    void quick_Click();
    void normal_Click();
    void slow_Click();
    void custom_Click();
    // Any key in a box, before the key takes effect.
    void seconds_KeyDown(int KeyCode, int Shift);
    void frames_KeyDown(int KeyCode, int Shift);
    void apply_Click();
    void ok_Click();
    void cancel_Click();

    // The apply routine against one window.
    void ApplySpeedTo(const MovieWindow &target);
    void ApplySpeedToMain();
    void ApplySpeedToFullscreen();

    // Controls (the window is loaded first; nullptr only during shutdown)
    QWidget *control(const QString &name); // "Fsettings", "sf", "ok", ...
    XpRadioButton *radio(const QString &name); // "quick", "normal", "slow", "custom"
    XpCmdButton *button(const QString &name); // "ok", "apply", "cancel"
    KeyLineEdit *seconds();
    KeyLineEdit *frames();

protected:
    QWidget *createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    void presetChosen(int preset);
    void keyInBox(KeyLineEdit *box, QString &kept);
    void setCustomGroupEnabled(bool enabled);
    void applyCustom(const MovieWindow &target);
    void done();
};
