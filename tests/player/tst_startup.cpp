#include "MainWindowRig.h"
#include "StandInForm.h"
#include "platform/Twips.h"
#include "player/ProgramFiles.h"
#include "player/ProgramWindows.h"

#include <QDir>
#include <QFile>

// Start-up, settings and shutdown of the main window, against a temporary program folder.
class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    QString file(const QString &name) const { return rig->file(name); }
    // Reads from the file itself, not from the window. The fallback text "<missing>" tells a key
    // that was not written from one that was written empty.
    QString setValue(const QString &key)
    {
        return PrivateProfile::readString("set", key, "<missing>", 50, file("set.ini"));
    }
    // The rig keeps ownership of the window. The pointer is borrowed and must not be used once the
    // rig is reset or starts a new run.
    Main *startMain()
    {
        rig->start();
        return rig->main.get();
    }

private Q_SLOTS:
    // The rig is created but not started, so that each test can first write set.ini, choose the
    // screens or pretend that another copy runs.
    void init() { rig = std::make_unique<MainWindowRig>(); }
    void cleanup() { rig.reset(); }

    void firstStartTakesTheDefaults()
    {
        auto main = startMain();
        // The casts below give both sides of QCOMPARE one type, since the macro does not compare a
        // qint16 with an int. With no set.ini in the folder, the values here are the built-in
        // defaults.
        const PlayerState &state = playerState();
        QVERIFY(main->Visible());
        QCOMPARE(state.ToolbarShown, qint16(0));
        QCOMPARE(main->Ctop()->Value(), 1);
        QCOMPARE(main->Cloop()->Value(), 1);
        QCOMPARE(state.ButtonStyle, qint16(2));
        QCOMPARE(state.ChromeHeight, qint16(2440));
        QCOMPARE(state.ToolbarAdjust, qint16(810));
        QCOMPARE(state.StartWindowState, qint16(2));
        QCOMPARE(main->WindowState(), 2);
        QCOMPARE(state.ButtonsPosition, qint16(5));
        QCOMPARE(state.StayValue, qint16(1));
        QCOMPARE(state.LanguageName, QString("English"));
        QVERIFY(state.IsPaused);
        QVERIFY(!state.IsPlaying);
        QCOMPARE(state.SpeedPreset, qint16(2));
        QCOMPARE(state.SpeedSeconds, QString("1"));
        QVERIFY(!state.SpeedMode);

        QVERIFY(main->menuItem("muLoop")->isChecked());
        QVERIFY(main->menuItem("muFFCRight_Loop")->isChecked());
        QVERIFY(main->menuItem("muTop")->isChecked());
        QVERIFY(main->menuItem("muFFCRight_Top")->isChecked());
        QVERIFY(main->menuItem("muHigh")->isChecked());
        QVERIFY(!main->menuItem("muMedium")->isChecked());
        QVERIFY(!main->menuItem("muLow")->isChecked());

        QVERIFY(main->Player1());
        QVERIFY(main->Player1()->isVisible());
        // The window must also have asked the desktop to keep it on top. The recorded pair is the
        // window and the wanted state, so the ticked box and the mark are not enough alone.
        QVERIFY(rig->desktop->topRequests.contains(qMakePair(main->window(), true)));
    }

    // Unload=1 means that a run is open and 0 that it ended normally. The first 1 comes with the
    // recorder's timer after a second, not at the start.
    void recorderMarksTheRunEverySecond()
    {
        auto main = startMain();
        const QString unload =
            PrivateProfile::readString("Lastplayed", "Unload", "", 50, file("set.ini"));
        QCOMPARE(unload, QString());
        rig->tick(1000);
        QCOMPARE(PrivateProfile::readInt("Lastplayed", "Unload", 0, file("set.ini")), qint64(1));
        // A normal exit marks it closed.
        main->muExit_Click();
        // The fallback of 5 makes sure that the 0 was read from the file; a missing key would give
        // 5.
        QCOMPARE(PrivateProfile::readInt("Lastplayed", "Unload", 5, file("set.ini")), qint64(0));
    }

    // No StartWindowState is given, so the window starts maximised by default. Its size on screen
    // must not be stored then: 5000 and 8000 come back exactly as they were, not even rounded to
    // whole pixels.
    void normalExitWhileMaximisedKeepsTheNormalSize()
    {
        rig->writeFile("set.ini", "[set]\nheight=5000\nwidth=8000\n");
        auto main = startMain();
        main->Cloop()->setValue(0);
        main->muExit_Click();
        QVERIFY(!main->isLoaded());
        QCOMPARE(setValue("top"), QString("1"));
        QCOMPARE(setValue("loop"), QString("0"));
        QCOMPARE(setValue("StartWindowState"), QString("2"));
        QCOMPARE(setValue("Buttons Position"), QString("5"));
        QCOMPARE(setValue("height"), QString("5000"));
        QCOMPARE(setValue("width"), QString("8000"));
        QCOMPARE(setValue("showorhidetb"), QString("0"));
        QCOMPARE(setValue("Buttons"), QString("2"));
        QCOMPARE(setValue("Language"), QString("English"));
        QVERIFY(QFile::exists(file("positions.ini")));
        QCOMPARE(PrivateProfile::readString("10", "x", "", 50, file("positions.ini")).isEmpty(),
                 false);
    }

    void normalExitInTheNormalStateSavesTheSize()
    {
        // The key is written as Width here and read back as width further down, so names must
        // match without regard to case, and the save must replace the entry and not leave the old
        // one to be found first.
        rig->writeFile("set.ini", "[set]\nStartWindowState=0\nheight=5000\nWidth=8000\n");
        rig->writeFile("positions.ini", "[10]\nx=3000\ny=1500\n");
        auto main = startMain();
        QCOMPARE(main->WindowState(), 0);
        // 3000 and 1500 twips are exactly 200 and 100 pixels, so the place comes back unchanged.
        // The size does not divide evenly: 333 * 15 is 4995 and 533 * 15 is 7995, and these
        // rounded values are what is saved.
        QCOMPARE(main->Left(), 3000);
        QCOMPARE(main->Top(), 1500);
        // Whole pixels: 5000 twips is 333.3 pixels, 8000 is 533.3
        QCOMPARE(main->Height(), 4995);
        QCOMPARE(main->Width(), 7995);
        main->muExit_Click();
        QCOMPARE(setValue("StartWindowState"), QString("0"));
        QCOMPARE(setValue("height"), QString("4995"));
        QCOMPARE(setValue("width"), QString("7995"));
        QCOMPARE(PrivateProfile::readInt("10", "x", 0, file("positions.ini")), qint64(3000));
        QCOMPARE(PrivateProfile::readInt("10", "y", 0, file("positions.ini")), qint64(1500));
    }

    void exitWhileHiddenSavesTheSizeItShowedWith()
    {
        // Hidden behind the full-screen window, say: the size is still the window's own.
        rig->writeFile("set.ini", "[set]\nStartWindowState=0\nheight=5000\nWidth=8000\n");
        auto main = startMain();
        // Waits until the window is really on screen, so that the size read next is the one it
        // shows with. Reading it before Hide() gives the figures that the saved values are held
        // against.
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
        const int height = main->Height();
        const int width = main->Width();
        main->Hide();
        main->muExit_Click();
        QCOMPARE(setValue("StartWindowState"), QString("0"));
        QCOMPARE(setValue("height"), QString::number(height));
        QCOMPARE(setValue("width"), QString::number(width));
    }

    // Changes made in one run must be there in the next one. The inner block keeps the borrowed
    // window pointer from being used after newRun(), and the second start has to apply the values
    // to the box, the marks and the desktop, not just read them.
    void settingsRoundTrip()
    {
        {
            auto main = startMain();
            main->Ctop()->setValue(0);
            main->Cloop()->setValue(0);
            playerState().LanguageName = "Deutsch";
            main->muExit_Click();
        }
        rig->newRun();
        auto main = startMain();
        QCOMPARE(main->Ctop()->Value(), 0);
        QCOMPARE(main->Cloop()->Value(), 0);
        QVERIFY(!main->menuItem("muLoop")->isChecked());
        QVERIFY(!main->menuItem("muTop")->isChecked());
        QCOMPARE(playerState().LanguageName, QString("Deutsch"));
        QVERIFY(rig->desktop->topRequests.contains(qMakePair(main->window(), false)));
    }

    // Keys missing from a row show their defaults, 2 for Buttons and 1 for top and Stay. Numbers
    // are limited to 16 bits and not cut off: 99999 becomes 32767 and -70000 becomes -32768.
    // Stay=40000 is no value its box can show, so it falls back to 1.
    void handEditedSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("toolbar");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("stay");

        QTest::newRow("capitals") << QByteArray("[SET]\nSHOWORHIDETB=1\nBUTTONS=3\nTOP=0\nSTAY=0\n")
                                  << 1 << 3 << 0 << 0;
        QTest::newRow("beyond 16 bits is clamped")
            << QByteArray("[set]\nShoworHidetb=99999\nButtons=-70000\ntop=123456\nStay=40000\n")
            << 32767 << -32768 << 32767 << 1; // a Stay the box cannot show reads as the default
        QTest::newRow("text reads as 0")
            << QByteArray("[set]\nShoworHidetb=yes\nButtons=x\n") << 0 << 0 << 1 << 1;
        QTest::newRow("third state reaches the box")
            << QByteArray("[set]\ntop=2\n") << 0 << 2 << 2 << 1;
    }

    void handEditedSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, toolbar);
        QFETCH(int, buttons);
        QFETCH(int, top);
        QFETCH(int, stay);
        rig->writeFile("set.ini", ini);
        auto main = startMain();
        QCOMPARE(int(playerState().ToolbarShown), toolbar);
        QCOMPARE(int(playerState().ButtonStyle), buttons);
        QCOMPARE(main->Ctop()->Value(), top);
        QCOMPARE(int(playerState().StayValue), stay);
        // Values that nothing uses as they stand go back to the file unchanged.
        main->muExit_Click();
        QCOMPARE(setValue("showorhidetb").toInt(), toolbar);
        QCOMPARE(setValue("Buttons").toInt(), buttons);
        QCOMPARE(setValue("top").toInt(), top);
    }

    // Two different rules meet here. A positive size that is too small is raised to the minimum,
    // 6705 by 3000 twips, or 447 by 200 pixels. Zero or less counts as no size at all and gives
    // the default, 7005 by 6705 twips, or 467 by 447 pixels.
    void sizesAreRaisedToTheMinimum_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("too small")
            << QByteArray("[set]\nStartWindowState=0\nheight=100\nwidth=100\n") << 6705 << 3000;
        QTest::newRow("zero and negative")
            << QByteArray("[set]\nStartWindowState=0\nheight=0\nwidth=-5\n") << 7005 << 6705;
    }

    void sizesAreRaisedToTheMinimum()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, width);
        QFETCH(int, height);
        rig->writeFile("set.ini", ini);
        auto main = startMain();
        QCOMPARE(main->Width(), width);
        QCOMPARE(main->Height(), height);
    }

    void damagedSizeAndPlaceStayOnScreen_data()
    {
        QTest::addColumn<QByteArray>("sizes");
        QTest::addColumn<QByteArray>("place");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected"); // pixels
        const QList<QRect> one {{0, 0, 1280, 984}}; // a task bar below
        const QList<QRect> two {{0, 0, 1280, 984}, {1280, -200, 1920, 1080}};
        // 7000 twips are 466.7 pixels, rounded to 467; 6705 are exactly 447. Every row that uses
        // this size expects it unchanged, so those rows test the place alone.
        const QByteArray normal = "height=6705\nwidth=7000\n"; // 447 x 467 pixels
        QTest::newRow("a million twips each way")
            << QByteArray("height=1000000\nwidth=1000000\n") << QByteArray("x=3000\ny=1500\n")
            << one << QRect(0, 0, 1280, 984);
        // 30000 twips are 2000 pixels, more than the screen, so the width is cut to 1280 and the
        // left edge has to go to 0. Height and top fit and stay.
        QTest::newRow("too wide") << QByteArray("height=6705\nwidth=30000\n")
                                  << QByteArray("x=3000\ny=1500\n") << one
                                  << QRect(0, 100, 1280, 447);
        // Each direction is corrected by itself: the right edge is brought to the screen's edge,
        // 1280 - 467 = 813, and the top to 0.
        QTest::newRow("far right and above")
            << normal << QByteArray("x=10000000\ny=-10000000\n") << one << QRect(813, 0, 467, 447);
        QTest::newRow("left of the screen")
            << normal << QByteArray("x=-1000000\ny=3000\n") << one << QRect(0, 200, 467, 447);
        // The top at 14700 / 15 = 980 would leave 4 pixels above the edge at 984, too little to
        // take hold of, so the window is lifted whole to 984 - 447 = 537. In the next row the top
        // is at 960, 24 pixels show, and the place is kept although most of the window lies
        // outside.
        QTest::newRow("title bar under the task bar")
            << normal << QByteArray("x=3000\ny=14700\n") << one << QRect(200, 537, 467, 447);
        QTest::newRow("title bar just on screen")
            << normal << QByteArray("x=-4500\ny=14400\n") << one << QRect(-300, 960, 467, 447);
        QTest::newRow("on the second screen")
            << normal << QByteArray("x=30000\ny=-1500\n") << two << QRect(2000, -100, 467, 447);
        // The window reaches from 1000 to 1467, so 187 pixels of its title bar lie on the second
        // screen, which begins at 1280 and goes up to -200. That is enough to leave it where it
        // is.
        QTest::newRow("title bar partly on the second screen")
            << normal << QByteArray("x=15000\ny=-2700\n") << two << QRect(1000, -180, 467, 447);
        // At 1000, -300 the title bar is above both screens. The window covers 187 x 347 pixels of
        // the second screen and 280 x 147 of the first, so it moves to the second one's corner and
        // not to the nearer edge of the first.
        QTest::newRow("above both screens, mostly by the second")
            << normal << QByteArray("x=15000\ny=-4500\n") << two << QRect(1280, -200, 467, 447);
    }

    void damagedSizeAndPlaceStayOnScreen()
    {
        QFETCH(QByteArray, sizes);
        QFETCH(QByteArray, place);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        rig->desktop->screenAreas = screens;
        rig->writeFile("set.ini", "[set]\nStartWindowState=0\n" + sizes);
        rig->writeFile("positions.ini", "[10]\n" + place);
        auto main = startMain();
        QCOMPARE(main->WindowState(), 0);
        // Compared in pixels, so that a wrong side shows up in one rectangle. After the exit the
        // corrected values must be in the files, for example 813 * 15 = 12195 for x, so that the
        // damaged ones do not return at the next start.
        const QRect placed(Twips::toPixels(main->Left()), Twips::toPixels(main->Top()),
                           Twips::toPixels(main->Width()), Twips::toPixels(main->Height()));
        QCOMPARE(placed, expected);
        // What the window shows with is what is saved.
        main->muExit_Click();
        QCOMPARE(setValue("width").toInt(), Twips::fromPixels(expected.width()));
        QCOMPARE(setValue("height").toInt(), Twips::fromPixels(expected.height()));
        QCOMPARE(PrivateProfile::readInt("10", "x", 0, file("positions.ini")),
                 qint64(Twips::fromPixels(expected.left())));
        QCOMPARE(PrivateProfile::readInt("10", "y", 0, file("positions.ini")),
                 qint64(Twips::fromPixels(expected.top())));
    }

    // The same correction holds for the dialogs, which keep their places in numbered sections of
    // positions.ini, this one in section 9.
    void dialogStoredOffTheScreenComesBack()
    {
        rig->writeFile("positions.ini", "[9]\nx=-10000000\ny=99999999\n");
        startMain();
        Form *speed = ProgramWindows::find("FormSpeed");
        QVERIFY(speed);
        const QRect placed(Twips::toPixels(speed->Left()), Twips::toPixels(speed->Top()),
                           Twips::toPixels(speed->Width()), Twips::toPixels(speed->Height()));
        QCOMPARE(placed.left(), 0);
        // QRect::bottom() is top + height - 1, so 1023 means that the lower edge touches the end
        // of a screen 1024 pixels high.
        QCOMPARE(placed.bottom(), 1023); // whole, at the foot of the screen
    }

    // The second copy leaves its movie path in running.dat for the first copy and ends without
    // showing a window. It must not create set.ini either, since that file holds the settings and
    // the open-run record of the copy that goes on running.
    void secondCopyHandsOverAndEnds()
    {
        rig->desktop->otherCopyRunning = true;
        rig->desktop->commandLineText = "\"/movies/a b.swf\"";
        auto main = startMain();
        QVERIFY(main->endedAtOnce());
        QCOMPARE(rig->desktop->endCount, 1);
        QVERIFY(!main->isLoaded() || !main->window()->isVisible());
        QCOMPARE(PrivateProfile::readString("running", "path", "", 1000, file("running.dat")),
                 QString("/movies/a b.swf"));
        QVERIFY(QFile(file("running.dat")).open(QIODevice::ReadOnly));
        QFile raw(file("running.dat"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The quotes are kept in the file, while reading the value through PrivateProfile takes
        // off the surrounding pair. That is why the same path is expected without quotes above and
        // with them here.
        QVERIFY(raw.readAll().contains("path=\"/movies/a b.swf\""));
        QVERIFY(!QFile::exists(file("set.ini")));
    }

    // With nothing to hand over the copy still ends, but leaves no running.dat, which the other
    // copy could take for a request to open something.
    void secondCopyWithoutCommandLineWritesNothing()
    {
        rig->desktop->otherCopyRunning = true;
        rig->start();
        QCOMPARE(rig->desktop->endCount, 1);
        QVERIFY(!QFile::exists(file("running.dat")));
    }

    // An open record from the run before must not stop the start, and the recorder keeps it at 1
    // for the present run.
    void startAfterAKilledRunFindsTheOpenRecord()
    {
        rig->writeFile("set.ini", "[Lastplayed]\nUnload=1\n");
        auto main = startMain();
        QVERIFY(main->Visible());
        rig->tick(1000);
        QCOMPARE(PrivateProfile::readInt("Lastplayed", "Unload", 0, file("set.ini")), qint64(1));
    }

    // Just the value 1 brings the window up. A missing record, here an empty row for which no file
    // is written, and an unknown value such as 2 count as a normal end.
    void startAfterAKilledRunShowsTheRecoveryWindow_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("shown");
        QTest::newRow("killed run") << QByteArray("[Lastplayed]\nUnload=1\n") << true;
        QTest::newRow("normal exit") << QByteArray("[Lastplayed]\nUnload=0\n") << false;
        QTest::newRow("first start") << QByteArray() << false;
        QTest::newRow("other value") << QByteArray("[Lastplayed]\nUnload=2\n") << false;
    }

    void startAfterAKilledRunShowsTheRecoveryWindow()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, shown);
        if (!record.isEmpty())
            rig->writeFile("set.ini", record);
        // Created before the start, so that the start finds a window under this name and loads it.
        StandInForm recovery("FormLastPlayed");
        auto main = startMain();
        QCOMPARE(recovery.Visible(), shown);
        QCOMPARE(recovery.loads, 1); // loaded at every start, hidden when not shown
        QVERIFY(main->Visible());
    }

    // Shutdown unloads the windows in a fixed order of its own, and before anything is saved. They
    // are created in reverse, so a shutdown that simply followed the order of creation would give
    // the list backwards.
    void shutdownUnloadsEveryWindowInItsOrderBeforeSaving()
    {
        const QStringList order {"FormFullscreen", "FormSpeed",         "FormOpen_URL",
                                 "FormAbout",      "FormManualControl", "FormLanguage",
                                 "FormLastPlayed", "FormPercentLoaded", "FormPercentLoaded2",
                                 "FormTimeOut"};
        std::vector<std::unique_ptr<StandInForm>> windows;
        // The index has to be signed: the loop ends when it reaches -1, which an unsigned type
        // cannot hold.
        for (qsizetype i = order.size() - 1; i >= 0; --i) // created in another order
            windows.push_back(std::make_unique<StandInForm>(order[i]));
        QStringList unloaded;
        auto main = startMain();
        for (const auto &window : windows)
            window->Load();
        for (const auto &window : windows) {
            // The window's name is copied into the lambda, while the list is taken by reference. A
            // failed QCOMPARE leaves the lambda early, so that name is then missing from the list
            // and the comparison of the order fails too. No tick may run before the exit, as the
            // recorder would write its mark and the 7 would no longer stand for a missing key.
            connect(window.get(), &Form::unloaded, this, [&, name = window->name()] {
                // Before the settings and the closed mark are written.
                QCOMPARE(setValue("top"), QString("<missing>"));
                QCOMPARE(PrivateProfile::readInt("Lastplayed", "Unload", 7, file("set.ini")),
                         qint64(7));
                unloaded << name;
            });
        }
        main->muExit_Click();
        QCOMPARE(unloaded, order);
        for (const auto &window : windows) {
            QVERIFY(!window->isLoaded());
            QVERIFY(!window->Visible()); // and none comes back after
            // Asked again after Visible(), because reading a property must not load a window that
            // has been unloaded.
            QVERIFY(!window->isLoaded());
        }
        QCOMPARE(setValue("top"), QString("1"));
        QCOMPARE(PrivateProfile::readInt("Lastplayed", "Unload", 7, file("set.ini")), qint64(0));
    }

    // The folder is changed before the start, so that no file can be read or written in the whole
    // run. The 3000 ticks let the recorder try three times; neither that nor the save at exit may
    // stop the program or create the folder.
    void unwritableFolderStillRuns()
    {
        rig->desktop->folder = rig->desktop->folder + "/missing/folder";
        auto main = startMain();
        QVERIFY(main->Visible());
        rig->tick(3000);
        main->muExit_Click();
        QVERIFY(!main->isLoaded());
        QVERIFY(!QDir(rig->desktop->folder).exists());
    }

    // The main window follows the same rule as the others: once it is unloaded, asking whether it
    // is visible answers no and does not load it again.
    void noWindowComesBackAfterShutdown()
    {
        auto main = startMain();
        main->muExit_Click();
        QVERIFY(!main->isLoaded());
        QVERIFY(!main->Visible());
        QVERIFY(!main->isLoaded());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
