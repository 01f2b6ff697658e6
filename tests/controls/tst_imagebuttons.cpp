/*
 * Drives the image buttons with simulated pointer input and checks their pictures, their events
 * and how hover starts and ends. A table of expected sizes and event orders feeds two of the
 * tests, which build each button from its name. Events are logged with the look shown when they
 * were raised, so one list comparison covers both order and state. Moving the pointer onto a
 * button starts hover, but the button notices that the pointer has gone on a tick of the rig, so
 * the tests move first and tick afterwards. Each test function makes its own rig and buttons.
 */
#include "ControlTestKit.h"

#include "controls/ImageButton.h"
#include "controls/OleColor.h"
#include "platform/Form.h"

#include <QMetaMethod>
#include <QPointer>

using namespace ControlTestKit;
using namespace ImageButtons;

namespace {

// The names must match the rows of members() exactly, as the comparison is case sensitive. An
// unknown name gives null, which picturesOfEveryMember() checks before it uses the button.
ImageButton *makeMember(const QString &member, QWidget *parent)
{
    const QString name = member;
    if (member == "Cpause")
        return new Cpause(name, parent);
    if (member == "Cplay")
        return new Cplay(name, parent);
    if (member == "Cback")
        return new Cback(name, parent);
    if (member == "Cforward")
        return new Cforward(name, parent);
    if (member == "Creplay")
        return new Creplay(name, parent);
    if (member == "Czoomin")
        return new Czoomin(name, parent);
    if (member == "Czoomout")
        return new Czoomout(name, parent);
    if (member == "Cstop")
        return new Cstop(name, parent);
    if (member == "Cshowall")
        return new Cshowall(name, parent);
    if (member == "Cmenu")
        return new Cmenu(name, parent);
    if (member == "Fullscreen")
        return new Fullscreen(name, parent);
    if (member == "Open1")
        return new Open1(name, parent);
    if (member == "Speed")
        return new Speed(name, parent);
    if (member == "Open2")
        return new Open2(name, parent);
    if (member == "Hidetb")
        return new Hidetb(name, parent);
    if (member == "Showtb")
        return new Showtb(name, parent);
    return nullptr;
}

// Recorder fills its declared list in this order, so the declared lists in members() must follow
// it too. Open2, for instance, lists Click, MouseUp, AfterClick although it raises MouseUp first.
const QStringList ourEvents = {"Click", "MouseDown", "MouseUp", "AfterClick"};

QString lookName(ImageButton::Look look)
{
    switch (look) {
    case ImageButton::Look::Normal:
        return QStringLiteral("normal");
    case ImageButton::Look::Hover:
        return QStringLiteral("hover");
    case ImageButton::Look::Pressed:
        return QStringLiteral("pressed");
    case ImageButton::Look::LeftWhileHeld:
        return QStringLiteral("left");
    }
    // Reached only for a value outside the enumeration; the log entry then ends in a bare "@" and
    // matches no expected string.
    return {};
}

// Records the events a member declares, by name, with the look shown when each was raised.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // The buttons don't all declare the same signals, so the connections are made by name at run
    // time. An event that the button lacks is skipped, and its absence shows in the declared list.
    explicit Recorder(ImageButton *button)
        : m_button(button)
    {
        // metaObject() is virtual, so this describes the concrete button class and finds signals
        // that ImageButton itself doesn't declare.
        const QMetaObject *meta = button->metaObject();
        for (const QString &event : ourEvents) {
            const int index = meta->indexOfSignal(
                QMetaObject::normalizedSignature(qPrintable(event + QStringLiteral("()"))));
            if (index < 0)
                continue;
            declared << event;
            // "Click" leads to the slot "onClick()". A name added to ourEvents needs such a slot
            // here; without one the index is -1, the method is invalid and the connection fails
            // with no more than a warning.
            const QMetaMethod slot = metaObject()->method(
                metaObject()->indexOfSlot(qPrintable(QStringLiteral("on%1()").arg(event))));
            // Sender and receiver live in one thread, so the slot runs during the emission and
            // reads the look of that very moment.
            connect(button, meta->method(index), this, slot);
        }
    }
    // Empties the log as it returns it, so each comparison sees just the events since the previous
    // call.
    QStringList take()
    {
        QStringList taken = log;
        log.clear();
        return taken;
    }
    QStringList declared;
    // Public so that a test can add its own marker between the events, as
    // open2ModalHandlerRunsFirst() does.
    QStringList log;

public Q_SLOTS:
    void onClick() { note(QStringLiteral("Click")); }
    void onMouseDown() { note(QStringLiteral("MouseDown")); }
    void onMouseUp() { note(QStringLiteral("MouseUp")); }
    void onAfterClick() { note(QStringLiteral("AfterClick")); }

private:
    void note(const QString &event)
    {
        // A zoom button pushed in gives "MouseDown@pressed".
        log << event + QLatin1Char('@') + lookName(m_button->look());
    }
    // Not owned. The tests declare the Recorder after the Rig, so it goes first and its
    // connections go with it.
    ImageButton *m_button;
};

