#pragma once

#include "platform/Form.h"

class QComboBox;
class QLabel;
class XpCmdButton;
class XpRadioButton;

// The open-address dialog: an address typed or picked from the history (URL.ini) is checked and
// then loaded into the main window's player with its progress shown, or handed to the download
// dialog. The history lives in the address box's list while the window exists and is written
// back when it unloads or is cleared.
class FormOpen_URL : public Form
{
    Q_OBJECT
public:
    FormOpen_URL();

    // Loads an address into a fresh player element of the main window and starts watching the
    // load (the load monitor and the progress window). The dialog's OK passes the checked text,
    // Try again and the recovery window pass MoviePath. Needs no shown dialog.
    void URL_Open(const QString &address);

    void LoadURLList();
    // Checks and completes the address box's text; the verdict in URLAccepted().
    void CheckURL();
    bool URLAccepted() const { return m_URLAccepted; }
    // Appends the address to the list unless the history already holds it.
    void AddURLToHistory(const QString &address);
    void DownloadURL();

    void ok_Click();
    void cancel_Click();
    void Clear_Click();
    void COpen_Click();
    void CSave_Click();
    void Address_KeyPress(int KeyAscii);

    // Controls (the window is loaded first; nullptr only during shutdown)
    QWidget *control(const QString &name);
    QComboBox *Address();
    QLabel *label(const QString &name); // "Open_URL_Text", "Sample", "Lopen"
    XpCmdButton *button(const QString &name); // "ok", "cancel", "Clear"
    XpRadioButton *radio(const QString &name); // "COpen", "CSave"

protected:
    QWidget *createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    void OpenURLInPlayer(const QString &address);
    // What the unload step does, also run by Clear with the window staying open.
    void storePositionAndHistory();
    void showUnreadableHistory();

    bool m_URLAccepted = false;
};
