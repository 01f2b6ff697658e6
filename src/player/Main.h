#pragma once

#include "platform/Form.h"

#include <QPointer>

class MoviePlayer;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class VbTimer;
class CheckValueStandIn;

// The main window: the program's start-up window, which owns the movie.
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
    MoviePlayer *ShockwaveFlash1();
    void LoadPlayerElement();
    void UnloadPlayerElement();

    // Handlers and public steps
    void Form_Resize();
    void UnloadAllTheWindows();
    void TimerLastPlayed_Timer();
    void TimerCheckingNewOpen_Timer();
    void muExit_Click();
    void SetTop();

    // Controls (valid while the window is loaded)
    CheckValueStandIn *Ctop();
    CheckValueStandIn *Cloop();
    QLabel *now2();
    QLabel *total2();
    QAction *menuItem(const QString &name); // by its name, e.g. "muLoop"
    VbTimer *timer(const QString &name); // by its name, e.g. "TimerLastPlayed"
    QWidget *client(); // the inside of the window, below the menu bar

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
    void createMenus(QMenuBar *bar);
    VbTimer *addTimer(QWidget *owner, const QString &name, int intervalMs, bool enabled,
                      void (Main::*handler)());

    bool m_endedAtOnce = false;
    QPointer<QWidget> m_client;
    QPointer<MoviePlayer> m_player;
};

Main &mainForm();
