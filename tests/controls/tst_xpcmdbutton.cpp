/*
 * Drives an XpCmdButton with simulated mouse, keyboard and clock input and checks the face it
 * paints, the events it raises and their order. A test builds a Rig, puts a button on a window,
 * sends input in the button's own coordinates and then reads shownFace() or a rendered image.
 * Leaving the button is noticed on a clock tick, so a test that moves the pointer out calls tick()
 * before it expects MouseOut. Recorder stores the face on show beside each event, and
 * UnloadingForm lets the button be destroyed by its own Click.
 */
#include "ControlTestKit.h"

#include "controls/XpCmdButton.h"
#include "platform/Form.h"

#include <QPointer>

using namespace ControlTestKit;

namespace {

// Records the events of a button with the face on show when each was raised.
struct Recorder : EventRecorder
{
    // The lambda runs as an event arrives, so the number after the @ tells whether the button
    // raised the event before or after changing its face. In the expected lists 0 is the resting
    // face, 1 the pressed and 3 the hover face.
    explicit Recorder(XpCmdButton *button)
        : EventRecorder(button, [button] { return QString::number(button->shownFace()); })
    { }
};

// A window whose button unloads it from its own Click.
class UnloadingForm : public Form
{
public:
    UnloadingForm()
        : Form(QStringLiteral("FormUnloading"))
    { }
    // Null until createWindow() has run, and null again once the window is destroyed with its
    // children. The test relies on this to see that the button is gone.
    QPointer<XpCmdButton> button;
    // Read inside the Click handler, so it has to be set before the click. True destroys the
    // window while the button's own mouse handling is still on the call stack.
    bool flushDeletions = false;

protected:
    QWidget *createWindow() override
    {
        auto *window = new FormWindow(this);
        window->resize(200, 100);
        // Left and Top are in twips, 15 to the pixel, so 300 puts the button at (20, 20), inside
        // the 200 x 100 window.
        button = new XpCmdButton(QStringLiteral("Cancel"), window,
                                 {{QStringLiteral("Left"), 300}, {QStringLiteral("Top"), 300}});
        // The form is the context of the connection and outlives its window, so the handler can
        // still read flushDeletions after Unload().
        QObject::connect(button, &XpCmdButton::Click, this, [this] {
            Unload();
            // Ordinary event processing here would leave a deleteLater() pending until control is
            // back in the outer loop. Asking for DeferredDelete by type carries it out at once.
            if (flushDeletions) // as a modal loop inside the handler would
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        return window;
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is no test itself: it fills the
// rows for the slot of the same name, which then runs once for each row.
class TestXpCmdButton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void looksOfEveryFace();
    void captionCentredAndGreyWhenDisabled();
    void pressReleaseClickOrder();
    void dragOffAndReleaseOutside();
    void hoverEndsOnlyBeyondTheEdge_data();
    void hoverEndsOnlyBeyondTheEdge();
    void rightButtonShowsHoverThenPressed();
    void captionPassesItsEventsOn();
    void captionLargerThanButtonGivesNoHover();
    void designValuesCaseInsensitive();
    void stateOutsideZeroAndOneKeepsFace();
    void disabledButtonIgnoresInput();
    void keysPassedOnWithoutClicking();
    void unloadFromOwnClick_data();
    void unloadFromOwnClick();
};

// Walks the button through its states to collect one image per face, then probes single pixels of
// the 75 x 23 picture. Column 37 is the middle, row 0 the top line and row 21 the last row inside
// the bottom line.
void TestXpCmdButton::looksOfEveryFace()
{
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("OK"), &rig.window);
    button->setGeometry(10, 10, 75, 23);
    // Without this the name would serve as the caption and its letters could cover the probed
    // pixels.
    button->setCaption(QString());
    rig.show();
    const auto shot = [&] { return render(button); };

    const QImage normal = shot();
    rig.move(button, {30, 10});
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceHover));
    const QImage hover = shot();
    rig.press(button, {30, 10});
    QCOMPARE(button->shownFace(), int(XpCmdButton::FacePressed));
    const QImage pressed = shot();
    rig.release(button, {30, 10});
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
    // The release has already brought back the resting face, so the next image shows the new state
    // although the pointer is still over the button.
    button->setState(1);
    const QImage standard = shot();
    button->setEnabled(false);
    const QImage disabled = shot();

