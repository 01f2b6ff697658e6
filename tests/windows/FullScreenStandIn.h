#pragma once

#include "movie/MoviePlayer.h"
#include "platform/VbTimer.h"
#include "player/ProgramWindows.h"
#include "windows/FormFullscreen.h"

// The program's full-screen window as the dialogs see it: shown or hidden by hand, with its own
// player element Player1 and its own stepping timer Tspeed (167 ms, off).
class FullScreenStandIn
{
public:
    FullScreenStandIn()
        : m_form(*ProgramWindows::get<FormFullscreen>(QStringLiteral("FormFullscreen")))
    { }

    void Show() { m_form.Show(); }
    void Hide() { m_form.Hide(); }
    MoviePlayer *player() { return m_form.Player1(); }
    VbTimer *Tspeed() { return m_form.timer(QStringLiteral("Tspeed")); }

private:
    FormFullscreen &m_form;
};
