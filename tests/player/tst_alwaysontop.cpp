#include "FakePlatformServices.h"
#include "StandInForm.h"
#include "controls/XpCheckBox.h"
#include "platform/TimeSource.h"
#include "player/Main.h"
#include "player/PlayerState.h"

#include <QAction>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {
const QStringList dialogs = {"FormFullscreen", "FormOpen_URL",       "FormSpeed",
                             "FormAbout",      "FormManualControl",  "FormLanguage",
                             "FormLastPlayed", "FormPercentLoaded2", "FormTimeOut"};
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

    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<FakePlatformServices> m_services;
    QList<StandInForm *> m_dialogs;
    std::unique_ptr<Main> m_main;

    Main &start(int top)
    {
        QFile file(m_services->folder + "/set.ini");
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("[set]\nStartWindowState=0\ntop=%1\n").arg(top).toLatin1());
        file.close();
        m_main = std::make_unique<Main>();
        m_main->start();
        m_services->topRequests.clear();
        return *m_main;
    }
    // The windows asked about since the last clear, by name, each with the band it was given.
    QStringList requests(bool onTop) const
    {
        QStringList names;
        for (const auto &[window, top] : m_services->topRequests) {
            if (top == onTop)
                names << window->objectName();
        }
        return names;
    }
    QStringList allRequests() const { return requests(true) + requests(false); }
    void verifyMarks(bool marked)
    {
        QCOMPARE(m_main->menuItem("muTop")->isChecked(), marked);
        QCOMPARE(m_main->menuItem("muFFCRight_Top")->isChecked(), marked);
    }
    void click(XpCheckBox *box)
    {
        const QPoint glyph = box->glyphRect().center();
        QTest::mouseMove(box, glyph);
        QTest::mouseClick(box, Qt::LeftButton, {}, glyph);
    }

private Q_SLOTS:
    void init()
    {
        m_time = std::make_unique<VirtualTimeSource>();
        m_services = std::make_unique<FakePlatformServices>();
        playerState() = PlayerState {};
        Form::setShuttingDown(false);
        for (const QString &name : dialogs)
            m_dialogs << new StandInForm(name, {"TimerHotkey"});
    }
    void cleanup()
    {
        m_main.reset();
        qDeleteAll(m_dialogs);
        m_dialogs.clear();
        m_services.reset();
        m_time.reset();
        Form::setShuttingDown(false);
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
        m_main = std::make_unique<Main>();
        QFile file(m_services->folder + "/set.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[set]\ntop=%1\n").arg(top).toLatin1());
        file.close();
        m_main->start();
        // Every window of the list exists afterwards; only the main window is shown.
        for (StandInForm *dialog : m_dialogs) {
            if (dialog->name() != "FormFullscreen") {
                QVERIFY2(dialog->isLoaded(), qPrintable(dialog->name()));
                QVERIFY2(!dialog->Visible(), qPrintable(dialog->name()));
                QVERIFY2(dialog->window()->property("zevraAlwaysOnTop").toBool() == (top == 1),
                         qPrintable(dialog->name()));
            }
        }
        QCOMPARE(m_main->window()->property("zevraAlwaysOnTop").toBool(), top == 1);
    }

    void clickOnTheBox_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QStringList>("madeTopmost");
        QTest::addColumn<QStringList>("madeNotTopmost");
        QTest::addColumn<bool>("marksAfter");
        QTest::addColumn<int>("after");
        QTest::newRow("untick") << 1 << QStringList() << toggleList << false << 0;
        QTest::newRow("tick") << 0 << toggleList << QStringList() << true << 1;
        // The third state changes no window and no mark; the box goes to 0 by itself.
        QTest::newRow("third state") << 2 << QStringList() << QStringList() << true << 0;
    }
    void clickOnTheBox()
    {
        QFETCH(int, before);
        QFETCH(QStringList, madeTopmost);
        QFETCH(QStringList, madeNotTopmost);
        QFETCH(bool, marksAfter);
        QFETCH(int, after);
        start(before);
        click(m_main->Ctop());
        QCOMPARE(requests(true), madeTopmost);
        QCOMPARE(requests(false), madeNotTopmost);
        verifyMarks(marksAfter);
        QCOMPARE(m_main->Ctop()->Value(), after);
    }

    void menuItem_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QStringList>("madeTopmost");
        QTest::addColumn<QStringList>("madeNotTopmost");
        QTest::addColumn<bool>("marksAfter");
        QTest::addColumn<int>("after");
        QTest::newRow("from 1") << 1 << QStringList() << toggleList << false << 0;
        QTest::newRow("from 0") << 0 << toggleList << QStringList() << true << 1;
        QTest::newRow("from 2: nothing at all") << 2 << QStringList() << QStringList() << true << 2;
    }
    void menuItem()
    {
        QFETCH(int, before);
        QFETCH(QStringList, madeTopmost);
        QFETCH(QStringList, madeNotTopmost);
        QFETCH(bool, marksAfter);
        QFETCH(int, after);
        start(before);
        m_main->menuItem("muTop")->trigger();
        QCOMPARE(requests(true), madeTopmost);
        QCOMPARE(requests(false), madeNotTopmost);
        verifyMarks(marksAfter);
        QCOMPARE(m_main->Ctop()->Value(), after);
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
        const bool marks = m_main->menuItem("muTop")->isChecked();
        m_main->setWidth(m_main->Width() + 300);
        QCoreApplication::processEvents();
        QCOMPARE(requests(true), madeTopmost);
        QCOMPARE(requests(false), madeNotTopmost);
        QCOMPARE(m_main->menuItem("muTop")->isChecked(), marks);
        QCOMPARE(m_main->Ctop()->Value(), top);
    }

    void theRecoveryWindowWaitsForTheNextLayout()
    {
        start(1);
        m_main->menuItem("muTop")->trigger();
        QVERIFY(!allRequests().contains("FormLastPlayed"));
        m_main->Form_Resize();
        QVERIFY(requests(false).contains("FormLastPlayed"));
    }

    void aToggleBringsClosedWindowsBackHidden()
    {
        start(1);
        StandInForm *about = m_dialogs[dialogs.indexOf("FormAbout")];
        about->Unload();
        QVERIFY(!about->isLoaded());
        m_main->menuItem("muTop")->trigger();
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
        QTest::newRow("third state") << 2 << QStringList() << QStringList();
    }
    void aroundFullScreen()
    {
        QFETCH(int, top);
        QFETCH(QStringList, leavingTopmost);
        QFETCH(QStringList, leavingNotTopmost);
        start(top);
        // Entering: both dialogs above the full-screen window whatever the box holds.
        m_main->SetDialogsTopmost();
        QCOMPARE(requests(true), QStringList({"FormSpeed", "FormManualControl"}));
        QCOMPARE(requests(false), QStringList());
        m_services->topRequests.clear();
        m_main->ApplyTopToDialogs();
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
        m_main->ApplyTopToLoadingWindow(&loading);
        QCOMPARE(m_services->topRequests.size(), requestsMade);
        if (requestsMade)
            QCOMPARE(m_services->topRequests.first(), qMakePair(&loading, top == 1));
    }
};

QTEST_MAIN(TestAlwaysOnTop)
#include "tst_alwaysontop.moc"
