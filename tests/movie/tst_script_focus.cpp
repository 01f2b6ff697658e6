/*
 * Builds small SWF movies in memory, drives them with keys, mouse events and resizes, and compares
 * the lines their scripts trace, the pixels the view paints or the cursor it shows with expected
 * values. The free functions compose assembler text for ActionScript and pack it, with a few
 * coloured squares, into two fixture movies. Most tests open such a movie in a MoviePlayer with
 * open(), feed it a string of steps through run() and read the collected trace with takeLines();
 * the Selection rows run a bare MovieTimeline instead. Each _data slot supplies the rows for the
 * slot of the same name, and init() and cleanup() renew the shared state around each row. Expected
 * strings depend on where the fixtures put their squares, so moving one changes tab order, pointer
 * hits and sampled pixels together.
 */
#include "ActionAssembler.h"
#include "SwfBuilder.h"
#include "SwfEffectFixtures.h"
#include "WindowPictures.h"

#include "movie/MoviePlayer.h"
#include "movie/SwfReader.h"
#include "movie/render/RenderScene.h"
#include "movie/render/Timeline.h"
#include "platform/TimeSource.h"

#include <QTemporaryDir>
#include <QtTest>

// Key focus on the movie's buttons, clips and edit texts (Selection, Tab, the focus rectangle,
// keys to the focused object), button clips' frames and hit areas, the hand cursor, menu
// tracking, the lock keys and the stage as the scripts see it, driven through the real player.

namespace {

// SWF shapes and placements are measured in twips, 20 to a pixel, so a 40 px square is written as
// 800. The movie sizes given to SwfBuilder below are in pixels and don't use it.
constexpr int px = 20;

// The text goes between the quotes as it stands, with no escaping, so it must not hold a double
// quote.
QString traced(const QString &text)
{
    return QStringLiteral("push \"%1\"; trace").arg(text);
}

// `target.name = function (a, b...) { trace(label + " " + a + " " + b ...) }`; target is a
// variable or path the script reads.
QString handler(const QString &target, const QString &name, const QString &label, int arguments)
{
    // With two arguments the parameter list becomes "a0" "a1", and the body pushes the label, then
    // appends a space and the value of each parameter with add2. A call with null and _level0.b1
    // under the label moved therefore traces "moved null _level0.b1". With no arguments only the
    // label is traced.
    QString parameters;
    QString body = QStringLiteral("push \"%1\"; ").arg(label);
    for (int i = 0; i < arguments; ++i) {
        const QString parameter = QStringLiteral("a%1").arg(i);
        parameters += QStringLiteral(" \"%1\"").arg(parameter);
        body += QStringLiteral("push \" \"; add2; push \"%1\"; getvar; add2; ").arg(parameter);
    }
    // The arg() overload with several strings replaces all markers in one pass, so a percent sign
    // inside a label or body isn't taken for another marker. The body ends in a semicolon and a
    // space, which is why trace can follow %4 directly.
    return QStringLiteral("push \"%1\"; getvar; push \"%2\"; function \"\"%3 { %4trace }; "
                          "setmember; ")
        .arg(target, name, parameters, body);
}

// `target.name = <value code>`
QString setMember(const QString &target, const QString &name, const QString &value)
{
    // The value code must leave exactly one value on the stack, on top of the object and the
    // member name that setmember also takes.
    return QStringLiteral("push \"%1\"; getvar; push \"%2\"; %3; setmember; ")
        .arg(target, name, value);
}

// trace(Selection.setFocus(<argument code>))
QString setFocus(const QString &argument)
{
    // A method call takes its operands from the top down: method name, object, argument count,
    // arguments. So the argument is pushed first, then the count 1, then Selection. The traced
    // result is "true" or "false", which puts one line in the expected output for each setFocus()
    // in a script.
    return argument +
        QStringLiteral("; push 1 \"Selection\"; getvar; push \"setFocus\"; "
                       "callmethod; trace; ");
}

QString traceFocus()
{
    // The count 0 stands below the object because getFocus takes no arguments. The trace is the
    // path of the focused object, such as _level0.b1, or "null" when nothing has the focus.
    return QStringLiteral("push 0 \"Selection\"; getvar; push \"getFocus\"; callmethod; trace; ");
}

// A Selection listener tracing "moved <old> <new>".
QString selectionListener()
{
    // The 0 is the member count for initobject, so l starts as an empty object and gets its
    // handler afterwards. The final pop drops what addListener returns, leaving the stack empty
    // for the code appended after it.
    return QStringLiteral("push \"l\" 0; initobject; setvar; ") +
        handler(QStringLiteral("l"), QStringLiteral("onSetFocus"), QStringLiteral("moved"), 2) +
        QStringLiteral("push \"l\"; getvar; push 1 \"Selection\"; getvar; push \"addListener\"; "
                       "callmethod; pop; ");
}

// A minimal input DefineEditText (no font: the system's), empty.
void defineInput(SwfWriter &swf, quint16 id, const QRect &bounds)
{
    // The field order is that of DefineEditText, tag 37: id, bounds, two flag bytes, then the
    // variable name. With the flags all clear the text isn't read-only, which makes it an input
    // field, and none of the optional fields may be written between the flags and the name.
    SwfBitWriter w;
    w.writeU16(id);
    w.writeRect(bounds);
    w.writeU8(0);
    w.writeU8(0);
    w.writeString(QString());
    swf.addTag(37, w.data());
}

// 200 x 200 px, white:
//   t1  input text at (10, 10), 60 x 20
//   c1  clip, a red 40 px square at (120, 20)
//   c2  clip, a green 40 px square at (20, 120), holding the button "inner" (20 px, grey)
//   b1  button, a blue 40 px square (in a sprite) at (120, 120); its press and release trace
// Frame 1 gives the SetTabIndex tags (depth, index; depths: t1 1, c1 2, c2 3, b1 4), runs
// `rootScript` and stops.
QByteArray focusMovie(const QString &rootScript, int version = 7,
                      const QVector<std::pair<int, int>> &tabIndexes = {})
{
    // The characters are defined before the sprites, buttons and placements that refer to them, so
    // keep that order when adding one: button 10 needs sprite 14, sprite 13 needs button 12, and
    // the root placements need them all.
    SwfBuilder b(version, QSize(200, 200), 12);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRectF(0, 0, 40 * px, 40 * px), Qt::red);
    b.defineShapeRect(2, QRectF(0, 0, 40 * px, 40 * px), Qt::blue);
    b.defineShapeRect(3, QRectF(0, 0, 40 * px, 40 * px), Qt::green);
    b.defineShapeRect(4, QRectF(0, 0, 20 * px, 20 * px), Qt::darkGray);
    SwfSpriteBuilder blue; // as buttons' records often are: its bounds frame the focus
    blue.placeObject2(1, 2);
    blue.showFrame();
    b.defineSprite(14, blue);
    // 0x0f sets all four state bits of a button record (up, over, down and hit test), so the
    // square looks the same in each state and its whole area takes the pointer. The two traces
    // belong to the button itself, so they turn up in any test that presses b1, whatever its
    // script.
    EffectFixtures::defineButton2(
        b, 10, {{14, 1, {}, 0x0f, {}, {}}},
        {{ButtonCondition::OverUpToOverDown, ActionAssembler::assemble(traced("b1 press"))},
         {ButtonCondition::OverDownToOverUp, ActionAssembler::assemble(traced("b1 release"))}});
    EffectFixtures::defineButton2(b, 12, {{4, 1, {}, 0x0f, {}, {}}}, {});
    SwfSpriteBuilder red;
    red.placeObject2(1, 1);
    red.showFrame();
    b.defineSprite(11, red);
    SwfSpriteBuilder green;
    green.placeObject2(1, 3);
    // The inner button sits at the clip's origin, above the green square. On the stage it covers
    // 20 to 40 across and 120 to 140 down, which gives it the same top as b1; in the tab order by
    // position the smaller left edge puts it first.
    green.placeObject2(2, 12, {}, {}, {}, QStringLiteral("inner"));
    green.showFrame();
    b.defineSprite(13, green);
    defineInput(b, 20, QRect(0, 0, 60 * px, 20 * px));
    b.placeObject2(1, 20, QTransform::fromTranslate(10 * px, 10 * px), {}, {},
                   QStringLiteral("t1"));
    b.placeObject2(2, 11, QTransform::fromTranslate(120 * px, 20 * px), {}, {},
                   QStringLiteral("c1"));
    b.placeObject2(3, 13, QTransform::fromTranslate(20 * px, 120 * px), {}, {},
                   QStringLiteral("c2"));
    b.placeObject2(4, 10, QTransform::fromTranslate(120 * px, 120 * px), {}, {},
                   QStringLiteral("b1"));
    // SetTabIndex names its object by depth and not by character id, so the tags follow the
    // placements that fill those depths. {4, 1} gives b1 the index 1.
    for (const auto &[depth, index] : tabIndexes) {
        SwfBitWriter w;
        w.writeU16(quint16(depth));
        w.writeU16(quint16(index));
        b.addTag(66, w.data());
    }
    // The script belongs to the same frame as the placements. A frame's actions run once its
    // display list is in place, so the script can already find t1, c1, c2 and b1 by name.
    b.doAction(ActionAssembler::assemble(rootScript));
    b.stop();
    b.showFrame();
    return b.bytes();
}

