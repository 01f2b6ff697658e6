/*
 * Builds small SWF movies in memory, plays them, and compares the lines their scripts trace,
 * joined by '|', with an expected string. The order of events is thus checked as plain text. Frame
 * order, init code, data events and registered classes run straight on a MovieTimeline, which
 * plays frame 1 while it is constructed. Pointer, key and cursor tests go through a MoviePlayer
 * loaded from a temporary file and fed synthetic Qt events. Scripts are written as assembler text,
 * so the helpers that compose that text and the movies fix the depths, names and positions the
 * data rows rely on.
 */
#include "ActionAssembler.h"
#include "SwfBuilder.h"
#include "SwfEffectFixtures.h"

#include "movie/MoviePlayer.h"
#include "movie/SwfReader.h"
#include "movie/render/RenderScene.h"
#include "movie/render/Timeline.h"
#include "platform/TimeSource.h"

#include <QTemporaryDir>
#include <QtTest>

// The events of the movie's scripts: clip actions of placed sprites, handler properties,
// init code, the order they run in within a frame, and the pointer and the keys of the player
// reaching them.

namespace {

// SWF coordinates count twentieths of a pixel. A square of 80 * px = 1600 units is therefore 80
// pixels wide on the stage.
constexpr int px = 20;

// Handlers as a short text, one a line: "load enterFrame: push \"hi\"; trace"; a KeyPress
// handler names its key code: "keyPress<13>: ...".
QVector<SwfTimelineWriter::Place::ClipAction> handlersOf(const QString &text)
{
    static const QHash<QString, quint32> events {
        {QStringLiteral("load"), ClipEvent::Load},
        {QStringLiteral("enterFrame"), ClipEvent::EnterFrame},
        {QStringLiteral("unload"), ClipEvent::Unload},
        {QStringLiteral("mouseMove"), ClipEvent::MouseMove},
        {QStringLiteral("mouseDown"), ClipEvent::MouseDown},
        {QStringLiteral("mouseUp"), ClipEvent::MouseUp},
        {QStringLiteral("keyDown"), ClipEvent::KeyDown},
        {QStringLiteral("keyUp"), ClipEvent::KeyUp},
        {QStringLiteral("data"), ClipEvent::Data},
        {QStringLiteral("initialize"), ClipEvent::Initialize},
        {QStringLiteral("press"), ClipEvent::Press},
        {QStringLiteral("release"), ClipEvent::Release},
        {QStringLiteral("releaseOutside"), ClipEvent::ReleaseOutside},
        {QStringLiteral("rollOver"), ClipEvent::RollOver},
        {QStringLiteral("rollOut"), ClipEvent::RollOut},
        {QStringLiteral("dragOver"), ClipEvent::DragOver},
        {QStringLiteral("dragOut"), ClipEvent::DragOut},
        {QStringLiteral("construct"), ClipEvent::Construct}};
    QVector<SwfTimelineWriter::Place::ClipAction> handlers;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The first colon ends the event names. Later ones belong to the script, as in "unload:
        // push \"/:gone\" ...", so searching from the end would cut the code in the wrong place.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        SwfTimelineWriter::Place::ClipAction handler;
        // Names before the colon are OR-ed into one mask: "load enterFrame" becomes a single
        // handler that answers two events, not two handlers.
        for (const QString &name : line.left(colon).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (name.startsWith(QLatin1String("keyPress<"))) {
                handler.events |= ClipEvent::KeyPress;
                // Skips the nine characters of "keyPress<" and drops the closing '>':
                // "keyPress<13>" leaves "13" and stores 13. A handler holds one key code, so two
                // keys need two lines; a second keyPress name on the same line would overwrite the
                // first.
                handler.keyCode = quint8(name.mid(9).chopped(1).toInt());
            } else if (events.contains(name)) {
                handler.events |= events.value(name);
            } else {
                // Aborts the run on a misspelt name. Otherwise the handler would just not fire,
                // and a row that expects silence would still pass.
                qFatal("unknown event %s", qPrintable(name));
            }
        }
        handler.actions = ActionAssembler::assemble(line.mid(colon + 1));
        handlers.append(handler);
    }
    return handlers;
}

// The text is pasted between quotes in assembler source, so it must not contain a double quote
// itself.
QByteArray traceCode(const QString &text)
{
    return ActionAssembler::assemble(QStringLiteral("push \"%1\"; trace").arg(text));
}

