/*
 * Drives the speed dialog from the real main window and checks how a choice becomes the interval
 * of a step timer. Choosing a preset or pressing a key in a box marks the choice as pending in
 * playerState(); Apply or OK then sets the speed mode and the timer named Tspeed of the window
 * that shows the movie. While that timer runs, it moves the movie frame by frame and the player
 * element itself stands still. Each test starts with the dialog open over a fresh rig, with
 * virtual time moved by tick().
 */
#include "MainWindowRig.h"
#include "WindowPictures.h"
#include "controls/XpCmdButton.h"
#include "controls/XpGroupBox.h"
#include "controls/XpRadioButton.h"
#include "player/MainWidgets.h"
#include "player/ProgramWindows.h"
#include "windows/FormFullscreen.h"
#include "windows/FormSpeed.h"

// The speed dialog on the real main window: the presets, the custom rate with its checks and
// messages, Apply, OK, Cancel and the close box, and the stepping it sets up.
class TestSpeed : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    // The dialog object outlives its unload: tests ask isLoaded() through this after closing the
    // window.
    FormSpeed &dialog() { return *ProgramWindows::get<FormSpeed>("FormSpeed"); }
    VbTimer *mainStepping() { return rig->main->timer("Tspeed"); }
    XpCmdButton *apply() { return dialog().button("apply"); }
    void showDialog() { rig->main->menuItem("muControl_Speed")->trigger(); }
    void choose(const QString &preset) { rig->click(dialog().radio(preset)); }
    void press(const QString &button) { rig->click(dialog().button(button)); }
    // Custom with the two texts as typed, then Apply.
    void applyCustom(const QString &seconds, const QString &frames)
    {
        // Choosing custom comes first, as it selects the preset that Apply will use and marks it
        // as pending. setText() sends no key events, so the texts reach playerState() at Apply and
        // not through the handling of keys.
        choose("custom");
        dialog().seconds()->setText(seconds);
        dialog().frames()->setText(frames);
        press("apply");
    }
    void openPlaying()
    {
        rig->openByMenu(rig->movie("movie.swf", 10));
        // A failed QVERIFY leaves just this helper. The test that called it runs on, although it
        // is already marked as failed.
        QVERIFY(rig->player()->Playing());
    }
    QString selected(KeyLineEdit *box) const
    {
        return box->hasSelectedText() ? box->selectedText() : QString();
    }

