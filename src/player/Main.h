#pragma once

#include "controls/XpCheckBox.h"
#include "platform/Form.h"
#include "player/Playback.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ImageButton;
class MoviePlayer;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSlider;
class SecondaryWindows;
class VbTimer;

// The main window: the program's start-up window, which owns the movie.
//
// Controls and timers are created with the window and die with it; reach them through the
// accessors below (they load the window first). Places and sizes are in twips. Whether a control
// is "visible" in the window's own sense is its own flag (!isHidden()), which holds while the
// window itself is hidden.
class Main : public Form
{
    Q_OBJECT
public:
    Main();
    ~Main() override;

    // Loads the window (the start-up sequence) and shows it, unless the program had to end at
    // once inside the load step.
    void start();
    bool endedAtOnce() const { return m_endedAtOnce; }

    // Element 1 of the player array; nullptr while it is unloaded.
    MoviePlayer *Player1();
    void LoadPlayerElement();
    void UnloadPlayerElement();
    // The controls the main window's playback commands act on.
    PlaybackControls playbackControls();

    // Start-up and shutdown
    void UnloadAllTheWindows();
    void TimerLastPlayed_Timer();
    void muExit_Click();

    // Layout and toolbar
    void Form_Resize();
    void Showtb_Click();
    void Hidetb_Click();
    void muShoworhidetb_Click();
    void Toolbar_DblClick();
    void Speed_Click();

    // Menu items that forward, show a window or open a web page
    void muOpen_Click();
    void muOpen3_Click();
    void muOpen_URL_Click();
    void muOpen_URL3_Click();
    void muControl_Speed_Click();
    void muManual_Control_Click();
    void muFull_screen_Click();
    void muLanguage_Click();
    void muZevra_On_The_Website_Click();
    void muContact_Click();
    void muAbout_Click();
    void muPercentage_Click();

    // Full screen: the hand-over and the pop-up menu that serves the full-screen window
    // (MainFullscreen.cpp).
    void Fullscreen_Click();
    void muFFCRight_Restore_Click();
    void muFFCRight_Open_Click();
    void muFFCRight_Close_Click();
    void muFFCRight_Scale1_Click();
    void muFFCRight_Scale2_Click();
    void muFFCRight_Scale3_Click();
    void muFFCRight_Scale4_Click();
    void muFFCRight_Control_Speed_Click();
    void muFFCRight_Manual_Control_Click();
    void muTop_Left_Click();
    void muTop_Right_Click();
    void muBottom_Left_Click();
    void muBottom_Right_Click();
    void muFFCRight_Exit_Click();

    // Always on top
    void Ctop_Click();
    void muTop_Click();
    void SetTop();
    void SetDialogsTopmost();
    void ApplyTopToDialogs();
    // The load-time step of a dialog that takes the box's state when it loads.
    void ApplyTopToLoadingWindow(QWidget *window);

    // Opening and closing a movie, hand-off (MainOpen.cpp)
    void Open1_MouseUp();
    // The open-file dialog dopen with the movie filter; it keeps the name chosen last. The
    // chosen name, or nullopt when cancelled.
    std::optional<QString> ShowOpenDialog(QWidget *parent);
    // Runs an open whose path is already in MoviePath; a failure (false, or a path the settings
    // could not hold) clears MoviePath, runs beforeMessage, and shows Msg2.
    static bool openTrapped(const std::function<bool()> &steps,
                            const std::function<void()> &beforeMessage = {});
    void Open2_MouseUp();
    void muClose_Click();
    void Form_OLEDragDrop(const QStringList &files);
    // The load steps for MoviePath as it stands, leaving the recovery record alone (the recorder
    // writes it within a second); a failure shows message 2 and clears MoviePath.
    void openMoviePathUnrecorded();
    void TimerCheckingNewOpen_Timer();

