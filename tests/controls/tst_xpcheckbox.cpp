/*
 * Checks a check box through its glyph number, its value and the events it raises, then its layout
 * and design properties. The glyph number is 4 * value + look, with look 0 normal, 1 hover, 2
 * pressed and 3 disabled, so a ticked box held down shows 6. Pointer tests press and release
 * through the rig and tick it to let the box notice that the pointer has left. Creation alone
 * leads to one MouseOut after some ticks, so tests that record a full event list tick once before
 * they start recording.
 */
#include "ControlTestKit.h"

#include "controls/XpCheckBox.h"
#include "platform/Twips.h"

using namespace ControlTestKit;

namespace {

// Records the presses and clicks of a box with its value and glyph when each was raised.
struct Recorder : EventRecorder
{
    // Each entry ends in the value and glyph at that moment: "MouseUp(1)@v1c6" was raised with
    // value 1 and glyph 6. Pointer movements stay out of the log, so the expected lists name none.
    explicit Recorder(XpCheckBox *box)
        : EventRecorder(
              box,
              [box] { return QStringLiteral("v%1c%2").arg(box->Value()).arg(box->shownGlyph()); },
              Moves::LeftOut)
    { }
};

// The glyph's 13 x 13 box inside the control's image.
QRect boxIn(const XpCheckBox *box)
{
    // The glyph is 16 x 16 and the drawn box starts at (1, 2) within it, so the glyph's own top
    // left pixel shows the back colour.
    return QRect(box->glyphRect().topLeft() + QPoint(1, 2), QSize(13, 13));
}

} // namespace

class TestXpCheckBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyGlyphLook_data();
    void everyGlyphLook();
    void clickRaisedBeforeValueChanges_data();
    void clickRaisedBeforeValueChanges();
    void valueFromCodeRaisesNothing();
    void oneMouseOutAfterCreation();
    void dragOffThenReleaseOutside();
    void rightButtonShowsHoverThenPressed();
    void captionColourFollowsForeColorOnlyWhenEnabled();
    void layoutInTwips();
    void designValues();
};

void TestXpCheckBox::everyGlyphLook_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("look"); // 0 normal, 1 hover, 2 pressed, 3 disabled
    for (int value = 0; value < 3; ++value)
        for (int look = 0; look < 4; ++look)
            QTest::addRow("value %d look %d", value, look) << value << look;
}

// Brings the box into one value and look, checks the glyph number, then samples single pixels, so
// that a right number with a wrong picture also fails.
void TestXpCheckBox::everyGlyphLook()
{
    QFETCH(int, value);
    QFETCH(int, look);
    Rig rig;
    auto *box = new XpCheckBox(QStringLiteral("Cloop"), &rig.window);
    box->setGeometry(10, 10, 120, 17);
    box->setValue(value);
    rig.show();
    switch (look) {
    case 1:
        rig.move(box, {5, 8});
        break;
    case 2:
        // Hover comes first, as with a real pointer, and the press then replaces it.
        rig.move(box, {5, 8});
        rig.press(box, {5, 8});
        break;
    case 3:
        box->setEnabled(false);
        break;
    default:
        break;
    }
    QCOMPARE(box->shownGlyph(), 4 * value + look);
    const QImage image = render(box);
    const QRect square = boxIn(box);
    // On the left edge at half height: the outline of the box.
    const QColor line = image.pixelColor(square.left(), square.center().y());
    const QColor centre = image.pixelColor(square.center());
    // One pixel inside the outline, where the warm hover ring shows.
    const QColor nearEdge = image.pixelColor(square.left() + 1, square.top() + 6);
    const QColor back = OleColors::toQColor(OleColors::buttonFace);
    // Around the box the control's back colour shows.
    QCOMPARE(image.pixelColor(box->glyphRect().topLeft()), back);
    // The outline is pale when disabled and dark blue in the other looks.
    if (look == 3)
        QVERIFY2(line.lightness() > 150, qPrintable(line.name()));
    else
        QVERIFY2(cool(line) && line.lightness() < 100, qPrintable(line.name()));
    if (look == 1)
        QVERIFY2(warm(nearEdge), qPrintable(nearEdge.name()));
    else
        QVERIFY2(!warm(nearEdge), qPrintable(nearEdge.name()));
    // The margin of 40 over red and blue keeps a greyish or faintly tinted centre from counting as
    // green.
    const bool green = centre.green() > centre.red() + 40 && centre.green() > centre.blue() + 40;
    switch (value) {
    case 0: // nothing in the box
        QVERIFY(!green);
        // A pressed empty box is shaded, so it is allowed to be darker than the other looks.
        QVERIFY(centre.lightness() > (look == 2 ? 150 : 200));
        break;
    case 1: { // a tick: coloured in the lower left, clear in the top-left corner
        const QColor tick = image.pixelColor(square.left() + 4, square.top() + 6);
        // A disabled tick must still be visible against a light box, but without its green.
        if (look == 3)
            QVERIFY(tick.lightness() < 215 && !green);
        else
            QVERIFY2(tick.green() > tick.red() + 40, qPrintable(tick.name()));
        QVERIFY(image.pixelColor(square.left() + 3, square.top() + 3).lightness() > 150);
        break;
    }
    case 2: // a filled square
        if (look == 3)
            QVERIFY(centre.lightness() < 215);
        else
            QVERIFY(green);
        // The filled square doesn't reach the outline, so a pixel two in from the left differs
        // from the centre.
        QVERIFY(image.pixelColor(square.left() + 2, square.top() + 6) != centre);
        break;
    }
}