// 200 x 200 px, white. "bc" at (40, 40): a clip of three frames labelled _up, _over and _down,
// an 80 px square red, green and blue, stopped on its first. "zone": a clip showing a grey
// 60 px square at (130, 130). Frame 1 runs `rootScript` and stops.
QByteArray buttonClipMovie(const QString &rootScript)
{
    // The clip covers 40 to 120 both ways and the zone 130 to 190, so the two don't overlap. A
    // pointer at (150, 150) is in the zone alone, and a pixel read at (80, 80) shows the clip's
    // colour alone.
    SwfBuilder b(7, QSize(200, 200), 12);
    b.setBackground(Qt::white);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i)
        b.defineShapeRect(quint16(1 + i), QRectF(0, 0, 80 * px, 80 * px), colours[i]);
    b.defineShapeRect(4, QRectF(0, 0, 60 * px, 60 * px), Qt::darkGray);
    SwfSpriteBuilder states;
    const char *labels[] = {"_up", "_over", "_down"};
    for (int i = 0; i < 3; ++i) {
        // The first frame places a character at depth 1; the later ones set move, which swaps the
        // character at that depth for the next colour instead of adding a second object there.
        SwfTimelineWriter::Place place;
        place.move = i > 0;
        place.characterId = quint16(1 + i);
        states.placeObject2(1, place);
        states.frameLabel(QLatin1String(labels[i]));
        // The stop is in the first frame alone. Without it the clip would play through its three
        // colours by itself, and the picture would no longer tell which state the pointer had put
        // it in.
        if (i == 0)
            states.stop();
        states.showFrame();
    }
    b.defineSprite(10, states);
    SwfSpriteBuilder zone;
    zone.placeObject2(1, 4);
    zone.showFrame();
    b.defineSprite(11, zone);
    b.placeObject2(1, 10, QTransform::fromTranslate(40 * px, 40 * px), {}, {},
                   QStringLiteral("bc"));
    b.placeObject2(2, 11, QTransform::fromTranslate(130 * px, 130 * px), {}, {},
                   QStringLiteral("zone"));
    b.doAction(ActionAssembler::assemble(rootScript));
    b.stop();
    b.showFrame();
    return b.bytes();
}

// Gives null when the reader can't make a movie of the bytes. Otherwise the movie is moved into a
// shared const object that the library is built on, so nothing is left in the optional afterwards.
std::shared_ptr<CharacterLibrary> libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return nullptr;
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

// Compares channel by channel and ignores alpha. The limit is inclusive: a difference of 30 in one
// channel still matches, 31 doesn't. The pure colours used in the fixtures differ by 255 in at
// least one channel, so one pixel can't match two of them.
bool near(const QColor &a, const QColor &b, int tolerance = 30)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
        std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour looked for where the focus rectangle is expected. It differs from the white
// background and from b1's blue by 255 in at least one channel, so neither can pass for it.
const QColor yellow(255, 255, 0);

} // namespace