// Three frames. Frame 1 places "clip" (a sprite of two frames tracing "clip 1" and "clip 2")
// with the handlers, then runs `rootScript`; frame 2 traces "root 2"; frame 3 removes the clip,
// traces "root 3" and stops.
QByteArray orderMovie(int version, const QString &handlers, const QString &rootScript)
{
    SwfBuilder b(version, QSize(100, 100), 12);
    SwfSpriteBuilder clip;
    clip.doAction(traceCode(QStringLiteral("clip 1")));
    clip.showFrame();
    clip.doAction(traceCode(QStringLiteral("clip 2")));
    clip.showFrame();
    b.defineSprite(1, clip);
    SwfTimelineWriter::Place place;
    place.characterId = 1;
    place.matrix = QTransform();
    place.name = QStringLiteral("clip");
    place.clipActions = handlersOf(handlers);
    // The width of the event flags depends on the version: two bytes up to SWF 5, four from SWF 6.
    // The placement has to be written with the same version as the movie header, or the handlers
    // would be read back wrongly.
    place.swfVersion = version;
    b.placeObject2(1, place);
    b.doAction(ActionAssembler::assemble(rootScript));
    b.showFrame();
    b.doAction(traceCode(QStringLiteral("root 2")));
    b.showFrame();
    // The removal stands before the frame's script in the tag order, and the expected traces have
    // the unload handler ahead of "root 3".
    b.removeObject2(1);
    b.doAction(traceCode(QStringLiteral("root 3")));
    b.stop();
    b.showFrame();
    return b.bytes();
}

// Gives null when the bytes can't be read as a movie. The parsed movie is moved into a shared
// const object that the library is built on, so nothing is left behind for the caller to keep
// alive.
std::shared_ptr<CharacterLibrary> libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return nullptr;
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

// A script tracing what Key's method gives.
QString traceKey(const QString &method)
{
    return QStringLiteral("push 0 \"Key\"; getvar; push \"%1\"; callmethod; trace").arg(method);
}

// Sets a handler property of the object `target` names to a function tracing `text`.
QString setHandler(const QString &target, const QString &name, const QString &text)
{
    return QStringLiteral("push \"%1\"; getvar; push \"%2\"; function \"\" { push \"%3\"; trace }; "
                          "setmember; ")
        .arg(target, name, text);
}

// The square covers 40 to 120 on both axes and the button 130 to 170. So (60, 60) hits only the
// clip, (150, 150) only the button and (20, 180) neither. Moving a shape in inputMovie means
// checking these three points again.
const QPoint inside(60, 60); // on the clip's square
const QPoint onButton(150, 150); // on the button
const QPoint away(20, 180);

// 200 x 200 px. "clip" (with the handlers) shows an 80 px square at (40, 40); the button "btn"
// at (130, 130) traces "button press" when pressed. Frame 1 runs `rootScript` and stops.
QByteArray inputMovie(const QString &handlers, const QString &rootScript)
{
    SwfBuilder b(6, QSize(200, 200), 12);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRectF(0, 0, 80 * px, 80 * px), Qt::red);
    b.defineShapeRect(3, QRectF(0, 0, 40 * px, 40 * px), Qt::blue);
    SwfSpriteBuilder clip;
    // The offset sits inside the sprite while the clip itself is placed at the origin. The clip's
    // clickable area is thus its shape at (40, 40), not the place where the instance stands.
    clip.placeObject2(1, 1, QTransform::fromTranslate(40 * px, 40 * px));
    clip.showFrame();
    b.defineSprite(2, clip);
    EffectFixtures::defineButton2(
        b, 4, {{3, 1, {}, 0x0f, {}, {}}},
        {{ButtonCondition::OverUpToOverDown, traceCode(QStringLiteral("button press"))}});
    SwfTimelineWriter::Place place;
    place.characterId = 2;
    place.matrix = QTransform();
    place.name = QStringLiteral("clip");
    place.clipActions = handlersOf(handlers);
    b.placeObject2(1, place);
    // The button's shape starts at its own origin, so the instance carries the whole offset. That
    // is why a script reading btn._x gets 130.
    b.placeObject2(2, 4, QTransform::fromTranslate(130 * px, 130 * px), {}, {},
                   QStringLiteral("btn"));
    b.doAction(ActionAssembler::assemble(rootScript));
    b.stop();
    b.showFrame();
    return b.bytes();
}

} // namespace

