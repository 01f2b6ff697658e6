/*
 * Starts the main window with given settings, changes its size, toolbar or window state, and
 * compares the pixel geometry of its controls with places worked out in twips. start() and
 * resizeTo() both run the pending window events before they return, because the layout follows
 * size events and nothing may be compared earlier. Other tests call Form_Resize() or a toolbar
 * handler directly to judge one layout by itself. The playerState() values ChromeHeight and
 * ToolbarAdjust tie the tests together: the movie's height is the window's height less the first
 * plus the second.
 */
#include "MainWindowRig.h"
#include "StandInForm.h"
#include "platform/Twips.h"

// Where the main window puts its toolbar, movie and playback panel as its size, the toolbar and
// the button style change.
class TestLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    Main &start(const QByteArray &settings)
    {
        rig->writeSettings(settings);
        rig->start();
        QCoreApplication::processEvents(); // what the window system answers to showing it
        return *rig->main;
    }
    // Width and height are set one after the other, in twips, so a layout may meet the new width
    // with the old height. The result counts only once the events have run.
    void resizeTo(int width, int height)
    {
        rig->main->setWidth(width);
        rig->main->setHeight(height);
        QCoreApplication::processEvents();
    }
    QWidget *control(const char *name) { return rig->main->control(name); }
    // There are 15 twips to a pixel: px(7005) is 467. Places such as 1420 are no multiple of 15,
    // so sums are made in twips and converted once; converting the parts one by one can be a pixel
    // off.
    static int px(int twips) { return Twips::toPixels(twips); }
    // A control's place in twips, from its pixels.
    static int topOf(QWidget *w) { return Twips::fromPixels(w->y()); }