void TestXpCheckBox::clickRaisedBeforeValueChanges_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("ticking") << 0 << 1;
    QTest::newRow("clearing") << 1 << 0;
    QTest::newRow("third state clears") << 2 << 0;
    QTest::newRow("other value stays") << 5 << 5;
    QTest::newRow("negative stays") << -1 << -1;
}

// A Click handler must still see the old value and the pressed glyph; the value changes only after
// Click returns.
void TestXpCheckBox::clickRaisedBeforeValueChanges()
{
    QFETCH(int, before);
    QFETCH(int, after);
    Rig rig;
    auto *box = new XpCheckBox(QStringLiteral("Ctop"), &rig.window);
    box->setGeometry(10, 10, 120, 17);
    box->setValue(before);
    rig.show();
    // Uses up the MouseOut that follows creation, so it can't land among the recorded events.
    rig.tick(); // the first tick after creation
    // For 5 and -1 this is the cell shown before setValue(), since those values have no glyph of
    // their own.
    const int glyphBefore = box->shownGlyph();
    Recorder events(box);
    rig.move(box, {40, 8}); // over the caption
    rig.press(box, {40, 8});
    rig.release(box, {40, 8});
    const bool drawn = before >= 0 && before <= 2;
    // Value 2 gives 4 * 2 + 2 = 10 while held. Value 5 has no pressed cell, so the glyph stays as
    // it was.
    const int pressed = drawn ? 4 * before + 2 : glyphBefore;
    const QStringList expected = {
        QStringLiteral("MouseDown(1)@v%1c%2").arg(before).arg(pressed),
        QStringLiteral("MouseUp(1)@v%1c%2").arg(before).arg(pressed),
        QStringLiteral("Click@v%1c%2").arg(before).arg(pressed),
    };
    QCOMPARE(events.take(), expected);
    // From 2 the box goes to 0, so a click never leads into the third state; 5 and -1 stay
    // untouched.
    QCOMPARE(box->Value(), after);
    // The normal cell of the new value; a value without a glyph keeps the last cell.
    QCOMPARE(box->shownGlyph(), drawn ? 4 * after : glyphBefore);
}

void TestXpCheckBox::valueFromCodeRaisesNothing()
{
    Rig rig;
    auto *box = new XpCheckBox(QStringLiteral("SpeedOrNot"), &rig.window);
    Recorder events(box);
    box->setValue(1);
    QCOMPARE(box->shownGlyph(), 4);
    box->setEnabled(false);
    box->setValue(2);
    // 4 * 2 + 3 = 11, the disabled cell of the third state.
    QCOMPARE(box->shownGlyph(), 11);
    box->setValue(9);
    QCOMPARE(box->Value(), 9);
    // 9 is stored but has no glyph, so the last cell stays, and enabling the box below doesn't
    // change it either.
    QCOMPARE(box->shownGlyph(), 11);
    box->setEnabled(true);
    QCOMPARE(box->shownGlyph(), 11);
    box->setValue(0);
    // A value with a glyph brings the display back in step: 4 * 0 + 0 = 0.
    QCOMPARE(box->shownGlyph(), 0);
    QCOMPARE(events.take(), QStringList());
}

