/*
 * Drives the main window through clicks, keys, menu items and some direct handler calls, then
 * checks the movie element, the buttons, the captions and the shared player state. Each test gets
 * a freshly started rig from init(), opens a generated movie with openMovie() and lets time pass
 * with rig->tick(), which counts in the same unit as the timers' intervals. Commands act on the
 * element at once, while buttons, counter and slider may follow at the next poller run, so the
 * order of command, tick and check is part of what is tested. Frames count from 0: a ten-frame
 * movie ends on frame 9.
 */
#include "MainWindowRig.h"

#include <QDir>

// Playback on the main window with generated movies: the commands of the buttons and menus, the
// play-state poller, frame stepping, the counter and percentage, the slider and the go-to box.
class TestPlayback : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;
    // Set by openMovie() alone; a movie opened directly through rig->openByMenu() leaves it as it
    // was.
    QString moviePath;

    // The frame count goes into the file name, so movies of different lengths in one rig keep
    // separate files: openMovie(5) uses movie5.swf, whose last frame is 4. The movie starts by
    // itself, so a test that needs it at rest has to pause it.
    void openMovie(int frames = 10)
    {
        moviePath = rig->movie(QStringLiteral("movie%1.swf").arg(frames), frames);
        rig->openByMenu(moviePath);
        QVERIFY(rig->player()->hasMovie());
    }
    // Stopped on `frame`, and the poller has seen it.
    void pausedAt(int frame)
    {
        // Pausing comes first, so the movie cannot run on from the frame it is sent to. The single
        // tick then brings IsPaused, the counter and the slider up to date, which tests that read
        // captions right after this helper depend on.
        rig->clickButton("Cpause");
        rig->player()->GotoFrame(frame);
        rig->tick(1);
        QVERIFY(playerState().IsPaused);
    }
    // Counterpart of pausedAt(): the frame is set before Play(), and the tick lets the poller
    // clear IsPaused. One tick is much shorter than a frame, which lasts about 42 at 24 frames a
    // second, so the caller can still count on the movie standing at `frame`.
    void playingFrom(int frame)
    {
        rig->player()->GotoFrame(frame);
        rig->player()->Play();
        rig->tick(1);
        QVERIFY(!playerState().IsPaused);
    }
    // True while Pause is the visible one of the two buttons. QCOMPARE contains a bare return,
    // which a function returning bool cannot hold, so the check that exactly one of them shows
    // sits in a lambda that returns nothing. When it fails, the failure is recorded, the lambda is
    // left, and the caller still gets the state of Pause.
    bool pauseShown() const
    {
        const bool pause = rig->shown("Cpause");
        [&] { QCOMPARE(rig->shown("Cplay"), !pause); }(); // they share one place
        return pause;
    }
    bool marked(const QString &item) const { return rig->main->menuItem(item)->isChecked(); }
    // The share of the movie the view shows: 0.9 after one step in, 1.1 after one step out.
    double zoom() const { return 1 / rig->player()->view().zoomFactor(); }
    // Replaces the text in one go and sends one real key, Return, so the box acts once and on the
    // complete text. setText() produces no key event of its own.
    void enterInGotoBox(const QString &text)
    {
        QLineEdit *box = rig->main->Tgoto();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Sets the mode directly in the shared state and does not touch Tspeed. Callers do this before
    // openMovie(), so that the poller finds the mode on when it first sees the movie playing and
    // starts the timer itself.
    void startStepping() { playerState().SpeedMode = true; }

private Q_SLOTS:
    // Fixes the default locale, so that numbers read or written through it use a decimal point
    // whatever the machine is set to. The rows with "4.5" and "7.5" in goToBox_data() are written
    // for that.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English)); }
    void init()
    {
        // Runs before each test function and each data row. The window starts here without a
        // movie, so a test that wants the welcome movie has to put its file in place afterwards
        // and build a new rig, or close another movie first.
        rig = std::make_unique<MainWindowRig>();
        rig->start();
    }
    // The assignment in init() builds the new rig before it releases the old one. Emptying the
    // pointer here means that two main windows do not exist side by side between tests.
    void cleanup() { rig.reset(); }

    // Other tests count on these figures: a zoom step comes after 50, a stepped frame after 167,
    // and the pollers run at every tick. Stepping and both zooms start disabled because a command
    // or the poller has to switch them on.
    void timersRunAtTheirDesignIntervals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("frame poller") << QString("Timernow") << 1 << true;
        QTest::newRow("play-state poller") << QString("Timerplayorpause1") << 1 << true;
        QTest::newRow("second play-state poller") << QString("Timerplayorpause2") << 1 << true;
        QTest::newRow("stepping") << QString("Tspeed") << 167 << false;
        QTest::newRow("zoom in") << QString("Tzoomin") << 50 << false;
        QTest::newRow("zoom out") << QString("Tzoomout") << 50 << false;
        QTest::newRow("hand-off") << QString("TimerCheckingNewOpen") << 10 << true;
    }
    void timersRunAtTheirDesignIntervals()
    {
        QFETCH(QString, name);
        QFETCH(int, interval);
        QFETCH(bool, enabled);
        VbTimer *t = rig->main->timer(name);
        QVERIFY(t);
        QCOMPARE(t->Interval(), interval);
        QCOMPARE(t->Enabled(), enabled);
    }

    // Play, pause and the toggle, with the buttons following the movie

    void pollerFollowsTheMovie()
    {
        // Separates what a command does from what the poller does. The toggle changes the element,
        // and the old button stays until the next tick reads the element's state. IsPaused and
        // IsPlaying are checked after that tick and must be opposites of each other.
        openMovie();
        QVERIFY(rig->player()->Playing()); // a new element starts by itself
        rig->tick(1);
        QVERIFY(pauseShown());
        QVERIFY(!playerState().IsPaused);
        QVERIFY(playerState().IsPlaying);

        rig->main->menuItem("muPlay_Pause")->trigger(); // the toggle changes no button itself
        QVERIFY(!rig->player()->Playing());
        QVERIFY(pauseShown());
        rig->tick(1);
        QVERIFY(!pauseShown());
        QVERIFY(playerState().IsPaused);
        QVERIFY(!playerState().IsPlaying);

        rig->main->muPlay_Pause_Click();
        QVERIFY(rig->player()->Playing());
        rig->tick(1);
        QVERIFY(pauseShown());
    }

    // Here no command stops the movie, so the poller has to notice the end by itself. Five frames
    // take about 208 at 24 a second, well within the 400 ticks, and with looping off the element
    // rests on its last frame, number 4, instead of going back to 0.
    void movieThatEndsWithoutLoopingShowsPlay()
    {
        openMovie(5);
        rig->player()->setLoop(false);
        rig->tick(1);
        QVERIFY(pauseShown());
        rig->tick(400); // five frames at 24 a second
        QVERIFY(!rig->player()->Playing());
        QCOMPARE(rig->player()->FrameNum(), 4);
        QVERIFY(!pauseShown());
        QVERIFY(playerState().IsPaused);
    }

    // Unlike the menu toggle, these two buttons swap at once. The later ticks show that the poller
    // agrees with the swap and does not undo it, and the 500 ticks would cover about twelve frames
    // if the pause had not held.
    void playAndPauseButtons()
    {
        openMovie();
        rig->tick(1);
        rig->clickButton("Cpause");
        QVERIFY(!rig->player()->Playing());
        QVERIFY(!pauseShown()); // at once, before any tick
        const int frame = rig->player()->FrameNum();
        rig->tick(500);
        QCOMPARE(rig->player()->FrameNum(), frame);
        QVERIFY(!pauseShown());

        rig->clickButton("Cplay");
        QVERIFY(rig->player()->Playing());
        QVERIFY(pauseShown());
        // Less than five frames pass in 200 ticks, so a movie of ten frames that was paused near
        // its start cannot wrap, and a greater frame number does prove that it moved on.
        rig->tick(200);
        QVERIFY(rig->player()->FrameNum() > frame);
        QVERIFY(pauseShown());
    }

    // Play and Pause lie in the same place, so after a click the other button appears under a
    // pointer that has not moved and gets no movement event first. clickInPlace() keeps it that
    // way; a button that waited for the pointer to enter it would miss the second click.
    void pauseTakesAClickWithoutPointerMovement()
    {
        openMovie();
        rig->clickButton("Cpause");
        rig->tick(1);
        QVERIFY(!pauseShown());
        // Play, then Pause where Play was, the pointer never moving.
        rig->moveOnto(rig->main->imageButton("Cplay"));
        rig->clickInPlace(rig->main->imageButton("Cplay"));
        QVERIFY(rig->player()->Playing());
        QVERIFY(pauseShown());
        rig->tick(1);
        rig->clickInPlace(rig->main->imageButton("Cpause"));
        QVERIFY(!rig->player()->Playing());
        QVERIFY(!pauseShown());
        const int frame = rig->player()->FrameNum();
        rig->tick(500);
        QCOMPARE(rig->player()->FrameNum(), frame);
        QVERIFY(playerState().IsPaused);
        // And Play again, still without moving.
        rig->clickInPlace(rig->main->imageButton("Cplay"));
        QVERIFY(rig->player()->Playing());
    }

    // Without a movie Play ends in one information message and changes neither the button nor the
    // element.
    void playWithoutAMovieAsksForOne()
    {
        rig->clickButton("Cplay");
        QCOMPARE(rig->desktop->messages.size(), 1);
        QCOMPARE(rig->desktop->messages.first().text, QString("Please open a SWF file first."));
        QCOMPARE(rig->desktop->messages.first().style, int(MsgBox::Information));
        QCOMPARE(rig->desktop->messages.first().title, QString("Zevra error"));
        QVERIFY(rig->shown("Cplay"));
        QVERIFY(!rig->player()->Playing());
    }

    void welcomeMoviePlaysAndPlayStillAsksForAMovie()
    {
        // init() has already started a window without the welcome file, so that rig is dropped and
        // the file is written before the new start, which is when it is picked up. The name
        // matches the default language, English.
        rig.reset();
        rig = std::make_unique<MainWindowRig>();
        QVERIFY(QDir().mkpath(rig->file("Language")));
        SwfBuilder::squareMovie(10).save(rig->file("Language"), "English.swf");
        rig->start();
        QVERIFY(rig->player()->Playing());
        rig->tick(1);
        QVERIFY(pauseShown());
        QVERIFY(!playerState().IsPaused);

        // The handler is called directly because Pause is the button on show. A playing welcome
        // movie does not count as an opened one, so the message comes, yet the movie and the
        // button are left alone.
        rig->main->Cplay_Click();
        QCOMPARE(rig->desktop->messages.size(), 1);
        QCOMPARE(rig->desktop->messages.first().text, QString("Please open a SWF file first."));
        QVERIFY(rig->player()->Playing());
        QVERIFY(pauseShown());
    }

    // Stop, replay, back and forward

    void stopStandsAtTheStart()
    {
        // Tspeed is switched on by hand, without the stepping mode, to show that Stop ends it in
        // every case where a movie is open. The first check of the frame number makes sure that
        // the return to 0 is a real change.
        openMovie();
        rig->tick(200);
        QVERIFY(rig->player()->FrameNum() > 0);
        rig->main->timer("Tspeed")->setEnabled(true);
        rig->clickButton("Cstop");
        QCOMPARE(rig->player()->FrameNum(), 0);
        QVERIFY(!rig->player()->Playing());
        QVERIFY(!rig->main->timer("Tspeed")->Enabled());
        QVERIFY(pauseShown()); // the buttons follow at the next tick
        rig->tick(1);
        QVERIFY(!pauseShown());
        rig->main->menuItem("muStop")->trigger();
        QCOMPARE(rig->player()->FrameNum(), 0);
    }

    // A running Tspeed serves as the trace here: with a movie open Stop would switch it off, so
    // finding it still on shows that the command left before doing anything. No message appears
    // either, unlike with Play.
    void stopAndReplayWithoutAMovieDoNothing()
    {
        rig->main->timer("Tspeed")->setEnabled(true);
        rig->clickButton("Cstop");
        QVERIFY(rig->main->timer("Tspeed")->Enabled());
        rig->clickButton("Creplay");
        QVERIFY(!rig->player()->Playing());
        QVERIFY(rig->desktop->messages.isEmpty());
    }

    // Replay is tried from both states: first from a pause on frame 6, which also has to start the
    // movie, then through the menu while it already plays.
    void replayStartsOver()
    {
        openMovie();
        pausedAt(6);
        rig->clickButton("Creplay");
        QCOMPARE(rig->player()->FrameNum(), 0);
        QVERIFY(rig->player()->Playing());
        rig->main->menuItem("muReplay")->trigger();
        QCOMPARE(rig->player()->FrameNum(), 0);
        rig->tick(1);
        QVERIFY(pauseShown());
    }

    // All rows start on frame 4, away from both ends, so one step gives 3 or 5 without clamping or
    // wrapping. Button and menu item are each tried with the movie paused and playing, eight rows
    // in all.
    void backAndForward_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("frame");
        for (const bool playing : {false, true}) {
            const QByteArray state = playing ? ", playing" : ", paused";
            QTest::newRow("back button" + state) << QString("Cback") << playing << 3;
            QTest::newRow("forward button" + state) << QString("Cforward") << playing << 5;
            QTest::newRow("back item" + state) << QString("muBack") << playing << 3;
            QTest::newRow("forward item" + state) << QString("muForward") << playing << 5;
        }
    }
    void backAndForward()
    {
        QFETCH(QString, command);
        QFETCH(bool, playing);
        QFETCH(int, frame);
        openMovie();
        if (playing)
            playingFrom(4);
        else
            pausedAt(4);
        if (command.startsWith("mu"))
            rig->main->menuItem(command)->trigger();
        else
            rig->clickButton(command);
        QCOMPARE(rig->player()->FrameNum(), frame);
        QCOMPARE(rig->player()->Playing(), playing); // playing goes on from the new frame
        rig->tick(100);
        // Works in both directions: a playing movie must have moved on and a paused one must not.
        // In 100 ticks about two frames pass, from 5 to 7 at most, so the end of the movie at 9 is
        // not reached.
        QCOMPARE(rig->player()->FrameNum() > frame, playing);
    }

    // Zoom, quality and scale

    void zoomWhileHeld()
    {
        openMovie();
        // The press starts the timer and the timer does the zooming, so the view changes at tick
        // 50, not at the press itself. Steps multiply: two of them give 0.9 * 0.9 = 0.81. The
        // release has to stop the timer, or the view would go on zooming.
        rig->press(rig->main->imageButton("Czoomin"));
        rig->tick(49);
        QCOMPARE(zoom(), 1.0); // the first step comes with the first tick
        rig->tick(1);
        QCOMPARE(zoom(), 0.9);
        rig->tick(50);
        QCOMPARE(zoom(), 0.9 * 0.9);
        rig->release(rig->main->imageButton("Czoomin"));
        QVERIFY(!rig->main->timer("Tzoomin")->Enabled());
        rig->tick(200);
        QCOMPARE(zoom(), 0.9 * 0.9);

        rig->clickButton("Cshowall");
        QCOMPARE(zoom(), 1.0);

        // A press let go before the first tick zooms nothing.
        rig->press(rig->main->imageButton("Czoomout"));
        rig->tick(30);
        rig->release(rig->main->imageButton("Czoomout"));
        rig->tick(100);
        QCOMPARE(zoom(), 1.0);
        rig->press(rig->main->imageButton("Czoomout"));
        rig->tick(50);
        rig->release(rig->main->imageButton("Czoomout"));
        QCOMPARE(zoom(), 1.1);
    }

    // The menu items have no press and release, so each trigger makes exactly one step at once,
    // without the timers. Show all between them brings the view back to 1.0, so that the step out
    // is measured from there.
    void zoomOnceFromTheMenu()
    {
        openMovie();
        rig->main->menuItem("muZoomIn")->trigger();
        QCOMPARE(zoom(), 0.9);
        rig->main->menuItem("muShowAll")->trigger();
        QCOMPARE(zoom(), 1.0);
        rig->main->menuItem("muZoomOut")->trigger();
        QCOMPARE(zoom(), 1.1);
    }

    // The scaleMode column counts for the scale rows alone; the quality rows expect the 3 that the
    // test sets beforehand. Items 1 to 3 select the mode of the same number, while the fourth
    // selects mode 0.
    void qualityAndScaleMarks_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<int>("scaleMode");
        QTest::newRow("medium") << QString("muMedium") << QString("Medium") << 0;
        QTest::newRow("low") << QString("muLow") << QString("Low") << 0;
        QTest::newRow("high") << QString("muHigh") << QString("High") << 0;
        QTest::newRow("scale 1") << QString("muScale1") << QString("High") << 1;
        QTest::newRow("scale 2") << QString("muScale2") << QString("High") << 2;
        QTest::newRow("scale 3") << QString("muScale3") << QString("High") << 3;
        QTest::newRow("scale 4") << QString("muScale4") << QString("High") << 0;
    }
    void qualityAndScaleMarks()
    {
        QFETCH(QString, item);
        QFETCH(QString, quality);
        QFETCH(int, scaleMode);
        openMovie();
        // Quality Low and scale mode 3 form the common start. A quality item must then leave the
        // mode at 3, and a scale item must leave the quality alone, which muHigh_Click() has set
        // to High for those rows.
        rig->player()->setScaleMode(3);
        rig->main->muLow_Click();
        rig->main->muScale3_Click();
        if (item == "muHigh")
            rig->player()->setQuality2("Low");
        else if (item.startsWith("muScale"))
            rig->main->muHigh_Click();
        rig->main->menuItem(item)->trigger();
        QCOMPARE(rig->player()->Quality2(), quality);
        QCOMPARE(rig->player()->ScaleMode(), item.startsWith("muScale") ? scaleMode : 3);
        const QStringList group = item.startsWith("muScale")
            ? QStringList {"muScale1", "muScale2", "muScale3", "muScale4"}
            : QStringList {"muHigh", "muMedium", "muLow"};
        // Exactly one item of the group may be marked, so the loop looks at the others as well as
        // at the one chosen.
        for (const QString &other : group)
            QCOMPARE(marked(other), other == item);
    }

    // Quality, scale and looping belong to the element, and opening a movie brings the element's
    // defaults back: High, 0 and looping on. The window does not carry the user's choices over, so
    // after the second movie opens, marks and element differ on purpose here.
    void aNewMovieStartsWithTheElementsOwnSettings()
    {
        openMovie();
        rig->main->muLow_Click();
        rig->main->muScale2_Click();
        rig->click(rig->main->Cloop()); // unticks: looping off
        QVERIFY(!rig->player()->Loop());
        rig->openByMenu(rig->movie("other.swf", 4));
        QVERIFY(rig->player()->Loop());
        QCOMPARE(rig->player()->Quality2(), QString("High"));
        QCOMPARE(rig->player()->ScaleMode(), 0);
        // The box and the marks stay as the user left them.
        QCOMPARE(rig->main->Cloop()->Value(), 0);
        QVERIFY(!marked("muLoop"));
        QVERIFY(marked("muLow"));
        QVERIFY(marked("muScale2"));
    }

    // Loop: the box's three values and the menu item

    void loopToggle_data()
    {
        QTest::addColumn<bool>("byItem"); // the menu item, else a click on the box
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("onBefore"); // the element's looping and the marks at the start
        QTest::addColumn<bool>("loop");
        QTest::addColumn<bool>("marks");
        QTest::addColumn<int>("after");
        // Each starts from the opposite of what a change would give, so that any change shows.
        QTest::newRow("box: empty box turns looping on")
            << false << 0 << false << true << true << 1;
        QTest::newRow("box: ticked box turns it off") << false << 1 << true << false << false << 0;
        QTest::newRow("box: third state changes nothing")
            << false << 2 << false << false << false << 0;
        QTest::newRow("item: ticked box: off") << true << 1 << true << false << false << 0;
        QTest::newRow("item: empty box: on") << true << 0 << false << true << true << 1;
        QTest::newRow("item: third state: nothing at all")
            << true << 2 << true << true << true << 2;
    }
    void loopToggle()
    {
        QFETCH(bool, byItem);
        QFETCH(int, before);
        QFETCH(bool, onBefore);
        QFETCH(bool, loop);
        QFETCH(bool, marks);
        QFETCH(int, after);
        openMovie();
        XpCheckBox *box = rig->main->Cloop();
        // The element and both marks are set after the box, so they hold onBefore whatever setting
        // the box does to them. Box and element may disagree at the start, which shows whether the
        // command goes by the value of the box or by the element.
        box->setValue(before);
        rig->player()->setLoop(onBefore);
        rig->main->menuItem("muLoop")->setChecked(onBefore);
        rig->main->menuItem("muFFCRight_Loop")->setChecked(onBefore);
        if (byItem)
            rig->main->menuItem("muLoop")->trigger();
        else
            rig->click(box);
        QCOMPARE(rig->player()->Loop(), loop);
        QCOMPARE(marked("muLoop"), marks);
        QCOMPARE(marked("muFFCRight_Loop"), marks);
        QCOMPARE(box->Value(), after);
    }

    // Frame stepping

    void steppingTakesOverFromTheMoviesOwnRate()
    {
        // The poller starts Tspeed in one tick and swaps the buttons in the next, which is why
        // they are checked after each. Until the first step the element still plays at its own
        // rate; from then on it stands still and Tspeed moves it.
        startStepping();
        openMovie();
        QVERIFY(rig->player()->Playing());
        rig->tick(1); // Tspeed was off: play buttons, then stepping starts
        QVERIFY(!pauseShown());
        QVERIFY(rig->main->timer("Tspeed")->Enabled());
        rig->tick(1);
        QVERIFY(pauseShown());
        rig->tick(167); // the first step stops the element
        QVERIFY(!rig->player()->Playing());

        // One frame a tick, frame 0 passed over at the wrap.
        int frame = rig->player()->FrameNum();
        // The cycle from 1 to 9 has nine frames, so fourteen steps meet the wrap at least once,
        // whichever frame the first step landed on.
        for (int step = 0; step < 14; ++step) {
            rig->tick(167);
            const int expected = frame == 9 ? 1 : frame + 1;
            QCOMPARE(rig->player()->FrameNum(), expected);
            frame = expected;
            QVERIFY(!rig->player()->Playing());
            QVERIFY(pauseShown());
        }
    }

    // The step is made by calling the timer's handler, so no waiting is needed and the element
    // cannot move in between. The tick before it brings the counter to 9 of 9, and the step then
    // goes to 1, not 0.
    void steppingWrapsFromTheLastFrameToFrameOne()
    {
        startStepping();
        openMovie();
        rig->tick(1);
        rig->player()->GotoFrame(9);
        rig->tick(1);
        QCOMPARE(rig->caption("now2"), QString("9"));
        QCOMPARE(rig->caption("total2"), QString("9"));
        rig->main->Tspeed_Timer();
        QCOMPARE(rig->player()->FrameNum(), 1);
    }

    void playPauseAndTheToggleWhileStepping()
    {
        startStepping();
        openMovie();
        // One tick starts Tspeed and 167 more bring its first step, 168 together, so 170 is just
        // past it. The next step would come at about 335.
        rig->tick(170); // stepping has started and stopped the element
        QVERIFY(!rig->player()->Playing());

        rig->clickButton("Cpause");
        QVERIFY(!rig->main->timer("Tspeed")->Enabled());
        const int frame = rig->player()->FrameNum();
        rig->tick(1000);
        QCOMPARE(rig->player()->FrameNum(), frame);
        QVERIFY(!pauseShown());

        // The element is set playing on purpose: while stepping it normally stands still, and only
        // a playing one can show that the Play button stops it. Otherwise both would move the
        // frame.
        rig->player()->Play();
        rig->clickButton("Cplay"); // stops the element's own playing, stepping takes over
        QVERIFY(!rig->player()->Playing());
        QVERIFY(rig->main->timer("Tspeed")->Enabled());
        rig->tick(1);
        QVERIFY(pauseShown());
        rig->tick(167);
        QCOMPARE(rig->player()->FrameNum(), frame + 1);

        rig->main->muPlay_Pause_Click();
        QVERIFY(!rig->main->timer("Tspeed")->Enabled());
        // Off, the toggle switches stepping on without stopping the element.
        rig->player()->Play();
        rig->main->muPlay_Pause_Click();
        QVERIFY(rig->main->timer("Tspeed")->Enabled());
        QVERIFY(rig->player()->Playing());
    }

    // The poller starts stepping when it sees a playing movie, so Stop has to leave the element
    // stopped as well as the timer. The 1000 ticks give the poller many chances to start it again
    // and would have room for five steps.
    void stopWhileSteppingStaysStopped()
    {
        startStepping();
        openMovie();
        rig->tick(400);
        rig->clickButton("Cstop");
        QVERIFY(!rig->main->timer("Tspeed")->Enabled());
        rig->tick(1000);
        QVERIFY(!rig->main->timer("Tspeed")->Enabled());
        QCOMPARE(rig->player()->FrameNum(), 0);
        QVERIFY(!pauseShown());
    }

    // Opening ends the stepping of the old movie, but SpeedMode stays on. The timer is therefore
    // off right after opening and on again one tick later, when the poller sees the new movie
    // play.
    void openingStopsStepping()
    {
        startStepping();
        openMovie();
        rig->tick(170);
        QVERIFY(rig->main->timer("Tspeed")->Enabled());
        rig->openByMenu(rig->movie("next.swf", 4));
        QVERIFY(!rig->main->timer("Tspeed")->Enabled());
        rig->tick(1); // the new movie starts by itself, so stepping comes back
        QVERIFY(rig->main->timer("Tspeed")->Enabled());
    }

    // Counter, percentage and slider

    void counterPercentageAndSliderFollowTheMovie()
    {
        // The total shown is the last frame number, 9, and not the ten frames, and the percentage
        // is taken from it: 5 / 9 is 55.6, shown as 56%.
        openMovie();
        pausedAt(5);
        QCOMPARE(rig->caption("now2"), QString("5"));
        QCOMPARE(rig->caption("total2"), QString("9"));
        QCOMPARE(rig->caption("LabelPercentage"), QString("56%"));
        QCOMPARE(rig->main->Slider1()->value(), 5);
    }

    // With nine frames the last number is 8, so each frame is worth 12.5 percent and odd frames
    // fall on a half. Rounding to the even neighbour gives 12 and 62 where rounding up would give
    // 13 and 63; 37.5 goes to 38 either way.
    void percentageRoundsHalvesToEven_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("percentage");
        QTest::newRow("first frame") << 0 << QString("0%");
        QTest::newRow("12.5") << 1 << QString("12%");
        QTest::newRow("37.5") << 3 << QString("38%");
        QTest::newRow("62.5") << 5 << QString("62%");
        QTest::newRow("last frame") << 8 << QString("100%");
    }
    void percentageRoundsHalvesToEven()
    {
        QFETCH(int, frame);
        QFETCH(QString, percentage);
        openMovie(9); // last frame 8
        pausedAt(frame);
        QCOMPARE(rig->caption("LabelPercentage"), percentage);
    }

    void percentagePassesAHundredOnTheWelcomeMovie()
    {
        // The welcome file is added after the start, so it first comes into view when
        // muClose_Click() closes the opened movie. The total of the closed movie stays in use:
        // frame 5 against last frame 2 gives 250%. The slider keeps its old range too and stops at
        // 3.
        QVERIFY(QDir().mkpath(rig->file("Language")));
        SwfBuilder::squareMovie(10).save(rig->file("Language"), "English.swf");
        openMovie(3); // last frame 2
        rig->main->muClose_Click();
        rig->player()->GotoFrame(5);
        rig->tick(1);
        QCOMPARE(rig->caption("now2"), QString("5"));
        QCOMPARE(rig->caption("LabelPercentage"), QString("250%"));
        QCOMPARE(rig->main->Slider1()->value(), 3); // beyond its range it stops at the end
    }

    // Without a movie the element reports frame -1, which the counter shows as 0. The slider is
    // given a 4 beforehand to prove that the poller does not write to it in this state.
    void noMovieShowsFrameZero()
    {
        rig->main->Slider1()->setValue(4);
        rig->tick(5);
        QCOMPARE(rig->player()->FrameNum(), -1);
        QCOMPARE(rig->caption("now2"), QString("0"));
        QCOMPARE(rig->caption("LabelPercentage"), QString("0%"));
        QCOMPARE(rig->main->Slider1()->value(), 4);
    }

    void sliderSeeks_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("paused") << false;
        QTest::newRow("playing") << true;
    }
    void sliderSeeks()
    {
        QFETCH(bool, playing);
        openMovie();
        if (playing)
            playingFrom(2);
        else
            pausedAt(2);
        // A key and a slider action are moves by the user, and QAbstractSlider reports them as
        // actions; setValue() changes the value without one. The difference matters because the
        // poller moves the slider along with the movie, and those moves must not be taken for
        // seeks.
        QSlider *slider = rig->main->Slider1();
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(rig->player()->FrameNum(), 3);
        QCOMPARE(rig->player()->Playing(), playing);
        slider->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(rig->player()->FrameNum(), 9);
        rig->tick(1);
        QCOMPARE(rig->caption("now2"), QString("9"));
        // A value set from code is no seek.
        rig->clickButton("Cpause");
        slider->setValue(1);
        QCOMPARE(rig->player()->FrameNum(), 9);
    }

    // The go-to box

    void goToBox_data()
    {
        // The box is rewritten when the number had to be limited, as 12 becomes 9, but a number
        // that is merely rounded stays as typed: "4.5" goes to frame 4 and still reads "4.5". Text
        // that is no number leaves the movie on frame 2 and empties the box.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<bool>("notANumber");
        QTest::newRow("within") << QString("7") << 7 << QString("7") << false;
        QTest::newRow("beyond the last frame") << QString("12") << 9 << QString("9") << false;
        QTest::newRow("negative") << QString("-3") << 0 << QString("0") << false;
        QTest::newRow("typographic minus")
            << QString::fromUtf8("\u22123") << 0 << QString("0") << false;
        QTest::newRow("4.5 to even") << QString("4.5") << 4 << QString("4.5") << false;
        QTest::newRow("7.5 to even") << QString("7.5") << 8 << QString("7.5") << false;
        QTest::newRow("6.5 to even") << QString("6.5") << 6 << QString("6.5") << false;
        QTest::newRow("spaces around") << QString(" 3 ") << 3 << QString(" 3 ") << false;
        QTest::newRow("letters") << QString("abc") << 2 << QString() << true;
        QTest::newRow("empty") << QString() << 2 << QString() << true;
        // Qt's conversion to double accepts "nan" and "inf" as numbers, so a successful conversion
        // is not enough: these values have no frame and must end in the message like letters do.
        QTest::newRow("not a number at all") << QString("nan") << 2 << QString() << true;
        QTest::newRow("infinity") << QString("inf") << 2 << QString() << true;
        QTest::newRow("minus infinity") << QString("-inf") << 2 << QString() << true;
        // The number has to be limited while it is still a floating-point value. Converted to a
        // 32-bit integer first, 99999999999 would not fit, and the result could not be relied on
        // to end at frame 9.
        QTest::newRow("beyond 32 bits") << QString("99999999999") << 9 << QString("9") << false;
        QTest::newRow("below 32 bits") << QString("-99999999999") << 0 << QString("0") << false;
        QTest::newRow("exponent") << QString("1e1") << 9 << QString("9") << false;
    }
    void goToBox()
    {
        QFETCH(QString, text);
        QFETCH(int, frame);
        QFETCH(QString, boxAfter);
        QFETCH(bool, notANumber);
        openMovie();
        pausedAt(2);
        enterInGotoBox(text);
        QCOMPARE(rig->player()->FrameNum(), frame);
        QLineEdit *box = rig->main->Tgoto();
        QCOMPARE(box->text(), boxAfter);
        QCOMPARE(rig->desktop->messages.size(), notANumber ? 1 : 0);
        if (notANumber) {
            QCOMPARE(rig->desktop->messages.first().text, QString("Input a number please."));
            QCOMPARE(rig->desktop->messages.first().style, int(MsgBox::Information));
            QCOMPARE(rig->desktop->messages.first().title, QString("Zevra error"));
            // Asks the window for its focus widget instead of asking the box for hasFocus(), since
            // the latter also needs the window to be the active one.
            QCOMPARE(box->window()->focusWidget(), box);
        }
        QVERIFY(!rig->player()->Playing()); // paused before, paused after
    }

    // The mirror of the check at the end of goToBox(): a movie that played goes on from the new
    // frame. From 6, the 100 ticks reach about frame 8, still short of the wrap, so the comparison
    // holds.
    void goToPlaysOnWhenThePlayerPlayed()
    {
        openMovie();
        playingFrom(1);
        enterInGotoBox("6");
        QCOMPARE(rig->player()->FrameNum(), 6);
        QVERIFY(rig->player()->Playing());
        rig->tick(100);
        QVERIFY(rig->player()->FrameNum() > 6);
    }

    // The number stays in the box, so the user can open a movie and press Return again; the box is
    // emptied for wrong text, not for a missing movie.
    void goToWithoutAMovieAsksForOne()
    {
        enterInGotoBox("5");
        QCOMPARE(rig->desktop->messages.size(), 1);
        QCOMPARE(rig->desktop->messages.first().text, QString("Please open a SWF file first."));
        QCOMPARE(rig->desktop->messages.first().style, int(MsgBox::Information));
        QCOMPARE(rig->main->Tgoto()->text(), QString("5"));
    }

    void otherKeysInTheBoxDoNothing()
    {
        openMovie();
        pausedAt(2);
        QLineEdit *box = rig->main->Tgoto();
        // Cleared first, so that the typed digit is the whole text. A digit alone must not seek,
        // or typing "12" would first jump to frame 1.
        box->clear();
        QTest::keyClicks(box, "5");
        QCOMPARE(box->text(), QString("5"));
        QCOMPARE(rig->player()->FrameNum(), 2);
        QVERIFY(rig->desktop->messages.isEmpty());
    }
};

// The Q_OBJECT class is defined in this source and not in a header, so the output of moc is
// included below it; without that the class has no meta-object and the program does not link.
QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
