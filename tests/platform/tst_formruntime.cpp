/*
 * Checks the life cycle of Form (loading on first use, showing, unloading, shutting down) and the
 * tick rules of VbTimer. TestForm counts the calls that Form makes into it and supplies a window
 * with a button and a timer. Tests that count ticks exactly create a VirtualTimeSource before the
 * timers it is to drive and move it by hand; a few rules are repeated on the real clock. Tests
 * that use a form create FakePlatformServices before it.
 */
#include "FakePlatformServices.h"
#include "platform/Form.h"
#include "platform/TimeSource.h"
#include "platform/Twips.h"
#include "platform/VbTimer.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

class TestForm : public Form
{
public:
    explicit TestForm(const QString &name = QStringLiteral("TestForm"))
        : Form(name)
    { }

    int loads = 0;
    int unloads = 0;
    int kept = 0; // a field of the form: survives unloading
    // These pointers turn null when the window's children are destroyed, which is how a test can
    // see that an unloaded window is really gone.
    QPointer<QPushButton> button;
    QPointer<VbTimer> timer;
    // Runs inside Form_Load, after the count, so a test can use the form in the middle of its own
    // loading.
    std::function<void()> onLoad;

protected:
    QWidget *createWindow() override
    {
        // The button and the timer are children of the window and go with it, unlike the plain
        // fields of the form. The timer starts switched on with a 100 ms interval.
        auto *w = new FormWindow(this);
        button = new QPushButton(QStringLiteral("Close"), w);
        timer = new VbTimer(w, 100, true);
        return w;
    }
    void Form_Load() override
    {
        ++loads;
        if (onLoad)
            onLoad();
    }
    void Form_Unload() override { ++unloads; }
};

} // namespace