    // The resting face: dark blue line, light face, a shade toward the bottom.
    QVERIFY(cool(normal.pixelColor(37, 0)));
    QVERIFY(normal.pixelColor(37, 0).lightness() < 80);
    QVERIFY(normal.pixelColor(37, 4).lightness() > 240);
    QVERIFY(normal.pixelColor(37, 20).lightness() < normal.pixelColor(37, 4).lightness());
    // The corners are rounded: the very corner pixel lets the ground through.
    QCOMPARE(normal.pixelColor(0, 0), QColor(255, 0, 255));
    // Hover: warm light just inside the line, top and bottom, stretched across the width.
    QVERIFY(warm(hover.pixelColor(37, 1)));
    QVERIFY(warm(hover.pixelColor(37, 21)));
    QVERIFY(warm(hover.pixelColor(1, 11)));
    // The default button: the same place in blue.
    QVERIFY(cool(standard.pixelColor(37, 21)));
    QVERIFY(!warm(standard.pixelColor(37, 1)));
    // Pressed: shaded at the top, darker than the resting face.
    QVERIFY(pressed.pixelColor(37, 1).lightness() < normal.pixelColor(37, 1).lightness() - 20);
    QVERIFY(pressed.pixelColor(37, 11).lightness() < normal.pixelColor(37, 11).lightness());
    // Disabled: a pale line and a flat face.
    QVERIFY(disabled.pixelColor(37, 0).lightness() > 150);
    QCOMPARE(disabled.pixelColor(37, 5), disabled.pixelColor(37, 17));

    const QList<QImage> all = {normal, hover, pressed, standard, disabled};
    // Five images give ten pairs. The probes above could miss two faces that came out alike; on
    // failure the message gives the two list indexes.
    for (int i = 0; i < all.size(); ++i)
        for (int j = i + 1; j < all.size(); ++j)
            QVERIFY2(!sameImage(all[i], all[j]), qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
}

void TestXpCmdButton::captionCentredAndGreyWhenDisabled()
{
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("Apply"), &rig.window);
    button->setGeometry(10, 10, 120, 30);
    rig.show();
    // Taken once and reused for the later images, which works because neither the text nor the
    // size changes in between.
    const QRect caption = button->captionRect();
    QVERIFY(caption.width() > 10);
    // The middle of a 120 x 30 button is (60, 15). One pixel of slack covers the rounding when the
    // text and the button differ by an odd number of pixels.
    QVERIFY(qAbs(caption.center().x() - 60) <= 1);
    QVERIFY(qAbs(caption.center().y() - 15) <= 1);

    QImage image = render(button);
    // The text is darker than the face, so the darkest pixel in the caption's rectangle is its
    // ink.
    QVERIFY(darkest(image, caption).lightness() < 60);
    button->setEnabled(false);
    image = render(button);
    const QColor grey = darkest(image, caption);
    // Smoothed letters blend ink with face, so the grey may be up to 15 steps away from red 161
    // and blue 146.
    QVERIFY2(qAbs(grey.red() - 161) < 16 && qAbs(grey.blue() - 146) < 16, qPrintable(grey.name()));
    button->setEnabled(true);
    QVERIFY(darkest(render(button), caption).lightness() < 60);
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
}

void TestXpCmdButton::pressReleaseClickOrder()
{
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("OK"), &rig.window);
    button->setGeometry(10, 10, 75, 23);
    rig.show();
    Recorder events(button);

    // The move comes first so that the press starts from hover: MouseDown then finds face 3 and
    // MouseUp the pressed face 1. Click follows when the resting face 0 is already back.
    rig.move(button, {20, 10});
    rig.press(button, {20, 10});
    rig.release(button, {20, 10});
    // Each event is raised before its face is drawn; the click leaves the face alone.
    QCOMPARE(events.take(),
             QStringList({"MouseMove(0)@0", "MouseDown(1)@3", "MouseUp(1)@1", "Click@0"}));
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
    // The resting face stays until the pointer moves again.
    rig.tick(30);
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
    rig.move(button, {21, 10});
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceHover));
    // Drops the MouseMove at (21, 10), so that the next list starts with the press.
    events.take();
    // Moving with the left button held shows the pressed face.
    rig.press(button, {21, 10});
    rig.move(button, {22, 11});
    QCOMPARE(events.take(), QStringList({"MouseDown(1)@3", "MouseMove(1)@1"}));
    QCOMPARE(button->shownFace(), int(XpCmdButton::FacePressed));
}

