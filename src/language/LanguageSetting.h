#pragma once

// Sets LanguageName from the settings' "Language", "English" when none is stored.
void ReadLanguageSetting();
