#include "windows/RecoveryRecord.h"

#include "platform/PrivateProfile.h"
#include "player/ProgramFiles.h"

namespace {
const QString section = QStringLiteral("Lastplayed");
const QString unloadKey = QStringLiteral("Unload");
} // namespace

namespace RecoveryRecord {

void LastplayedWriteini()
{
    markRunning();
}

void markRunning()
{
    PrivateProfile::writeString(section, unloadKey, QStringLiteral("1"), ProgramFiles::settings());
}

void markClosed()
{
    PrivateProfile::writeString(section, unloadKey, QStringLiteral("0"), ProgramFiles::settings());
}

bool lastRunEndedAbnormally()
{
    return PrivateProfile::readInt(section, unloadKey, 0, ProgramFiles::settings()) == 1;
}

} // namespace RecoveryRecord
