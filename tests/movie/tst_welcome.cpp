/*
 * Reads the generated welcome movies back through SwfReader and checks the parsed header, frames,
 * tags and background; nothing is played. The movies must already be in the Language folder under
 * the binary directory, and one that cannot be read fails the test with the reader's own error
 * text. One test runs once per language, the other holds the two movies against each other.
 */
#include "TestPaths.h"
#include "movie/SwfReader.h"

#include <QtTest>

// The welcome movies the build writes next to the program, one for each language.
class TestWelcome : public QObject
{
    Q_OBJECT

private slots:
    void shortLoopingAnimation_data();
    void shortLoopingAnimation();
    void eachLanguageHasItsOwnColours();
};

void TestWelcome::shortLoopingAnimation_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    QTest::newRow("Deutsch") << "Deutsch";
}

void TestWelcome::shortLoopingAnimation()
{
    QFETCH(QString, language);
    const QString path = TestPaths::binDir() + "/Language/" + language + ".swf";
    QString error;
    const auto movie = SwfReader::readFile(path, &error);
    QVERIFY2(movie, qPrintable(error));
    // SWF sizes are in twips, 20 to a pixel, so a 550 by 400 stage reads as 11000 by 8000.
    QCOMPARE(movie->header.frameSize, QRect(0, 0, 550 * 20, 400 * 20));
    QCOMPARE(movie->header.frameRate, 24.0);
    const int frames = int(movie->frames.size());
    // At 24 frames a second this allows a loop of one to three seconds.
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

void TestWelcome::eachLanguageHasItsOwnColours()
{
    QString error;
    const auto english = SwfReader::readFile(TestPaths::binDir() + "/Language/English.swf", &error);
    QVERIFY2(english, qPrintable(error));
    const auto german = SwfReader::readFile(TestPaths::binDir() + "/Language/Deutsch.swf", &error);
    QVERIFY2(german, qPrintable(error));
    QCOMPARE(english->background, QColor(0x1d, 0x2b, 0x53));
    QVERIFY(german->background != english->background);
    // The same animation in other colours.
    QCOMPARE(german->frames.size(), english->frames.size());
    // The HSV value is the largest colour channel, here 0x53, so both backgrounds must be equally
    // bright.
    QCOMPARE(german->background.toHsv().value(), english->background.toHsv().value());
}

QTEST_GUILESS_MAIN(TestWelcome)
#include "tst_welcome.moc"