// QtTest runs each private slot once for every row of its _data partner, with init() before and
// cleanup() after each run. The private helpers below aren't slots, so QtTest doesn't call them as
// tests.
class TestScriptFocus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selectionMovesTheFocus_data();
    void selectionMovesTheFocus();
    void tabFollowsTheTabOrder_data();
    void tabFollowsTheTabOrder();
    void tabIndexTagsOrderTheTab();
    void keysReachTheFocusedObject_data();
    void keysReachTheFocusedObject();
    void focusRectangleAfterKeyboardNavigation_data();
    void focusRectangleAfterKeyboardNavigation();
    void buttonClipsFollowThePointer_data();
    void buttonClipsFollowThePointer();
    void pointerShapeFollowsUseHandCursor_data();
    void pointerShapeFollowsUseHandCursor();
    void menusTrackThePressedPointer_data();
    void menusTrackThePressedPointer();
    void keyStateAsScriptsSeeIt_data();
    void keyStateAsScriptsSeeIt();
    void stageFollowsTheView_data();
    void stageFollowsTheView();
    void viewFollowsTheMovieStage();

private:
    // Replaces the current player with a new one showing the movie, so one test may open several
    // in turn. Returns null when loading fails, which the callers check with QVERIFY; the player
    // stays owned by m_player. Lines collected earlier aren't cleared, so a test that opens a
    // second movie has to take them first.
    MoviePlayer *open(const QByteArray &swf, QSize size = QSize(200, 200))
    {
        m_player = std::make_unique<MoviePlayer>();
        auto scene = std::make_unique<RenderScene>();
        // The sink is set before the movie is loaded, so that nothing the first frame traces is
        // lost.
        scene->setTraceSink([this](const QString &line) { m_lines.append(line); });
        m_player->setScene(std::move(scene));
        // The view also gets its size before loading. A script that reads the stage size in frame
        // 1 under noScale then sees this size and not the widget's default.
        m_player->resize(size);
        const QString path = SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("f.swf"), swf);
        if (!m_player->load(path))
            return nullptr;
        return m_player.get();
    }
    // Sends one left-button or move event straight to the player. sendEvent delivers it before
    // returning, so the steps of run() reach the player strictly in order.
    void sendMouse(QEvent::Type type, QPoint at)
    {
        // A move is caused by no button, while a press and a release name the left one. The
        // buttons held at the time are passed separately, below.
        const Qt::MouseButton button =
            type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButton(Qt::LeftButton);
        // m_held changes before the held buttons are worked out, because Qt counts the pressed
        // button among them in a press event but no longer in a release event. Between the two,
        // moves carry the left button, which is what makes them drags.
        if (type == QEvent::MouseButtonPress)
            m_held = true;
        if (type == QEvent::MouseButtonRelease)
            m_held = false;
        const Qt::MouseButtons held = m_held ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), m_player->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(m_player.get(), &event);
    }
    // Steps, space-separated: "tab", "backtab", "+Key"/"-Key" (Return, Space, Caps, Num or a
    // letter; "+A" with shift), "at:x,y" moves the pointer, "down", "up", "tick".
    void run(const QString &steps)
    {
        // A key that isn't in this table is sent by its first character alone, so a longer name
        // such as Enter must be added here before a row can use it.
        static const QHash<QString, Qt::Key> named {{QStringLiteral("Return"), Qt::Key_Return},
                                                    {QStringLiteral("Space"), Qt::Key_Space},
                                                    {QStringLiteral("Caps"), Qt::Key_CapsLock},
                                                    {QStringLiteral("Num"), Qt::Key_NumLock}};
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("tab")) {
                QTest::keyClick(m_player.get(), Qt::Key_Tab);
            } else if (step == QLatin1String("backtab")) {
                QTest::keyClick(m_player.get(), Qt::Key_Backtab, Qt::ShiftModifier);
            } else if (step == QLatin1String("tick")) {
                m_player->tick();
            } else if (step == QLatin1String("down")) {
                sendMouse(QEvent::MouseButtonPress, m_at);
            } else if (step == QLatin1String("up")) {
                sendMouse(QEvent::MouseButtonRelease, m_at);
            } else if (step.startsWith(QLatin1String("at:"))) {
                const QStringList xy = step.mid(3).split(QLatin1Char(','));
                // The position is kept, so that "down" and "up" act where the pointer last went,
                // even when that move came from an earlier call of run().
                m_at = QPoint(xy[0].toInt(), xy[1].toInt());
                sendMouse(QEvent::MouseMove, m_at);
            } else {
                // Whatever matched no word above is taken as a key: the first character gives the
                // direction, the rest the name. At least one character must follow the sign, since
                // name.at(0) is read below.
                const bool down = step.startsWith(QLatin1Char('+'));
                const QString name = step.mid(1);
                if (named.contains(name)) {
                    if (down)
                        QTest::keyPress(m_player.get(), named.value(name));
                    else
                        QTest::keyRelease(m_player.get(), named.value(name));
                } else {
                    const char key = name.at(0).toLatin1();
                    // An upper-case letter is sent with shift. QTest then sends a press of the
                    // Shift key itself before the letter, so "+A" makes two key-down events where
                    // "+a" makes one. Digits count as not upper-case and go without shift.
                    const Qt::KeyboardModifiers shift =
                        std::isupper(key) ? Qt::ShiftModifier : Qt::NoModifier;
                    if (down)
                        QTest::keyPress(m_player.get(), key, shift);
                    else
                        QTest::keyRelease(m_player.get(), key, shift);
                }
            }
        }
    }
    // Joins the traced lines with '|' and empties the list, so the next call gives just what was
    // traced since. No lines at all give an empty string, which is what rows expecting silence
    // compare with.
    QString takeLines()
    {
        const QString text = m_lines.join(QLatin1Char('|'));
        m_lines.clear();
        return text;
    }
    // Has the widget paint itself into a picture. Callers wait until the scene has stopped
    // drawing, or the picture could still show the state before the last step.
    QImage frame() { return m_player->grab().toImage(); }

    // Not passed to the player anywhere here. init() makes it before a player exists and cleanup()
    // drops it after the player is gone.
    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoviePlayer> m_player;
    // Filled by the trace sink that open() installs, which captures this; the player has to go
    // before this list does, as cleanup() sees to.
    QStringList m_lines;
    // Where the pointer is, in the player's own coordinates.
    QPoint m_at;
    bool m_held = false;
};