    // Playback commands, pollers, counters, slider and go-to box (MainPlayback.cpp)
    void Cplay_Click();
    void Cpause_Click();
    void muPlay_Pause_Click();
    void Cstop_Click();
    void muStop_Click();
    void Creplay_Click();
    void muReplay_Click();
    void Cback_Click();
    void muBack_Click();
    void Cforward_Click();
    void muForward_Click();
    void muZoomIn_Click();
    void muZoomOut_Click();
    void Czoomin_MouseDown();
    void Czoomin_MouseUp();
    void Czoomout_MouseDown();
    void Czoomout_MouseUp();
    void Tzoomin_Timer();
    void Tzoomout_Timer();
    void Cshowall_Click();
    void muShowAll_Click();
    void muHigh_Click();
    void muMedium_Click();
    void muLow_Click();
    void muScale1_Click();
    void muScale2_Click();
    void muScale3_Click();
    void muScale4_Click();
    void Cloop_Click();
    void muLoop_Click();
    void Timerplayorpause1_Timer();
    void Tspeed_Timer();
    void Timernow_Timer();
    void ShowFrameNumber();
    void ShowPercentage();
    void Slider1_Scroll();
    void Tgoto_KeyDown(int KeyCode, int Shift);

    // Controls (the window is loaded first; nullptr only during shutdown)
    QWidget *control(const QString &name); // any control by its name, e.g. "Allctrl"
    XpCheckBox *Ctop();
    XpCheckBox *Cloop();
    QLabel *label(const QString &name); // "Lgoto1", "LFrames", "now2", "total2", ...
    QLabel *now2();
    QLabel *total2();
    QLabel *LabelPercentage();
    QSlider *Slider1();
    QLineEdit *Tgoto();
    ImageButton *imageButton(const QString &name); // "Cplay", "Open1", "Hidetb", ...
    QAction *menuItem(const QString &name); // by its name, e.g. "muLoop" (menus too: "muFile")
    QMenu *menu(const QString &name); // a menu or submenu, e.g. "muOpen2", "muQuality"
    QMenuBar *menuBar();
    VbTimer *timer(const QString &name); // by its name, e.g. "TimerLastPlayed"
    QWidget *client(); // the inside of the window, below the menu bar

    // The maker's web site, as opened by the Help menu.
    static QString makerSite();

protected:
    QWidget *createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;
    bool windowEvent(QEvent *event) override;

private:
    void CheckPrevInstance();
    void CheckLastPlayed();
    void OpenCommandLine();
    void LoadSettings();
    void SetMenuChecks();
    void ResetPlayState();
    void ApplyStartLayout();
    void SaveSettings();

    void createToolbar(QWidget *client);
    void createPlaybackPanel(QWidget *client);
    void createMenus(QMenuBar *bar);
    void createTimers(QWidget *window);
    VbTimer *addTimer(QWidget *owner, const QString &name, int intervalMs, bool enabled,
                      void (Main::*handler)());
    void connectMenuItem(const QString &name, void (Main::*handler)());
    // Puts the toggle list's windows into or out of the topmost band.
    void applyTopToToggleList(bool onTop);
    void setTopMarks(bool marked);
    void setPlayerHeight(int twips);
    // Connects the open and playback controls, menu items and timers to their handlers; the
    // last step of createWindow (MainPlayback.cpp).
    void connectOpenAndPlayback(QWidget *window);
    // Drag-and-drop of files onto the window, from windowEvent (MainOpen.cpp).
    bool handleDropEvent(QEvent *event);

    // The hand-back on a resize while the full-screen window shows, once the event is over.
    void handBackFromFullScreen();

    bool m_endedAtOnce = false;
    bool m_leavingFullScreen = false;
    QPointer<QWidget> m_client;
    // What the name look-ups found: the 1 ms pollers ask for the same controls every time.
    QHash<QString, QPointer<QObject>> m_found;
    template<typename T> T *findNamed(QWidget *root, const QString &name);
    QPointer<QMenuBar> m_bar;
    QPointer<MoviePlayer> m_player;
    QSize m_laidOutSize; // the outer size the last layout worked with
    QString m_dopenFileName; // the open-file dialog's file name, kept between its showings
    std::unique_ptr<SecondaryWindows> m_secondaryWindows;
};

Main &mainForm();