// What one button is expected to show and raise. A rest picture smaller than the hover picture
// marks a small icon button; equal sizes mark a toolbar button.
struct Member
{
    QString name;
    QSize normal;
    // Top left corner of the rest picture within the button. A 12 x 12 icon at (2, 2) covers
    // pixels 2 to 13 of a 17 x 17 button, leaving a margin where hover doesn't start.
    QPoint place;
    // Also the size of the whole button and of its pressed picture.
    QSize hover;
    QStringList declared;
    // Events in the order they are raised, unlike the declared list, which follows ourEvents.
    QStringList onPress;
    QStringList onRelease;
};

QList<Member> members()
{
    const QStringList click = {"Click"};
    const QStringList hold = {"Click", "MouseDown", "MouseUp"};
    QList<Member> all;
    for (const char *small :
         {"Cpause", "Cplay", "Cback", "Cforward", "Creplay", "Cstop", "Cshowall"})
        all << Member {small, {12, 12}, {2, 2}, {17, 17}, click, {}, click};
    for (const char *zoom : {"Czoomin", "Czoomout"})
        all << Member {zoom, {12, 12}, {2, 2}, {17, 17}, hold, {"MouseDown"}, {"Click", "MouseUp"}};
    all << Member {"Cmenu", {16, 16}, {2, 0}, {17, 17}, hold, {"MouseDown"}, {"Click", "MouseUp"}};
    for (const char *big : {"Fullscreen", "Speed"})
        all << Member {big, {33, 33}, {0, 0}, {33, 33}, click, {}, click};
    all << Member {
        "Open1", {33, 33}, {0, 0}, {33, 33}, {"Click", "MouseUp"}, {}, {"Click", "MouseUp"}};
    // Open2 raises MouseUp before Click, the reverse of Open1, so a MouseUp handler runs before
    // the other release events.
    all << Member {"Open2",
                   {10, 33},
                   {0, 0},
                   {10, 33},
                   {"Click", "MouseUp", "AfterClick"},
                   {},
                   {"MouseUp", "Click", "AfterClick"}};
    all << Member {"Hidetb", {10, 35}, {0, 0}, {10, 35}, click, {}, click};
    all << Member {"Showtb", {35, 10}, {0, 0}, {35, 10}, click, {}, click};
    return all;
}

// An unknown name gives a default Member, whose sizes are invalid (-1 x -1) and so match no real
// button.
Member member(const QString &name)
{
    for (const Member &m : members())
        if (m.name == name)
            return m;
    return {};
}

// Only the name travels as test data; the test functions look up the other expectations with
// member().
void addMemberRows()
{
    QTest::addColumn<QString>("name");
    for (const Member &m : members())
        QTest::newRow(qPrintable(m.name)) << m.name;
}

// The ink of a small glyph: a mask of its dark pixels on the 12 x 12 icon.
QList<QList<bool>> inkOf(const QImage &icon)
{
    // Indexed by row and then column, so mask[3][5] is the pixel at x = 5, y = 3.
    QList<QList<bool>> mask(icon.height(), QList<bool>(icon.width(), false));
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QColor c = icon.pixelColor(x, y);
            // The alpha test matters because a fully transparent pixel can have black colour
            // values and would otherwise count as ink.
            mask[y][x] = c.alpha() > 128 && c.lightness() < 128;
        }
    return mask;
}