void TestScriptFocus::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_lines.clear();
    m_held = false;
    // Bare background in both fixture movies, so a "down" with no "at:" before it presses no
    // object. No event is sent here; the player learns of a position with the first mouse step.
    m_at = QPoint(100, 190);
}

void TestScriptFocus::cleanup()
{
    // The player goes first, while the folder it loaded its movie from and the time source still
    // exist. Deleting the QTemporaryDir then removes the folder and the saved movie.
    m_player.reset();
    m_dir.reset();
    m_time.reset();
}

void TestScriptFocus::selectionMovesTheFocus_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // trace lines joined by '|'

    // These push the object itself, while other rows push a path string, so both kinds of argument
    // to setFocus are covered. In the rows, + binds tighter than <<, so the joined script pieces
    // form a single column value.
    const QString b1 = QStringLiteral("push \"b1\"; getvar");
    const QString c1 = QStringLiteral("push \"c1\"; getvar");
    QTest::newRow("a button takes it; getFocus gives its path")
        << setFocus(b1) + traceFocus() << "true|_level0.b1";
    QTest::newRow("an edit text by its path")
        << setFocus(QStringLiteral("push \"t1\"")) + traceFocus() << "true|_level0.t1";
    // c1 has neither a button handler nor focusEnabled, so setFocus gives false and the focus
    // stays at null. The next two rows add one of these each and get true.
    QTest::newRow("a plain clip refuses it") << setFocus(c1) + traceFocus() << "false|null";
    QTest::newRow("a clip with focusEnabled takes it") << setMember(QStringLiteral("c1"),
                                                                    QStringLiteral("focusEnabled"),
                                                                    QStringLiteral("push true")) +
            setFocus(c1) + traceFocus() << "true|_level0.c1";
    QTest::newRow("a clip with a press handler takes it")
        << handler(QStringLiteral("c1"), QStringLiteral("onPress"), QStringLiteral("p"), 0) +
            setFocus(c1) + traceFocus()
        << "true|_level0.c1";
    QTest::newRow("a button inside a clip, by a dot path")
        << setFocus(QStringLiteral("push \"c2.inner\"")) + traceFocus() << "true|_level0.c2.inner";
    QTest::newRow("null takes it away")
        << setFocus(b1) + setFocus(QStringLiteral("push null")) + traceFocus() << "true|true|null";
    // Each change runs the old one's onKillFocus, the new one's onSetFocus and the listeners,
    // after the script that made it.
    QTest::newRow("handlers and listeners, in order")
        << selectionListener() +
            handler(QStringLiteral("b1"), QStringLiteral("onKillFocus"), QStringLiteral("kill b1"),
                    1) +
            handler(QStringLiteral("b1"), QStringLiteral("onSetFocus"), QStringLiteral("set b1"),
                    1) +
            handler(QStringLiteral("t1"), QStringLiteral("onSetFocus"), QStringLiteral("set t1"),
                    1) +
            setFocus(b1) + setFocus(QStringLiteral("push \"t1\""))
        << "true|true|set b1 null|moved null _level0.b1|kill b1 _level0.t1|set t1 _level0.b1|"
           "moved _level0.b1 _level0.t1";
    // The second call still returns true, but the listener hears one change, from null to b1, and
    // not a second one from b1 to itself.
    QTest::newRow("the same focus again changes nothing")
        << selectionListener() + setFocus(b1) + setFocus(b1) << "true|true|moved null _level0.b1";
}

// Runs the script without a player or a view. The lines are compared directly after the timeline
// is constructed, so its constructor must run the first frame and the focus handlers that frame
// leaves waiting.
void TestScriptFocus::selectionMovesTheFocus()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // Declared before the timeline, whose sink holds a reference to it, so that it is destroyed
    // after the timeline.
    QStringList lines;
    MovieTimeline timeline(libraryOf(focusMovie(script)),
                           [&lines](const QString &line) { lines.append(line); });
    QCOMPARE(lines.join(QLatin1Char('|')), expected);
}

void TestScriptFocus::tabFollowsTheTabOrder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected"); // the focus after each step, by Selection's listener

    // Traces the new focus alone, unlike selectionListener(), so the expected text reads as the
    // list of objects visited.
    const QString listener =
        QStringLiteral("push \"l\" 0; initobject; setvar; push \"l\"; getvar; "
                       "push \"onSetFocus\"; function \"\" \"o\" \"n\" { push "
                       "\"n\"; getvar; trace }; setmember; push \"l\"; getvar; "
                       "push 1 \"Selection\"; getvar; push \"addListener\"; "
                       "callmethod; pop; ");
    // A press handler makes c1 a button clip, which brings it into the tab order. Rows without it
    // have t1, the inner button and b1 to go through.
    const QString pressable =
        handler(QStringLiteral("c1"), QStringLiteral("onPress"), QStringLiteral("p"), 0);
    // By where they stand: t1 (top 10), c1 (top 20), c2's inner button (120, left 20), b1.
    QTest::newRow("by position, then round again")
        << listener + pressable << "tab tab tab tab tab"
        << "_level0.t1|_level0.c1|_level0.c2.inner|_level0.b1|_level0.t1";
    // With nothing focused, going backwards starts at the last object, b1, then goes to the inner
    // button; the forward tab returns to b1.
    QTest::newRow("shift+tab goes back from the last")
        << listener + pressable << "backtab backtab tab"
        << "_level0.b1|_level0.c2.inner|_level0.b1";
    QTest::newRow("plain clips are left out") << listener << "tab tab tab"
                                              << "_level0.t1|_level0.c2.inner|_level0.b1";
    // Indexes are set on b1 (1), c1 (2) and t1 (3). The inner button has none and drops out
    // altogether, so the fourth tab comes back to b1.
    QTest::newRow("tabIndex, where any is set, makes the order alone")
        << listener + pressable +
            setMember(QStringLiteral("b1"), QStringLiteral("tabIndex"), QStringLiteral("push 1")) +
            setMember(QStringLiteral("t1"), QStringLiteral("tabIndex"), QStringLiteral("push 3")) +
            setMember(QStringLiteral("c1"), QStringLiteral("tabIndex"), QStringLiteral("push 2"))
        << "tab tab tab tab"
        << "_level0.b1|_level0.c1|_level0.t1|_level0.b1";
    QTest::newRow("tabEnabled false leaves one out, true takes a plain clip in")
        << listener +
            setMember(QStringLiteral("b1"), QStringLiteral("tabEnabled"),
                      QStringLiteral("push false")) +
            setMember(QStringLiteral("c1"), QStringLiteral("tabEnabled"),
                      QStringLiteral("push true"))
        << "tab tab tab tab"
        << "_level0.t1|_level0.c1|_level0.c2.inner|_level0.t1";
    QTest::newRow("tabChildren false leaves a clip's buttons out")
        << listener +
            setMember(QStringLiteral("c2"), QStringLiteral("tabChildren"),
                      QStringLiteral("push false"))
        << "tab tab tab"
        << "_level0.t1|_level0.b1|_level0.t1";
    // With b1 disabled, t1 hidden and c1 a plain clip, the inner button is the one stop left. The
    // second tab lands on it again, which is no change of focus, so two tabs trace a single line.
    QTest::newRow("disabled and hidden objects are left out") << listener +
            setMember(QStringLiteral("b1"), QStringLiteral("enabled"),
                      QStringLiteral("push false")) +
            setMember(QStringLiteral("t1"), QStringLiteral("_visible"),
                      QStringLiteral("push false")) << "tab tab"
                                                              << "_level0.c2.inner";
    QTest::newRow("focusEnabled clips are in the order") << listener +
            setMember(QStringLiteral("c1"), QStringLiteral("focusEnabled"),
                      QStringLiteral("push true")) << "tab tab"
                                                         << "_level0.t1|_level0.c1";
    // Tab gives t1 the focus, the press on b1 moves it there, and the press on bare background
    // takes it away, which the listener sees as null.
    QTest::newRow("a press takes the focus to the button pressed, or away")
        << listener << "tab at:130,130 down up at:100,190 down up"
        << "_level0.t1|_level0.b1|null";
}

