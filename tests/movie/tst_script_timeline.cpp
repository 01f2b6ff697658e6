/*
 * Builds small SWF movies in memory, runs them through the timeline or the renderer, and compares
 * what their scripts trace and which pixels come out. The helpers return pieces of assembler text
 * that are joined into one script, so each piece has to leave the stack as the next one expects
 * it. The looping tests share one three-frame movie and a player that follows its gotos; the
 * drawing tests put a script on the first frame of a blank stage. Constructing a timeline already
 * runs frame 1, so traces can arrive before the first tick.
 */
#include "ActionAssembler.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"
#include "WindowPictures.h"

#include "movie/SwfReader.h"
#include "movie/render/Timeline.h"
#include "movie/script/ClipEvents.h"
#include "movie/script/ScriptBitmapData.h"

#include <QtTest>

using namespace RenderFixtures;

namespace {

// Gives a null library when the reader rejects the bytes. Otherwise the movie is moved into
// shared, constant storage that the library takes hold of, so the caller need not keep the bytes'
// movie alive.
CharacterLibraryPtr libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return nullptr;
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

// Text for object.method(args) with the result dropped. The arguments are assembler tokens, so a
// string needs its own quotes ("\"S\"") while a number does not.
QString call(const QString &object, const QString &method, const QStringList &args = {})
{
    // A call takes its first argument from the top of the stack, so they are pushed last to first,
    // then the count, then the object: call("d", "moveTo", {"20", "70"}) begins with push 70 20 2
    // "d".
    QStringList pushed(args.rbegin(), args.rend());
    pushed << QString::number(args.size()) << QLatin1Char('"') + object + QLatin1Char('"');
    return QStringLiteral("push %1; getvar; push \"%2\"; callmethod; pop; ")
        .arg(pushed.join(QLatin1Char(' ')), method);
}

// The label is a string, so add2 joins rather than adds. An undefined value shows as nothing under
// SWF 6 rules and as "undefined" under SWF 7 rules, which is why the expected lines differ between
// the tests.
QString traceOf(const QString &label, const QString &path)
{
    return QStringLiteral("push \"%1\" \"%2\"; getvar; add2; trace; ").arg(label, path);
}

// `value` goes in as a bare token: 5 is a number, "\"kept\"" a string.
QString setOf(const QString &path, const QString &value)
{
    return QStringLiteral("push \"%1\" %2; setvar; ").arg(path, value);
}

// One tag holding a single export: the count 1, the character's id, then the name by which
// attachMovie or loadBitmap finds it.
void exportAssets(SwfBuilder &b, quint16 id, const QString &name)
{
    SwfBitWriter payload;
    payload.writeU16(1);
    payload.writeU16(id);
    payload.writeString(name);
    b.addTag(56, payload.data());
}

// Traces "load <name>" and "unload <name>" for the sprite instance.
SwfTimelineWriter::Place clip(quint16 characterId, const QString &name, bool move = false)
{
    SwfTimelineWriter::Place place;
    // With `move` set and a character given, the tag replaces what stands at that depth instead of
    // filling an empty one. ReplacedOnFrame1 relies on this.
    place.move = move;
    place.characterId = characterId;
    place.name = name;
    place.matrix = QTransform::fromTranslate(10 * px, 10 * px);
    for (const auto &[event, word] : {std::pair {quint32(ClipEvent::Load), "load "},
                                      std::pair {quint32(ClipEvent::Unload), "unload "}}) {
        SwfTimelineWriter::Place::ClipAction action;
        action.events = event;
        action.actions = ActionAssembler::assemble(
            QStringLiteral("push \"%1%2\"; trace").arg(QLatin1String(word), name));
        place.clipActions.append(action);
    }
    return place;
}

// What frame 2 does to "c": leaves it alone, replaces it in a single tag, or removes it and places
// it anew. In the last two cases the "c" of frame 2 is no longer the one frame 1 placed.
enum class Variant { Plain, ReplacedOnFrame1, RemovedAndPlacedAgain };

// SWF 6, three frames. Sprite 10 (exported "S"): four frames of a red square, a "kid" clip on
// its frame 1 and a "late" one from its frame 3. Frame 1 places "c" (depth 1), frame 2 "g"
// (depth 2); frame 1's script traces c's own frame and its variable n, frame 3 sets n and runs
// `last`.
QByteArray loopMovie(const QString &last, Variant variant = Variant::Plain)
{
    SwfBuilder b = stage(6);
    b.defineShapeRect(1, pxRect(0, 0, 10, 10), Qt::red);
    SwfSpriteBuilder kid;
    kid.placeObject2(1, 1);
    kid.showFrame();
    b.defineSprite(9, kid);
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1);
    sprite.placeObject2(2, clip(9, QStringLiteral("kid")));
    // The sprite's own frames trace c1 and c2 when _root.goto is set. While it is undefined, `not`
    // yields true and the jump to `quiet` skips the trace, so the other rows stay free of these
    // lines.
    sprite.doAction(ActionAssembler::assemble(
        "push \"_root.goto\"; getvar; not; if quiet; push \"c1\"; trace; quiet:"));
    sprite.showFrame();
    sprite.doAction(ActionAssembler::assemble(
        "push \"_root.goto\"; getvar; not; if quiet; push \"c2\"; trace; quiet:"));
    sprite.showFrame();
    // No tag takes "late" away again. It goes when the sprite wraps from its fourth frame to its
    // first, where it has not been placed yet.
    sprite.placeObject2(3, clip(9, QStringLiteral("late")));
    sprite.showFrame();
    sprite.showFrame();
    b.defineSprite(10, sprite);
    exportAssets(b, 10, QStringLiteral("S"));
    b.placeObject2(1, clip(10, QStringLiteral("c")));
    // Builds "f1 " + c's frame + " " + c.n. On the first pass n is undefined and adds nothing in
    // SWF 6, which gives "f1 1 " with a space at the end; after frame 3 has run it can read "f1 4
    // kept".
    b.doAction(ActionAssembler::assemble(
        "push \"f1 \" \"c\"; getvar; push \"_currentframe\"; getmember; add2; push \" \"; add2; "
        "push \"c.n\"; getvar; add2; trace"));
    b.showFrame();
    b.placeObject2(2, clip(10, QStringLiteral("g")));
    if (variant == Variant::ReplacedOnFrame1)
        b.placeObject2(1, clip(10, QStringLiteral("c"), true));
    if (variant == Variant::RemovedAndPlacedAgain) {
        b.removeObject2(1);
        b.placeObject2(1, clip(10, QStringLiteral("c")));
    }
    b.showFrame();
    // c.n is set before `last` runs, so a goto inside `last` already finds the value in place.
    b.doAction(ActionAssembler::assemble(setOf("c.n", "\"kept\"") + last));
    b.showFrame();
    return b.bytes();
}

