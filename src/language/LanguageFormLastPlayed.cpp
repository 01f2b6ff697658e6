/*
 * Gives the recovery window its title and button captions in the current language; the five texts
 * are read from the language file first and the window is asked for afterwards.
 */
#include "controls/XpCmdButton.h"
#include "language/LanguageFile.h"
#include "language/ModuleLanguage.h"
#include "player/ProgramWindows.h"
#include "windows/FormLastPlayed.h"

namespace {

// A button the window does not have is passed over, so the remaining captions are still set.
void setCaption(XpCmdButton *button, const QString &caption)
{
    if (button)
        button->setCaption(caption);
}

} // namespace

void LanguageFormLastPlayed()
{
    using LanguageFile::windowsText;
    const QString title = windowsText("Abnormally Closed File");
    const QString continueText = windowsText("Continue");
    const QString skip = windowsText("Skip");
    const QString preview = windowsText("Preview");
    const QString replay = windowsText("Replay");

    // Touching the window brings it into being first; its load step sets the same texts.
    auto *recovery = ProgramWindows::get<FormLastPlayed>(QStringLiteral("FormLastPlayed"));
    // Without the window the texts just read are dropped.
    if (!recovery)
        return;
    setCaption(recovery->CContinue(), continueText);
    setCaption(recovery->Cskip(), skip);
    setCaption(recovery->CPreview(), preview);
    setCaption(recovery->Creplay(), replay);
    recovery->setCaption(title);
}
