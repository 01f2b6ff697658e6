#pragma once

#include "platform/Form.h"
#include "player/Playback.h"

#include <QPointer>

class ImageButton;
class MoviePlayer;
class PanelHandleFrame;
class QLabel;
class QLineEdit;
class QSlider;
class StandardCheckBox;
class VbTimer;

// The full-screen window: the movie over the whole screen in a player element of its own, a top
// bar (percentage, frame counters, the movie's path, restore and close) and a floating panel of
// playback controls that rolls away after about five seconds without sideways pointer movement
// unless Stay is ticked. The main window hands the movie over and takes it back.
//
// Places and sizes are in twips. The window's fields outlive its unloading.
class FormFullscreen : public Form
{
    Q_OBJECT
public:
    FormFullscreen();
    ~FormFullscreen() override;

    // Element 1 of the player array; nullptr while it is unloaded or the window is not loaded.
    MoviePlayer *Player1();
    // A new element 1 at the window's size, shown, in place of the old one.
    MoviePlayer *freshPlayerElement();
    PlaybackControls playbackControls();
    // The full-screen open of MoviePath: a fresh element at the screen's size, the recovery
    // record marked, stepping off, the totals of the new movie. False when it cannot be read.
    bool loadMovieInFreshElement();

    // Controls (the window is loaded first; nullptr only during shutdown)
    QWidget *control(const QString &name); // by its name, e.g. "Ctrlbutton", "FrameTop"
    QLabel *label(const QString &name); // "Now", "Total", "LabelPercentage", "LabelFilename"
    ImageButton *imageButton(const QString &name); // "Cplay", "Cmenu", ...
    VbTimer *timer(const QString &name); // "Timernow", "Tspeed", "TimerMouseMoving", ...
    QSlider *Slider1();
    QLineEdit *Tgoto();
    StandardCheckBox *CheckStay();
    QWidget *Ctrlbutton();

    // The window and its panel
    void Form_Paint();
    void Form_Resize();
    void Form_MouseDown();
    void CheckStay_Click();
    void Cmenu_MouseDown();
    void Ctrlbutton_MouseDown(int Button, int Shift, double X, double Y);
    void Ctrlbutton_MouseMove(int Button, int Shift, double X, double Y);
    void Ctrlbutton_MouseUp(int Button, int Shift, double X, double Y);
    void CloseButton_Click();
    void RestoreButton_Click();
    void TimerMouseMoving_Timer();
    void TimerMouseStop_Timer();
    void TimerCtrlButtonRollingOut_Timer();
    void TimerCtrlButtonRollingBack_Timer();
    void RememberPanelPlace();
    void PlacePanel();
    void ApplyTopmost();
    // The pop-up menu's place items: the panel into a true corner of the window at its current
    // width (1 top left, 2 top right, 3 bottom left, 4 bottom right).
    void movePanelToCorner(int position);

    // Playback (FullscreenPlayback.cpp)
    void Cplay_Click();
    void Cpause_Click();
    void Cstop_Click();
    void Creplay_Click();
    void Cback_Click();
    void Cforward_Click();
    void Czoomin_MouseDown();
    void Czoomin_MouseUp();
    void Czoomout_MouseDown();
    void Czoomout_MouseUp();
    void Tzoomin_Timer();
    void Tzoomout_Timer();
    void Cshowall_Click();
    void Timerplayorpause1_Timer();
    void Tspeed_Timer();
    void Timernow_Timer();
    void ShowPercentage();
    void Slider1_Scroll();
    void Tgoto_Click();
    void Tgoto_KeyDown(int KeyCode, int Shift);
    void PollHotkeys();
    void OpenMovieInFullscreen();
    void TogglePlayHotkey();

    // Panel geometry, twips.
    static constexpr int panelFullWidth = 3855;
    static constexpr int panelRolledWidth = 30;
    static constexpr int panelHeight = 525;
    static constexpr int handleWidth = 120;

protected:
    QWidget *createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;
    bool windowEvent(QEvent *event) override;

private:
    void createTopBar(QWidget *window);
    void createPanel(QWidget *window);
    void createTimers(QWidget *window);
    void connectPlayback(QWidget *window);
    VbTimer *addTimer(QWidget *owner, const QString &name, int intervalMs, bool enabled,
                      void (FormFullscreen::*handler)());
    void setPanelAndTopBarShown(bool shown);
    void showPointer();
    void hidePointer();
    // The path label follows MoviePath.
    void showMoviePath();

    QPointer<MoviePlayer> m_player;

    // Fields that outlive the window.
    double m_DragX = 0;
    double m_DragY = 0;
    double m_PanelLeft = 0;
    double m_PanelTop = 0;
    bool m_CursorSampled = false;
    qint32 m_LastCursorX = 0;
    qint32 m_CursorX = 0;
    qint32 m_IdleTicks = 0;

    // The system move from the window's own surface: the pointer's place at the press.
    bool m_systemMove = false;
    QPoint m_systemMoveFrom;
    // A hot key acts once per press, and not again while its dialog or message is open.
    bool m_openKeyHeld = false;
    bool m_playKeyHeld = false;
    bool m_inHotkey = false;
};
