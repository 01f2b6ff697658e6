#include "player/ProgramFiles.h"

#include "platform/Form.h"
#include "platform/PlatformServices.h"
#include "platform/PrivateProfile.h"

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
} // namespace

void LoadWindowPosition(Form &window, int number)
{
    const QString section = QString::number(number);
    const QString path = ProgramFiles::positions();
    window.setTop(plausibleTwips(PrivateProfile::readInt(section, QStringLiteral("y"), 500, path)));
    window.setLeft(
        plausibleTwips(PrivateProfile::readInt(section, QStringLiteral("x"), 500, path)));
}

void SaveWindowPosition(Form &window, int number)
{
    const QString section = QString::number(number);
    const QString path = ProgramFiles::positions();
    PrivateProfile::writeString(section, QStringLiteral("x"), QString::number(window.Left()), path);
    PrivateProfile::writeString(section, QStringLiteral("y"), QString::number(window.Top()), path);
}
