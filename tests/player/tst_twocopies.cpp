#include "SwfBuilder.h"
#include "TestPaths.h"

#include "platform/PrivateProfile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The real program, copied into a folder of its own, started as several copies at once: the
// running-copy flag, the hand-off through running.dat, and a copy killed without its unload.
class TestTwoCopies : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_program;
    std::vector<std::unique_ptr<QProcess>> m_copies;

    QString file(const QString &name) const { return m_folder.filePath(name); }
    QString handOff() const
    {
        return PrivateProfile::readString("running", "path", "", 1000, file("running.dat"));
    }
    qint64 unloadMark() const
    {
        return PrivateProfile::readInt("Lastplayed", "Unload", -1, file("set.ini"));
    }

    QProcess *startCopy(const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(m_program, arguments);
        if (!process->waitForStarted(10000))
            return nullptr;
        m_copies.push_back(std::move(process));
        return m_copies.back().get();
    }

    // Started, and its recorder has marked the run: its window and timers are up.
    QProcess *startRunningCopy()
    {
        PrivateProfile::writeString("Lastplayed", "Unload", "5", file("set.ini"));
        QProcess *copy = startCopy();
        if (!copy)
            return nullptr;
        QElapsedTimer waited;
        waited.start();
        while (unloadMark() != 1 && copy->state() == QProcess::Running && waited.elapsed() < 20000)
            QTest::qWait(20);
        return unloadMark() == 1 && copy->state() == QProcess::Running ? copy : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString built = TestPaths::binDir() + "/zevra";
        if (!QFileInfo(built).isExecutable())
            QSKIP("the program is not built");
        QVERIFY(m_folder.isValid());
        m_program = file("zevra");
        QVERIFY(QFile::copy(built, m_program));
    }

    void cleanup()
    {
        for (const auto &copy : m_copies) {
            copy->kill();
            copy->waitForFinished(10000);
        }
        m_copies.clear();
    }

    void secondCopyHandsItsPathOverAndEnds()
    {
        QProcess *first = startRunningCopy();
        QVERIFY(first);
        const QString movie = SwfBuilder::squareMovie(5).save(m_folder.path(), "handed over.swf");

        QProcess *second = startCopy({movie});
        QVERIFY(second);
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // The running copy takes the path and marks the file idle again.
        QTRY_COMPARE_WITH_TIMEOUT(handOff(), QString("empty"), 20000);
        QCOMPARE(first->state(), QProcess::Running);

        QProcess *third = startCopy();
        QVERIFY(third);
        QVERIFY(third->waitForFinished(20000));
        QCOMPARE(third->exitCode(), 0);
        QCOMPARE(handOff(), QString("empty")); // no command line: nothing written
    }

    void killedCopyLeavesNoFlagBehind()
    {
        QProcess *crashed = startRunningCopy();
        QVERIFY(crashed);
        crashed->kill();
        QVERIFY(crashed->waitForFinished(10000));
        QVERIFY(QFile::exists(file("zevra.lock")));
        QCOMPARE(unloadMark(), qint64(1)); // no unload step ran

        // The next copy runs as the only one and holds the flag in its turn.
        QProcess *next = startRunningCopy();
        QVERIFY(next);
        QProcess *another = startCopy({file("any.swf")});
        QVERIFY(another);
        QVERIFY(another->waitForFinished(20000));
        QCOMPARE(another->exitCode(), 0);
        QCOMPARE(next->state(), QProcess::Running);
    }
};

QTEST_MAIN(TestTwoCopies)
#include "tst_twocopies.moc"