private Q_SLOTS:
    // Set before any window exists, so that numbers such as 1.5, read by the default locale, do
    // not depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English)); }
    void init()
    {
        rig = std::make_unique<MainWindowRig>();
        rig->start();
        showDialog();
        // When a check in init() fails, Qt Test skips the test function, so the tests can count on
        // an open dialog.
        QVERIFY(dialog().Visible());
    }
    void cleanup() { rig.reset(); }

    void startsAsThePresetsWereLeftAtStartUp()
    {
        QVERIFY(dialog().radio("normal")->Value());
        for (const char *other : {"quick", "slow", "custom"})
            QVERIFY(!dialog().radio(other)->Value());
        QVERIFY(!apply()->isEnabled());
        QCOMPARE(dialog().seconds()->text(), QString("1"));
        QCOMPARE(dialog().frames()->text(), QString());
        for (const char *part : {"seconds", "frames", "sf"})
            QVERIFY2(!dialog().control(part)->isEnabled(), part);
        // At start the frame around the custom boxes is enabled while the controls in it are not.
        // After a change to another preset the frame itself is disabled, as the test of Cancel
        // shows.
        QVERIFY(dialog().control("Fcustom")->isEnabled());
        QVERIFY(!playerState().SpeedMode);
    }

    void presetsApplyTheirIntervals_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("speedMode");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("steppingOn");
        // Each preset is applied to a playing and to a stopped movie: the interval is set in both
        // cases, but stepping starts only when the movie plays.
        QTest::newRow("faster, playing") << "quick" << true << true << 21 << true;
        QTest::newRow("faster, stopped") << "quick" << false << true << 21 << false;
        QTest::newRow("more slowly, playing") << "slow" << true << true << 167 << true;
        QTest::newRow("more slowly, stopped") << "slow" << false << true << 167 << false;
        // Normal sets no interval of its own: 167 is what the timer holds before anything is
        // applied.
        QTest::newRow("normally, playing") << "normal" << true << false << 167 << false;
    }
    void presetsApplyTheirIntervals()
    {
        QFETCH(QString, preset);
        QFETCH(bool, playing);
        QFETCH(bool, speedMode);
        QFETCH(int, interval);
        QFETCH(bool, steppingOn);
        openPlaying();
        if (!playing)
            rig->player()->Stop();
        choose(preset);
        // Choosing applies nothing yet.
        QVERIFY(apply()->isEnabled());
        QVERIFY(playerState().SpeedApplyPending);
        // The preset is stored as a number from 1 in the order of this list: quick 1, normal 2,
        // slow 3, custom 4.
        QCOMPARE(int(playerState().SpeedPreset),
                 QStringList({"quick", "normal", "slow", "custom"}).indexOf(preset) + 1);
        // The mode and the timer are still off although the choice is made, so Cancel has nothing
        // to take back. Choosing normal counts as a choice too, even though it was selected
        // already.
        QVERIFY(!playerState().SpeedMode);
        QVERIFY(!mainStepping()->Enabled());

        press("apply");
        QCOMPARE(playerState().SpeedMode, speedMode);
        QCOMPARE(mainStepping()->Interval(), interval);
        QCOMPARE(mainStepping()->Enabled(), steppingOn);
        QVERIFY(!apply()->isEnabled());
        QVERIFY(!playerState().SpeedApplyPending);
        QVERIFY(rig->errorNotices().isEmpty());
    }

    void normalEndsSteppingOnlyWhileItRuns_data()
    {
        QTest::addColumn<bool>("steppingOn");
        QTest::newRow("stepping") << true;
        QTest::newRow("stepping paused") << false;
    }
    void normalEndsSteppingOnlyWhileItRuns()
    {
        QFETCH(bool, steppingOn);
        openPlaying();
        choose("quick");
        press("apply");
        // 50 ms are enough for two steps of 21 ms, so the first step has surely come.
        rig->tick(50); // a step stops the element: from now on only stepping moves the movie
        QVERIFY(mainStepping()->Enabled());
        QVERIFY(!rig->player()->Playing());
        // Pausing switches the step timer off and leaves the speed mode on. The element was
        // already stopped by the first step, so neither of them moves the movie now.
        if (!steppingOn)
            rig->clickButton("Cpause");
        QVERIFY(mainStepping()->Enabled() == steppingOn);

        choose("normal");
        press("apply");
        QVERIFY(!playerState().SpeedMode);
        QVERIFY(!mainStepping()->Enabled());
        // Normal hands the movie back to the element. It must play on when stepping was running
        // and stay still when the user had paused it.
        QCOMPARE(rig->player()->Playing(), steppingOn);
    }

    void customRate_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("frames");
        QTest::addColumn<int>("interval"); // the step interval afterwards (21 before)
        QTest::addColumn<QString>("message"); // "" none, else Msg3, Msg4, Msg5 or Msg10
        QTest::addColumn<QString>("selected"); // the box whose text is selected: seconds, frames
        // The interval is seconds * 1000 / frames in whole milliseconds: 1000 / 24 is 41.67 and
        // becomes 42.
        QTest::newRow("24 a second") << "1"
                                     << "24" << 42 << ""
                                     << "";
        QTest::newRow("3 a second") << "1"
                                    << "3" << 333 << ""
                                    << "";
        // 1000 / 80 is exactly 12.5; a half goes to the even neighbour, 12 and not 13.
        QTest::newRow("80 a second, half to even") << "1"
                                                   << "80" << 12 << ""
                                                   << "";
        QTest::newRow("a fraction") << "1.5"
                                    << "4" << 375 << ""
                                    << "";
        // 1000 / 3000 is 0.33 and rounds to 0, which is accepted without a message.
        QTest::newRow("too fast to tick") << "1"
                                          << "3000" << 0 << ""
                                          << "";
        // 65.535 seconds for one frame make 65535 ms, the largest interval that is accepted. The
        // next row asks for 66000 ms and gets Msg10, with the old interval kept.
        QTest::newRow("longest") << "65.535"
                                 << "1" << 65535 << ""
                                 << "";
        QTest::newRow("too long") << "66"
                                  << "1" << 21 << "Msg10"
                                  << "";
        // Both numbers are valid by themselves, but the quotient is beyond the range of a double.
        // It has to end in the same message as any interval that is too long.
        QTest::newRow("far too long") << "1e300"
                                      << "1e-300" << 21 << "Msg10"
                                      << "";
        QTest::newRow("letters for seconds") << "abc"
                                             << "24" << 21 << "Msg3"
                                             << "seconds";
        QTest::newRow("empty seconds") << ""
                                       << "24" << 21 << "Msg3"
                                       << "seconds";
        QTest::newRow("letters for frames") << "1"
                                            << "x2" << 21 << "Msg3"
                                            << "frames";
        // Both boxes are wrong and a single message comes, with the seconds selected, so the
        // seconds are checked first.
        QTest::newRow("both letters") << "a"
                                      << "b" << 21 << "Msg3"
                                      << "seconds";
        // Beyond the range of a double, so it counts as no number at all. The words for infinity
        // and for not a number are refused in the same way, although number parsers often take
        // them.
        QTest::newRow("too large to hold") << "1e400"
                                           << "1" << 21 << "Msg3"
                                           << "seconds";
        QTest::newRow("infinity") << "inf"
                                  << "1" << 21 << "Msg3"
                                  << "seconds";
        QTest::newRow("not a number") << "1"
                                      << "nan" << 21 << "Msg3"
                                      << "frames";
        QTest::newRow("zero seconds") << "0"
                                      << "24" << 21 << "Msg4"
                                      << "seconds";
        // Zero frames would be refused as well, but the seconds come first here too: Msg4 and not
        // Msg5.
        QTest::newRow("negative seconds") << "-1"
                                          << "0" << 21 << "Msg4"
                                          << "seconds";
        QTest::newRow("zero frames") << "1"
                                     << "0" << 21 << "Msg5"
                                     << "frames";
        QTest::newRow("negative frames") << "1"
                                         << "-24" << 21 << "Msg5"
                                         << "frames";
    }
    void customRate()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, frames);
        QFETCH(int, interval);
        QFETCH(QString, message);
        QFETCH(QString, selected);
        // Stepping at the faster rate, paused.
        choose("quick");
        press("apply");
        // Switched off by hand so that the mode found afterwards is the work of the custom Apply
        // and not left over from the preset.
        playerState().SpeedMode = false;

        applyCustom(seconds, frames);
        const MessageTexts texts;
        const QMap<QString, QString> byName = {{"Msg3", texts.Msg3},
                                               {"Msg4", texts.Msg4},
                                               {"Msg5", texts.Msg5},
                                               {"Msg10", texts.Msg10}};
        QCOMPARE(rig->errorNotices(),
                 message.isEmpty() ? QStringList() : QStringList {byName[message]});
        QCOMPARE(mainStepping()->Interval(), interval);
        QVERIFY(!mainStepping()->Enabled()); // nothing plays
        // Only a refused number leaves the choice pending and the mode as it was.
        const bool refused = !message.isEmpty() && message != "Msg10";
        // Msg10 is the case in between: the interval is not taken, yet the mode is on and nothing
        // stays pending. The other three messages leave the mode off and Apply enabled, so the
        // user can correct the number.
        QCOMPARE(playerState().SpeedMode, !refused);
        QCOMPARE(apply()->isEnabled(), refused);
        QCOMPARE(playerState().SpeedApplyPending, refused);
        // The qualifier is needed because the local string from the data row hides the member
        // function of the same name. A refused box has its whole text selected, ready to be typed
        // over, and the other box has no selection.
        QCOMPARE(this->selected(dialog().seconds()), selected == "seconds" ? seconds : QString());
        QCOMPARE(this->selected(dialog().frames()), selected == "frames" ? frames : QString());
        // Kept in every case.
        QCOMPARE(int(playerState().SpeedPreset), 4);
        // The texts are stored before they are checked, so even a refused one is kept exactly as
        // typed.
        QCOMPARE(playerState().SpeedSeconds, seconds);
        QCOMPARE(playerState().SpeedFrames, frames);
    }

    void customStartsSteppingWhileTheMovieRuns()
    {
        openPlaying();
        applyCustom("66", "1"); // refused as too long: the mode is on all the same
        QVERIFY(playerState().SpeedMode);
        QVERIFY(mainStepping()->Enabled());
        // The refused 66000 ms leave the interval the timer had from the start, and stepping runs
        // at that.
        QCOMPARE(mainStepping()->Interval(), 167);
    }

    void steppingMovesOneFramePerInterval()
    {
        openPlaying();
        rig->player()->Stop();
        rig->player()->GotoFrame(0);
        applyCustom("1", "10"); // 100 ms a frame
        // Applied to a stopped movie, the rate waits: the speed mode is on but the timer is not.
        // The Play button then starts the timer instead of the element.
        QVERIFY(!mainStepping()->Enabled());
        rig->clickButton("Cplay");
        QList<int> frames;
        for (int i = 0; i < 12; ++i) {
            // Each tick is exactly one interval of 1000 / 10 = 100 ms, so each adds one frame.
            // Starting from 0, nine ticks reach the last frame, 9, and the tenth goes to 1.
            rig->tick(100);
            frames << rig->player()->FrameNum();
        }
        // The movie has ten frames; after the last comes frame 1.
        QCOMPARE(frames, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3}));
    }

    void keysInTheBoxesMakeTheChoicePending()
    {
        choose("custom");
        dialog().seconds()->setFocus();
        // The keys are added after the "1" that the box starts with. The text is stored when a key
        // arrives and before the box takes it in, so at the "5" the box still held "12".
        QTest::keyClicks(dialog().seconds(), "25");
        QCOMPARE(dialog().seconds()->text(), QString("125"));
        // The text from before the last key.
        QCOMPARE(playerState().SpeedSeconds, QString("12"));
        QTest::keyClicks(dialog().frames(), "7");
        QCOMPARE(playerState().SpeedFrames, QString(""));
        // The arrow key changes no text, but it is one more key, and so the "7" typed before it
        // gets stored.
        QTest::keyClick(dialog().frames(), Qt::Key_Left);
        QCOMPARE(playerState().SpeedFrames, QString("7"));

        // Set by code and not typed, so that Apply finds a valid rate, takes it and clears the
        // pending mark that the next steps need cleared.
        dialog().frames()->setText("24");
        press("apply");
        // Any key counts, even one that changes nothing.
        QVERIFY(!apply()->isEnabled());
        QTest::keyClick(dialog().seconds(), Qt::Key_Shift);
        QVERIFY(apply()->isEnabled());
        QVERIFY(playerState().SpeedApplyPending);
    }

    void theCloseBoxKeepsTheChoiceForTheNextLoad()
    {
        choose("custom");
        // "2" turns the text into 12 and stores the 1 from before it; of "48" the 4 is stored. No
        // Apply follows, so these stored texts are all that the next load has to fill the boxes
        // with.
        QTest::keyClicks(dialog().seconds(), "2");
        QTest::keyClicks(dialog().frames(), "48");
        dialog().window()->close();
        QVERIFY(!dialog().isLoaded());

        showDialog();
        QVERIFY(dialog().radio("custom")->Value());
        QVERIFY(!dialog().radio("normal")->Value());
        // Each box as it was before its last key.
        QCOMPARE(dialog().seconds()->text(), QString("1"));
        QCOMPARE(dialog().frames()->text(), QString("4"));
        for (const char *part : {"seconds", "frames", "sf", "Fcustom"})
            QVERIFY2(dialog().control(part)->isEnabled(), part);
        // The pending mark lives in playerState() and not in the dialog, so Apply is enabled again
        // after the unload.
        QVERIFY(apply()->isEnabled());
    }

    void cancelOnlyHides()
    {
        choose("slow");
        press("cancel");
        QVERIFY(dialog().isLoaded());
        QVERIFY(!dialog().Visible());
        QVERIFY(!playerState().SpeedMode);
        // Slow was chosen but not applied, so the mode is the check that counts here; the interval
        // would be 167 either way.
        QCOMPARE(mainStepping()->Interval(), 167);

        // The dialog was hidden and not unloaded, so it comes back with its controls as they were
        // left.
        showDialog();
        QVERIFY(dialog().radio("slow")->Value());
        QVERIFY(apply()->isEnabled());
        // Taken out of the group once it was chosen away from custom.
        QVERIFY(!dialog().control("Fcustom")->isEnabled());
    }

    void okAppliesAndHides_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("messageCount");
        QTest::newRow("valid") << "2" << 0;
        QTest::newRow("refused") << "none" << 1;
    }
    void okAppliesAndHides()
    {
        QFETCH(QString, seconds);
        QFETCH(int, messageCount);
        choose("custom");
        dialog().seconds()->setText(seconds);
        dialog().frames()->setText("10");
        bool shownDuringMessage = false;
        // Called while OK is still being handled, which lets the test see whether the dialog is
        // visible behind the message. It has to be set before the click.
        rig->desktop->messageAnswer = [&](const FakePlatformServices::Message &) {
            shownDuringMessage = dialog().Visible();
            return int(MsgBox::Ok);
        };
        press("ok");
        QCOMPARE(rig->desktop->messages.size(), messageCount);
        QCOMPARE(shownDuringMessage, messageCount > 0);
        // The dialog hides in both rows: a refused number brings the message first but does not
        // keep the dialog open.
        QVERIFY(!dialog().Visible());
        // 2 * 1000 / 10 gives 200 ms; the refused text leaves 167.
        QCOMPARE(mainStepping()->Interval(), messageCount ? 167 : 200);
    }

    void applyGoesToTheFullScreenWindowWhileItShows()
    {
        rig->openByMenu(rig->movie("movie.swf", 40));
        // Lets the program's timers notice that the movie plays before it changes windows.
        rig->tick(1);
        rig->main->muFull_screen_Click();
        auto *fullScreen = ProgramWindows::get<FormFullscreen>("FormFullscreen");
        QVERIFY(fullScreen->Visible());
        MoviePlayer *player = fullScreen->Player1();
        QVERIFY(player->Playing());

        applyCustom("1", "20");
        VbTimer *stepping = fullScreen->timer("Tspeed");
        // 1000 / 20 gives 50 ms, set on the timer of the full screen window. The main window has a
        // timer of the same name, which must keep its own interval and stay off.
        QCOMPARE(stepping->Interval(), 50);
        QVERIFY(stepping->Enabled());
        QCOMPARE(mainStepping()->Interval(), 167);
        QVERIFY(!mainStepping()->Enabled());
        // The first step stops the element; from then on one frame each 50 ms.
        rig->tick(50);
        QVERIFY(!player->Playing());
        // How far the movie had played before the first step does not matter, so the frames are
        // counted from here. With 40 frames the four steps do not reach the end.
        const int first = player->FrameNum();
        QList<int> frames;
        for (int i = 1; i <= 4; ++i) {
            rig->tick(50);
            frames << player->FrameNum() - first;
        }
        QCOMPARE(frames, QList<int>({1, 2, 3, 4}));

        // Back in the main window: its own step timer, at the rate it had.
        rig->main->muFFCRight_Restore_Click();
        QVERIFY(rig->main->Visible());
        QCOMPARE(mainStepping()->Interval(), 167);
        // Apply follows the movie back: with full screen left, the same click now sets the main
        // window's timer.
        choose("quick");
        press("apply");
        QCOMPARE(mainStepping()->Interval(), 21);
    }

    void loadsAtItsPlaceInTheBandTheBoxAsks_data()
    {
        QTest::addColumn<int>("top");
        QTest::newRow("always on top") << 1;
        QTest::newRow("not on top") << 0;
    }
    void loadsAtItsPlaceInTheBandTheBoxAsks()
    {
        QFETCH(int, top);
        // init() has already started a run without these files. A new run is needed so that the
        // position and the setting are there when the program starts.
        rig->newRun();
        rig->writeFile("positions.ini", "[9]\nx=1500\ny=3000\n");
        rig->writeSettings(QString("top=%1\n").arg(top).toLatin1());
        rig->start();
        QCOMPARE(dialog().Left(), 1500);
        QCOMPARE(dialog().Top(), 3000);
        dialog().Move(2250, 4500);
        dialog().window()->close();
        // Closing the window unloads it, and that is when the moved position goes to section 9.
        QCOMPARE(PrivateProfile::readInt("9", "x", 0, rig->file("positions.ini")), qint64(2250));
        QCOMPARE(PrivateProfile::readInt("9", "y", 0, rig->file("positions.ini")), qint64(4500));

        // Loaded again: in the box's band at once.
        rig->desktop->topRequests.clear();
        showDialog();
        // The whole list is compared, so there must be exactly one request, made for this window
        // and with the value of the setting. A window first placed in one band and then moved to
        // the other would leave two.
        const QList<QPair<QWidget *, bool>> requests = {{dialog().window(), top == 1}};
        QCOMPARE(rig->desktop->topRequests, requests);
        QCOMPARE(dialog().Left(), 2250);
    }

    void looksLikeItsLayout()
    {
        choose("custom");
        dialog().frames()->setText("24");
        QWidget *window = dialog().window();
        // Sizes and places are in pixels, each place relative to the parent of the control.
        QCOMPARE(window->size(), QSize(156, 206));
        QCOMPARE(window->windowTitle(), QString("Speed Control"));
        QCOMPARE(dialog().control("Fsettings")->geometry(), QRect(8, 8, 142, 83));
        QCOMPARE(dialog().control("custom")->geometry(), QRect(8, 64, 121, 17));
        QCOMPARE(dialog().control("apply")->geometry(), QRect(56, 168, 46, 25));
        QVERIFY(WindowPictures::save(window, "zevra-speed", "speed"));
    }
};

QTEST_MAIN(TestSpeed)
#include "tst_speed.moc"
