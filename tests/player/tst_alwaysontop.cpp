/*
 * Drives the main window through its always-on-top box, the menu item, a resize and the
 * full-screen helpers, then compares the requests recorded in the rig's topRequests with fixed
 * lists of window names. start() writes the settings, starts the main window and clears that
 * record, so that what is compared comes from the step under test alone. Box value 1 asks for
 * topmost, 0 for not topmost, and 2 asks for nothing.
 */
#include "MainWindowRig.h"
#include "StandInForm.h"

namespace {
// init() fills m_dialogs in this order, so an index into this list is also an index into
// m_dialogs.
const QStringList dialogs = {"FormFullscreen", "FormOpen_URL",       "FormSpeed",
                             "FormAbout",      "FormManualControl",  "FormLanguage",
                             "FormLastPlayed", "FormPercentLoaded2", "FormTimeOut"};
// In the order of the requests, since whole lists are compared. A toggle leaves out
// FormLastPlayed; a layout, listed below, includes it.
const QStringList toggleList = {"Main",         "FormFullscreen",     "FormOpen_URL",
                                "FormSpeed",    "FormAbout",          "FormManualControl",
                                "FormLanguage", "FormPercentLoaded2", "FormTimeOut"};
const QStringList resizeList = {"Main",         "FormFullscreen", "FormOpen_URL",
                                "FormSpeed",    "FormAbout",      "FormManualControl",
                                "FormLanguage", "FormLastPlayed", "FormPercentLoaded2",
                                "FormTimeOut"};
} // namespace

// The always-on-top box, its menu item and the rule every layout applies to the main window
// and the dialogs.
class TestAlwaysOnTop : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;
    // Owned here: made in init() and deleted in cleanup().
    QList<StandInForm *> m_dialogs;

    Main &start(int top)
    {
        rig->writeSettings(QStringLiteral("StartWindowState=0\ntop=%1\n").arg(top).toLatin1());
        rig->start();
        rig->desktop->topRequests.clear();
        return *rig->main;
    }
    // The windows asked about since the last clear, by name, each with the band it was given.
    QStringList requests(bool onTop) const
    {
        QStringList names;
        for (const auto &[window, top] : rig->desktop->topRequests) {
            if (top == onTop)
                names << window->objectName();
        }
        return names;
    }
    // Topmost requests come first, then the others, so the true sequence is lost. Good for
    // contains(), not for checking an order.
    QStringList allRequests() const { return requests(true) + requests(false); }
    // A failing QCOMPARE leaves only this helper; the failure is recorded and the calling test
    // goes on.
    void verifyMarks(bool marked)
    {
        QCOMPARE(rig->main->menuItem("muTop")->isChecked(), marked);
        QCOMPARE(rig->main->menuItem("muFFCRight_Top")->isChecked(), marked);
    }
    // Aims at the centre of the drawn glyph, not of the whole widget.
    void click(XpCheckBox *box)
    {
        const QPoint glyph = box->glyphRect().center();
        QTest::mouseMove(box, glyph);
        QTest::mouseClick(box, Qt::LeftButton, {}, glyph);
    }