// Qt Test calls init and cleanup around each data row, so a row starts with no traces, no held
// button and the pointer at `away`. The helpers share that state: open() creates the player,
// pointerSteps() moves and presses on it, and takeLines() collects what the trace sink gathered.
class TestScriptEvents : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eventsRunInFrameOrder_data();
    void eventsRunInFrameOrder();
    void initCodeRunsOnceBeforeFrameScripts();
    void dataEventsReachTheClip();
    void placedClipsTakeTheirRegisteredClass();
    void pointerReachesTheScripts_data();
    void pointerReachesTheScripts();
    void keysReachTheScripts_data();
    void keysReachTheScripts();
    void pointerShowsWhatTheScriptsAsk();

private:
    // Replaces the player of an earlier call, so a pointer returned before is dangling afterwards.
    // Returns null when the load fails and leaves the check to the test, since QVERIFY in a helper
    // would only leave the helper.
    MoviePlayer *open(const QByteArray &swf)
    {
        m_player = std::make_unique<MoviePlayer>();
        auto scene = std::make_unique<RenderScene>();
        // Must be set before the scene is moved into the player and the movie is loaded, because
        // frame 1 can already trace, as in the row that expects "130" first. The sink captures
        // `this` and writes to m_lines.
        scene->setTraceSink([this](const QString &line) { m_lines.append(line); });
        m_player->setScene(std::move(scene));
        // The same size as the stage of inputMovie, so the widget points used by the tests can be
        // read as movie pixels.
        m_player->resize(200, 200);
        const QString path = SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("e.swf"), swf);
        if (!m_player->load(path))
            return nullptr;
        return m_player.get();
    }
    // Follows Qt's rule for mouse events: `button` is the one that caused the event and is empty
    // for moves, while `held` is the state after it. A press therefore includes the left button
    // and a release no longer does.
    void sendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        // Updated before the event is built. In "in down away" the last move then still carries
        // the left button, which is what makes it a drag and not a plain roll out.
        if (type == QEvent::MouseButtonPress)
            m_held = true;
        if (type == QEvent::MouseButtonRelease)
            m_held = false;
        const Qt::MouseButtons held = m_held ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), m_player->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(m_player.get(), &event);
    }
    // Steps of the pointer: "in", "button" and "away" move it there, "down" and "up" press and
    // release it where it is.
    void pointerSteps(const QString &steps)
    {
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("in"))
                m_at = inside;
            else if (step == QLatin1String("button"))
                m_at = onButton;
            else if (step == QLatin1String("away"))
                m_at = away;
            if (step == QLatin1String("down"))
                sendMouse(QEvent::MouseButtonPress, m_at, Qt::LeftButton);
            else if (step == QLatin1String("up"))
                sendMouse(QEvent::MouseButtonRelease, m_at, Qt::LeftButton);
            else
                sendMouse(QEvent::MouseMove, m_at);
        }
    }
    // Empties the buffer as it reads, so a second call gives only what was traced since.
    QString takeLines()
    {
        const QString text = m_lines.join(QLatin1Char('|'));
        m_lines.clear();
        return text;
    }

    // Created before the player and reset after it, so it outlives the player in every test.
    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoviePlayer> m_player;
    // Filled by the trace sink of the current player, including lines traced while the movie
    // loads.
    QStringList m_lines;
    QPoint m_at;
    // Whether the left button is down between steps; moves report it as held.
    bool m_held = false;
};

void TestScriptEvents::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_lines.clear();
    m_held = false;
    m_at = away;
}

// The player goes first: it was loaded from a file in m_dir and runs while m_time exists, so both
// have to be there until it is gone.
void TestScriptEvents::cleanup()
{
    m_player.reset();
    m_dir.reset();
    m_time.reset();
}

