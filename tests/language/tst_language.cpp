/*
 * Checks how language files are read and how their texts reach the main window, working in a
 * program folder that a fresh MainWindowRig supplies for each test. A test writes a file into the
 * folder "Language", names it in playerState().LanguageName and then either asks
 * LanguageFile::readText for one key or calls ApplyLanguage and looks at menus, labels, tooltips
 * and messageTexts(). Naming a language changes nothing on screen until ApplyLanguage runs. The
 * captions seen right after start-up are kept as the reference for the defaults, and fullFile
 * builds its menu keys from them, so both depend on init having run first.
 */
#include "MainWindowRig.h"
#include "language/LanguageFile.h"
#include "language/ModuleLanguage.h"
#include "language/TextDisplay.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

// Section "Windows", main window: key and default.
const QList<QPair<QString, QString>> mainWindowKeys = {
    {"Goto", "Goto"},
    {"Frames", "Frames"},
    {"Play", "Play"},
    {"Repeat_Partially", "Repeat Partially"},
    {"Stop_Repeating", "Stop Repeating"},
    {"Pause", "Pause"},
    {"Open Or Open Url", "Open Or Open Url"},
    {"Show the toolbar", "Show the toolbar"},
    {"Hide the toolbar", "Hide the toolbar"},
};

// Section "Windows", the dialogs' keys (their setters come with the dialogs).
const QStringList dialogWindowKeys = {
    "OK",
    "Cancel",
    "Apply",
    "More",
    "Settings",
    "Faster",
    "Normally(Default)",
    "More slowly",
    "Custom",
    "Seconds  /  Frames",
    "Text of Open URL",
    "Clear",
    "Stay",
    "Speed Control (Frames/Second)",
    "Keys: 'Left' - Back  ;  'Right' - Forward",
    "Address",
    "Percentage",
    "Time Elapsed",
    "Loaded Frames",
    "Time Left",
    "Speed",
    "frame(s)/second",
    "second(s)",
    "minute(s)",
    "Abnormally Closed File",
    "Continue",
    "Skip",
    "Preview",
    "Replay",
};

// The key "error" feeds MsgError and the key "n" feeds Msgn. The order must match messageValues,
// because fullFileReachesEveryTarget builds its expected list from these keys and compares the two
// lists position by position.
const QStringList messageKeys = {"error", "1", "2", "3",  "4",  "5", "6",
                                 "7",     "8", "9", "10", "11", "12"};

// Puts the message fields into a list so that one QCOMPARE covers them all and reports the index
// that differs. A new message needs an entry here and one at the same position in messageKeys. The
// unit texts are left out because they come from the section "Windows" and are compared on their
// own.
QStringList messageValues(const MessageTexts &t)
{
    return {t.MsgError, t.Msg1, t.Msg2, t.Msg3,  t.Msg4,  t.Msg5, t.Msg6,
            t.Msg7,     t.Msg8, t.Msg9, t.Msg10, t.Msg11, t.Msg12};
}

} // namespace