// Plays the movie as the player's clock does: the movie's own gotos and stops are obeyed.
struct Played
{
    // Declared ahead of the timeline because the timeline's constructor can trace into it, and
    // destroyed after it. The trace callback holds `this`, so a Played must stay where it was
    // built.
    QStringList lines;
    std::unique_ptr<MovieTimeline> timeline;
    bool playing = true;

    explicit Played(const QByteArray &swf)
        : timeline(std::make_unique<MovieTimeline>(
              libraryOf(swf), [this](const QString &line) { lines.append(line); }))
    {
        // Runs in the constructor's body, when `playing` already has its default, so a stop on
        // frame 1 is not overwritten by it.
        obey(timeline->initialActions());
    }
    // Carries out what the frame's scripts asked for. A goto's target frame may have scripts that
    // ask for another goto, so the result of each seek is fed back in.
    void obey(FrameActions actions)
    {
        // The limit of eight rounds ends a pair of frames that keep sending the movie to each
        // other; without it the test would hang.
        for (int i = 0; i < 8 && !actions.isEmpty(); ++i) {
            if (actions.playing)
                playing = *actions.playing;
            if (!actions.gotoFrame)
                break;
            // The second argument goes with the movie's own gotos. The user's seeks in the later
            // test leave it out, and clips then behave differently.
            actions = timeline->seek(*actions.gotoFrame, true);
        }
    }
    // Each tick is obeyed before the next one starts, so a stop asked for in one tick is what the
    // next passes to the timeline.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            obey(timeline->tick(playing));
    }
    // Hands over the lines so far and empties the list, so a second call returns just what was
    // traced in between.
    QString take() { return std::exchange(lines, {}).join(QLatin1Char('|')); }
};

// Five points: the path returns to (x, y) explicitly, so the outline is closed even when no fill
// is there to close it. Coordinates are in the clip's own space.
QString rectangle(const QString &clip, int x, int y, int w, int h)
{
    return call(clip, "moveTo", {QString::number(x), QString::number(y)}) +
        call(clip, "lineTo", {QString::number(x + w), QString::number(y)}) +
        call(clip, "lineTo", {QString::number(x + w), QString::number(y + h)}) +
        call(clip, "lineTo", {QString::number(x), QString::number(y + h)}) +
        call(clip, "lineTo", {QString::number(x), QString::number(y)});
}

QString line(const QString &clip, int x1, int y1, int x2, int y2)
{
    return call(clip, "moveTo", {QString::number(x1), QString::number(y1)}) +
        call(clip, "lineTo", {QString::number(x2), QString::number(y2)});
}

// The built-in class <root>.<package>.<name> on the stack.
QString builtInClass(const QString &package, const QString &name)
{
    // Leaves two things on the stack, the package object and the class name, without joining them.
    // The caller adds `getmember` to get the class itself, or `newmethod` to construct from it.
    return QStringLiteral("push \"%1\"; getvar; push \"%2\"; getmember; push \"%3\"; ")
        .arg(ScriptBitmapData::packageRootName(), package, name);
}

// `variable` = new <root>.<package>.<name>(args).
QString newBuiltIn(const QString &variable, const QString &package, const QString &name,
                   const QStringList &args)
{
    // The variable's name goes to the bottom of the stack and waits there for `setvar`. Above it
    // come the arguments, last first, and their count, as `newmethod` takes them after the object
    // and the class name.
    QStringList pushed(args.rbegin(), args.rend());
    pushed << QString::number(args.size());
    return QStringLiteral("push \"%1\" %2; ").arg(variable, pushed.join(QLatin1Char(' '))) +
        builtInClass(package, name) + "newmethod; setvar; ";
}

