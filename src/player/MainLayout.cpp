// The main window's layout: where the toolbar, the movie and the playback panel lie as the
// window's size changes, showing and hiding the toolbar, and the start layout.
#include "player/Main.h"

#include "controls/ImageButton.h"
#include "movie/MoviePlayer.h"
#include "platform/Form.h"
#include "platform/Twips.h"
#include "platform/VbTimer.h"
#include "player/PlayerState.h"
#include "player/ProgramWindows.h"

#include <QWidget>

#include <algorithm>

namespace {

// Each property of a control's place in twips, converted on its own, as the design keeps them.
int topOf(const QWidget *w)
{
    return Twips::fromPixels(w->y());
}
void setControlLeft(QWidget *w, int twips)
{
    w->move(Twips::toPixels(twips), w->y());
}
void setControlTop(QWidget *w, int twips)
{
    w->move(w->x(), Twips::toPixels(twips));
}
void setControlWidth(QWidget *w, int twips)
{
    w->resize(std::max(0, Twips::toPixels(twips)), w->height());
}
void setControlHeight(QWidget *w, int twips)
{
    w->resize(w->width(), std::max(0, Twips::toPixels(twips)));
}
void setShown(QWidget *w, bool shown)
{
    if (w)
        w->setVisible(shown);
}

constexpr int minimumWidth = 6700;
constexpr int minimumHeight = 3000;
constexpr int toolbarShownHeight = 520;
constexpr int toolbarHiddenHeight = 150;
constexpr int playerTopToolbarShown = 550;
constexpr int playerTopToolbarHidden = 180;
constexpr int adjustToolbarShown = 440;
constexpr int adjustToolbarHidden = 810;

} // namespace

void Main::Form_Resize()
{
    const PlayerState &state = playerState();
    if (!ProgramWindows::isShown(QStringLiteral("FormFullscreen"))) {
        const int windowHeight = Height();
        if (QWidget *panel = control(QStringLiteral("Allctrl"))) {
            setControlTop(panel, windowHeight - 1420);
            setControlLeft(panel, 30);
            if (QWidget *bottom = control(QStringLiteral("LabelBottom"))) {
                setControlTop(bottom, topOf(panel) + 640);
                setControlLeft(bottom, 0);
                setControlWidth(bottom, Width());
            }
        }
        if (WindowState() != 1) {
            if (Width() <= minimumWidth)
                setWidth(minimumWidth);
            if (Height() <= minimumHeight)
                setHeight(minimumHeight);
            if (m_player) {
                setControlWidth(m_player, Width());
                setPlayerHeight(Height() - state.ChromeHeight + state.ToolbarAdjust);
            }
        }
        if (QWidget *toolbar = control(QStringLiteral("Toolbar")))
            setControlWidth(toolbar, Width());
    } else if (WindowState() == 2) {
        handBackFromFullScreen();
    }

    m_laidOutSize = QSize(Width(), Height());
    SetTop();

    if (WindowState() == 2 && ProgramWindows::isShown(QStringLiteral("FormPercentLoaded2"))) {
        if (Form *monitor = ProgramWindows::find(QStringLiteral("FormPercentLoaded"))) {
            QWidget *w = monitor->window();
            if (VbTimer *menuTimer =
                    w ? w->findChild<VbTimer *>(QStringLiteral("TimerMenu")) : nullptr)
                menuTimer->setEnabled(true);
        }
    }
}

void Main::setPlayerHeight(int twips)
{
    if (m_player)
        setControlHeight(m_player, twips);
}

void Main::ApplyStartLayout()
{
    PlayerState &state = playerState();
    // A window that was minimised at the last exit comes back in the normal state.
    setWindowState(state.StartWindowState == 1 ? 0 : state.StartWindowState);

    if (state.ToolbarShown == 1)
        Showtb_Click();
    else if (state.ToolbarShown == 0)
        Hidetb_Click();

    QWidget *row = control(QStringLiteral("Ctrlbutton2"));
    switch (state.ButtonStyle) {
    case 1:
        state.ChromeHeight = 2650;
        break;
    case 2:
        state.ChromeHeight = 2440;
        if (row)
            setControlLeft(row, 0);
        break;
    case 3:
        // The row of image buttons goes out of sight.
        state.ChromeHeight = 2440;
        if (row)
            setControlLeft(row, -3300);
        break;
    default:
        break;
    }

    if (Form *fullScreen = ProgramWindows::find(QStringLiteral("FormFullscreen")))
        fullScreen->Unload();
}

void Main::Showtb_Click()
{
    PlayerState &state = playerState();
    if (QWidget *toolbar = control(QStringLiteral("Toolbar")))
        setControlHeight(toolbar, toolbarShownHeight);
    setShown(imageButton(QStringLiteral("Open1")), true);
    setShown(imageButton(QStringLiteral("Open2")), true);
    if (m_player && m_player->PercentLoaded() == 100)
        setShown(imageButton(QStringLiteral("Fullscreen")), true);
    setShown(imageButton(QStringLiteral("Speed")), true);
    setShown(imageButton(QStringLiteral("Showtb")), false);
    setShown(imageButton(QStringLiteral("Hidetb")), true);
    state.ToolbarAdjust = adjustToolbarShown;
    setPlayerHeight(Height() - state.ChromeHeight + adjustToolbarShown);
    if (m_player)
        setControlTop(m_player, playerTopToolbarShown);
    state.ToolbarShown = 1;
}

void Main::Hidetb_Click()
{
    PlayerState &state = playerState();
    if (QWidget *toolbar = control(QStringLiteral("Toolbar")))
        setControlHeight(toolbar, toolbarHiddenHeight);
    for (const char *name : {"Open1", "Open2", "Fullscreen", "Speed", "Hidetb"})
        setShown(imageButton(QString::fromLatin1(name)), false);
    setShown(imageButton(QStringLiteral("Showtb")), true);
    if (m_player)
        setControlTop(m_player, playerTopToolbarHidden);
    state.ToolbarShown = 0;
    state.ToolbarAdjust = adjustToolbarHidden;
    setPlayerHeight(Height() - state.ChromeHeight + adjustToolbarHidden);
}

void Main::muShoworhidetb_Click()
{
    switch (playerState().ToolbarShown) {
    case 0:
        Showtb_Click();
        break;
    case 1:
        Hidetb_Click();
        break;
    default:
        break;
    }
}

void Main::Toolbar_DblClick()
{
    const ImageButton *show = imageButton(QStringLiteral("Showtb"));
    if (show && !show->isHidden())
        Showtb_Click();
    else
        Hidetb_Click();
}

void Main::Speed_Click()
{
    ProgramWindows::show(QStringLiteral("FormSpeed"));
}
