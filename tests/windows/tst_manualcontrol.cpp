/*
 * Drives the manual-control dialog by menu, keys and mouse on a fresh rig and checks the frames
 * shown or the interval of the two step timers. A key held on the fake desktop is noticed by the
 * polling TimerHotkey, which lets TimerBack or TimerForwards run; their periods move the current
 * player a frame at a time. The interval is 1000 ms divided by a rate, either the design rate of
 * 12 or, with SpeedOrNot ticked, the one from the slider and text box. Time moves through the
 * rig's tick, so a held key does nothing until the test ticks.
 */
#include "MainWindowRig.h"
#include "WindowPictures.h"
#include "player/MainWidgets.h"
#include "player/ProgramWindows.h"
#include "windows/DialogParts.h"
#include "windows/FormFullscreen.h"
#include "windows/FormManualControl.h"

// The manual-control dialog on the real main window: stepping with the arrow keys at the
// design rate or the chosen one, in the main window and in full screen, with virtual time.
class TestManualControl : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    // Looks the window up by name on every call, so no reference is kept across a close and
    // reopen.
    FormManualControl &dialog()
    {
        return *ProgramWindows::get<FormManualControl>("FormManualControl");
    }
    int interval(const char *name) { return dialog().timer(name)->Interval(); }
    // Both step timers run at the same interval; that one.
    int stepInterval()
    {
        const int back = interval("TimerBack");
        // QCOMPARE leaves its function with a bare return on failure, which does not compile in a
        // function returning int. The lambda gives it a void function; a mismatch marks the test
        // as failed, but the back interval is still returned.
        [&] { QCOMPARE(interval("TimerForwards"), back); }();
        return back;
    }
    void showDialog() { rig->main->menuItem("muManual_Control")->trigger(); }
    void tickBox() { rig->click(dialog().SpeedOrNot()); }
    void enter(const QString &text)
    {
        // Setting the text applies nothing by itself; the Return key is what hands the rate over.
        dialog().TextSpeed()->setText(text);
        QTest::keyClick(dialog().TextSpeed(), Qt::Key_Return);
    }
    // The key stays down until release takes it out of the set, however many ticks pass.
    void hold(Qt::Key key) { rig->desktop->keysDown.insert(key); }
    void release(Qt::Key key) { rig->desktop->keysDown.remove(key); }
    // A stopped movie of `frames` frames at `frame` in the main window.
    void openAt(int frame, int frames = 10)
    {
        rig->openByMenu(rig->movie("movie.swf", frames));
        rig->player()->GotoFrame(frame);
    }
    // The frames a player shows after each of `count` periods of `ms`.
    QList<int> framesEvery(MoviePlayer *player, int ms, int count)
    {
        QList<int> frames;
        for (int i = 0; i < count; ++i) {
            // Samples once per tick, so ms must equal the step interval for the list to show one
            // step per entry.
            rig->tick(ms);
            frames << player->FrameNum();
        }
        return frames;
    }

