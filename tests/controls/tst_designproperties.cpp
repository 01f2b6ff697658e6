/*
 * Checks how a bag of named design-time values turns loosely typed entries into colours, truth
 * values, fonts and widget geometry, and how OLE colour numbers become QColor. Qt Test pairs each
 * slot with the one of the same name plus _data and runs it once per row, so the column names
 * there must match the QFETCH names. Keys are often looked up in another case than they were
 * stored in, so these tests rely on the case rule too.
 */
#include "controls/DesignProperties.h"
#include "controls/OleColor.h"

#include <QTest>
#include <QWidget>

class TestDesignProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keysWithoutRegardToCase();
    void colours_data();
    void colours();
    void truthValues_data();
    void truthValues();
    void fonts();
    void extenderPlacesInTwips();
    void oleColours_data();
    void oleColours();
};

void TestDesignProperties::keysWithoutRegardToCase()
{
    DesignProperties design {{QStringLiteral("Caption"), QStringLiteral("OK")}};
    QVERIFY(design.contains(QStringLiteral("CAPTION")));
    QCOMPARE(design.stringValue(QStringLiteral("caption"), QString()), QStringLiteral("OK"));
    // Inserting under another spelling replaces the value instead of adding a second entry, which
    // the lookup with the first spelling shows.
    design.insert(QStringLiteral("CAPTION"), QStringLiteral("Cancel"));
    QCOMPARE(design.stringValue(QStringLiteral("Caption"), QString()), QStringLiteral("Cancel"));
    // A missing value gives the caller's default, also for a value that is not a number.
    QCOMPARE(design.intValue(QStringLiteral("State"), 4), 4);
    // The key exists here, but its text is "Cancel", so the default comes from the failed
    // conversion.
    QCOMPARE(design.intValue(QStringLiteral("caption"), 4), 4);
}

void TestDesignProperties::colours_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("number") << QVariant(65535) << quint32(65535);
    QTest::newRow("system colour as a large number")
        << QVariant(qint64(0x8000000F)) << quint32(0x8000000F);
    // The same 32 bits read as signed: -2147483633 + 4294967296 = 2147483663, which is 0x8000000F.
    QTest::newRow("system colour as a negative long")
        << QVariant(int(-2147483633)) << quint32(0x8000000F);
    QTest::newRow("hex text") << QVariant(QStringLiteral("&H00EBE9ED&")) << quint32(0x00EBE9ED);
    QTest::newRow("decimal text") << QVariant(QStringLiteral("255")) << quint32(255);
    // The expected value is OleColors::buttonFace, the default that colours() passes in.
    QTest::newRow("nonsense keeps the default")
        << QVariant(QStringLiteral("blue")) << quint32(0x8000000F);
}

void TestDesignProperties::colours()
{
    QFETCH(QVariant, stored);
    QFETCH(quint32, expected);
    const DesignProperties design {{QStringLiteral("BackColor"), stored}};
    QCOMPARE(design.colorValue(QStringLiteral("backcolor"), OleColors::buttonFace), expected);
}

void TestDesignProperties::truthValues_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("-1") << QVariant(-1) << true;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("False") << QVariant(QStringLiteral("False")) << false;
    QTest::newRow("TRUE") << QVariant(QStringLiteral("TRUE")) << true;
    QTest::newRow("text -1") << QVariant(QStringLiteral("-1")) << true;
    QTest::newRow("bool") << QVariant(false) << false;
}

void TestDesignProperties::truthValues()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, expected);
    const DesignProperties design {{QStringLiteral("Enabled"), stored}};
    // The default is the opposite of the expected value, so an entry that is not found or not
    // understood fails the row.
    QCOMPARE(design.boolValue(QStringLiteral("ENABLED"), !expected), expected);
}

void TestDesignProperties::fonts()
{
    // A font is stored as its family, a comma and the size in points, which may have a fraction.
    const DesignProperties design {{QStringLiteral("Font"), QStringLiteral("MS Sans Serif,8.25")},
                                   {QStringLiteral("Bad"), QStringLiteral("Sans,-3")},
                                   {QStringLiteral("Huge"), QStringLiteral("Sans,100000")}};
    const auto font = design.fontValue(QStringLiteral("font"));
    QVERIFY(font);
    QCOMPARE(font->family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font->pointSizeF(), 8.25);
    // A size out of range gives no font at all, the same answer as a missing key, rather than a
    // corrected size.
    QVERIFY(!design.fontValue(QStringLiteral("bad")));
    QVERIFY(!design.fontValue(QStringLiteral("huge")));
    QVERIFY(!design.fontValue(QStringLiteral("missing")));
}

void TestDesignProperties::extenderPlacesInTwips()
{
    QWidget host;
    auto *control = new QWidget(&host);
    control->setGeometry(1, 2, 3, 4);
    // At 15 twips to the pixel, left 300 becomes 20 and width 1125 becomes 75; top 2 and height 4
    // have no entry.
    DesignProperties {{QStringLiteral("left"), 300},
                      {QStringLiteral("Width"), 1125},
                      {QStringLiteral("ToolTipText"), QStringLiteral("Play")},
                      {QStringLiteral("Visible"), false}}
        .applyExtender(control);
    // Values that are missing keep the control's own.
    QCOMPARE(control->geometry(), QRect(20, 2, 75, 4));
    QCOMPARE(control->toolTip(), QStringLiteral("Play"));
    // The host has to be shown first: a child of a hidden window is never visible, so the check
    // would pass without Visible being applied.
    host.show();
    QVERIFY(!control->isVisible());
}

void TestDesignProperties::oleColours_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("red in the low byte") << quint32(0x0000FF) << QColor(255, 0, 0);
    QTest::newRow("yellow") << quint32(65535) << QColor(255, 255, 0);
    // Blue is the highest of the three bytes and red the lowest: 0xED is red 237, 0xE9 green 233,
    // 0xEB blue 235.
    QTest::newRow("dialog colour") << quint32(0x00EBE9ED) << QColor(237, 233, 235);
    // With the top bit set, the low byte is an index into the system colours and not a red value.
    QTest::newRow("button face") << quint32(0x8000000F) << QColor(236, 233, 216);
    QTest::newRow("inactive border") << quint32(0x8000000B) << QColor(212, 208, 200);
    QTest::newRow("unknown system colour") << quint32(0x80000063) << QColor(0, 0, 0);
}

void TestDesignProperties::oleColours()
{
    QFETCH(quint32, value);
    QFETCH(QColor, expected);
    QCOMPARE(OleColors::toQColor(value), expected);
}

// The tests create widgets, so they need the application object that this macro sets up.
QTEST_MAIN(TestDesignProperties)
#include "tst_designproperties.moc"