void TestXpCheckBox::oneMouseOutAfterCreation()
{
    Rig rig;
    auto *box = new XpCheckBox(QStringLiteral("Cloop"), &rig.window);
    box->setGeometry(10, 10, 120, 17);
    rig.show();
    int outs = 0;
    connect(box, &XpCheckBox::MouseOut, box, [&] { ++outs; });
    // Nine ticks pass in silence and the tenth raises MouseOut. That ends the watch, so a hundred
    // more raise nothing.
    rig.tick(9);
    QCOMPARE(outs, 0);
    rig.tick(1);
    QCOMPARE(outs, 1);
    rig.tick(100);
    QCOMPARE(outs, 1);
    QVERIFY(!box->isHoverTracking());

    // Unless the pointer lies over it.
    auto *under = new XpCheckBox(QStringLiteral("Ctop"), &rig.window);
    under->setGeometry(10, 40, 120, 17);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    under->show();
    int underOuts = 0;
    connect(under, &XpCheckBox::MouseOut, under, [&] { ++underOuts; });
    rig.pointerAt(under, {4, 4});
    rig.tick(50);
    QCOMPARE(underOuts, 0);
    QVERIFY(under->isHoverTracking());
}

void TestXpCheckBox::dragOffThenReleaseOutside()
{
    Rig rig;
    auto *box = new XpCheckBox(QStringLiteral("Cloop"), &rig.window);
    box->setGeometry(10, 10, 120, 17);
    box->setValue(1);
    rig.show();
    rig.tick();
    Recorder events(box);
    rig.move(box, {5, 8});
    rig.press(box, {5, 8});
    rig.move(box, {200, 8});
    // Leaving the box doesn't change the glyph at once; 6 is still the pressed cell of value 1,
    // and the tick below turns it into 4.
    QCOMPARE(box->shownGlyph(), 6);
    rig.tick();
    QCOMPARE(box->shownGlyph(), 4);
    rig.release(box, {200, 8});
    // A release outside raises MouseUp but no Click, so the value stays 1.
    QCOMPARE(events.take(), QStringList({"MouseDown(1)@v1c6", "MouseOut@v1c4", "MouseUp(1)@v1c4"}));
    QCOMPARE(box->Value(), 1);
    // Released outside without a movement in between: nothing stays pressed.
    rig.move(box, {5, 8});
    rig.press(box, {5, 8});
    // No movement tells the box that the pointer has left, so the tick after the release has to
    // clear the pressed look.
    rig.release(box, {300, 8});
    rig.tick();
    QCOMPARE(box->shownGlyph(), 4);
    QVERIFY(!box->isHoverTracking());
}

// A right press shows the pressed cell, the next movement shows the hover cell although the button
// is still down, and the release neither raises Click nor changes the value.
void TestXpCheckBox::rightButtonShowsHoverThenPressed()
{
    Rig rig;
    auto *box = new XpCheckBox(QStringLiteral("Cloop"), &rig.window);
    box->setGeometry(10, 10, 120, 17);
    rig.show();
    rig.press(box, {5, 8}, Qt::RightButton);
    QCOMPARE(box->shownGlyph(), 2);
    rig.move(box, {6, 8});
    QCOMPARE(box->shownGlyph(), 1);
    int clicks = 0;
    connect(box, &XpCheckBox::Click, box, [&] { ++clicks; });
    rig.release(box, {6, 8}, Qt::RightButton);
    QCOMPARE(clicks, 0);
    QCOMPARE(box->Value(), 0);
}