// The language files, the reading rule and the texts ApplyLanguage gives the main window.
class TestLanguage : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;
    // Filled by init after the rig has started. verifyDefaults and menuKeyFeedsItsItems walk over
    // it, and fullFile takes its menu keys from it, so an empty map would make those loops check
    // nothing.
    QMap<QString, QString> m_defaultCaptions; // as the start-up without a language file left them

    QString languageFolder() const { return rig->file("Language"); }
    void writeLanguage(const QString &name, const QByteArray &bytes)
    {
        // The name goes into the path as it is, so a test can also create files whose names the
        // program has to refuse.
        rig->writeFile("Language/" + name + ".ini", bytes);
    }
    // Makes the file the current language but does not apply it. LanguageFile::readText sees it at
    // once, while the window and messageTexts() keep their old texts until the test calls
    // ApplyLanguage.
    void useLanguage(const QString &name, const QByteArray &bytes)
    {
        writeLanguage(name, bytes);
        playerState().LanguageName = name;
    }
    // Every named menu item's caption, by item.
    QMap<QString, QString> menuCaptions() const
    {
        // Captions are keyed by object name, since several items share one caption. Actions
        // without an object name are skipped, as they would all fall on the same empty key and
        // overwrite each other.
        QMap<QString, QString> captions;
        for (const QAction *action : rig->main->window()->findChildren<QAction *>()) {
            if (!action->objectName().isEmpty())
                captions.insert(action->objectName(), action->text());
        }
        return captions;
    }
    // A file that gives every key of the main window and the messages the text "<key>!". The
    // menu keys are the captions the menus show without a file: a key's default is the key.
    QByteArray fullFile() const
    {
        QByteArray text = "[Menu]\n";
        QStringList menuTexts = m_defaultCaptions.values();
        // Several items show the same caption, "Open" for instance stands on three, and the key
        // should appear just once in the section.
        menuTexts.removeDuplicates();
        // An "!" is added to each key, so "Stop" becomes "Stop!". The result differs from every
        // default and still tells which key it came from, so a text fed by the wrong key shows up
        // in the comparison.
        for (const QString &key : menuTexts)
            text += key.toUtf8() + "=" + key.toUtf8() + "!\n";
        text += "[Windows]\n";
        for (const auto &[key, defaultText] : mainWindowKeys)
            text += key.toUtf8() + "=" + key.toUtf8() + "!\n";
        // The unit names belong to the section "Windows", so they have to be written before the
        // header "[Messages]" starts the next section.
        text += "frame(s)/second=fps!\nsecond(s)=s!\nminute(s)=min!\n";
        text += "[Messages]\n";
        // The extra word "message" keeps these values apart from captions: the key "1" gives
        // "message 1!" and the key "error" gives "message error!", which errorTitle() then shows
        // as "Zevra message error!".
        for (const QString &key : messageKeys)
            text += key.toUtf8() + "=message " + key.toUtf8() + "!\n";
        return text;
    }
    QString caption(const QString &item) { return rig->main->menuItem(item)->text(); }
    QString toolTip(const QString &control)
    {
        // Goes through TextDisplay because a tooltip's stored string can differ from the text a
        // user sees when it holds markup characters. markupShowsAsText depends on this to get
        // "<b>Play</b> & go" back literally.
        return TextDisplay::shownToolTip(rig->main->control(control));
    }

    // Compares the window and the messages with the state without a language file. Menu items are
    // checked against the captions kept by init, the other texts against literals. A failing
    // QCOMPARE by default leaves just this helper: the calling test is marked as failed but runs
    // on, so the calls stand at the end of a test or before checks that need nothing from it.
    void verifyDefaults()
    {
        for (auto it = m_defaultCaptions.cbegin(); it != m_defaultCaptions.cend(); ++it)
            QCOMPARE(caption(it.key()), it.value());
        QCOMPARE(rig->main->label("Lgoto1")->text(), QString("Goto"));
        QCOMPARE(rig->main->label("LFrames")->text(), QString("Frames"));
        QCOMPARE(rig->main->Ctop()->Caption(), QString("Top"));
        QCOMPARE(rig->main->Cloop()->Caption(), QString("Loop"));
        QCOMPARE(toolTip("Cplay"), QString("Play"));
        QCOMPARE(toolTip("Cpause"), QString("Pause"));
        QCOMPARE(toolTip("Cstop"), QString("Stop"));
        QCOMPARE(toolTip("Open2"), QString("Open Or Open Url"));
        QCOMPARE(toolTip("Showtb"), QString("Show the toolbar"));
        QCOMPARE(toolTip("Hidetb"), QString("Hide the toolbar"));
        QCOMPARE(toolTip("Speed"), QString("Speed Control"));
        // A default-constructed MessageTexts holds the built-in English texts, and initTestCase
        // pins one of them to a literal.
        QCOMPARE(messageValues(messageTexts()), messageValues(MessageTexts {}));
        QCOMPARE(messageTexts().errorTitle(), QString("Zevra error"));
        QCOMPARE(messageTexts().UnitFramesPerSecond, QString("frame(s)/second"));
        QCOMPARE(messageTexts().UnitSeconds, QString("second(s)"));
        QCOMPARE(messageTexts().UnitMinutes, QString("minute(s)"));
    }

    // The keys of the section "Menu", menu by menu, each with the items that show its text.
    static void addMenuKeyRows()
    {
        // Shared by two data functions, so the column names must suit both tests.
        // shippedEnglishFileHoldsTheMenuKey fetches the key alone, menuKeyFeedsItsItems fetches
        // the items too.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("items");
        // The key doubles as the row's name, so a failure names the key. The caption without a
        // file equals the key too, which is why a row needs no separate default.
        const auto addMenuKey = [](const char *key, const QStringList &items) {
            QTest::newRow(key) << QString::fromUtf8(key) << items;
        };
        // The File menu.
        addMenuKey("&File", {"muFile"});
        // The list has to be complete for its key: menuKeyFeedsItsItems requires every item
        // outside the list to keep its caption. If a fourth item took its text from "Open" without
        // being named here, the test would fail on that item.
        addMenuKey("Open", {"muOpen", "muOpen3", "muFFCRight_Open"});
        addMenuKey("Open URL", {"muOpen_URL", "muOpen_URL3"});
        addMenuKey("Close", {"muClose", "muFFCRight_Close"});
        addMenuKey("Options", {"muOptions"});
        addMenuKey("Exit", {"muExit", "muFFCRight_Exit"});
        // The Control menu.
        addMenuKey("&Control", {"muControl"});
        addMenuKey("Play/Pause", {"muPlay_Pause"});
        addMenuKey("Stop", {"muStop"});
        addMenuKey("Replay", {"muReplay"});
        addMenuKey("Forward", {"muForward"});
        addMenuKey("Back", {"muBack"});
        addMenuKey("Loop", {"muLoop"});
        addMenuKey("Zoom In", {"muZoomIn"});
        addMenuKey("Show All", {"muShowAll"});
        addMenuKey("Zoom Out", {"muZoomOut"});
        addMenuKey("Quality", {"muQuality"});
        addMenuKey("High", {"muHigh"});
        addMenuKey("Medium", {"muMedium"});
        addMenuKey("Low", {"muLow"});
        // This text reaches further than the two items: the tooltip of the control "Speed" shows
        // it as well, which verifyDefaults and fullFileReachesEveryTarget check.
        addMenuKey("Speed Control", {"muControl_Speed", "muFFCRight_Control_Speed"});
        addMenuKey("Manual Control", {"muManual_Control", "muFFCRight_Manual_Control"});
        addMenuKey("Top", {"muTop"});
        // The View menu.
        addMenuKey("&View", {"muView"});
        addMenuKey("Full Screen", {"muFull_screen"});
        addMenuKey("Show/Hide the toolbar", {"muShoworhidetb"});
        addMenuKey("The Style of Buttons", {"muSkinofButtons"});
        addMenuKey("Style 1", {"muStyle1"});
        addMenuKey("Style 2", {"muStyle2"});
        addMenuKey("Style 3", {"muStyle3"});
        // The Scale menu; the full-screen pop-up's Scale items take the same keys.
        addMenuKey("&Scale", {"muScale", "muFFCRight_Scale"});
        addMenuKey("Scale1", {"muScale1", "muFFCRight_Scale1"});
        addMenuKey("Scale2", {"muScale2", "muFFCRight_Scale2"});
        addMenuKey("Scale3", {"muScale3", "muFFCRight_Scale3"});
        addMenuKey("Scale4", {"muScale4", "muFFCRight_Scale4"});
        // The Help menu.
        addMenuKey("&Help", {"muHelp"});
        addMenuKey("Zevra On The Website", {"muZevra_On_The_Website"});
        addMenuKey("Contact Us", {"muContact"});
        addMenuKey("About Zevra", {"muAbout"});
        // Only in the full-screen pop-up.
        addMenuKey("Restore", {"muFFCRight_Restore"});
        addMenuKey("Buttons Position", {"muFFCRight_Buttons_Position"});
        addMenuKey("Top Left", {"muTop_Left"});
        addMenuKey("Top Right", {"muTop_Right"});
        addMenuKey("Bottom Left", {"muBottom_Left"});
        addMenuKey("Bottom Right", {"muBottom_Right"});
    }

