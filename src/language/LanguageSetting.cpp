/*
 * Reads the stored language name into the shared player state and opens the picker when that name
 * is the marker. ReadLanguageSetting has to run first, since AskLanguageIfNotSet looks at the
 * state.
 */
#include "language/LanguageSetting.h"

#include "platform/PrivateProfile.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"
#include "player/ProgramWindows.h"

QString notSetMarker()
{
    return QStringLiteral("Not be set");
}

void ReadLanguageSetting()
{
    playerState().LanguageName =
        PrivateProfile::readString(QStringLiteral("set"), QStringLiteral("Language"),
                                   QStringLiteral("English"), 50, ProgramFiles::settings());
}

void AskLanguageIfNotSet()
{
    if (playerState().LanguageName == notSetMarker())
        ProgramWindows::show(QStringLiteral("FormLanguage"));
}
