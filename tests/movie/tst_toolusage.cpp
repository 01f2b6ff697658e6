/*
 * Starts the command-line tools with good and bad argument lists and checks where the usage text
 * goes. When help is asked for it belongs on standard output with exit code 0; after a wrong call
 * it belongs on standard error with a failing code. The data function lists the calls, and
 * printsUsage runs once for each row.
 */
#include "TestPaths.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// The command-line tools explain themselves when asked and when called wrongly.
class TestToolUsage : public QObject
{
    Q_OBJECT

private slots:
    void printsUsage_data();
    void printsUsage();
};

void TestToolUsage::printsUsage_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("asked"); // --help: usage on stdout and success

    QTest::newRow("swfinfo --help") << "swfinfo" << QStringList {"--help"} << true;
    QTest::newRow("swfinfo no movie") << "swfinfo" << QStringList {} << false;
    // The movies named in these rows are never created: the argument count must be judged before a
    // file is opened, or another message would come first.
    QTest::newRow("swfinfo two movies") << "swfinfo" << QStringList {"a.swf", "b.swf"} << false;
    QTest::newRow("swfrender --help") << "swfrender" << QStringList {"--help"} << true;
    QTest::newRow("swfrender no arguments") << "swfrender" << QStringList {} << false;
    QTest::newRow("swfrender movie only") << "swfrender" << QStringList {"a.swf"} << false;
    QTest::newRow("swfrender width without height")
        << "swfrender" << QStringList {"a.swf", "0", "out.png", "100"} << false;
}

void TestToolUsage::printsUsage()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(bool, asked);

    const QString path = TestPaths::binDir() + "/" + tool;
    // Skips the current row only, so one tool can be tested without the other.
    if (!QFileInfo(path).isExecutable())
        QSKIP("the tool is not built");
    QProcess process;
    process.start(path, arguments);
    // Also fails when the process could not be started.
    QVERIFY(process.waitForFinished(30000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());

    // The bare tool name is expected, although the tool is started by its full path.
    const QString usage = QStringLiteral("usage: ") + tool;
    if (asked) {
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(out.startsWith(usage), qPrintable(out));
        QVERIFY(err.isEmpty());
    } else {
        QVERIFY(process.exitCode() != 0);
        QVERIFY2(err.startsWith(usage), qPrintable(err));
        QVERIFY(out.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestToolUsage)
#include "tst_toolusage.moc"