private Q_SLOTS:
    // Qt Test calls this once, before the first init, so no rig has started and ApplyLanguage has
    // not run yet. Comparing with literals here gives the later comparisons with MessageTexts {} a
    // fixed point.
    void initTestCase()
    {
        // Before any language is applied the messages hold their English texts.
        QCOMPARE(messageTexts().Msg2,
                 QString("This isn't a SWF Movie(.swf) or it is damaged.Select another one "
                         "please."));
        QCOMPARE(messageTexts().errorTitle(), QString("Zevra error"));
    }

    // Runs before every test function and every data row, so changed languages, files and player
    // state do not carry over. The captions must be read after start() and before the test applies
    // a file of its own, otherwise they would not be the defaults.
    void init()
    {
        rig = std::make_unique<MainWindowRig>();
        rig->start();
        m_defaultCaptions = menuCaptions();
    }
    // Runs after a failed test as well. Without it the assignment in init would build the new rig
    // while the old one still existed, because the right-hand side is evaluated before the old
    // object is released.
    void cleanup() { rig.reset(); }

    void plainNames_data()
    {
        // A plain name is one that can become a file name inside the language folder. Blanks,
        // brackets and letters beyond ASCII are allowed, while empty names, path separators, ".."
        // and line breaks are refused.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("English") << "English" << true;
        QTest::newRow("blanks and brackets") << "Deutsch (Schweiz)" << true;
        // The marker passes as a name like any other. It leads to the default texts just because
        // no file is called that, as missingFileGivesTheDefaults shows.
        QTest::newRow("not-set marker") << "Not be set" << true;
        QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Español") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "a/b" << false;
        // Refused on every platform, also where a backslash is an ordinary character in a file
        // name.
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("up and out") << "../set" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("line break") << "a\nb" << false;
    }
    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(LanguageFile::isPlainName(name), plain);
    }

    void readingRule_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // The buffer counts bytes and includes one for the terminator, so 50 leaves room for 49
        // bytes of text and 1000 for 999.
        QTest::addColumn<int>("buffer");
        QTest::addColumn<QString>("expected");
        // The long values overrun their buffers on purpose: 60 letters against 49 bytes, 1200
        // against 999, and 30 two-byte letters, which make 60 bytes, against 49.
        const QByteArray file = "[Menu]\nStop=Halt\nEmpty=\nLong=" + QByteArray(60, 'm') +
            "\n[Messages]\nERROR=Fehler\n1=" + QByteArray(1200, 'x') +
            "\n2=" + QString::fromUtf8("ü").repeated(30).toUtf8() + "\n";
        QTest::newRow("present") << file << "Menu"
                                 << "Stop" << 50 << "Halt";
        // Sections and keys are found without regard to case: "MENU" and "stop" reach "[Menu]" and
        // "Stop=Halt".
        QTest::newRow("section in other case") << file << "MENU"
                                               << "stop" << 50 << "Halt";
        QTest::newRow("key in capitals") << file << "Messages"
                                         << "error" << 50 << "Fehler";
        // A key that is present with nothing after the equals sign gives an empty text, not the
        // default. The default stands in for a missing key or section, as the next two rows show.
        QTest::newRow("empty value is empty") << file << "Menu"
                                              << "Empty" << 50 << "";
        QTest::newRow("missing key") << file << "Menu"
                                     << "Play" << 50 << "<default>";
        QTest::newRow("missing section") << file << "Tooltips"
                                         << "Stop" << 50 << "<default>";
        QTest::newRow("menu text cut to 49") << file << "Menu"
                                             << "Long" << 50 << QString(49, 'm');
        QTest::newRow("message cut to 999") << file << "Messages"
                                            << "1" << 1000 << QString(999, 'x');
        // 49 bytes hold 24 two-byte characters; the 25th is not split.
        QTest::newRow("never inside a character")
            << file << "Messages"
            << "2" << 50 << QString::fromUtf8("ü").repeated(24);
    }
    void readingRule()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, buffer);
        QFETCH(QString, expected);
        // readText works straight from the current language name, so ApplyLanguage is not needed
        // here.
        useLanguage("Test", file);
        QCOMPARE(LanguageFile::readText(section, key, "<default>", buffer), expected);
    }

    void everyReadUsesTheLanguageNamedNow()
    {
        // Both files exist before the first read, and after that just the name changes. The second
        // read must follow the name and not return the text found under the first one.
        writeLanguage("One", "[Menu]\nStop=Eins\n");
        writeLanguage("Two", "[Menu]\nStop=Zwei\n");
        playerState().LanguageName = "One";
        QCOMPARE(LanguageFile::readText("Menu", "Stop", "Stop", 50), QString("Eins"));
        playerState().LanguageName = "Two";
        QCOMPARE(LanguageFile::readText("Menu", "Stop", "Stop", 50), QString("Zwei"));
        // A changed file is read anew: one of another size, and one of the same size written
        // at another time.
        writeLanguage("Two", "[Menu]\nStop=Dreizehn\n");
        QCOMPARE(LanguageFile::readText("Menu", "Stop", "Stop", 50), QString("Dreizehn"));
        const QString path = rig->file("Language/Two.ini");
        // The time has to be taken before the file is overwritten, since writing sets a new one.
        // The later version is then dated one second after it.
        const QDateTime written = QFileInfo(path).lastModified();
        // "Dreizehn" and "Vierzehn" both have eight letters, so the two files have equal size and
        // the modification time alone tells them apart. Two writes in quick succession can carry
        // the same time, which is why it is set by hand below.
        writeLanguage("Two", "[Menu]\nStop=Vierzehn\n");
        QFile touched(path);
        // ReadWrite leaves the content in place, whereas WriteOnly alone would empty the file.
        // setFileTime needs the file to be open.
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(written.addSecs(1), QFileDevice::FileModificationTime));
        touched.close();
        QCOMPARE(LanguageFile::readText("Menu", "Stop", "Stop", 50), QString("Vierzehn"));
        // A file that goes is missing at once.
        QVERIFY(QFile::remove(path));
        QCOMPARE(LanguageFile::readText("Menu", "Stop", "Stop", 50), QString("Stop"));
    }

    void bytesThatAreNotUtf8CostOnlyTheirText_data()
    {
        // Bytes that form valid UTF-8 are read as UTF-8, and each other byte becomes the Latin-1
        // character of the same value. A stray byte therefore changes the text it stands in and
        // nothing around it.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("playPause");
        // 0xEA followed by "t" is not a UTF-8 sequence, so it is taken as the Latin-1 letter ê.
        QTest::newRow("Latin-1 value") << QByteArray("[Menu]\nStop=Arr\xeat\nPlay/Pause=Jouer\n")
                                       << QString("Arrêt") << QString("Jouer");
        // The stray byte stands ahead of the first section, so this row shows that the lines after
        // it are still read.
        QTest::newRow("in a comment") << QByteArray("; caf\xe9\n[Menu]\nStop=Halt\nPlay/Pause=P\n")
                                      << QString("Halt") << QString("P");
        // Both rules meet in one value: C3 A4 is valid and gives ä, while FF can never occur in
        // UTF-8 and gives ÿ.
        QTest::newRow("beside UTF-8")
            << QByteArray("[Menu]\nStop=H\xc3\xa4lt \xff\nPlay/Pause=\xc3\xbc\n")
            << QString("Hält ÿ") << QString("ü");
        // C0 AF would be "/" in a decoder that accepts overlong forms. It must count as invalid,
        // and the two bytes appear as À and ¯.
        QTest::newRow("overlong form") << QByteArray("[Menu]\nStop=\xc0\xaf\nPlay/Pause=Spiel\n")
                                       << QString("À¯") << QString("Spiel");
        // 80 has no lead byte before it, and E2 82 lacks its third byte because the line ends.
        // Each byte stays visible as its own character.
        QTest::newRow("lone continuation byte")
            << QByteArray("[Menu]\nStop=a\x80\nPlay/Pause=b\xe2\x82\n") << QString("a\u0080")
            << QString("b\u00e2\u0082");
    }
    void bytesThatAreNotUtf8CostOnlyTheirText()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, stop);
        QFETCH(QString, playPause);
        // Every row's file ends with a line break, so the added header starts a line of its own.
        // Reading "error" back shows that the damage did not reach a later section.
        useLanguage("Mixed", file + "[Messages]\nerror=Erreur\n");
        ApplyLanguage();
        QCOMPARE(caption("muStop"), stop);
        QCOMPARE(caption("muPlay_Pause"), playPause);
        QCOMPARE(caption("muReplay"), QString("Replay"));
        QCOMPARE(messageTexts().MsgError, QString("Erreur"));
    }

    void badFilesGiveTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        // Key lines that come before any section header belong to no section and are not found.
        QTest::newRow("no sections") << QByteArray("Stop=Halt\nerror=Fehler\n");
        // The encoder writes the byte order mark in front, so the file looks like one saved as
        // UTF-16 by a text editor.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16") << QByteArray(
            utf16(QStringLiteral("[Menu]\r\nStop=Halt\r\n[Messages]\r\nerror=F\r\n")));
        // The length is passed because the data begins with a zero byte, where a plain C string
        // would end and leave the row empty. The 22 bytes are 3 control bytes, 7 for the header
        // line, 10 for the key line and 2 at the end. The next row counts its 14 bytes for the
        // same reason.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02[Menu]\nStop=Halt\n\xff\xfe", 22);
        QTest::newRow("UTF-16 big-endian") << QByteArray("\xfe\xff\0[\0M\0e\0n\0u\0]", 14);
    }
    void badFilesGiveTheDefaults()
    {
        QFETCH(QByteArray, file);
        useLanguage("Broken", file);
        ApplyLanguage();
        verifyDefaults();
    }

    void missingFileGivesTheDefaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such file") << "Klingon";
        QTest::newRow("not-set marker") << "Not be set";
        QTest::newRow("empty name") << "";
        // These name real files outside the language folder; they must not be read.
        QTest::newRow("parent folder") << "../outside";
        QTest::newRow("absolute path") << "PLACEHOLDER";
    }
    void missingFileGivesTheDefaults()
    {
        QFETCH(QString, name);
        // Both files hold real translations and lie where the last two names would lead once
        // ".ini" is added. If either were read, "Stop" would turn into "Halt" and verifyDefaults
        // would fail.
        const QByteArray translated = "[Menu]\nStop=Halt\n[Messages]\nerror=Fehler\n";
        rig->writeFile("outside.ini", translated);
        rig->writeFile("abs.ini", translated);
        // Qt Test runs the data function before init has made a rig, so the absolute path, which
        // depends on the rig's folder, can be formed only here.
        if (name == "PLACEHOLDER")
            name = rig->file("abs");
        // First a language that changes texts, so the defaults are seen to come back.
        useLanguage("Full", fullFile());
        ApplyLanguage();
        // Makes sure the first language really took effect. Otherwise the defaults checked below
        // might never have been left.
        QCOMPARE(caption("muStop"), QString("Stop!"));
        playerState().LanguageName = name;
        ApplyLanguage();
        verifyDefaults();
    }

    void cutOffFileKeepsWhatCameBefore()
    {
        // Cut inside a line and inside a two-byte character.
        QByteArray file = "[Menu]\nStop=Halt\nPlay/Pause=Spiel" + QString::fromUtf8("ü").toUtf8();
        // Removes the second byte of ü, so the file ends with C3 alone. Unlike a stray byte inside
        // the file, this incomplete character at the very end is dropped, and the value reads
        // "Spiel".
        file.chop(1);
        useLanguage("Cut", file);
        ApplyLanguage();
        QCOMPARE(caption("muStop"), QString("Halt"));
        QCOMPARE(caption("muPlay_Pause"), QString("Spiel"));
        QCOMPARE(caption("muReplay"), QString("Replay"));
        // The file ended before any section "Messages", so the messages stay at their built-in
        // texts.
        QCOMPARE(messageTexts().Msg1, MessageTexts {}.Msg1);
    }

    void noFileShowsEveryDefault()
    {
        // The fixture's start-up applied "English", which has no file in the test's folder.
        verifyDefaults();
        QCOMPARE(caption("muLanguage"), QString("Language"));
        QCOMPARE(caption("muPercentage"), QString("Loading...0%"));
        QCOMPARE(toolTip("Toolbar"), QString("Double click here to hide or show this toolbar."));
    }

    void menuKeyFeedsItsItems_data() { addMenuKeyRows(); }
    void menuKeyFeedsItsItems()
    {
        // Each key is tried twice: alone in a file, which shows that it reaches its own items and
        // no others, and then within the full file, which shows that no other key takes its place.
        QFETCH(QString, key);
        QFETCH(QStringList, items);
        // Without a file they show the key itself.
        for (const QString &item : items)
            QCOMPARE(caption(item), key);
        // The key alone: they show its text, and every other item keeps its caption.
        useLanguage("One", "[Menu]\n" + key.toUtf8() + "=Translated\n");
        ApplyLanguage();
        // Walks over all captions and not just the row's items. For "Close" the two listed items
        // must read "Translated" and every other one its start-up caption.
        for (auto it = m_defaultCaptions.cbegin(); it != m_defaultCaptions.cend(); ++it)
            QCOMPARE(caption(it.key()), items.contains(it.key()) ? "Translated" : it.value());
        // Among all the keys, each takes its own.
        useLanguage("Full", fullFile());
        ApplyLanguage();
        for (const QString &item : items)
            QCOMPARE(caption(item), key + "!");
    }

    void fullFileReachesEveryTarget()
    {
        useLanguage("Full", fullFile());
        ApplyLanguage();
        // The menu items: menuKeyFeedsItsItems.
        QCOMPARE(rig->main->label("Lgoto1")->text(), QString("Goto!"));
        QCOMPARE(rig->main->label("LFrames")->text(), QString("Frames!"));
        // Check-box captions and most tooltips are copies of menu captions, "&" included.
        QCOMPARE(rig->main->Ctop()->Caption(), QString("Top!"));
        QCOMPARE(rig->main->Cloop()->Caption(), QString("Loop!"));
        // The sources are mixed: "Play", "Pause", "Open Or Open Url" and the two toolbar texts
        // have keys in the section "Windows", while others such as "Stop!" follow a menu caption.
        const QList<QPair<QString, QString>> tips = {
            {"Cplay", "Play!"},
            {"Cpause", "Pause!"},
            {"Cstop", "Stop!"},
            {"Creplay", "Replay!"},
            {"Czoomin", "Zoom In!"},
            {"Czoomout", "Zoom Out!"},
            {"Cshowall", "Show All!"},
            {"Cforward", "Forward!"},
            {"Cback", "Back!"},
            {"Open1", "Open!"},
            {"Open2", "Open Or Open Url!"},
            {"Fullscreen", "Full Screen!"},
            {"Speed", "Speed Control!"},
            {"Showtb", "Show the toolbar!"},
            {"Hidetb", "Hide the toolbar!"},
        };
        for (const auto &[control, tip] : tips)
            QCOMPARE(toolTip(control), tip);
        // Built in the order of messageKeys, which is the order in which messageValues lists the
        // fields.
        QStringList expected;
        for (const QString &key : messageKeys)
            expected << "message " + key + "!";
        QCOMPARE(messageValues(messageTexts()), expected);
        QCOMPARE(messageTexts().errorTitle(), QString("Zevra message error!"));
        QCOMPARE(messageTexts().UnitFramesPerSecond, QString("fps!"));
        QCOMPARE(messageTexts().UnitSeconds, QString("s!"));
        QCOMPARE(messageTexts().UnitMinutes, QString("min!"));
        // Items that no key feeds keep their captions.
        QCOMPARE(caption("muLanguage"), QString("Language"));
    }

    void accessKeyMarkerReachesTheCopies()
    {
        // The "&" marks the access key in a menu. The test expects it unchanged in the tooltip and
        // the check-box caption, so the copies must not strip it.
        useLanguage("Keys", "[Menu]\nStop=&Halt\nTop=Immer &oben\n");
        ApplyLanguage();
        QCOMPARE(caption("muStop"), QString("&Halt"));
        QCOMPARE(toolTip("Cstop"), QString("&Halt"));
        QCOMPARE(rig->main->Ctop()->Caption(), QString("Immer &oben"));
    }

    void markupShowsAsText()
    {
        // The third value begins with two blanks and has two more inside. Reading drops the
        // leading ones and keeps the inner ones, giving "two  blanks <br>".
        useLanguage("Markup",
                    "[Windows]\nPlay=<b>Play</b> & go\nGoto=<i>Go</i>\n"
                    "Pause=  two  blanks <br>\n");
        ApplyLanguage();
        QCOMPARE(toolTip("Cplay"), QString("<b>Play</b> & go"));
        QCOMPARE(toolTip("Cpause"), QString("two  blanks <br>"));
        QLabel *label = rig->main->label("Lgoto1");
        QCOMPARE(label->text(), QString("<i>Go</i>"));
        // A QLabel guesses by default whether its text is rich text, and "<i>Go</i>" would then
        // show as an italic word. The plain format keeps the tags visible.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // A text without markup stays exactly as it is.
        QCOMPARE(rig->main->control("Cstop")->toolTip(), QString("Stop"));
    }

    void emptyErrorWordLeavesTheBareTitle()
    {
        // "error=" is present but empty, so the empty text replaces the default word. The title
        // becomes the fixed part "Zevra " with its trailing blank.
        useLanguage("Bare", "[Messages]\nerror=\n3=Eine Zahl bitte.\n11=Zahl!\n");
        ApplyLanguage();
        QCOMPARE(messageTexts().errorTitle(), QString("Zevra "));
        // Two keys whose defaults are equal can differ.
        QCOMPARE(messageTexts().Msg3, QString("Eine Zahl bitte."));
        QCOMPARE(messageTexts().Msg11, QString("Zahl!"));
    }

    void switchingLanguagesReadsEverythingAgain()
    {
        useLanguage("Full", fullFile());
        ApplyLanguage();
        // This file has a single key. All the other texts must fall back to their defaults and not
        // keep the "!" texts of the language before.
        useLanguage("OnlyMessages", "[Messages]\n1=Bitte zuerst einen Film öffnen.\n");
        ApplyLanguage();
        QCOMPARE(caption("muStop"), QString("Stop"));
        QCOMPARE(caption("muTop"), QString("Top"));
        QCOMPARE(toolTip("Cplay"), QString("Play"));
        QCOMPARE(messageTexts().Msg1, QString::fromUtf8("Bitte zuerst einen Film öffnen."));
        QCOMPARE(messageTexts().Msg2, MessageTexts {}.Msg2);
    }

    void welcomeMovieWhileNoMovieIsOpen()
    {
        // The pointer is kept so that the test can tell later whether the same player was given
        // another movie or a new one was made.
        MoviePlayer *player = rig->main->Player1();
        QVERIFY(player);
        QCOMPARE(player->Movie(), languageFolder() + "/English.swf");

        // This test writes no language file, so the folder may not exist yet when the movie is
        // saved into it.
        QDir().mkpath(languageFolder());
        QVERIFY(!SwfBuilder::squareMovie(4).save(languageFolder(), "Deutsch.swf").isEmpty());
        playerState().LanguageName = "Deutsch";
        ApplyLanguage();
        QCOMPARE(rig->main->Player1(), player); // not made anew
        QCOMPARE(player->Movie(), languageFolder() + "/Deutsch.swf");
        QVERIFY(player->hasMovie());
        // The welcome movie is not recorded as an opened movie. An empty MoviePath is what lets
        // the next ApplyLanguage replace it.
        QCOMPARE(playerState().MoviePath, QString());

        // A movie of the user's stays.
        playerState().MoviePath = "/movies/mine.swf";
        // With MoviePath set, ApplyLanguage leaves the player alone although the language changes,
        // so the player still reports Deutsch.swf. The path need not exist, since just the state
        // is looked at.
        playerState().LanguageName = "English";
        ApplyLanguage();
        QCOMPARE(player->Movie(), languageFolder() + "/Deutsch.swf");
    }

    void welcomeMovieOfABadNameIsNothing()
    {
        // The file exists at the place "../outside" leads to. An empty Movie() therefore shows
        // that the name was refused, not that nothing was found.
        rig->writeFile("outside.swf", "not a movie");
        playerState().LanguageName = "../outside";
        ApplyLanguage();
        QCOMPARE(rig->main->Player1()->Movie(), QString());
        QVERIFY(!rig->main->Player1()->hasMovie());
    }

    void shippedEnglishFileHoldsEveryKey()
    {
        // The shipped files lie in the source tree, which just this variable names. Without it the
        // test is skipped and does not fail.
        const QString source = qEnvironmentVariable("ZEVRA_SOURCE_DIR");
        if (source.isEmpty())
            QSKIP("ZEVRA_SOURCE_DIR is not set");
        QFile shipped(source + "/data/Language/English.ini");
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        // The shipped content is copied into the rig's folder, since that is where LanguageFile
        // looks.
        useLanguage("English", shipped.readAll());
        // Used as the default of each read, so getting it back means that the key is absent. A key
        // with an empty value counts as present, which a test for an empty string could not tell
        // apart.
        const QString missing = "<missing>";
        const auto present = [&](const QString &section, const QString &key) {
            return LanguageFile::readText(section, key, missing, 1000) != missing;
        };
        // The menu keys: shippedEnglishFileHoldsTheMenuKey.
        for (const auto &[key, defaultText] : mainWindowKeys)
            QVERIFY2(present("Windows", key), qPrintable(key));
        for (const QString &key : dialogWindowKeys)
            QVERIFY2(present("Windows", key), qPrintable(key));
        QVERIFY(present("Tooltips", "Seconds"));
        QVERIFY(present("Tooltips", "Frames"));
        for (const QString &key : messageKeys)
            QVERIFY2(present("Messages", key), qPrintable(key));
        // The key "2" of the section "Language" holds the language's display name.
        QCOMPARE(LanguageFile::readText("Language", "2", "", 50), QString("English"));

        // Its messages are the built-in English texts, blanks and all.
        ApplyLanguage();
        QCOMPARE(messageValues(messageTexts()), messageValues(MessageTexts {}));
        // Key and value both contain double blanks around the slash, and neither may be shortened
        // on the way.
        QCOMPARE(LanguageFile::readText("Windows", "Seconds  /  Frames", "", 50),
                 QString("Seconds  /  Frames"));
    }

    void shippedEnglishFileHoldsTheMenuKey_data() { addMenuKeyRows(); }
    void shippedEnglishFileHoldsTheMenuKey()
    {
        QFETCH(QString, key);
        // Has to come before the file is opened: with the variable empty the path would start at
        // "/data", and the QVERIFY on open() would report a failure where a skip is meant.
        if (qEnvironmentVariableIsEmpty("ZEVRA_SOURCE_DIR"))
            QSKIP("ZEVRA_SOURCE_DIR is not set");
        QFile shipped(qEnvironmentVariable("ZEVRA_SOURCE_DIR") + "/data/Language/English.ini");
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        useLanguage("English", shipped.readAll());
        QVERIFY(LanguageFile::readText("Menu", key, "<missing>", 1000) != "<missing>");
    }
};

// Supplies main() with the application object that widgets need. The generated file is included
// below because a class with Q_OBJECT that is defined in a source file needs its meta-object code
// in that same source file.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