void TestXpCheckBox::captionColourFollowsForeColorOnlyWhenEnabled()
{
    Rig rig;
    auto *box = new XpCheckBox(QStringLiteral("Loop the movie"), &rig.window);
    box->setGeometry(10, 10, 160, 17);
    rig.show();
    const QRect caption = box->captionRect();
    QVERIFY(darkest(render(box), caption).lightness() < 60);
    box->setEnabled(false);
    // Set while disabled, so the caption must stay grey, close to 161 in red and green; the new
    // colour appears once the box is enabled again.
    box->setForeColor(OleColors::rgb(200, 0, 0));
    QColor ink = darkest(render(box), caption);
    QVERIFY2(qAbs(ink.red() - 161) < 16 && qAbs(ink.green() - 161) < 16, qPrintable(ink.name()));
    box->setEnabled(true);
    ink = darkest(render(box), caption);
    QVERIFY2(ink.red() > 150 && ink.green() < 60, qPrintable(ink.name()));
    // The back colour fills the control behind the caption.
    box->setBackColor(OleColors::rgb(237, 233, 235));
    // Near the top right corner, clear of glyph and caption.
    QCOMPARE(render(box).pixelColor(box->width() - 2, 1), QColor(237, 233, 235));
}

void TestXpCheckBox::layoutInTwips()
{
    Rig rig;
    auto *box = new XpCheckBox(QStringLiteral("Cloop"), &rig.window);
    // 17 pixels are 255 twips; (255 - 240) / 2 is 7 whole twips, less than half a pixel, so the
    // glyph's top is 0.
    box->setGeometry(0, 0, 120, 17);
    // Glyph at left 0, 240 twips square, centred with whole-twip halving; caption at 280 twips.
    QCOMPARE(box->glyphRect(), QRect(0, 0, 16, 16));
    // 280 / 15 is 18.67, which rounds to 19.
    QCOMPARE(box->captionRect().left(), 19);
    box->resize(120, 40);
    // 40 pixels are 600 twips, and (600 - 240) / 2 = 180 twips make 12 pixels.
    QCOMPARE(box->glyphRect().top(), 12);
    const int captionHeight = box->captionRect().height();
    QCOMPARE(box->captionRect().top(), Twips::toPixels((600 - 15 * captionHeight) / 2));
    // Lower than the glyph: a negative top, cut off above and below alike.
    box->resize(120, 10);
    // 10 pixels are 150 twips, and (150 - 240) / 2 = -45 twips make -3 pixels.
    QCOMPARE(box->glyphRect().top(), -3);
    QVERIFY(box->captionRect().top() < 0);
}

void TestXpCheckBox::designValues()
{
    Rig rig;
    auto *plain = new XpCheckBox(QStringLiteral("Ctop"), &rig.window);
    // With no saved Caption the control's name is used.
    QCOMPARE(plain->Caption(), QStringLiteral("Ctop"));
    QCOMPARE(plain->Value(), 0);
    QCOMPARE(plain->BackColor(), OleColors::buttonFace);
    QCOMPARE(plain->ForeColor(), OleColor(0));
    // The property names are written in mixed case on purpose of the check: value, ENABLED and
    // backcolor must still be recognised.
    auto *saved = new XpCheckBox(QStringLiteral("Cloop"), &rig.window,
                                 {{QStringLiteral("value"), 1},
                                  {QStringLiteral("Caption"), QStringLiteral("Loop")},
                                  {QStringLiteral("ENABLED"), false},
                                  {QStringLiteral("backcolor"), QStringLiteral("&H00EBE9ED&")},
                                  {QStringLiteral("ForeColor"), 255}});
    QCOMPARE(saved->Value(), 1);
    QCOMPARE(saved->Caption(), QStringLiteral("Loop"));
    QVERIFY(!saved->Enabled());
    // 4 * 1 + 3 = 7, so value and disabled state both take effect whatever their order in the
    // list.
    QCOMPARE(saved->shownGlyph(), 7);
    // The saved number holds blue, green and red from high byte to low: EB is 235, E9 is 233 and
    // ED is 237. In the same way 255 is pure red.
    QCOMPARE(OleColors::toQColor(saved->BackColor()), QColor(237, 233, 235));
    QCOMPARE(OleColors::toQColor(saved->ForeColor()), QColor(255, 0, 0));
}

QTEST_MAIN(TestXpCheckBox)
#include "tst_xpcheckbox.moc"
