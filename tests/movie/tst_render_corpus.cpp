/*
 * Renders the movies of a corpus folder, when there is one, and runs the swfrender program as a
 * separate process. The corpus test makes one data row per movie, steps its timeline through the
 * frames and checks position, picture size and, for part of the collection, that something was
 * drawn. The tool tests write small generated movies into a temporary folder and judge swfrender
 * from outside, by its exit code, its error output and the picture it leaves.
 */
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"
#include "TestPaths.h"

#include "movie/SwfReader.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString swfrender()
{
    return QDir(TestPaths::binDir()).filePath(QStringLiteral("swfrender"));
}

// Looks exactly one folder deep: movies lying directly in the corpus folder or deeper down are not
// listed. Without a corpus the list is empty.
QStringList corpusMovies()
{
    QStringList files;
    const QString dir = TestPaths::corpusDir();
    if (dir.isEmpty())
        return files;
    for (const QString &sub : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &name : QDir(dir + "/" + sub).entryList({"*.swf"}, QDir::Files))
            files.append(dir + "/" + sub + "/" + name);
    }
    return files;
}

// Pixels that differ from the background colour.
int inkedPixels(const QImage &image, const QColor &background)
{
    int count = 0;
    // image.pixel() includes alpha and QColor::rgb() is opaque, so a pixel that is not fully
    // opaque counts as ink even if its colour matches.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background.rgb();
    return count;
}

} // namespace

class TestRenderCorpus : public QObject
{
    Q_OBJECT

private slots:
    void everyFrameRenders_data();
    void everyFrameRenders();
    void toolWritesTheFrame();
    void toolRefusesWhatItCannotRead_data();
    void toolRefusesWhatItCannotRead();
};

void TestRenderCorpus::everyFrameRenders_data()
{
    QTest::addColumn<QString>("path");
    if (TestPaths::corpusDir().isEmpty())
        QSKIP("no corpus folder beside the project");
    // Rows are named by folder and file, such as "real/name.swf", which keeps equal file names in
    // different folders apart.
    for (const QString &file : corpusMovies())
        QTest::newRow(
            qPrintable(QFileInfo(file).dir().dirName() + "/" + QFileInfo(file).fileName()))
            << file;
}

void TestRenderCorpus::everyFrameRenders()
{
    QFETCH(QString, path);
    if (TestPaths::corpusDir().isEmpty())
        QSKIP("no corpus folder beside the project");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    RenderHarness h(file.readAll(), QSize(275, 200));
    QVERIFY2(h.ok(), qPrintable(h.error()));
    const int frames = h.timeline().frameCount();
    QVERIFY(frames > 0);
    const QColor background = h.library().movie().background;
    int inkedFrames = 0;
    // The timeline already stands on frame 0 after loading, so the first pass draws without a
    // tick. From then on one tick must lead to exactly the next frame.
    for (int f = 0; f < frames; ++f) {
        if (f > 0)
            h.timeline().tick(true);
        QCOMPARE(h.timeline().currentFrame(), f);
        const QImage image = h.render();
        QCOMPARE(image.size(), QSize(275, 200));
        // Adds one for a frame with any ink, however many pixels it has.
        inkedFrames += inkedPixels(image, background) > 0;
    }
    // Every movie of the real collection shows something; the blank one of the small set not.
    if (path.contains(QLatin1String("/real/")))
        QVERIFY2(inkedFrames > 0, "nothing drawn in any frame");
}

void TestRenderCorpus::toolWritesTheFrame()
{
    QTemporaryDir dir;
    // Frame 1 of the square movie, drawn at half size: the red square's centre lands at (75, 75).
    SwfBuilder b = SwfBuilder::squareMovie(3);
    const QString movie =
        b.save(dir.path(), QStringLiteral("square.swf"), SwfBuilder::Compression::Zlib);
    const QString out = dir.filePath(QStringLiteral("frame.png"));
    QProcess tool;
    tool.start(swfrender(),
               {movie, QStringLiteral("1"), out, QStringLiteral("275"), QStringLiteral("200")});
    // False if the program did not start or is still running after 30 seconds; the exit code means
    // something only after this check.
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    QImage image(out);
    QCOMPARE(image.size(), QSize(275, 200));
    // At half size (75, 75) is stage point (150, 150), inside the square, while (40, 40) is (80,
    // 80), outside it on the background.
    QCOMPARE(image.pixelColor(75, 75), QColor(Qt::red));
    QCOMPARE(image.pixelColor(40, 40), QColor(Qt::white));

    // Without a size, the stage's.
    QProcess plain;
    // Writes over the picture of the first run, so finding 550 by 400 instead of 275 by 200 also
    // proves that this run wrote its own.
    plain.start(swfrender(), {movie, QStringLiteral("0"), out});
    QVERIFY(plain.waitForFinished(30000));
    QCOMPARE(plain.exitCode(), 0);
    QCOMPARE(QImage(out).size(), QSize(550, 400));
}

void TestRenderCorpus::toolRefusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("frame");
    QTest::newRow("not a movie") << QByteArray("hello, this is text") << "0";
    // Frames count from 0: a movie of three has 0, 1 and 2, which makes 3 the first number past
    // the end.
    QTest::newRow("frame past the end") << SwfBuilder::squareMovie(3).bytes() << "3";
    QTest::newRow("bad frame number") << SwfBuilder::squareMovie(3).bytes() << "first";
}

void TestRenderCorpus::toolRefusesWhatItCannotRead()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, frame);
    QTemporaryDir dir;
    const QString movie = SwfBuilder::saveBytes(dir.path(), QStringLiteral("movie.swf"), content);
    const QString out = dir.filePath(QStringLiteral("frame.png"));
    QProcess tool;
    tool.start(swfrender(), {movie, frame, out});
    QVERIFY(tool.waitForFinished(30000));
    QVERIFY(tool.exitCode() != 0);
    QVERIFY(!tool.readAllStandardError().trimmed().isEmpty());
    // The folder is new for each row, so a picture here could only come from the refused run.
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_MAIN(TestRenderCorpus)
#include "tst_render_corpus.moc"