// Height of the glyph at one x, which the shape checks compare across columns. The column must lie
// inside the mask, as it isn't range checked.
int columnInk(const QList<QList<bool>> &mask, int x)
{
    int n = 0;
    for (const auto &row : mask)
        n += row[x] ? 1 : 0;
    return n;
}

int totalInk(const QList<QList<bool>> &mask)
{
    int n = 0;
    for (const auto &row : mask)
        for (bool b : row)
            n += b ? 1 : 0;
    return n;
}

// Works on its own copy, so the caller's mask stays as it was. In a 12 wide mask column 2 trades
// places with column 9.
QList<QList<bool>> mirrored(QList<QList<bool>> mask)
{
    for (auto &row : mask)
        std::reverse(row.begin(), row.end());
    return mask;
}

// A form that unloads itself from the MouseUp of its own child button, so the button's release
// code is still on the stack when its window goes.
class UnloadingForm : public Form
{
public:
    UnloadingForm()
        : Form(QStringLiteral("FormPanel"))
    { }
    // Turns null when the button is destroyed, which is how the test sees the deletion.
    QPointer<Open2> strip;
    // Read when MouseUp arrives, so it can be set at any time before the release.
    bool flushDeletions = false;

protected:
    QWidget *createWindow() override
    {
        auto *window = new FormWindow(this);
        window->resize(200, 100);
        strip = new Open2(QStringLiteral("Open2"), window);
        strip->move(20, 20);
        QObject::connect(strip, &Open2::MouseUp, this, [this] {
            Unload();
            // Delivers the pending deferred deletions at once, so the strip is destroyed while it
            // is still raising MouseUp.
            if (flushDeletions)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        return window;
    }
};

} // namespace

class TestImageButtons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void picturesOfEveryMember_data() { addMemberRows(); }
    void picturesOfEveryMember();
    void eventsOfEveryMember_data() { addMemberRows(); }
    void eventsOfEveryMember();
    void playbackGlyphsAreRecognisable();
    void anyButtonPresses_data();
    void anyButtonPresses();
    void marginStartsNoHover();
    void dragOffWhileHeldThenRelease_data();
    void dragOffWhileHeldThenRelease();
    void watchIsOnTheWindowUnderThePointer();
    void hiddenUnderThePointer_data();
    void hiddenUnderThePointer();
    void sizedLargerOrSmaller();
    void open2ModalHandlerRunsFirst();
    void unloadFromOwnEvent_data();
    void unloadFromOwnEvent();
};

// Checks the picture sizes first, then renders the button at rest, lit and pushed in, in that
// order, since each look is reached from the one before.
void TestImageButtons::picturesOfEveryMember()
{
    QFETCH(QString, name);
    const Member expected = member(name);
    Rig rig;
    ImageButton *button = makeMember(name, &rig.window);
    QVERIFY(button);
    QCOMPARE(button->size(), expected.hover);
    QCOMPARE(button->pictures().normal.size(), expected.normal);
    QCOMPARE(button->pictures().hover.size(), expected.hover);
    QCOMPARE(button->pictures().pressed.size(), expected.hover);
    QCOMPARE(button->normalPictureRect().topLeft(), expected.place);
    rig.show();

    const QImage normal = render(button);
    // Aims at the middle of the rest picture because the margin of a small button doesn't start
    // hover.
    rig.move(button, button->normalPictureRect().center());
    QCOMPARE(button->look(), ImageButton::Look::Hover);
    const QImage hover = render(button);
    // This point lies in the margin of a small button; the press counts because hover has already
    // begun.
    rig.press(button, {1, 1});
    QCOMPARE(button->look(), ImageButton::Look::Pressed);
    const QImage pressed = render(button);
    QVERIFY(!sameImage(normal, hover));
    QVERIFY(!sameImage(hover, pressed));
    QVERIFY(!sameImage(normal, pressed));
    // At rest a small button shows the face colour around its icon, and a toolbar button is
    // flat on the toolbar's own colour; lit, it gets a blue frame; pushed, a deeper fill.
    const bool onToolbar = expected.normal == expected.hover;
    const QColor ground =
        onToolbar ? QColor(237, 233, 235) : OleColors::toQColor(OleColors::buttonFace);
    QCOMPARE(normal.pixelColor(0, 0), ground);
    QVERIFY(cool(hover.pixelColor(0, 0)));
    QVERIFY(cool(hover.pixelColor(button->width() - 1, button->height() - 1)));
    // One pixel in from the corner, this samples the fill rather than the frame.
    QVERIFY(pressed.pixelColor(1, 1).lightness() < hover.pixelColor(1, 1).lightness());
    // Every picture carries its glyph: some ink in the middle of the button.
    for (const QImage &image : {normal, hover, pressed})
        QVERIFY(darkest(image, image.rect().adjusted(2, 2, -2, -2)).lightness() < 110);
}