// A 200 x 200 px white SWF 8 stage whose first frame runs `script`; exported as "tile": a
// 4 x 4 px bitmap, red, green, blue and black 2 px quarters.
QByteArray drawingMovie(const QString &script)
{
    SwfBuilder b = stage(8);
    QImage tile(4, 4, QImage::Format_ARGB32);
    const QRgb quarters[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};
    // The index picks the quarter from halved coordinates: (3, 1) gives 0 * 2 + 1 = 1, green, and
    // (0, 2) gives 1 * 2 + 0 = 2, blue.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            tile.setPixel(x, y, quarters[(y / 2) * 2 + x / 2]);
    }
    defineLossless(b, 7, tile, 5, 2);
    exportAssets(b, 7, QStringLiteral("tile"));
    b.doAction(ActionAssembler::assemble(script));
    b.showFrame();
    return b.bytes();
}

} // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row it added.
class TestScriptTimeline : public QObject
{
    Q_OBJECT

private slots:
    void clipsThatStayKeepTheirState_data();
    void clipsThatStayKeepTheirState();
    void aLoopDrawsTheClipsThatStayWhereTheyAre();
    void aUsersSeekShowsTheFrameAndKeepsTheMoviesState_data();
    void aUsersSeekShowsTheFrameAndKeepsTheMoviesState();
    void namesFollowTheEdits_data();
    void namesFollowTheEdits();
    void getRectLeavesOutTheLines();
    void lineStyleExtras();
    void lineGradientsAndBitmapFills();
    void bitmapDataPixels();
};

void TestScriptTimeline::clipsThatStayKeepTheirState_data()
{
    QTest::addColumn<QByteArray>("swf");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("expected");
    // The movie starts on frame 1, so tick 3 is back there and tick 4 is on frame 2. By tick 3 "c"
    // has reached its own frame 4 and still holds n, with no second "load c". The "unload late"
    // after that is c wrapping round on tick 4.
    QTest::newRow("a loop keeps what frame 1 placed, g goes and comes")
        << loopMovie({}) << 4
        << "load c|load kid|f1 1 |load g|load kid|load late|unload g|unload kid|f1 4 kept|"
           "unload late|load g|load kid";
    // On tick 3 the "c" in place came from frame 2, so going back to frame 1 unloads it and makes
    // a new one: its frame is 1 again and n is gone.
    QTest::newRow("a clip placed again since is a new one")
        << loopMovie({}, Variant::ReplacedOnFrame1) << 3
        << "load c|load kid|f1 1 |unload c|unload kid|load g|load kid|load c|load kid|unload c|"
           "unload kid|unload g|unload kid|load c|load kid|f1 1 ";
    QTest::newRow("a clip removed and placed again since is a new one")
        << loopMovie({}, Variant::RemovedAndPlacedAgain) << 3
        << "load c|load kid|f1 1 |unload c|unload kid|load g|load kid|load c|load kid|unload c|"
           "unload kid|unload g|unload kid|load c|load kid|f1 1 ";
    // `gotoframe` counts from 0, so 1 is the second frame. Each tick then plays frame 3 and jumps
    // back, while "g" keeps counting 2, 3, 4. The second "load late" belongs to "g", the "unload
    // late" to "c", which wraps first.
    QTest::newRow("gotoAndPlay back to frame 2 keeps c and g")
        << loopMovie(traceOf("g at ", "g._currentframe") + "gotoframe 1; play") << 4
        << "load c|load kid|f1 1 |load g|load kid|load late|g at 2|load late|g at 3|unload late|"
           "g at 4";
    // The goto happens within tick 2, so "c" still shows its frame 3. The third tick adds no line:
    // had the movie gone on playing, frame 2 would have traced "load g".
    QTest::newRow("gotoAndStop back to frame 1 lets g go")
        << loopMovie("gotoframe 0") << 3
        << "load c|load kid|f1 1 |load g|load kid|load late|unload g|unload kid|f1 3 kept";
    // gotoAndStop counts from 1, unlike `gotoframe`. "late" is already out of reach for the
    // script's next lines, although its unload is traced after the script. On tick 5 the second
    // visit reads "kid 1", which shows that the kid is the same clip as before.
    QTest::newRow("a clip's own goto back keeps its first frame's clip")
        << loopMovie(call("c", "gotoAndStop", {"1"}) + traceOf("kid ", "c.kid.n") +
                     setOf("c.kid.n", "1") + traceOf("late ", "c.late._name"))
        << 6
        << "load c|load kid|f1 1 |load g|load kid|load late|kid |late |unload late|unload g|"
           "unload kid|f1 1 kept|load g|load kid|kid 1|late |unload g|unload kid|f1 1 kept";
    // Frame 3 is reached on ticks 2 and 5. The `done` test skips the making of the clips the
    // second time, so the values traced then are those that survived the loop.
    const QString attach = "push \"done\"; getvar; if skip; " +
        call("this", "attachMovie", {"\"S\"", "\"a\"", "5"}) +
        call("this", "attachMovie", {"\"S\"", "\"neg\"", "-100"}) +
        call("this", "createEmptyMovieClip", {"\"e\"", "0"}) + setOf("e.v", "7") +
        setOf("a.v", "8") + setOf("neg.v", "9") + setOf("done", "true") +
        "skip: " + traceOf("a:", "a.v") + traceOf("neg:", "neg.v") + traceOf("e:", "e.v");
    // The target frames' scripts run after the calling script has finished, hence "after" before
    // "c2". The second gotoAndStop to frame 2 finds "c" already there and adds no second "c2".
    QTest::newRow("a clip's goto runs the target frame's actions, once")
        << loopMovie(setOf("goto", "true") + call("c", "gotoAndStop", {"2"}) +
                     call("c", "gotoAndStop", {"2"}) + call("c", "gotoAndPlay", {"1"}) +
                     "push \"after\"; trace")
        << 2 << "load c|load kid|f1 1 |load g|load kid|load late|after|unload late|c2|c1";
    // Going back to frame 1 drops "neg", at depth -100, together with its kid, but keeps "a" at 5
    // and "e" at 0. The second pass therefore traces an empty value for neg. The attached clips
    // trace no load of their own, as the clip actions belong to the placing tags, but their kids
    // do.
    QTest::newRow("the scripts' clips stay at their depths, not in the timeline's")
        << loopMovie(attach) << 5
        << "load c|load kid|f1 1 |load g|load kid|load late|a:8|neg:9|e:7|load kid|load kid|"
           "unload g|unload kid|unload kid|f1 4 kept|unload late|load g|load kid|load late|a:8|"
           "neg:|e:7";
}

