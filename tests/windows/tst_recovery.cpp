/*
 * Runs the program in a MainWindowRig on virtual time and checks that its play position goes to
 * set.ini once a second and that a later start reads it back into the recovery window. Each test
 * gets a fresh rig; files the start depends on are written before start(), and tick() and clicks
 * drive the rest. A killed run is made in two ways: by playing and calling newRun() without an
 * exit, or by writing the record by hand in startAfterKilledRun(). Results are read from set.ini,
 * the windows, playerState() and the desktop's messages.
 */
#include "LocalHttpServer.h"
#include "MainWindowRig.h"
#include "controls/XpCmdButton.h"
#include "language/ModuleLanguage.h"
#include "platform/Twips.h"
#include "player/ProgramWindows.h"
#include "windows/FormFullscreen.h"
#include "windows/FormLastPlayed.h"
#include "windows/FormPercentLoaded2.h"
#include "windows/RecoveryRecord.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QNetworkProxy>
#include <QPlainTextEdit>

namespace {

// The keys of the section "Lastplayed" in the order the file holds them.
QStringList recordKeys(const QString &path)
{
    // The file is read line by line because a lookup by key cannot tell in which order the keys
    // stand. A file that cannot be opened gives an empty list, the same as a file without the
    // section.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    bool inRecord = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each header sets the flag anew, so the keys of a section that follows the record are
            // left out again.
            inRecord = line.compare(QLatin1String("[Lastplayed]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // Takes the text before the first equals sign, so a value that holds one itself does no
        // harm. Duplicates are kept: a key written twice makes the list longer than recordOrder
        // and fails the comparison.
        if (inRecord && line.contains(QLatin1Char('=')))
            keys << line.section(QLatin1Char('='), 0, 0);
    }
    return keys;
}

// Compared as a whole list, so a missing key, an extra key and a changed order all fail. A key
// added to the record needs its place here too.
const QStringList recordOrder = {"Currentframe", "Totalframes", "Path",  "Time",
                                 "Date",         "Percentage",  "Unload"};

} // namespace

// The recovery record written every second, and the recovery window a later start shows after a
// run that did not end normally.
class TestRecovery : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    // Reads from the file, not from the running program. The default "<missing>" keeps an absent
    // key apart from an empty value: a Path written as nothing compares equal to QString(), an
    // absent one does not.
    QString record(const QString &key) const
    {
        return PrivateProfile::readString("Lastplayed", key, "<missing>", 1000,
                                          rig->file("set.ini"));
    }
    // Looks the window up anew on each call and dereferences it at once, so the window object has
    // to exist even while it is not loaded. Tests call this after the unload as well, to ask
    // isLoaded().
    FormLastPlayed &recovery() const
    {
        return *ProgramWindows::get<FormLastPlayed>(QStringLiteral("FormLastPlayed"));
    }
    FormFullscreen &fullScreen() const
    {
        return *ProgramWindows::get<FormFullscreen>(QStringLiteral("FormFullscreen"));
    }
    FormPercentLoaded2 &progress() const
    {
        return *ProgramWindows::get<FormPercentLoaded2>(QStringLiteral("FormPercentLoaded2"));
    }
    QString shownText() const { return recovery().TextInfo()->toPlainText(); }

    // A run that was killed while `path` stood at frame 17 of 40.
    void startAfterKilledRun(const QString &path, const QByteArray &frame = "17")
    {
        // Has to be in place before start(), which decides from it whether the recovery window
        // shows. Totalframes is 39 for a movie of 40 frames because frames count from 0 and the
        // key holds the last number.
        rig->writeFile("set.ini",
                       "[Lastplayed]\nCurrentframe=" + frame + "\nTotalframes=39\nPath=" +
                           path.toUtf8() + "\nTime=9:5:7\nDate=1/2/26\nPercentage=100\nUnload=1\n");
        rig->start();
    }