void TestImageButtons::eventsOfEveryMember()
{
    QFETCH(QString, name);
    const Member expected = member(name);
    Rig rig;
    ImageButton *button = makeMember(name, &rig.window);
    button->move(20, 20);
    rig.show();
    Recorder events(button);
    QCOMPARE(events.declared, expected.declared);

    rig.move(button, button->normalPictureRect().center());
    QVERIFY(button->isHoverTracking());
    rig.press(button, {1, 1});
    // For Czoomin the press list becomes "MouseDown@pressed" and the release list "Click@hover",
    // "MouseUp@hover". Buttons with no press event expect an empty list here.
    QStringList onPress;
    for (const QString &e : expected.onPress)
        onPress << e + QStringLiteral("@pressed");
    QCOMPARE(events.take(), onPress);
    rig.release(button, {1, 1});
    // Released over the button: the release events see the hover picture.
    QStringList onRelease;
    for (const QString &e : expected.onRelease)
        onRelease << e + QStringLiteral("@hover");
    QCOMPARE(events.take(), onRelease);
    QCOMPARE(button->look(), ImageButton::Look::Hover);
    QVERIFY(button->isHoverTracking());
    // A quick second press arrives as a double click and still presses.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(1, 1),
                      QPointF(button->mapToGlobal(QPoint(1, 1))), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent directly, because Qt reports the second press of a quick pair as a double click instead
    // of another press. No release follows, so only the press events are expected.
    QApplication::sendEvent(button, &twice);
    QCOMPARE(button->look(), ImageButton::Look::Pressed);
    QCOMPARE(events.take(), onPress);
}

// Checks the shapes by counting ink in chosen columns, which allows small changes to the drawing
// but not a wrong symbol.
void TestImageButtons::playbackGlyphsAreRecognisable()
{
    Rig rig;
    // Reads the rest picture straight from the button, so nothing needs to be shown or rendered.
    const auto ink = [&](const QString &name) {
        ImageButton *button = makeMember(name, &rig.window);
        return inkOf(button->pictures().normal);
    };
    const auto play = ink("Cplay");
    const auto pause = ink("Cpause");
    const auto stop = ink("Cstop");
    const auto back = ink("Cback");
    const auto forward = ink("Cforward");
    const auto zoomIn = ink("Czoomin");
    const auto zoomOut = ink("Czoomout");
    // Play points right: tall on the left, thin at the tip.
    QVERIFY(columnInk(play, 3) >= 9);
    // The lower bound makes sure that the tip reaches column 9 at all; an empty column would pass
    // the upper bound alone.
    QVERIFY(columnInk(play, 9) <= 3 && columnInk(play, 9) >= 1);
    // Pause: two bars with a gap between them; stop: one solid square.
    QCOMPARE(columnInk(pause, 5), 0);
    QCOMPARE(columnInk(pause, 6), 0);
    QVERIFY(columnInk(pause, 3) >= 8 && columnInk(pause, 8) >= 8);
    QCOMPARE(mirrored(pause), pause);
    // Columns 2 to 9 with 8 dark pixels each.
    for (int x = 2; x < 10; ++x)
        QCOMPARE(columnInk(stop, x), 8);
    // One frame back and forward are mirror images: a bar and a triangle toward it.
    QCOMPARE(mirrored(back), forward);
    QVERIFY(columnInk(back, 2) >= 8);
    // The triangle widens to the right, away from the bar, so it points back at it.
    QVERIFY(columnInk(back, 9) > columnInk(back, 5));
    // Zoom in differs from zoom out by the upright stroke of its plus.
    QVERIFY(totalInk(zoomIn) > totalInk(zoomOut));
    // Row 3, column 5 lies on the upright stroke, which only the plus has; row 5, column 3 lies on
    // the level stroke that both signs share.
    QVERIFY(zoomIn[3][5] && !zoomOut[3][5]);
    QVERIFY(zoomIn[5][3] && zoomOut[5][3]);
    // Replay is a ring, open in its middle.
    const auto replay = ink("Creplay");
    QVERIFY(!replay[6][6]);
    // Guards against an empty picture, which would also have an open middle.
    QVERIFY(totalInk(replay) > 20);
}

