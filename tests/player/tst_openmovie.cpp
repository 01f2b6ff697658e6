/*
 * Starts a main window in a test rig, attempts to open movies by each route and checks what
 * remains: the recorded path, the title, the player element, the frame totals and the messages. Qt
 * Test calls init and cleanup around every data row, so each row gets a rig of its own. Input goes
 * in through queued dialog answers, drag events, a command line or the running.dat file, and
 * verifyOpened holds the common checks for success. Tests move the player and its poller on with
 * tick, and a hand-off is picked up on the tenth one. A test that needs a different start-up
 * replaces the rig before calling start.
 */
#include "FileSizeLimit.h"
#include "MainWindowRig.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

// Opening a movie into the main window by the dialog, a drop, the command line and a second
// copy's hand-off; Close; and what every route does with input it cannot open.
class TestOpenMovie : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    // Pairs of label and pattern separated by bars, with a closing bar. openFromTheDialog compares
    // the whole string, so even a change of spacing in the dialog's filter fails there.
    static const inline QString filter =
        QStringLiteral("SWF Movie (*.swf)|*.swf|All Files (*.*)|*.*|");

    // A drag onto the window followed by the drop; true when the window accepted the drag.
    bool drop(QMimeData *data)
    {
        // Both events go straight to the top-level widget, so the control under the point plays no
        // part here; dropOnto covers that case.
        QWidget *window = rig->main->window();
        const QPoint at(50, 50);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        // Sent even when the drag was refused, so dropWithoutFilesDoesNothing also shows that a
        // drop of such data leaves the open movie alone.
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &dropEvent);
        QCoreApplication::processEvents(); // the drop routine runs after the event returns
        // The events hold a bare pointer to the data, so it has to outlive both sends. The helper
        // takes ownership, and a caller must not use the data afterwards.
        delete data;
        return enter.isAccepted();
    }
    // A drag and drop over one control, delivered to the window as the window system delivers
    // it, so the drop reaches whichever widget takes it there.
    bool dropOnto(QWidget *control, QMimeData *data)
    {
        // The QWindow behind the widget receives the events, and Qt then routes them to a child by
        // position. windowHandle is null until the native window exists, so the rig must have been
        // started.
        QWindow *window = rig->main->window()->windowHandle();
        // Event positions are relative to the window, so the control's centre goes through global
        // coordinates to get there.
        const QPointF at = window->mapFromGlobal(control->mapToGlobal(control->rect().center()));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        // Unlike drop, a refused drag gets no drop event here. When the drag is accepted, the
        // drop's own answer replaces this result, so true means that both were taken.
        bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent dropEvent(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &dropEvent);
            accepted = dropEvent.isAccepted();
        }
        QCoreApplication::processEvents();
        delete data;
        return accepted;
    }
    // The caller owns the result and normally passes it to drop or dropOnto, which delete it.
    static QMimeData *filesData(const QStringList &paths)
    {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }
    // Must run before the ticks that are to find the value. A failed QVERIFY leaves just this
    // helper; the calling test is marked failed but carries on.
    void handOff(const QString &commandLine)
    {
        QVERIFY(
            PrivateProfile::writeString("running", "path", commandLine, rig->file("running.dat")));
    }
    QString handOffValue() const
    {
        return PrivateProfile::readString("running", "path", "<none>", 1000,
                                          rig->file("running.dat"));
    }
    // The path must agree in the shared state, the title and the player, so a half-finished open
    // fails here. Callers give movies different frame counts so that totals left from an earlier
    // movie are noticed.
    void verifyOpened(const QString &path, int frames)
    {
        QCOMPARE(playerState().MoviePath, path);
        QCOMPARE(rig->main->Caption(), "Zevra " + path);
        QVERIFY(rig->player()->hasMovie());
        QCOMPARE(rig->player()->Movie(), path);
        QVERIFY(rig->player()->isVisible());
        // The label counts from zero while the slider's maximum is the full count: a movie of 10
        // frames gives "9" here and 10 below.
        QCOMPARE(rig->caption("total2"), QString::number(frames - 1));
        QCOMPARE(rig->main->Slider1()->maximum(), frames);
        // Written for a movie that opened; badInputIsReported expects an empty value after a
        // failure.
        QCOMPARE(rig->recoveryUnload(), QString("1"));
    }

