#include "windows/FormPercentLoaded2.h"

#include "controls/OleColor.h"
#include "controls/XpCmdButton.h"
#include "language/ModuleLanguage.h"
#include "movie/MoviePlayer.h"
#include "platform/VbTimer.h"
#include "player/Main.h"
#include "player/MainWidgets.h"
#include "player/ProgramFiles.h"
#include "player/ProgramWindows.h"
#include "windows/DialogParts.h"
#include "windows/FormPercentLoaded.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace {

constexpr int positionNumber = 7;
constexpr OleColor dialogBack = OleColors::rgb(237, 233, 235);

// The values the window copies from the monitor, in the order it copies them.
const char *const copiedLabels[] = {"LabelPercentage2", "LabelElapsed2", "LabelSpeed2",
                                    "LabelLoadedframes2", "LabelLeft2"};

} // namespace

FormPercentLoaded2::FormPercentLoaded2()
    : Form(QStringLiteral("FormPercentLoaded2"))
{ }

QWidget *FormPercentLoaded2::createWindow()
{
    using DialogParts::place;
    QWidget *window =
        DialogParts::createToolWindow(this, 7110, 1785, OleColors::toQColor(dialogBack));
    window->setWindowTitle(QStringLiteral("Loading..."));

    QProgressBar *bar = LoadWindows::addProgressControls(window);
    bar->setTextVisible(false);
    place(new CaptionLabel(QStringLiteral("LabelAddress"), QStringLiteral("Address:"), window), 120,
          1320, 1455, 255);

    auto *stop = new XpCmdButton(QStringLiteral("Stop"), window,
                                 DialogParts::designAt(6120, 1320, 855, 285));
    connect(stop, &XpCmdButton::Click, this, &FormPercentLoaded2::Stop_Click);

    auto *copy = new VbTimer(window, 1, false);
    copy->setObjectName(QStringLiteral("TimerPercentLoaded2"));
    connect(copy, &VbTimer::Timer, this, &FormPercentLoaded2::TimerPercentLoaded2_Timer);
    return window;
}

void FormPercentLoaded2::Form_Load()
{
    LoadWindowPosition(*this, positionNumber);
    LanguageFormPercentLoaded2();
    if (QWidget *w = loadedWindow()) {
        if (auto *copy = w->findChild<VbTimer *>(QStringLiteral("TimerPercentLoaded2")))
            copy->setEnabled(true);
    }
    if (FormPercentLoaded *watcher = LoadWindows::monitor()) {
        const QLineEdit *from = watcher->TextAddress();
        if (QLineEdit *to = TextAddress(); from && to)
            to->setText(from->text());
    }
    // A load that runs shows it again within 100 ms.
    if (QAction *item = mainForm().menuItem(QStringLiteral("muPercentage")))
        item->setVisible(false);
}

void FormPercentLoaded2::Form_Unload()
{
    SaveWindowPosition(*this, positionNumber);
}

void FormPercentLoaded2::TimerPercentLoaded2_Timer()
{
    FormPercentLoaded *watcher = LoadWindows::monitor();
    if (!watcher)
        return;
    const QString caption = watcher->Caption();
    if (Caption() != caption)
        setCaption(caption);
    const QProgressBar *fromBar = watcher->ProgressBar1();
    if (QProgressBar *bar = ProgressBar1(); fromBar && bar)
        bar->setValue(fromBar->value());
    for (const char *name : copiedLabels) {
        const QLabel *from = watcher->label(QLatin1String(name));
        QLabel *to = label(QLatin1String(name));
        if (from && to && to->text() != from->text())
            to->setText(from->text());
    }
    const QLineEdit *fromAddress = watcher->TextAddress();
    if (QLineEdit *to = TextAddress(); fromAddress && to && to->text() != fromAddress->text())
        to->setText(fromAddress->text());
}

void FormPercentLoaded2::Stop_Click()
{
    if (Form *watcher = ProgramWindows::find(QStringLiteral("FormPercentLoaded")))
        watcher->Unload();
    Unload();
    Main &main = mainForm();
    if (MoviePlayer *player = main.Player1())
        player->Stop();
    main.muClose_Click();
    LoadWindows::allowFullScreen();
}

QWidget *FormPercentLoaded2::control(const QString &name)
{
    return findControl<QWidget>(name);
}

QLabel *FormPercentLoaded2::label(const QString &name)
{
    return qobject_cast<QLabel *>(control(name));
}

QLineEdit *FormPercentLoaded2::TextAddress()
{
    return qobject_cast<QLineEdit *>(control(QStringLiteral("TextAddress")));
}

QProgressBar *FormPercentLoaded2::ProgressBar1()
{
    return qobject_cast<QProgressBar *>(control(QStringLiteral("ProgressBar1")));
}

XpCmdButton *FormPercentLoaded2::Stop()
{
    return qobject_cast<XpCmdButton *>(control(QStringLiteral("Stop")));
}
