#pragma once

#include "movie/MoviePlayer.h"
#include "platform/Form.h"
#include "platform/VbTimer.h"

#include <QLabel>
#include <QWidget>

// A full-screen window as the dialogs and the recorder see it: a window named FormFullscreen with
// its own player element Player1, its own stepping timer Tspeed (167 ms, off) and its frame
// labels Now and Total.
class FullScreenStandIn : public Form
{
public:
    FullScreenStandIn()
        : Form(QStringLiteral("FormFullscreen"))
    { }

    MoviePlayer *player() { return window()->findChild<MoviePlayer *>(QStringLiteral("Player1")); }
    VbTimer *Tspeed() { return window()->findChild<VbTimer *>(QStringLiteral("Tspeed")); }
    QLabel *label(const QString &name) { return window()->findChild<QLabel *>(name); }

protected:
    QWidget *createWindow() override
    {
        auto *w = new FormWindow(this);
        w->resize(320, 240);
        auto *player = new MoviePlayer(w);
        player->setObjectName(QStringLiteral("Player1"));
        auto *stepping = new VbTimer(w, 167, false);
        stepping->setObjectName(QStringLiteral("Tspeed"));
        (new QLabel(QStringLiteral("0"), w))->setObjectName(QStringLiteral("Now"));
        (new QLabel(QStringLiteral("0"), w))->setObjectName(QStringLiteral("Total"));
        return w;
    }
};