private Q_SLOTS:
    void init() { rig = std::make_unique<MainWindowRig>(); }
    void cleanup() { rig.reset(); }

    void layoutFollowsTheWindow_data()
    {
        // The sizes in the rows are multiples of 15 twips and not below 6705 by 3000. Otherwise
        // the window would round them or spring back, and the size check after resizeTo() would
        // fail.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("toolbar");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("playerTop");
        QTest::addColumn<int>("playerBottomFromWindowBottom");
        QTest::addColumn<int>("toolbarHeight");
        QTest::addColumn<int>("rowLeft");
        // The movie ends 1450 twips above the window's bottom with style 2 or 3 whether or not
        // the toolbar shows, 1660 with style 1; the panel starts 1420 above it.
        QTest::newRow("design size, toolbar shown, style 2")
            << 7005 << 6705 << 1 << 2 << 550 << 1450 << 520 << 0;
        // The movie's height here is 6705 - 1450 - 180 = 5075 twips, which is also 6705 - 2440 +
        // 810 by ChromeHeight and ToolbarAdjust. With the toolbar shown it is 6705 - 1450 - 550 =
        // 4705, or 6705 - 2440 + 440.
        QTest::newRow("design size, toolbar hidden, style 2")
            << 7005 << 6705 << 0 << 2 << 180 << 1450 << 150 << 0;
        // Style 1 takes 210 twips more from the movie: 1660 against 1450 here, and 2650 against
        // 2440 in ChromeHeight.
        QTest::newRow("wide, toolbar shown, style 1")
            << 15000 << 9000 << 1 << 1 << 550 << 1660 << 520 << 0;
        QTest::newRow("wide, toolbar hidden, style 1")
            << 15000 << 9000 << 0 << 1 << 180 << 1660 << 150 << 0;
        // The button row is 3255 twips wide, so a left edge of -3300 puts its right edge at -45,
        // just outside the panel.
        QTest::newRow("tall, toolbar shown, style 3")
            << 9000 << 14010 << 1 << 3 << 550 << 1450 << 520 << -3300;
        QTest::newRow("smallest, toolbar hidden, style 3")
            << 6705 << 3000 << 0 << 3 << 180 << 1450 << 150 << -3300;
    }
    void layoutFollowsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, toolbar);
        QFETCH(int, style);
        QFETCH(int, playerTop);
        QFETCH(int, playerBottomFromWindowBottom);
        QFETCH(int, toolbarHeight);
        QFETCH(int, rowLeft);
        start(QStringLiteral("StartWindowState=0\nShoworHidetb=%1\nButtons=%2\n")
                  .arg(toolbar)
                  .arg(style)
                  .toLatin1());
        resizeTo(width, height);
        // Checked before the controls, since every expected place below is worked out from this
        // size.
        QCOMPARE(rig->main->Width(), width);
        QCOMPARE(rig->main->Height(), height);

        MoviePlayer *player = rig->main->Player1();
        QCOMPARE(player->x(), 0);
        QCOMPARE(player->y(), px(playerTop));
        QCOMPARE(player->width(), px(width));
        QCOMPARE(player->height(), px(height - playerBottomFromWindowBottom - playerTop));

        QWidget *panel = control("Allctrl");
        // The panel follows the window's bottom edge but keeps its own size, even at a width of
        // 6705, where it reaches past the window's right edge.
        QCOMPARE(panel->geometry(), QRect(px(30), px(height - 1420), px(7140), px(615)));
        QWidget *bottom = control("LabelBottom");
        // Measured from the panel's place after rounding to whole pixels, not from the window's
        // height, so the strip keeps its distance to the panel.
        QCOMPARE(bottom->geometry(), QRect(0, px(topOf(panel) + 640), px(width), px(255)));
        QWidget *bar = control("Toolbar");
        // The toolbar ends at 10 + 520 = 530 or 10 + 150 = 160 twips, in both cases 20 above the
        // movie's top at 550 or 180.
        QCOMPARE(bar->geometry(), QRect(0, px(10), px(width), px(toolbarHeight)));
        QCOMPARE(control("Ctrlbutton2")->x(), px(rowLeft));
        // The row keeps its buttons; style 3 only moves it out of sight.
        QVERIFY(rig->shown("Cstop"));
        // The slider keeps its place with every style, also when style 3 moves the row above it
        // away.
        QCOMPARE(control("Slider1")->geometry(), QRect(0, px(300), px(3255), px(315)));
    }

    void designPlacesOfThePanel()
    {
        start("StartWindowState=0\n");
        // In twips and relative to each control's own parent, so places of controls with different
        // parents cannot be compared with one another.
        const QList<QPair<const char *, QRect>> places = {
            {"Ctrlbutton2", {0, 0, 3255, 285}},   {"Slider1", {0, 300, 3255, 315}},
            {"Ctop", {3480, 50, 1215, 255}},      {"Cloop", {4680, 50, 1095, 255}},
            {"Lgoto1", {3480, 360, 420, 200}},    {"Tgoto", {3900, 360, 520, 180}},
            {"num", {4560, 380, 2325, 210}},      {"Hidetb", {0, 0, 150, 520}},
            {"Showtb", {0, 0, 520, 150}},         {"Open1", {150, 15, 495, 495}},
            {"Open2", {650, 15, 150, 495}},       {"Speed", {810, 15, 495, 495}},
            {"Fullscreen", {1315, 15, 495, 495}},
        };
        for (const auto &[name, twips] : places) {
            // Position and size are rounded separately: {3480, 360, 420, 200} gives x 232, y 24,
            // width 28 and a height rounded from 13.3.
            const QRect pixels(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
            QVERIFY2(control(name)->geometry() == pixels, name);
        }
        // The percentage keeps its design place but may reach further right, where nothing
        // stands, so that its text fits.
        const QRect percentage = control("LabelPercentage")->geometry();
        QCOMPARE(percentage.topLeft(), QPoint(px(5880), px(90)));
        QCOMPARE(percentage.height(), px(200));
        QVERIFY(percentage.width() >= px(375));
        // right() is the last pixel inside the rectangle, so staying below px(7140), which is 476,
        // still lets the label end flush with the panel's right edge.
        QVERIFY(percentage.right() < px(7140));
        for (const char *name : {"Ctop", "Cloop", "Lgoto1", "Tgoto", "num"})
            QVERIFY2(!percentage.intersects(control(name)->geometry()), name);
        // Play and pause share one place; the others stand in a row, 255 twips square.
        QCOMPARE(control("Cplay")->geometry(), control("Cpause")->geometry());
        // Walks the row from left to right: gaps are allowed, overlaps are not. Cpause is missing
        // from the names because it shares Cplay's place and would count as an overlap.
        int lastRight = 0;
        for (const char *name : {"Cplay", "Cstop", "Creplay", "Czoomin", "Cshowall", "Czoomout",
                                 "Cback", "Cforward"}) {
            QWidget *button = control(name);
            QCOMPARE(button->size(), QSize(px(255), px(255)));
            QCOMPARE(button->y(), px(10));
            QVERIFY2(button->x() >= lastRight, name);
            lastRight = button->x() + button->width();
        }
        QVERIFY(lastRight <= px(3255));
        // With no movie loaded the percentage and both counters read 0, and the go-to box is
        // empty.
        QCOMPARE(rig->main->label("LabelPercentage")->text(), QString("0"));
        QCOMPARE(rig->main->now2()->text(), QString("0"));
        QCOMPARE(rig->main->total2()->text(), QString("0"));
        QCOMPARE(rig->main->Tgoto()->text(), QString());
    }

    void panelTextsFitTheirPlaces_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("go-to label") << "Lgoto1"
                                     << "Goto";
        QTest::newRow("counters' label") << "LFrames"
                                         << "Frames";
        QTest::newRow("current frame") << "now2"
                                       << "99999";
        QTest::newRow("last frame") << "total2"
                                    << "99999";
        QTest::newRow("percentage at the end") << "LabelPercentage"
                                               << "100%";
        // Past 100 while an earlier movie's last frame stands.
        QTest::newRow("percentage past 100") << "LabelPercentage"
                                             << "1000%";
    }
    void panelTextsFitTheirPlaces()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        start("StartWindowState=0\n");
        QLabel *shown = rig->main->label(label);
        shown->setText(text);
        // Measured with the label's own font against the room inside its frame and margins, so the
        // outcome depends on the font in use, and the message gives both widths.
        QVERIFY2(shown->fontMetrics().horizontalAdvance(text) <= shown->contentsRect().width(),
                 qPrintable(QString("%1 px for %2 px of text")
                                .arg(shown->contentsRect().width())
                                .arg(shown->fontMetrics().horizontalAdvance(text))));
    }

    void springsBackToTheMinimum_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<int>("expectedHeight");
        // 6700 twips are 446.7 pixels: the window keeps whole pixels, 447 of them.
        QTest::newRow("narrow") << 4500 << 6000 << 6705 << 6000;
        QTest::newRow("low") << 9000 << 1500 << 9000 << 3000;
        QTest::newRow("both") << 1500 << 1500 << 6705 << 3000;
        QTest::newRow("exactly the minimum") << 6705 << 3000 << 6705 << 3000;
        // One pixel above the minimum in each direction, 448 by 201 pixels, which has to stay as
        // it is.
        QTest::newRow("just above") << 6720 << 3015 << 6720 << 3015;
    }
    void springsBackToTheMinimum()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, expectedWidth);
        QFETCH(int, expectedHeight);
        start("StartWindowState=0\nShoworHidetb=1\n");
        resizeTo(width, height);
        // resizeTo() has run the events once; this second round lets the corrected size be laid
        // out as well.
        QCoreApplication::processEvents();
        QCOMPARE(rig->main->Width(), expectedWidth);
        QCOMPARE(rig->main->Height(), expectedHeight);
        // The movie must be sized for the corrected height, not the one asked for: in the row
        // "low" that is 3000 - 2440 + 440 = 1000 twips.
        QCOMPARE(rig->main->Player1()->height(), px(expectedHeight - 2440 + 440));
    }

    void minimisedWindowIsNotCorrected()
    {
        start("StartWindowState=0\nShoworHidetb=1\n");
        // Taken at the normal size, as the value the movie has to keep through the minimised
        // layout.
        const int playerHeight = rig->main->Player1()->height();
        rig->main->setWindowState(1);
        QCOMPARE(rig->main->WindowState(), 1);
        // Laid out before the test platform answers with a size of its own for the minimised
        // window.
        rig->main->setWidth(4500);
        rig->main->setHeight(2010);
        rig->main->Form_Resize();
        // Both values are below the minimum of 6705 by 3000 and still stand, because the minimum
        // is not enforced while the window state is 1.
        QCOMPARE(rig->main->Width(), 4500);
        QCOMPARE(rig->main->Height(), 2010);
        // The panel, the bottom strip and the toolbar still follow; the movie does not.
        QCOMPARE(control("Allctrl")->y(), px(2010 - 1420));
        QCOMPARE(control("LabelBottom")->width(), px(4500));
        QCOMPARE(control("Toolbar")->width(), px(4500));
        QCOMPARE(rig->main->Player1()->height(), playerHeight);
    }

    void startLayout_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("windowState");
        // The height that the playback panel and the bars take from the movie before ToolbarAdjust
        // is added back. It depends on the button style: 2650 for style 1, 2440 for 2 and 3.
        QTest::addColumn<int>("chromeHeight");
        QTest::addColumn<int>("rowLeft");
        QTest::newRow("defaults: maximised, style 2") << QByteArray() << 2 << 2440 << 0;
        QTest::newRow("minimised comes back normal")
            << QByteArray("StartWindowState=1\n") << 0 << 2440 << 0;
        QTest::newRow("normal, style 1")
            << QByteArray("StartWindowState=0\nButtons=1\n") << 0 << 2650 << 0;
        QTest::newRow("style 3 hides the row")
            << QByteArray("StartWindowState=0\nButtons=3\n") << 0 << 2440 << -3300;
        // A style outside 1 to 3 sets no height and moves no row, so ChromeHeight stays 0 and the
        // row stays at 0.
        QTest::newRow("other style changes nothing")
            << QByteArray("StartWindowState=0\nButtons=9\n") << 0 << 0 << 0;
        QTest::newRow("other window state is normal")
            << QByteArray("StartWindowState=7\n") << 0 << 2440 << 0;
    }
    void startLayout()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, windowState);
        QFETCH(int, chromeHeight);
        QFETCH(int, rowLeft);
        start(settings);
        QCOMPARE(rig->main->WindowState(), windowState);
        // int() gives QCOMPARE the same type on both sides.
        QCOMPARE(int(playerState().ChromeHeight), chromeHeight);
        QCOMPARE(control("Ctrlbutton2")->x(), px(rowLeft));
        // The first start hides the toolbar; the movie sits under the thin strip, sized by the
        // layout that followed showing the window.
        QCOMPARE(int(playerState().ToolbarAdjust), 810);
        QCOMPARE(rig->main->Player1()->y(), px(180));
        QCOMPARE(rig->main->Player1()->height(), px(rig->main->Height() - chromeHeight + 810));
    }

    void toolbarByEveryWay()
    {
        start("StartWindowState=0\nShoworHidetb=1\n");
        QCOMPARE(int(playerState().ToolbarShown), 1);
        const QList<const char *> big = {"Open1", "Open2", "Speed", "Hidetb"};
        // The movie's top moves by 550 - 180 = 370 twips and its height by 810 - 440 = 370, so its
        // bottom edge stays put when the toolbar comes or goes. A failing check leaves only this
        // lambda; the test goes on to the next step.
        const auto verifyShown = [&](bool toolbarShown) {
            QCOMPARE(int(playerState().ToolbarShown), toolbarShown ? 1 : 0);
            QCOMPARE(int(playerState().ToolbarAdjust), toolbarShown ? 440 : 810);
            QCOMPARE(control("Toolbar")->height(), px(toolbarShown ? 520 : 150));
            for (const char *name : big)
                QVERIFY2(rig->shown(name) == toolbarShown, name);
            QCOMPARE(rig->shown("Showtb"), !toolbarShown);
            QCOMPARE(rig->main->Player1()->y(), px(toolbarShown ? 550 : 180));
            QCOMPARE(rig->main->Player1()->height(),
                     px(rig->main->Height() - 2440 + (toolbarShown ? 440 : 810)));
        };
        verifyShown(true);
        Q_EMIT rig->main->imageButton("Hidetb")->Click();
        verifyShown(false);
        Q_EMIT rig->main->imageButton("Showtb")->Click();
        verifyShown(true);

        QAction *item = rig->main->menuItem("muShoworhidetb");
        item->trigger();
        verifyShown(false);
        item->trigger();
        verifyShown(true);

        // A double click on the toolbar's own area, not on one of its buttons.
        QWidget *bar = control("Toolbar");
        // Worked out while the toolbar is 520 twips high, so the point lies about 17 pixels down.
        const QPoint empty(bar->width() - 5, bar->height() / 2);
        QTest::mouseDClick(bar, Qt::LeftButton, {}, empty);
        verifyShown(false);
        // The hidden toolbar is only 150 twips, 10 pixels, high. The earlier point would miss it,
        // hence a height of 5.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, 5));
        verifyShown(true);
        // Ends on a button, so the toolbar must not take it as a double click of its own and hide.
        QTest::mouseDClick(control("Speed"), Qt::LeftButton);
        verifyShown(true);
    }

    void savedToolbarValueOtherThanZeroOrOne()
    {
        // The saved 5 is kept as it is. It counts neither as shown nor as hidden, so ToolbarAdjust
        // and the movie's top stay 0 and both strip buttons are visible.
        start("StartWindowState=0\nShoworHidetb=5\n");
        QCOMPARE(int(playerState().ToolbarShown), 5);
        QCOMPARE(int(playerState().ToolbarAdjust), 0);
        QVERIFY(rig->shown("Showtb"));
        QVERIFY(rig->shown("Hidetb"));
        QCOMPARE(control("Toolbar")->height(), px(520));
        QCOMPARE(rig->main->Player1()->y(), 0);
        QCOMPARE(rig->main->Player1()->height(), px(rig->main->Height() - 2440));

        // The menu item does nothing for a value that is neither 0 nor 1.
        rig->main->menuItem("muShoworhidetb")->trigger();
        QCOMPARE(int(playerState().ToolbarShown), 5);
        // A double click finds the show strip visible and shows the toolbar.
        rig->main->Toolbar_DblClick();
        QCOMPARE(int(playerState().ToolbarShown), 1);
        QVERIFY(!rig->shown("Showtb"));
    }

    void fullScreenButtonWaitsForTheWholeMovie()
    {
        start("StartWindowState=0\nShoworHidetb=1\n");
        // No welcome movie in the test's folder: nothing is loaded.
        QVERIFY(rig->main->Player1()->PercentLoaded() < 100);
        rig->main->Hidetb_Click();
        QVERIFY(!rig->shown("Fullscreen"));
        rig->main->Showtb_Click();
        QVERIFY(!rig->shown("Fullscreen"));

        const QString movie = rig->movie("m.swf", 3);
        QVERIFY(rig->main->Player1()->load(movie));
        QCOMPARE(rig->main->Player1()->PercentLoaded(), 100);
        // Whether the button shows is decided when the toolbar is shown, so the handler has to run
        // again after the load.
        rig->main->Showtb_Click();
        QVERIFY(rig->shown("Fullscreen"));
    }

    void fullScreenWindowTakesOverTheLayout()
    {
        // Made before start(), so that start-up finds a window of this name to load and unload.
        StandInForm fullScreen("FormFullscreen");
        start("StartWindowState=0\nShoworHidetb=1\n");
        // The start layout unloads it; the first layout had created it.
        QVERIFY(fullScreen.loads >= 1);
        QVERIFY(fullScreen.unloads >= 1);

        const QRect panel = control("Allctrl")->geometry();
        const QSize player = rig->main->Player1()->size();
        fullScreen.Show();
        resizeTo(12000, 9000);
        QCOMPARE(control("Allctrl")->geometry(), panel);
        QCOMPARE(rig->main->Player1()->size(), player);
        fullScreen.Hide();
        // One pixel more each way than before: asking for the same 12000 by 9000 again would be no
        // change of size and bring no layout.
        resizeTo(12015, 9015);
        QCOMPARE(control("Allctrl")->y(), px(9015 - 1420));
    }

    void aWindowStateChangeLaysOutAgain()
    {
        // Minimising and restoring keep the window's size, but they are changes of its size to
        // the window system all the same, and the layout follows each.
        StandInForm progress("FormPercentLoaded2");
        StandInForm monitor("FormPercentLoaded", {"TimerMenu"});
        start("StartWindowState=2\n");
        QCOMPARE(rig->main->WindowState(), 2);
        // One of the two conditions for TimerMenu; the other is a maximised main window.
        progress.Show();
        rig->main->setWindowState(1);
        QCoreApplication::processEvents();
        VbTimer *menuTimer = monitor.window()->findChild<VbTimer *>("TimerMenu");
        // The timer is stopped by hand and the record cleared, so what is found afterwards can
        // come only from the restoring.
        menuTimer->setEnabled(false);
        rig->desktop->topRequests.clear();
        rig->main->setWindowState(2);
        QCoreApplication::processEvents();
        QVERIFY(menuTimer->Enabled());
        QVERIFY(!rig->desktop->topRequests.isEmpty());
    }

    void loadMonitorTimerRunsWhileMaximised()
    {
        StandInForm progress("FormPercentLoaded2");
        StandInForm monitor("FormPercentLoaded", {"TimerMenu"});
        start("StartWindowState=0\n");
        VbTimer *menuTimer = monitor.window()->findChild<VbTimer *>("TimerMenu");
        // Called directly, so that each of the three steps is judged at once: neither condition,
        // the progress window alone, then both.
        rig->main->Form_Resize();
        QVERIFY(!menuTimer->Enabled()); // not visible, not maximised
        progress.Show();
        rig->main->Form_Resize();
        QVERIFY(!menuTimer->Enabled()); // not maximised
        rig->main->setWindowState(2);
        rig->main->Form_Resize();
        QVERIFY(menuTimer->Enabled());
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