void TestScriptTimeline::clipsThatStayKeepTheirState()
{
    QFETCH(QByteArray, swf);
    QFETCH(int, ticks);
    QFETCH(QString, expected);
    Played run(swf);
    run.tick(ticks);
    QCOMPARE(run.take(), expected);
}

// Draws the same movie twice, once repainting just the changed regions on four threads and once in
// full, and requires identical pictures after each tick. Eight ticks take the three-frame movie
// past its loop twice and the four-frame sprite round twice.
void TestScriptTimeline::aLoopDrawsTheClipsThatStayWhereTheyAre()
{
    // "c" (depth 1) moves right 30 px a frame by the movie's tags; inside it a red square
    // steps down 20 px a frame over its own four frames. "m" (depth 2) is moved by a script
    // on frame 2; a blue square (depth 3) shows on frame 2 only.
    SwfBuilder b = stage(6);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, pxRect(0, 0, 20, 20), Qt::red);
    b.defineShapeRect(2, pxRect(0, 0, 20, 20), Qt::blue);
    b.defineShapeRect(3, pxRect(0, 0, 20, 20), Qt::green);
    SwfSpriteBuilder steps;
    steps.placeObject2(1, 1);
    for (int f = 0; f < 4; ++f) {
        // Frame 1 has the square at the origin from its placing tag. The later offsets are
        // absolute, not added up: 20, 40 and 60 px.
        if (f > 0)
            steps.moveObject2(1, QTransform::fromTranslate(0, 20 * f * px));
        steps.showFrame();
    }
    b.defineSprite(10, steps);
    SwfSpriteBuilder green;
    green.placeObject2(1, 3);
    green.showFrame();
    b.defineSprite(11, green);
    b.placeObject2(1, 10, QTransform::fromTranslate(10 * px, 10 * px), {}, {}, QStringLiteral("c"));
    b.placeObject2(2, 11, QTransform::fromTranslate(10 * px, 150 * px), {}, {},
                   QStringLiteral("m"));
    b.showFrame();
    b.moveObject2(1, QTransform::fromTranslate(40 * px, 10 * px));
    b.placeObject2(3, 2, QTransform::fromTranslate(150 * px, 10 * px));
    b.doAction(ActionAssembler::assemble(setOf("m._x", "100")));
    b.showFrame();
    b.moveObject2(1, QTransform::fromTranslate(70 * px, 10 * px));
    b.removeObject2(3);
    b.showFrame();
    const QByteArray swf = b.bytes();
    RenderHarness partial(swf);
    RenderHarness whole(swf);
    whole.renderer().setDirtyRegions(false);
    partial.renderer().setThreadCount(4);
    for (int tick = 1; tick <= 8; ++tick) {
        partial.timeline().tick(true);
        whole.timeline().tick(true);
        const QImage a = partial.render();
        const QImage w = whole.render();
        WindowPictures::keep(a, QStringLiteral("loop-%1").arg(tick));
        // Exact equality, with no tolerance: a stale or missing pixel anywhere in the partial
        // picture fails, not just at the points sampled below.
        if (a != w) {
            WindowPictures::keep(w, QStringLiteral("loop-whole-%1").arg(tick));
            QFAIL(qPrintable(QStringLiteral("tick %1 differs").arg(tick)));
        }
        // "c" is back at (10, 10) and its square 60 px further down, so it covers x 10 to 30 and y
        // 70 to 90. (80, 80) is where the square would be if "c" had stayed at frame 3's x of 70.
        if (tick == 3) {
            // Back on frame 1: c where frame 1 puts it, its square on its own fourth frame.
            QCOMPARE(partial.timeline().currentFrame(), 0);
            COMPARE_COLOR(partial.pixel(20, 80), QColor(Qt::red), 2);
            COMPARE_COLOR(partial.pixel(20, 20), QColor(Qt::white), 2);
            COMPARE_COLOR(partial.pixel(80, 80), QColor(Qt::white), 2);
            COMPARE_COLOR(partial.pixel(110, 160), QColor(Qt::green), 2); // where the script put m
            COMPARE_COLOR(partial.pixel(20, 160), QColor(Qt::white), 2);
        }
        if (tick == 4) {
            // Frame 2: the square came back, c moved on and its square looped to the top.
            COMPARE_COLOR(partial.pixel(160, 20), QColor(Qt::blue), 2);
            COMPARE_COLOR(partial.pixel(50, 20), QColor(Qt::red), 2);
        }
    }
}

