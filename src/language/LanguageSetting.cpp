#include "language/LanguageSetting.h"

#include "platform/PrivateProfile.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"

void ReadLanguageSetting()
{
    playerState().LanguageName =
        PrivateProfile::readString(QStringLiteral("set"), QStringLiteral("Language"),
                                   QStringLiteral("English"), 50, ProgramFiles::settings());
}