void TestScriptFocus::tabFollowsTheTabOrder()
{
    QFETCH(QString, script);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    QVERIFY(open(focusMovie(script)));
    run(steps);
    QStringList focus = m_lines;
    // The press row also sets off the traces built into b1. They are removed from a copy of the
    // list so that just the focus changes are compared.
    focus.removeAll(QStringLiteral("b1 press"));
    focus.removeAll(QStringLiteral("b1 release"));
    QCOMPARE(focus.join(QLatin1Char('|')), expected);
}

void TestScriptFocus::tabIndexTagsOrderTheTab()
{
    const QString listener =
        QStringLiteral("push \"l\" 0; initobject; setvar; push \"l\"; getvar; "
                       "push \"onSetFocus\"; function \"\" \"o\" \"n\" { push "
                       "\"n\"; getvar; trace }; setmember; push \"l\"; getvar; "
                       "push 1 \"Selection\"; getvar; push \"addListener\"; "
                       "callmethod; pop; ");
    // The tags give depth 4 (b1) the index 1 and depth 1 (t1) the index 2. The others have no
    // index and are skipped, so the third tab is back at b1.
    QVERIFY(open(focusMovie(listener, 7, {{4, 1}, {1, 2}})));
    run(QStringLiteral("tab tab tab"));
    // takeLines() also empties the list here, without which the second movie's comparison would
    // include these three lines.
    QCOMPARE(takeLines(), QStringLiteral("_level0.b1|_level0.t1|_level0.b1"));
    // A script's tabIndex wins over the tag's.
    QVERIFY(open(focusMovie(
        listener +
            setMember(QStringLiteral("t1"), QStringLiteral("tabIndex"), QStringLiteral("push 0")),
        7, {{4, 1}, {1, 2}})));
    run(QStringLiteral("tab tab"));
    QCOMPARE(takeLines(), QStringLiteral("_level0.t1|_level0.b1"));
}

void TestScriptFocus::keysReachTheFocusedObject_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");

    // The key handlers don't let a clip take the focus by themselves, so focusEnabled is set as
    // well. In the rows that call setFocus, the leading "true" is its traced result.
    const QString c1Keys =
        handler(QStringLiteral("c1"), QStringLiteral("onKeyDown"), QStringLiteral("c1 down"), 0) +
        handler(QStringLiteral("c1"), QStringLiteral("onKeyUp"), QStringLiteral("c1 up"), 0) +
        setMember(QStringLiteral("c1"), QStringLiteral("focusEnabled"),
                  QStringLiteral("push true"));
    const QString focusC1 = setFocus(QStringLiteral("push \"c1\"; getvar"));
    QTest::newRow("a focused clip hears the keys") << c1Keys + focusC1 << "+a -a"
                                                   << "true|c1 down|c1 up";
    QTest::newRow("without the focus it does not") << c1Keys << "+a -a"
                                                   << "";
    // c1 is reached in two ways here, as the focused object and as a listener of Key, and must
    // still trace one line for the press and one for the release.
    QTest::newRow("a focused Key listener hears each key once") << c1Keys + focusC1 +
            QStringLiteral("push \"c1\"; getvar; push 1 \"Key\"; getvar; push \"addListener\"; "
                           "callmethod; pop") << "+a -a"
                                                                << "true|c1 down|c1 up";
    QTest::newRow("a focused button hears them too")
        << handler(QStringLiteral("b1"), QStringLiteral("onKeyDown"), QStringLiteral("b1 key"), 0) +
            setFocus(QStringLiteral("push \"b1\"; getvar"))
        << "+a -a"
        << "true|b1 key";
    // c1 is a plain clip in this row, so three tabs go through t1 and the inner button to b1.
    // Return and Space then each give a full press and release.
    QTest::newRow("enter presses the focused button, its release releases it")
        << QString() << "tab tab tab +Return -Return +Space -Space"
        << "b1 press|b1 release|b1 press|b1 release";
    // The handlers make c1 focusable without focusEnabled. Space presses it, while the letter a,
    // which is no pressing key and has no onKeyDown to run, adds nothing to the trace.
    QTest::newRow("a focused button clip runs onPress and onRelease")
        << handler(QStringLiteral("c1"), QStringLiteral("onPress"), QStringLiteral("c1 press"), 0) +
            handler(QStringLiteral("c1"), QStringLiteral("onRelease"), QStringLiteral("c1 release"),
                    0) +
            focusC1
        << "+Space -Space +a -a"
        << "true|c1 press|c1 release";
    QTest::newRow("enter in a focused edit text presses nothing")
        << setFocus(QStringLiteral("push \"t1\"")) << "+Return -Return"
        << "true";
}

