/*
 * Tests the language question at start-up and the picker window that lists the language files,
 * from the names it accepts to the texts that change after a choice. Tests prepare settings and
 * files first and then start the rig, because start-up is where the settings are read. A choice
 * goes from a tree node to playerState().LanguageName, shows at once in the windows and is written
 * to the settings only at exit. The last two tests compare the shipped English and German files,
 * one through the texts the windows show and one key by key.
 */
#include "MainWindowRig.h"
#include "TestPaths.h"
#include "controls/XpCmdButton.h"
#include "controls/XpGroupBox.h"
#include "language/FormLanguage.h"
#include "language/LanguageFile.h"
#include "language/LanguageSetting.h"
#include "language/ModuleLanguage.h"
#include "language/TextDisplay.h"
#include "player/ProgramWindows.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTreeWidget>

namespace {

// The name under which ProgramWindows knows the picker. form() fetches the window by it, and
// isShown uses it to tell whether the question has come up.
const QString picker = QStringLiteral("FormLanguage");

// The source tree's language files, "" when the tests run without it.
QString shippedFile(const QString &name)
{
    const QString source = qEnvironmentVariable("ZEVRA_SOURCE_DIR");
    return source.isEmpty() ? QString() : source + "/data/Language/" + name;
}

// Gives empty bytes when the file can't be opened, which includes the case that no source folder
// is set. Callers take empty to mean that the shipped file is not available.
QByteArray shippedBytes(const QString &name)
{
    QFile file(shippedFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Section, key and value of every key line of a language file, in file order.
struct KeyLine
{
    QString section;
    QString key;
    QString value;
};
// A small parser of the test's own, so the shipped files are listed without the code under test.
// Trimming also removes the "\r" of Windows line ends. Blank lines and lines starting with ";"
// give no entry.
QList<KeyLine> keyLines(const QByteArray &bytes)
{
    QList<KeyLine> lines;
    QString section;
    for (const QString &raw : QString::fromUtf8(bytes).split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            // In "[Menu]" the closing bracket is at index 5, so 4 characters from index 1 give
            // "Menu".
            section = line.mid(1, line.indexOf(']') - 1);
            continue;
        }
        // Splits at the first equals sign, so a value may contain more of them. "Stop=Halt" splits
        // at 4 into "Stop" and "Halt". A line without one would come out with the whole line as
        // both key and value, since indexOf gives -1.
        const qsizetype equals = line.indexOf('=');
        lines.append({section, line.left(equals), line.mid(equals + 1)});
    }
    return lines;
}

// The buffer a key is read with.
int bufferOf(const QString &section, const QString &key)
{
    // The sizes include the terminator, so 50 holds 49 bytes of text.
    // shippedGermanFileTranslatesEveryKey reads each German text with this size, and a translation
    // too long for its buffer comes back cut and fails there. In this section the error word alone
    // is short.
    if (section == "Messages")
        return key == "error" ? 50 : 1000;
    if (section == "Tooltips" || key == "Text of Open URL")
        return 500;
    if (key == "Speed Control (Frames/Second)" || key.startsWith("Keys: "))
        return 1000;
    return 50;
}

// Counters the movie fills, whatever the language.
bool followsTheMovie(const QString &control)
{
    static const QStringList names = {"LabelPercentage", "now2", "total2"};
    // These names are left out of shownTexts, because their content can differ between two
    // snapshots without any change of language.
    return names.contains(control);
}

// Texts that a window copies from another, by target and source.
const QList<QPair<QString, QString>> copiedTexts = {
    {"Main/Ctop", "Main/muTop"},
    {"Main/Cstop.tooltip", "Main/muStop"},
    {"Main/Speed.tooltip", "Main/muControl_Speed"},
    {"FormSpeed/title", "Main/muControl_Speed"},
    {"FormFullscreen/Cplay.tooltip", "Main/Cplay.tooltip"},
    {"FormFullscreen/Cpause.tooltip", "Main/Cpause.tooltip"},
    {"FormFullscreen/Cstop.tooltip", "Main/Cstop.tooltip"},
    {"FormFullscreen/Creplay.tooltip", "Main/Creplay.tooltip"},
    {"FormFullscreen/Czoomin.tooltip", "Main/Czoomin.tooltip"},
    {"FormFullscreen/Czoomout.tooltip", "Main/Czoomout.tooltip"},
    {"FormFullscreen/Cshowall.tooltip", "Main/Cshowall.tooltip"},
    {"FormFullscreen/Cforward.tooltip", "Main/muForward"},
    {"FormFullscreen/Cback.tooltip", "Main/muBack"},
    {"FormFullscreen/Tgoto", "Main/Lgoto1"},
    {"FormManualControl/title", "Main/muManual_Control"},
    {"FormPercentLoaded2/Stop", "Main/muStop"},
    {"FormOpen_URL/title", "Main/muOpen_URL"},
    {"FormOpen_URL/Lopen", "Main/muOpen"},
    {"FormOpen_URL/ok", "FormSpeed/ok"},
    {"FormOpen_URL/cancel", "FormSpeed/cancel"},
};

// The windows that take texts from the language file.
const QStringList localisedWindows = {
    "Main",           "FormSpeed",          "FormFullscreen", "FormManualControl",
    "FormLastPlayed", "FormPercentLoaded2", "FormOpen_URL"};

} // namespace

// The language question at start-up and the language picker.
class TestLanguagePicker : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    void writeLanguage(const QString &fileName, const QByteArray &bytes)
    {
        // Takes the whole file name with its ending, as the tests also place movies, other endings
        // and odd names in the folder.
        rig->writeFile("Language/" + fileName, bytes);
    }
    // The shipped languages with their welcome movies, in the rig's program folder.
    void installShippedLanguages()
    {
        // The texts come from the source tree and the movies from the folder of the built program,
        // so both places must be filled. A failing QVERIFY by default leaves just this helper, and
        // the calling test goes on.
        for (const QString name : {"English", "Deutsch"}) {
            const QByteArray text = shippedBytes(name + ".ini");
            QVERIFY2(!text.isEmpty(), qPrintable(name));
            writeLanguage(name + ".ini", text);
            QFile movie(TestPaths::binDir() + "/Language/" + name + ".swf");
            QVERIFY2(movie.open(QIODevice::ReadOnly), qPrintable(movie.fileName()));
            writeLanguage(name + ".swf", movie.readAll());
        }
    }
    // Fetched on each use and not kept in a member, as tests close the picker and open it again,
    // and closing unloads it.
    FormLanguage *form() { return ProgramWindows::get<FormLanguage>(picker); }
    QTreeWidget *tree() { return form()->TreeViewLanguage(); }
    QStringList nodeTexts()
    {
        QStringList texts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            texts << tree()->topLevelItem(i)->text(0);
        return texts;
    }
    QTreeWidgetItem *node(const QString &text)
    {
        // Needs the full node text, such as "Deutsch  Deutsch" with two blanks between file name
        // and display name. The result is null when there is no such node, so a test has to check
        // it before handing it to doubleClick.
        const auto found = tree()->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    void openPicker()
    {
        // Opens the window the way a user does, through the menu item, so the item's connection is
        // tested as well.
        rig->main->menuItem("muLanguage")->trigger();
        QVERIFY(form()->Visible());
    }
    void doubleClick(QTreeWidgetItem *item)
    {
        doubleClickAt(tree()->visualItemRect(item).center());
    }
    // A user's double click: the first click, then the second press as a double click.
    void doubleClickAt(QPoint at)
    {
        // Clicks go to the viewport, because an item view receives its mouse events there, and
        // visualItemRect is measured in the same coordinates.
        QWidget *viewport = tree()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    }
    // What every window that takes its texts from the language shows: titles, captions, label
    // and box texts, tooltips, menu items, by window and control.
    QMap<QString, QString> shownTexts()
    {
        // The keys look like "Main/muStop", "Main/Cstop.tooltip" or "FormSpeed/title", the same
        // form that copiedTexts uses. Two snapshots can then be compared key by key.
        QMap<QString, QString> texts;
        for (Form *form : forms()) {
            // Windows that are not loaded are passed over, so a snapshot covers just the windows
            // that exist at that moment. The picker is not in the list, since its own texts stay
            // English.
            if (!form->isLoaded() || !localisedWindows.contains(form->name()))
                continue;
            QWidget *window = form->window();
            const QString prefix = form->name() + "/";
            // The load-progress window's title follows the load, not the language.
            if (form->name() != "FormPercentLoaded2")
                texts.insert(prefix + "title", window->windowTitle());
            for (QWidget *control : window->findChildren<QWidget *>()) {
                const QString name = prefix + control->objectName();
                // Controls without a name have no usable key, and those that follow the movie
                // would differ for reasons other than the language.
                if (control->objectName().isEmpty() || followsTheMovie(control->objectName()))
                    continue;
                // Stored under a key of its own, because one control can have both a caption and a
                // tooltip.
                if (!control->toolTip().isEmpty())
                    texts.insert(name + ".tooltip", TextDisplay::shownToolTip(control));
                if (auto *label = qobject_cast<QLabel *>(control))
                    texts.insert(name, label->text());
                else if (auto *box = qobject_cast<QLineEdit *>(control))
                    texts.insert(name, box->text());
                else if (auto *own = qobject_cast<XpTextControl *>(control))
                    texts.insert(name, own->Caption());
                else if (auto *group = qobject_cast<XpGroupBox *>(control))
                    texts.insert(name, group->Caption());
            }
            for (const QAction *action : window->findChildren<QAction *>()) {
                // Hidden items that no key feeds keep their design captions.
                if (!action->objectName().isEmpty() && action->isVisible())
                    texts.insert(prefix + action->objectName(), action->text());
            }
        }
        // The messages are shown by no control until they are needed, so they are read from the
        // shared texts. They get the keys "message 0" for the error word up to "message 15" for
        // the minutes.
        const MessageTexts &m = messageTexts();
        const QStringList messages = {
            m.MsgError,    m.Msg1,       m.Msg2, m.Msg3,  m.Msg4,  m.Msg5,  m.Msg6,
            m.Msg7,        m.Msg8,       m.Msg9, m.Msg10, m.Msg11, m.Msg12, m.UnitFramesPerSecond,
            m.UnitSeconds, m.UnitMinutes};
        for (int i = 0; i < messages.size(); ++i)
            texts.insert("message " + QString::number(i), messages[i]);
        return texts;
    }

private Q_SLOTS:
    // The rig is made but not started, because the tests must write settings and language files
    // before start-up reads them. Each test calls rig->start() itself.
    void init() { rig = std::make_unique<MainWindowRig>(); }
    // Releases the rig before init makes the next one, so two never exist side by side.
    void cleanup() { rig.reset(); }

    void questionAtStartUp_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("asks");
        // Without a settings file no question is asked. It takes the exact marker in the settings
        // to bring it up.
        QTest::newRow("no settings") << QByteArray() << false;
        QTest::newRow("a language") << QByteArray("Language=English\n") << false;
        QTest::newRow("the marker") << QByteArray("Language=Not be set\n") << true;
        // Quotes around the value are dropped on reading, so this is the same marker.
        QTest::newRow("the marker in quotes") << QByteArray("Language=\"Not be set\"\n") << true;
        // The marker is compared with regard to case. In this spelling it is just a language name
        // for which no file exists.
        QTest::newRow("the marker in other case") << QByteArray("Language=not be Set\n") << false;
        QTest::newRow("no language name") << QByteArray("Language=\n") << false;
    }
    void questionAtStartUp()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, asks);
        // A usable language is present but not chosen. The caption "Stop" at the end shows that
        // the program does not pick it on its own.
        writeLanguage("Deutsch.ini", "[Language]\n2=Deutsch\n[Menu]\nStop=Stopp\n");
        rig->writeSettings(settings);
        rig->start();
        // Holds in the rows that ask as well: the open question does not keep the main window from
        // coming up.
        QVERIFY(rig->main->Visible());
        QCOMPARE(ProgramWindows::isShown(picker), asks);
        // The question stays in front of the main window that came up after it.
        if (asks)
            QTRY_COMPARE(QApplication::activeWindow(), form()->window());
        // No file has the marker's name: every text is its default.
        QCOMPARE(rig->main->menuItem("muStop")->text(), QString("Stop"));
        QCOMPARE(messageTexts().errorTitle(), QString("Zevra error"));
    }

    void closingWithoutAChoiceAsksAgain()
    {
        rig->writeSettings("Language=Not be set\n");
        rig->start();
        QVERIFY(ProgramWindows::isShown(picker));
        // Closes through the window, as a user would with its close button, and not through OK.
        form()->window()->close();
        QVERIFY(!form()->isLoaded());
        QCOMPARE(playerState().LanguageName, QString("Not be set"));
        rig->main->muExit_Click();
        // The marker is written back at exit unchanged. That is what makes the next run ask again.
        QCOMPARE(PrivateProfile::readString("set", "Language", "", 50, rig->file("set.ini")),
                 QString("Not be set"));
        // Begins a second run on the same rig, so the settings saved at the exit above are the
        // ones that start() reads.
        rig->newRun();
        rig->start();
        QVERIFY(ProgramWindows::isShown(picker));
    }

    void listShowsEachUsableFile()
    {
        // Good names, odd ones that still work, and names that must never be used.
        writeLanguage("English.ini", "[Language]\n2=English (UK)\n");
        writeLanguage("Deutsch.ini", shippedBytes("Deutsch.ini"));
        writeLanguage("Ohne Anzeige.ini", "[Menu]\nStop=Halt\n");
        writeLanguage("Zwei  Blanks.ini", "[Language]\n2=Zwei\n");
        // The ending is matched without regard to case, and the node shows the name without it.
        writeLanguage("Gross.INI", "[Language]\n2=In capitals\n");
        // "Lang" and 45 letters make 49 bytes, the longest name that a buffer of 50 can read back
        // from the settings. The same name with 46 letters below makes 50 and must be missing from
        // the list.
        writeLanguage("Lang" + QByteArray(45, 'x') + ".ini", "[Language]\n2=49 bytes\n");
        writeLanguage(" Leading.ini", "[Language]\n2=lead\n");
        writeLanguage("Trailing .ini", "[Language]\n2=trail\n");
        writeLanguage("Quote\".ini", "[Language]\n2=quote\n");
        writeLanguage("Line\nBreak.ini", "[Language]\n2=break\n");
        writeLanguage("Back\\slash.ini", "[Language]\n2=slash\n");
        writeLanguage("Lang" + QByteArray(46, 'x') + ".ini", "[Language]\n2=50 bytes\n");
        writeLanguage(".hidden.ini", "[Language]\n2=hidden\n");
        writeLanguage("Notes.txt", "[Language]\n2=notes\n");
        // A folder with a fitting name is not a language file and must not be listed.
        QDir().mkpath(rig->file("Language/Folder.ini"));
        rig->start();

        // A node's text is the file's base name, two blanks and the display name from the key "2".
        // A file without that key still gets a node, ending in the two blanks. The nodes stand in
        // alphabetical order, although the files were written in another.
        QCOMPARE(nodeTexts(),
                 QStringList({"Deutsch  Deutsch", "English  English (UK)", "Gross  In capitals",
                              "Lang" + QString(45, 'x') + "  49 bytes", "Ohne Anzeige  ",
                              "Zwei  Blanks  Zwei"}));
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = tree()->topLevelItem(i);
            QCOMPARE(item->childCount(), 0);
            QCOMPARE(item->icon(0).pixmap(8, 8).toImage(), FormLanguage::nodePicture().toImage());
        }
        // Nothing is selected in advance, so pressing OK straight away can't choose a language by
        // accident.
        QVERIFY(tree()->selectedItems().isEmpty());
    }

    void usableNames_data()
    {
        // A usable name has to survive the way into the settings and back, which asks for more
        // than a plain file name: at most 49 bytes, no blank or tab at either end and no quotes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        QTest::newRow("plain") << "Deutsch" << true;
        QTest::newRow("inner blanks") << "Zwei  Blanks" << true;
        QTest::newRow("49 bytes") << QString(49, 'x') << true;
        // 24 letters of two bytes and one of one byte make 49, so this name just fits. The length
        // is counted in bytes of UTF-8, not in characters.
        QTest::newRow("49 bytes of two-byte letters")
            << QString::fromUtf8("ü").repeated(24) + "x" << true;
        QTest::newRow("50 bytes") << QString(50, 'x') << false;
        // Only 25 characters, yet 50 bytes, which is one too many.
        QTest::newRow("25 two-byte letters") << QString::fromUtf8("ü").repeated(25) << false;
        QTest::newRow("leading blank") << " Deutsch" << false;
        QTest::newRow("trailing blank") << "Deutsch " << false;
        QTest::newRow("trailing tab") << "Deutsch\t" << false;
        // Quotes around a value are dropped when the settings are read, as questionAtStartUp
        // shows, so this name would come back as a different one.
        QTest::newRow("quoted") << "\"Deutsch\"" << false;
        QTest::newRow("inner quote") << "Deu\"tsch" << false;
        QTest::newRow("line break") << "Deu\ntsch" << false;
        QTest::newRow("path") << "../Deutsch" << false;
    }
    void usableNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        QCOMPARE(LanguageFile::isUsableName(name), usable);
        // An unusable name is never read, even when a file of that name exists.
        rig->start();
        // The file is created even for names that must be refused. The caption "Stop" then comes
        // from the refusal and not from a missing file. The row with a path is left out, because
        // its file would land outside the language folder.
        if (!name.contains('/'))
            writeLanguage(name + ".ini", "[Menu]\nStop=Halt\n");
        playerState().LanguageName = name;
        ApplyLanguage();
        QCOMPARE(rig->main->menuItem("muStop")->text(), usable ? "Halt" : "Stop");
    }

    void nameInOtherCaseFindsTheFile_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("lower case setting") << "deutsch"
                                            << "Deutsch";
        QTest::newRow("upper case setting") << "DEUTSCH"
                                            << "Deutsch";
        QTest::newRow("file in capitals") << "Deutsch"
                                          << "DEUTSCH";
    }
    void nameInOtherCaseFindsTheFile()
    {
        QFETCH(QString, setting);
        QFETCH(QString, fileName);
        // The setting and the file differ just in case. On a file system that tells cases apart,
        // opening the name as it is set would fail, so the program has to search the folder.
        writeLanguage(fileName + ".ini", "[Menu]\nStop=Stopp\n");
        QDir().mkpath(rig->file("Language"));
        SwfBuilder::squareMovie(3).save(rig->file("Language"), fileName + ".swf");
        rig->writeSettings("Language=" + setting.toUtf8() + "\n");
        rig->start();
        QCOMPARE(playerState().LanguageName, setting); // kept as the settings hold it
        QCOMPARE(rig->main->menuItem("muStop")->text(), QString("Stopp"));
        // The player gets the path with the file's real spelling, while the setting keeps its own.
        QCOMPARE(rig->player()->Movie(), rig->file("Language/" + fileName + ".swf"));
        QVERIFY(rig->player()->hasMovie());
        rig->main->muExit_Click();
        // Finding the file under another spelling must not rewrite the setting: "deutsch" is
        // stored again as "deutsch".
        QCOMPARE(PrivateProfile::readString("set", "Language", "", 50, rig->file("set.ini")),
                 setting);
    }

    void exactNameComesFirst()
    {
        // On a file system that tells cases apart both files exist, and either would match if case
        // were ignored. The exact spelling has to win, whatever order the folder lists them in.
        writeLanguage("deutsch.ini", "[Menu]\nStop=klein\n");
        writeLanguage("Deutsch.ini", "[Menu]\nStop=Gross\n");
        rig->writeSettings("Language=Deutsch\n");
        rig->start();
        QCOMPARE(rig->main->menuItem("muStop")->text(), QString("Gross"));
    }

    void choosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("double click") << "double click";
        QTest::newRow("OK") << "OK";
    }
    void choosing()
    {
        QFETCH(QString, how);
        writeLanguage("English.ini", "[Language]\n2=English\n");
        writeLanguage("Zwei  Blanks.ini", "[Language]\n2=Zwei\n[Menu]\nStop=Zwei Stopp\n");
        rig->start();
        openPicker();
        // Puts the picker at a known place, so the position stored when it closes can be checked
        // below.
        form()->Move(1200, 900);
        QTreeWidgetItem *item = node("Zwei  Blanks  Zwei");
        QVERIFY(item);
        // Both ways of choosing must end in the same state, so the checks after this branch are
        // shared.
        if (how == "OK") {
            item->setSelected(true);
            rig->click(form()->button("OK"));
        } else {
            doubleClick(item);
        }
        // The base name comes whole from the node, its own double blanks and all.
        QCOMPARE(playerState().LanguageName, QString("Zwei  Blanks"));
        QCOMPARE(rig->main->menuItem("muStop")->text(), QString("Zwei Stopp"));
        // A choice closes the picker and unloads it. Its position is stored under "2" in
        // positions.ini at that moment, while the language waits for the exit.
        QVERIFY(!form()->isLoaded());
        QCOMPARE(PrivateProfile::readInt("2", "x", 0, rig->file("positions.ini")), qint64(1200));
        QCOMPARE(PrivateProfile::readInt("2", "y", 0, rig->file("positions.ini")), qint64(900));
        // It reaches the settings at exit, and reads back the same.
        QCOMPARE(PrivateProfile::readString("set", "Language", "", 50, rig->file("set.ini")),
                 QString());
        rig->main->muExit_Click();
        QCOMPARE(PrivateProfile::readString("set", "Language", "", 50, rig->file("set.ini")),
                 QString("Zwei  Blanks"));
    }

    void nothingSelectedChoosesNothing_data()
    {
        QTest::addColumn<bool>("emptyList");
        QTest::newRow("nothing selected") << false;
        QTest::newRow("empty list") << true;
    }
    void nothingSelectedChoosesNothing()
    {
        QFETCH(bool, emptyList);
        // With one file the list has a node that is not selected; without any file it is empty.
        // Neither case may change the language.
        if (!emptyList)
            writeLanguage("Deutsch.ini", "[Menu]\nStop=Stopp\n");
        rig->start();
        openPicker();
        QCOMPARE(tree()->topLevelItemCount(), emptyList ? 0 : 1);
        rig->click(form()->button("OK"));
        // Called directly to cover the handler itself while nothing is selected, separately from
        // the real mouse events that follow.
        form()->TreeViewLanguage_DblClick();
        // A double click beside the nodes.
        doubleClickAt(QPoint(20, tree()->viewport()->height() - 5));
        // Still the language from the start. The picker also has to stay open, so the user can go
        // on choosing.
        QCOMPARE(playerState().LanguageName, QString("English"));
        QVERIFY(form()->isLoaded());
        QVERIFY(form()->Visible());
        QCOMPARE(rig->main->menuItem("muStop")->text(), QString("Stop"));
    }

    void positionAndLook()
    {
        // Written before start-up and under the same section "2" in which the picker stores its
        // place when it closes.
        rig->writeFile("positions.ini", "[2]\nx=1500\ny=750\n");
        installShippedLanguages();
        rig->start();
        openPicker();
        QCOMPARE(form()->Left(), 1500);
        QCOMPARE(form()->Top(), 750);
        QCOMPARE(form()->Caption(), QString("Language"));
        QCOMPARE(form()->ScaleWidth(), 3990);
        QCOMPARE(form()->ScaleHeight(), 3690);
        QCOMPARE(form()->button("OK")->Caption(), QString("OK"));
        QCOMPARE(form()->button("More")->Caption(), QString("More >>"));
        QCOMPARE(form()->button("DownloadMyLanguage")->Caption(), QString("Download my language"));
        QCOMPARE(form()->button("MakeMyLanguage")->Caption(), QString("Make my language"));
        QWidget *window = form()->window();
        QCOMPARE(window->palette().color(QPalette::Window), QColor(237, 233, 235));
        // The lower buttons lie below the window until More.
        QVERIFY(!window->rect().intersects(form()->button("DownloadMyLanguage")->geometry()));
        // The pictures are for looking at by eye. Nothing compares them, and the result of save()
        // is not checked.
        const QString folder = QDir::tempPath() + "/zevra-i13";
        QDir().mkpath(folder);
        window->grab().save(folder + "/picker.png");
        // Enlarged from its small size without smoothing, so that single pixels stay recognisable.
        FormLanguage::nodePicture()
            .scaled(128, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(folder + "/node-picture.png");
        tree()->topLevelItem(0)->setSelected(true);
        window->grab().save(folder + "/picker-selected.png");
    }

    void moreShowsTheLowerButtons()
    {
        rig->start();
        openPicker();
        rig->click(form()->button("More"));
        // The window grows to a fixed height and does not toggle: the second More_Click below
        // leaves it at 4545.
        QCOMPARE(form()->Height(), 4545);
        QWidget *window = form()->window();
        for (const char *name : {"DownloadMyLanguage", "MakeMyLanguage"})
            QVERIFY(window->rect().contains(form()->button(name)->geometry()));
        form()->More_Click();
        QCOMPARE(form()->Height(), 4545);
        // Still a fixed size.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        window->grab().save(QDir::tempPath() + "/zevra-i13/picker-more.png");
    }

    void lowerButtons()
    {
        rig->start();
        openPicker();
        form()->More_Click();
        rig->click(form()->button("DownloadMyLanguage"));
        // The rig's desktop records the addresses, so the test can compare what was asked for.
        QCOMPARE(rig->desktop->browserUrls,
                 QStringList({Main::makerSite() + "/language/download.htm"}));
        rig->click(form()->button("MakeMyLanguage"));
        // The count stays at one, so the second button asked for no page. The picker remains open
        // after both.
        QCOMPARE(rig->desktop->browserUrls.size(), 1);
        QVERIFY(form()->Visible());
    }

    void listIsBuiltWhenThePickerIsCreated()
    {
        writeLanguage("Deutsch.ini", "[Language]\n2=Deutsch\n");
        rig->start();
        openPicker();
        // Added while the picker exists. The list is not read again when the window is merely
        // shown again, so this file must not appear yet.
        writeLanguage("English.ini", "[Language]\n2=English\n");
        // Shown again while it exists: the list it had.
        openPicker();
        QCOMPARE(nodeTexts(), QStringList({"Deutsch  Deutsch"}));
        // Closing unloads the window. The next opening creates it anew and reads the folder again,
        // which brings in the second file.
        form()->window()->close();
        openPicker();
        QCOMPARE(nodeTexts(), QStringList({"Deutsch  Deutsch", "English  English"}));
    }

    void switchingChangesEveryWindowAtOnce()
    {
        if (shippedFile("Deutsch.ini").isEmpty())
            QSKIP("ZEVRA_SOURCE_DIR is not set");
        installShippedLanguages();
        rig->start();
        // The snapshot of the first language, taken before the picker opens. It serves twice: to
        // find the texts that must change, and at the end to check that all of them came back.
        const QMap<QString, QString> english = shownTexts();
        QCOMPARE(rig->player()->Movie(), rig->file("Language/English.swf"));

        openPicker();
        doubleClick(node("Deutsch  Deutsch"));
        QCOMPARE(playerState().LanguageName, QString("Deutsch"));
        const QMap<QString, QString> german = shownTexts();
        QCOMPARE(rig->player()->Movie(), rig->file("Language/Deutsch.swf"));
        QVERIFY(rig->player()->hasMovie());

        // Every text that shows an English text of the file shows the German one of the same key
        // now, unless the two languages write it alike ("OK", "Pause").
        QSet<QString> translatedEnglish;
        const QList<KeyLine> englishLines = keyLines(shippedBytes("English.ini"));
        const QList<KeyLine> germanLines = keyLines(shippedBytes("Deutsch.ini"));
        // All German values as a set. Membership shows that a text comes from the German file,
        // though not from which key.
        QSet<QString> germanValues;
        for (const KeyLine &line : germanLines)
            germanValues.insert(line.value);
        for (const KeyLine &line : englishLines) {
            // Keeps the English values that occur nowhere in the German file, since just those
            // have to change on screen. The section "Language" describes the file itself and is
            // left out.
            if (!germanValues.contains(line.value) && line.section != "Language")
                translatedEnglish.insert(line.value);
        }
        int changed = 0;
        QSet<QString> changedWindows;
        // No key feeds these: they keep their design texts, which happen to equal a key's.
        const QStringList designTexts = {"FormOpen_URL/COpen", "FormOpen_URL/CSave"};
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            // Passes over texts that are written alike in both languages or are not in the file at
            // all, such as a user's path in a box.
            if (!translatedEnglish.contains(it.value()) || designTexts.contains(it.key()))
                continue;
            // Two conditions are needed: the text differs from the English one, and it is a value
            // of the German file. The first alone would also accept an empty or arbitrary text.
            QVERIFY2(german.value(it.key()) != it.value(), qPrintable(it.key()));
            QVERIFY2(germanValues.contains(german.value(it.key())), qPrintable(it.key()));
            ++changed;
            // Takes the part before the slash, so "FormSpeed/ok" counts for "FormSpeed". Message
            // keys have no slash and go in whole, which does no harm as just window names are
            // looked up.
            changedWindows.insert(it.key().section('/', 0, 0));
        }
        // The loop above passes without a word when it finds nothing to compare. The lower bound
        // of 87 makes sure that enough texts were really checked.
        QVERIFY2(changed >= 52 + 19 + 16, qPrintable(QString::number(changed)));
        // Each localised window the program has took part.
        for (const QString &window : localisedWindows) {
            // find tells whether the program has such a window, so a name in the list without one
            // is passed over.
            if (ProgramWindows::find(window))
                QVERIFY2(changedWindows.contains(window), qPrintable(window));
        }
        // Each copy took its source's text of the new language.
        for (const auto &[target, source] : copiedTexts) {
            const QString window = target.section('/', 0, 0);
            if (window != "Main" && !ProgramWindows::find(window))
                continue;
            // Checked before the comparison, because value() gives an empty string for a missing
            // key and two missing texts would count as equal.
            QVERIFY2(german.contains(target) && german.contains(source), qPrintable(target));
            QCOMPARE(german.value(target), german.value(source));
        }
        QCOMPARE(messageTexts().errorTitle(), QString("Zevra Fehler"));
        QCOMPARE(rig->main->menuItem("muOpen")->text(), QString::fromUtf8("Öffnen"));
        QCOMPARE(TextDisplay::shownToolTip(rig->main->control("Open1")),
                 QString::fromUtf8("Öffnen"));

        const QString folder = QDir::tempPath() + "/zevra-i13";
        QDir().mkpath(folder);
        rig->main->window()->resize(640, 520);
        // Gives the resized window time to lay itself out before the picture is taken.
        rig->tick(200);
        rig->main->window()->grab().save(folder + "/main-deutsch.png");
        for (const QString &window : localisedWindows) {
            if (Form *form = ProgramWindows::find(window); form && window != "Main")
                form->window()->grab().save(folder + "/" + window + "-deutsch.png");
        }

        // And back: every text as it was. The picker keeps its own English texts.
        openPicker();
        QCOMPARE(form()->button("More")->Caption(), QString("More >>"));
        form()->window()->grab().save(folder + "/picker-deutsch.png");
        doubleClick(node("English  English"));
        const QMap<QString, QString> back = shownTexts();
        // Compares every text of the first snapshot, not just the translated ones. A text that got
        // stuck in German or was lost on the way shows up here with its key.
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            QVERIFY2(back.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(rig->player()->Movie(), rig->file("Language/English.swf"));
    }

    void shippedGermanFileTranslatesEveryKey()
    {
        const QByteArray englishBytes = shippedBytes("English.ini");
        const QByteArray germanBytes = shippedBytes("Deutsch.ini");
        if (englishBytes.isEmpty() || germanBytes.isEmpty())
            QSKIP("ZEVRA_SOURCE_DIR is not set");
        // Checked strictly here because the program itself accepts stray bytes and shows them as
        // Latin-1 characters, so a wrongly saved file would otherwise pass with damaged letters.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8.decode(germanBytes);
        QVERIFY(!utf8.hasError());
        QVERIFY(decoded.contains(QString::fromUtf8("Öffnen")));
        const QList<KeyLine> english = keyLines(englishBytes);
        const QList<KeyLine> german = keyLines(germanBytes);
        // The loop below uses one index for both lists, so their sizes must agree before german[i]
        // may be read.
        QCOMPARE(german.size(), english.size());
        // Alike in both languages.
        const QSet<QString> alike = {"OK", "Pause"};
        for (qsizetype i = 0; i < english.size(); ++i) {
            const QString where = english[i].section + "/" + english[i].key;
            QCOMPARE(german[i].section, english[i].section);
            // Both files have to keep the same order of keys, not just the same set. A key that
            // moved is reported at the first position that differs.
            QCOMPARE(german[i].key, english[i].key);
            QVERIFY2(!german[i].value.isEmpty(), qPrintable(where));
            // An equal value means that a text was left untranslated. Texts spelled the same in
            // both languages have to be named in the set above, or they would be reported too.
            if (english[i].section != "Language" && !alike.contains(english[i].value))
                QVERIFY2(german[i].value != english[i].value, qPrintable(where));
        }
        // Every text arrives whole through its read.
        writeLanguage("Deutsch.ini", germanBytes);
        playerState().LanguageName = "Deutsch";
        for (const KeyLine &line : german) {
            // Reads each key as the program does, with its own buffer size. A menu text of more
            // than 49 bytes would come back shortened and differ from the line in the file.
            QCOMPARE(LanguageFile::readText(line.section, line.key, "<missing>",
                                            bufferOf(line.section, line.key)),
                     line.value);
        }
    }
};

QTEST_MAIN(TestLanguagePicker)
#include "tst_languagepicker.moc"