void TestScriptEvents::eventsRunInFrameOrder_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("handlers");
    QTest::addColumn<QString>("rootScript");
    QTest::addColumn<QString>("expected"); // trace lines of frames 1 to 3, joined by '|'

    // Reading an expected string: "load|enter|root 1|clip 1" is frame 1, "enter|clip 2|root 2" is
    // frame 2 and "root 3" is frame 3. The clip is removed as frame 3 begins, so neither its
    // enter-frame handler nor its script runs there.
    const QString root1 = QStringLiteral("push \"root 1\"; trace");
    // A new clip loads as it is placed, its enter-frame handler runs before the frame scripts,
    // and on its first frame its script runs after the movie's (later ones before it).
    QTest::newRow("load, enter frame, then frame scripts")
        << 6 << "load: push \"load\"; trace\nenterFrame: push \"enter\"; trace" << root1
        << "load|enter|root 1|clip 1|enter|clip 2|root 2|root 3";
    QTest::newRow("event flags of two bytes in SWF 5")
        << 5 << "load: push \"load\"; trace\nenterFrame: push \"enter\"; trace" << root1
        << "load|enter|root 1|clip 1|enter|clip 2|root 2|root 3";
    QTest::newRow("unload as the frame removes the clip")
        << 6 << "unload: push \"unload\"; trace" << root1
        << "root 1|clip 1|clip 2|root 2|unload|root 3";
    // The handlers are written as load, construct, initialize, so the expected order can only come
    // from the events themselves. The row uses version 7 because the construct event belongs to
    // SWF 7.
    QTest::newRow("initialize, construct and load in that order")
        << 7
        << "load: push \"load\"; trace\nconstruct: push \"construct\"; trace\n"
           "initialize: push \"initialize\"; trace"
        << root1 << "initialize|construct|load|root 1|clip 1|clip 2|root 2|root 3";
    // Three times "hi": load and enter frame in frame 1, then enter frame in frame 2.
    QTest::newRow("one handler for two events")
        << 6 << "load enterFrame: push \"hi\"; trace" << root1
        << "hi|hi|root 1|clip 1|hi|clip 2|root 2|root 3";
    // Traces the path of the object the handler runs on. "/clip" shows that it is the clip; on the
    // movie's timeline the same read gives "/", as in the init code test.
    QTest::newRow("clip actions target their clip")
        << 6 << "load: push \"\" 11; getprop; trace" << root1
        << "/clip|root 1|clip 1|clip 2|root 2|root 3";
    // No input is sent in this test, so a handler that fired at placement or on a frame would show
    // up as an extra "input".
    QTest::newRow("handlers of input wait for it")
        << 6 << "mouseDown keyDown press: push \"input\"; trace" << root1
        << "root 1|clip 1|clip 2|root 2|root 3";
    // The properties are set by the script of frame 1, after that frame's enter-frame handlers
    // have had their turn. "on enter" therefore appears just once, in frame 2.
    QTest::newRow("onEnterFrame and onUnload set by the movie")
        << 6 << ""
        << setHandler(QStringLiteral("clip"), QStringLiteral("onEnterFrame"),
                      QStringLiteral("on enter")) +
            setHandler(QStringLiteral("clip"), QStringLiteral("onUnload"),
                       QStringLiteral("on unload")) +
            root1
        << "root 1|clip 1|on enter|clip 2|root 2|on unload|root 3";
    // The handler stores a variable on the movie's timeline by its slash path and reads it back
    // the same way, which needs that timeline to be reachable while the clip is going away.
    QTest::newRow("unload handler reaches the movie")
        << 6 << "unload: push \"/:gone\" \"gone\"; setvar; push \"/:gone\"; getvar; trace" << root1
        << "root 1|clip 1|clip 2|root 2|gone|root 3";
}

// Frame 1 has run by the end of the timeline's constructor, so two ticks are enough to reach frame
// 3.
void TestScriptEvents::eventsRunInFrameOrder()
{
    QFETCH(int, version);
    QFETCH(QString, handlers);
    QFETCH(QString, rootScript);
    QFETCH(QString, expected);
    QStringList lines;
    MovieTimeline timeline(libraryOf(orderMovie(version, handlers, rootScript)),
                           [&lines](const QString &line) { lines.append(line); });
    timeline.tick(true);
    timeline.tick(true);
    QCOMPARE(lines.join(QLatin1Char('|')), expected);
}