// Follows a left press that leaves the button, comes back and ends outside. The button still gets
// its MouseUp there, but no Click.
void TestXpCmdButton::dragOffAndReleaseOutside()
{
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("OK"), &rig.window);
    button->setGeometry(10, 10, 75, 23);
    rig.show();
    Recorder events(button);

    rig.move(button, {20, 10});
    rig.press(button, {20, 10});
    events.take();
    // Outside: no MouseMove, the pressed face stays until the next tick.
    rig.move(button, {120, 10});
    QCOMPARE(events.take(), QStringList());
    QCOMPARE(button->shownFace(), int(XpCmdButton::FacePressed));
    rig.tick();
    QCOMPARE(events.take(), QStringList({"MouseOut@1"}));
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
    QVERIFY(!button->isHoverTracking());
    // Every further movement outside raises MouseOut again at the next tick, once.
    rig.move(button, {130, 12});
    // The first tick after the move uses up the MouseOut; the longer wait shows that no second one
    // follows.
    rig.tick(35);
    QCOMPARE(events.take(), QStringList({"MouseOut@0"}));
    // Back over the button with the left button held: pressed again.
    rig.move(button, {30, 10});
    QCOMPARE(button->shownFace(), int(XpCmdButton::FacePressed));
    rig.move(button, {140, 10});
    rig.release(button, {140, 10});
    // The return reports @0 because a tick had already restored the resting face. The release
    // reports @1 because no tick came between leaving and letting go, so the pressed face was
    // still on show.
    QCOMPARE(events.take(), QStringList({"MouseMove(1)@0", "MouseUp(1)@1"}));
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
    rig.tick();
    QCOMPARE(events.take(), QStringList({"MouseOut@0"}));
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
    QVERIFY(!button->isHoverTracking());
}

// Positions are relative to a button whose own pixels end at column 74 and row 22. The right and
// bottom edges have one pixel of slack, so 75 and 23 still count as over the button while 76 and
// 24 do not. The left and top edges have none, and -1 ends the hover.
void TestXpCmdButton::hoverEndsOnlyBeyondTheEdge_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("inside") << QPoint(40, 12) << false;
    QTest::newRow("column just right") << QPoint(75, 12) << false;
    QTest::newRow("row just below") << QPoint(40, 23) << false;
    QTest::newRow("corner just beyond") << QPoint(75, 23) << false;
    QTest::newRow("two columns right") << QPoint(76, 12) << true;
    QTest::newRow("two rows below") << QPoint(40, 24) << true;
    QTest::newRow("left of it") << QPoint(-1, 12) << true;
    QTest::newRow("above it") << QPoint(40, -1) << true;
}

void TestXpCmdButton::hoverEndsOnlyBeyondTheEdge()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, ends);
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("OK"), &rig.window);
    button->setGeometry(10, 10, 75, 23);
    // A window lying over the button does not matter: the test is on the rectangle alone.
    rig.desktop.widgetAtAnswer = [](const QPoint &) { return nullptr; };
    rig.show();
    int outs = 0;
    connect(button, &XpCmdButton::MouseOut, button, [&] { ++outs; });
    // Starts the hover that the tick below either keeps or ends.
    rig.move(button, {40, 12});
    rig.pointerAt(button, pointer);
    rig.tick();
    // Ending the hover means one MouseOut, the resting face and no more tracking, all together.
    // Keeping it means none of the three.
    QCOMPARE(outs, ends ? 1 : 0);
    QCOMPARE(button->shownFace(),
             ends ? int(XpCmdButton::FaceNormal) : int(XpCmdButton::FaceHover));
    QCOMPARE(button->isHoverTracking(), !ends);
}