void TestImageButtons::anyButtonPresses_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

// The right and middle buttons must give the same looks and events as the left one.
void TestImageButtons::anyButtonPresses()
{
    QFETCH(int, button);
    Rig rig;
    auto *zoom = new Czoomin(QStringLiteral("Czoomin"), &rig.window);
    rig.show();
    Recorder events(zoom);
    rig.move(zoom, {6, 6});
    rig.press(zoom, {6, 6}, Qt::MouseButton(button));
    QCOMPARE(zoom->look(), ImageButton::Look::Pressed);
    rig.release(zoom, {6, 6}, Qt::MouseButton(button));
    QCOMPARE(events.take(), QStringList({"MouseDown@pressed", "Click@hover", "MouseUp@hover"}));
}

void TestImageButtons::marginStartsNoHover()
{
    Rig rig;
    auto *play = new Cplay(QStringLiteral("Cplay"), &rig.window);
    rig.show();
    Recorder events(play);
    // The icon covers pixels 2 to 13 each way, so (1, 8) is just left of it and (15, 15) just past
    // its lower right corner.
    for (const QPoint margin : {QPoint(0, 0), QPoint(1, 8), QPoint(15, 15), QPoint(8, 16)}) {
        rig.move(play, margin);
        QCOMPARE(play->look(), ImageButton::Look::Normal);
        QVERIFY(!play->isHoverTracking());
        rig.press(play, margin);
        rig.release(play, margin);
    }
    QCOMPARE(events.take(), QStringList());
    // Once hover has started, a press anywhere on the face presses the button.
    rig.move(play, {2, 2});
    // (2, 2) is the icon's first pixel and (16, 16) the last pixel of the 17 x 17 face.
    QCOMPARE(play->look(), ImageButton::Look::Hover);
    rig.press(play, {16, 16});
    QCOMPARE(play->look(), ImageButton::Look::Pressed);
}

void TestImageButtons::dragOffWhileHeldThenRelease_data()
{
    QTest::addColumn<bool>("backOver");
    QTest::newRow("let go outside") << false;
    QTest::newRow("came back over it") << true;
}

// Holds a zoom button, drags off it until the watch notices, then releases either outside or back
// over the button.
void TestImageButtons::dragOffWhileHeldThenRelease()
{
    QFETCH(bool, backOver);
    Rig rig;
    auto *zoom = new Czoomout(QStringLiteral("Czoomout"), &rig.window);
    zoom->move(40, 40);
    rig.show();
    Recorder events(zoom);
    rig.move(zoom, {6, 6});
    rig.press(zoom, {6, 6});
    rig.move(zoom, {-30, 6});
    // The look is checked after a tick because it is the watch, not the movement, that takes the
    // button out of its pressed look.
    rig.tick(1);
    // The watch saw another window under the pointer: the normal picture, no more watching.
    QCOMPARE(zoom->look(), ImageButton::Look::LeftWhileHeld);
    QVERIFY(!zoom->isHoverTracking());
    const QPoint releaseAt = backOver ? QPoint(6, 6) : QPoint(-30, 6);
    if (backOver)
        rig.move(zoom, releaseAt);
    rig.release(zoom, releaseAt);
    // The held zoom still gets its MouseUp, and nothing is left lit or pushed in.
    const QString look = backOver ? QStringLiteral("hover") : QStringLiteral("normal");
    QCOMPARE(events.take(), QStringList({"MouseDown@pressed", "Click@" + look, "MouseUp@" + look}));
    QCOMPARE(zoom->look(), backOver ? ImageButton::Look::Hover : ImageButton::Look::Normal);
    QCOMPARE(zoom->isHoverTracking(), backOver);
    // Ends the hover that the "came back over it" row still has; the other row is already at rest
    // and must stay so.
    rig.pointerAway();
    rig.tick(1);
    QCOMPARE(zoom->look(), ImageButton::Look::Normal);
    QVERIFY(!zoom->isHoverTracking());
    const QColor face = OleColors::toQColor(OleColors::buttonFace);
    QCOMPARE(render(zoom).pixelColor(0, 0), face);
}

