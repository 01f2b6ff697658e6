/*
 * Compares the main window's menus after start-up with a table written out here, then triggers
 * items and checks what they change. Each test gets its own rig, and start() writes the settings
 * before starting the program, so a test that needs other settings or a language file has to
 * supply them by then. Effects are read in four places: the player, playerState(), the records
 * kept by rig->desktop, and StandInForm objects that take the place of the dialogs. Without a
 * language file the captions are the built-in ones.
 */
#include "MainWindowRig.h"
#include "StandInForm.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

namespace {

// One entry of a menu as the user finds it after start-up without a language file: name,
// caption, shortcut and flags ("-" names a separator). Flags: h hidden, c carries marks, m
// marked.
struct Entry
{
    QString name;
    QString caption;
    // Empty for an item without a shortcut; the comparison then demands that the item has none.
    QKeySequence shortcut;
    // Read both ways: a letter that is missing demands the opposite, so an item without "c" must
    // not be checkable and one without "h" must be visible.
    QString flags;
};

// Only the "h" flag matters for a separator, since the test compares neither its caption nor its
// shortcut.
Entry sep(const QString &flags = {})
{
    return {"-", {}, {}, flags};
}

QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

// Built on the first call and shared afterwards. A submenu appears twice: as an item of its
// parent, as muQuality does in muControl, and as a menu with entries of its own. The order inside
// a menu is checked, so a new item has to go in at its real place.
const QList<QPair<QString, QList<Entry>>> &menuTree()
{
    static const QList<QPair<QString, QList<Entry>>> tree = {
        {"muFile",
         {{"muOpen", "Open", ctrl(Qt::Key_O), ""},
          {"muOpen_URL", "Open URL", ctrl(Qt::Key_U), ""},
          {"muClose", "Close", ctrl(Qt::Key_C), ""},
          {"muOptions", "Options", {}, "h"},
          sep("h"),
          sep(),
          {"muExit", "Exit", ctrl(Qt::Key_X), ""}}},
        {"muControl",
         {{"muPlay_Pause", "Play/Pause", ctrl(Qt::Key_P), ""},
          {"muStop", "Stop", ctrl(Qt::Key_S), ""},
          {"muReplay", "Replay", ctrl(Qt::Key_R), ""},
          {"muForward", "Forward", ctrl(Qt::Key_W), ""},
          {"muBack", "Back", ctrl(Qt::Key_B), ""},
          sep(),
          {"muLoop", "Loop", ctrl(Qt::Key_L), "cm"},
          sep(),
          {"muZoomIn", "Zoom In", {}, ""},
          {"muShowAll", "Show All", {}, ""},
          {"muZoomOut", "Zoom Out", {}, ""},
          sep(),
          {"muQuality", "Quality", {}, ""},
          sep(),
          {"muControl_Speed", "Speed Control", ctrl(Qt::Key_E), ""},
          {"muManual_Control", "Manual Control", ctrl(Qt::Key_M), ""},
          sep(),
          {"muTop", "Top", ctrl(Qt::Key_T), "cm"}}},
        {"muQuality",
         {{"muHigh", "High", {}, "cm"},
          {"muMedium", "Medium", {}, "c"},
          {"muLow", "Low", {}, "c"}}},
        {"muView",
         {{"muFull_screen", "Full Screen", ctrl(Qt::Key_F), ""},
          {"muShoworhidetb", "Show/Hide the toolbar", ctrl(Qt::Key_H), ""},
          {"muSkinofButtons", "The Style of Buttons", {}, "h"},
          sep(),
          {"muLanguage", "Language", {}, ""}}},
        {"muSkinofButtons",
         {{"muStyle1", "Style 1", {}, ""},
          {"muStyle2", "Style 2", {}, ""},
          {"muStyle3", "Style 3", {}, ""}}},
        {"muScale",
         {{"muScale1", "Scale1", {}, "c"},
          {"muScale2", "Scale2", {}, "c"},
          {"muScale3", "Scale3", {}, "c"},
          {"muScale4", "Scale4", {}, "cm"}}},
        {"muHelp",
         {{"muHelp1", "Help", {}, "h"},
          sep("h"),
          {"muZevra_On_The_Website", "Zevra On The Website", {}, ""},
          {"muContact", "Contact Us", {}, ""},
          sep(),
          {"muAbout", "About Zevra", {}, ""}}},
        {"muOpen2", {{"muOpen3", "Open", {}, ""}, {"muOpen_URL3", "Open URL", {}, ""}}},
        {"muFFCRight",
         {{"muFFCRight_Open", "Open", {}, ""},
          {"muFFCRight_Open_URL", "Open URL", {}, "h"},
          {"muFFCRight_Close", "Close", {}, ""},
          {"muFFCRight_Restore", "Restore", {}, ""},
          {"muFFCRight_Scale", "&Scale", {}, ""},
          {"muFFCRight_Control_Speed", "Speed Control", {}, ""},
          {"muFFCRight_Manual_Control", "Manual Control", {}, ""},
          {"muFFCRight_Buttons_Position", "Buttons Position", {}, ""},
          {"muFFCRight_Top", "Top", {}, "hcm"},
          {"muFFCRight_Loop", "Loop", {}, "hcm"},
          {"muFFCRight_Exit", "Exit", {}, ""}}},
        {"muFFCRight_Scale",
         {{"muFFCRight_Scale1", "Scale1", {}, "c"},
          {"muFFCRight_Scale2", "Scale2", {}, "c"},
          {"muFFCRight_Scale3", "Scale3", {}, "c"},
          {"muFFCRight_Scale4", "Scale4", {}, "cm"}}},
        // Marked in the design; the full-screen window, loaded at start-up, marks only the preset
        // place in use, and none for the dragged place that a first start has.
        {"muFFCRight_Buttons_Position",
         {{"muTop_Left", "Top Left", {}, "c"},
          {"muTop_Right", "Top Right", {}, "c"},
          {"muBottom_Left", "Bottom Left", {}, "c"},
          {"muBottom_Right", "Bottom Right", {}, "c"}}},
    };
    return tree;
}

} // namespace

