#include "player/ProgramFiles.h"

#include "platform/Form.h"
#include "platform/PlatformServices.h"
#include "platform/PrivateProfile.h"
#include "platform/Twips.h"

#include <QList>
#include <QRect>

#include <algorithm>

namespace ProgramFiles {
QString settings()
{
    return services().programFile(QStringLiteral("set.ini"));
}
QString positions()
{
    return services().programFile(QStringLiteral("positions.ini"));
}
QString handOff()
{
    return services().programFile(QStringLiteral("running.dat"));
}
QString addressHistory()
{
    return services().programFile(QStringLiteral("URL.ini"));
}
QString languageFolder()
{
    return services().programFile(QStringLiteral("Language"));
}
} // namespace ProgramFiles

namespace {
// Positions far outside any screen would put the window out of reach of the window system.
int plausibleTwips(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, -10'000'000, 10'000'000));
}

// Enough of the title bar to take hold of it: its height, and its width unless the window is
// narrower.
constexpr int graspHeight = 24;
constexpr int graspWidth = 100;

bool titleBarOnScreen(const QRect &window, const QList<QRect> &areas)
{
    const int width = std::min(window.width(), graspWidth);
    for (const QRect &area : areas) {
        const QRect bar = QRect(window.left(), window.top(), window.width(), graspHeight) & area;
        if (bar.height() == graspHeight && bar.width() >= width)
            return true;
    }
    return false;
}

// The screen a window belongs on: the one that holds most of it, else the primary.
QRect homeArea(const QRect &window, const QList<QRect> &areas)
{
    QRect best = areas.first();
    qint64 bestOverlap = 0;
    for (const QRect &area : areas) {
        const QRect overlap = window & area;
        const qint64 size = qint64(overlap.width()) * overlap.height();
        if (size > bestOverlap) {
            best = area;
            bestOverlap = size;
        }
    }
    return best;
}
} // namespace

void LoadWindowPosition(Form &window, int number)
{
    const QString section = QString::number(number);
    const QString path = ProgramFiles::positions();
    window.setTop(plausibleTwips(PrivateProfile::readInt(section, QStringLiteral("y"), 500, path)));
    window.setLeft(
        plausibleTwips(PrivateProfile::readInt(section, QStringLiteral("x"), 500, path)));
    keepWindowOnScreen(window);
}

void keepWindowOnScreen(Form &window)
{
    const QList<QRect> areas = services().availableScreenAreas();
    if (areas.isEmpty())
        return;
    const QRect stored(Twips::toPixels(window.Left()), Twips::toPixels(window.Top()),
                       Twips::toPixels(window.Width()), Twips::toPixels(window.Height()));
    const QRect area = homeArea(stored, areas);
    QRect placed = stored;
    placed.setSize(stored.size().boundedTo(area.size()));
    // A window cut down to the screen's size goes wholly onto it; one that fits is only moved
    // when its title bar is out of reach.
    if (placed.size() != stored.size() || !titleBarOnScreen(placed, areas)) {
        placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() + 1 - placed.width()));
        placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() + 1 - placed.height()));
    }
    if (placed.width() != stored.width())
        window.setWidth(Twips::fromPixels(placed.width()));
    if (placed.height() != stored.height())
        window.setHeight(Twips::fromPixels(placed.height()));
    if (placed.topLeft() != stored.topLeft())
        window.Move(Twips::fromPixels(placed.left()), Twips::fromPixels(placed.top()));
}

void SaveWindowPosition(Form &window, int number)
{
    const QString section = QString::number(number);
    const QString path = ProgramFiles::positions();
    PrivateProfile::writeString(section, QStringLiteral("x"), QString::number(window.Left()), path);
    PrivateProfile::writeString(section, QStringLiteral("y"), QString::number(window.Top()), path);
}