private Q_SLOTS:
    void init()
    {
        rig = std::make_unique<MainWindowRig>();
        for (const QString &name : dialogs)
            m_dialogs << new StandInForm(name, {"TimerHotkey"});
    }
    void cleanup()
    {
        // The main window ends first, while the dialogs it works with still exist; the rig goes
        // last.
        rig->endMain();
        qDeleteAll(m_dialogs);
        // qDeleteAll() leaves dangling pointers in the list, and the next init() appends to it.
        m_dialogs.clear();
        rig.reset();
    }

    void startUpPutsEveryWindowInTheBand_data()
    {
        QTest::addColumn<int>("top");
        QTest::newRow("ticked") << 1;
        QTest::newRow("unticked") << 0;
    }
    void startUpPutsEveryWindowInTheBand()
    {
        QFETCH(int, top);
        rig->writeSettings(QStringLiteral("top=%1\n").arg(top).toLatin1());
        rig->start();
        // Every window of the list exists afterwards; only the main window is shown.
        for (StandInForm *dialog : m_dialogs) {
            // FormFullscreen is left out because the start layout unloads it again, so it has no
            // window to look at here.
            if (dialog->name() != "FormFullscreen") {
                QVERIFY2(dialog->isLoaded(), qPrintable(dialog->name()));
                QVERIFY2(!dialog->Visible(), qPrintable(dialog->name()));
                QVERIFY2(dialog->window()->property("zevraAlwaysOnTop").toBool() == (top == 1),
                         qPrintable(dialog->name()));
            }
        }
        QCOMPARE(rig->main->window()->property("zevraAlwaysOnTop").toBool(), top == 1);
    }

    void toggle_data()
    {
        QTest::addColumn<bool>("byItem"); // the menu item, else a click on the box
        QTest::addColumn<int>("before");
        QTest::addColumn<QStringList>("madeTopmost");
        QTest::addColumn<QStringList>("madeNotTopmost");
        QTest::addColumn<bool>("marksAfter");
        QTest::addColumn<int>("after");
        QTest::newRow("box: untick") << false << 1 << QStringList() << toggleList << false << 0;
        QTest::newRow("box: tick") << false << 0 << toggleList << QStringList() << true << 1;
        // The third state changes no window and no mark; the box goes to 0 by itself.
        QTest::newRow("box: third state")
            << false << 2 << QStringList() << QStringList() << true << 0;
        QTest::newRow("item: from 1") << true << 1 << QStringList() << toggleList << false << 0;
        QTest::newRow("item: from 0") << true << 0 << toggleList << QStringList() << true << 1;
        // From the third state the two ways differ: a click on the box takes 2 to 0, while the
        // item leaves it at 2.
        QTest::newRow("item: from 2: nothing at all")
            << true << 2 << QStringList() << QStringList() << true << 2;
    }
    void toggle()
    {
        QFETCH(bool, byItem);
        QFETCH(int, before);
        QFETCH(QStringList, madeTopmost);
        QFETCH(QStringList, madeNotTopmost);
        QFETCH(bool, marksAfter);
        QFETCH(int, after);
        start(before);
        if (byItem)
            rig->main->menuItem("muTop")->trigger();
        else
            click(rig->main->Ctop());
        // Order and number count as well: a window asked about twice, or out of turn, fails the
        // row.
        QCOMPARE(requests(true), madeTopmost);
        QCOMPARE(requests(false), madeNotTopmost);
        verifyMarks(marksAfter);
        QCOMPARE(rig->main->Ctop()->Value(), after);
    }

    void everyLayoutAppliesTheBox_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<QStringList>("madeTopmost");
        QTest::addColumn<QStringList>("madeNotTopmost");
        QTest::newRow("1") << 1 << resizeList << QStringList();
        QTest::newRow("0") << 0 << QStringList() << resizeList;
        QTest::newRow("2") << 2 << QStringList() << QStringList();
    }
    void everyLayoutAppliesTheBox()
    {
        QFETCH(int, top);
        QFETCH(QStringList, madeTopmost);
        QFETCH(QStringList, madeNotTopmost);
        start(top);
        // Read after the start, because a layout has to leave the mark as it found it, whatever
        // the box holds.
        const bool marks = rig->main->menuItem("muTop")->isChecked();
        // 300 twips are 20 pixels, a real change of size. The lists below match only if this leads
        // to a single round of requests.
        rig->main->setWidth(rig->main->Width() + 300);
        QCoreApplication::processEvents();
        QCOMPARE(requests(true), madeTopmost);
        QCOMPARE(requests(false), madeNotTopmost);
        QCOMPARE(rig->main->menuItem("muTop")->isChecked(), marks);
        QCOMPARE(rig->main->Ctop()->Value(), top);
    }

    void theRecoveryWindowWaitsForTheNextLayout()
    {
        start(1);
        rig->main->menuItem("muTop")->trigger();
        QVERIFY(!allRequests().contains("FormLastPlayed"));
        // The toggle took the box from 1 to 0 without telling FormLastPlayed; this layout passes
        // the new value on.
        rig->main->Form_Resize();
        QVERIFY(requests(false).contains("FormLastPlayed"));
    }

    void aToggleBringsClosedWindowsBackHidden()
    {
        start(1);
        StandInForm *about = m_dialogs[dialogs.indexOf("FormAbout")];
        // The toggle has to load the window again to put it in the band, and must not show it as a
        // side effect.
        about->Unload();
        QVERIFY(!about->isLoaded());
        rig->main->menuItem("muTop")->trigger();
        QVERIFY(about->isLoaded());
        QVERIFY(!about->Visible());
        QCOMPARE(about->window()->property("zevraAlwaysOnTop").toBool(), false);
    }

    void aroundFullScreen_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<QStringList>("leavingTopmost");
        QTest::addColumn<QStringList>("leavingNotTopmost");
        const QStringList both = {"FormSpeed", "FormManualControl"};
        QTest::newRow("ticked") << 1 << both << QStringList();
        QTest::newRow("unticked") << 0 << QStringList() << both;
        // With the third state, leaving asks for nothing, so no request undoes what entering did.
        QTest::newRow("third state") << 2 << QStringList() << QStringList();
    }
    void aroundFullScreen()
    {
        QFETCH(int, top);
        QFETCH(QStringList, leavingTopmost);
        QFETCH(QStringList, leavingNotTopmost);
        start(top);
        // Entering: both dialogs above the full-screen window whatever the box holds.
        rig->main->SetDialogsTopmost();
        QCOMPARE(requests(true), QStringList({"FormSpeed", "FormManualControl"}));
        QCOMPARE(requests(false), QStringList());
        // Entering and leaving are judged apart, so the requests of the first step are dropped.
        rig->desktop->topRequests.clear();
        rig->main->ApplyTopToDialogs();
        QCOMPARE(requests(true), leavingTopmost);
        QCOMPARE(requests(false), leavingNotTopmost);
    }

    void loadingWindowTakesTheBox_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("requestsMade");
        QTest::newRow("ticked") << 1 << 1;
        QTest::newRow("unticked") << 0 << 1;
        QTest::newRow("third state") << 2 << 0;
    }
    void loadingWindowTakesTheBox()
    {
        QFETCH(int, top);
        QFETCH(int, requestsMade);
        start(top);
        QWidget loading;
        rig->main->ApplyTopToLoadingWindow(&loading);
        QCOMPARE(rig->desktop->topRequests.size(), requestsMade);
        // The third state records nothing, and first() must not be called on an empty list.
        if (requestsMade)
            QCOMPARE(rig->desktop->topRequests.first(), qMakePair(&loading, top == 1));
    }
};

QTEST_MAIN(TestAlwaysOnTop)
#include "tst_alwaysontop.moc"
