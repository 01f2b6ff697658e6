/*
 * Drives the main window's address loading through its dialogs, menu items and player, while an
 * HTTP server in the same process decides how much of the answer goes out and when. The rig and
 * the server are built anew before a test and dropped after it, so no state passes from one test
 * to the next. A test registers its answer under a path, opens the address, waits for the request
 * to reach the server, and then moves virtual time on. Network events and virtual time advance
 * separately, so a wait for bytes and a wait for a timer are different calls. Results are read
 * from what the user would see, namely labels, captions, menu items and windows, and from the
 * player and its state.
 */
#include "LocalHttpServer.h"
#include "MainWindowRig.h"
#include "controls/XpCmdButton.h"
#include "player/ProgramWindows.h"
#include "windows/FormOpen_URL.h"
#include "windows/FormPercentLoaded.h"
#include "windows/FormPercentLoaded2.h"
#include "windows/FormTimeOut.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <functional>

// The failure test has a data column of this type, and QTest::addColumn and QFETCH need the type
// known to Qt's meta-type system.
Q_DECLARE_METATYPE(LocalHttpServer::Answer)

// Loading an address into the main window, against a server the test starts on 127.0.0.1:
// the progress window and its values, completion, Stop, the time-out with Try again, failures,
// and a second load during a load. Time is virtual; only the bytes travel in real time.
class TestLoadAddress : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;
    std::unique_ptr<LocalHttpServer> server;

    // The windows are looked up by name on each call instead of being kept in a member, because
    // init() builds a new rig for the next test and a kept reference would belong to the old one.
    FormOpen_URL &dialog() { return *ProgramWindows::get<FormOpen_URL>("FormOpen_URL"); }
    FormPercentLoaded &monitor()
    {
        return *ProgramWindows::get<FormPercentLoaded>("FormPercentLoaded");
    }
    FormPercentLoaded2 &progress()
    {
        return *ProgramWindows::get<FormPercentLoaded2>("FormPercentLoaded2");
    }
    FormTimeOut &timeOut() { return *ProgramWindows::get<FormTimeOut>("FormTimeOut"); }
    // Shown now, without bringing a window into being (the layout step makes them, hidden).
    static bool onScreen(Form &form) { return form.isLoaded() && form.window()->isVisible(); }
    // Gives the text as displayed, unit included. A test that wants the number has to cut the unit
    // off or use a label that holds digits alone, since toInt() gives 0 for other text.
    QString shownValue(const QString &label) { return progress().label(label)->text(); }
    QAction *item(const QString &name) { return rig->main->menuItem(name); }

    // Opens the address as a user does: File, Open URL, type it, OK.
    void openByDialog(const QString &address)
    {
        item("muOpen_URL")->trigger();
        dialog().Address()->setEditText(address);
        rig->click(dialog().button("ok"));
    }
    // Lets virtual time run in 1 ms steps while the bytes arrive, until `done` holds.
    bool runUntil(const std::function<bool()> &done, int realMs = 5000)
    {
        // Measures real time, as a guard against waiting for ever. How much virtual time passes in
        // here depends on the number of passes, so callers can't count on an exact figure
        // afterwards.
        QElapsedTimer clock;
        clock.start();
        // The condition is tested first: if it already holds, the function returns true without
        // moving virtual time at all.
        while (!done()) {
            if (clock.elapsed() > realMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            rig->tick(1);
        }
        return true;
    }
    void waitForRequest(const QString &path, int count = 1)
    {
        // Spins the real event loop but doesn't tick, so the load's second counter stands still
        // while the request travels. The count is the total for this path, so a repeated load
        // waits for 2.
        QTRY_COMPARE(server->requests(path), count);
    }
    LocalHttpServer::Answer movieAnswer(int frames, qint64 atOnce = -1)
    {
        // With the default of -1 the movie arrives without further calls. With 0 the body is held
        // until release(), and a small positive number lets out that many bytes and leaves the
        // load unfinished.
        LocalHttpServer::Answer answer;
        answer.body = SwfBuilder::squareMovie(frames, 12).bytes();
        answer.sentAtOnce = atOnce;
        return answer;
    }
    void saveShot(QWidget *window, const QString &name)
    {
        // Without the environment variable, or with an empty one, no picture is written and the
        // test runs the same.
        if (const QString folder = qEnvironmentVariable("ZEVRA_DUMP"); !folder.isEmpty())
            window->grab().save(folder + "/" + name);
    }

private Q_SLOTS:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    void init()
    {
        rig = std::make_unique<MainWindowRig>();
        server = std::make_unique<LocalHttpServer>();
        // The setting has to be on disk before start(), so that the window comes up with it.
        rig->writeSettings("ShoworHidetb=1\n");
        rig->start();
    }
    void cleanup()
    {
        // The rig goes first: a load still running in it then ends while its server exists.
        rig.reset();
        server.reset();
    }

    void wholeMovieCompletes()
    {
        server->serve("/whole.swf", movieAnswer(10));
        const QString address = server->url("/whole.swf");
        openByDialog(address);
        QVERIFY(!dialog().isLoaded());
        QVERIFY(progress().Visible());
        // The path is set as soon as OK is clicked, before the movie has been waited for.
        QCOMPARE(playerState().MoviePath, address);
        rig->tick(1);
        // So small a movie may or may not have finished by now. The comparison holds in both
        // cases: either the progress window is up and full screen is disabled, or the window is
        // gone and full screen is enabled.
        QVERIFY(onScreen(progress()) == !item("muFull_screen")->isEnabled());
        QVERIFY(runUntil([&] { return !onScreen(progress()); }));
        QCOMPARE(rig->main->Caption(), "Zevra " + address);
        QCOMPARE(rig->recoveryUnload(), QString("1"));
        // Once loading is complete this caption shows the last frame counted from zero, so ten
        // frames give 9, while the slider's maximum is the full 10.
        QCOMPARE(rig->caption("total2"), QString("9"));
        QCOMPARE(rig->main->Slider1()->maximum(), 10);
        QVERIFY(item("muFull_screen")->isEnabled());
        QVERIFY(rig->shown("Fullscreen"));
        QVERIFY(!item("muPercentage")->isVisible());
        QVERIFY(rig->player()->Playing()); // not paused: it plays
        QVERIFY(rig->desktop->messages.isEmpty());
        // The address joined the history when the dialog closed.
        QCOMPARE(PrivateProfile::readString("URL", "0", "", 500, rig->file("URL.ini")), address);
    }

    void slowLoadShowsItsProgress()
    {
        // Four hundred bytes at a time; the movie plays as it comes.
        LocalHttpServer::Answer answer;
        SwfBuilder builder(10, QSize(550, 400), 12);
        builder.setBackground(Qt::white);
        for (int i = 0; i < 60; ++i) {
            // Each frame brings a shape of its own, so the body grows evenly and half the bytes
            // hold a good share of the frames. The hue runs from 0 to 354, within the 359 that
            // fromHsv() allows. Squares fill ten columns and six rows: i = 23 gives column 3 and,
            // by integer division, row 2, so an offset of 1200, 800.
            builder.defineShapeRect(quint16(i + 1), QRectF(0, 0, 400, 400),
                                    QColor::fromHsv(i * 6, 200, 230));
            builder.placeObject2(quint16(i + 1), quint16(i + 1),
                                 QTransform::fromTranslate(400.0 * (i % 10), 400.0 * (i / 10)));
            builder.showFrame();
        }
        answer.body = builder.bytes();
        answer.sentAtOnce = 0;
        server->serve("/slow.swf", answer);
        const QString address = server->url("/slow.swf");
        openByDialog(address);
        waitForRequest("/slow.swf");
        // Half the body keeps the load standing between 1 and 99 percent, so the values below can
        // be compared with each other without changing in between.
        server->release(answer.body.size() / 2);
        QVERIFY(runUntil([&] { return rig->player()->FrameLoaded(10); }));
        // The elapsed label must read 3 further down, so the 1 ms steps of the waits before and
        // after this tick have to add up to less than another second.
        rig->tick(3000);
        // The player has the frames before the label tells of them, so the label is waited for
        // separately. Reaching 10 also keeps the multiple-of-five check below from passing on a
        // mere 0.
        QVERIFY(runUntil([&] { return shownValue("LabelLoadedframes2").toInt() >= 10; }));
        const int p = rig->player()->PercentLoaded();
        QVERIFY2(p >= 1 && p < 100, qPrintable(QString::number(p)));
        QCOMPARE(shownValue("LabelPercentage2"), QString::number(p) + "%");
        QCOMPARE(progress().ProgressBar1()->value(), p);
        QCOMPARE(shownValue("LabelElapsed2"), QString("3 second(s)"));
        QVERIFY(shownValue("LabelLeft2").endsWith(" second(s)"));
        QVERIFY(shownValue("LabelSpeed2").endsWith(" frame(s)/second"));
        QCOMPARE(shownValue("LabelLoadedframes2").toInt() % 5, 0);
        QCOMPARE(progress().TextAddress()->text(), address);
        QCOMPARE(progress().Caption(), QString("Loading... [%1%]  %2").arg(p).arg(address));
        // During the load the main window shows the number of frames loaded so far; the last
        // frame's number, 59 for sixty frames, takes its place on completion.
        QCOMPARE(rig->caption("total2"), shownValue("LabelLoadedframes2"));
        QCOMPARE(item("muPercentage")->text(), "Loading..." + shownValue("LabelPercentage2"));
        QVERIFY(item("muPercentage")->isVisible());
        QVERIFY(!item("muFull_screen")->isEnabled());
        QVERIFY(!rig->shown("Fullscreen"));
        QVERIFY(rig->player()->FrameNum() > 0); // what arrived plays
        saveShot(progress().window(), "progress-slow.png");
        saveShot(rig->main->window(), "main-slow.png");

        server->release(answer.body.size());
        QVERIFY(runUntil([&] { return !onScreen(progress()); }));
        QCOMPARE(rig->caption("total2"), QString("59"));
        QCOMPARE(rig->main->Caption(), "Zevra " + address);
    }

    void remainingTimeAndSpeed()
    {
        // A quarter of the bytes after ten seconds: thirty more to go.
        LocalHttpServer::Answer answer = movieAnswer(200, 0);
        server->serve("/quarter.swf", answer);
        // Calls the dialog's loading method directly, without the menu, the edit field or the OK
        // button.
        dialog().URL_Open(server->url("/quarter.swf"));
        waitForRequest("/quarter.swf");
        const qint64 size = answer.body.size();
        server->release(size / 4);
        // A quarter of the size is cut to whole bytes and the percentage is a whole number, so 24
        // is accepted as well as 25.
        QVERIFY(runUntil([&] { return rig->player()->PercentLoaded() >= 24; }));
        QTest::qWait(50); // every byte let out has come
        const int p = rig->player()->PercentLoaded();
        // Stops at the first step where the monitor counts ten seconds. That takes thousands of 1
        // ms passes, which must fit into the 5 real seconds runUntil() allows.
        QVERIFY(runUntil([&] { return monitor().TimeElapsed == 10; }));
        // The estimate below is worked out from p, so p must not have moved while the ten seconds
        // ran.
        QCOMPARE(rig->player()->PercentLoaded(), p);
        rig->tick(1); // the progress window copies what the monitor worked out
        // Time so far scaled up to 100 percent, less the time already spent. At 25 percent this is
        // 10 / 25 * 100 - 10 = 30; at 24 percent it is 31.67, shown as 32.
        const double left = 10.0 / p * 100 - 10;
        QCOMPARE(shownValue("LabelLeft2"), QString::number(qRound(left)) + " second(s)");
        const int frames = shownValue("LabelLoadedframes2").toInt();
        // The speed rounds halves to the even number, unlike qRound() above. The frame count moves
        // in fives, so halves do occur: 45 frames in 10 seconds are 4.5 and show as 4, where
        // qRound() would give 5.
        QCOMPARE(shownValue("LabelSpeed2"),
                 QString::number(int(std::nearbyint(frames / 10.0))) + " frame(s)/second");
    }

    void silentServerTimesOut()
    {
        LocalHttpServer::Answer silent;
        silent.silent = true;
        server->serve("/silent.swf", silent);
        const QString address = server->url("/silent.swf");
        openByDialog(address);
        waitForRequest("/silent.swf");
        // One second short of the limit nothing may happen yet; the next 1000 ms bring the
        // time-out. Together the two ticks pin it to the thirtieth second.
        rig->tick(29000);
        QVERIFY(progress().Visible());
        QVERIFY(!onScreen(timeOut()));
        rig->tick(1000);
        QVERIFY(timeOut().Visible());
        QCOMPARE(timeOut().TextAddress()->text(), address);
        QVERIFY(timeOut().Text1()->toPlainText().startsWith(
            "Zevra has tried to download the SWF movie for 30 \nseconds, but it was failed."));
        QVERIFY(!onScreen(progress()));
        QVERIFY(!onScreen(monitor()));
        QVERIFY(!item("muPercentage")->isVisible());
        // A time-out keeps the address, which Try again needs, whereas Stop and a failed load
        // empty it.
        QCOMPARE(playerState().MoviePath, address);
        // As after Stop, full screen is offered again.
        QVERIFY(item("muFull_screen")->isEnabled());
        QVERIFY(rig->shown("Fullscreen"));
        saveShot(timeOut().window(), "time-out.png");

        // Try again: the same address from the start, its 30 seconds afresh.
        rig->click(timeOut().button("Ctryagain"));
        QVERIFY(!onScreen(timeOut()));
        waitForRequest("/silent.swf", 2);
        // Both counters must be back at zero before virtual time moves again; seconds left over
        // from the first attempt would bring the second time-out early.
        QCOMPARE(monitor().TimeElapsed, 0);
        QCOMPARE(monitor().LoadedFrames, 0);
        QVERIFY(progress().Visible());
        rig->tick(29000);
        QVERIFY(!onScreen(timeOut()));
        rig->tick(1000);
        QVERIFY(timeOut().Visible());
        rig->click(timeOut().button("Ccancel"));
        QVERIFY(!onScreen(timeOut()));
    }

    void stalledAfterOnePercentNeverTimesOut()
    {
        LocalHttpServer::Answer answer = movieAnswer(50, 0);
        server->serve("/stalled.swf", answer);
        openByDialog(server->url("/stalled.swf"));
        waitForRequest("/stalled.swf");
        // Forty bytes have to make up at least 1 percent, so the movie must stay below about 4000
        // bytes for the wait that follows to succeed.
        server->release(40);
        QVERIFY(runUntil([&] { return rig->player()->PercentLoaded() >= 1; }));
        // Four times the 30 seconds after which a silent server is given up.
        rig->tick(120000);
        QVERIFY(!onScreen(timeOut()));
        QVERIFY(progress().Visible());
        // The first word of the label is the number, as in "120 second(s)", and it must agree with
        // the monitor's own count.
        QCOMPARE(shownValue("LabelElapsed2").section(' ', 0, 0).toInt(), monitor().TimeElapsed);
        // Not an exact 120, because the wait for the first percent has already used some virtual
        // time.
        QVERIFY(monitor().TimeElapsed >= 120);
    }

    void failedLoadShowsMessage2_data()
    {
        QTest::addColumn<LocalHttpServer::Answer>("answer");
        LocalHttpServer::Answer missing; // not served: the server answers 404
        // Status 0 is a mark for the test function, which then registers no answer for the path.
        missing.status = 0;
        QTest::newRow("404") << missing;
        LocalHttpServer::Answer html;
        html.contentType = "text/html";
        html.body = "<!DOCTYPE html><html><body>Here is no movie</body></html>";
        QTest::newRow("HTML") << html;
        LocalHttpServer::Answer huge;
        // The body begins as a real movie does, so unlike the HTML row it gives no cause for
        // refusal by its first bytes; the declared length is what stands out.
        huge.body = SwfBuilder::squareMovie(3).bytes().left(30);
        // 2 to the power of 40 is 1,099,511,627,776 bytes. The cast comes before the shift because
        // the result doesn't fit a 32-bit int.
        huge.declaredLength = qint64(1) << 40;
        huge.sentAtOnce = 30;
        QTest::newRow("over the cap") << huge;
    }
    void failedLoadShowsMessage2()
    {
        QFETCH(LocalHttpServer::Answer, answer);
        if (answer.status != 0)
            server->serve("/bad.swf", answer);
        openByDialog(server->url("/bad.swf"));
        // The failure is known only after the answer has travelled, so the message is waited for,
        // and then counted to be sure that it came once.
        QVERIFY(runUntil([&] { return !rig->desktop->messages.isEmpty(); }));
        QCOMPARE(rig->desktop->messages.size(), 1);
        QCOMPARE(rig->desktop->messages[0].text, messageTexts().Msg2);
        QCOMPARE(rig->desktop->messages[0].style, int(MsgBox::Exclamation));
        QCOMPARE(rig->desktop->messages[0].title, QString("Zevra error"));
        QCOMPARE(playerState().MoviePath, QString());
        QVERIFY(!onScreen(progress()));
        QVERIFY(!item("muPercentage")->isVisible());
        QVERIFY(item("muFull_screen")->isEnabled());
        // The window is usable: a good movie opens next.
        rig->openByMenu(rig->movie("good.swf", 5));
        QCOMPARE(rig->player()->TotalFrames(), 5);
    }

    void stopClosesTheMovie()
    {
        // Sixty bytes go out and the rest is held back, so the movie can't complete before Stop is
        // clicked.
        LocalHttpServer::Answer answer = movieAnswer(40, 60);
        server->serve("/stop.swf", answer);
        openByDialog(server->url("/stop.swf"));
        waitForRequest("/stop.swf");
        QVERIFY(runUntil([&] { return rig->player()->PercentLoaded() >= 1; }));
        rig->tick(200);
        rig->click(progress().Stop());
        QVERIFY(!onScreen(progress()));
        QVERIFY(!onScreen(monitor()));
        QCOMPARE(rig->main->Caption(), QString("Zevra"));
        QCOMPARE(playerState().MoviePath, QString());
        QVERIFY(item("muFull_screen")->isEnabled());
        QVERIFY(rig->shown("Fullscreen"));
        QVERIFY(!item("muPercentage")->isVisible());
        // After Stop the player isn't left empty but holds the movie from the language folder.
        QCOMPARE(rig->player()->Movie(), rig->file("Language/English.swf"));
        QTRY_COMPARE(server->abandoned(), 1); // the fetch ended with its element
        // Twice the time-out period, to show that the stopped load no longer counts towards one.
        rig->tick(60000);
        QVERIFY(!onScreen(timeOut()));
    }

    void secondLoadDuringALoad()
    {
        server->serve("/first.swf", movieAnswer(40, 50));
        server->serve("/second.swf", movieAnswer(7));
        openByDialog(server->url("/first.swf"));
        waitForRequest("/first.swf");
        rig->tick(5000);
        QCOMPARE(monitor().TimeElapsed, 5);
        openByDialog(server->url("/second.swf"));
        // The second load starts its own count at once, and the five seconds of the first don't
        // carry over.
        QCOMPARE(monitor().TimeElapsed, 0);
        QTRY_COMPARE(server->abandoned(), 1);
        QVERIFY(runUntil([&] { return !onScreen(progress()); }));
        QCOMPARE(rig->main->Caption(), "Zevra " + server->url("/second.swf"));
        // 6 is the last frame of the seven-frame movie counted from zero, so the figures come from
        // the second load and not from the forty-frame first.
        QCOMPARE(rig->caption("total2"), QString("6"));
        // The same address again from the dialog is not loaded again.
        const int requests = server->requests("/second.swf");
        openByDialog(server->url("/second.swf"));
        // This address is loaded and playing, so OK leaves it alone. After a time-out the same
        // step does start a new load, as timedOutAddressOpensAgainFromTheDialog() checks.
        QVERIFY(!progress().Visible());
        QCOMPARE(server->requests("/second.swf"), requests);
    }

    void progressWindowClosedByItsBoxComesBackFromTheMenu()
    {
        server->serve("/held.swf", movieAnswer(40, 0));
        openByDialog(server->url("/held.swf"));
        waitForRequest("/held.swf");
        progress().window()->close();
        QVERIFY(!onScreen(progress()));
        // Closing the progress window isn't Stop: the monitor stays loaded, and the load goes on
        // without a visible window.
        QVERIFY(monitor().isLoaded());
        // The menu item needs some virtual time to appear after the load has begun.
        rig->tick(200);
        QVERIFY(item("muPercentage")->isVisible());
        item("muPercentage")->trigger();
        QVERIFY(progress().Visible());
        QCOMPARE(progress().TextAddress()->text(), server->url("/held.swf"));
    }

    void loadingWhileFullScreenLeavesItFirst()
    {
        server->serve("/full.swf", movieAnswer(8));
        rig->openByMenu(rig->movie("local.swf", 20));
        rig->main->Fullscreen_Click();
        Form *fullScreen = ProgramWindows::find("FormFullscreen");
        // find() may give a null pointer, so it is tested before onScreen() takes the reference.
        QVERIFY(fullScreen && onScreen(*fullScreen));
        dialog().URL_Open(server->url("/full.swf"));
        // The check reuses the pointer found earlier. onScreen() asks isLoaded() first and doesn't
        // touch the window of an unloaded form.
        QVERIFY(!onScreen(*fullScreen));
        QVERIFY(rig->main->Visible());
        QVERIFY(onScreen(progress()));
        QVERIFY(runUntil([&] { return !onScreen(progress()); }));
        QCOMPARE(rig->main->Caption(), "Zevra " + server->url("/full.swf"));
        // Eight frames tell the loaded movie from the local one, which has twenty.
        QCOMPARE(rig->player()->TotalFrames(), 8);
    }

    void timedOutAddressOpensAgainFromTheDialog()
    {
        LocalHttpServer::Answer silent;
        silent.silent = true;
        server->serve("/again.swf", silent);
        openByDialog(server->url("/again.swf"));
        waitForRequest("/again.swf");
        rig->tick(30000);
        QVERIFY(onScreen(timeOut()));
        rig->click(timeOut().button("Ccancel"));
        // MoviePath still holds the address, yet asking for it again loads it again.
        openByDialog(server->url("/again.swf"));
        // A count of 2 proves that a new request went out, rather than the old window merely being
        // shown again.
        waitForRequest("/again.swf", 2);
        QVERIFY(onScreen(progress()));
    }

    void exitDuringALoadEndsTheFetch()
    {
        server->serve("/exit.swf", movieAnswer(40, 50));
        openByDialog(server->url("/exit.swf"));
        waitForRequest("/exit.swf");
        rig->tick(100);
        rig->main->muExit_Click();
        rig->endMain();
        QTRY_COMPARE(server->abandoned(), 1);
        // The address enters the history when the dialog closes, so it is there even though the
        // movie never finished loading.
        QCOMPARE(PrivateProfile::readString("URL", "0", "", 500, rig->file("URL.ini")),
                 server->url("/exit.swf"));
    }

    void progressTexts()
    {
        rig->writeFile("Language/English.ini",
                       "[Menu]\nStop=Halt\n[Windows]\nAddress=Adresse\nPercentage=Anteil\n"
                       "Time Elapsed=Vergangen\nLoaded Frames=Bilder\nTime Left=Noch\n"
                       "Speed=Tempo\nsecond(s)=Sekunden\nframe(s)/second=Bilder/Sekunde\n");
        // init() has already started a window with the former texts, so a new run is needed for
        // the language file to be read.
        rig->newRun();
        rig->start();
        QCOMPARE(progress().label("LabelAddress")->text(), QString("Adresse"));
        QCOMPARE(progress().label("LabelPercentage")->text(), QString("Anteil"));
        QCOMPARE(progress().label("LabelElapsed")->text(), QString("Vergangen"));
        QCOMPARE(progress().label("LabelLoadedFrames")->text(), QString("Bilder"));
        QCOMPARE(progress().label("LabelLeft")->text(), QString("Noch"));
        QCOMPARE(progress().label("LabelSpeed")->text(), QString("Tempo"));
        QCOMPARE(progress().Stop()->Caption(), QString("Halt"));
        QCOMPARE(messageTexts().UnitSeconds, QString("Sekunden"));
        QCOMPARE(messageTexts().UnitFramesPerSecond, QString("Bilder/Sekunde"));
        // The file written above has no entry for minutes, so this text keeps its default while
        // its neighbours change.
        QCOMPARE(messageTexts().UnitMinutes, QString("minute(s)"));
        QCOMPARE(progress().ScaleWidth(), 7110);
        QCOMPARE(progress().ScaleHeight(), 1785);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include below it is
// required because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestLoadAddress)
#include "tst_loadaddress.moc"