void TestScriptFocus::keysReachTheFocusedObject()
{
    QFETCH(QString, script);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    QVERIFY(open(focusMovie(script)));
    run(steps);
    QCOMPARE(takeLines(), expected);
}

void TestScriptFocus::focusRectangleAfterKeyboardNavigation_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("shown"); // around b1

    // SetProperty takes target, property index and value, pushed in that order; index 17 is
    // _focusrect. The rows set the button's own _focusrect as a member instead, to see which of
    // the two counts.
    const QString noneForTheMovie = QStringLiteral("push \"\" 17 false; setprop; ");
    QTest::newRow("after tab") << QString() << "tab tab tab" << true;
    QTest::newRow("_focusrect false for the movie") << noneForTheMovie << "tab tab tab" << false;
    QTest::newRow("the button's own _focusrect false")
        << setMember(QStringLiteral("b1"), QStringLiteral("_focusrect"),
                     QStringLiteral("push false"))
        << "tab tab tab" << false;
    QTest::newRow("the button's own _focusrect wins over the movie's") << noneForTheMovie +
            setMember(QStringLiteral("b1"), QStringLiteral("_focusrect"),
                      QStringLiteral("push true")) << "tab tab tab" << true;
    QTest::newRow("a script's setFocus shows none")
        << setFocus(QStringLiteral("push \"b1\"; getvar")) << "" << false;
    // The tab leaves the focus on t1 by keyboard, then the mouse press moves it to b1. No frame
    // may appear round b1, although a keyboard step came before.
    QTest::newRow("a press shows none") << QString() << "tab at:130,130 down up" << false;
}

void TestScriptFocus::focusRectangleAfterKeyboardNavigation()
{
    QFETCH(QString, script);
    QFETCH(QString, steps);
    QFETCH(bool, shown);
    QVERIFY(open(focusMovie(script)));
    m_player->show();
    run(steps);
    // Waits until the scene has finished drawing, so that the grabbed picture includes the last
    // step.
    QTRY_VERIFY(!m_player->scene() || !static_cast<RenderScene *>(m_player->scene())->isDrawing());
    const QImage image = frame();
    WindowPictures::keep(image,
                         QStringLiteral("focus-%1")
                             .arg(QTest::currentDataTag())
                             .replace(QLatin1Char(' '), QLatin1Char('-')));
    // Two pixels outside each side; the button itself keeps its colour.
    for (const QPoint outside :
         {QPoint(118, 140), QPoint(161, 140), QPoint(140, 119), QPoint(140, 160)}) {
        QCOMPARE(near(image.pixelColor(outside), yellow), shown);
    }
    // These two hold with and without a frame: the pixel at 121 shows that nothing is painted over
    // the button, the one at 117 that the frame is no wider than two pixels on the left.
    QVERIFY(near(image.pixelColor(121, 140), Qt::blue));
    QVERIFY(near(image.pixelColor(117, 140), Qt::white));
}

void TestScriptFocus::buttonClipsFollowThePointer_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("colours"); // at (80, 80) after each step: r, g, b or w
    QTest::addColumn<QString>("expected"); // trace lines

    // Having onRollOver is also what makes bc behave as a button. The handler traces its own
    // _currentframe: "over 2" shows that the clip has already gone to _over, its second frame,
    // when the handler runs.
    const QString rollOver =
        QStringLiteral("push \"bc\"; getvar; push \"onRollOver\"; function \"\" { push \"over \" "
                       "\"this\"; getvar; push \"_currentframe\"; getmember; add2; trace }; "
                       "setmember; ");
    // Step by step: over the clip g, pressed b, released over it g, moved away r, back g, pressed
    // b, dragged off while held g, released outside r. The handler runs for the two entries
    // without a held button, not for the release over the clip or the drag off it.
    QTest::newRow("_up, _over and _down follow the pointer")
        << rollOver << "at:80,80 down up at:10,190 at:80,80 down at:10,190 up"
        << "gbgrgbgr"
        << "over 2|over 2";
    QTest::newRow("a disabled clip stays up") << rollOver +
            setMember(QStringLiteral("bc"), QStringLiteral("enabled"), QStringLiteral("push false"))
                                              << "at:80,80 down"
                                              << "rr"
                                              << "";
    // The hit area: the zone takes the pointer for the clip; its own square no more.
    QTest::newRow("hitArea names the clip that takes the pointer") << rollOver +
            setMember(QStringLiteral("bc"), QStringLiteral("hitArea"),
                      QStringLiteral("push \"zone\"; getvar")) +
            setMember(QStringLiteral("zone"), QStringLiteral("_visible"),
                      QStringLiteral("push false")) << "at:80,80 at:150,150 down"
                                                                   << "rgb"
                                                                   << "over 2";
}

void TestScriptFocus::buttonClipsFollowThePointer()
{
    QFETCH(QString, script);
    QFETCH(QString, steps);
    QFETCH(QString, colours);
    QFETCH(QString, expected);
    QVERIFY(open(buttonClipMovie(script)));
    m_player->show();
    const QHash<QChar, QColor> named {{QLatin1Char('r'), Qt::red},
                                      {QLatin1Char('g'), Qt::green},
                                      {QLatin1Char('b'), Qt::blue},
                                      {QLatin1Char('w'), Qt::white}};
    QString seen;
    int step = 0;
    // The steps go in one at a time, so that there is a picture and a colour letter for each;
    // colours must have as many letters as there are steps.
    for (const QString &one : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        run(one);
        QTRY_VERIFY(!static_cast<RenderScene *>(m_player->scene())->isDrawing());
        const QImage image = frame();
        // The step number in the name keeps the pictures of one row apart.
        WindowPictures::keep(image,
                             QStringLiteral("button-clip-%1-%2")
                                 .arg(QTest::currentDataTag())
                                 .arg(step++)
                                 .replace(QLatin1Char(' '), QLatin1Char('-')));
        const QColor at = image.pixelColor(80, 80);
        // Stays '?' when no known colour is close, so a wrong picture shows up in the compared
        // string at the step where it happened. At most one colour can match, so the order in
        // which the hash is walked doesn't matter.
        QChar which = QLatin1Char('?');
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            if (near(at, it.value()))
                which = it.key();
        }
        seen += which;
    }
    QCOMPARE(seen, colours);
    QCOMPARE(takeLines(), expected);
}