void TestScriptEvents::initCodeRunsOnceBeforeFrameScripts()
{
    // Init code in the movie's frame and in a sprite's first frame: each runs once, before the
    // load handlers and the frame scripts, on the movie's timeline; the sprite is placed twice
    // and loops.
    SwfBuilder b(6, QSize(100, 100), 12);
    SwfSpriteBuilder sprite;
    // Appends the path of the object the code runs on. The trace "sprite init /" shows the movie's
    // timeline, although the tag sits inside the sprite.
    sprite.doInitAction(
        1,
        ActionAssembler::assemble(QStringLiteral("push \"sprite init \" \"\" 11; getprop; add2; "
                                                 "trace")));
    sprite.doAction(traceCode(QStringLiteral("sprite 1")));
    sprite.showFrame();
    sprite.showFrame();
    b.defineSprite(1, sprite);
    SwfTimelineWriter::Place place;
    place.characterId = 1;
    place.clipActions = handlersOf(QStringLiteral("load: push \"load\"; trace"));
    b.placeObject2(1, place);
    // The second instance has no handlers, so "load" is expected once while "sprite 1" comes in
    // pairs. It must not bring the sprite's init code a second time either.
    b.placeObject2(2, 1);
    b.doAction(traceCode(QStringLiteral("root 1")));
    // Written after the frame's ordinary script on purpose of the check: "root init" still has to
    // come before "root 1", so tag order alone would give the wrong result.
    b.doInitAction(1, traceCode(QStringLiteral("root init")));
    b.showFrame();
    b.stop();
    b.showFrame();
    QStringList lines;
    MovieTimeline timeline(libraryOf(b.bytes()),
                           [&lines](const QString &line) { lines.append(line); });
    timeline.tick(true);
    timeline.tick(false); // the sprites loop to their first frame again
    // Four times "sprite 1": two instances in frame 1, nothing from their empty second frame, then
    // two again after looping. The init lines are not repeated by the loop.
    QCOMPARE(
        lines.join(QLatin1Char('|')),
        QStringLiteral("root init|sprite init /|load|root 1|sprite 1|sprite 1|sprite 1|sprite 1"));
}

void TestScriptEvents::dataEventsReachTheClip()
{
    QStringList lines;
    MovieTimeline timeline(
        libraryOf(orderMovie(6, QStringLiteral("data: push \"data\"; trace"),
                             setHandler(QStringLiteral("clip"), QStringLiteral("onData"),
                                        QStringLiteral("on data")))),
        [&lines](const QString &line) { lines.append(line); });
    // Drops what frame 1 traced during construction. By now its script has also set onData, so one
    // event reaches both the clip action and the property, in that order.
    lines.clear();
    timeline.sendClipEvent({1}, ClipEvent::Data);
    timeline.sendClipEvent({7}, ClipEvent::Data); // no clip there
    QCOMPARE(lines.join(QLatin1Char('|')), QStringLiteral("data|on data"));
}

void TestScriptEvents::placedClipsTakeTheirRegisteredClass()
{
    // Init code registers a class for the exported symbol "ball"; both placed instances get
    // its prototype and run its constructor after their construct handler, before load.
    SwfBuilder b(7, QSize(100, 100), 12);
    SwfSpriteBuilder sprite;
    sprite.showFrame();
    b.defineSprite(1, sprite);
    // Body of the export tag: a count of one, then character id 1 with its name. The name has to
    // match the one given to registerClass, since it ties the class to the sprite.
    SwfBitWriter exports;
    exports.writeU16(1);
    exports.writeU16(1);
    exports.writeString(QStringLiteral("ball"));
    b.addTag(56, exports.data());
    // Creates Ball in _global, gives it a fresh prototype with onLoad and hello, then registers it
    // for "ball". Arguments are pushed last one first, so Ball goes on the stack before the symbol
    // name. The constructor and hello both read this._name, which shows that the instance is
    // already named when they run.
    b.doInitAction(
        1,
        ActionAssembler::assemble(QStringLiteral(
            "push \"_global\"; getvar; push \"Ball\"; function \"\" { push \"made \" \"this\"; "
            "getvar; push \"_name\"; getmember; add2; trace }; setmember; "
            "push \"_global\"; getvar; push \"Ball\"; getmember; push \"prototype\" 0 "
            "\"Object\"; new; setmember; "
            "push \"Ball.prototype\"; getvar; push \"onLoad\"; function \"\" { push \"this\"; "
            "getvar; push 0 \"this\"; getvar; push \"hello\"; callmethod; pop }; setmember; "
            "push \"Ball.prototype\"; getvar; push \"hello\"; function \"\" { push \"hello \" "
            "\"this\"; getvar; push \"_name\"; getmember; add2; trace }; setmember; "
            "push \"Ball\"; getvar; push \"ball\" 2 \"Object\"; getvar; push \"registerClass\"; "
            "callmethod; pop")));
    SwfTimelineWriter::Place place;
    place.characterId = 1;
    place.name = QStringLiteral("one");
    place.swfVersion = 7;
    place.clipActions = handlersOf(QStringLiteral("construct: push \"construct\"; trace"));
    b.placeObject2(1, place);
    // Has no clip actions, so "construct" appears for "one" only, while the class applies to both.
    b.placeObject2(2, 1, {}, {}, {}, QStringLiteral("two"));
    b.showFrame();
    QStringList lines;
    MovieTimeline timeline(libraryOf(b.bytes()),
                           [&lines](const QString &line) { lines.append(line); });
    // No tick is needed, as construction plays frame 1. The first instance finishes constructor
    // and onLoad before the second begins.
    QCOMPARE(lines.join(QLatin1Char('|')),
             QStringLiteral("construct|made one|hello one|made two|hello two"));
}

