/*
 * Runs the open-address dialog inside the started main window, with message boxes, answers and
 * downloads recorded by a fake desktop. Start-up creates the dialog hidden and fills its list from
 * URL.ini; unloading it, by OK, Cancel, the close box or program exit, writes the list back. OK
 * first passes the typed text through CheckURL, which may complete it or refuse it with a message
 * and leave the window open. Tests that need a history or language file must write it before
 * starting the rig, and they judge the result by the list, the messages and the file's keys.
 */
#include "MainWindowRig.h"
#include "controls/XpCmdButton.h"
#include "controls/XpRadioButton.h"
#include "language/ModuleLanguage.h"
#include "player/ProgramWindows.h"
#include "windows/FormOpen_URL.h"

#include <QComboBox>
#include <QLineEdit>

// The open-address dialog on the real main window: the check of the typed address and its
// messages, the history in URL.ini and its round trip, Clear, and the download hand-over.
class TestOpenAddress : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    FormOpen_URL &dialog() { return *ProgramWindows::get<FormOpen_URL>("FormOpen_URL"); }
    QComboBox *box() { return dialog().Address(); }
    QStringList listed()
    {
        QStringList entries;
        for (int i = 0; i < box()->count(); ++i)
            entries << box()->itemText(i);
        return entries;
    }
    // A file that cannot be opened reads as empty, so a missing file and an empty one look the
    // same here.
    QByteArray historyFile() const
    {
        QFile file(rig->file("URL.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeHistory(const QByteArray &bytes) { rig->writeFile("URL.ini", bytes); }
    QString historyKey(const QString &key) const
    {
        return PrivateProfile::readString("URL", key, "<none>", 1000, rig->file("URL.ini"));
    }
    // A normal exit: the main window unloads every window.
    void exitProgram()
    {
        // The history is written while the windows unload, so file checks belong after this call.
        rig->main->muExit_Click();
        rig->endMain();
    }
    void showDialog() { rig->main->menuItem("muOpen_URL")->trigger(); }
    // Replaces the edit text directly, without key events, so nothing is confirmed or added to the
    // list.
    void type(const QString &text) { box()->setEditText(text); }
    void press(const QString &name) { rig->click(dialog().button(name)); }
    // Compared character for character, including the missing blank after the full stop.
    const QString illegal = "The URL format is illegal.(The end of the URL must be '.swf')";
    const QString unreadable = "Zevra cannot load the URLs.";

private Q_SLOTS:
    // Does not start the program: start-up reads URL.ini, so each test first writes the file it
    // needs.
    void init() { rig = std::make_unique<MainWindowRig>(); }
    void cleanup() { rig.reset(); }

    void firstStartHasAnEmptyHistory()
    {
        // No URL.ini yet: nothing to complain about, and the exit writes an empty history.
        rig->start();
        QVERIFY(dialog().isLoaded()); // created, hidden, by the start-up steps
        QVERIFY(!dialog().Visible());
        QVERIFY(rig->desktop->messages.isEmpty());
        QVERIFY(listed().isEmpty());
        exitProgram();
        // The count is written even when there are no entries, which spares the next start the
        // message for a missing count.
        QCOMPARE(historyKey("number"), QString("0"));
        QCOMPARE(historyKey("0"), QString("<none>"));
    }

    void historyIsRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("complains");
        // number gives the count, and the keys 0 to number - 1 are read in that order.
        QTest::newRow("three") << QByteArray("[URL]\nnumber=3\n0=http://a/1.swf\n1=b/2.SWF\n2=c\n")
                               << QStringList {"http://a/1.swf", "b/2.SWF", "c"} << false;
        // The gap keeps its place as a blank entry, so z stays third instead of moving up.
        QTest::newRow("a missing key is an empty entry")
            << QByteArray("[URL]\nnumber=3\n0=x\n2=z\n") << QStringList {"x", "", "z"} << false;
        // Section and key names match whatever their case; the entry under key 1 lies beyond the
        // count of 1.
        QTest::newRow("keys past the count are not read")
            << QByteArray("[url]\nNUMBER=1\n0=x\n1=stale\n") << QStringList {"x"} << false;
        QTest::newRow("zero") << QByteArray("[URL]\nnumber=0\n0=x\n") << QStringList {} << false;
        QTest::newRow("below zero") << QByteArray("[URL]\nnumber=-5\n") << QStringList {} << false;
        // Text without digits reads as 0, which is an empty history and no error.
        QTest::newRow("not a number")
            << QByteArray("[URL]\nnumber=many\n") << QStringList {} << false;
        // -1 is treated like a missing count and complains, while -5 above quietly means an empty
        // list.
        QTest::newRow("minus one")
            << QByteArray("[URL]\nnumber=-1\n0=x\n") << QStringList {} << true;
        // A signed 16-bit number ends at 32767 and -32768. Counts beyond either end are reported,
        // and none of the entries is read.
        QTest::newRow("past 16 bits")
            << QByteArray("[URL]\nnumber=40000\n0=x\n") << QStringList {} << true;
        QTest::newRow("below 16 bits")
            << QByteArray("[URL]\nnumber=-40000\n") << QStringList {} << true;
        QTest::newRow("no count") << QByteArray("[URL]\n0=x\n") << QStringList {} << true;
        QTest::newRow("no section") << QByteArray("[Other]\nnumber=2\n") << QStringList {} << true;
        // Of 600 characters 499 remain, what a buffer of 500 holds beside its terminating null.
        // The cut raises no message.
        QTest::newRow("long entry cut") << QByteArray("[URL]\nnumber=1\n0=" + QByteArray(600, 'a'))
                                        << QStringList {QString(499, 'a')} << false;
    }
    void historyIsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QFETCH(bool, complains);
        writeHistory(file);
        rig->start();
        QCOMPARE(listed(), entries);
        // An editable combo box takes over the first item inserted into it, so the text must be
        // emptied again after filling.
        QCOMPARE(box()->currentText(), QString());
        if (complains) {
            // One message for the whole file, however it is broken.
            QCOMPARE(rig->desktop->messages.size(), 1);
            QCOMPARE(rig->desktop->messages[0].text, unreadable);
            QCOMPARE(rig->desktop->messages[0].style, int(MsgBox::OkOnly));
            QCOMPARE(rig->desktop->messages[0].title, QString());
        } else {
            QVERIFY(rig->desktop->messages.isEmpty());
        }
    }

    void writingBackKeepsTheRestOfTheFile()
    {
        // Five entries over a file of eight: keys 5 to 7 stay, never shown; other sections stay.
        writeHistory("[Other]\nkeep=me\n[URL]\nnumber=5\n0=a\n1=b\n2=c\n3=d\n4=e\n5=f\n6=g\n7=h\n");
        rig->start();
        QCOMPARE(listed(), QStringList({"a", "b", "c", "d", "e"}));
        // The list holds keys 0 to 4, so the new address becomes the sixth entry, under key 5.
        dialog().AddURLToHistory("http://new/x.swf");
        exitProgram();
        QCOMPARE(historyKey("number"), QString("6"));
        // The new entry overwrites f. Keys 6 and 7 lie past the new count of 6 and are left as
        // they were.
        QCOMPARE(historyKey("5"), QString("http://new/x.swf"));
        QCOMPARE(historyKey("6"), QString("g"));
        QCOMPARE(historyKey("7"), QString("h"));
        QCOMPARE(PrivateProfile::readString("Other", "keep", "", 50, rig->file("URL.ini")),
                 QString("me"));
        // A second run over the same file: it reads six entries, and the leftover g and h stay out
        // of the list.
        rig->newRun();
        rig->start();
        QCOMPARE(listed(), QStringList({"a", "b", "c", "d", "e", "http://new/x.swf"}));
    }

    void anUnreadableFileLosesNothingElse()
    {
        writeHistory("[Other]\nkeep=me\n[URL]\nnumber=-1\n0=x\n");
        rig->start();
        exitProgram();
        // The unusable count is replaced by that of the empty list, so the next start has nothing
        // to report.
        QCOMPARE(historyKey("number"), QString("0"));
        QCOMPARE(PrivateProfile::readString("Other", "keep", "", 50, rig->file("URL.ini")),
                 QString("me"));
    }

    void addressIsChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("accepted"); // the box's text afterwards; null: refused
        QTest::addColumn<QString>("message");
        // A null string, not merely an empty one: isNull is what marks a row as refused below.
        const QString none;
        QTest::newRow("full") << "http://host/m.swf"
                              << "http://host/m.swf" << none;
        QTest::newRow("no scheme") << "host/dir/m.swf"
                                   << "http://host/dir/m.swf" << none;
        // Scheme and ending are recognised in capitals, and the text keeps its case.
        QTest::newRow("capitals") << "HTTP://HOST/M.SWF"
                                  << "HTTP://HOST/M.SWF" << none;
        // The colon before a port must not be mistaken for the end of a scheme.
        QTest::newRow("port") << "127.0.0.1:8080/m.swf"
                              << "http://127.0.0.1:8080/m.swf" << none;
        QTest::newRow("empty") << "" << none << "Please input an URL";
        QTest::newRow("no .swf") << "http://host/m.html" << none << illegal;
        // The blank is not trimmed; the text then no longer ends in .swf and is refused.
        QTest::newRow("blank after .swf") << "http://host/m.swf " << none << illegal;
        QTest::newRow("blank inside") << "http://host/a b.swf" << none << illegal;
        // This text does end in .swf, so the ending alone would let it pass. Written to URL.ini,
        // the break would start a line of its own, 1=x.swf, and so forge another entry.
        QTest::newRow("line break") << "http://host/a\r\n1=x.swf" << none << illegal;
        // The hex escape stops at the full stop, which is no hex digit, so the text holds
        // character 7 followed by .swf.
        QTest::newRow("control character") << "http://host/a\x07.swf" << none << illegal;
        QTest::newRow("https") << "https://host/m.swf" << none << illegal;
        QTest::newRow("other scheme") << "ftp://host/m.swf" << none << illegal;
        // Scheme and ending are both right here; only the host between the slashes is empty.
        QTest::newRow("no host") << "http:///m.swf" << none << illegal;
    }
    void addressIsChecked()
    {
        QFETCH(QString, typed);
        QFETCH(QString, accepted);
        QFETCH(QString, message);
        rig->start();
        showDialog();
        type(typed);
        // Called directly instead of through OK, so an accepted address neither closes the window
        // nor loads anything. The result is in URLAccepted and the box.
        dialog().CheckURL();
        QCOMPARE(dialog().URLAccepted(), !accepted.isNull());
        if (accepted.isNull()) {
            QCOMPARE(box()->currentText(), typed); // unchanged
            QCOMPARE(rig->desktop->messages.size(), 1);
            const auto &shown = rig->desktop->messages[0];
            QCOMPARE(shown.text, message);
            const bool empty = typed.isEmpty();
            // An empty box has its own style and title; the other refusals share a plain box
            // without a title.
            QCOMPARE(shown.style, empty ? int(MsgBox::Exclamation) : int(MsgBox::OkOnly));
            QCOMPARE(shown.title, empty ? QString("Zevra error") : QString());
        } else {
            QCOMPARE(box()->currentText(), accepted);
            QVERIFY(rig->desktop->messages.isEmpty());
        }
    }

    void refusedAddressKeepsTheWindowOpen()
    {
        rig->start();
        showDialog();
        type("http://host/m.swf ");
        press("ok");
        QVERIFY(dialog().Visible());
        // A refused address does not enter the history.
        QVERIFY(listed().isEmpty());
        // Enter in the box acts as OK too.
        QTest::keyClick(box(), Qt::Key_Return); // the box has the focus, not its line
        // One message from OK and one from Enter, which shows that both run the same check.
        QCOMPARE(rig->desktop->messages.size(), 2);
        QVERIFY(dialog().Visible());
    }

    void downloadAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(MsgBox::Yes);
        QTest::newRow("no") << int(MsgBox::No);
    }
    void downloadAsksFirst()
    {
        QFETCH(int, answer);
        // The handler is stored in the rig, which outlives this function's locals until cleanup,
        // so it holds the answer by value.
        rig->desktop->messageAnswer = [answer](const FakePlatformServices::Message &) {
            return answer;
        };
        rig->start();
        showDialog();
        rig->click(dialog().radio("CSave"));
        QVERIFY(dialog().radio("CSave")->Value());
        QVERIFY(!dialog().radio("COpen")->Value());
        type("host/film.swf");
        press("ok");
        QCOMPARE(rig->desktop->messages.size(), 1);
        QCOMPARE(rig->desktop->messages[0].text, messageTexts().Msg7);
        // The question is the only box shown: an accepted address brings no message of its own.
        QCOMPARE(rig->desktop->messages[0].style, int(MsgBox::YesNo));
        QCOMPARE(rig->desktop->messages[0].title, QString("Download"));
        const bool yes = answer == MsgBox::Yes;
        QCOMPARE(rig->desktop->downloads,
                 yes ? QStringList {"http://host/film.swf"} : QStringList {});
        // The window closes either way, and the history holds the address only after Yes.
        QVERIFY(!dialog().isLoaded());
        // Closing has written the file by now: a count of 1 after Yes, 0 after No.
        QCOMPARE(historyKey("number"), QString(yes ? "1" : "0"));
        // The player still holds the movie from start-up, so choosing to save does not also open
        // the address.
        QCOMPARE(rig->player()->Movie(), rig->file("Language/English.swf")); // nothing loaded
        // Open is chosen again when the window comes back.
        showDialog();
        QVERIFY(dialog().radio("COpen")->Value());
    }

    void clearAsksThenEmptiesTheFile()
    {
        writeHistory("[URL]\nnumber=2\n0=a\n1=b\n");
        rig->start();
        showDialog();
        rig->desktop->messageAnswer = [](const FakePlatformServices::Message &) {
            // A refusal must leave the list untouched; the same button is pressed again below with
            // another answer.
            return int(MsgBox::No);
        };
        press("Clear");
        QCOMPARE(rig->desktop->messages.last().text, messageTexts().Msg6);
        QCOMPARE(rig->desktop->messages.last().title, QString("Clear"));
        QCOMPARE(listed(), QStringList({"a", "b"}));
        // Without a handler the fake gives its default answer, with which the clearing goes ahead.
        rig->desktop->messageAnswer = {};
        type("kept/typing.swf");
        press("Clear");
        QVERIFY(listed().isEmpty());
        // QComboBox::clear on its own empties the edit line as well, yet the text being typed has
        // to survive.
        QCOMPARE(box()->currentText(), QString("kept/typing.swf"));
        QVERIFY(dialog().Visible());
        // The file changes at once, with the window still open, and the old keys 0 and 1 are gone.
        // The normal write-back would leave such keys in place. Line ends are unified before
        // comparing.
        QCOMPARE(historyFile().replace("\r\n", "\n").trimmed(), QByteArray("[URL]\nnumber=0"));
        // The next address joins without comparison.
        dialog().AddURLToHistory("a");
        // The address was in the list before the clearing, and is accepted again now.
        QCOMPARE(listed(), QStringList({"a"}));
    }

    void historyTakesEachAddressOnce()
    {
        writeHistory("[URL]\nnumber=1\n0=http://h/A.swf\n");
        rig->start();
        dialog().AddURLToHistory("http://h/A.swf"); // in the file already
        dialog().AddURLToHistory("http://h/a.swf"); // differs in case: a second entry
        dialog().AddURLToHistory("http://h/b.swf");
        dialog().AddURLToHistory("http://h/b.swf"); // in the list already
        dialog().AddURLToHistory("");
        // Of five additions two count: the repeated A.swf, the second b.swf and the empty text
        // leave no entry.
        QCOMPARE(listed(), QStringList({"http://h/A.swf", "http://h/a.swf", "http://h/b.swf"}));
    }

    void layoutAndTexts()
    {
        // Written before start, so the dialog already carries these texts when it is first shown.
        // The [Menu] keys supply the caption and the Open label, the [Windows] keys the buttons
        // and the prompt.
        rig->writeFile("Language/English.ini",
                       "[Menu]\nOpen URL=Adresse öffnen\nOpen=Öffnen\n[Windows]\nOK=Gut\n"
                       "Cancel=Lieber nicht\nClear=Leeren\nText of Open URL=Bitte eine Adresse.\n");
        rig->start();
        showDialog();
        QCOMPARE(dialog().Caption(), QString("Adresse öffnen"));
        QCOMPARE(dialog().label("Open_URL_Text")->text(), QString("Bitte eine Adresse."));
        QCOMPARE(dialog().label("Lopen")->text(), QString("Öffnen"));
        QCOMPARE(dialog().button("ok")->Caption(), QString("Gut"));
        QCOMPARE(dialog().button("cancel")->Caption(), QString("Lieber nicht"));
        QCOMPARE(dialog().button("Clear")->Caption(), QString("Leeren"));
        QCOMPARE(dialog().ScaleWidth(), 4860);
        QCOMPARE(dialog().ScaleHeight(), 1830);
        // An unset variable reads as empty, so a picture is saved only on request. The folder must
        // exist, as saving does not create it.
        if (const QString folder = qEnvironmentVariable("ZEVRA_DUMP"); !folder.isEmpty())
            dialog().window()->grab().save(folder + "/open-address.png");

        // A file without the prompt's key leaves the prompt as it stands.
        rig->writeFile("Language/English.ini", "[Windows]\nClear=Clear\n");
        // Applies the new file to the open window. OK and the caption return to built-in English
        // texts when their keys are missing; the prompt alone keeps its last text.
        ApplyLanguage();
        QCOMPARE(dialog().label("Open_URL_Text")->text(), QString("Bitte eine Adresse."));
        QCOMPARE(dialog().button("ok")->Caption(), QString("OK"));
        QCOMPARE(dialog().Caption(), QString("Open URL"));
    }

    void cancelAndCloseBoxWriteTheHistory()
    {
        rig->start();
        showDialog();
        dialog().AddURLToHistory("http://one/a.swf");
        // Cancel gives up the typed address, not the history: the added entry is written all the
        // same.
        press("cancel");
        QVERIFY(!dialog().isLoaded());
        QCOMPARE(historyKey("0"), QString("http://one/a.swf"));
        showDialog();
        // The reopened window has read its list back from the file, and its edit line starts
        // empty.
        QCOMPARE(listed(), QStringList({"http://one/a.swf"}));
        QCOMPARE(box()->currentText(), QString());
        dialog().AddURLToHistory("http://two/b.swf");
        dialog().window()->close();
        QVERIFY(!dialog().isLoaded());
        // One entry read back from the file and one added since; the close box writes both.
        QCOMPARE(historyKey("number"), QString("2"));
    }
};

// The class carries Q_OBJECT in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestOpenAddress)
#include "tst_openaddress.moc"
