#include "ActionAssembler.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"
#include "WindowPictures.h"

#include "movie/SwfReader.h"
#include "movie/render/Timeline.h"
#include "movie/script/ClipEvents.h"

#include <QtTest>

using namespace RenderFixtures;

namespace {

CharacterLibraryPtr libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return nullptr;
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

QString call(const QString &object, const QString &method, const QStringList &args = {})
{
    QStringList pushed(args.rbegin(), args.rend());
    pushed << QString::number(args.size()) << QLatin1Char('"') + object + QLatin1Char('"');
    return QStringLiteral("push %1; getvar; push \"%2\"; callmethod; pop; ")
        .arg(pushed.join(QLatin1Char(' ')), method);
}

QString traceOf(const QString &label, const QString &path)
{
    return QStringLiteral("push \"%1\" \"%2\"; getvar; add2; trace; ").arg(label, path);
}

QString setOf(const QString &path, const QString &value)
{
    return QStringLiteral("push \"%1\" %2; setvar; ").arg(path, value);
}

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
    sprite.showFrame();
    sprite.showFrame();
    sprite.placeObject2(3, clip(9, QStringLiteral("late")));
    sprite.showFrame();
    sprite.showFrame();
    b.defineSprite(10, sprite);
    exportAssets(b, 10, QStringLiteral("S"));
    b.placeObject2(1, clip(10, QStringLiteral("c")));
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
    b.doAction(ActionAssembler::assemble(setOf("c.n", "\"kept\"") + last));
    b.showFrame();
    return b.bytes();
}

// Plays the movie as the player's clock does: the movie's own gotos and stops are obeyed.
struct Played
{
    QStringList lines;
    std::unique_ptr<MovieTimeline> timeline;
    bool playing = true;

    explicit Played(const QByteArray &swf)
        : timeline(std::make_unique<MovieTimeline>(
              libraryOf(swf), [this](const QString &line) { lines.append(line); }))
    {
        obey(timeline->initialActions());
    }
    void obey(FrameActions actions)
    {
        for (int i = 0; i < 8 && !actions.isEmpty(); ++i) {
            if (actions.playing)
                playing = *actions.playing;
            if (!actions.gotoFrame)
                break;
            actions = timeline->seek(*actions.gotoFrame, true);
        }
    }
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            obey(timeline->tick(playing));
    }
    QString take() { return std::exchange(lines, {}).join(QLatin1Char('|')); }
};

} // namespace

class TestScriptTimeline : public QObject
{
    Q_OBJECT

private slots:
    void clipsThatStayKeepTheirState_data();
    void clipsThatStayKeepTheirState();
    void aLoopDrawsTheClipsThatStayWhereTheyAre();
    void namesFollowTheEdits_data();
    void namesFollowTheEdits();
};

void TestScriptTimeline::clipsThatStayKeepTheirState_data()
{
    QTest::addColumn<QByteArray>("swf");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a loop keeps what frame 1 placed, g goes and comes")
        << loopMovie({}) << 4
        << "load c|load kid|f1 1 |load g|load kid|load late|unload g|unload kid|f1 4 kept|"
           "unload late|load g|load kid";
    QTest::newRow("a clip placed again since is a new one")
        << loopMovie({}, Variant::ReplacedOnFrame1) << 3
        << "load c|load kid|f1 1 |unload c|unload kid|load g|load kid|load c|load kid|unload c|"
           "unload kid|unload g|unload kid|load c|load kid|f1 1 ";
    QTest::newRow("a clip removed and placed again since is a new one")
        << loopMovie({}, Variant::RemovedAndPlacedAgain) << 3
        << "load c|load kid|f1 1 |unload c|unload kid|load g|load kid|load c|load kid|unload c|"
           "unload kid|unload g|unload kid|load c|load kid|f1 1 ";
    QTest::newRow("gotoAndPlay back to frame 2 keeps c and g")
        << loopMovie(traceOf("g at ", "g._currentframe") + "gotoframe 1; play") << 4
        << "load c|load kid|f1 1 |load g|load kid|load late|g at 2|load late|g at 3|unload late|"
           "g at 4";
    QTest::newRow("gotoAndStop back to frame 1 lets g go")
        << loopMovie("gotoframe 0") << 3
        << "load c|load kid|f1 1 |load g|load kid|load late|unload g|unload kid|f1 3 kept";
    QTest::newRow("a clip's own goto back keeps its first frame's clip")
        << loopMovie(call("c", "gotoAndStop", {"1"}) + traceOf("kid ", "c.kid.n") +
                     setOf("c.kid.n", "1") + traceOf("late ", "c.late._name"))
        << 6
        << "load c|load kid|f1 1 |load g|load kid|load late|kid |late |unload late|unload g|"
           "unload kid|f1 1 kept|load g|load kid|kid 1|late |unload g|unload kid|f1 1 kept";
    const QString attach = "push \"done\"; getvar; if skip; " +
        call("this", "attachMovie", {"\"S\"", "\"a\"", "5"}) +
        call("this", "attachMovie", {"\"S\"", "\"neg\"", "-100"}) +
        call("this", "createEmptyMovieClip", {"\"e\"", "0"}) + setOf("e.v", "7") +
        setOf("a.v", "8") + setOf("neg.v", "9") + setOf("done", "true") +
        "skip: " + traceOf("a:", "a.v") + traceOf("neg:", "neg.v") + traceOf("e:", "e.v");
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
        if (a != w) {
            WindowPictures::keep(w, QStringLiteral("loop-whole-%1").arg(tick));
            QFAIL(qPrintable(QStringLiteral("tick %1 differs").arg(tick)));
        }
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

void TestScriptTimeline::namesFollowTheEdits_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    const auto make = [](const QString &name, int depth) {
        return call("this", "createEmptyMovieClip",
                    {QStringLiteral("\"%1\"").arg(name), QString::number(depth)});
    };
    const QString rename = make("a", 1) + setOf("a._name", "\"b\"") + traceOf("a:", "a._name") +
        traceOf("b:", "b._name") + traceOf("B:", "B._name");
    QTest::newRow("renamed, SWF 7") << 7 << rename << "a:undefined|b:b|B:undefined";
    QTest::newRow("renamed, SWF 6: any case") << 6 << rename << "a:|b:b|B:b";
    QTest::newRow("the lowest depth of a name, then the next when it goes") << 7
                                                                            << make("x", 5) +
            setOf("x.v", "5") + make("x", 2) + setOf("x.v", "2") + traceOf("x:", "x.v") +
            call("x", "removeMovieClip") + traceOf("x:", "x.v") << "x:2|x:5";
    QTest::newRow("swapped depths") << 7
                                    << make("p", 3) + setOf("p.v", "3") + make("p", 1) +
            setOf("p.v", "1") + call("p", "swapDepths", {"10"}) + traceOf("p:", "p.v") +
            call("p", "swapDepths", {"10"}) + traceOf("p:", "p.v")
                                    << "p:3|p:1";
    QTest::newRow("replaced at its depth")
        << 7 << make("a", 1) + make("z", 1) + traceOf("a:", "a._name") + traceOf("z:", "z._name")
        << "a:undefined|z:z";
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

QTEST_MAIN(TestScriptTimeline)
#include "tst_script_timeline.moc"