// The press comes without a move before it, so MouseDown finds face 0. A right press shows the
// pressed face too, but a move with the right button held goes back to hover, whereas with the
// left button held it stays pressed.
void TestXpCmdButton::rightButtonShowsHoverThenPressed()
{
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("OK"), &rig.window);
    button->setGeometry(10, 10, 75, 23);
    rig.show();
    Recorder events(button);
    rig.press(button, {20, 10}, Qt::RightButton);
    QCOMPARE(button->shownFace(), int(XpCmdButton::FacePressed));
    rig.move(button, {22, 10});
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceHover));
    rig.release(button, {22, 10}, Qt::RightButton);
    // No click for the right button.
    QCOMPARE(events.take(), QStringList({"MouseDown(2)@0", "MouseMove(2)@1", "MouseUp(2)@3"}));
}

void TestXpCmdButton::captionPassesItsEventsOn()
{
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("Cancel"), &rig.window);
    button->setGeometry(10, 10, 100, 30);
    rig.show();
    const QRect caption = button->captionRect();
    QList<QPointF> moves;
    QList<QPointF> presses;
    int clicks = 0;
    connect(button, &XpCmdButton::MouseMove, button,
            [&](int, int, float x, float y) { moves << QPointF(x, y); });
    connect(button, &XpCmdButton::MouseDown, button,
            [&](int, int, float x, float y) { presses << QPointF(x, y); });
    connect(button, &XpCmdButton::Click, button, [&] { ++clicks; });

    const QPoint inCaption = caption.center();
    // One click of the rig includes a move before the press, so both lists get an entry.
    rig.click(button, inCaption);
    // A movement over the caption counts at its top-left corner, a press in its own pixels.
    QCOMPARE(moves, QList<QPointF>({QPointF(caption.topLeft())}));
    QCOMPARE(presses, QList<QPointF>({QPointF(inCaption - caption.topLeft())}));
    QCOMPARE(clicks, 1);
    // This point is on the face outside the centred caption, so the move keeps the button's own
    // coordinates.
    rig.click(button, {3, 3});
    QCOMPARE(clicks, 2);
    QCOMPARE(moves.last(), QPointF(3, 3));
}

// A move over the caption counts at the caption's top-left corner. Here the centred text starts
// left of column 0, so that corner lies outside the 40 pixel wide button, and neither MouseMove
// nor the hover face follows although tracking is on.
void TestXpCmdButton::captionLargerThanButtonGivesNoHover()
{
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("Wide"), &rig.window);
    button->setCaption(QStringLiteral("A caption far wider than its button"));
    button->setGeometry(10, 10, 40, 23);
    rig.show();
    QVERIFY(button->captionRect().left() < 0);
    int moves = 0;
    connect(button, &XpCmdButton::MouseMove, button, [&] { ++moves; });
    rig.move(button, {20, 11});
    QCOMPARE(moves, 0);
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
    QVERIFY(button->isHoverTracking());
}

void TestXpCmdButton::designValuesCaseInsensitive()
{
    Rig rig;
    // With no saved values the caption falls back to the control's name.
    auto *named = new XpCmdButton(QStringLiteral("Cancel"), &rig.window);
    QCOMPARE(named->Caption(), QStringLiteral("Cancel"));
    QCOMPARE(named->State(), 0);
    QVERIFY(named->Enabled());

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(12);
    auto *saved = new XpCmdButton(QStringLiteral("ok"), &rig.window,
                                  {{QStringLiteral("CAPTION"), QStringLiteral("OK")},
                                   {QStringLiteral("state"), 1},
                                   {QStringLiteral("eNaBlEd"), false},
                                   {QStringLiteral("font"), font},
                                   {QStringLiteral("left"), 150},
                                   {QStringLiteral("TOP"), 300},
                                   {QStringLiteral("Width"), 1125},
                                   {QStringLiteral("height"), 345}});
    QCOMPARE(saved->Caption(), QStringLiteral("OK"));
    QCOMPARE(saved->State(), 1);
    QVERIFY(!saved->Enabled());
    QCOMPARE(saved->Font().pointSizeF(), 12.0);
    // Twips to pixels: 150 / 15 = 10, 300 / 15 = 20, 1125 / 15 = 75 and 345 / 15 = 23.
    QCOMPARE(saved->geometry(), QRect(10, 20, 75, 23));
    // Being disabled outranks state 1 in the choice of face, but the state is kept and decides
    // again once the button is enabled.
    QCOMPARE(saved->shownFace(), int(XpCmdButton::FaceDisabled));
    saved->setEnabled(true);
    // Saved as the default button, it rests on the default face.
    QCOMPARE(saved->shownFace(), int(XpCmdButton::FaceDefault));
}

