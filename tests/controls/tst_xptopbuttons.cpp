/*
 * Checks the four kinds of XpTopButtons in their four looks, along with their fixed size, event
 * order and hover handling. Recorder notes the picture on show at each event, which shows that a
 * press or release changes the picture before its event is raised while a movement changes it
 * afterwards. A new button raises one MouseOut at a tick, so the event tests call show() and
 * tick() before they attach a Recorder.
 */
#include "ControlTestKit.h"

#include "controls/XpTopButtons.h"

using namespace ControlTestKit;

namespace {

// Records the events of a button with the picture on show when each was raised.
struct Recorder : EventRecorder
{
    // Read at the moment of the event. In the expected lists 0 is the normal picture and 2 the
    // pressed one.
    explicit Recorder(XpTopButtons *button)
        : EventRecorder(button, [button] { return QString::number(button->shownCell()); })
    { }
};

} // namespace

class TestXpTopButtons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyKindAndLook();
    void alwaysTwentyOnePixels();
    void lookChangesBeforePressAndRelease();
    void releaseOutsideGivesNoClick();
    void edgeColumnKeepsHover_data();
    void edgeColumnKeepsHover();
    void valueOutsideTheKindsKeepsTheKind();
    void savedKindShowsOnceShown();
    void disabledKeepsItsPictureThroughTicks();
};

// Takes each kind through normal, hover, pressed and disabled, in that order, so looks[3] is the
// disabled picture. Kind 0 is the close button.
void TestXpTopButtons::everyKindAndLook()
{
    Rig rig;
    QList<QImage> seen;
    for (int kind = 0; kind < 4; ++kind) {
        auto *button = new XpTopButtons(QStringLiteral("B%1").arg(kind), &rig.window);
        // At 21 pixels wide and 30 apart, the buttons leave a gap of 9 and do not overlap.
        button->move(10 + 30 * kind, 10);
        button->setValue(kind);
        rig.show();
        rig.tick();
        QCOMPARE(button->shownKind(), kind);
        QList<QImage> looks;
        looks << render(button);
        rig.move(button, {10, 10});
        QCOMPARE(button->shownCell(), int(XpTopButtons::Hover));
        looks << render(button);
        rig.press(button, {10, 10});
        QCOMPARE(button->shownCell(), int(XpTopButtons::Pressed));
        looks << render(button);
        rig.release(button, {10, 10});
        // Disabling comes last, because a disabled button no longer reacts to the pointer that the
        // other looks need.
        button->setEnabled(false);
        QCOMPARE(button->shownCell(), int(XpTopButtons::Disabled));
        looks << render(button);
        for (int look = 0; look < 4; ++look) {
            const QImage &image = looks[look];
            // Close is red, the others blue; the glyph is white in the middle of the face.
            const QColor face = image.pixelColor(3, 17);
            QVERIFY2(kind == 0 ? warm(face) : cool(face), qPrintable(face.name()));
            // The disabled look is left out here; for it just the tint of the face and the clear
            // corner are checked.
            if (look < 3)
                QVERIFY(darkest(image, QRect(3, 3, 15, 15)).lightness() < 200);
            // The rounded corner shows what lies behind.
            QCOMPARE(image.pixelColor(0, 0), QColor(255, 0, 255));
        }
        seen << looks;
    }
    // Four kinds in four looks are 16 images, or 120 pairs. Index 4 * kind + look finds the
    // picture behind a failure message, so 6 is kind 1 pressed.
    for (int i = 0; i < seen.size(); ++i)
        for (int j = i + 1; j < seen.size(); ++j)
            QVERIFY2(!sameImage(seen[i], seen[j]),
                     qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
    // The close glyph is a cross: its centre and its diagonal are white.
    auto *close = rig.window.findChild<XpTopButtons *>(QStringLiteral("B0"));
    // The loop left the button disabled, and the cross is probed in its normal colours. (10, 10)
    // is the middle of the 21 x 21 picture, (7, 7) lies on an arm and (10, 6) on the face between
    // two arms.
    close->setEnabled(true);
    const QImage cross = render(close);
    QVERIFY(cross.pixelColor(10, 10).lightness() > 230);
    QVERIFY(cross.pixelColor(7, 7).lightness() > 200);
    QVERIFY(cross.pixelColor(10, 6).lightness() < 200);
}

void TestXpTopButtons::alwaysTwentyOnePixels()
{
    Rig rig;
    // The saved size would be 600 / 15 = 40 by 900 / 15 = 60 pixels, but the control holds on to
    // 21 x 21, also against a later resize().
    auto *button =
        new XpTopButtons(QStringLiteral("CloseButton"), &rig.window,
                         {{QStringLiteral("Width"), 600}, {QStringLiteral("Height"), 900}});
    QCOMPARE(button->size(), QSize(21, 21));
    button->resize(40, 5);
    QCOMPARE(button->size(), QSize(21, 21));
}

void TestXpTopButtons::lookChangesBeforePressAndRelease()
{
    Rig rig;
    auto *button = new XpTopButtons(QStringLiteral("CloseButton"), &rig.window);
    button->move(10, 10);
    rig.show();
    rig.tick();
    Recorder events(button);
    rig.click(button, {5, 5});
    // Movement raises its event first; press and release change the picture first.
    QCOMPARE(events.take(),
             QStringList({"MouseMove(0)@0", "MouseDown(1)@2", "MouseUp(1)@0", "Click@0"}));
    rig.move(button, {6, 6});
    QCOMPARE(button->shownCell(), int(XpTopButtons::Hover));
    // A right press shows the pressed picture too, but the next move with it held falls back to
    // hover. MouseMove still reports @2 because it is raised before that change, and no Click
    // follows the release.
    rig.press(button, {6, 6}, Qt::RightButton);
    rig.move(button, {7, 6});
    QCOMPARE(button->shownCell(), int(XpTopButtons::Hover));
    rig.release(button, {7, 6}, Qt::RightButton);
    QCOMPARE(events.take(),
             QStringList({"MouseMove(0)@0", "MouseDown(2)@2", "MouseMove(2)@2", "MouseUp(2)@0"}));
}

void TestXpTopButtons::releaseOutsideGivesNoClick()
{
    Rig rig;
    auto *button = new XpTopButtons(QStringLiteral("CloseButton"), &rig.window);
    button->move(10, 10);
    rig.show();
    rig.tick();
    Recorder events(button);
    rig.move(button, {5, 5});
    rig.press(button, {5, 5});
    // Leaving raises nothing by itself. The next tick raises MouseOut with the pressed picture
    // still on show, hence @2, and then restores the normal one, so the second MouseOut reports
    // @0.
    rig.move(button, {60, 5});
    rig.tick();
    rig.move(button, {70, 5});
    rig.tick();
    rig.move(button, {8, 8});
    // Coming back with the left button still held shows the pressed picture again. The release
    // outside then gives MouseUp but no Click.
    QCOMPARE(button->shownCell(), int(XpTopButtons::Pressed));
    rig.move(button, {80, 8});
    rig.release(button, {80, 8});
    QCOMPARE(events.take(),
             QStringList({"MouseMove(0)@0", "MouseDown(1)@2", "MouseOut@2", "MouseOut@0",
                          "MouseMove(1)@0", "MouseUp(1)@0"}));
    rig.tick();
    QCOMPARE(events.take(), QStringList({"MouseOut@0"}));
    QCOMPARE(button->shownCell(), int(XpTopButtons::Normal));
    QVERIFY(!button->isHoverTracking());
}

// The button's own pixels end at column and row 20. One more, 21, still counts as over it, while
// 22 and -1 do not.
void TestXpTopButtons::edgeColumnKeepsHover_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("column 21") << QPoint(21, 10) << true;
    QTest::newRow("row 21") << QPoint(10, 21) << true;
    QTest::newRow("column 22") << QPoint(22, 10) << false;
    QTest::newRow("row -1") << QPoint(10, -1) << false;
}