void TestScriptFocus::pointerShapeFollowsUseHandCursor_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("shape");

    // c1 shows the hand only as a button clip, which the handler makes it; b1 needs no script.
    // (130, 30) is inside c1 and (130, 130) inside b1.
    const QString pressable =
        handler(QStringLiteral("c1"), QStringLiteral("onPress"), QStringLiteral("p"), 0);
    const QString noHand = QStringLiteral("push false");
    QTest::newRow("a button clip") << pressable << QPoint(130, 30) << int(Qt::PointingHandCursor);
    QTest::newRow("a button clip without the hand")
        << pressable + setMember(QStringLiteral("c1"), QStringLiteral("useHandCursor"), noHand)
        << QPoint(130, 30) << int(Qt::ArrowCursor);
    QTest::newRow("a button") << QString() << QPoint(130, 130) << int(Qt::PointingHandCursor);
    QTest::newRow("a button without the hand")
        << setMember(QStringLiteral("b1"), QStringLiteral("useHandCursor"), noHand)
        << QPoint(130, 130) << int(Qt::ArrowCursor);
}

void TestScriptFocus::pointerShapeFollowsUseHandCursor()
{
    QFETCH(QString, script);
    QFETCH(QPoint, at);
    QFETCH(int, shape);
    QVERIFY(open(focusMovie(script)));
    // A single move without a held button is enough; the shape is then read from the widget's own
    // cursor.
    run(QStringLiteral("at:%1,%2").arg(at.x()).arg(at.y()));
    QCOMPARE(int(m_player->cursor().shape()), shape);
}

void TestScriptFocus::menusTrackThePressedPointer_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");

    // c1 traces each event it is sent, so an event missing from the expected text is checked as
    // much as one that is there. The lines "b1 press" and "b1 release" come from the button's own
    // actions in focusMovie().
    const QString c1Handlers =
        handler(QStringLiteral("c1"), QStringLiteral("onPress"), QStringLiteral("c1 press"), 0) +
        handler(QStringLiteral("c1"), QStringLiteral("onRelease"), QStringLiteral("c1 release"),
                0) +
        handler(QStringLiteral("c1"), QStringLiteral("onDragOver"), QStringLiteral("c1 dragOver"),
                0) +
        handler(QStringLiteral("c1"), QStringLiteral("onDragOut"), QStringLiteral("c1 dragOut"),
                0) +
        handler(QStringLiteral("b1"), QStringLiteral("onReleaseOutside"),
                QStringLiteral("b1 outside"), 0);
    const QString c1Menu =
        setMember(QStringLiteral("c1"), QStringLiteral("trackAsMenu"), QStringLiteral("push true"));
    QTest::newRow("a push button keeps the release") << c1Handlers << "at:130,130 down at:130,30 up"
                                                     << "b1 press|b1 outside";
    // The release gives two lines: first b1 hears that it was let go outside, then c1 gets the
    // release. c1 traces no dragOver on the way, since b1 holds the press; in the last row,
    // pressed on bare background, it does.
    QTest::newRow("released over a menu clip, that one has it")
        << c1Handlers + c1Menu << "at:130,130 down at:130,30 up"
        << "b1 press|b1 outside|c1 release";
    // The press belongs to c1, which hears dragOut as the pointer leaves it. b1, tracking as a
    // menu, then runs its release action although it never had the press.
    QTest::newRow("released over a menu button") << c1Handlers +
            setMember(QStringLiteral("b1"), QStringLiteral("trackAsMenu"),
                      QStringLiteral("push true"))
                                                 << "at:130,30 down at:130,130 up"
                                                 << "c1 press|c1 dragOut|b1 release";
    QTest::newRow("a menu clip hears the pressed pointer come and go")
        << c1Handlers + c1Menu << "at:100,190 down at:130,30 at:100,190 at:130,30 up"
        << "c1 dragOver|c1 dragOut|c1 dragOver|c1 release";
}

void TestScriptFocus::menusTrackThePressedPointer()
{
    QFETCH(QString, script);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    QVERIFY(open(focusMovie(script)));
    run(steps);
    QCOMPARE(takeLines(), expected);
}

void TestScriptFocus::keyStateAsScriptsSeeIt_data()
{
    QTest::addColumn<QString>("method"); // traced on each key down: Key.<method>(<argument>)
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");

    // The lock keys start off and switch with each press the player sees.
    QTest::newRow("caps lock toggles") << "isToggled(20)"
                                       << "+Caps -Caps +a +Caps -Caps +a"
                                       << "true|true|false|false";
    // 144 is Num Lock. Adding two Booleans gives a number, so false + true traces as 1; a 2 would
    // mean that Num Lock had switched Caps Lock as well.
    QTest::newRow("num lock toggles, caps lock stays") << "isToggled(20)+isToggled(144)"
                                                       << "+Num -Num +a"
                                                       << "1|1";
    QTest::newRow("codes and characters") << "getCode()+\" \"+getAscii()"
                                          << "+A -A +Return -Return +1"
                                          << "16 0|65 65|13 13|49 49"; // shift goes down first
}