void TestScriptTimeline::aUsersSeekShowsTheFrameAndKeepsTheMoviesState_data()
{
    QTest::addColumn<QByteArray>("swf");
    QTest::addColumn<QList<int>>("seeks");
    QTest::addColumn<QString>("expected");
    // Runs on frame 3 as the movie's own script, leaving a variable on the root and an attached
    // clip that the seeks must not disturb.
    const QString made =
        setOf("v", "5") + call("this", "attachMovie", {"\"S\"", "\"a\"", "5"}) + setOf("a.v", "8");
    // Played to frame 3, then the user's seeks; the script then traces.
    QTest::newRow("back to frame 1: c as frame 1 shows it, its variable and the movie's kept")
        << loopMovie(made) << QList<int> {0} << "1|kept|5|8|undefined";
    // Ends on frame 1 like the row before, so the result must be the same whatever path led there.
    // Unlike in a loop, "c" shows its frame 1 here and not the frame it had played to.
    QTest::newRow("stepping back and forth")
        << loopMovie(made) << QList<int> {1, 0, 1, 2, 0} << "1|kept|5|8|undefined";
    QTest::newRow("a clip placed again since keeps nothing of the one it replaced")
        << loopMovie(made, Variant::ReplacedOnFrame1) << QList<int> {0}
        << "1|undefined|5|8|undefined";
    // Frame 2 is one frame after "c" was placed, so "c" shows its second frame; "g" exists again
    // and n is still kept.
    QTest::newRow("forward to a frame played before")
        << loopMovie(made) << QList<int> {0, 1} << "2|kept|5|8|g";
}

void TestScriptTimeline::aUsersSeekShowsTheFrameAndKeepsTheMoviesState()
{
    QFETCH(QByteArray, swf);
    QFETCH(QList<int>, seeks);
    QFETCH(QString, expected);
    Played run(swf);
    // Two ticks from frame 1 reach frame 3 and run its script, so c.n, v and "a" exist before the
    // first seek.
    run.tick(2);
    for (const int frame : seeks)
        run.timeline->seek(frame);
    // Throws away the lines of the playing and the seeks; what is compared is the state read
    // afterwards.
    run.take();
    ActionBlock block;
    block.swfVersion = 7; // traces undefined as such
    block.code = ActionAssembler::assemble(
        "push \"c\"; getvar; push \"_currentframe\"; getmember; trace; push \"c.n\"; getvar; "
        "trace; push \"v\"; getvar; trace; push \"a.v\"; getvar; trace; push \"g\"; getvar; "
        "push \"_name\"; getmember; trace");
    // The block is run from outside the movie, so the probe reads the state the seeks left without
    // being part of any frame. The lines are c's frame, c.n, v, a.v and g's name, in that order.
    run.timeline->runButtonActions({1}, block);
    QCOMPARE(run.take(), expected);
}

void TestScriptTimeline::namesFollowTheEdits_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    const auto make = [](const QString &name, int depth) {
        return call("this", "createEmptyMovieClip",
                    {QStringLiteral("\"%1\"").arg(name), QString::number(depth)});
    };
    // After the rename the old name must find nothing and the new one must find the clip. "B"
    // matches "b" in SWF 6, where names ignore case, but not in SWF 7.
    const QString rename = make("a", 1) + setOf("a._name", "\"b\"") + traceOf("a:", "a._name") +
        traceOf("b:", "b._name") + traceOf("B:", "B._name");
    QTest::newRow("renamed, SWF 7") << 7 << rename << "a:undefined|b:b|B:undefined";
    QTest::newRow("renamed, SWF 6: any case") << 6 << rename << "a:|b:b|B:b";
    // Two clips share the name "x". Both the second assignment and the first trace reach the one
    // at depth 2; once that is removed, the name falls to the one at depth 5.
    QTest::newRow("the lowest depth of a name, then the next when it goes") << 7
                                                                            << make("x", 5) +
            setOf("x.v", "5") + make("x", 2) + setOf("x.v", "2") + traceOf("x:", "x.v") +
            call("x", "removeMovieClip") + traceOf("x:", "x.v") << "x:2|x:5";
    // The first swap moves the clip with v 1 from depth 1 to 10, so "p" means the one at depth 3.
    // The second call is made on that one and exchanges the two, which puts v 1 at depth 3, the
    // lower again.
    QTest::newRow("swapped depths") << 7
                                    << make("p", 3) + setOf("p.v", "3") + make("p", 1) +
            setOf("p.v", "1") + call("p", "swapDepths", {"10"}) + traceOf("p:", "p.v") +
            call("p", "swapDepths", {"10"}) + traceOf("p:", "p.v")
                                    << "p:3|p:1";
    QTest::newRow("replaced at its depth")
        << 7 << make("a", 1) + make("z", 1) + traceOf("a:", "a._name") + traceOf("z:", "z._name")
        << "a:undefined|z:z";
    // Register 1 counts from 0 while it is below 3000, making n0 to n2999, each at the depth of
    // its number. The traces then look up the last, the first and one name past the end.
    QTest::newRow("many, found and missed")
        << 7
        << "push 0; store 1; pop; top: push r:1 \"n\" r:1; add2; push 2 \"this\"; getvar; "
           "push \"createEmptyMovieClip\"; callmethod; pop; push r:1; increment; store 1; "
           "push 3000; less2; if top; " +
            traceOf("n2999:", "n2999._name") + traceOf("n0:", "n0._name") +
            traceOf("n3000:", "n3000._name")
        << "n2999:n2999|n0:n0|n3000:undefined";
}