void TestXpTopButtons::edgeColumnKeepsHover()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, kept);
    Rig rig;
    auto *button = new XpTopButtons(QStringLiteral("RestoreButton"), &rig.window);
    button->move(10, 10);
    rig.show();
    rig.tick();
    rig.move(button, {10, 10});
    rig.pointerAt(button, pointer);
    rig.tick();
    QCOMPARE(button->shownCell(), kept ? int(XpTopButtons::Hover) : int(XpTopButtons::Normal));
}

// The property keeps the 7, but the picture stays with kind 3, the last value that names one. The
// window is not shown here, so setValue() takes effect on the picture at once.
void TestXpTopButtons::valueOutsideTheKindsKeepsTheKind()
{
    Rig rig;
    auto *button = new XpTopButtons(QStringLiteral("RestoreButton"), &rig.window);
    button->setValue(3);
    button->setValue(7);
    QCOMPARE(button->Value(), 7);
    QCOMPARE(button->shownKind(), 3);
}

// Unlike a value set from code, a saved one changes the property right away but the picture only
// when the window is shown; until then kind 0 is on show.
void TestXpTopButtons::savedKindShowsOnceShown()
{
    Rig rig;
    auto *button = new XpTopButtons(QStringLiteral("RestoreButton"), &rig.window,
                                    {{QStringLiteral("value"), 3}});
    QCOMPARE(button->Value(), 3);
    QCOMPARE(button->shownKind(), 0);
    rig.show();
    QCOMPARE(button->shownKind(), 3);
    QCOMPARE(button->shownCell(), int(XpTopButtons::Normal));
}

void TestXpTopButtons::disabledKeepsItsPictureThroughTicks()
{
    Rig rig;
    auto *button = new XpTopButtons(QStringLiteral("CloseButton"), &rig.window,
                                    {{QStringLiteral("Enabled"), false}});
    button->move(10, 10);
    rig.show();
    QCOMPARE(button->shownCell(), int(XpTopButtons::Disabled));
    // Even a disabled button raises the one MouseOut that follows creation, but it must not fall
    // back to the normal picture in doing so.
    int outs = 0;
    connect(button, &XpTopButtons::MouseOut, button, [&] { ++outs; });
    rig.tick(50);
    QCOMPARE(outs, 1);
    QCOMPARE(button->shownCell(), int(XpTopButtons::Disabled));
    // Attached after that MouseOut has passed, so the list shows just what the click raises, which
    // is nothing.
    Recorder events(button);
    rig.click(button, {5, 5});
    QCOMPARE(events.take(), QStringList());
    button->setEnabled(true);
    QCOMPARE(button->shownCell(), int(XpTopButtons::Normal));
}

// Builds the test program's main(). The moc output is included after it because the test class is
// declared in a .cpp file.
QTEST_MAIN(TestXpTopButtons)
#include "tst_xptopbuttons.moc"