    void saveShot(QWidget *window, const QString &name)
    {
        // Without the variable nothing is written, so an ordinary run leaves no pictures behind.
        // The pictures are for looking at and have no part in whether a test passes.
        const QString folder = qEnvironmentVariable("ZEVRA_DUMP");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        window->grab().save(folder + QLatin1Char('/') + name);
    }

private Q_SLOTS:
    // Keeps a proxy set for the application from coming between the player and the local server
    // that the address tests start.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    // Qt Test calls this before each test function and before each data row, so no row sees the
    // files, windows or messages of the row before. cleanup() runs after a failed test too.
    void init() { rig = std::make_unique<MainWindowRig>(); }
    void cleanup() { rig.reset(); }

    void recorderWritesTheMainWindowsPlayEverySecond()
    {
        rig->start();
        const QString path = rig->movie("a.swf", 40, 13.5);
        rig->openByMenu(path);
        // The rig's clock starts at 12:00:00 on 1 January 2026, so one tick of 1000 ms brings the
        // first record, stamped 12:0:1.
        rig->tick(1000);
        QVERIFY(rig->player()->Playing());
        QCOMPARE(record("Currentframe"), rig->caption("now2"));
        // A loose lower bound: it shows that the number moved on with the movie, without tying the
        // test to the exact frame reached in one second. The comparison with the label above is
        // the exact one.
        QVERIFY(record("Currentframe").toInt() > 5);
        QCOMPARE(record("Totalframes"), QString("39"));
        QCOMPARE(record("Path"), path);
        QCOMPARE(record("Time"), QString("12:0:1"));
        QCOMPARE(record("Date"),
                 QLocale::system().toString(QDate(2026, 1, 1), QLocale::ShortFormat));
        QCOMPARE(record("Percentage"), QString("100"));
        QCOMPARE(record("Unload"), QString("1"));

        // A second later the record follows the movie.
        const int before = record("Currentframe").toInt();
        // The frame number can be compared with "greater than" because the 40 frames are enough
        // for both seconds. A much shorter movie could start over in between and give a smaller
        // number.
        rig->tick(1000);
        QCOMPARE(record("Time"), QString("12:0:2"));
        QVERIFY(record("Currentframe").toInt() > before);
    }

    void recorderWritesItsKeysInOrderAlsoWithoutAMovie()
    {
        rig->start();
        // Before the first tick the file may be absent or may exist without the section; both
        // count as no record yet.
        QVERIFY(!QFile::exists(rig->file("set.ini")) || recordKeys(rig->file("set.ini")).isEmpty());
        rig->tick(1000);
        QCOMPARE(recordKeys(rig->file("set.ini")), recordOrder);
        QCOMPARE(record("Currentframe"), QString("0"));
        QCOMPARE(record("Totalframes"), QString("0"));
        // An empty result means the key is there with no value. Had the key been left out,
        // record() would give "<missing>" and this would fail.
        QCOMPARE(record("Path"), QString());
        QCOMPARE(record("Percentage"), QString("0"));
        // The recorder needs no window of its own.
        QVERIFY(!recovery().Visible());
    }

    void recorderWritesTheFullScreenWindowsPlay()
    {
        rig->writeSettings("StartWindowState=0\n");
        rig->start();
        const QString path = rig->movie("full.swf", 40, 13.5);
        rig->openByMenu(path);
        rig->tick(1); // the pollers see it play
        // From here the movie plays in the other window and Player1() of the main window is null.
        // A recorder that asked the main window alone would have no frame to write, so the checks
        // compare with the label of the full screen window.
        rig->main->muFull_screen_Click();
        QVERIFY(fullScreen().Visible());
        QVERIFY(!rig->main->Player1()); // the main window has no element meanwhile
        rig->tick(1000);
        QCOMPARE(record("Currentframe"), fullScreen().label("Now")->text());
        QVERIFY(record("Currentframe").toInt() > 5);
        QCOMPARE(record("Totalframes"), QString("39"));
        QCOMPARE(record("Path"), path);
        QCOMPARE(record("Percentage"), QString("100"));
        QCOMPARE(record("Unload"), QString("1"));

        // Back in the main window, the main window's labels count again.
        rig->main->muFFCRight_Restore_Click();
        // The tick is needed before reading: the file still holds what was written in full screen
        // until the recorder runs again.
        rig->tick(1000);
        QCOMPARE(record("Currentframe"), rig->caption("now2"));
        QCOMPARE(record("Totalframes"), rig->caption("total2"));
        QCOMPARE(record("Percentage"), QString("100"));
    }

