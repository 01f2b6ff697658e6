/*
 * Drives the program through a MainWindowRig in virtual time and checks the full-screen window
 * against the main one. A typical test writes settings with start(), opens a generated movie in
 * the main window, goes over with enter(), acts, and leaves through RestoreButton_Click, after
 * which set.ini shows what the unload stored. The two windows share the global playerState(), and
 * the main window has no player element while full screen is up. Pollers bring buttons and labels
 * up to date, so a tick has to pass between an action and a check on them. Places are in twips, 15
 * to the pixel.
 */
#include "MainWindowRig.h"
#include "player/ProgramWindows.h"
#include "windows/FormFullscreen.h"
#include "windows/FullscreenWidgets.h"
#include "windows/MovieWindow.h"

#include <QMenu>
#include <QSettings>

// The full-screen window with generated movies and virtual time: the hand-over and back, the
// floating panel's rolling, places and settings, the pop-up menu, and playback in full screen.
class TestFullscreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;
    // Path of the movie openMovie() made last; the hand-over tests expect the receiving player to
    // report the same one.
    QString moviePath;

    // Looked up at the call instead of being kept, since tests unload the window and then go on to
    // ask about it.
    FormFullscreen *fs() const
    {
        return ProgramWindows::get<FormFullscreen>(QStringLiteral("FormFullscreen"));
    }
    // Screen and settings have to be in place before rig->start(), because start-up already loads
    // and unloads the full-screen window once and uses its keys then.
    void start(const QByteArray &settings = "StartWindowState=0\n", QSize screen = {1280, 1024})
    {
        rig->desktop->screen = QRect(QPoint(0, 0), screen);
        rig->writeSettings(settings);
        rig->start();
    }
    // The frame count goes into the file name, so movies of different lengths get files of their
    // own. A failed check in this helper or in enter() returns from the helper alone; the test
    // then goes on, marked as failed.
    void openMovie(int frames = 10)
    {
        moviePath = rig->movie(QStringLiteral("movie%1.swf").arg(frames), frames);
        rig->openByMenu(moviePath);
        QVERIFY(rig->player()->hasMovie());
        rig->tick(1);
    }
    void enter()
    {
        rig->main->muFull_screen_Click();
        QVERIFY(fs()->Visible());
        QVERIFY(!rig->main->Visible());
    }
    MoviePlayer *fsPlayer() const { return fs()->Player1(); }
    QWidget *panel() const { return fs()->Ctrlbutton(); }
    // The 3855 x 525 twips of the panel in the expectations below are 257 x 35 pixels.
    int twips(int pixels) const { return pixels * 15; }
    QPoint panelPlace() const { return QPoint(twips(panel()->x()), twips(panel()->y())); }
    // The default "<missing>" keeps a key that was not written apart from one stored empty.
    QString setValue(const QString &key) const
    {
        return PrivateProfile::readString("set", key, "<missing>", 50, rig->file("set.ini"));
    }
    bool timerOn(const QString &name) const { return fs()->timer(name)->Enabled(); }
    // isHidden() asks about the button's own state, so the answer does not depend on whether the
    // panel around it is showing.
    bool pauseShown() const { return !fs()->imageButton("Cpause")->isHidden(); }

    // Mouse events on a control, as the window system sends them.
    static void send(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::MouseButtons held)
    {
        // Qt passes a mouse event that a widget ignores on to its parent, so a drag begun on a
        // label can still reach the window behind it.
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Three pixels in from the right edge, where the handle is, and halfway down: (254, 17) on the
    // full panel of 257 x 35 pixels.
    QPoint onHandle() const { return QPoint(panel()->width() - 3, panel()->height() / 2); }

private Q_SLOTS:
    // Fixes the default locale, so that number texts converted through it do not follow the
    // machine's regional settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English)); }
    // The rig is made but not started here, because tests first write the settings, language file
    // or screen size that start-up reads.
    void init() { rig = std::make_unique<MainWindowRig>(); }
    void cleanup() { rig.reset(); }

    // The hand-over

    void roundTripKeepsMovieFrameAndPlayState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("playing") << "playing";
        QTest::newRow("paused") << "paused";
        QTest::newRow("stepping") << "stepping";
    }
    // Checks both hand-overs at once and again after one tick. Straight after a change of window a
    // stepping movie still counts as Playing(), as the receiving player runs by itself until that
    // window's poller turns it into stepping.
    void roundTripKeepsMovieFrameAndPlayState()
    {
        QFETCH(QString, state);
        start();
        openMovie(40);
        MoviePlayer *player = rig->player();
        if (state == "paused") {
            rig->clickButton("Cpause");
            player->GotoFrame(4);
        } else {
            player->GotoFrame(4);
            player->Play();
        }
        rig->tick(1);
        QCOMPARE(playerState().IsPaused, state == "paused");
        if (state == "stepping") {
            playerState().SpeedMode = true;
            rig->tick(1); // the poller turns the playing into stepping
            QVERIFY(rig->main->timer("Tspeed")->Enabled());
        }
        rig->main->Tgoto()->setText("12");
        const int frame = player->FrameNum();

        enter();
        QVERIFY(!rig->main->Player1()); // the main window drops its element
        QVERIFY(!rig->main->timer("Timernow")->Enabled());
        QVERIFY(!rig->main->timer("Tspeed")->Enabled());
        QCOMPARE(fsPlayer()->Movie(), moviePath);
        QCOMPARE(fsPlayer()->FrameNum(), frame);
        QCOMPARE(fsPlayer()->Playing(), state != "paused");
        QCOMPARE(fs()->Tgoto()->text(), QString("12"));
        // Frames count from 0, so the last of 40 is 39, while the slider's maximum is the count
        // itself.
        QCOMPARE(fs()->label("Total")->text(), QString("39"));
        QCOMPARE(fs()->Slider1()->maximum(), 40);
        QVERIFY(timerOn("Timernow") && timerOn("Timerplayorpause1"));
        rig->tick(1);
        if (state == "stepping") {
            // The full-screen poller takes the stepping over.
            QVERIFY(timerOn("Tspeed"));
            // Three intervals of 167 ms are 501 ms, hence at least three frames on. In stepping
            // the timer moves the frames and the player itself stays stopped.
            rig->tick(167 * 3);
            QVERIFY(fsPlayer()->FrameNum() >= frame + 3);
            QVERIFY(!fsPlayer()->Playing());
        } else {
            QCOMPARE(pauseShown(), state == "playing");
            QCOMPARE(playerState().IsPaused, state == "paused");
        }
        // A text other than the 12 brought over shows that the way back carries the full-screen
        // box's own content.
        fs()->Tgoto()->setText("7");
        const int fsFrame = fsPlayer()->FrameNum();

        fs()->RestoreButton_Click();
        QVERIFY(rig->main->Visible());
        QVERIFY(!fs()->isLoaded());
        MoviePlayer *back = rig->main->Player1();
        QVERIFY(back && back->isVisible());
        QCOMPARE(back->Movie(), moviePath);
        QCOMPARE(back->FrameNum(), fsFrame);
        QCOMPARE(back->Playing(), state != "paused");
        QCOMPARE(rig->main->Tgoto()->text(), QString("7"));
        QCOMPARE(rig->caption("total2"), QString("39"));
        QVERIFY(rig->main->timer("Timernow")->Enabled());
        rig->tick(1);
        if (state == "stepping")
            QVERIFY(rig->main->timer("Tspeed")->Enabled()); // through the main window's poller
        QCOMPARE(playerState().IsPaused, state == "paused");
    }

    void pauseAndPlayTakeClicksWithoutPointerMovement()
    {
        start();
        openMovie(40);
        enter();
        rig->tick(1);
        QVERIFY(fsPlayer()->Playing());
        QVERIFY(pauseShown());
        // Pause, then Play where Pause was, then Pause again, the pointer never moving.
        ImageButton *pause = fs()->imageButton("Cpause");
        ImageButton *play = fs()->imageButton("Cplay");
        // Puts the pointer in place once. The later clicks come without a move, so Play must take
        // a click although it has just appeared under a resting pointer.
        rig->moveOnto(pause);
        rig->clickInPlace(pause);
        // One tick lets the window swap Pause for Play before the next click on the same spot.
        rig->tick(1);
        QVERIFY(!fsPlayer()->Playing());
        QVERIFY(!pauseShown());
        rig->clickInPlace(play);
        rig->tick(1);
        QVERIFY(fsPlayer()->Playing());
        QVERIFY(pauseShown());
        rig->clickInPlace(pause);
        rig->tick(1);
        QVERIFY(!fsPlayer()->Playing());
        const int frame = fsPlayer()->FrameNum();
        // Half a second of virtual time, in which a movie still running would leave the frame.
        rig->tick(500);
        QCOMPARE(fsPlayer()->FrameNum(), frame);
    }

    void placeholderWordStaysInItsWindow()
    {
        start();
        openMovie();
        enter();
        QCOMPARE(fs()->Tgoto()->text(), QString("Goto")); // the main box was empty
        // The pop-up menu's way back, where other tests use RestoreButton_Click. The word "Goto"
        // counts as no entry and is not carried into the main box.
        rig->main->muFFCRight_Restore_Click();
        QCOMPARE(rig->main->Tgoto()->text(), QString());
    }

    // With StartWindowState=2 a resize of the main window is enough to end full screen; neither
    // the restore button nor the menu is used.
    void maximisedMainWindowTakesTheMovieBackOnAResize()
    {
        start("StartWindowState=2\n");
        openMovie();
        enter();
        rig->main->Form_Resize();
        QCoreApplication::processEvents();
        // Unloaded; the layout that follows asks about it, which creates it again, hidden.
        QVERIFY(!fs()->Visible());
        QVERIFY(rig->main->Visible());
        QVERIFY(rig->main->Player1());
        QCOMPARE(rig->main->Player1()->Movie(), moviePath);
    }

    // The panel

    void panelRollsBackAfterFiveIdleSecondsAndOutOnSidewaysMovement()
    {
        start("StartWindowState=0\nStay=0\n");
        openMovie();
        enter();
        rig->desktop->cursor = QPoint(400, 300);
        // Stops 100 ms short of the five seconds. The next 300 ms go past them to 5200, into the
        // rolling, and by another 1400 the panel is gone.
        rig->tick(4900);
        QCOMPARE(twips(panel()->width()), 3855);
        rig->tick(300);
        QVERIFY(twips(panel()->width()) < 3855); // rolling back, the left edge staying put
        // As with the Windows cursor display count, the pointer is hidden below 0 and shown from 0
        // on.
        QVERIFY(rig->desktop->cursorCount < 0);
        rig->tick(1400);
        QVERIFY(panel()->isHidden());
        QVERIFY(fs()->control("FrameTop")->isHidden());

        // Up and down brings nothing back.
        rig->desktop->cursor = QPoint(400, 100);
        // x stays at 400 while y goes from 300 to 100, so even 2000 ms bring no reaction. The next
        // step changes x by 20 and leaves y alone.
        rig->tick(2000);
        QVERIFY(panel()->isHidden());

        rig->desktop->cursor = QPoint(420, 100);
        rig->tick(40);
        QVERIFY(!panel()->isHidden());
        QVERIFY(rig->desktop->cursorCount >= 0);
        rig->tick(700);
        QCOMPARE(twips(panel()->width()), 3855);
        // The timer has to be off again once the full width is reached.
        QVERIFY(!timerOn("TimerCtrlButtonRollingOut"));
    }

    void stayKeepsThePanel()
    {
        start("StartWindowState=0\nStay=0\n");
        openMovie();
        enter();
        QVERIFY(timerOn("TimerMouseMoving"));
        QTest::mouseClick(fs()->CheckStay(), Qt::LeftButton);
        QCOMPARE(int(playerState().StayValue), 1);
        QVERIFY(!timerOn("TimerMouseMoving") && !timerOn("TimerMouseStop"));
        // Well beyond the 6600 ms after which the idle panel is gone in the test above.
        rig->tick(8000);
        QVERIFY(!panel()->isHidden());
        QCOMPARE(twips(panel()->width()), 3855);
        fs()->RestoreButton_Click();
        QCOMPARE(setValue("Stay"), QString("1"));
    }

    void storedStayOutsideTheBoxReadsAsTicked()
    {
        // 7 is neither 0 nor 1, and both the state and the check box take it as 1. No movie is
        // needed, because the key is read without one.
        start("StartWindowState=0\nStay=7\n");
        QCOMPARE(int(playerState().StayValue), 1);
        QCOMPARE(fs()->CheckStay()->Value(), 1);
    }

    void presetPlacesLieInTheScreensCorners_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("position");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("marked");
        // Worked out for 800 x 600 pixels, which are 12000 x 9000 twips: the right-hand places
        // begin at 12000 - 3855 = 8145 and the lower ones at 9000 - 525 = 8475.
        for (const QSize screen : {QSize(800, 600), QSize(1920, 1080)}) {
            const int w = screen.width() * 15, h = screen.height() * 15;
            const QByteArray size = QByteArray::number(screen.width());
            QTest::newRow(size + " top left") << screen << 1 << QPoint(0, 0) << "muTop_Left";
            QTest::newRow(size + " top right")
                << screen << 2 << QPoint(w - 3855, 0) << "muTop_Right";
            QTest::newRow(size + " bottom left")
                << screen << 3 << QPoint(0, h - 525) << "muBottom_Left";
            QTest::newRow(size + " bottom right")
                << screen << 4 << QPoint(w - 3855, h - 525) << "muBottom_Right";
        }
    }
    void presetPlacesLieInTheScreensCorners()
    {
        QFETCH(QSize, screen);
        QFETCH(int, position);
        QFETCH(QPoint, place);
        QFETCH(QString, marked);
        // Stores a custom place of 600, 900 beside the preset, so that a panel placed by the wrong
        // keys would show.
        start(QByteArray("StartWindowState=0\nButtons Position=") + QByteArray::number(position) +
                  "\nCtrlButton Left=600\nCtrlButton Top=900\n",
              screen);
        openMovie();
        enter();
        QCOMPARE(fs()->window()->size(), screen);
        QCOMPARE(panelPlace(), place);
        // All four items are compared, so the one named by the row must be checked and the other
        // three must not.
        for (const char *item : {"muTop_Left", "muTop_Right", "muBottom_Left", "muBottom_Right"})
            QCOMPARE(rig->main->menuItem(item)->isChecked(), marked == item);
        // The stored custom place is neither used nor changed by a preset.
        fs()->RestoreButton_Click();
        // The settings began with 600 here; after a session with a preset the key reads 0, while
        // the preset's own number is kept.
        QCOMPARE(setValue("CtrlButton Left"), QString("0"));
        QCOMPARE(setValue("Buttons Position"), QString::number(position));
    }

    void customPlaceKeepsTheWholeHandleOnScreen_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("place");
        // Limits on an 800 x 600 screen. To the left the panel may go to -3735, that is 249 of its
        // 257 pixels, which leaves the 8 pixels at its right end to take hold of. The other sides
        // keep it whole: a top of -300 becomes 0 and one of 40000 becomes 8475.
        QTest::newRow("on screen") << QPoint(600, 900) << QPoint(600, 900);
        QTest::newRow("far right and low")
            << QPoint(50000, 40000) << QPoint(12000 - 3855, 9000 - 525);
        QTest::newRow("left, handle still on") << QPoint(-3735, 0) << QPoint(-3735, 0);
        QTest::newRow("too far left and up") << QPoint(-9000, -300) << QPoint(-3735, 0);
    }
    void customPlaceKeepsTheWholeHandleOnScreen()
    {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, place);
        // Buttons Position=5 stands for the custom place, so here the two CtrlButton keys decide,
        // and none of the four corner items may be checked.
        start(QStringLiteral("StartWindowState=0\nButtons Position=5\nCtrlButton Left=%1\n"
                             "CtrlButton Top=%2\n")
                  .arg(stored.x())
                  .arg(stored.y())
                  .toLatin1(),
              QSize(800, 600));
        enter();
        QCOMPARE(panelPlace(), place);
        for (const char *item : {"muTop_Left", "muTop_Right", "muBottom_Left", "muBottom_Right"})
            QVERIFY(!rig->main->menuItem(item)->isChecked());
    }

    void junkInThePanelKeys()
    {
        // Letters in place of numbers leave the panel at 0, 0 and Stay unticked. The pause at the
        // end shows that the window still works with them.
        start("StartWindowState=0\nButtons Position=abc\nStay=xyz\nCtrlButton Left=zz\n"
              "CtrlButton Top=--\n");
        openMovie();
        enter();
        QCOMPARE(panelPlace(), QPoint(0, 0));
        QCOMPARE(fs()->CheckStay()->Value(), 0);
        fs()->Cpause_Click();
        rig->tick(1);
        QVERIFY(!pauseShown());
    }

    void draggingTheHandleMakesTheCustomPlace()
    {
        start("StartWindowState=0\nButtons Position=1\n");
        openMovie();
        enter();
        const QPoint from = panel()->pos();
        const QPoint grip = onHandle();
        send(panel(), QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        send(panel(), QEvent::MouseMove, grip + QPoint(100, 20), Qt::NoButton, Qt::LeftButton);
        send(panel(), QEvent::MouseButtonRelease, grip + QPoint(100, 20), Qt::LeftButton,
             Qt::NoButton);
        QCOMPARE(panel()->pos(), from + QPoint(100, 20));
        // A drag by the handle turns the preset 1 into 5, the custom place, and takes away the
        // preset's check mark.
        QCOMPARE(int(playerState().ButtonsPosition), 5);
        QVERIFY(!rig->main->menuItem("muTop_Left")->isChecked());

        // Written at the unload and used at the next load.
        fs()->RestoreButton_Click();
        // The panel started in the corner, so 100 and 20 pixels are stored as 1500 and 300 twips.
        QCOMPARE(setValue("CtrlButton Left"), QString("1500"));
        QCOMPARE(setValue("CtrlButton Top"), QString("300"));
        QCOMPARE(setValue("Buttons Position"), QString("5"));
        enter();
        QCOMPARE(panel()->pos(), from + QPoint(100, 20));
    }

    void rightClickOnTheHandlePopsUpTheMenu()
    {
        start("StartWindowState=0\nButtons Position=4\n");
        openMovie();
        enter();
        QMenu *menu = rig->main->menu("muFFCRight");
        // A right press on the handle counts as taking hold of the panel: the position goes from 4
        // to 5 although the pointer does not move.
        send(panel(), QEvent::MouseButtonPress, onHandle(), Qt::RightButton, Qt::RightButton);
        send(panel(), QEvent::MouseButtonRelease, onHandle(), Qt::RightButton, Qt::NoButton);
        QVERIFY(menu->isVisible());
        // Closes the pop-up, so that the next events do not meet an open menu.
        menu->hide();
        QCOMPARE(int(playerState().ButtonsPosition), 5);
        // A press on the backing is no press on the handle.
        playerState().ButtonsPosition = 4;
        QWidget *backing = fs()->control("Lunder");
        send(backing, QEvent::MouseButtonPress, QPoint(30, 10), Qt::RightButton, Qt::RightButton);
        send(backing, QEvent::MouseButtonRelease, QPoint(30, 10), Qt::RightButton, Qt::NoButton);
        QCOMPARE(int(playerState().ButtonsPosition), 4);
    }

    void onlyTheHandleAndTheBareSurfaceMoveThePanel()
    {
        start("StartWindowState=0\nButtons Position=1\n");
        openMovie();
        enter();
        const QPoint from = panel()->pos();
        // Captures nothing, since send() is static. The same pull of 60 x 40 pixels is tried on
        // each widget, so the results can be compared.
        const auto drag = [](QWidget *on, QPoint at) {
            send(on, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            send(on, QEvent::MouseMove, at + QPoint(60, 40), Qt::NoButton, Qt::LeftButton);
            send(on, QEvent::MouseButtonRelease, at + QPoint(60, 40), Qt::LeftButton, Qt::NoButton);
        };
        // What the movie, a label of the top bar or the go-to box leave unhandled is no drag.
        drag(fsPlayer(), QPoint(600, 500));
        drag(fs()->label("Total"), QPoint(3, 3));
        drag(fs()->Tgoto(), QPoint(3, 3));
        QCOMPARE(panel()->pos(), from);
        QCOMPARE(int(playerState().ButtonsPosition), 1);

        // The window's own surface, where nothing covers it: the system move, recording nothing.
        fsPlayer()->hide();
        // The movie would otherwise cover this point. The panel follows the pull just as in a drag
        // by the handle, yet the place stays recorded as preset 1 and keeps its mark.
        drag(fs()->window(), QPoint(600, 500));
        QCOMPARE(panel()->pos(), from + QPoint(60, 40));
        QCOMPARE(int(playerState().ButtonsPosition), 1);
        QVERIFY(rig->main->menuItem("muTop_Left")->isChecked());
    }

    void placeItemsMoveThePanelToTheTrueCorners()
    {
        start("StartWindowState=0\n", QSize(800, 600));
        openMovie();
        enter();
        // The item belongs to the main window's menu but acts on the full-screen panel. The corner
        // at 8145, 8475 twips is pixel 543, 565.
        rig->main->menuItem("muBottom_Right")->trigger();
        QCOMPARE(panelPlace(), QPoint(12000 - 3855, 9000 - 525));
        QVERIFY(rig->main->menuItem("muBottom_Right")->isChecked());
        QCOMPARE(int(playerState().ButtonsPosition), 4);
        rig->main->menuItem("muTop_Left")->trigger();
        QCOMPARE(panelPlace(), QPoint(0, 0));
    }

    void fourKeysAreWrittenAtEveryUnload()
    {
        start("StartWindowState=0\nStay=0\nButtons Position=3\n");
        // Start-up loads and unloads the window once: the keys are there already.
        QCOMPARE(setValue("Buttons Position"), QString("3"));
        QCOMPARE(setValue("Stay"), QString("0"));
        QCOMPARE(setValue("CtrlButton Left"), QString("0"));
        QCOMPARE(setValue("CtrlButton Top"), QString("0"));
        openMovie();
        enter();
        // Changes the preset from 3 to 2; the file is asked after the restore, whose unload writes
        // it.
        rig->main->menuItem("muTop_Right")->trigger();
        fs()->RestoreButton_Click();
        QCOMPARE(setValue("Buttons Position"), QString("2"));
        // The pointer must not stay hidden once the window is gone.
        QVERIFY(rig->desktop->cursorCount >= 0);
    }

    // The pop-up menu

    void openAndCloseFromThePopUpMenu()
    {
        start();
        openMovie();
        enter();
        // Read in full screen and compared after the opening, which must leave the hidden main
        // window's caption alone.
        const QString caption = rig->main->Caption();
        const QString other = rig->movie("other.swf", 5);
        // Queued beforehand, as the test desktop answers the file dialog from this list.
        rig->desktop->fileAnswers = {other};
        rig->main->menuItem("muFFCRight_Open")->trigger();
        QCOMPARE(playerState().MoviePath, other);
        QCOMPARE(fsPlayer()->Movie(), other);
        QCOMPARE(fs()->label("Total")->text(), QString("4"));
        QCOMPARE(fs()->Slider1()->maximum(), 5);
        QCOMPARE(rig->main->Caption(), caption);
        // Reads "1" while the program runs; the orderly endings tested below leave "0".
        QCOMPARE(rig->recoveryUnload(), QString("1"));
        rig->tick(1);
        QCOMPARE(fs()->label("LabelFilename")->text(), other);

        // The same file again does nothing.
        MoviePlayer *element = fsPlayer();
        rig->desktop->fileAnswers = {other};
        rig->main->menuItem("muFFCRight_Open")->trigger();
        // The element's address is compared because the path and frame count would look the same
        // after a reload.
        QCOMPARE(fsPlayer(), element);

        rig->main->menuItem("muFFCRight_Close")->trigger();
        // Closing empties MoviePath although the player still names a .swf file and Total keeps
        // its old number.
        QCOMPARE(playerState().MoviePath, QString());
        QVERIFY(fsPlayer()->Movie().endsWith(".swf"));
        QCOMPARE(fs()->label("Total")->text(), QString("4")); // still the closed movie's
        QVERIFY(fs()->Visible());
    }

    void damagedMovieFromThePopUpMenu()
    {
        start();
        openMovie();
        enter();
        // FWS is the signature of an uncompressed movie, so the file begins like a real one, but
        // what follows is none.
        const QString bad = rig->bytesFile("bad.swf", "FWS junk, not a movie");
        rig->desktop->fileAnswers = {bad};
        rig->main->menuItem("muFFCRight_Open")->trigger();
        QCOMPARE(rig->desktop->messages.size(), 1);
        QCOMPARE(rig->desktop->messages[0].style, int(MsgBox::Exclamation));
        QCOMPARE(rig->desktop->messages[0].text, messageTexts().Msg2);
        // After the failure no path is left, neither the new one nor that of the movie shown
        // before.
        QCOMPARE(playerState().MoviePath, QString());
        QVERIFY(fs()->Visible());
        fs()->Cpause_Click(); // still usable
        rig->tick(2);
    }

    void scaleItemsActOnTheFullScreenElement()
    {
        start();
        openMovie();
        enter();
        // The full-screen menu keeps marks of its own: Scale2 is chosen here while the main menu's
        // muScale4 stays checked. After the return the main player has mode 0, so the 2 is not
        // carried back.
        rig->main->menuItem("muFFCRight_Scale2")->trigger();
        QCOMPARE(fsPlayer()->ScaleMode(), 2);
        QVERIFY(rig->main->menuItem("muFFCRight_Scale2")->isChecked());
        QVERIFY(!rig->main->menuItem("muFFCRight_Scale4")->isChecked());
        QVERIFY(rig->main->menuItem("muScale4")->isChecked());
        fs()->RestoreButton_Click();
        QCOMPARE(rig->main->Player1()->ScaleMode(), 0);
    }

    void exitFromFullScreenRunsTheNormalShutdown()
    {
        start("StartWindowState=0\nStay=0\n");
        openMovie();
        enter();
        // Has to take down both windows and still do the writing of an orderly end, the recovery
        // mark as well as the settings.
        rig->main->menuItem("muFFCRight_Exit")->trigger();
        QVERIFY(!rig->main->isLoaded());
        QVERIFY(!fs()->isLoaded());
        QCOMPARE(rig->recoveryUnload(), QString("0"));
        QCOMPARE(setValue("Stay"), QString("0"));
        QCOMPARE(setValue("loop"), QString("1"));
    }

    void closeButtonEndsTheProgram()
    {
        start();
        openMovie();
        enter();
        rig->click(fs()->control("CloseButton"));
        QVERIFY(!rig->main->isLoaded());
        QCOMPARE(rig->recoveryUnload(), QString("0"));
    }

    void secondCopyHandsItsMovieToTheFullScreenWindow()
    {
        start();
        openMovie();
        enter();
        const QString other = rig->movie("handed.swf", 6);
        // Plays the part of the second copy, which leaves its path in running.dat; the running
        // program has to pick it up within the 20 ms that follow.
        rig->writeFile("running.dat", ("[running]\npath=" + other + "\n").toUtf8());
        rig->tick(20);
        QCOMPARE(playerState().MoviePath, other);
        QCOMPARE(fsPlayer()->Movie(), other);
        QCOMPARE(fs()->label("Total")->text(), QString("5"));
        // The movie goes to the full-screen window alone, and the main one still has no element.
        QVERIFY(!rig->main->Player1());
        QVERIFY(fs()->Visible());
    }

    // Playback in full screen

    void backAndForwardStayStopped()
    {
        start();
        openMovie(40);
        enter();
        fsPlayer()->GotoFrame(5);
        fsPlayer()->Play();
        rig->tick(1);
        const int frame = fsPlayer()->FrameNum();
        // Forward on a playing movie does two things: it stops the player and goes on by one
        // frame.
        rig->click(fs()->imageButton("Cforward"));
        QVERIFY(!fsPlayer()->Playing());
        QCOMPARE(fsPlayer()->FrameNum(), frame + 1);
        rig->tick(1);
        // The tick before this lets the Pause button and IsPaused follow the stopped player.
        QVERIFY(!pauseShown());
        QVERIFY(playerState().IsPaused);
    }

    void steppingAtTheEndFollowsTheLoopBox_data()
    {
        QTest::addColumn<int>("loop");
        QTest::newRow("ticked: on from 0") << 1;
        QTest::newRow("unticked: ends on the last") << 0;
    }
    void steppingAtTheEndFollowsTheLoopBox()
    {
        QFETCH(int, loop);
        start(QByteArray("StartWindowState=0\nloop=") + QByteArray::number(loop) + "\n");
        openMovie(10);
        enter();
        // Set before Cplay_Click, so that Play starts stepping by Tspeed and not the player's own
        // running.
        playerState().SpeedMode = true;
        fs()->Cpause_Click();
        fsPlayer()->GotoFrame(7);
        // 20 ms instead of the usual 167, so that the 120 ms below hold about six steps: from 7
        // past the end at 9 and on, or to the stop there.
        fs()->timer("Tspeed")->setInterval(20);
        fs()->Cplay_Click();
        // Each frame shown, at the counter's pace.
        QList<int> frames;
        // Looks once a millisecond, much finer than the 20 ms step, and notes a frame when it
        // differs from the last one noted, so no step is missed.
        for (int ms = 0; ms < 120; ++ms) {
            rig->tick(1);
            if (frames.isEmpty() || frames.last() != fsPlayer()->FrameNum())
                frames << fsPlayer()->FrameNum();
        }
        if (loop == 1) {
            // The first five are enough to show the wrap from 9 to 0; how many follow depends on
            // where the 120 ms end.
            QCOMPARE(frames.mid(0, 5), QList<int>({7, 8, 9, 0, 1}));
        } else {
            QCOMPARE(frames, QList<int>({7, 8, 9}));
            QVERIFY(!timerOn("Tspeed"));
            QVERIFY(!pauseShown());
        }
    }

    void counterAndPercentage()
    {
        start();
        openMovie(10);
        enter();
        fs()->Cpause_Click();
        fsPlayer()->GotoFrame(5);
        rig->tick(1);
        QCOMPARE(fs()->label("Now")->text(), QString("5"));
        // Measured against the last frame's number: 5 / 9 is 55.6 %, rounded to 56. Against the
        // count of 10 it would be 50.
        QCOMPARE(fs()->label("LabelPercentage")->text(), QString("56%"));
        QCOMPARE(fs()->Slider1()->value(), 5);
        fs()->Slider1()->setValue(2);
        // No tick may come between setting the value and this call, because the poller writes the
        // current frame into the slider and would put the 5 back.
        fs()->Slider1_Scroll();
        QCOMPARE(fsPlayer()->FrameNum(), 2);
    }

    void goToBox()
    {
        start();
        openMovie(10);
        enter();
        fs()->Cpause_Click();
        rig->tick(1);
        QLineEdit *box = fs()->Tgoto();
        QCOMPARE(box->text(), QString("Goto"));
        // The first click clears the placeholder word. A click on a typed text leaves it alone, as
        // the 12 shows.
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->text(), QString());
        box->setText("12");
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->text(), QString("12"));
        // Return keeps the number within the movie: 12 becomes 9, the last of 10 frames, and
        // -3e12, too large for a 32-bit integer, is still read as a number and becomes 0.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), QString("9"));
        QCOMPARE(fsPlayer()->FrameNum(), 9);
        box->setText("-3e12");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), QString("0"));
        box->setText("abc");
        QTest::keyClick(box, Qt::Key_Return);
        // Text that is no number brings a message and empties the box instead of being limited.
        QCOMPARE(rig->desktop->messages.last().text, messageTexts().Msg3);
        QCOMPARE(box->text(), QString());
    }

    void hotKeysActOncePerPress()
    {
        start();
        openMovie();
        enter();
        const QString a = rig->movie("a.swf", 3), b = rig->movie("b.swf", 4);
        rig->desktop->fileAnswers = {a, b};
        // Forgets the dialogs from before, so that the sizes below count those of the hot key.
        rig->desktop->fileDialogs.clear();
        rig->desktop->keysDown = {Qt::Key_Control, Qt::Key_O, Qt::Key_P};
        // The keys stay down for 50 ms. As b is queued for a second dialog, a repeated opening
        // would show in the path as well.
        rig->tick(50);
        QCOMPARE(rig->desktop->fileDialogs.size(), 1); // held: one dialog; O wins over P
        QCOMPARE(playerState().MoviePath, a);
        QCOMPARE(fs()->label("Total")->text(), QString("2"));
        rig->desktop->keysDown = {Qt::Key_Control};
        // O is up for a few milliseconds, so that the next press counts as a new one.
        rig->tick(5);
        rig->desktop->keysDown = {Qt::Key_Control, Qt::Key_O};
        rig->tick(5);
        QCOMPARE(rig->desktop->fileDialogs.size(), 2);
        QCOMPARE(playerState().MoviePath, b);
    }

    void ctrlPWithoutAMovieShowsOneMessage()
    {
        start();
        enter(); // the welcome movie (none in the test's folder)
        playerState().IsPaused = false;
        playerState().SpeedMode = true; // the poller leaves IsPaused alone
        // Held for 50 ms, and still one message is expected. IsPaused has to be false for this,
        // since the key does nothing in a paused movie, as the next test shows.
        rig->desktop->keysDown = {Qt::Key_Control, Qt::Key_P};
        rig->tick(50);
        QCOMPARE(rig->desktop->messages.size(), 1);
        QCOMPARE(rig->desktop->messages[0].text, messageTexts().Msg1);
    }

    void ctrlPWhilePausedDoesNothing()
    {
        start();
        openMovie();
        enter();
        fs()->Cpause_Click();
        // Lets the poller see the stopped player and set IsPaused before the keys go down.
        rig->tick(1);
        rig->desktop->keysDown = {Qt::Key_Control, Qt::Key_P};
        rig->tick(20);
        QVERIFY(!fsPlayer()->Playing());
        QVERIFY(rig->desktop->messages.isEmpty());
    }

    void loopItemActsOnTheFullScreenElement()
    {
        start();
        openMovie();
        enter();
        rig->main->menuItem("muLoop")->trigger();
        // One trigger turns looping off in the full-screen player and also unticks the box in the
        // hidden main window, so the two agree after the return.
        QVERIFY(!fsPlayer()->Loop());
        QCOMPARE(rig->main->Cloop()->Value(), 0);
    }

    void movieWindowNamesTheWindowThatShowsTheMovie()
    {
        start();
        openMovie();
        QCOMPARE(MovieWindows::showingMovie().player, rig->main->Player1());
        enter();
        // Asked again after the change of window, since the answer holds pointers to the controls
        // of the window showing the movie at that moment.
        const MovieWindow shown = MovieWindows::showingMovie();
        QVERIFY(shown.fullScreen);
        QCOMPARE(shown.player, fsPlayer());
        QCOMPARE(shown.Tspeed, fs()->timer("Tspeed"));
        QCOMPARE(shown.currentFrame, fs()->label("Now"));
        QCOMPARE(shown.lastFrame, fs()->label("Total"));
    }

    // Texts and the picture

    void languageTexts()
    {
        // Has to be written before the start, when the language is read. Forward comes from the
        // [Menu] section, and Stop is left out on purpose of the check below, where the built-in
        // word stands in.
        rig->writeFile("Language/English.ini",
                       "[Windows]\nStay=Bleib\nGoto=Springe\nPlay=Spiel\n[Menu]\nForward=Vor\n");
        start("StartWindowState=0\nLanguage=English\n");
        openMovie();
        enter();
        QCOMPARE(fs()->Tgoto()->text(), QString("Springe"));
        QCOMPARE(fs()->CheckStay()->toolTip(), QString("Bleib"));
        QCOMPARE(fs()->imageButton("Cplay")->toolTip(), QString("Spiel"));
        QCOMPARE(fs()->imageButton("Cforward")->toolTip(), QString("Vor"));
        QCOMPARE(fs()->imageButton("Cstop")->toolTip(), QString("Stop"));
        QVERIFY(fs()->imageButton("Cmenu")->toolTip().isEmpty());
        // Leaving with the untouched word keeps the main box as it was.
        fs()->RestoreButton_Click();
        // The translated word counts as a placeholder too, just as "Goto" does.
        QCOMPARE(rig->main->Tgoto()->text(), QString());
    }

    void picture()
    {
        // Stay=1 keeps the panel from rolling away, and preset 3 puts it at the bottom left, where
        // it covers x 0 to 256 and y 565 to 599. The two panel pixels tested at the end lie inside
        // that area.
        start("StartWindowState=0\nStay=1\nButtons Position=3\n", QSize(800, 600));
        openMovie();
        enter();
        fs()->Cpause_Click();
        rig->tick(1);
        const QImage image = fs()->window()->grab().toImage();
        QCOMPARE(image.size(), QSize(800, 600));
        const QString dump = qEnvironmentVariable("ZEVRA_DUMP");
        if (!dump.isEmpty())
            image.save(dump + "/fullscreen.png");
        // The top bar across the top, the path on white, the movie's stage below.
        QCOMPARE(image.pixelColor(2, 2), QColor(212, 208, 200));
        QCOMPARE(image.pixelColor(400, 300), QColor(Qt::white));
        // The panel at the bottom left: its backing, and the handle in the highlight colour.
        QCOMPARE(image.pixelColor(255, 600 - 3), QColor(49, 106, 197));
        QCOMPARE(image.pixelColor(2, 600 - 2), QColor(236, 233, 216));
    }
};

// Makes the QApplication that the widgets need and runs the private slots as tests; a slot ending
// in _data supplies the rows for the one named like it.
QTEST_MAIN(TestFullscreen)
#include "tst_fullscreen.moc"