void TestScriptEvents::pointerReachesTheScripts_data()
{
    QTest::addColumn<QString>("handlers");
    QTest::addColumn<QString>("rootScript");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");

    // The opening "away" doesn't change the position but still sends a move, hence "move". None of
    // the three events needs the pointer to be over the clip.
    QTest::newRow("mouse events anywhere")
        << "mouseMove: push \"move\"; trace\nmouseDown: push \"down\"; trace\n"
           "mouseUp: push \"up\"; trace"
        << ""
        << "away down up"
        << "move|down|up";
    QTest::newRow("pressed and released on the clip")
        << "press: push \"press\"; trace\nrelease: push \"release\"; trace\n"
           "rollOver: push \"over\"; trace\nrollOut: push \"out\"; trace"
        << ""
        << "away in down up away"
        << "over|press|release|out";
    // With the button held, leaving and coming back give drag out and drag over. The release
    // happens off the clip, so releaseOutside fires and release stays silent.
    QTest::newRow("dragged off, back and released outside")
        << "press: push \"press\"; trace\ndragOut: push \"drag out\"; trace\n"
           "dragOver: push \"drag over\"; trace\nreleaseOutside: push \"outside\"; trace\n"
           "release: push \"release\"; trace"
        << ""
        << "in down away in away up"
        << "press|drag out|drag over|drag out|outside";
    // The press handler answers only over the clip's own shapes, so a press on the empty stage
    // traces nothing.
    QTest::newRow("pressed off the clip's shapes") << "press: push \"press\"; trace"
                                                   << ""
                                                   << "away down up"
                                                   << "";
    QTest::newRow("handler properties make the clip a button")
        << ""
        << setHandler(QStringLiteral("clip"), QStringLiteral("onRollOver"),
                      QStringLiteral("on over")) +
            setHandler(QStringLiteral("clip"), QStringLiteral("onPress"),
                       QStringLiteral("on press")) +
            setHandler(QStringLiteral("clip"), QStringLiteral("onRelease"),
                       QStringLiteral("on release")) +
            setHandler(QStringLiteral("clip"), QStringLiteral("onRollOut"),
                       QStringLiteral("on out"))
        << "in down up away"
        << "on over|on press|on release|on out";
    QTest::newRow("onReleaseOutside and the drag handlers")
        << ""
        << setHandler(QStringLiteral("clip"), QStringLiteral("onDragOut"),
                      QStringLiteral("on drag out")) +
            setHandler(QStringLiteral("clip"), QStringLiteral("onDragOver"),
                       QStringLiteral("on drag over")) +
            setHandler(QStringLiteral("clip"), QStringLiteral("onReleaseOutside"),
                       QStringLiteral("on outside"))
        << "in down away in away up"
        << "on drag out|on drag over|on drag out|on outside";
    // The press reaches the clip's handler and then the listener object. The movie has only
    // onMouseUp and the other two only onMouseDown, so the release adds a single line.
    QTest::newRow("clip and movie handlers, then Mouse listeners")
        << ""
        << setHandler(QStringLiteral("clip"), QStringLiteral("onMouseDown"),
                      QStringLiteral("clip down")) +
            setHandler(QStringLiteral("this"), QStringLiteral("onMouseUp"),
                       QStringLiteral("movie up")) +
            QStringLiteral("push \"o\" 0 \"Object\"; new; setvar; ") +
            setHandler(QStringLiteral("o"), QStringLiteral("onMouseDown"),
                       QStringLiteral("listener down")) +
            QStringLiteral("push \"o\"; getvar; push 1 \"Mouse\"; getvar; push \"addListener\"; "
                           "callmethod; pop")
        << "away down up"
        << "clip down|listener down|movie up";
    // The "true" is the result of removeListener, traced while frame 1 runs. The press and release
    // afterwards must add nothing.
    QTest::newRow("a removed listener hears nothing")
        << ""
        << QStringLiteral("push \"o\" 0 \"Object\"; new; setvar; ") +
            setHandler(QStringLiteral("o"), QStringLiteral("onMouseDown"),
                       QStringLiteral("listener down")) +
            QStringLiteral("push \"o\"; getvar; push 1 \"Mouse\"; getvar; push \"addListener\"; "
                           "callmethod; pop; push \"o\"; getvar; push 1 \"Mouse\"; getvar; "
                           "push \"removeListener\"; callmethod; trace")
        << "away down up"
        << "true";
    // mouseDown is heard wherever the press lands, so the clip reacts although the pointer is on
    // the button.
    QTest::newRow("a button runs its actions after the clips' handlers")
        << "mouseDown: push \"clip down\"; trace"
        << ""
        << "button down up"
        << "clip down|button press";
    // The first line confirms that scripts see positions in pixels: the button is placed at 130 *
    // px units and _x reads 130.
    QTest::newRow("a button's handler properties after its own actions")
        << ""
        << QStringLiteral("push \"btn._x\"; getvar; trace; ") +
            setHandler(QStringLiteral("btn"), QStringLiteral("onPress"),
                       QStringLiteral("on press")) +
            setHandler(QStringLiteral("btn"), QStringLiteral("onRelease"),
                       QStringLiteral("on release"))
        << "button down up"
        << "130|button press|on press|on release";
    // Turns the clip off with false and the button with 0, so both values must count as disabled.
    // The button's built-in press action has to stay silent too, not only handler properties.
    QTest::newRow("disabled clips and buttons let the pointer by")
        << "press: push \"press\"; trace"
        << "push \"clip.enabled\" false; setvar; push \"btn.enabled\" 0; setvar"
        << "in down up button down up"
        << "";
}