void TestImageButtons::watchIsOnTheWindowUnderThePointer()
{
    Rig rig;
    auto *stop = new Cstop(QStringLiteral("Cstop"), &rig.window);
    stop->move(40, 40);
    // Created after the button, so it is stacked above it once shown. It covers only the button's
    // first 8 x 8 pixels.
    auto *cover = new QWidget(&rig.window);
    cover->setGeometry(40, 40, 8, 8);
    cover->hide();
    rig.show();
    rig.move(stop, {12, 12});
    // Ticks with the pointer resting on the button must not end hover.
    rig.tick(5);
    QCOMPARE(stop->look(), ImageButton::Look::Hover);
    // A window laid over the button under the pointer ends hover, inside its rectangle or not.
    cover->show();
    // (4, 4) is inside the button's rectangle but belongs to the cover, so a watch that compared
    // coordinates alone would keep the button lit.
    rig.pointerAt(stop, {4, 4});
    rig.tick(1);
    QCOMPARE(stop->look(), ImageButton::Look::Normal);
    QVERIFY(!stop->isHoverTracking());
}

void TestImageButtons::hiddenUnderThePointer_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("moveFirst");
    // The pairs a host swaps at one place, and the second button's press with and without a
    // movement of the pointer before it.
    for (const auto &[first, second] : {std::pair {"Cplay", "Cpause"},
                                        {"Cpause", "Cplay"},
                                        {"Hidetb", "Showtb"},
                                        {"Showtb", "Hidetb"}}) {
        for (const bool moveFirst : {true, false})
            QTest::addRow("%s then %s, %s", first, second, moveFirst ? "moved" : "still")
                << QString(first) << QString(second) << moveFirst;
    }
}

// The first button hides itself from its own Click and shows another at the same place, as a play
// and pause pair would.
void TestImageButtons::hiddenUnderThePointer()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, moveFirst);
    Rig rig;
    ImageButton *was = makeMember(first, &rig.window);
    ImageButton *now = makeMember(second, &rig.window);
    was->move(30, 30);
    now->move(30, 30);
    now->hide();
    connect(was, &ImageButton::Click, was, [&] {
        was->hide();
        now->show();
    });
    rig.show();
    Recorder events(now);
    const QPoint at(5, 5);
    rig.click(was, at);
    // Gives the watch of the hidden button its chance to end hover.
    rig.tick(1);
    QCOMPARE(was->look(), ImageButton::Look::Normal);
    QVERIFY(!was->isHoverTracking());
    // The button now shown shows its normal picture until the pointer moves over it ...
    QCOMPARE(now->look(), ImageButton::Look::Normal);
    if (moveFirst) {
        rig.move(now, at + QPoint(0, 1));
        QCOMPARE(now->look(), ImageButton::Look::Hover);
    }
    // ... but takes a press at once all the same.
    rig.press(now, at);
    QCOMPARE(now->look(), ImageButton::Look::Pressed);
    // In the "still" rows no movement came first, so the press itself has to start the watch.
    QVERIFY(now->isHoverTracking());
    rig.release(now, at);
    // The log has been filling since before the first button was clicked, so this also shows that
    // the first click didn't reach the second button.
    QCOMPARE(events.take(), QStringList({"Click@hover"}));
}

