/*
 * Builds the About box in code and connects its three buttons. createWindow() gives each control
 * an object name, and the accessors find the controls by those names later, so no pointers are
 * stored. The window's place is loaded in Form_Load() and saved in Form_Unload() under one number.
 */
#include "windows/FormAbout.h"

#include "controls/OleColor.h"
#include "controls/XpCmdButton.h"
#include "platform/PlatformServices.h"
#include "platform/Twips.h"
#include "player/Main.h"
#include "player/ProgramFiles.h"
#include "windows/AboutBanner.h"
#include "windows/DialogParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QUrl>

namespace {

using DialogParts::place;

const QColor dialogBack(237, 233, 235);

// Loading and saving must use the same number, and another window using it would share this one's
// stored place.
constexpr int positionNumber = 1;

QLineEdit *addText(QWidget *window, const char *name, const QString &text, int top)
{
    // A read-only line edit, unlike a plain label, lets the user select and copy the text.
    auto *box = new QLineEdit(text, window);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFrame(false);
    QPalette palette = box->palette();
    // In a line edit the Base role is the ground behind the text and the Text role the letters;
    // the Window role would not change its field.
    palette.setColor(QPalette::Base, QColor(192, 192, 255));
    palette.setColor(QPalette::Text, OleColors::toQColor(0x80000006)); // window frame
    box->setPalette(palette);
    place(box, 120, top, 4215, 285);
    return box;
}

} // namespace

FormAbout::FormAbout()
    : Form(QStringLiteral("FormAbout"))
{ }

QWidget *FormAbout::createWindow()
{
    QWidget *window = DialogParts::createToolWindow(this, 4410, 4380, dialogBack);
    window->setWindowTitle(QStringLiteral("About"));

    auto *banner = new QLabel(window);
    banner->setObjectName(QStringLiteral("Image2"));
    banner->setPixmap(QPixmap::fromImage(drawAboutBanner()));
    banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // At 15 twips a pixel this is 296 by 170, the size of the drawn image, so the label shows it
    // unscaled.
    place(banner, 0, 0, 4440, 2550);

    addText(window, "Text1", QStringLiteral("Zevra Player"), 2640);
    addText(window, "Text2", QStringLiteral("V 0.5.8"), 3000);

    // Captures the form and window so that each button needs just its name, caption, place and
    // handler. All share one height, and the handler is called on this form.
    const auto button = [this, window](const char *name, const QString &caption, int left, int top,
                                       int width, void (FormAbout::*handler)()) {
        auto *b = new XpCmdButton(QString::fromLatin1(name), window,
                                  DesignProperties {{QStringLiteral("Left"), left},
                                                    {QStringLiteral("Top"), top},
                                                    {QStringLiteral("Width"), width},
                                                    {QStringLiteral("Height"), 375},
                                                    {QStringLiteral("Caption"), caption}});
        connect(b, &XpCmdButton::Click, this, handler);
    };
    // The caption is only the host part of the address, while the click opens the full address.
    button("Cwebsite", QUrl(Main::makerSite()).host(), 120, 3360, 4215, &FormAbout::Cwebsite_Click);
    // The two lower buttons fill the same width as the boxes above: 120 + 2055 ends at 2175, and
    // 2280 + 2055 ends at 4335, which is also 120 + 4215.
    button("xpcmdbutton1", QStringLiteral("Close"), 120, 3840, 2055,
           &FormAbout::xpcmdbutton1_Click);
    button("Ccontact", QStringLiteral("Contact Us"), 2280, 3840, 2055, &FormAbout::Ccontact_Click);
    return window;
}

template<class Control> Control *FormAbout::control(const char *name)
{
    // Both the name and the class must match what createWindow() made; a control renamed there but
    // not in its accessor comes back as nullptr.
    QWidget *w = window();
    return w ? w->findChild<Control *>(QString::fromLatin1(name)) : nullptr;
}

QLabel *FormAbout::Image2()
{
    return control<QLabel>("Image2");
}

QLineEdit *FormAbout::Text1()
{
    return control<QLineEdit>("Text1");
}

QLineEdit *FormAbout::Text2()
{
    return control<QLineEdit>("Text2");
}

XpCmdButton *FormAbout::Cwebsite()
{
    return control<XpCmdButton>("Cwebsite");
}

XpCmdButton *FormAbout::xpcmdbutton1()
{
    return control<XpCmdButton>("xpcmdbutton1");
}

XpCmdButton *FormAbout::Ccontact()
{
    return control<XpCmdButton>("Ccontact");
}

void FormAbout::Form_Load()
{
    LoadWindowPosition(*this, positionNumber);
}

void FormAbout::Form_Unload()
{
    SaveWindowPosition(*this, positionNumber);
}

void FormAbout::Cwebsite_Click()
{
    services().openInBrowser(Main::makerSite());
}

void FormAbout::Ccontact_Click()
{
    // The path brings its own slash, so the site's address has to come without one at its end.
    services().openInBrowser(Main::makerSite() + QStringLiteral("/contact.htm"));
}

void FormAbout::xpcmdbutton1_Click()
{
    Unload();
}
