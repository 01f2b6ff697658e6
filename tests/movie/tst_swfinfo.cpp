/*
 * Runs the swfinfo executable as a child process on movies made with SwfBuilder and checks its
 * exit code, the JSON on standard output and the text on standard error. QtTest calls initTestCase
 * first, which settles the tool's path; the tests then write their movies into one temporary
 * folder and hand the paths to run. The expected values come from what the builder was told, so
 * builder and tool are checked against each other.
 */
#include "SwfBuilder.h"
#include "TestPaths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The swfinfo tool from the build's bin folder, run on generated movies.
class TestSwfInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void describesMovie_data();
    void describesMovie();
    void countsFramesByShowFrame();
    void refusesBadInput();

private:
    QProcess *run(const QString &movie);
    QString m_tool;
    QTemporaryDir m_dir;
};

void TestSwfInfo::initTestCase()
{
    m_tool = TestPaths::binDir() + "/swfinfo";
    // A skip in initTestCase keeps QtTest from running the test functions at all.
    if (!QFileInfo(m_tool).isExecutable())
        QSKIP("swfinfo is not built");
}

QProcess *TestSwfInfo::run(const QString &movie)
{
    // The test object is the parent and frees the process, so callers can read output and exit
    // code without deleting it.
    auto *process = new QProcess(this);
    process->start(m_tool, {movie});
    process->waitForFinished(30000);
    return process;
}

void TestSwfInfo::describesMovie_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<QString>("signature");
    QTest::newRow("FWS") << int(SwfBuilder::Compression::None) << "FWS";
    QTest::newRow("CWS") << int(SwfBuilder::Compression::Zlib) << "CWS";
    QTest::newRow("ZWS") << int(SwfBuilder::Compression::Lzma) << "ZWS";
}

void TestSwfInfo::describesMovie()
{
    QFETCH(int, compression);
    QFETCH(QString, signature);
    SwfBuilder b(13, QSize(320, 200), 29.97);
    b.setBackground(QColor(0x10, 0xa0, 0xff));
    b.defineShapeRect(1, QRectF(0, 0, 100, 100), Qt::red);
    b.placeObject2(1, 1);
    for (int i = 0; i < 6; ++i)
        b.showFrame();
    // Differs from the six ShowFrame tags on purpose: the two counts in the JSON cannot be mixed
    // up unnoticed.
    b.setHeaderFrameCount(9);
    const QString path =
        b.save(m_dir.path(), signature + ".swf", SwfBuilder::Compression(compression));

    QProcess *process = run(path);
    QCOMPARE(process->exitCode(), 0);
    QJsonParseError parseError;
    const QJsonObject info =
        QJsonDocument::fromJson(process->readAllStandardOutput(), &parseError).object();
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    QCOMPARE(info["signature"].toString(), signature);
    QCOMPARE(info["version"].toInt(), 13);
    QCOMPARE(info["width"].toDouble(), 320.0);
    QCOMPARE(info["height"].toDouble(), 200.0);
    // The header holds the rate in 1/256 steps: 29.97 * 256 = 7672.32 is kept as 7672, which reads
    // back as 29.96875.
    QCOMPARE(info["frameRate"].toDouble(), 7672 / 256.0);
    QCOMPARE(info["frameCount"].toInt(), 6);
    QCOMPARE(info["headerFrameCount"].toInt(), 9);
    QCOMPARE(info["background"].toString(), QString("#10a0ff"));
    const QJsonObject tags = info["tags"].toObject();
    // QJsonObject sorts its keys as strings, so "26" comes before "9".
    QCOMPARE(tags.keys(), (QStringList {"1", "2", "26", "9"}));
    QCOMPARE(tags["1"].toInt(), 6);
    QCOMPARE(tags["9"].toInt(), 1);
}

void TestSwfInfo::countsFramesByShowFrame()
{
    // Tags but no ShowFrame: no frame of the timeline, whatever the header claims.
    SwfBuilder b(10, QSize(100, 100), 12);
    b.setBackground(Qt::black);
    b.defineShapeRect(1, QRectF(0, 0, 100, 100), Qt::red);
    b.placeObject2(1, 1);
    b.setHeaderFrameCount(1);
    QProcess *process = run(b.save(m_dir.path(), "noframes.swf"));
    QCOMPARE(process->exitCode(), 0);
    const QJsonObject info = QJsonDocument::fromJson(process->readAllStandardOutput()).object();
    // The default of -1 tells a missing key from a real count of 0.
    QCOMPARE(info["frameCount"].toInt(-1), 0);
    QCOMPARE(info["headerFrameCount"].toInt(), 1);
    QVERIFY(!info["tags"].toObject().contains("1"));
}

void TestSwfInfo::refusesBadInput()
{
    // One file exists but has no SWF signature, the other path is never created; both must fail
    // with a message and no partial JSON.
    const QString text = SwfBuilder::saveBytes(m_dir.path(), "text.swf", "plain text");
    for (const QString &path : {text, m_dir.filePath("missing.swf")}) {
        QProcess *process = run(path);
        QVERIFY(process->exitCode() != 0);
        QVERIFY(process->readAllStandardOutput().isEmpty());
        QVERIFY(!process->readAllStandardError().trimmed().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestSwfInfo)
#include "tst_swfinfo.moc"