void TestScriptTimeline::namesFollowTheEdits()
{
    QFETCH(int, version);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // One empty frame: the clips all come from the script, and the movie and the block carry the
    // same SWF version, which decides how names are compared.
    SwfBuilder b = stage(version);
    b.showFrame();
    QStringList lines;
    MovieTimeline timeline(libraryOf(b.bytes()), [&](const QString &line) { lines.append(line); });
    ActionBlock block;
    block.swfVersion = version;
    block.code = ActionAssembler::assemble(script);
    timeline.runButtonActions({1}, block);
    QCOMPARE(lines.join(QLatin1Char('|')), expected);
}

void TestScriptTimeline::getRectLeavesOutTheLines()
{
    // A 10 px square with a 4 px outline, in a clip at (20, 30).
    const auto edges = [](const QString &method, const QString &space) {
        // Asks for the rectangle anew for each edge, as text for d.method(space).edge, so the
        // traced order is xMin, xMax, yMin, yMax.
        QString script;
        for (const char *edge : {"xMin", "xMax", "yMin", "yMax"})
            script += QStringLiteral("push \"%1\"; getvar; push 1 \"d\"; getvar; push \"%2\"; "
                                     "callmethod; push \"%3\"; getmember; trace; ")
                          .arg(space, method, QLatin1String(edge));
        return script;
    };
    SwfBuilder b = stage(8);
    b.doAction(ActionAssembler::assemble(
        call("this", "createEmptyMovieClip", {"\"d\"", "1"}) + setOf("d._x", "20") +
        setOf("d._y", "30") + call("d", "lineStyle", {"4"}) + call("d", "beginFill", {"0"}) +
        rectangle("d", 0, 0, 10, 10) + call("d", "endFill") + edges("getBounds", "d") +
        edges("getRect", "d") + edges("getRect", "_root") +
        call("this", "createEmptyMovieClip", {"\"e\"", "2"}) +
        "push 0 \"e\"; getvar; push \"getRect\"; callmethod; push \"xMin\"; getmember; trace"));
    b.showFrame();
    QStringList lines;
    MovieTimeline timeline(libraryOf(b.bytes()), [&](const QString &line) { lines.append(line); });
    // The 4 px line reaches 2 px to either side of the square's edge, so getBounds gives -2 to 12
    // and getRect 0 to 10. In the root's space the clip's position is added: 20 to 30 and 30 to
    // 40. The last number is what an empty clip reports for xMin, rather than 0.
    QCOMPARE(lines.join(QLatin1Char(' ')),
             QStringLiteral("-2 12 -2 12 0 10 0 10 20 30 30 40 6710886.35"));
}

