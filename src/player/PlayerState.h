#pragma once

#include <QString>

// The state every window reads and writes directly. Integer values are 16-bit, as the settings
// file's targets have always been; truth values are plain bools.
struct PlayerState
{
    QString MoviePath; // "" while no movie is open
    bool IsPaused = false;
    bool IsPlaying = false;
    bool SpeedMode = false;
    qint16 SpeedPreset = 0; // 1 quick, 2 normal, 3 slow, 4 custom
    QString SpeedSeconds;
    QString SpeedFrames;
    bool SpeedApplyPending = false;
    qint16 ToolbarShown = 0; // 1 shown, 0 hidden
    qint16 ButtonStyle = 0; // 1, 2 or 3
    qint16 ChromeHeight = 0; // twips the movie does not get
    qint16 ToolbarAdjust = 0; // twips given back to the movie
    qint16 StartWindowState = 0; // 0 normal, 1 minimised, 2 maximised
    qint16 ButtonsPosition = 0; // full-screen panel: 1-4 corners, 5 where dragged
    qint16 StayValue = 0;
    QString LanguageName;
};

PlayerState &playerState();

// A whole number from a settings file, kept within a 16-bit target.
qint16 toInteger16(qint64 value);
