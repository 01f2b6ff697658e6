#pragma once

#include "platform/Form.h"

#include <QPixmap>
#include <QPointer>

class QTreeWidget;
class XpCmdButton;

// The language picker: one node per language file of the program's "Language" folder, listed
// when the window is created. Choosing a node applies its language to every window at once and
// closes the picker; the choice reaches the settings at exit. Its own texts are English.
class FormLanguage : public Form
{
    Q_OBJECT
public:
    FormLanguage();

    void TreeViewLanguage_DblClick();
    void OK_Click();
    void More_Click();
    void DownloadMyLanguage_Click();

    // Controls (the window is loaded first; nullptr only during shutdown)
    QTreeWidget *TreeViewLanguage();
    XpCmdButton *button(const QString &name); // "OK", "More", "DownloadMyLanguage", ...

    // The one picture of the image list, shown before every node.
    static QPixmap nodePicture();
    // The text of a language's node: its base name, two blanks, its display name.
    static QString nodeText(const QString &name, const QString &displayName);

protected:
    QWidget *createWindow() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    void fillList();

    QPointer<QTreeWidget> m_tree;
};
