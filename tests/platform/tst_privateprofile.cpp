/*
 * Checks how PrivateProfile reads and writes INI files, on real files in a temporary folder. A
 * typical test puts raw bytes at m_path, makes a call and compares either the value returned or
 * the exact bytes left behind. The rules pinned down are that names ignore case, that a write
 * touches only the lines it concerns, and that a write which cannot be completed leaves the old
 * file as it was. init hands each test a fresh path with no file, so a test that writes nothing
 * first works on a missing file.
 */
#include "FileSizeLimit.h"
#include "platform/PrivateProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPrivateProfile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

    // The file is closed, and so flushed, on return; the call under test then sees all the bytes.
    void writeFile(const QByteArray &bytes)
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray fileBytes()
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        // init also runs before each data row, and the rows of one test share its name, so the
        // file of the previous row has to be removed.
        m_path = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(m_path);
    }

    void readString_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("buffer");
        QTest::addColumn<QString>("expected");

        const QByteArray basic = "[set]\r\nLanguage=English\r\ntop=1\r\n[Other]\r\nkey=x\r\n";
        QTest::newRow("plain") << basic << "set"
                               << "Language" << 50 << "English";
        QTest::newRow("names ignore case") << basic << "SET"
                                           << "LANGUAGE" << 50 << "English";
        QTest::newRow("missing key") << basic << "set"
                                     << "nothing" << 50 << "dflt";
        QTest::newRow("missing section") << basic << "none"
                                         << "top" << 50 << "dflt";
        QTest::newRow("key of another section") << basic << "set"
                                                << "key" << 50 << "dflt";
        // One pair of quotes around a value is dropped; a quote without its partner is part of the
        // value.
        QTest::newRow("quotes dropped") << QByteArray("[r]\npath=\"/a b/c.swf\"\n") << "r"
                                        << "path" << 50 << "/a b/c.swf";
        QTest::newRow("one quote kept") << QByteArray("[r]\npath=\"/a\n") << "r"
                                        << "path" << 50 << "\"/a";
        // Spaces are trimmed around section, key and value, but those inside the value stay.
        QTest::newRow("spaces around") << QByteArray("[ r ]\n  k  =  v w  \n") << "r"
                                       << "k" << 50 << "v w";
        // The size counts bytes and keeps one back, as for a terminator: 5 leaves room for 0123.
        // In the next row 4 leaves three bytes, which would hold ab and half of the é, so the é is
        // left out whole.
        QTest::newRow("cut to buffer - 1") << QByteArray("[r]\nk=0123456789\n") << "r"
                                           << "k" << 5 << "0123";
        // "é" is two bytes: a cut never splits it
        QTest::newRow("cut at character") << QByteArray("[r]\nk=ab\xc3\xa9z\n") << "r"
                                          << "k" << 4 << "ab";
        // The default obeys the same limit as a stored value: of dflt, a buffer of 3 leaves df.
        QTest::newRow("default cut too") << QByteArray() << "r"
                                         << "k" << 3 << "df";
        // A key that is present with nothing after it counts as found, so the default is not used.
        QTest::newRow("empty value") << QByteArray("[r]\nk=\n") << "r"
                                     << "k" << 50 << "";
        QTest::newRow("two quotes are an empty value") << QByteArray("[r]\nk=\"\"\n") << "r"
                                                       << "k" << 50 << "";
        // [r] and [R] are the same section, and for a key given twice the first one in the file
        // wins: 1, not 3.
        QTest::newRow("first of two keys")
            << QByteArray("[r]\nk=1\n[s]\nk=2\n[R]\nK=3\nj=4\n") << "r"
            << "k" << 50 << "1";
        // The search does not end with the first [r] block; j stands only in the later [R].
        QTest::newRow("repeated section adds its keys")
            << QByteArray("[r]\nk=1\n[s]\nk=2\n[R]\nK=3\nj=4\n") << "r"
            << "j" << 50 << "4";
        QTest::newRow("comment ignored") << QByteArray("[r]\n;k=1\nk=2\n") << "r"
                                         << "k" << 50 << "2";
        // Unless the mark is skipped, the first line does not begin with a bracket and its section
        // would be missed.
        QTest::newRow("byte order mark before the first section")
            << QByteArray("\xef\xbb\xbf[r]\r\nk=v\r\n") << "r"
            << "k" << 50 << "v";
        QTest::newRow("lf only and no final newline") << QByteArray("[r]\nk=v") << "r"
                                                      << "k" << 50 << "v";
        // Each invalid byte becomes one replacement character, and the valid x after them
        // survives.
        QTest::newRow("bad utf-8 does not crash") << QByteArray("[r]\nk=\xff\xfe\x80x\n") << "r"
                                                  << "k" << 50 << "\ufffd\ufffd\ufffdx";
    }

    void readString()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, buffer);
        QFETCH(QString, expected);
        // A row with no bytes leaves the file missing, which tests the default for an absent file.
        if (!file.isEmpty())
            writeFile(file);
        QCOMPARE(PrivateProfile::readString(section, key, "dflt", buffer, m_path), expected);
    }

    void readInt_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << QByteArray("6705") << qint64(6705);
        QTest::newRow("negative") << QByteArray("-12") << qint64(-12);
        // Reading takes the leading digits and stops at the first other character: 12abc gives 12
        // and 4.9 gives 4. With no digits at all the result is 0.
        QTest::newRow("digits then text") << QByteArray("12abc") << qint64(12);
        QTest::newRow("text") << QByteArray("abc") << qint64(0);
        QTest::newRow("decimal point") << QByteArray("4.9") << qint64(4);
        QTest::newRow("empty") << QByteArray("") << qint64(0);
        // Values beyond the signed 32-bit range stop at its ends and do not wrap round.
        QTest::newRow("huge stays in 32 bits")
            << QByteArray("99999999999999999999") << qint64(2147483647);
        QTest::newRow("huge negative") << QByteArray("-99999999999") << qint64(-2147483648LL);
    }

    void readInt()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        writeFile("[set]\nheight=" + value + "\n");
        // The key exists in each row, so the default 77 must not come back, not even for an empty
        // value.
        QCOMPARE(PrivateProfile::readInt("set", "HEIGHT", 77, m_path), expected);
    }

    void readIntDefaults()
    {
        // The default comes back unchanged in three cases: no file, a file without the key, and a
        // file without the section.
        QCOMPARE(PrivateProfile::readInt("set", "height", 6705, m_path), qint64(6705));
        writeFile("[set]\nwidth=1\n");
        QCOMPARE(PrivateProfile::readInt("set", "height", 6705, m_path), qint64(6705));
        QCOMPARE(PrivateProfile::readInt("other", "width", -5, m_path), qint64(-5));
    }

    void writeCreatesFileSectionAndKey()
    {
        // The first call has to create the file and the section, the second adds a key to that
        // section, and the third starts a new section.
        QVERIFY(PrivateProfile::writeString("set", "top", "1", m_path));
        QVERIFY(PrivateProfile::writeString("set", "loop", "0", m_path));
        QVERIFY(PrivateProfile::writeString("Lastplayed", "Unload", "1", m_path));
        QCOMPARE(PrivateProfile::readString("set", "top", "", 50, m_path), QString("1"));
        QCOMPARE(PrivateProfile::readString("set", "loop", "", 50, m_path), QString("0"));
        QCOMPARE(PrivateProfile::readString("lastplayed", "unload", "", 50, m_path), QString("1"));
    }

    void writeReplacesKeyInAnyCase()
    {
        writeFile("; keep me\n[set]\nSHOWORHIDETB=1\nother=x\n[Lastplayed]\nUnload=1\n");
        QVERIFY(PrivateProfile::writeString("set", "showorhidetb", "0", m_path));
        QVERIFY(PrivateProfile::writeString("lastplayed", "Unload", "0", m_path));
        const QByteArray bytes = fileBytes();
        // The count is case-sensitive and so finds the new spelling only. Had the old
        // SHOWORHIDETB=1 line stayed in front, the first match would win and the readInt check
        // below would give 1.
        QCOMPARE(bytes.count("howorhidetb"), 1);
        QVERIFY(bytes.contains("; keep me"));
        QVERIFY(bytes.contains("other=x"));
        QCOMPARE(PrivateProfile::readInt("set", "ShoworHidetb", 5, m_path), qint64(0));
        QCOMPARE(PrivateProfile::readInt("Lastplayed", "Unload", 5, m_path), qint64(0));
    }

    void quotedEmptyValueReadsEmpty()
    {
        QVERIFY(PrivateProfile::writeString("r", "k", "\"\"", m_path));
        // A new file is written with CRLF line ends. The quotes are stored as given and dropped
        // only on reading.
        QCOMPARE(fileBytes(), QByteArray("[r]\r\nk=\"\"\r\n"));
        QCOMPARE(PrivateProfile::readString("r", "k", "dflt", 50, m_path), QString(""));
    }

    void writeKeepsEveryOtherByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key"); // "" clears the section
        QTest::addColumn<QByteArray>("after");
        // The byte e9 on its own is not valid UTF-8. Decoding the whole file and encoding it again
        // would change it, so lines that are not concerned must be carried over as raw bytes.
        QTest::newRow("Latin-1 in another section")
            << QByteArray("[other]\nname=ren\xe9\n[set]\ntop=1\n") << "set"
            << "top" << QByteArray("[other]\nname=ren\xe9\n[set]\ntop=0\n");
        // The new key goes above the blank line that parts the sections, and takes the CRLF ends
        // of the file.
        QTest::newRow("new key after the section's last line")
            << QByteArray("[set]\r\ntop=1\r\n\r\n[x]\r\nname=ren\xe9\r\n") << "set"
            << "loop" << QByteArray("[set]\r\ntop=1\r\nloop=0\r\n\r\n[x]\r\nname=ren\xe9\r\n");
        // The missing line break has to be added first, or the new header would run on from the
        // last value.
        QTest::newRow("new section after a last line without a break")
            << QByteArray("[x]\nname=ren\xe9") << "set"
            << "top" << QByteArray("[x]\nname=ren\xe9\n[set]\ntop=0\n");
        // The changed line is written afresh without its old spacing, while the mark, the comments
        // and their trailing spaces stay.
        QTest::newRow("byte order mark, comments and spacing")
            << QByteArray("\xef\xbb\xbf; caf\xe9  \n[set]\n  top = 1 \n\t; x\xff\n") << "set"
            << "top" << QByteArray("\xef\xbb\xbf; caf\xe9  \n[set]\ntop=0\n\t; x\xff\n");
        // Clearing removes the lines of the section but leaves its header, here found under a name
        // in other case.
        QTest::newRow("cleared section")
            << QByteArray("[URL]\r\nnumber=1\r\n0=a\r\n[x]\nname=ren\xe9\n") << "url"
            << "" << QByteArray("[URL]\r\n[x]\nname=ren\xe9\n");
    }

    void writeKeepsEveryOtherByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        writeFile(before);
        if (key.isEmpty())
            QVERIFY(PrivateProfile::clearSection(section, m_path));
        else
            QVERIFY(PrivateProfile::writeString(section, key, "0", m_path));
        QCOMPARE(fileBytes(), after);
    }

    void writeIsAtomic_data()
    {
        QTest::addColumn<int>("limit"); // bytes a file may grow to; 0: no limit
        QTest::addColumn<int>("valueSize");
        // Without a limit the write succeeds, and what is checked is that a reader with the old
        // file open is not disturbed.
        QTest::newRow("old file held open by a reader") << 0 << 100 * 1024;
        // A short text may fail only when buffers are flushed at the end, a long one already while
        // it is being written; both failures must be noticed and reported.
        QTest::newRow("short write dies half way") << 8 << 30;
        QTest::newRow("long write dies half way") << 4096 << 100 * 1024;
    }

    void writeIsAtomic()
    {
        QFETCH(int, limit);
        QFETCH(int, valueSize);
        const bool diesHalfWay = limit > 0;
        // A folder for each row lets the listing at the end show exactly what this one write left
        // behind.
        const QString folder = m_dir.filePath(QTest::currentDataTag());
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/running.dat";
        const QByteArray old = "[running]\r\npath=empty\r\n[other]\r\nname=ren\xe9\r\n";
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(old);
        }
        QFile reader(path);
        // Unbuffered, so that the later readAll goes to the file itself and cannot be answered
        // from data fetched before the write.
        QVERIFY(reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        const QString value = QString(valueSize, 'p');
        if (diesHalfWay) {
            // Set up only after the old file is written, and kept to this block, so that the limit
            // meets the write under test.
            FileSizeLimit diskFull(limit);
            QVERIFY(diskFull.isSet());
            QVERIFY(!PrivateProfile::writeString("running", "path", value, path));
        } else {
            QVERIFY(PrivateProfile::writeString("running", "path", value, path));
        }
        // The reader that had the file open reads the old file whole.
        QCOMPARE(reader.readAll(), old);
        // Opening by name again finds whatever file now stands at the path, while the reader above
        // stays with the one it opened.
        QFile now(path);
        QVERIFY(now.open(QIODevice::ReadOnly));
        if (diesHalfWay)
            QCOMPARE(now.readAll(), old); // the old file stands, whole
        else
            QCOMPARE(PrivateProfile::readString("running", "path", "", 200 * 1024, path), value);
        // Nothing half written is left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"running.dat"}));
    }

    void newKeyLandsInItsSection()
    {
        writeFile("[a]\nx=1\n\n[b]\ny=2\n");
        // Appending at the end of the file would put z into [b], so the key has to be inserted
        // before that header.
        QVERIFY(PrivateProfile::writeString("a", "z", "3", m_path));
        QCOMPARE(PrivateProfile::readString("a", "z", "", 50, m_path), QString("3"));
        QCOMPARE(PrivateProfile::readString("b", "z", "none", 50, m_path), QString("none"));
        QCOMPARE(PrivateProfile::readString("b", "y", "", 50, m_path), QString("2"));
    }

    void lineBreaksAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as it stands, this value would spill over into lines of its own and create a
        // [set] section with top=0, which the last check of the test looks for.
        QTest::newRow("value lf") << "path"
                                  << "/a.swf\n[set]\ntop=0";
        QTest::newRow("value cr") << "path"
                                  << "/a.swf\rx=1";
        QTest::newRow("key lf") << "pa\nth"
                                << "x";
        // A key without a name is refused in the same way, although it holds no line break.
        QTest::newRow("empty key") << ""
                                   << "x";
    }

    void lineBreaksAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        writeFile("[running]\npath=empty\n");
        // A refusal must come before anything is written: the bytes are compared, not just the
        // value read back.
        QVERIFY(!PrivateProfile::writeString("running", key, value, m_path));
        QCOMPARE(fileBytes(), QByteArray("[running]\npath=empty\n"));
        QCOMPARE(PrivateProfile::readString("set", "top", "none", 50, m_path), QString("none"));
    }

    void severalKeysGoInOneWrite()
    {
        writeFile("[set]\ntop=1\n[Lastplayed]\nUNLOAD=0\nPath=/old.swf\n");
        // Keys already there are replaced where they stand and take the new spelling, so UNLOAD=0
        // becomes Unload=1 above Path. Currentframe is new and goes to the end of the section;
        // given twice in the list, it is written once, with the later value 6.
        QVERIFY(PrivateProfile::writeStrings(
            "lastplayed",
            {{"Currentframe", "5"}, {"Path", "/new.swf"}, {"Unload", "1"}, {"Currentframe", "6"}},
            m_path));
        // The file keeps its own line breaks.
        QCOMPARE(
            fileBytes(),
            QByteArray("[set]\ntop=1\n[Lastplayed]\nUnload=1\nPath=/new.swf\nCurrentframe=6\n"));
        // One key that cannot be written refuses the whole list.
        const QByteArray before = fileBytes();
        // Path alone would be acceptable, but the line break in Time must stop both, so the list
        // has to be checked before the file is changed.
        QVERIFY(!PrivateProfile::writeStrings("Lastplayed", {{"Path", "/a.swf"}, {"Time", "1\n2"}},
                                              m_path));
        QCOMPARE(fileBytes(), before);
    }

    void unicodeRoundTrip()
    {
        // Contains letters of two and three bytes in UTF-8; the buffer of 1000 is ample, so no cut
        // can hide a wrong conversion.
        const QString path = QStringLiteral("/home/ünï/映画 1.swf");
        QVERIFY(PrivateProfile::writeString("running", "path", path, m_path));
        QCOMPARE(PrivateProfile::readString("running", "path", "", 1000, m_path), path);
    }

    void clearSectionKeepsOthers()
    {
        writeFile("[URL]\nnumber=2\n0=http://a/x.swf\n1=http://b/y.swf\n[keep]\nk=v\n");
        // The numbered entries go with number, so that no old list can be read back, and the
        // section after it is untouched.
        QVERIFY(PrivateProfile::clearSection("url", m_path));
        QCOMPARE(PrivateProfile::readString("URL", "number", "none", 50, m_path), QString("none"));
        QCOMPARE(PrivateProfile::readString("keep", "k", "", 50, m_path), QString("v"));
        QVERIFY(fileBytes().contains("[URL]"));
    }

    void noFileNamedGivesDefaultsQuietly()
    {
        // A caller that found no file (a missing language, say) passes no name at all.
        QTest::failOnWarning(QRegularExpression(".*"));
        // Qt prints a warning when a file without a name is opened, and here any warning fails the
        // test. The calls must therefore turn back before they try to open anything.
        QCOMPARE(PrivateProfile::readString("Menu", "muFile", "File", 50, QString()),
                 QString("File"));
        QCOMPARE(PrivateProfile::readInt("set", "top", 3, QString()), qint64(3));
        QVERIFY(!PrivateProfile::writeString("set", "top", "1", QString()));
        QVERIFY(!PrivateProfile::clearSection("URL", QString()));
    }

    void fileTooLargeToReadWholeIsNotRewritten()
    {
        // The wanted key is in the first few bytes, so finding it is not the obstacle. A rewrite
        // needs the whole file in memory; done from a part of it, it would lose the rest, so both
        // calls must refuse and leave the size as it was.
        QByteArray big = "[set]\ntop=1\n";
        big += QByteArray(17 * 1024 * 1024, ';');
        writeFile(big);
        QVERIFY(!PrivateProfile::writeString("set", "top", "0", m_path));
        QVERIFY(!PrivateProfile::clearSection("set", m_path));
        QCOMPARE(QFileInfo(m_path).size(), big.size());
    }

    void unwritableFolderFailsQuietly()
    {
        // Missing folders are not created: the write reports failure, and reading treats the path
        // like any absent file.
        const QString path = m_dir.filePath("no/such/folder/set.ini");
        QVERIFY(!PrivateProfile::writeString("set", "top", "1", path));
        QCOMPARE(PrivateProfile::readInt("set", "top", 9, path), qint64(9));
    }
};

QTEST_GUILESS_MAIN(TestPrivateProfile)
#include "tst_privateprofile.moc"
