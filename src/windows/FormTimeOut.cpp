#include "windows/FormTimeOut.h"

#include "controls/OleColor.h"
#include "controls/XpCmdButton.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"
#include "player/ProgramWindows.h"
#include "windows/DialogParts.h"
#include "windows/FormOpen_URL.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

constexpr int positionNumber = 11;
constexpr OleColor dialogBack = OleColors::rgb(237, 233, 235);

} // namespace

FormTimeOut::FormTimeOut()
    : Form(QStringLiteral("FormTimeOut"))
{ }

QWidget *FormTimeOut::createWindow()
{
    using DialogParts::place;
    QWidget *window =
        DialogParts::createToolWindow(this, 4035, 1785, OleColors::toQColor(dialogBack));
    window->setWindowTitle(QStringLiteral("Timeout"));

    auto *text = new QPlainTextEdit(window);
    text->setObjectName(QStringLiteral("Text1"));
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral("Zevra has tried to download the SWF movie for 30 \n"
                                      "seconds, but it was failed.\n"));
    place(text, 120, 120, 3855, 615);
    // The box was made for a narrow system font: a smaller one keeps the whole text in view.
    QFont small = text->font();
    small.setPixelSize(10);
    text->setFont(small);
    text->document()->setDocumentMargin(1);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *address = new QLineEdit(window);
    address->setObjectName(QStringLiteral("TextAddress"));
    address->setReadOnly(true);
    place(address, 120, 840, 3855, 285);

    const auto addButton = [window](const QString &name, const QString &caption, int left) {
        DesignProperties design = DialogParts::designAt(left, 1200, 1815, 375);
        design.insert(QStringLiteral("Caption"), caption);
        return new XpCmdButton(name, window, design);
    };
    connect(addButton(QStringLiteral("Ctryagain"), QStringLiteral("Try again"), 120),
            &XpCmdButton::Click, this, &FormTimeOut::Ctryagain_Click);
    connect(addButton(QStringLiteral("Ccancel"), QStringLiteral("Cancel"), 2160),
            &XpCmdButton::Click, this, &FormTimeOut::Ccancel_Click);
    return window;
}

void FormTimeOut::Form_Load()
{
    LoadWindowPosition(*this, positionNumber);
}

void FormTimeOut::Form_Unload()
{
    SaveWindowPosition(*this, positionNumber);
}

void FormTimeOut::Ctryagain_Click()
{
    PlayerState &state = playerState();
    const QLineEdit *address = TextAddress();
    state.MoviePath = address ? address->text() : QString();
    if (auto *dialog = ProgramWindows::get<FormOpen_URL>(QStringLiteral("FormOpen_URL")))
        dialog->URL_Open(state.MoviePath);
    Unload();
}

void FormTimeOut::Ccancel_Click()
{
    Unload();
}

QPlainTextEdit *FormTimeOut::Text1()
{
    return findControl<QPlainTextEdit>(QStringLiteral("Text1"));
}

QLineEdit *FormTimeOut::TextAddress()
{
    return findControl<QLineEdit>(QStringLiteral("TextAddress"));
}

XpCmdButton *FormTimeOut::button(const QString &name)
{
    return findControl<XpCmdButton>(name);
}