    void timeIsWrittenWithoutLeadingZeros()
    {
        // The old source is destroyed first because the assignment alone would build the new one
        // while the old one still exists. Both steps come before start(), so the program sees just
        // the new clock.
        rig->time.reset();
        rig->time =
            std::make_unique<VirtualTimeSource>(QDateTime(QDate(2026, 5, 4), QTime(14, 3, 8)));
        rig->start();
        rig->tick(1000);
        // 14:03:08 plus the one second of the tick is 14:03:09, written as 14:3:9. Minute and
        // second both have one digit here, so padding in either would show.
        QCOMPARE(record("Time"), QString("14:3:9"));
        QCOMPARE(record("Date"),
                 QLocale::system().toString(QDate(2026, 5, 4), QLocale::ShortFormat));
    }

    void aPathWithALineBreakIsNeverWritten()
    {
        rig->start();
        // Set directly in the state, since no movie is opened under such a name. Written as it
        // stands, the value would end at the first line break and the rest would become a section
        // "set" with the key top. The three checks show an empty Path, an unchanged key list and
        // no such section.
        playerState().MoviePath = "/movies/a.swf\n[set]\ntop=0";
        rig->tick(1000);
        QCOMPARE(record("Path"), QString());
        QCOMPARE(recordKeys(rig->file("set.ini")), recordOrder);
        QCOMPARE(PrivateProfile::readString("set", "top", "<missing>", 50, rig->file("set.ini")),
                 QString("<missing>"));
    }

    void aKilledRunLeadsTheNextStartToTheRecoveryWindow()
    {
        rig->start();
        const QString path = rig->movie("killed.swf", 40, 13.5);
        rig->openByMenu(path);
        rig->tick(2000);
        // Read before the next start, because the new run has a recorder of its own that writes to
        // the same file.
        const QString frame = record("Currentframe");
        rig->newRun(); // no shutdown: the window goes as a killed program's would

        rig->start();
        QVERIFY(recovery().Visible());
        QVERIFY(rig->main->Visible());
        QCOMPARE(recovery().Caption(), QString("Abnormally Closed File"));
        // The arg() call with several strings fills all places in one pass, so a percent sign
        // inside the path is not taken for a place marker. The last percent sign has no digit
        // after it and stays as text.
        QCOMPARE(shownText(),
                 QStringLiteral("Address:  %1\nFrames: %2/39\nTime: 12:0:2\nDate: %3\n"
                                "Loaded: 100%")
                     .arg(path, frame,
                          QLocale::system().toString(QDate(2026, 1, 1), QLocale::ShortFormat)));
    }

    void aNormalExitShowsNoRecoveryWindow()
    {
        rig->start();
        rig->openByMenu(rig->movie("a.swf"));
        rig->tick(1000);
        // This click is the one step that sets this test apart from the killed run before it: the
        // record was written in the same way, and the normal exit is what keeps the window hidden
        // at the next start.
        rig->main->muExit_Click();
        rig->newRun();
        rig->start();
        QVERIFY(recovery().isLoaded()); // loaded hidden at every start
        QVERIFY(!recovery().Visible());
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("frame"); // where the main window's movie stands afterwards
        // The record stands at frame 17, so Continue goes to 17 and Replay to 0. In the rows that
        // open nothing the -1 is a filler that is never compared.
        QTest::newRow("Continue") << "CContinue" << true << 17;
        QTest::newRow("Replay") << "Creplay" << true << 0;
        QTest::newRow("Skip") << "Cskip" << false << -1;
        QTest::newRow("close box") << "close" << false << -1;
    }
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(bool, opens);
        QFETCH(int, frame);
        const QString path = rig->movie("recorded.swf", 40);
        startAfterKilledRun(path);
        rig->main->Hide(); // so that showing it again can be seen
        // Kept so that the value can be compared after the click: opening the movie must not
        // change the mark by itself.
        const QString unloadBefore = record("Unload");
        if (button == "close")
            recovery().window()->close();
        else
            rig->click(recovery().window()->findChild<XpCmdButton *>(button));