// The arguments after width, colour and alpha are pixel hinting, scale mode, caps, joints and
// miter limit. They go by position, so a case that wants a joint style has to spell out the ones
// before it.
void TestScriptTimeline::lineStyleExtras()
{
    // Rows of black lines (y = 20, 50, 80 ...), each showing one of the extra arguments.
    const QString script = call("this", "createEmptyMovieClip", {"\"d\"", "1"}) +
        // caps: none, then square, 10 px wide from x = 20 to 80
        call("d", "lineStyle", {"10", "0", "100", "false", "\"normal\"", "\"none\""}) +
        line("d", 20, 20, 80, 20) +
        call("d", "lineStyle", {"10", "0", "100", "false", "\"normal\"", "\"square\""}) +
        line("d", 20, 50, 80, 50) +
        // joints: miter (limit 10) and bevel, on a sharp corner pointing right at x = 70
        call("d", "lineStyle",
             {"6", "0", "100", "false", "\"normal\"", "\"none\"", "\"miter\"", "10"}) +
        call("d", "moveTo", {"20", "70"}) + call("d", "lineTo", {"70", "80"}) +
        call("d", "lineTo", {"20", "90"}) +
        call("d", "lineStyle",
             {"6", "0", "100", "false", "\"normal\"", "\"none\"", "\"bevel\"", "10"}) +
        call("d", "moveTo", {"20", "110"}) + call("d", "lineTo", {"70", "120"}) +
        call("d", "lineTo", {"20", "130"}) +
        // pixel hinting: 1 px lines on whole-pixel rows, hinted at x 20..80, not at x 100..160
        call("d", "lineStyle", {"1", "0", "100", "true"}) + line("d", 20, 150, 80, 150) +
        call("d", "lineStyle", {"1", "0", "100", "false"}) + line("d", 100, 150, 160, 150) +
        // noScale in a clip four times as large: 2 px, not 8
        call("this", "createEmptyMovieClip", {"\"s\"", "2"}) + setOf("s._xscale", "400") +
        setOf("s._yscale", "400") + call("s", "lineStyle", {"2", "0", "100", "false", "\"none\""}) +
        line("s", 25, 42, 35, 42) +
        call("s", "lineStyle", {"2", "0", "100", "false", "\"normal\""}) +
        line("s", 40, 42, 48, 42);
    RenderHarness harness(drawingMovie(script));
    QVERIFY(harness.ok());
    const QImage image = harness.render();
    WindowPictures::keep(image, "line-extras");
    COMPARE_COLOR(harness.pixel(50, 20), QColor(Qt::black), 2);
    COMPARE_COLOR(harness.pixel(17, 20), QColor(Qt::white), 2); // no cap
    COMPARE_COLOR(harness.pixel(82, 20), QColor(Qt::white), 2);
    // The line runs from 20 to 80 and is 10 px wide, so a square cap adds 5 px at each end: black
    // from x 15 to 85 and y 45 to 55.
    COMPARE_COLOR(harness.pixel(17, 50), QColor(Qt::black), 2); // square cap, 5 px out
    COMPARE_COLOR(harness.pixel(83, 46), QColor(Qt::black), 2);
    // The miter's tip reaches about 15 px past the corner; the bevel's stops at about 3.
    COMPARE_COLOR(harness.pixel(80, 80), QColor(Qt::black), 40);
    COMPARE_COLOR(harness.pixel(80, 120), QColor(Qt::white), 2);
    COMPARE_COLOR(harness.pixel(69, 120), QColor(Qt::black), 60);
    // Hinted: one dark row; unhinted: two grey rows.
    COMPARE_COLOR(harness.pixel(50, 150), QColor(Qt::black), 10);
    COMPARE_COLOR(harness.pixel(50, 149), QColor(Qt::white), 10);
    COMPARE_COLOR(harness.pixel(50, 151), QColor(Qt::white), 10);
    // Centred on y = 150, an unhinted 1 px line covers y 149.5 to 150.5, half of each of two rows,
    // so both come out near mid grey. The wide range leaves room for differences in antialiasing.
    const QColor above = harness.pixel(130, 149), on = harness.pixel(130, 150);
    QVERIFY2(above.red() > 60 && above.red() < 200 && on.red() > 60 && on.red() < 200,
             qPrintable(describe(above) + describe(on)));
    // noScale: the line at y = 168 is 2 px thick, the one beside it 8.
    COMPARE_COLOR(harness.pixel(120, 168), QColor(Qt::black), 10);
    COMPARE_COLOR(harness.pixel(120, 171), QColor(Qt::white), 10);
    COMPARE_COLOR(harness.pixel(175, 171), QColor(Qt::black), 10);
}

void TestScriptTimeline::lineGradientsAndBitmapFills()
{
    // The arguments are built last to first: the matrix object, the ratios [0, 255], the alphas
    // [100, 100], the colours [255, 16711680] and the type. The first colour is therefore blue, at
    // the left end of the 100 px wide box, and the second red.
    const QString gradient =
        "push \"matrixType\" \"box\" \"w\" 100 \"h\" 20 \"x\" 0 \"y\" 0 \"r\" 0 6; "
        "initobject; push 255 0 2; initarray; push 100 100 2; initarray; push 16711680 255 2; "
        "initarray; push \"linear\" 5 \"d\"; getvar; push \"lineGradientStyle\"; callmethod; "
        "pop; ";
    // The variable's name lies at the bottom of the stack until `setvar`, so this reads as bmp =
    // BitmapData.loadBitmap("tile"), with the class fetched by `getmember`.
    const QString tile = "push \"bmp\" \"tile\" 1; " + builtInClass("display", "BitmapData") +
        "getmember; push \"loadBitmap\"; callmethod; setvar; ";
    // The gradient follows lineStyle because it changes the line style in force. A lineStyle
    // without arguments then turns lines off, so the rectangles have no outline over the pixels
    // sampled. The matrix is scaled before it is moved; the other way round the offset would be
    // scaled too, to (500, 200).
    const QString script = call("this", "createEmptyMovieClip", {"\"d\"", "1"}) +
        call("d", "lineStyle", {"10"}) + gradient + line("d", 0, 10, 100, 10) + tile +
        // The tile repeated from (20, 40): 4 px a period.
        "push false true null \"bmp\"; getvar; push 4 \"d\"; getvar; push \"beginBitmapFill\"; "
        "callmethod; pop; " +
        call("d", "lineStyle") + rectangle("d", 20, 40, 40, 40) + call("d", "endFill") +
        // Five times as large, once, from (100, 40).
        newBuiltIn("m", "geom", "Matrix", {}) + call("m", "scale", {"5", "5"}) +
        call("m", "translate", {"100", "40"}) +
        "push false false \"m\"; getvar; push \"bmp\"; getvar; push 4 \"d\"; getvar; "
        "push \"beginBitmapFill\"; callmethod; pop; " +
        rectangle("d", 100, 40, 20, 20) + call("d", "endFill");
    RenderHarness harness(drawingMovie(script));
    QVERIFY(harness.ok());
    const QImage image = harness.render();
    WindowPictures::keep(image, "line-gradient-bitmap");
    COMPARE_COLOR(harness.pixel(2, 10), QColor(0, 0, 255), 12); // the gradient's ends
    COMPARE_COLOR(harness.pixel(98, 10), QColor(255, 0, 0), 12);
    const QColor middle = harness.pixel(50, 10);
    QVERIFY2(middle.red() > 60 && middle.blue() > 60, qPrintable(describe(middle)));
    // The 10 px line is centred on y = 10 and ends at 15, so the gradient must not colour anything
    // at 16.
    COMPARE_COLOR(harness.pixel(50, 16), QColor(Qt::white), 2);
    // Repeated: the quarters every 4 px from the clip's origin (which 20 and 40 are multiples of).
    COMPARE_COLOR(harness.pixel(20, 40), QColor(255, 0, 0), 2);
    // 23 leaves 3 when divided by 4, the right half of the tile, and 40 leaves 0, the upper half:
    // green. Likewise (20, 46) leaves 0 and 2, which is blue.
    COMPARE_COLOR(harness.pixel(23, 40), QColor(0, 255, 0), 2);
    COMPARE_COLOR(harness.pixel(20, 46), QColor(0, 0, 255), 2);
    COMPARE_COLOR(harness.pixel(59, 79), QColor(0, 0, 0), 2);
    // Scaled by five and moved: 10 px quarters from (100, 40).
    COMPARE_COLOR(harness.pixel(104, 44), QColor(255, 0, 0), 2);
    // The 4 px tile becomes 20 px, so the colours change at x = 110 and y = 50. Smoothing is off,
    // and each sample lies several pixels from a change.
    COMPARE_COLOR(harness.pixel(115, 44), QColor(0, 255, 0), 2);
    COMPARE_COLOR(harness.pixel(104, 55), QColor(0, 0, 255), 2);
    COMPARE_COLOR(harness.pixel(115, 55), QColor(0, 0, 0), 2);
    COMPARE_COLOR(harness.pixel(125, 50), QColor(Qt::white), 2);
}

