/*
 * Checks the pictures of an XpRadioButton, its mouse events and the rule that a click leaves one
 * button selected in the whole window. The picture tests work on a single control, while the
 * selection tests use SpeedWindow, which spreads five buttons over two group boxes and the window
 * itself. A click clears the other buttons, but setting Value from code does not, and the tests
 * use the latter to set up starting states that a user could not click together.
 */
#include "ControlTestKit.h"

#include "controls/XpGroupBox.h"
#include "controls/XpRadioButton.h"

using namespace ControlTestKit;

namespace {

// Two group boxes holding the speed choices and two more choices, as a dialog lays them out.
struct SpeedWindow
{
    // The order of the list matters, because values() and the tests index it: 0 to 2 are quick,
    // normal and slow, 3 is custom in the other box and 4 sits on the window itself. The widgets
    // belong to their parents, so the list is valid only while the rig's window lives.
    explicit SpeedWindow(Rig &rig)
    {
        auto *settings = new XpGroupBox(QStringLiteral("Fsettings"), &rig.window);
        settings->setGeometry(10, 10, 200, 120);
        auto *other = new XpGroupBox(QStringLiteral("Fcustom"), &rig.window);
        other->setGeometry(220, 10, 200, 120);
        const QStringList left = {"quick", "normal", "slow"};
        for (int i = 0; i < left.size(); ++i) {
            auto *choice = new XpRadioButton(left[i], settings);
            choice->setGeometry(10, 20 + 20 * i, 120, 17);
            buttons << choice;
        }
        auto *custom = new XpRadioButton(QStringLiteral("custom"), other);
        custom->setGeometry(10, 20, 120, 17);
        buttons << custom;
        // One directly on the window.
        auto *loose = new XpRadioButton(QStringLiteral("COpen"), &rig.window);
        loose->setGeometry(10, 200, 120, 17);
        buttons << loose;
    }
    // One digit per button in list order: with quick and custom selected the text is 10010.
    QString values() const
    {
        QString text;
        for (const XpRadioButton *b : buttons)
            text += b->Value() ? QLatin1Char('1') : QLatin1Char('0');
        return text;
    }
    QList<XpRadioButton *> buttons;
};

} // namespace

class TestXpRadioButton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyPicture_data();
    void everyPicture();
    void backColourShowsAroundTheGlyph();
    void oneGroupPerWindow();
    void clickingTheSelectedKeepsIt();
    void valueFromCodeLeavesOthers();
    void exitRaisesMouseOutBeforeNormalLook();
    void oneMouseOutAfterCreation();
    void designValues();
};

// Two values times four looks give eight rows. The looks are 0 normal, 1 hover, 2 pressed and 3
// disabled.
void TestXpRadioButton::everyPicture_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("look");
    for (bool selected : {false, true})
        for (int look = 0; look < 4; ++look)
            QTest::addRow("%s look %d", selected ? "selected" : "clear", look) << selected << look;
}

void TestXpRadioButton::everyPicture()
{
    QFETCH(bool, selected);
    QFETCH(int, look);
    Rig rig;
    auto *radio = new XpRadioButton(QStringLiteral("quick"), &rig.window);
    radio->setGeometry(10, 10, 120, 16);
    radio->setValue(selected);
    rig.show();
    // The pressed look is reached through hover, as with a real pointer, so look 2 passes both
    // steps.
    if (look == 1 || look == 2)
        rig.move(radio, {6, 6});
    if (look == 2)
        rig.press(radio, {6, 6});
    if (look == 3)
        radio->setEnabled(false);
    // The four clear pictures come first, then the four selected ones: selected and pressed is 4 +
    // 2 = 6.
    QCOMPARE(radio->shownGlyph(), (selected ? 4 : 0) + look);

    const QImage image = render(radio);
    const QPoint glyph = radio->glyphRect().topLeft();
    // In the 13 x 13 glyph (6, 6) is the middle of the dot, (0, 6) lies on the outer edge and (2,
    // 6) on the ring that turns warm under the pointer.
    const QColor centre = image.pixelColor(glyph + QPoint(6, 6));
    const QColor edge = image.pixelColor(glyph + QPoint(0, 6));
    const QColor ring = image.pixelColor(glyph + QPoint(2, 6));
    const bool green = centre.green() > centre.red() + 40;
    QCOMPARE(green, selected && look != 3);
    // A disabled dot loses its green but must still stand out as a darker centre.
    if (selected && look == 3)
        QVERIFY(centre.lightness() < 215);
    if (look == 3)
        QVERIFY2(edge.lightness() > 150, qPrintable(edge.name()));
    else
        QVERIFY2(cool(edge), qPrintable(edge.name()));
    QCOMPARE(warm(ring), look == 1);
    if (look == 2)
        QVERIFY(image.pixelColor(glyph + QPoint(3, 3)).lightness() < 200);
}

void TestXpRadioButton::backColourShowsAroundTheGlyph()
{
    Rig rig;
    auto *radio = new XpRadioButton(QStringLiteral("quick"), &rig.window);
    radio->setGeometry(10, 10, 120, 16);
    const QPoint corner = radio->glyphRect().topLeft();
    QCOMPARE(render(radio).pixelColor(corner), OleColors::toQColor(OleColors::buttonFace));
    radio->setBackColor(OleColors::rgb(237, 233, 235));
    QCOMPARE(render(radio).pixelColor(corner), QColor(237, 233, 235));
    // The 13 x 13 glyph leaves the rest of its 16 x 16 square to the back colour.
    QCOMPARE(render(radio).pixelColor(corner + QPoint(14, 14)), QColor(237, 233, 235));
}