private Q_SLOTS:
    // Runs once, before the first rig is built, so that results do not depend on the locale of the
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English)); }
    void init()
    {
        rig = std::make_unique<MainWindowRig>();
        rig->start();
        // Lets events queued during start-up run now, so they cannot mix with what the test does.
        QCoreApplication::processEvents();
    }
    void cleanup() { rig.reset(); }

    void openFromTheDialog()
    {
        const QString path = rig->movie("ten frames.swf");
        // QPointer becomes null if the old element is deleted, so the comparison below still works
        // if the new element lands at the same address.
        QPointer<MoviePlayer> before = rig->player();
        // Switched on first, so that the check below shows the open turning it off.
        rig->main->timer("Tspeed")->setEnabled(true);
        rig->openByMenu(path);

        QCOMPARE(rig->desktop->fileDialogs.size(), 1);
        QCOMPARE(rig->desktop->fileDialogs.first().filter, filter);
        verifyOpened(path, 10);
        QVERIFY(rig->player() != before.data()); // a fresh element
        QVERIFY(!rig->main->timer("Tspeed")->Enabled());
        QVERIFY(rig->desktop->messages.isEmpty());
        // Below the toolbar's strip while the toolbar is hidden, as wide as the window.
        QCOMPARE(rig->player()->y(), 12);
        QCOMPARE(rig->player()->x(), 0);
        // A new element starts the movie by itself.
        QVERIFY(rig->player()->Playing());
        QCOMPARE(rig->player()->FrameNum(), 0);
        rig->tick(100);
        QVERIFY(rig->player()->FrameNum() > 0);
    }

    void toolbarShownPlacesTheMovieBelowIt()
    {
        rig->main->Showtb_Click();
        rig->openByMenu(rig->movie("a.swf"));
        // At 15 twips to a pixel, 550 / 15 is 36.67, which rounds to 37.
        QCOMPARE(rig->player()->y(), 37); // 550 twips
    }

    void theOtherOpenItemsRunTheDialog()
    {
        const QString path = rig->movie("a.swf");
        rig->desktop->fileAnswers = {path};
        rig->main->menuItem("muOpen3")->trigger();
        verifyOpened(path, 10);
        // Four frames against the first movie's ten, so verifyOpened can tell that the totals were
        // renewed.
        const QString second = rig->movie("b.swf", 4);
        rig->desktop->fileAnswers = {second};
        rig->clickButton("Open1");
        verifyOpened(second, 4);
        QCOMPARE(rig->desktop->fileDialogs.size(), 2);
        // The strip beside it offers the pop-up menu at the pointer.
        rig->clickButton("Open2");
        QMenu *popup = rig->main->menu("muOpen2");
        QVERIFY(popup->isVisible());
        // Closed again so that no pop-up is still open when the rig is torn down.
        popup->hide();
    }

    void dialogAnswersThatOpenNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancelled") << true << QString();
        QTest::newRow("empty name") << false << QString();
        // Rows are built before init has made the rig they run in, so the real path is not known
        // yet; the test replaces the marker "<open>" with it.
        QTest::newRow("the open movie") << false << QString("<open>");
    }
    void dialogAnswersThatOpenNothing()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, answer);
        const QString path = rig->movie("a.swf");
        rig->openByMenu(path);
        rig->tick(100);
        QPointer<MoviePlayer> before = rig->player();
        // The movie has moved on by now, and no tick follows. An equal frame number afterwards, on
        // the same element, means that it was neither reloaded nor rewound.
        const int frame = before->FrameNum();
        // An empty answer list stands for a cancelled dialog, while a list holding an empty string
        // is a dialog confirmed without a name.
        if (cancel)
            rig->desktop->fileAnswers.clear();
        else
            rig->desktop->fileAnswers = {answer == "<open>" ? path : answer};
        rig->main->muOpen_Click();
        QCOMPARE(rig->player(), before.data());
        QCOMPARE(rig->player()->FrameNum(), frame);
        QCOMPARE(playerState().MoviePath, path);
        QVERIFY(rig->desktop->messages.isEmpty());
    }

    void samePathInOtherLetterCaseOpensAgain()
    {
        const QString lower = rig->movie("movie.swf");
        // The two paths differ in letter case alone, so the check that ignores the movie already
        // open has to be case-sensitive. Ending with 4 frames, not 10, shows that the second open
        // was carried out.
        const QString upper = rig->movie("MOVIE.swf", 4);
        rig->openByMenu(lower);
        rig->openByMenu(upper);
        verifyOpened(upper, 4);
    }

    void dialogShowsTheFileLastChosenInIt()
    {
        const QString path = rig->movie("a.swf");
        rig->openByMenu(path);
        // Close empties MoviePath, so the initial path checked below must come from what the
        // dialog was last given, not from the open movie.
        rig->main->muClose_Click();
        rig->desktop->fileAnswers.clear();
        rig->main->muOpen_Click(); // cancelled: nothing opens
        QCOMPARE(rig->desktop->fileDialogs.last().initialPath, path);
        QCOMPARE(playerState().MoviePath, QString());
        QCOMPARE(rig->main->Caption(), QString("Zevra"));
    }

    void dropOpensTheFirstFile()
    {
        const QString first = rig->movie("first.swf", 6);
        const QString second = rig->movie("second.swf", 3);
        QVERIFY(drop(filesData({first, second})));
        verifyOpened(first, 6);
    }

    // File managers offer the file both as an address and as text; either way it is a file
    // dropped on the window, whichever control lies under the pointer.
    void dropOnAnyControlOpensTheFile_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("withText");
        // Seven controls, each with and without text, make 14 rows.
        for (const char *control :
             {"Tgoto", "Player1", "Cplay", "Cloop", "Slider1", "now2", "Toolbar"}) {
            QTest::newRow(control) << QString(control) << false;
            QTest::newRow(QByteArray(control) + ", with text") << QString(control) << true;
        }
    }
    void dropOnAnyControlOpensTheFile()
    {
        QFETCH(QString, control);
        QFETCH(bool, withText);
        const QString path = rig->movie("dropped.swf", 6);
        QMimeData *data = filesData({path});
        // The same address as plain text is something a text box would accept for itself; the
        // check on Tgoto at the end shows that it did not.
        if (withText)
            data->setText(QUrl::fromLocalFile(path).toString());
        QWidget *target = rig->main->window()->findChild<QWidget *>(control);
        // The drop point is worked out from the control's place on screen, so a hidden control
        // would make the test meaningless.
        QVERIFY(target && target->isVisible());
        QVERIFY(dropOnto(target, data));
        verifyOpened(path, 6);
        QCOMPARE(rig->main->Tgoto()->text(), QString());
    }

    void dropJustBeforeExitOpensNothing()
    {
        const QString path = rig->movie("a.swf");
        QWidget *window = rig->main->window();
        QMimeData *data = filesData({path});
        QDropEvent dropEvent(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // Sent by hand because drop would process events at once and run the queued routine before
        // the exit.
        QApplication::sendEvent(window, &dropEvent);
        rig->main->muExit_Click(); // before the drop routine had its turn
        // The queued routine gets its turn here, with the window already unloaded, and must
        // neither open the movie nor show a message.
        QCoreApplication::processEvents();
        delete data;
        QVERIFY(!rig->main->isLoaded());
        QCOMPARE(playerState().MoviePath, QString());
        QVERIFY(rig->desktop->messages.isEmpty());
    }

    void droppingTheOpenMovieLoadsItAgain()
    {
        const QString path = rig->movie("a.swf");
        rig->openByMenu(path);
        rig->tick(200);
        QVERIFY(rig->player()->FrameNum() > 0);
        QPointer<MoviePlayer> before = rig->player();
        QVERIFY(drop(filesData({path})));
        // The dialog ignores the path that is already open, but a drop of it builds a new element
        // and starts again from frame 0.
        QVERIFY(rig->player() != before.data());
        QCOMPARE(rig->player()->FrameNum(), 0);
        verifyOpened(path, 10);
    }

    void dropWithoutFilesDoesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("text") << QString("just words") << QString();
        QTest::newRow("web address") << QString() << QString("http://example.com/a.swf");
    }
    void dropWithoutFilesDoesNothing()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        const QString path = rig->movie("a.swf");
        rig->openByMenu(path);
        auto *data = new QMimeData;
        if (!text.isEmpty())
            data->setText(text);
        if (!url.isEmpty())
            data->setUrls({QUrl(url)});
        QPointer<MoviePlayer> before = rig->player();
        // False means that the drag itself was refused: neither plain text nor a web address
        // supplies a local file.
        QVERIFY(!drop(data));
        QCOMPARE(rig->player(), before.data());
        QCOMPARE(playerState().MoviePath, path);
        QVERIFY(rig->desktop->messages.isEmpty());
    }

    // Every route reports what it cannot open the same way and leaves the window usable.
    void badInputIsReported_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("kind");
        // Three routes times five kinds, less the one pair skipped below, make 14 rows.
        for (const char *route : {"dialog", "drop", "hand-off"}) {
            for (const char *kind :
                 {"folder", "not a movie", "missing", "line break", "cut in its header"}) {
                if (QByteArray(route) == "hand-off" && QByteArray(kind) == "line break")
                    continue; // the hand-off file cannot carry one
                QTest::newRow(QByteArray(route) + ", " + kind) << QString(route) << QString(kind);
            }
        }
    }
    void badInputIsReported()
    {
        QFETCH(QString, route);
        QFETCH(QString, kind);
        QString path;
        if (kind == "folder") {
            // A folder with a movie's extension, so the name alone cannot give it away.
            path = rig->file("movies.swf");
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "not a movie") {
            path = rig->bytesFile("notes.swf", "These are plain notes, not a movie.\n");
        } else if (kind == "missing") {
            path = rig->file("gone.swf");
        } else if (kind == "line break") {
            path = rig->file("two\nlines.swf");
        } else {
            // A compressed movie that stops inside its own header.
            const QByteArray whole =
                SwfBuilder::squareMovie(10).bytes(SwfWriter::Compression::Zlib);
            // A SWF keeps its first 8 bytes uncompressed, so 12 bytes leave the signature and
            // length intact but just 4 bytes of the zlib stream.
            path = rig->bytesFile("cut.swf", whole.left(12));
        }
        // The title must not go on naming the movie that failed, even behind the message.
        QString titleWhileShown;
        // Called while the message is up, so it catches the title at that moment; the check after
        // the open would miss a title that was corrected only once the message closed.
        rig->desktop->messageAnswer = [&](const FakePlatformServices::Message &) {
            titleWhileShown = rig->main->Caption();
            return int(MsgBox::Ok);
        };
        if (route == "dialog") {
            rig->desktop->fileAnswers = {path};
            rig->main->muOpen_Click();
        } else if (route == "drop") {
            drop(filesData({path}));
        } else {
            handOff('"' + path + '"');
            rig->tick(10);
            // The entry is marked as taken even though the open failed; otherwise later polls
            // would report the same file again.
            QCOMPARE(handOffValue(), QString("empty"));
        }

        QCOMPARE(rig->desktop->messages.size(), 1);
        const FakePlatformServices::Message message = rig->desktop->messages.first();
        QCOMPARE(message.text,
                 QString("This isn't a SWF Movie(.swf) or it is damaged.Select "
                         "another one please."));
        QCOMPARE(message.style, int(MsgBox::Exclamation));
        QCOMPARE(message.title, QString("Zevra error"));
        QCOMPARE(playerState().MoviePath, QString());
        QCOMPARE(rig->recoveryUnload(), QString()); // nothing recorded for it
        QCOMPARE(titleWhileShown, QString("Zevra"));
        QCOMPARE(rig->main->Caption(), QString("Zevra"));

        // Still usable: the next movie opens, and the poller goes on.
        const QString good = rig->movie("good.swf", 5);
        rig->openByMenu(good);
        verifyOpened(good, 5);
        rig->tick(1);
        QVERIFY(!rig->shown("Cplay"));
    }

    void commandLineOpensAndStartUpStopsIt()
    {
        // init has already started a rig without a command line. It is destroyed first because
        // make_unique would otherwise build the second rig while the first still existed.
        rig.reset();
        rig = std::make_unique<MainWindowRig>();
        const QString path = rig->movie("from the desktop.swf", 8);
        // Has to be set before start, which reads it. The quotes matter, since the first and last
        // characters are cut off whatever they are.
        rig->desktop->commandLineText = '"' + path + '"';
        rig->start();
        QCOMPARE(playerState().MoviePath, path);
        QCOMPARE(rig->main->Caption(), "Zevra " + path);
        QCOMPARE(rig->player()->Movie(), path);
        QCOMPARE(rig->caption("total2"), QString("7"));
        QCOMPARE(rig->main->Slider1()->maximum(), 8);
        // Start-up resets the play state after the open, which stops the movie.
        QVERIFY(!rig->player()->Playing());
        rig->tick(1);
        QVERIFY(rig->shown("Cplay"));
        QVERIFY(!rig->shown("Cpause"));
        QVERIFY(rig->desktop->messages.isEmpty());
    }

    void commandLineThatNamesNoMovie_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("reported");
        QTest::newRow("unquoted path loses its ends") << QString("<movie>") << true;
        // With both ends cut off, one character or two quotes leave no path at all, so nothing is
        // tried and no message appears. An unquoted path still leaves text, but it names no file
        // and is reported.
        QTest::newRow("one character") << QString("x") << false;
        QTest::newRow("two quotes") << QString("\"\"") << false;
    }
    void commandLineThatNamesNoMovie()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, reported);
        rig.reset();
        rig = std::make_unique<MainWindowRig>();
        const QString path = rig->movie("a.swf");
        rig->desktop->commandLineText = commandLine == "<movie>" ? path : commandLine;
        rig->start();
        QCOMPARE(playerState().MoviePath, QString());
        QCOMPARE(rig->desktop->messages.size(), reported ? 1 : 0);
        if (reported) {
            QCOMPARE(rig->desktop->messages.first().text,
                     QString("This isn't a SWF Movie(.swf) or it is damaged.Select another one "
                             "please."));
            QCOMPARE(rig->desktop->messages.first().title, QString("Zevra error"));
            QCOMPARE(rig->desktop->messages.first().style, int(MsgBox::Exclamation));
            QCOMPARE(rig->main->Caption(), QString("Zevra"));
        }
        QVERIFY(rig->main->Visible());
    }

    void handOffOpensThePath()
    {
        const QString path = rig->movie("handed over.swf", 7);
        handOff('"' + path + '"'); // as the second copy writes its command line
        // Nine ticks fall short of a poll and the tenth reaches it, which pins the polling
        // interval from both sides.
        rig->tick(9);
        QCOMPARE(playerState().MoviePath, QString());
        rig->tick(1);
        verifyOpened(path, 7);
        QCOMPARE(handOffValue(), QString("empty"));
        rig->tick(100); // taken once
        QVERIFY(rig->desktop->messages.isEmpty());
    }

    void handOffThatCannotBeMarkedTakenIsNotOpened()
    {
        const QString path = rig->movie("handed over.swf", 7);
        handOff('"' + path + '"');
        {
            // Set after the hand-off has been written, and lifted when the block ends. Eight bytes
            // are too few for the file's contents, so marking the entry as taken fails on every
            // poll inside the block.
            FileSizeLimit diskFull(8); // running.dat cannot be written back as taken
            QVERIFY(diskFull.isSet());
            rig->tick(100); // ten polls
        }
        // The mark must succeed before the movie is opened. In the other order, an entry that
        // could not be marked would open the movie afresh at each poll.
        QCOMPARE(playerState().MoviePath, QString());
        QCOMPARE(rig->main->Caption(), QString("Zevra"));
        QVERIFY(!rig->player()->hasMovie());
        QVERIFY(rig->desktop->messages.isEmpty());
        QCOMPARE(handOffValue(), path); // still waiting to be taken
        // Once the file can be written again the movie opens, once.
        rig->tick(10);
        verifyOpened(path, 7);
        QCOMPARE(handOffValue(), QString("empty"));
        const QPointer<MoviePlayer> opened = rig->player();
        rig->tick(100);
        QCOMPARE(rig->player(), opened.data()); // not made anew
    }

    void handOffOfALongPathIsNotCut()
    {
        const QString folder = rig->file("a folder with a rather long name, longer than fifty");
        QVERIFY(QDir().mkpath(folder));
        const QString path = SwfBuilder::squareMovie(3).save(folder, "and a long movie name.swf");
        // Guards the test itself: the length depends partly on where the rig keeps its files, and
        // a short path would prove nothing about cutting.
        QVERIFY(path.size() > 100);
        handOff('"' + path + '"');
        rig->tick(10);
        verifyOpened(path, 3);
    }

    void handOffOfTheOpenMovieReloadsIt()
    {
        const QString path = rig->movie("a.swf");
        rig->openByMenu(path);
        rig->tick(200);
        QVERIFY(rig->player()->FrameNum() > 0);
        handOff('"' + path + '"');
        rig->tick(10);
        // Checked straight after the poll, before another tick can move the new element on from
        // frame 0.
        QCOMPARE(rig->player()->FrameNum(), 0);
        verifyOpened(path, 10);
    }

    void handOffIdle_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("messages");
        QTest::newRow("no file") << QString("<no file>") << 0;
        QTest::newRow("idle marker") << QString("empty") << 0;
        // The marker is compared with case, so "EMPTY" is tried as a path and fails. Ten polls
        // still give one message, because the first of them marks the entry as taken.
        QTest::newRow("marker in capitals is a path") << QString("EMPTY") << 1;
    }
    void handOffIdle()
    {
        QFETCH(QString, value);
        QFETCH(int, messages);
        if (value != "<no file>")
            handOff(value);
        rig->tick(100);
        QCOMPARE(rig->desktop->messages.size(), messages);
        QCOMPARE(playerState().MoviePath, QString());
        // Polling must not create the file when there is none, nor remove it when it is there.
        QCOMPARE(QFile::exists(rig->file("running.dat")), value != "<no file>");
    }

    void closeShowsTheWelcomeMovie()
    {
        // The folder and the welcome movie have to exist before Close looks for them; the next
        // test covers their absence.
        QVERIFY(QDir().mkpath(rig->file("Language")));
        const QString welcome =
            SwfBuilder::squareMovie(2).save(rig->file("Language"), "English.swf");
        const QString path = rig->movie("a.swf");
        rig->openByMenu(path);
        // Running before Close so that the last check can show it left on, whereas opening a movie
        // switches it off.
        rig->main->timer("Tspeed")->setEnabled(true);
        QPointer<MoviePlayer> before = rig->player();

        rig->main->menuItem("muClose")->trigger();
        QVERIFY(rig->player() != before.data());
        QCOMPARE(playerState().MoviePath, QString());
        QCOMPARE(rig->main->Caption(), QString("Zevra"));
        QCOMPARE(rig->player()->Movie(), welcome);
        QVERIFY(rig->player()->isVisible());
        // The closed movie's totals stand until the next open; stepping is left alone.
        QCOMPARE(rig->caption("total2"), QString("9"));
        QCOMPARE(rig->main->Slider1()->maximum(), 10);
        QVERIFY(rig->main->timer("Tspeed")->Enabled());
    }

    void closeWithoutAWelcomeMovieStillCloses()
    {
        rig->openByMenu(rig->movie("a.swf"));
        rig->main->muClose_Click();
        // The player keeps the name it was given even though no such file exists, so hasMovie, not
        // Movie, tells whether something was loaded.
        QCOMPARE(rig->player()->Movie(), rig->file("Language/English.swf"));
        QVERIFY(!rig->player()->hasMovie());
        QVERIFY(rig->desktop->messages.isEmpty());
        rig->tick(1);
        // The tick runs the regular update with no movie loaded, which must show frame 0 without
        // failing.
        QCOMPARE(rig->caption("now2"), QString("0"));
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the private slots as tests.
// The .moc include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestOpenMovie)
#include "tst_openmovie.moc"