class TestFormRuntime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The flag is static and shared by all forms. Left set, it would keep the forms of later tests
    // from loading; cleanup runs even after a test that failed.
    void cleanup() { Form::setShuttingDown(false); }

    void timerRules()
    {
        VirtualTimeSource time;
        VbTimer timer(nullptr, 100, false);
        QSignalSpy ticks(&timer, &VbTimer::Timer);
        time.advance(500);
        QCOMPARE(ticks.count(), 0);

        // Time spent switched off does not count: ticks fall 100 and 200 ms after this call, and
        // the clock stops at 250.
        timer.setEnabled(true);
        time.advance(250);
        QCOMPARE(ticks.count(), 2);
        // Switching on a running timer keeps its schedule: the next tick is still due at 300.
        timer.setEnabled(true);
        time.advance(50);
        QCOMPARE(ticks.count(), 3);
        // Switching on a stopped timer starts a full interval.
        time.advance(20);
        // Stops 20 ms into an interval. The remaining 80 ms are not remembered: after the restart
        // 99 ms bring no tick and the 100th does.
        timer.setEnabled(false);
        time.advance(500);
        QCOMPARE(ticks.count(), 3);
        timer.setEnabled(true);
        time.advance(99);
        QCOMPARE(ticks.count(), 3);
        time.advance(1);
        QCOMPARE(ticks.count(), 4);
    }

    void zeroIntervalCountsAsOnButNeverTicks_data()
    {
        QTest::addColumn<bool>("realClock");
        QTest::newRow("virtual clock") << false;
        QTest::newRow("real clock") << true;
    }

    void zeroIntervalCountsAsOnButNeverTicks()
    {
        QFETCH(bool, realClock);
        // With no virtual source created, the timers below run on the real clock.
        std::unique_ptr<VirtualTimeSource> time;
        if (!realClock)
            time = std::make_unique<VirtualTimeSource>();
        const auto letTimePass = [&](int ms) {
            if (time)
                time->advance(ms);
            else
                QTest::qWait(ms);
        };
        VbTimer timer(nullptr, 0, true);
        QSignalSpy ticks(&timer, &VbTimer::Timer);
        VbTimer wasRunning(nullptr, 5, true);
        QSignalSpy earlierTicks(&wasRunning, &VbTimer::Timer);
        letTimePass(25);
        QVERIFY(earlierTicks.count() > 0);
        // Setting the interval to 0 on a running timer must silence it without switching it off.
        // The count is taken after the change, so ticks from before it do not matter.
        wasRunning.setInterval(0);
        const int before = earlierTicks.count();
        letTimePass(25);
        QCOMPARE(ticks.count(), 0);
        QCOMPARE(earlierTicks.count(), before);
        QVERIFY(timer.Enabled());
        QVERIFY(wasRunning.Enabled());
        // Intervals are clamped to 0 to 65535: 70000 becomes 65535 and -3 becomes 0.
        timer.setInterval(70000);
        QCOMPARE(timer.Interval(), 65535);
        timer.setInterval(-3);
        QCOMPARE(timer.Interval(), 0);
    }

    // The virtual clock is a stand-in for the real one, so a timer started with no interval
    // fires on both, as Qt's own does: the rule that such a timer never ticks is the window
    // timer's, and holds on either clock.
    void bothClocksFireABareZeroIntervalTimer_data() { zeroIntervalCountsAsOnButNeverTicks_data(); }

    void bothClocksFireABareZeroIntervalTimer()
    {
        QFETCH(bool, realClock);
        std::unique_ptr<VirtualTimeSource> time;
        if (!realClock)
            time = std::make_unique<VirtualTimeSource>();
        // Takes the timer straight from the time source in force, without VbTimer's rule for zero
        // on top. The virtual source, if wanted, must therefore exist by now.
        std::unique_ptr<TimerBackend> bare = TimeSource::current().createTimer();
        int fired = 0;
        bare->onTimeout = [&] { ++fired; };
        bare->start(0);
        if (time)
            time->advance(3);
        else
            QTest::qWait(3);
        QVERIFY(fired > 0);
        // A zero-interval timer is due again at once, so this also checks that stop cancels a
        // timeout that may already be pending.
        bare->stop();
        const int stopped = fired;
        if (time)
            time->advance(3);
        else
            QTest::qWait(3);
        QCOMPARE(fired, stopped);
    }

    void timersFireInTimeOrder()
    {
        VirtualTimeSource time;
        VbTimer fast(nullptr, 10, true);
        VbTimer slow(nullptr, 25, true);
        QStringList order;
        connect(&fast, &VbTimer::Timer, this,
                [&] { order << QString("f%1").arg(time.elapsedMs()); });
        connect(&slow, &VbTimer::Timer, this,
                [&] { order << QString("s%1").arg(time.elapsedMs()); });
        time.advance(50);
        // Both timers are due at 50, and fast, which was created first, ticks first.
        QCOMPARE(order, QStringList({"f10", "f20", "s25", "f30", "f40", "f50", "s50"}));
    }

    void handlerMayDeleteTimers()
    {
        VirtualTimeSource time;
        auto *a = new VbTimer(nullptr, 10, true);
        auto *b = new VbTimer(nullptr, 10, true);
        int bTicks = 0;
        connect(a, &VbTimer::Timer, this, [&] {
            // Both timers are due at 10 and a goes first, so b must be dropped from the round
            // already under way. The later ticks of a, up to 100, delete a null pointer, which
            // does nothing; without the reset they would delete b twice.
            delete b;
            b = nullptr;
        });
        connect(b, &VbTimer::Timer, this, [&] { ++bTicks; });
        time.advance(100);
        QCOMPARE(bTicks, 0);
        delete a;
    }

    void timerMayOutliveItsVirtualTime()
    {
        // A widget deleted later still holds its timer when the test's time source goes.
        auto time = std::make_unique<VirtualTimeSource>();
        auto timer = std::make_unique<VbTimer>(nullptr, 10, true);
        QSignalSpy ticks(timer.get(), &VbTimer::Timer);
        time->advance(25);
        QCOMPARE(ticks.count(), 2);
        // From here the timer has no clock behind it. Stopping, changing and starting it must not
        // reach into the destroyed source, and Enabled still reports what was last set.
        time.reset();
        timer->setEnabled(false);
        timer->setInterval(20);
        timer->setEnabled(true);
        QVERIFY(timer->Enabled());
        VirtualTimeSource later;
        // A timer does not move over to a later source. If it did, 100 ms at an interval of 20
        // would add five ticks.
        later.advance(100);
        QCOMPARE(ticks.count(), 2);
        timer.reset();
    }

    void loadsOnFirstUseHidden()
    {
        FakePlatformServices fake;
        TestForm form;
        QVERIFY(!form.isLoaded());
        QCOMPARE(form.loads, 0);
        // A form is listed from its construction on, before it has a window.
        QVERIFY(forms().contains(&form));

        // Setting a property is enough to load the form. It runs Form_Load once and does not show
        // the window.
        form.setLeft(1500);
        QVERIFY(form.isLoaded());
        QCOMPARE(form.loads, 1);
        QVERIFY(!form.Visible());
        QCOMPARE(form.Left(), 1500);
        form.Move(0, 0);
        QCOMPARE(form.loads, 1);
    }

    void geometryInTwips_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        // A pixel is 15 twips and the result is rounded to the nearest: 7000 / 15 = 466.67 gives
        // 467, while 6707 / 15 = 447.13 gives 447.
        QTest::newRow("exact") << 7000 << 467;
        QTest::newRow("whole") << 6705 << 447;
        QTest::newRow("rounds down") << 6707 << 447;
        QTest::newRow("rounds half up") << 22 << 1;
        QTest::newRow("zero") << 0 << 0;
    }

    void geometryInTwips()
    {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(Twips::toPixels(twips), pixels);
        FakePlatformServices fake;
        TestForm form;
        form.setWidth(twips);
        QCOMPARE(form.window()->width(), pixels);
        // The width is read back from whole pixels, so it can differ from what was set: 7000
        // becomes 467 pixels and returns as 7005.
        QCOMPARE(form.Width(), pixels * 15);
    }

    void outerSizeHoldsWhileHidden()
    {
        // The offscreen platform gives windows a frame, as a desktop does.
        FakePlatformServices fake;
        TestForm form;
        form.setWidth(6000);
        form.setHeight(4500);
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.window()));
        // The frame must really add something here, or the checks could not tell the outer size
        // from the inner one.
        QVERIFY(form.window()->frameGeometry().size() != form.window()->size());
        QCOMPARE(form.Width(), 6000);
        QCOMPARE(form.Height(), 4500);
        form.Hide();
        QCOMPARE(form.Width(), 6000);
        QCOMPARE(form.Height(), 4500);
        // A size set while hidden must survive the next Show, with the frame neither added nor
        // taken off again.
        form.setHeight(3000);
        QCOMPARE(form.Height(), 3000);
        form.Show();
        QCOMPARE(form.Height(), 3000);
        QCOMPARE(form.Width(), 6000);
    }

    void fieldsOutliveUnload()
    {
        FakePlatformServices fake;
        TestForm form;
        form.Show();
        form.kept = 42;
        QPointer<QWidget> first = form.window();
        form.Unload();
        QCOMPARE(form.unloads, 1);
        QVERIFY(!form.isLoaded());
        QCOMPARE(form.kept, 42);
        // Deletion of the window may be deferred, and no event loop runs here to carry it out, so
        // the pending deletes are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());

        QVERIFY(!form.Visible()); // loads again, hidden
        QCOMPARE(form.loads, 2);
        QCOMPARE(form.kept, 42);
    }

    void unloadStopsTheWindowsTimers()
    {
        // Must come before the form loads, because the form's timer is created with its window.
        VirtualTimeSource time;
        FakePlatformServices fake;
        TestForm form;
        form.Load();
        int ticks = 0;
        connect(form.timer, &VbTimer::Timer, this, [&] { ++ticks; });
        time.advance(250);
        QCOMPARE(ticks, 2);
        form.Unload();
        // The test delivers no deferred deletes, so the ticks must end with Unload itself, even if
        // the old window still awaits deletion.
        time.advance(1000);
        QCOMPARE(ticks, 2);
    }

    void unloadInsideOwnControlsEventIsSafe()
    {
        FakePlatformServices fake;
        TestForm form;
        form.Show();
        // The button is still in the middle of its click when its form unloads. Destroying the
        // window at once would pull the button from under that call, so the deletion has to wait
        // for the event loop.
        connect(form.button, &QPushButton::clicked, &form, [&] { form.Unload(); });
        QTest::mouseClick(form.button, Qt::LeftButton);
        QVERIFY(!form.isLoaded());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.button.isNull());
    }

    void closeBoxUnloads()
    {
        FakePlatformServices fake;
        TestForm form;
        form.Show();
        // Closing the window directly must take the same path as Unload, with Form_Unload run
        // exactly once.
        form.window()->close();
        QVERIFY(!form.isLoaded());
        QCOMPARE(form.unloads, 1);
    }

    void noWindowIsCreatedDuringShutdown()
    {
        FakePlatformServices fake;
        TestForm form;
        Form::setShuttingDown(true);
        // During shutdown Load reports failure, and properties answer with plain defaults instead
        // of building a window, so late callers need no check of their own.
        QVERIFY(!form.Load());
        QVERIFY(!form.Visible());
        QCOMPARE(form.Left(), 0);
        QCOMPARE(form.loads, 0);
    }

    void usingTheFormInsideItsOwnLoadDoesNotRecurse()
    {
        FakePlatformServices fake;
        TestForm form;
        // Setting the caption would normally load the form. Inside Form_Load the form must already
        // count as loaded, or each load would start another without end. Caption below triggers
        // the one real load and then reads the text set here.
        form.onLoad = [&] { form.setCaption(QStringLiteral("Zevra")); };
        QCOMPARE(form.Caption(), QStringLiteral("Zevra"));
        QCOMPARE(form.loads, 1);
    }

    void windowStates()
    {
        FakePlatformServices fake;
        TestForm form;
        form.Show();
        QCOMPARE(form.WindowState(), 0);
        form.setWindowState(2);
        QCOMPARE(form.WindowState(), 2);
        form.setWindowState(0);
        QCOMPARE(form.WindowState(), 0);
    }
};

// The forms are widgets and need the full QApplication that this macro creates.
QTEST_MAIN(TestFormRuntime)
#include "tst_formruntime.moc"