// The property stores the number it is given, but 7 and -3 select no face. The last usable state
// decides: the button stays normal after 7, and stays on the default face after 1 and then -3.
void TestXpCmdButton::stateOutsideZeroAndOneKeepsFace()
{
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("OK"), &rig.window);
    button->setState(7);
    QCOMPARE(button->State(), 7);
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
    button->setState(1);
    button->setState(-3);
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceDefault));
    button->setState(0);
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
}

void TestXpCmdButton::disabledButtonIgnoresInput()
{
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("OK"), &rig.window);
    button->setGeometry(10, 10, 75, 23);
    rig.show();
    button->setEnabled(false);
    // Attached after setEnabled(false), so the list can hold nothing but what the click raises.
    Recorder events(button);
    rig.click(button, {20, 10});
    QCOMPARE(events.take(), QStringList());
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceDisabled));
}

void TestXpCmdButton::keysPassedOnWithoutClicking()
{
    Rig rig;
    auto *button = new XpCmdButton(QStringLiteral("OK"), &rig.window);
    rig.show();
    QStringList log;
    connect(button, &XpCmdButton::KeyDown, button, [&](int code, int shift) {
        log << QStringLiteral("KeyDown(%1,%2)").arg(code).arg(shift);
    });
    connect(button, &XpCmdButton::KeyPress, button,
            [&](int ascii) { log << QStringLiteral("KeyPress(%1)").arg(ascii); });
    connect(button, &XpCmdButton::KeyUp, button, [&](int code, int shift) {
        log << QStringLiteral("KeyUp(%1,%2)").arg(code).arg(shift);
    });
    connect(button, &XpCmdButton::Click, button, [&] { log << QStringLiteral("Click"); });
    // KeyDown names the key and KeyPress the character, so the A key without Shift gives 65 and
    // then 97, the small letter.
    QTest::keyClick(button, Qt::Key_A);
    // With a modifier, keyClick also presses and releases Shift itself, hence the code 16 on
    // either side of the arrow's 37. An arrow yields no character and so no KeyPress.
    QTest::keyClick(button, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(
        log,
        QStringList({"KeyDown(65,0)", "KeyPress(97)", "KeyUp(65,0)", "KeyDown(16,1)",
                     "KeyDown(37,1)", "KeyUp(37,1)", "KeyUp(16,0)", "KeyDown(13,0)", "KeyPress(13)",
                     "KeyUp(13,0)", "KeyDown(32,0)", "KeyPress(32)", "KeyUp(32,0)"}));
    QCOMPARE(button->shownFace(), int(XpCmdButton::FaceNormal));
}

void TestXpCmdButton::unloadFromOwnClick_data()
{
    QTest::addColumn<bool>("flushDeletions");
    QTest::newRow("deleted later") << false;
    QTest::newRow("deleted inside the handler") << true;
}

// The button loses its window while it is still handling the click. MouseUp precedes Click, so it
// is counted in both rows.
void TestXpCmdButton::unloadFromOwnClick()
{
    QFETCH(bool, flushDeletions);
    Rig rig;
    UnloadingForm form;
    form.flushDeletions = flushDeletions;
    form.Show();
    QPointer<XpCmdButton> button = form.button;
    QVERIFY(button);
    int ups = 0;
    // The form is the context because it outlives the button.
    connect(button, &XpCmdButton::MouseUp, &form, [&] { ++ups; });
    rig.click(button, {10, 10});
    QCOMPARE(ups, 1);
    QVERIFY(!form.isLoaded());
    // Carries out the deletion still pending in the first row; in the second the handler has
    // already done it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(button.isNull());
    rig.tick(50); // no timer of the gone button fires
}

// The test class is declared in a .cpp file, so its moc output has to be included here for the
// meta-object code to be built.
QTEST_MAIN(TestXpCmdButton)
#include "tst_xpcmdbutton.moc"