        QVERIFY(!recovery().isLoaded());
        QVERIFY(rig->main->Visible());
        QVERIFY(rig->desktop->messages.isEmpty());
        MoviePlayer *player = rig->player();
        // Skip and the close box must leave the same state: the window unloaded, the main window
        // shown, no message and no path taken over. The checks after this block need an opened
        // movie, so these rows end here.
        if (!opens) {
            QVERIFY(playerState().MoviePath.isEmpty());
            QVERIFY(player->Movie() != path);
            return;
        }
        QCOMPARE(playerState().MoviePath, path);
        QCOMPARE(rig->main->Caption(), "Zevra " + path);
        QCOMPARE(player->Movie(), path);
        // No tick has passed since the click, so the frame is still exactly the one the button
        // chose, although the movie already plays.
        QCOMPARE(player->FrameNum(), frame);
        QVERIFY(player->Playing());
        QVERIFY(player->isVisible());
        QCOMPARE(rig->caption("total2"), QString("39"));
        // The slider ends at the number of frames, 40, while the label shows the last frame
        // number, 39.
        QCOMPARE(rig->main->Slider1()->maximum(), 40);
        QCOMPARE(record("Unload"), unloadBefore); // the recorder marks it within a second
        rig->tick(1000);
        QCOMPARE(record("Path"), path);
    }

    void previewWidensTheWindowAndShowsTheRecordedFrame()
    {
        const QString path = rig->movie("preview.swf", 40);
        startAfterKilledRun(path);
        FormLastPlayed &window = recovery();
        const int left = window.Left();
        // The sizes are in twips, 15 to a pixel at 96 dpi: 3330 by 2580 twips are 222 by 172
        // pixels.
        QCOMPARE(window.ScaleWidth(), 3330);
        QCOMPARE(window.ScaleHeight(), 2580);
        QVERIFY(window.SwfPreview()->x() >= window.window()->width()); // out of sight
        saveShot(window.window(), "recovery.png");

        rig->click(window.CPreview());
        // 6700 / 15 is 446.67, which becomes 447 pixels, and 447 * 15 gives 6705. The left edge
        // stays where it was, so the window grows to the right and uncovers the preview.
        QCOMPARE(window.Width(), 6705); // 6700 twips, to the nearest pixel
        QCOMPARE(window.Left(), left);
        QVERIFY(window.SwfPreview()->geometry().right() < window.window()->width());
        QCOMPARE(window.SwfPreview()->Movie(), path);
        QCOMPARE(window.SwfPreview()->FrameNum(), 17);
        QVERIFY(window.Visible());
        QVERIFY(rig->player()->Movie() != path); // the main window's movie is not touched
        saveShot(window.window(), "recovery-preview.png");

        // Again: loaded anew and at the frame again.
        window.SwfPreview()->GotoFrame(3);
        // The preview was moved to frame 3 first, so 17 afterwards proves that this click went to
        // the recorded frame again. The width is set and not added to, so it stays at 6705.
        rig->click(window.CPreview());
        QCOMPARE(window.SwfPreview()->FrameNum(), 17);
        QCOMPARE(window.Width(), 6705);

        // Widened until it unloads; the next load has the design size.
        window.Unload();
        QCOMPARE(window.ScaleWidth(), 3330);
    }

    void anyRecordLoadsTheWindow_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("text");
        // With no text to read, the text fields show "Unknown" and both frame numbers show -10,
        // the defaults for absent keys.
        QTest::newRow("first start: no file") << QByteArray()
                                              << "Address:  Unknown\n"
                                                 "Frames: -10/-10\nTime: Unknown\n"
                                                 "Date: Unknown\nLoaded: Unknown";
        QTest::newRow("only the mark")
            << QByteArray("[Lastplayed]\nUnload=1\n")
            << "Address:  Unknown\nFrames: -10/-10\nTime: Unknown\nDate: Unknown\nLoaded: Unknown";
        // Numbers are read as far as their digits go: "abc" gives 0 and "12x" gives 12. An empty
        // Path or Time is a value and stays empty, while the absent Date becomes "Unknown". A
        // percentage that is no number is shown as typed, without a percent sign.
        QTest::newRow("hand-edited junk")
            << QByteArray("[Lastplayed]\nCurrentframe=abc\nTotalframes=12x\nPath=\nTime=\n"
                          "Percentage=lots\nUnload=1\n")
            << "Address:  \nFrames: 0/12\nTime: \nDate: Unknown\nLoaded: lots";
        QTest::newRow("percentage written as Unknown")
            << QByteArray("[Lastplayed]\nCurrentframe=-3\nPercentage=Unknown\n")
            << "Address:  Unknown\nFrames: -3/-10\nTime: Unknown\nDate: Unknown\nLoaded: Unknown";
        // Together with the next row this fixes the rounding: 50.5 goes to 50 and 51.5 to 52, each
        // to the even neighbour. Rounding halves up would give 51 in this row.
        QTest::newRow("half rounds down to even")
            << QByteArray("[Lastplayed]\nPercentage=50.5\n")
            << "Address:  Unknown\nFrames: -10/-10\nTime: Unknown\nDate: Unknown\nLoaded: 50%";
        QTest::newRow("half rounds up to even")
            << QByteArray("[Lastplayed]\nPercentage=51.5\n")
            << "Address:  Unknown\nFrames: -10/-10\nTime: Unknown\nDate: Unknown\nLoaded: 52%";
        // Too large for a 32-bit integer, so the text is shown unchanged and without a percent
        // sign instead of being rounded.
        QTest::newRow("percentage past 32 bits")
            << QByteArray("[Lastplayed]\nPercentage=99999999999\n")
            << "Address:  Unknown\nFrames: -10/-10\nTime: Unknown\nDate: Unknown\n"
               "Loaded: 99999999999";
        // Frame numbers behave differently from the percentage: they are held at the ends of the
        // 32-bit range, 2147483647 and -2147483648.
        QTest::newRow("frames past 32 bits")
            << QByteArray("[Lastplayed]\nCurrentframe=99999999999\nTotalframes=-99999999999\n")
            << "Address:  Unknown\nFrames: 2147483647/-2147483648\nTime: Unknown\n"
               "Date: Unknown\nLoaded: Unknown";
    }
    void anyRecordLoadsTheWindow()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, text);
        // The row without a record must start with no file at all, and writing an empty one would
        // be a different case.
        if (!record.isEmpty())
            rig->writeFile("set.ini", record);
        rig->start();
        QVERIFY(recovery().isLoaded());
        QCOMPARE(shownText(), text);
        QVERIFY(rig->main->Visible());
    }

    void aMovieThatIsGoneGivesMessage2_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Continue") << "CContinue";
        QTest::newRow("Replay") << "Creplay";
    }
    void aMovieThatIsGoneGivesMessage2()
    {
        QFETCH(QString, button);
        // The file is named but never created, so the record is sound and the open fails. Both
        // buttons must then give one message, clear the path and still unload the window.
        startAfterKilledRun(rig->file("gone.swf"));
        rig->click(recovery().window()->findChild<XpCmdButton *>(button));
        QCOMPARE(rig->desktop->messages.size(), 1);
        QCOMPARE(rig->desktop->messages[0].text, messageTexts().Msg2);
        QCOMPARE(rig->desktop->messages[0].style, int(MsgBox::Exclamation));
        QCOMPARE(rig->desktop->messages[0].title, QString("Zevra error"));
        QCOMPARE(playerState().MoviePath, QString());
        QVERIFY(!rig->player()->hasMovie());
        QVERIFY(!recovery().isLoaded());
        QVERIFY(rig->main->Visible());
    }

    void noMovieAtTheEndOpensNothing()
    {
        // The killed run had no movie open: Continue opens "" and leaves the player empty.
        rig->writeFile("set.ini", "[Lastplayed]\nCurrentframe=0\nTotalframes=0\nPath=\nUnload=1\n");
        rig->start();
        QVERIFY(shownText().startsWith("Address:  \n"));
        rig->click(recovery().CContinue());
        // An empty path is not treated like a missing file: there is no message, and the caption
        // is the program name with nothing after the space.
        QVERIFY(rig->desktop->messages.isEmpty());
        QCOMPARE(rig->main->Caption(), QString("Zevra "));
        QVERIFY(!rig->player()->hasMovie());
    }

    void aRecordedAddressLoadsAsAnAddress()
    {
        LocalHttpServer server;
        LocalHttpServer::Answer answer;
        answer.body = SwfBuilder::squareMovie(40, 12).bytes();
        server.serve("/recorded.swf", answer);
        const QString address = server.url("/recorded.swf");
        startAfterKilledRun(address, "5");
        rig->click(recovery().CContinue());
        // The address load: its progress window watches it, the address joins the history.
        QCOMPARE(playerState().MoviePath, address);
        QVERIFY(progress().Visible());
        QVERIFY(!recovery().isLoaded());
        // Measures real time, since the answer comes over a real socket. The loop lets Qt handle
        // the network with processEvents() and moves the program's own timers with tick(); either
        // alone would leave the other half waiting. isLoaded() is asked before window(). After
        // five seconds the loop gives up and the check below it fails.
        QElapsedTimer clock;
        clock.start();
        while (progress().isLoaded() && progress().window()->isVisible() &&
               clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            rig->tick(1);
        }
        QVERIFY(!progress().window()->isVisible());
        QCOMPARE(rig->player()->Movie(), address);
        QVERIFY(rig->player()->hasMovie());
        QCOMPARE(rig->main->Caption(), "Zevra " + address);
        QVERIFY(rig->desktop->messages.isEmpty());
    }

    void anAddressWithCapitalsOpensAsAFile()
    {
        LocalHttpServer server;
        // Replaces the first four characters, the scheme, and leaves the rest of the address
        // alone.
        const QString address = server.url("/a.swf").replace(0, 4, "HTTP");
        startAfterKilledRun(address);
        rig->click(recovery().CContinue());
        // Not an address by the recovery window's test: the file open hands it to the player
        // as it stands, with no load watched for it.
        QCOMPARE(rig->player()->Movie(), address);
        QCOMPARE(playerState().MoviePath, address);
        QVERIFY(!progress().isLoaded() || !progress().window()->isVisible());
    }

    void continueAndReplayLeaveFullScreenFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("frame");
        QTest::newRow("Continue") << "CContinue" << 17;
        QTest::newRow("Replay") << "Creplay" << 0;
    }
    void continueAndReplayLeaveFullScreenFirst()
    {
        QFETCH(QString, button);
        QFETCH(int, frame);
        const QString recorded = rig->movie("recorded.swf", 40);
        rig->writeSettings("StartWindowState=0\n");
        startAfterKilledRun(recorded);
        // The other movie has 20 frames, so a total of 39 at the end can come only from the
        // recorded one with 40. The recovery window stays loaded meanwhile and its buttons still
        // work.
        rig->openByMenu(rig->movie("other.swf", 20));
        rig->main->muFull_screen_Click();
        QVERIFY(fullScreen().Visible());

        rig->click(recovery().window()->findChild<XpCmdButton *>(button));
        QVERIFY(!fullScreen().Visible()); // the layout that follows brings it back, hidden
        QVERIFY(rig->main->Visible());
        QVERIFY(!recovery().isLoaded());
        MoviePlayer *player = rig->player();
        // The pointer is tested first because the main window has no player element while full
        // screen shows.
        QVERIFY(player && player->isVisible());
        QCOMPARE(player->Movie(), recorded);
        QCOMPARE(player->FrameNum(), frame);
        QVERIFY(player->Playing());
        QCOMPARE(rig->caption("total2"), QString("39"));
    }

    void whileFullScreenShowsTheUnloadLeavesTheMainWindowBehindIt()
    {
        rig->writeSettings("StartWindowState=0\n");
        startAfterKilledRun(rig->movie("recorded.swf", 40));
        rig->openByMenu(rig->movie("other.swf", 20));
        rig->main->muFull_screen_Click();
        // In the button tests Skip brings the hidden main window back. Here the same unload must
        // not do so, since the full screen window is still in use.
        rig->click(recovery().Cskip());
        QVERIFY(!recovery().isLoaded());
        QVERIFY(fullScreen().Visible());
        QVERIFY(!rig->main->Visible());
    }

    void positionComesFromAndGoesToNumber3()
    {
        rig->writeFile("positions.ini", "[3]\nx=1500\ny=3000\n");
        startAfterKilledRun(rig->movie("a.swf"));
        // The place is read from section 3 when the window loads and written back when it unloads,
        // so the numbers are read after the click on Skip. They are multiples of 15 twips and thus
        // whole pixels, which no rounding can change.
        QCOMPARE(recovery().Left(), 1500);
        QCOMPARE(recovery().Top(), 3000);
        recovery().Move(4500, 6000);
        rig->click(recovery().Cskip());
        QCOMPARE(PrivateProfile::readInt("3", "x", 0, rig->file("positions.ini")), qint64(4500));
        QCOMPARE(PrivateProfile::readInt("3", "y", 0, rig->file("positions.ini")), qint64(6000));
    }

    void languageSetsTitleAndButtons()
    {
        // The English texts serve as the keys. The values are in another language so that a text
        // taken from the file can be told from a built-in one.
        rig->writeFile("Language/English.ini",
                       "[Windows]\nAbnormally Closed File=Programm abgebrochen\nContinue=Weiter\n"
                       "Skip=Auslassen\nPreview=Vorschau\nReplay=Neu abspielen\n");
        startAfterKilledRun(rig->movie("a.swf"));
        FormLastPlayed &window = recovery();
        QCOMPARE(window.Caption(), QString("Programm abgebrochen"));
        QCOMPARE(window.CContinue()->Caption(), QString("Weiter"));
        QCOMPARE(window.Cskip()->Caption(), QString("Auslassen"));
        QCOMPARE(window.CPreview()->Caption(), QString("Vorschau"));
        QCOMPARE(window.Creplay()->Caption(), QString("Neu abspielen"));

        // A language without those keys gives the English texts back.
        rig->writeFile("Language/English.ini", "[Windows]\nOther=x\n");
        // Changing the file does not touch a window that is already loaded; this call reads the
        // file again and sets the texts anew.
        ApplyLanguage();
        QCOMPARE(window.Caption(), QString("Abnormally Closed File"));
        QCOMPARE(window.CContinue()->Caption(), QString("Continue"));
        QCOMPARE(window.Cskip()->Caption(), QString("Skip"));
        QCOMPARE(window.CPreview()->Caption(), QString("Preview"));
        QCOMPARE(window.Creplay()->Caption(), QString("Replay"));

        // A window loaded again takes the current language in its load step.
        rig->writeFile("Language/English.ini", "[Windows]\nSkip=Passer\n");
        window.Unload();
        // ApplyLanguage() is not called this time, so the new text can have come only from the
        // window being loaded again.
        QCOMPARE(window.Cskip()->Caption(), QString("Passer"));
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