void TestScriptFocus::keyStateAsScriptsSeeIt()
{
    QFETCH(QString, method);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    // Key.<call> for each call in `method`, added up.
    QString body;
    // The method text is split at each '+', so neither an argument nor a quoted piece may contain
    // one. A piece that starts with a quote is pushed as a string, the others are turned into
    // calls on Key.
    const QStringList calls = method.split(QLatin1Char('+'));
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QString call = calls[i];
        if (call.startsWith(QLatin1Char('"'))) {
            body += QStringLiteral("push %1; ").arg(call);
        } else {
            // For isToggled(20) this is the index of the bracket; what follows it, less the
            // closing bracket, is the argument 20. The local name hides the open() method within
            // this block, and the call further down is outside it.
            const qsizetype open = call.indexOf(QLatin1Char('('));
            const QString argument = call.mid(open + 1).chopped(1);
            // Without an argument just the count 0 is pushed; otherwise the argument and then the
            // count 1, in the order callmethod takes them.
            body += argument.isEmpty() ? QStringLiteral("push 0; ")
                                       : QStringLiteral("push %1 1; ").arg(argument);
            body += QStringLiteral("push \"Key\"; getvar; push \"%1\"; callmethod; ")
                        .arg(call.left(open));
        }
        // The first piece stays on the stack as the running sum and each later one is added to it,
        // so a single value is left for trace. With a string in the middle the sum becomes text:
        // 65, a space and 65 give "65 65".
        if (i > 0)
            body += QStringLiteral("add2; ");
    }
    const QString script =
        QStringLiteral("push \"o\" 0; initobject; setvar; push \"o\"; getvar; push \"onKeyDown\"; "
                       "function \"\" { %1trace }; setmember; push \"o\"; getvar; push 1 "
                       "\"Key\"; getvar; push \"addListener\"; callmethod; pop")
            .arg(body);
    QVERIFY(open(focusMovie(script)));
    run(steps);
    QCOMPARE(takeLines(), expected);
}

void TestScriptFocus::stageFollowsTheView_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QSize>("resized");
    QTest::addColumn<QString>("expected");

    // Adding the "x" between the two numbers turns the sum into text, so a stage of 300 by 250 is
    // traced as 300x250.
    const QString size = QStringLiteral("push \"Stage\"; getvar; push \"width\"; getmember; push "
                                        "\"x\"; add2; push \"Stage\"; getvar; push \"height\"; "
                                        "getmember; add2; trace; ");
    // The same size code is the body of onResize, so a row that uses both traces once while the
    // script runs and once more for each resize the script is told of.
    const QString listener = QStringLiteral("push \"l\" 0; initobject; setvar; push \"l\"; getvar; "
                                            "push \"onResize\"; function \"\" { %1 }; setmember; "
                                            "push \"l\"; getvar; push 1 \"Stage\"; getvar; push "
                                            "\"addListener\"; callmethod; pop; ")
                                 .arg(size);
    const QString noScale = QStringLiteral("push \"Stage\"; getvar; push \"scaleMode\" "
                                           "\"noScale\"; setmember; ");
    QTest::newRow("with noScale the stage is the view, and follows it")
        << noScale + listener + size << QSize(400, 300) << "300x250|400x300";
    // The movie is scaled here, so width and height give its own 200 by 200 whatever the view's
    // size. There is one line and not two: the resize doesn't call onResize.
    QTest::newRow("scaled, the stage keeps the movie's size")
        << listener + size << QSize(400, 300) << "200x200";
    QTest::newRow("the same size again sends nothing")
        << noScale + listener << QSize(300, 250) << "";
    // The alignment "rb" is read back as "BR", in capitals and in a fixed order. An unknown scale
    // mode is ignored, leaving the noScale set before it.
    QTest::newRow("scale mode and alignment as scripts read them")
        << QStringLiteral("push \"Stage\"; getvar; push \"align\" \"rb\"; setmember; push "
                          "\"Stage\"; getvar; push \"align\"; getmember; trace; ") +
            noScale +
            QStringLiteral("push \"Stage\"; getvar; push \"scaleMode\" \"bogus\"; setmember; "
                           "push \"Stage\"; getvar; push \"scaleMode\"; getmember; trace")
        << QSize(300, 250) << "BR|noScale";
}

void TestScriptFocus::stageFollowsTheView()
{
    QFETCH(QString, script);
    QFETCH(QSize, resized);
    QFETCH(QString, expected);
    QVERIFY(open(focusMovie(script), QSize(300, 250)));
    // Qt holds back the resize event of a hidden widget until it is shown, so the player is shown
    // first and the second size then reaches it at once.
    m_player->show();
    m_player->resize(resized);
    QCOMPARE(takeLines(), expected);
}

void TestScriptFocus::viewFollowsTheMovieStage()
{
    // The movie asks for its stage unscaled at the top left of a larger view, which then shows
    // the movie all over; the user's own choice of scale afterwards wins (the alignment stays).
    QVERIFY(open(focusMovie(QStringLiteral(
                     "push \"Stage\"; getvar; push \"scaleMode\" \"noScale\"; setmember; "
                     "push \"Stage\"; getvar; push \"align\" \"TL\"; setmember")),
                 QSize(400, 300)));
    m_player->show();
    QTRY_VERIFY(!static_cast<RenderScene *>(m_player->scene())->isDrawing());
    QImage image = frame();
    WindowPictures::keep(image, QStringLiteral("stage-noscale-tl"));
    // c1 covers 120 to 160 across and 20 to 60 down. Centred in the 400 by 300 view it would stand
    // 100 px further right and 50 px lower, so red at (130, 30) shows both the alignment and the
    // missing scale; (170, 30) is just past its right edge.
    QVERIFY(near(image.pixelColor(130, 30), Qt::red));
    QVERIFY(near(image.pixelColor(170, 30), Qt::white));
    QVERIFY(near(image.pixelColor(300, 250), Qt::white)); // beyond the movie's own stage
    // Mode 0 shows the whole movie: 200 by 200 in a view of 400 by 300 is scaled by the smaller of
    // 2 and 1.5. The movie then fills 300 by 300 from the top left, and the strip from 300 to 400
    // lies outside it.
    m_player->setScaleMode(0);
    QTRY_VERIFY(!static_cast<RenderScene *>(m_player->scene())->isDrawing());
    image = frame();
    WindowPictures::keep(image, QStringLiteral("stage-user-showall"));
    // Scaled by 1.5, c1 covers 180 to 240 across and 30 to 90 down. So (130, 30) is now
    // background, (200, 50) is red, and (350, 150), beyond the movie's 300 px, has the colour the
    // player gives to what lies outside.
    QVERIFY(near(image.pixelColor(130, 30), Qt::white));
    QVERIFY(near(image.pixelColor(200, 50), Qt::red)); // scaled by 1.5, still at the top left
    QVERIFY(near(image.pixelColor(350, 150), m_player->outsideColor()));
}

// Provides main() with a QApplication, which the player needs as a widget. The moc output is
// included after it because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestScriptFocus)
#include "tst_script_focus.moc"
