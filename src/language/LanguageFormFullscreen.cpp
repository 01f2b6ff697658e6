// The full-screen window's texts: the Stay box's tooltip from the language file, the playback
// buttons' tooltips and the go-to box's first text copied from the main window.
#include "language/ModuleLanguage.h"

#include "language/LanguageFile.h"
#include "language/TextDisplay.h"
#include "player/Main.h"
#include "player/ProgramWindows.h"
#include "windows/FormFullscreen.h"
#include "windows/FullscreenWidgets.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

void LanguageFormFullscreen()
{
    const QString stay = LanguageFile::windowsText("Stay");

    // Using the window creates it, hidden, and its load step runs this setter first.
    auto *fullScreen = ProgramWindows::get<FormFullscreen>(QStringLiteral("FormFullscreen"));
    if (!fullScreen || !fullScreen->window())
        return;
    Main &main = mainForm();
    const auto copyToolTip = [&](const char *name, const QString &text) {
        if (QWidget *button = fullScreen->control(QString::fromLatin1(name)))
            TextDisplay::setPlainToolTip(button, text);
    };
    const auto mainToolTip = [&](const char *name) {
        const QWidget *button = main.control(QString::fromLatin1(name));
        return button ? TextDisplay::shownToolTip(button) : QString();
    };
    const auto menuCaption = [&](const char *item) {
        const QAction *action = main.menuItem(QString::fromLatin1(item));
        return action ? action->text() : QString();
    };
    for (const char *name :
         {"Cplay", "Cpause", "Cstop", "Creplay", "Czoomin", "Czoomout", "Cshowall"})
        copyToolTip(name, mainToolTip(name));
    copyToolTip("Cforward", menuCaption("muForward"));
    copyToolTip("Cback", menuCaption("muBack"));
    if (QLineEdit *box = fullScreen->Tgoto()) {
        const QLabel *gotoLabel = main.label(QStringLiteral("Lgoto1"));
        box->setText(gotoLabel ? gotoLabel->text() : QString());
    }
    if (QWidget *box = fullScreen->CheckStay())
        TextDisplay::setPlainToolTip(box, stay);
}