// Checks bitmaps from both sides: what scripts read back from them, and how an attached one is
// drawn. The numbers passed in are whole colours, with 4278255360 an opaque green and 4294901760
// an opaque red.
void TestScriptTimeline::bitmapDataPixels()
{
    const QString script =
        newBuiltIn("b", "display", "BitmapData", {"20", "10", "false", "4278255360"}) +
        newBuiltIn("r", "geom", "Rectangle", {"0", "0", "10", "10"}) +
        "push 4294901760 \"r\"; getvar; push 2 \"b\"; getvar; push \"fillRect\"; callmethod; "
        "pop; " +
        call("b", "setPixel", {"15", "5", "255"}) +
        "push 5 15 2 \"b\"; getvar; push \"getPixel\"; callmethod; trace; "
        "push 0 0 2 \"b\"; getvar; push \"getPixel\"; callmethod; trace; "
        "push 0 99 2 \"b\"; getvar; push \"getPixel\"; callmethod; trace; " +
        traceOf("", "b.width") + traceOf("", "b.height") +
        call("this", "createEmptyMovieClip", {"\"h\"", "1"}) + setOf("h._x", "150") +
        setOf("h._y", "150") +
        "push false \"auto\" 3 \"b\"; getvar; push 4 \"h\"; getvar; push \"attachBitmap\"; "
        "callmethod; pop; " +
        newBuiltIn("gone", "display", "BitmapData", {"5", "5"}) + call("gone", "dispose") +
        traceOf("", "gone.width") + newBuiltIn("huge", "display", "BitmapData", {"3000", "5"}) +
        traceOf("", "huge.width") +
        // A movie's bitmaps hold 16 M pixels at most: the third of these is not made.
        newBuiltIn("x1", "display", "BitmapData", {"2880", "2880"}) +
        newBuiltIn("x2", "display", "BitmapData", {"2880", "2880"}) +
        newBuiltIn("x3", "display", "BitmapData", {"2880", "2880"}) + traceOf("", "x2.width") +
        traceOf("", "x3.width");
    QStringList lines;
    const QByteArray swf = drawingMovie(script);
    MovieTimeline timeline(libraryOf(swf), [&](const QString &line) { lines.append(line); });
    // getPixel gives the blue just set, the red of the filled half and 0 for x = 99, which is
    // outside. A disposed bitmap, one 3000 px wide and one past the total all report a width of
    // -1. Two of 2880 x 2880 take 16588800 pixels, and a third would make 24883200.
    QCOMPARE(lines.join(QLatin1Char(' ')), QStringLiteral("255 16711680 0 20 10 -1 -1 2880 -1"));
    // Plays the same bytes a second time with a renderer, as the timeline above gave just the
    // traces.
    RenderHarness harness(swf);
    const QImage image = harness.render();
    WindowPictures::keep(image, "attached-bitmap");
    // The clip is at (150, 150), so this is the bitmap's pixel (2, 2), in the red half. (165, 155)
    // is its pixel (15, 5), the single one set to blue, and (171, 152) and (152, 161) fall just
    // beyond its 20 x 10 px.
    COMPARE_COLOR(harness.pixel(152, 152), QColor(255, 0, 0), 2);
    COMPARE_COLOR(harness.pixel(165, 152), QColor(0, 255, 0), 2);
    COMPARE_COLOR(harness.pixel(165, 155), QColor(0, 0, 255), 2);
    COMPARE_COLOR(harness.pixel(171, 152), QColor(Qt::white), 2);
    COMPARE_COLOR(harness.pixel(152, 161), QColor(Qt::white), 2);
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is declared in a
// source file, and it has to come after the class, whose full definition it needs.
QTEST_MAIN(TestScriptTimeline)
#include "tst_script_timeline.moc"
