#pragma once

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class XpCmdButton;

// The About box: the program's name and version under its banner, two links to the maker's web
// site and Close. Its texts are built in.
class FormAbout : public Form
{
    Q_OBJECT
public:
    FormAbout();

    void Cwebsite_Click();
    void Ccontact_Click();
    void xpcmdbutton1_Click();

    // Controls (the window is loaded first; nullptr only during shutdown)
    QLabel *Image2();
    QLineEdit *Text1();
    QLineEdit *Text2();
    XpCmdButton *Cwebsite();
    XpCmdButton *xpcmdbutton1();
    XpCmdButton *Ccontact();

protected:
    QWidget *createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    template<class Control> Control *control(const char *name);
};