// The menu tree of the main window: captions, shortcuts, marks, hidden items and what each item
// runs.
class TestMenus : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    // The default starts a normal window, with no values for the toolbar, the box or the loop, so
    // those take their first-start state.
    Main &start(const QByteArray &settings = "StartWindowState=0\n")
    {
        rig->writeSettings(settings);
        rig->start();
        return *rig->main;
    }
    QAction *item(const QString &name) { return rig->main->menuItem(name); }
    QString movie(int frames) { return rig->movie("movie.swf", frames); }

private Q_SLOTS:
    void init() { rig = std::make_unique<MainWindowRig>(); }
    void cleanup() { rig.reset(); }

    void menuBarHoldsTheFiveMenus()
    {
        start();
        QStringList shown;
        // Holds the hidden entries too. That is how muPercentage can stand in the bar and yet be
        // missing from the visible five.
        QStringList all;
        for (QAction *action : rig->main->menuBar()->actions()) {
            all << action->objectName();
            if (action->isVisible())
                shown << action->objectName() + ":" + action->text();
        }
        QCOMPARE(shown,
                 QStringList({"muFile:&File", "muControl:&Control", "muView:&View",
                              "muScale:&Scale", "muHelp:&Help"}));
        // The address load shows the percentage item; the pop-up menus never stand in the bar.
        QVERIFY(all.contains("muPercentage"));
        QCOMPARE(item("muPercentage")->text(), QString("Loading...0%"));
        // The percentage is a plain item in the bar, not the title of a menu.
        QVERIFY(!item("muPercentage")->menu());
        QVERIFY(rig->main->menu("muOpen2"));
        QVERIFY(rig->main->menu("muFFCRight"));
    }

    void everyItemStandsInItsMenu_data()
    {
        QTest::addColumn<QString>("menu");
        // One row for each menu, named after it; the entries are looked up again in the test by
        // that name.
        for (const auto &[menu, entries] : menuTree())
            QTest::newRow(qPrintable(menu)) << menu;
    }
    void everyItemStandsInItsMenu()
    {
        QFETCH(QString, menu);
        start();
        QList<Entry> expected;
        for (const auto &[name, entries] : menuTree()) {
            if (name == menu)
                expected = entries;
        }
        const QList<QAction *> actions = rig->main->menu(menu)->actions();
        // Has to hold before the loop, which reads both lists with the same index.
        QCOMPARE(actions.size(), expected.size());
        for (int i = 0; i < actions.size(); ++i) {
            const QAction *action = actions[i];
            const Entry &entry = expected[i];
            // Tells which entry failed, for example "muFile #0 muOpen".
            const QByteArray where = (menu + " #" + QString::number(i) + " " + entry.name).toUtf8();
            if (entry.name == "-") {
                QVERIFY2(action->isSeparator(), where);
            } else {
                QVERIFY2(action->objectName() == entry.name, where);
                QVERIFY2(action->text() == entry.caption,
                         where + " caption " + action->text().toUtf8());
                QVERIFY2(action->shortcut() == entry.shortcut, where);
                QVERIFY2(action->isCheckable() == entry.flags.contains('c'), where);
                QVERIFY2(action->isChecked() == entry.flags.contains('m'), where);
            }
            // Checked for separators as well, since a hidden group such as muOptions hides its
            // separator with it.
            QVERIFY2(action->isVisible() == !entry.flags.contains('h'), where);
        }
    }

    void marksFollowTheSettings()
    {
        // Each of the two settings governs a pair of marks, one in the main menu and one in the
        // full-screen pop-up. The quality marks depend on neither.
        start("StartWindowState=0\ntop=0\nloop=0\n");
        for (const char *name : {"muLoop", "muFFCRight_Loop", "muTop", "muFFCRight_Top"})
            QVERIFY2(!item(name)->isChecked(), name);
        QVERIFY(item("muHigh")->isChecked());
        QVERIFY(!item("muMedium")->isChecked());
    }

    void shippedEnglishTexts()
    {
        // The shipped texts lie in the source tree, and the test is skipped when the environment
        // does not say where that is.
        const QString source = qEnvironmentVariable("ZEVRA_SOURCE_DIR");
        if (source.isEmpty())
            QSKIP("ZEVRA_SOURCE_DIR is not set");
        // The language file has to be in place before start(), because the captions are read from
        // it during start-up.
        QDir().mkpath(rig->file("Language"));
        QVERIFY(
            QFile::copy(source + "/data/Language/English.ini", rig->file("Language/English.ini")));
        start();
        // "Scale4(Default)" differs from the built-in "Scale4", so it shows that the file was
        // really used. The texts further down are the same either way.
        QCOMPARE(item("muScale4")->text(), QString("Scale4(Default)"));
        QCOMPARE(item("muFFCRight_Scale4")->text(), QString("Scale4(Default)"));
        QCOMPARE(item("muTop")->text(), QString("Top"));
        QCOMPARE(rig->main->Ctop()->Caption(), QString("Top"));
        QCOMPARE(item("muFile")->text(), QString("&File"));
    }

    void webLinksOpenTheMakersSite()
    {
        start();
        item("muZevra_On_The_Website")->trigger();
        item("muContact")->trigger();
        // The desktop records the addresses in the order of the two triggers.
        QCOMPARE(rig->desktop->browserUrls,
                 QStringList({"http://www.zevra-player.example/",
                              "http://www.zevra-player.example/contact.htm"}));
    }

    void itemsShowTheirWindows_data()
    {
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QString>("window");
        QTest::newRow("Speed Control") << "muControl_Speed"
                                       << "FormSpeed";
        QTest::newRow("Language") << "muLanguage"
                                  << "FormLanguage";
        QTest::newRow("About") << "muAbout"
                               << "FormAbout";
        QTest::newRow("Loading percentage") << "muPercentage"
                                            << "FormPercentLoaded2";
        QTest::newRow("Manual Control") << "muManual_Control"
                                        << "FormManualControl";
    }
    void itemsShowTheirWindows()
    {
        QFETCH(QString, itemName);
        QFETCH(QString, window);
        StandInForm dialog(window, {"TimerHotkey"});
        start();
        dialog.Unload(); // the start-up layout brought it into being
        // Start-up has already loaded the window once or more, so loads are counted from here.
        const int loadsBefore = dialog.loads;
        item(itemName)->trigger();
        QVERIFY(dialog.Visible());
        QCOMPARE(dialog.loads, loadsBefore + 1);
        QVERIFY(!dialog.window()->parentWidget()); // no owner window
        VbTimer *hotkey = dialog.window()->findChild<VbTimer *>("TimerHotkey");
        // Only the manual control item starts this timer.
        QCOMPARE(hotkey->Enabled(), itemName == "muManual_Control");

        // Again while shown: nothing new is made.
        hotkey->setEnabled(false);
        // The timer has just been stopped by hand, so the manual control item has to start it
        // again although its window is already up.
        item(itemName)->trigger();
        QVERIFY(dialog.Visible());
        QCOMPARE(dialog.loads, loadsBefore + 1);
        QCOMPARE(hotkey->Enabled(), itemName == "muManual_Control");
        QVERIFY(rig->main->Visible());
    }

    void speedButtonAndItemDoTheSame()
    {
        StandInForm speed("FormSpeed");
        start();
        // Unloaded first, so that only the button can have brought the window back.
        speed.Unload();
        Q_EMIT rig->main->imageButton("Speed")->Click();
        QVERIFY(speed.Visible());
    }

    void windowsThatDoNotExistYetAreNoTrouble()
    {
        start();
        // No StandInForm is made in this test, so these items refer to windows that are not there.
        // Each has to pass without ending the program or hiding the main window.
        for (const char *name :
             {"muControl_Speed", "muManual_Control", "muLanguage", "muAbout", "muPercentage",
              "muOpen_URL", "muOpen_URL3", "muFull_screen", "muFFCRight_Restore", "muFFCRight_Open",
              "muFFCRight_Close", "muFFCRight_Control_Speed", "muFFCRight_Manual_Control"})
            item(name)->trigger();
        QVERIFY(rig->main->Visible());
    }

    void fullScreenMarksOneOfEachGroup_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("buttonsPosition"); // 5: the item sets none
        QTest::addColumn<QStringList>("group");
        const QStringList scale = {"muFFCRight_Scale1", "muFFCRight_Scale2", "muFFCRight_Scale3",
                                   "muFFCRight_Scale4"};
        const QStringList places = {"muTop_Left", "muTop_Right", "muBottom_Left", "muBottom_Right"};
        // The place items store their number, i + 1: muTop_Left gives 1 and muBottom_Right gives
        // 4. The scale rows expect the 5 of a first start to stay.
        for (int i = 0; i < 4; ++i) {
            QTest::newRow(qPrintable(scale[i])) << scale[i] << 5 << scale;
            QTest::newRow(qPrintable(places[i])) << places[i] << i + 1 << places;
        }
    }
    void fullScreenMarksOneOfEachGroup()
    {
        QFETCH(QString, chosen);
        QFETCH(int, buttonsPosition);
        QFETCH(QStringList, group);
        start();
        // Makes sure of the starting value, so that a 5 at the end means the item left it alone.
        QCOMPARE(int(playerState().ButtonsPosition), 5);
        // Chosen twice: the menu's own toggle must not take the mark away again.
        item(chosen)->trigger();
        // A checkable QAction outside an exclusive group flips its mark before triggered() goes
        // out. On this second call the chosen item would end up unmarked if its handler did not
        // mark it again.
        item(chosen)->trigger();
        // Also checks that the other three items of the group have lost their marks.
        for (const QString &name : group)
            QVERIFY2(item(name)->isChecked() == (name == chosen), qPrintable(name));
        QCOMPARE(int(playerState().ButtonsPosition), buttonsPosition);
        // The main window's own scale items keep theirs.
        QVERIFY(item("muScale4")->isChecked());
        QVERIFY(!item("muScale1")->isChecked());
    }

    void fullScreenDialogItemsShowTheirDialogAboveAll_data()
    {
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QString>("window");
        QTest::newRow("Speed Control") << "muFFCRight_Control_Speed"
                                       << "FormSpeed";
        QTest::newRow("Manual Control") << "muFFCRight_Manual_Control"
                                        << "FormManualControl";
    }
    void fullScreenDialogItemsShowTheirDialogAboveAll()
    {
        QFETCH(QString, itemName);
        QFETCH(QString, window);
        StandInForm dialog(window, {"TimerHotkey"});
        // With the box unticked: topmost all the same, above the full-screen window.
        start("StartWindowState=0\ntop=0\n");
        // Drops the start-up requests, so that the single request counted below is the item's own.
        rig->desktop->topRequests.clear();
        item(itemName)->trigger();
        QVERIFY(dialog.Visible());
        QCOMPARE(rig->desktop->topRequests.size(), 1);
        // The pair is the window and the band asked for; true means topmost although the box is
        // unticked.
        QCOMPARE(rig->desktop->topRequests.first(), qMakePair(dialog.window(), true));
        QCOMPARE(dialog.window()->findChild<VbTimer *>("TimerHotkey")->Enabled(),
                 window == "FormManualControl");
    }

    void exitItemsEndTheProgram_data()
    {
        QTest::addColumn<QString>("itemName");
        QTest::newRow("File, Exit") << "muExit";
        QTest::newRow("full-screen pop-up, Exit") << "muFFCRight_Exit";
    }
    void exitItemsEndTheProgram()
    {
        QFETCH(QString, itemName);
        start();
        item(itemName)->trigger();
        // The item unloads the main window, but the rig still holds the object, so it can be asked
        // afterwards.
        QVERIFY(!rig->main->isLoaded());
        QVERIFY(QFile::exists(rig->file("set.ini")));
    }

    void openItemsRunTheOpenRoutine()
    {
        start();
        // Both items have to come to the same routine: two triggers, two file dialogs. No answer
        // is queued for them, unlike in playbackItemsReachThePlayer().
        for (const char *name : {"muOpen", "muOpen3"})
            item(name)->trigger();
        QCOMPARE(rig->desktop->fileDialogs.size(), 2);
        // The filter reaches the desktop in its classic form, names and patterns separated by
        // bars.
        QCOMPARE(rig->desktop->fileDialogs.first().filter,
                 QString("SWF Movie (*.swf)|*.swf|All Files (*.*)|*.*|"));
    }

    void playbackItemsReachThePlayer()
    {
        start();
        // The answer has to be queued before the item is triggered, since the dialog takes it from
        // there at once.
        rig->desktop->fileAnswers << movie(10);
        item("muOpen")->trigger();
        MoviePlayer *player = rig->main->Player1();
        QVERIFY(player->hasMovie());
        QVERIFY(!playerState().MoviePath.isEmpty());

        // Stopped first, so that only the items move the frame: 4, forward to 5, then back twice
        // to 3.
        player->Stop();
        player->GotoFrame(4);
        item("muForward")->trigger();
        QCOMPARE(player->FrameNum(), 5);
        item("muBack")->trigger();
        item("muBack")->trigger();
        QCOMPARE(player->FrameNum(), 3);
        item("muPlay_Pause")->trigger();
        QVERIFY(player->Playing());
        item("muPlay_Pause")->trigger();
        QVERIFY(!player->Playing());
        item("muReplay")->trigger();
        // Read at once, without running events, because the movie is playing again and would move
        // on.
        QCOMPARE(player->FrameNum(), 0);
        QVERIFY(player->Playing());
        item("muStop")->trigger();
        QVERIFY(!player->Playing());

        item("muScale1")->trigger();
        // The item's number is not the player's mode: muScale1 sets mode 1, but muScale4, the
        // default, sets mode 0.
        QCOMPARE(player->ScaleMode(), 1);
        QVERIFY(item("muScale1")->isChecked());
        QVERIFY(!item("muScale4")->isChecked());
        item("muScale4")->trigger();
        QCOMPARE(player->ScaleMode(), 0);
        item("muLow")->trigger();
        // Lower case on both sides, so the spelling the player reports does not matter.
        QCOMPARE(player->Quality2().toLower(), QString("low"));
        QVERIFY(item("muLow")->isChecked());
        QVERIFY(!item("muHigh")->isChecked());

        // Loop is on at a first start, so this trigger switches it off, and the box, the mark and
        // the player have to agree.
        item("muLoop")->trigger();
        QCOMPARE(rig->main->Cloop()->Value(), 0);
        QVERIFY(!item("muLoop")->isChecked());
        QVERIFY(!player->Loop());

        // Closing empties the stored path and takes the movie's name out of the title.
        item("muClose")->trigger();
        QCOMPARE(playerState().MoviePath, QString());
        QCOMPARE(rig->main->Caption(), QString("Zevra"));
    }

    void aMarkedItemLeavesItsMarkToTheHandler()
    {
        // With the box in its third state the always-on-top item changes nothing, its mark
        // included.
        start("StartWindowState=0\ntop=2\n");
        QVERIFY(item("muTop")->isChecked());
        // Start-up has made requests of its own, so the count is remembered and must not grow.
        const int requests = rig->desktop->topRequests.size();
        item("muTop")->trigger();
        QVERIFY(item("muTop")->isChecked());
        QCOMPARE(rig->main->Ctop()->Value(), 2);
        QCOMPARE(rig->desktop->topRequests.size(), requests);
    }

    void shortcutsWorkWhileTheWindowHasTheFocus()
    {
        start();
        QWidget *window = rig->main->window();
        window->activateWindow();
        // Qt hands a key to a window's shortcuts only while that window is active.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_H, Qt::ControlModifier);
        // A first start hides the toolbar, so one Ctrl+H has to bring it to 1.
        QCOMPARE(int(playerState().ToolbarShown), 1);

        // Ctrl+C closes the movie, also from the go-to box, and copies nothing.
        playerState().MoviePath = "/movies/a.swf";
        // The path and the title are set by hand, without loading a movie; they are all that is
        // needed to see that closing ran.
        rig->main->setCaption("Zevra /movies/a.swf");
        QLineEdit *box = rig->main->Tgoto();
        box->setText("12");
        // Ctrl+C is also the line edit's own copy key. With text selected and the focus in the box
        // the edit has every reason to take the key, yet the menu's shortcut has to win.
        box->selectAll();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(playerState().MoviePath, QString());
        QCOMPARE(rig->main->Caption(), QString("Zevra"));
        QCOMPARE(box->text(), QString("12"));
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
