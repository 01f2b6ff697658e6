#include "TestPaths.h"
#include "movie/SwfReader.h"

#include <QtTest>

// The welcome movie the build writes next to the program.
class TestWelcome : public QObject
{
    Q_OBJECT

private slots:
    void shortLoopingAnimation();
};

void TestWelcome::shortLoopingAnimation()
{
    const QString path = TestPaths::binDir() + "/Language/English.swf";
    QString error;
    const auto movie = SwfReader::readFile(path, &error);
    QVERIFY2(movie, qPrintable(error));
    QCOMPARE(movie->header.frameSize, QRect(0, 0, 550 * 20, 400 * 20));
    QCOMPARE(movie->header.frameRate, 24.0);
    const int frames = int(movie->frames.size());
    QVERIFY2(frames >= 24 && frames <= 72, qPrintable(QString::number(frames)));
    QVERIFY(movie->background != Qt::white);
    for (int i = 0; i < frames; ++i) {
        const SwfFrame &frame = movie->frames[i];
        bool moves = false;
        for (int t = frame.firstTag; t < frame.firstTag + frame.tagCount; ++t) {
            QVERIFY2(movie->tags[t].code != 12, "no frame actions: the player's loop repeats it");
            moves |= movie->tags[t].code == 26;
        }
        QVERIFY2(moves, qPrintable(QString("frame %1 changes nothing").arg(i)));
    }
}

QTEST_GUILESS_MAIN(TestWelcome)
#include "tst_welcome.moc"
