/*
 * Checks the About box by driving the whole program through a MainWindowRig, made and started anew
 * for each test run. The tests reach the box through about(), which asks ProgramWindows for it at
 * the time of the call, so that a box unloaded midway is asked for again. Results are then read
 * back from the rig: its desktop lists the addresses opened, and positions.ini in its folder holds
 * the stored place.
 */
#include "MainWindowRig.h"
#include "controls/XpCmdButton.h"
#include "player/ProgramWindows.h"
#include "windows/FormAbout.h"

#include <QDir>
#include <QLineEdit>

// The About box: its texts, banner, links, Close and its place.
class TestAbout : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    FormAbout &about() const
    {
        return *ProgramWindows::get<FormAbout>(QStringLiteral("FormAbout"));
    }

private Q_SLOTS:
    void init()
    {
        rig = std::make_unique<MainWindowRig>();
        rig->start();
    }
    void cleanup() { rig.reset(); }

    void helpMenuShowsTheBoxWithItsTexts()
    {
        about().Unload(); // the start-up layout brought it into being
        rig->main->menuItem("muAbout")->trigger();
        FormAbout &box = about();
        QVERIFY(box.Visible());
        QCOMPARE(box.Caption(), QString("About"));
        // At 15 twips to the pixel this is 294 x 292 pixels.
        QCOMPARE(box.ScaleWidth(), 4410);
        QCOMPARE(box.ScaleHeight(), 4380);
        QCOMPARE(box.Text1()->text(), QString("Zevra Player"));
        QCOMPARE(box.Text2()->text(), QString("V 0.5.8"));
        QVERIFY(box.Text1()->isReadOnly());
        QCOMPARE(box.Text1()->palette().color(QPalette::Base), QColor(192, 192, 255));
        QCOMPARE(box.Cwebsite()->Caption(), QString("www.zevra-player.example"));
        QCOMPARE(box.xpcmdbutton1()->Caption(), QString("Close"));
        QCOMPARE(box.Ccontact()->Caption(), QString("Contact Us"));
        QCOMPARE(box.window()->palette().color(QPalette::Window), QColor(237, 233, 235));

        const QString folder = qEnvironmentVariable("ZEVRA_DUMP");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            box.window()->grab().save(folder + QStringLiteral("/about.png"));
        }
    }

    void bannerIsOurPicture()
    {
        const QPixmap banner = about().Image2()->pixmap();
        QCOMPARE(banner.size(), QSize(296, 170));
        QCOMPARE(about().Image2()->geometry(), QRect(0, 0, 296, 170));
        // A picture, not a fill: many colours, and white letters on the blue.
        const QImage image = banner.toImage();
        QSet<QRgb> colours;
        // Every fourth pixel both ways gives 74 x 43 = 3182 samples for the count.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        }
        QVERIFY(colours.size() > 100);
    }

    void linksOpenTheMakersSiteAndTheBoxStays()
    {
        FormAbout &box = about();
        box.Show();
        rig->click(box.Cwebsite());
        rig->click(box.Ccontact());
        // The whole list is compared, so an extra opening or a swapped order fails as well.
        QCOMPARE(rig->desktop->browserUrls,
                 QStringList({"http://www.zevra-player.example",
                              "http://www.zevra-player.example/contact.htm"}));
        QVERIFY(box.Visible());
    }

    void closeUnloadsAndStoresThePlace_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Close") << false;
        QTest::newRow("close box") << true;
    }
    void closeUnloadsAndStoresThePlace()
    {
        QFETCH(bool, closeBox);
        about().Unload(); // stores where the start put it
        // Must follow the Unload above, which would write the start-up place over these values.
        // 750 and 1500 twips are 50 and 100 pixels.
        rig->writeFile("positions.ini", "[1]\nx=750\ny=1500\n");
        FormAbout &box = about();
        box.Show();
        QCOMPARE(box.Left(), 750);
        QCOMPARE(box.Top(), 1500);
        box.Move(3000, 4500);
        if (closeBox)
            box.window()->close();
        else
            rig->click(box.xpcmdbutton1());
        QVERIFY(!box.isLoaded());
        // The default of 0 differs from the expected place, so a key that was not written fails
        // here.
        QCOMPARE(PrivateProfile::readInt("1", "x", 0, rig->file("positions.ini")), qint64(3000));
        QCOMPARE(PrivateProfile::readInt("1", "y", 0, rig->file("positions.ini")), qint64(4500));
        QVERIFY(rig->main->Visible());
    }
};

// The Q_OBJECT class stands in a .cpp, so its moc output has to be included below it or the
// program does not link.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
