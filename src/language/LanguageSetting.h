#pragma once

#include <QString>

// What the settings hold while no language was ever chosen.
QString notSetMarker();

// Sets LanguageName from the settings' "Language", "English" when none is stored.
void ReadLanguageSetting();
// Shows the language picker, without waiting, while the settings hold the not-set marker
// (exactly, in this letter case).
void AskLanguageIfNotSet();
