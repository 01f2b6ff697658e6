#pragma once

#include "platform/Form.h"

#include <QPointer>

#include <optional>

class MoviePlayer;
class QPlainTextEdit;
class XpCmdButton;

// The recovery window: after a run that did not end normally it shows what was playing and how
// far, and offers to continue there, replay, preview or skip. The class also holds the recorder
// that writes the recovery record every second.
class FormLastPlayed : public Form
{
    Q_OBJECT
public:
    FormLastPlayed();

    // Writes the recovery record once, from the window that shows the movie. Needs no window of
    // its own: calling it creates none.
    static void LastplayedWriteini();

    void ReadLastPlayed();
    void ShowLastPlayedInfo();
    void OpenLastPlayedFile();

    void CContinue_Click();
    void Creplay_Click();
    void Cskip_Click();
    void CPreview_Click();

    // Controls (the window is loaded first; nullptr only during shutdown)
    QPlainTextEdit *TextInfo();
    XpCmdButton *CContinue();
    XpCmdButton *Creplay();
    XpCmdButton *Cskip();
    XpCmdButton *CPreview();
    MoviePlayer *SwfPreview();

protected:
    QWidget *createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;
    bool windowEvent(QEvent *event) override;

private:
    template<class Control> Control *control(const char *name);
    XpCmdButton *addButton(QWidget *window, const char *name, const char *caption, int left,
                           int top, void (FormLastPlayed::*handler)());
    // Steps 1 to 3 of Continue and Replay: the recorded movie in the main window's player.
    void reopenRecordedMovie();
    void openRecordedAddress();
    // The inside width that gives the window its outer width, narrow or widened by Preview.
    void fitWidth();

    QString m_Path;
    qint32 m_Currentframe = 0;
    qint32 m_Totalframes = 0;
    QString m_Time;
    QString m_Date;
    std::optional<qint32> m_Percentage;
    QString m_PercentageText; // shown when it is no number
    bool m_widened = false;
};
