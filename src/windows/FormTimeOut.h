#pragma once

#include "platform/Form.h"

class QLineEdit;
class QPlainTextEdit;
class XpCmdButton;

// Says that nothing of the address arrived for 30 seconds; Try again loads it afresh.
class FormTimeOut : public Form
{
    Q_OBJECT
public:
    FormTimeOut();

    void Ctryagain_Click();
    void Ccancel_Click();

    // Controls (the window is loaded first; nullptr only during shutdown)
    QPlainTextEdit *Text1();
    QLineEdit *TextAddress();
    XpCmdButton *button(const QString &name); // "Ctryagain", "Ccancel"

protected:
    QWidget *createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;
};
