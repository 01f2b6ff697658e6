/*
 * Checks two services of the Qt platform layer: turning a classic '|' file filter into Qt's ';;'
 * form, and switching always-on-top without disturbing the widget it is applied to.
 */
#include "platform/QtPlatformServices.h"

#include <QWidget>
#include <QWindow>
#include <QtTest>

class TestQtServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classicFilterBecomesQtFilter_data()
    {
        QTest::addColumn<QString>("classic");
        QTest::addColumn<QString>("qt");
        QTest::newRow("movie filter") << "SWF Movie (*.swf)|*.swf|All Files (*.*)|*.*|"
                                      << "SWF Movie (*.swf);;All Files (*.*)";
        // Names and patterns alternate between the bars. A name that lacks its patterns gets them
        // in brackets, with ';' turned into a space.
        QTest::newRow("name without patterns") << "Movies|*.swf;*.spl|"
                                               << "Movies (*.swf *.spl)";
        QTest::newRow("empty") << ""
                               << "";
    }

    void classicFilterBecomesQtFilter()
    {
        QFETCH(QString, classic);
        QFETCH(QString, qt);
        QCOMPARE(QtPlatformServices::qtFilter(classic), qt);
    }

    void alwaysOnTopKeepsPlaceSizeAndVisibility()
    {
        QtPlatformServices services;
        QWidget shown;
        shown.setGeometry(120, 80, 300, 200);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        // Kept for comparison: QWidget::setWindowFlags() hides a shown widget, and a re-created
        // window could lose its place.
        QWindow *handle = shown.windowHandle();
        const QRect before = shown.geometry();

        services.setAlwaysOnTop(&shown, true);
        QVERIFY(shown.isVisible());
        QCOMPARE(shown.windowHandle(), handle); // not re-created
        QVERIFY(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(shown.geometry(), before);
        services.setAlwaysOnTop(&shown, false);
        QVERIFY(!handle->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(shown.geometry(), before);

        // Never shown, so the hint is read from the widget's own flags instead of a window handle.
        QWidget hidden;
        hidden.resize(50, 40);
        services.setAlwaysOnTop(&hidden, true);
        QVERIFY(!hidden.isVisible());
        QCOMPARE(hidden.size(), QSize(50, 40));
        QVERIFY(hidden.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
};

QTEST_MAIN(TestQtServices)
#include "tst_qtservices.moc"