void TestScriptEvents::pointerReachesTheScripts()
{
    QFETCH(QString, handlers);
    QFETCH(QString, rootScript);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    QVERIFY(open(inputMovie(handlers, rootScript)));
    pointerSteps(steps);
    QCOMPARE(takeLines(), expected);
}

void TestScriptEvents::keysReachTheScripts_data()
{
    QTest::addColumn<QString>("handlers");
    QTest::addColumn<QString>("rootScript");
    // +key presses it, -key releases it, "tick" ticks, "blur" takes the focus away.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");

    // Code and character differ: the A key has code 65 and types 'a', 97. The left arrow has code
    // 37 but no character, so getAscii gives 0.
    QTest::newRow("key down and up with their codes")
        << "keyDown: " + traceKey(QStringLiteral("getCode")) + "; " +
            traceKey(QStringLiteral("getAscii")) + "\nkeyUp: push \"up\"; trace"
        << ""
        << "+a -a +Left"
        << "65|97|up|37|0";
    // Built by hand because setHandler can only trace a fixed text, and this function has to ask
    // Key. Releasing Space adds nothing, as the object has no onKeyUp.
    QTest::newRow("listeners of Key")
        << ""
        << QStringLiteral("push \"o\" 0 \"Object\"; new; setvar; push \"o\"; getvar; push "
                          "\"onKeyDown\"; function \"\" { ") +
            traceKey(QStringLiteral("getCode")) +
            QStringLiteral(" }; setmember; push \"o\"; getvar; push 1 \"Key\"; getvar; push "
                           "\"addListener\"; callmethod; pop")
        << "+Space -Space +Return"
        << "32|13";
    // The clip is added as a listener and the movie is not, so the movie's onKeyUp must stay
    // silent when the key is released.
    QTest::newRow("a clip's onKeyDown hears keys only as a listener")
        << ""
        << setHandler(QStringLiteral("clip"), QStringLiteral("onKeyDown"),
                      QStringLiteral("clip key")) +
            setHandler(QStringLiteral("this"), QStringLiteral("onKeyUp"),
                       QStringLiteral("movie key")) +
            QStringLiteral("push \"clip\"; getvar; push 1 \"Key\"; getvar; push \"addListener\"; "
                           "callmethod; pop")
        << "+a -a"
        << "clip key";
    // Key press handlers use their own codes: the left arrow is 1 here and not 37, while letters
    // use their character, 103 for 'g'. The x matches neither handler.
    QTest::newRow("key press of one key")
        << "keyPress<1>: push \"left\"; trace\nkeyPress<103>: push \"g\"; trace"
        << ""
        << "+x +Left +g"
        << "left|g";
    // The enter-frame function is set in frame 1 after its turn has passed, so each "tick" step
    // gives exactly one line.
    QTest::newRow("Key.isDown follows the keys")
        << ""
        << QStringLiteral("push \"this\"; getvar; push \"onEnterFrame\"; function \"\" { push 37 "
                          "1 \"Key\"; getvar; push \"isDown\"; callmethod; trace }; setmember")
        << "+Left tick -Left tick"
        << "true|false";
    // Losing the focus must act like releasing the key: keyUp runs with code 37, and the next tick
    // finds the key up. Without it the key would seem held, as its release goes to another window.
    QTest::newRow("keys held when the focus leaves come up")
        << "keyUp: " + traceKey(QStringLiteral("getCode"))
        << QStringLiteral("push \"this\"; getvar; push \"onEnterFrame\"; function \"\" { push 37 "
                          "1 \"Key\"; getvar; push \"isDown\"; callmethod; trace }; setmember")
        << "+Left tick blur tick"
        << "true|37|false";
    QTest::newRow("key constants")
        << ""
        << QStringLiteral("push \"Key\"; getvar; push \"LEFT\"; getmember; trace; push \"Key\"; "
                          "getvar; push \"SPACE\"; getmember; trace")
        << ""
        << "37|32";
}