void TestImageButtons::sizedLargerOrSmaller()
{
    Rig rig;
    auto *big = new Cshowall(QStringLiteral("Cshowall"), &rig.window);
    big->resize(30, 30);
    const QColor face = OleColors::toQColor(OleColors::buttonFace);
    QImage image = render(big);
    // Well outside the 17 x 17 pictures, so the extra area must be filled with the face colour.
    QCOMPARE(image.pixelColor(25, 25), face);
    auto *small = new Cforward(QStringLiteral("Cforward"), &rig.window,
                               {{QStringLiteral("Width"), 120}, {QStringLiteral("Height"), 120}});
    // The design sizes are in twips, 15 to a pixel: 120 / 15 = 8.
    QCOMPARE(small->size(), QSize(8, 8));
    image = render(small);
    QCOMPARE(image.size(), QSize(8, 8));
    // The icon keeps its offset of 2 and is cut to what is left of the button, 8 - 2 = 6 pixels
    // each way.
    QCOMPARE(small->normalPictureRect(), QRect(2, 2, 6, 6));
}

void TestImageButtons::open2ModalHandlerRunsFirst()
{
    Rig rig;
    auto *strip = new Open2(QStringLiteral("Open2"), &rig.window);
    strip->move(50, 20);
    auto *menu = new QWidget(&rig.window);
    menu->setGeometry(200, 20, 40, 40);
    rig.show();
    // Connected before the handler below, so the log has "MouseUp@hover" ahead of the handler's
    // own marker.
    Recorder events(strip);
    connect(strip, &Open2::MouseUp, strip, [&] {
        // The open menu pops up; its loop keeps the watch ticking while the pointer is on it.
        rig.pointerAt(menu, {10, 10});
        // This tick inside the handler ends hover, which is why Click and AfterClick, raised once
        // the handler returns, see the normal look.
        rig.tick(1);
        events.log << QStringLiteral("menu closed@") + lookName(strip->look());
    });
    rig.move(strip, {5, 10});
    rig.press(strip, {5, 10});
    rig.release(strip, {5, 10});
    QCOMPARE(
        events.take(),
        QStringList({"MouseUp@hover", "menu closed@normal", "Click@normal", "AfterClick@normal"}));
    QVERIFY(!strip->isHoverTracking());
}

void TestImageButtons::unloadFromOwnEvent_data()
{
    QTest::addColumn<bool>("flushDeletions");
    QTest::newRow("deleted later") << false;
    QTest::newRow("deleted inside the handler") << true;
}

void TestImageButtons::unloadFromOwnEvent()
{
    QFETCH(bool, flushDeletions);
    Rig rig;
    UnloadingForm form;
    form.flushDeletions = flushDeletions;
    form.Show();
    QPointer<Open2> strip = form.strip;
    // The strip sits in the form's window, not the rig's, so the answer to what lies under the
    // pointer is replaced. It becomes null by itself once the strip is destroyed.
    rig.desktop.widgetAtAnswer = [&](const QPoint &) -> QWidget * { return strip.data(); };
    // Collects only the events that Open2 raises after MouseUp, where the form unloads.
    QStringList after;
    connect(strip, &Open2::Click, &form, [&] { after << QStringLiteral("Click"); });
    connect(strip, &Open2::AfterClick, &form, [&] { after << QStringLiteral("AfterClick"); });
    rig.move(strip, {5, 10});
    rig.press(strip, {5, 10});
    rig.release(strip, {5, 10});
    QVERIFY(!form.isLoaded());
    // Destroyed inside its MouseUp, the strip raises nothing more; merely unloaded, it
    // finishes its release as usual.
    QCOMPARE(after, flushDeletions ? QStringList() : QStringList({"Click", "AfterClick"}));
    // In the "deleted later" row the strip lives until this call; in the other row it is already
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(strip.isNull());
    // A hover watch that outlived its button would run here, on a destroyed object.
    rig.tick(20);
}

// The generated moc file is included below because classes with Q_OBJECT are defined in this
// source file and not in a header.
QTEST_MAIN(TestImageButtons)
#include "tst_imagebuttons.moc"