void TestXpRadioButton::oneGroupPerWindow()
{
    Rig rig;
    SpeedWindow speed(rig);
    rig.show();
    XpRadioButton *quick = speed.buttons[0];
    XpRadioButton *normal = speed.buttons[1];
    // Setting the value from code clears nothing, so one button in each group box can start out
    // selected. The click then has to clear both.
    quick->setValue(true);
    speed.buttons[3]->setValue(true);
    QString seenInHandler;
    connect(normal, &XpRadioButton::Click, normal, [&] { seenInHandler = speed.values(); });
    rig.click(normal, {5, 7});
    // The handler sees the old values of all; afterwards only the clicked one is selected,
    // across both group boxes and the window itself.
    QCOMPARE(seenInHandler, QStringLiteral("10010"));
    QCOMPARE(speed.values(), QStringLiteral("01000"));
    // Column 40 is to the right of the glyph, so a click beside the picture selects as well.
    rig.click(speed.buttons[4], {40, 7});
    QCOMPARE(speed.values(), QStringLiteral("00001"));
    // Selected with the normal look is 4 + 0. The release brings that look back although the
    // pointer is still over the button.
    QCOMPARE(speed.buttons[4]->shownGlyph(), 4);
    QCOMPARE(normal->shownGlyph(), 0);
}

void TestXpRadioButton::clickingTheSelectedKeepsIt()
{
    Rig rig;
    SpeedWindow speed(rig);
    rig.show();
    XpRadioButton *slow = speed.buttons[2];
    slow->setValue(true);
    int clicks = 0;
    connect(slow, &XpRadioButton::Click, slow, [&] { ++clicks; });
    // A second click must not toggle the button off, yet its Click is still raised.
    rig.click(slow, {5, 7});
    QCOMPARE(clicks, 1);
    QVERIFY(slow->Value());
    QCOMPARE(speed.values(), QStringLiteral("00100"));
}

void TestXpRadioButton::valueFromCodeLeavesOthers()
{
    Rig rig;
    SpeedWindow speed(rig);
    int clicks = 0;
    // All five are watched, so a Click raised by setValue() on another button would be counted
    // too.
    for (XpRadioButton *b : speed.buttons)
        connect(b, &XpRadioButton::Click, b, [&] { ++clicks; });
    speed.buttons[0]->setValue(true);
    speed.buttons[1]->setValue(true);
    QCOMPARE(speed.values(), QStringLiteral("11000"));
    QCOMPARE(clicks, 0);
    speed.buttons[1]->setEnabled(false);
    // Selected and disabled is 4 + 3 = 7.
    QCOMPARE(speed.buttons[1]->shownGlyph(), 7);
}

void TestXpRadioButton::exitRaisesMouseOutBeforeNormalLook()
{
    Rig rig;
    auto *radio = new XpRadioButton(QStringLiteral("quick"), &rig.window);
    radio->setGeometry(10, 10, 120, 16);
    rig.show();
    // Lets the MouseOut that follows creation pass before the hover starts.
    rig.tick();
    rig.move(radio, {5, 5});
    // No glyph has the number -1, so it would show that MouseOut was not raised.
    int glyphAtMouseOut = -1;
    connect(radio, &XpRadioButton::MouseOut, radio, [&] { glyphAtMouseOut = radio->shownGlyph(); });
    rig.pointerAway();
    rig.tick();
    QCOMPARE(glyphAtMouseOut, 1);
    QCOMPARE(radio->shownGlyph(), 0);
    QVERIFY(!radio->isHoverTracking());
    // Pressed, dragged off and let go outside: back to the normal picture, nothing stuck.
    rig.move(radio, {5, 5});
    rig.press(radio, {5, 5});
    rig.move(radio, {300, 5});
    rig.release(radio, {300, 5});
    // Letting go outside leaves the pressed picture on show until the next tick notices that the
    // pointer has gone.
    QCOMPARE(radio->shownGlyph(), 2);
    rig.tick();
    QCOMPARE(radio->shownGlyph(), 0);
    QVERIFY(!radio->Value());
}

// Neither a move nor a shown window is needed: a tick after creation finds the pointer elsewhere
// and raises MouseOut. The long tick shows that it is not repeated.
void TestXpRadioButton::oneMouseOutAfterCreation()
{
    Rig rig;
    auto *radio = new XpRadioButton(QStringLiteral("quick"), &rig.window);
    int outs = 0;
    connect(radio, &XpRadioButton::MouseOut, radio, [&] { ++outs; });
    rig.tick(100);
    QCOMPARE(outs, 1);
}

void TestXpRadioButton::designValues()
{
    Rig rig;
    auto *plain = new XpRadioButton(QStringLiteral("OptionNot"), &rig.window);
    QCOMPARE(plain->Caption(), QStringLiteral("OptionNot"));
    QVERIFY(!plain->Value());
    auto *saved = new XpRadioButton(
        QStringLiteral("COpen"), &rig.window,
        {{QStringLiteral("VALUE"), -1}, {QStringLiteral("caption"), QStringLiteral("Open")}});
    // A saved -1 counts as true.
    QVERIFY(saved->Value());
    QCOMPARE(saved->Caption(), QStringLiteral("Open"));
    QCOMPARE(saved->shownGlyph(), 4);
    // The caption sits at 250 twips.
    saved->resize(120, 17);
    // 250 / 15 = 16.67, which rounds to pixel 17.
    QCOMPARE(saved->captionRect().left(), 17);
}

QTEST_MAIN(TestXpRadioButton)
#include "tst_xpradiobutton.moc"