private Q_SLOTS:
    // Fixes how locale-dependent number texts such as 12.4 are read, whatever the machine's own
    // locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English)); }
    // Qt Test runs this before every test function and every data row, so no row sees the rate or
    // frame another one left.
    void init()
    {
        rig = std::make_unique<MainWindowRig>();
        rig->start();
        showDialog();
        QVERIFY(dialog().Visible());
    }
    // Without this reset the next init would build its rig while the old one still lived, because
    // assigning to a unique_ptr destroys the old object last.
    void cleanup() { rig.reset(); }

    void startsAtTheDesignRate()
    {
        QCOMPARE(dialog().SpeedOrNot()->Value(), 0);
        QVERIFY(!dialog().Slider1()->isEnabled());
        QVERIFY(!dialog().TextSpeed()->isEnabled());
        QCOMPARE(dialog().Slider1()->value(), 12);
        QCOMPARE(dialog().TextSpeed()->text(), QString("12"));
        // 1000 / 12 is 83.33, rounded to 83 ms.
        QCOMPARE(stepInterval(), 83);
        // The menu switched the key polling on; the steps wait for a key.
        QVERIFY(dialog().timer("TimerHotkey")->Enabled());
        QVERIFY(!dialog().timer("TimerBack")->Enabled());
        QVERIFY(!dialog().timer("TimerForwards")->Enabled());
    }

    void heldKeysStepTheMainWindowsMovie_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("frames"); // every 83 ms from frame 5
        // Ten frames run from 0 to 9: the fourth step from 5 reaches 9 and the fifth stays there
        // instead of wrapping to 0.
        QTest::newRow("right") << QList<int> {Qt::Key_Right} << QList<int> {6, 7, 8, 9, 9};
        QTest::newRow("left") << QList<int> {Qt::Key_Left} << QList<int> {4, 3, 2, 1, 0};
        // With both keys down the back step wins; the two do not cancel each other out.
        QTest::newRow("both: back")
            << QList<int> {Qt::Key_Left, Qt::Key_Right} << QList<int> {4, 3, 2, 1, 0};
        QTest::newRow("none") << QList<int> {} << QList<int> {5, 5, 5, 5, 5};
    }
    void heldKeysStepTheMainWindowsMovie()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, frames);
        openAt(5);
        for (int key : keys)
            hold(Qt::Key(key));
        rig->tick(1); // the poll sees the keys; the first step is one interval later
        QCOMPARE(rig->player()->FrameNum(), 5);
        QCOMPARE(framesEvery(rig->player(), 83, 5), frames);
    }

    void aShortPressGivesNoStepAndReleaseStops()
    {
        openAt(5);
        hold(Qt::Key_Right);
        // 50 ms is less than one interval of 83, so the key is up again before a first step is
        // due. The 200 ms after it would show a step that came late.
        rig->tick(50);
        release(Qt::Key_Right);
        rig->tick(200);
        QCOMPARE(rig->player()->FrameNum(), 5);

        hold(Qt::Key_Right);
        // One millisecond for the poll and two intervals for the steps: 5 becomes 7. The 500 ms
        // after the release would hold six more intervals.
        rig->tick(1 + 83 * 2);
        QCOMPARE(rig->player()->FrameNum(), 7);
        release(Qt::Key_Right);
        rig->tick(500);
        QCOMPARE(rig->player()->FrameNum(), 7);
        QVERIFY(!dialog().timer("TimerForwards")->Enabled());
    }

    void aKeyTakesOverFromFrameStepping()
    {
        openAt(0);
        // Puts the main window into frame stepping by hand; one poll with a key down must switch
        // its timer off.
        playerState().SpeedMode = true;
        rig->main->timer("Tspeed")->setEnabled(true);
        hold(Qt::Key_Left);
        rig->tick(1);
        QVERIFY(!rig->main->timer("Tspeed")->Enabled());
    }

    void inFullScreenTheKeysStepItsMovie()
    {
        openAt(5, 20);
        rig->tick(1);
        rig->main->muFull_screen_Click();
        auto *fullScreen = ProgramWindows::get<FormFullscreen>("FormFullscreen");
        QVERIFY(fullScreen->Visible());
        MoviePlayer *player = fullScreen->Player1();
        // Full screen takes over the frame and the stopped state, so the steps below count from 5.
        QCOMPARE(player->FrameNum(), 5);
        QVERIFY(!player->Playing());
        // On, but at interval 0 it steps nothing itself: the frames below are the keys' alone.
        VbTimer *stepping = fullScreen->timer("Tspeed");
        stepping->setInterval(0);
        stepping->setEnabled(true);

        hold(Qt::Key_Right);
        rig->tick(1);
        QCOMPARE(framesEvery(player, 83, 3), QList<int>({6, 7, 8}));
        // The main window's stepping gives way at every poll, the full-screen one's runs on.
        rig->main->timer("Tspeed")->setEnabled(true);
        rig->tick(1);
        QVERIFY(!rig->main->timer("Tspeed")->Enabled());
        QVERIFY(stepping->Enabled());
        release(Qt::Key_Right);
        // Lets a poll see the release before the windows change, so no step timer is still running
        // from the old key.
        rig->tick(1);

        // Back in the main window: the steps follow the movie there.
        rig->main->muFFCRight_Restore_Click();
        QVERIFY(rig->main->Visible());
        // Three steps from 5 give 8. Only 2 ms passed after the third, far short of a fourth
        // interval, and the frame travels back with the movie.
        QCOMPARE(rig->player()->FrameNum(), 8);
        hold(Qt::Key_Left);
        rig->tick(1);
        QCOMPARE(framesEvery(rig->player(), 83, 2), QList<int>({7, 6}));
    }

    void theKeysCountWhileTypingInTheBox()
    {
        openAt(5);
        tickBox();
        dialog().TextSpeed()->setFocus();
        hold(Qt::Key_Left);
        // The same key arrives in two ways: as a Qt event for the box and as a held key for the
        // poll. Focus in the box must not keep the movie from stepping from 5 to 4.
        QTest::keyPress(dialog().TextSpeed(), Qt::Key_Left);
        rig->tick(1 + 83);
        QCOMPARE(rig->player()->FrameNum(), 4);
    }

    void enteredRates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("message"); // "" none, else Msg11 or Msg12
        // Accepted rows expect 1000 / rate in whole milliseconds; 96, for example, gives 10.4 and
        // so 10.
        QTest::newRow("12: the slider's own value") << "12" << 12 << 83 << "";
        QTest::newRow("96") << "96" << 96 << 10 << "";
        // 1000 / 16 is exactly 62.5, which goes to the even neighbour 62; rounding halves up would
        // give 63.
        QTest::newRow("16, half to even") << "16" << 16 << 62 << "";
        QTest::newRow("7") << "7" << 7 << 143 << "";
        QTest::newRow("1") << "1" << 1 << 1000 << "";
        // 12 is what the slider already shows, and the interval stays at 83, where 1000 / 12.4
        // would give 81.
        QTest::newRow("12.4 rounds to the slider's value") << "12.4" << 12 << 83 << "";
        // The slider moves to 13, but the interval comes from the text: 1000 / 12.6 is 79.4, so 79
        // and not the 77 of a rate of 13. Likewise 0.6 below gives 1667, not 1000.
        QTest::newRow("12.6: the text as typed") << "12.6" << 13 << 79 << "";
        QTest::newRow("0.6 rounds to 1") << "0.6" << 1 << 1667 << "";
        // Refused entries leave slider and interval at 12 and 83. Numbers outside the range get
        // Msg12, and text that yields no finite number gets Msg11.
        QTest::newRow("97") << "97" << 12 << 83 << "Msg12";
        QTest::newRow("0") << "0" << 12 << 83 << "Msg12";
        QTest::newRow("-5") << "-5" << 12 << 83 << "Msg12";
        // Half to even takes 0.5 to 0, below the slider's lowest rate, while 0.6 above still
        // reaches 1.
        QTest::newRow("0.5 would round below 1") << "0.5" << 12 << 83 << "Msg12";
        QTest::newRow("0.01") << "0.01" << 12 << 83 << "Msg12";
        QTest::newRow("letters") << "fast" << 12 << 83 << "Msg11";
        QTest::newRow("empty") << "" << 12 << 83 << "Msg11";
        QTest::newRow("too large to hold") << "1e400" << 12 << 83 << "Msg11";
        // Qt's own conversion accepts inf and nan as numbers, so a successful conversion alone is
        // not enough to take the text.
        QTest::newRow("infinity") << "inf" << 12 << 83 << "Msg11";
        QTest::newRow("not a number") << "nan" << 12 << 83 << "Msg11";
    }
    void enteredRates()
    {
        QFETCH(QString, typed);
        QFETCH(int, slider);
        QFETCH(int, interval);
        QFETCH(QString, message);
        tickBox();
        QCOMPARE(dialog().SpeedOrNot()->Value(), 1);
        QVERIFY(dialog().TextSpeed()->isEnabled());
        // Ticking alone changes nothing here, as the box still holds 12.
        QCOMPARE(stepInterval(), 83);

        enter(typed);
        const MessageTexts texts;
        QCOMPARE(rig->errorNotices(),
                 message.isEmpty() ? QStringList()
                                   : QStringList {message == "Msg11" ? texts.Msg11 : texts.Msg12});
        QCOMPARE(dialog().Slider1()->value(), slider);
        QCOMPARE(stepInterval(), interval);
        QCOMPARE(dialog().TextSpeed()->text(), typed); // the text stays as typed
        KeyLineEdit *box = dialog().TextSpeed();
        // A refused text is left selected, so the next typing replaces it. An empty text cannot be
        // selected; both sides are then empty and compare equal.
        QCOMPARE(box->hasSelectedText() ? box->selectedText() : QString(),
                 message.isEmpty() ? QString() : typed);
    }

    void otherKeysInTheBoxApplyNothing()
    {
        tickBox();
        dialog().TextSpeed()->clear();
        QTest::keyClicks(dialog().TextSpeed(), "48");
        // Were every keystroke applied, the 4 alone would already have set 250 ms. Only Enter
        // turns 48 into 1000 / 48 = 20.8, so 21.
        QCOMPARE(stepInterval(), 83);
        QVERIFY(rig->errorNotices().isEmpty());
        QTest::keyClick(dialog().TextSpeed(), Qt::Key_Enter); // the keypad's Enter too
        QCOMPARE(stepInterval(), 21);
    }

    void theBoxSwitchesBetweenTheDesignRateAndTheChosenOne()
    {
        tickBox();
        enter("24");
        // 1000 / 24 is 41.7, so 42.
        QCOMPARE(stepInterval(), 42);
        tickBox(); // unticked: back to 83, the slider keeps showing the rate
        QCOMPARE(dialog().SpeedOrNot()->Value(), 0);
        QCOMPARE(stepInterval(), 83);
        QCOMPARE(dialog().Slider1()->value(), 24);
        QVERIFY(!dialog().Slider1()->isEnabled());
        QVERIFY(!dialog().TextSpeed()->isEnabled());
        tickBox(); // ticked again: the rate in the box
        QCOMPARE(stepInterval(), 42);
    }

    void tickingWithAnUnusableTextKeepsTheInterval_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("interval");
        QTest::newRow("letters") << "abc" << 83;
        QTest::newRow("0") << "0" << 83;
        QTest::newRow("negative") << "-4" << 83;
        // 1000 / 0.01 asks for 100000 ms, which is refused without a message, unlike the same text
        // confirmed with Enter.
        QTest::newRow("slower than the longest interval") << "0.01" << 83;
        QTest::newRow("usable without Enter") << "50" << 20;
        // Ticking does not apply the limit of 96 that Enter does: 1000 / 4000 is 0.25, rounded to
        // 0, and at interval 0 the timers do not step.
        QTest::newRow("too fast to tick: kept as it stands") << "4000" << 0;
    }
    void tickingWithAnUnusableTextKeepsTheInterval()
    {
        QFETCH(QString, typed);
        QFETCH(int, interval);
        // Ticking and unticking first shows that the third tick reads the box afresh. setText
        // works on the disabled box, where keys would not.
        tickBox();
        tickBox();
        dialog().TextSpeed()->setText(typed); // typed while unticked, never entered
        tickBox();
        QCOMPARE(stepInterval(), interval);
        QVERIFY(rig->errorNotices().isEmpty());
    }

    void movingTheSliderShowsAndAppliesTheRate()
    {
        tickBox();
        StepSlider *slider = dialog().Slider1();
        QStringList seen; // the box's text whenever the rate is applied
        // Records the text at every Change, so the list also shows that each of the two key
        // presses applied the rate once.
        connect(slider, &StepSlider::Change, this, [&] { seen << dialog().TextSpeed()->text(); });
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(dialog().TextSpeed()->text(), QString("13"));
        QCOMPARE(stepInterval(), 77);
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(dialog().TextSpeed()->text(), QString("96"));
        QCOMPARE(stepInterval(), 10);
        QCOMPARE(seen, QStringList({"13", "96"})); // the text was there before the rate

        // Dragging: the text follows every move, the rate the value.
        slider->setSliderDown(true);
        // Moves the thumb as a drag would, without depending on the style's pixel positions.
        slider->setSliderPosition(40);
        QCOMPARE(dialog().TextSpeed()->text(), QString("40"));
        QCOMPARE(stepInterval(), 25);
        slider->setSliderDown(false);

        // The release hands the focus on, so the arrows step the movie, not the thumb.
        slider->setFocus();
        // The window's focusWidget answers even when the window is not the active one, where
        // hasFocus would be false.
        QCOMPARE(dialog().window()->focusWidget(), slider);
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
        QCOMPARE(dialog().window()->focusWidget(), dialog().SpeedOrNot());
    }

    void anUnloadDiscardsEverything()
    {
        tickBox();
        enter("48");
        // Closing unloads the dialog, so the tick, the 48 and its 21 ms are gone and the next show
        // starts from the design values.
        dialog().window()->close();
        QVERIFY(!dialog().isLoaded());
        showDialog();
        QCOMPARE(dialog().SpeedOrNot()->Value(), 0);
        QCOMPARE(dialog().Slider1()->value(), 12);
        QCOMPARE(dialog().TextSpeed()->text(), QString("12"));
        QCOMPARE(stepInterval(), 83);
    }

    void keepsItsPlaceButTakesNoBandWhenItLoads()
    {
        // init has already started a run. The new one needs its files written before start for the
        // saved place and the top setting to count.
        rig->newRun();
        rig->writeFile("positions.ini", "[4]\nx=1500\ny=3000\n");
        rig->writeSettings("top=1\n");
        rig->start();
        QCOMPARE(dialog().Left(), 1500);
        QCOMPARE(dialog().Top(), 3000);
        dialog().Move(2250, 4500);
        dialog().window()->close();
        QCOMPARE(PrivateProfile::readInt("4", "x", 0, rig->file("positions.ini")), qint64(2250));
        QCOMPARE(PrivateProfile::readInt("4", "y", 0, rig->file("positions.ini")), qint64(4500));

        // It joins the band at the main window's next layout, not by itself.
        rig->desktop->topRequests.clear();
        showDialog();
        QVERIFY(rig->desktop->topRequests.isEmpty());
        QCOMPARE(dialog().Top(), 4500);
    }

    void looksLikeItsLayout()
    {
        QWidget *window = dialog().window();
        QCOMPARE(window->size(), QSize(296, 99));
        QCOMPARE(window->windowTitle(), QString("Manual Control"));
        QCOMPARE(dialog().control("Frame")->geometry(), QRect(8, 0, 281, 65));
        QCOMPARE(dialog().control("Slider1")->geometry(), QRect(8, 32, 241, 25));
        QCOMPARE(dialog().control("Label1")->geometry(), QRect(8, 72, 281, 17));
        // Ticked so that the picture shows the slider and the text box enabled.
        tickBox();
        QVERIFY(WindowPictures::save(window, "zevra-manualcontrol", "manualcontrol"));
    }
};

// Q_OBJECT in a .cpp file needs its moc output included after the class, hence the line below.
QTEST_MAIN(TestManualControl)
#include "tst_manualcontrol.moc"