void TestScriptEvents::keysReachTheScripts()
{
    QFETCH(QString, handlers);
    QFETCH(QString, rootScript);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    MoviePlayer *player = open(inputMovie(handlers, rootScript));
    QVERIFY(player);
    // Keys that are spelled out in the steps; other names are sent as the single character they
    // consist of.
    const QHash<QString, Qt::Key> named {{QStringLiteral("Left"), Qt::Key_Left},
                                         {QStringLiteral("Space"), Qt::Key_Space},
                                         {QStringLiteral("Return"), Qt::Key_Return}};
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("tick")) {
            player->tick();
            continue;
        }
        if (step == QLatin1String("blur")) {
            // Delivered straight to the player, so the test doesn't depend on the window system
            // giving or taking real focus.
            QFocusEvent out(QEvent::FocusOut);
            QCoreApplication::sendEvent(player, &out);
            continue;
        }
        // Drops the sign: "+Left" gives "Left". A step without '+' counts as a release.
        const QString name = step.mid(1);
        const bool down = step.startsWith(QLatin1Char('+'));
        if (named.contains(name)) {
            if (down)
                QTest::keyPress(player, named.value(name));
            else
                QTest::keyRelease(player, named.value(name));
        } else if (down) {
            // Only the first character of the name is used, so a longer name missing from the
            // table above would be sent as its first letter.
            QTest::keyPress(player, name.at(0).toLatin1());
        } else {
            QTest::keyRelease(player, name.at(0).toLatin1());
        }
    }
    QCOMPARE(takeLines(), expected);
}

void TestScriptEvents::pointerShowsWhatTheScriptsAsk()
{
    // The handler does nothing visible; merely having a press handler makes the clip act as a
    // button and show the hand.
    MoviePlayer *player = open(inputMovie(QStringLiteral("press: push 1; pop"), QString()));
    QVERIFY(player);
    pointerSteps(QStringLiteral("in"));
    QCOMPARE(player->cursor().shape(), Qt::PointingHandCursor);
    pointerSteps(QStringLiteral("away"));
    QCOMPARE(player->cursor().shape(), Qt::ArrowCursor);

    // This call destroys the first player, so `player` has to be assigned again before it is used.
    player = open(inputMovie(QString(),
                             QStringLiteral("push 0 \"Mouse\"; getvar; push \"hide\"; "
                                            "callmethod; pop")));
    QVERIFY(player);
    // Sends a move after Mouse.hide has run in frame 1. The cursor has to stay blank through it,
    // where the first movie showed the arrow at the same point.
    pointerSteps(QStringLiteral("away"));
    QCOMPARE(player->cursor().shape(), Qt::BlankCursor);
}

// Supplies the application object that the widget tests need. The class with Q_OBJECT is defined
// in a .cpp, so its moc output has to be included here as well.
QTEST_MAIN(TestScriptEvents)
#include "tst_script_events.moc"
