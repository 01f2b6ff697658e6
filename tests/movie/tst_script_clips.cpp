/*
 * Builds small SWF movies in memory, lets their scripts create, copy, move, drag, draw on and
 * remove movie clips, and checks the outcome. Helper functions write assembler text for the
 * scripts, which ActionAssembler turns into the DoAction code of a built movie. Behaviour is read
 * back as trace lines collected from a timeline, and drawing is read back as pixels of a rendered
 * picture. The scripts of the first frame have already run when a timeline's constructor returns,
 * so many tests need no tick; later questions are put to the running movie through
 * runButtonActions.
 */
#include "ActionAssembler.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"
#include "WindowPictures.h"

#include "movie/MoviePlayer.h"
#include "movie/SwfReader.h"
#include "movie/render/Timeline.h"
#include "platform/TimeSource.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

using namespace RenderFixtures;

namespace {

// Answers null when the bytes do not read as a movie. Otherwise the movie is moved out of the
// optional into shared, constant ownership, so the library does not depend on the caller's byte
// array.
CharacterLibraryPtr libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return nullptr;
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

// A method call on the object a variable path names, arguments as assembler operands; the
// result is dropped unless `keep`.
QString call(const QString &object, const QString &method, const QStringList &args = {},
             bool keep = false)
{
    // Arguments are pushed last to first, so that the first one ends up nearest the top, followed
    // by their count and the object. For example, attachMovie with box, a, 5 becomes: push 5 "a"
    // "box" 3 "this".
    QStringList pushed(args.rbegin(), args.rend());
    pushed << QString::number(args.size()) << QLatin1Char('"') + object + QLatin1Char('"');
    // Both endings leave the text closed with a semicolon and a space, so calls can be joined with
    // plus and a kept result can be followed directly by trace. The three values go in with a
    // single arg() call, so a percent sign inside an argument is not taken for a later
    // placeholder.
    return QStringLiteral("push %1; getvar; push \"%2\"; callmethod; %3")
        .arg(pushed.join(QLatin1Char(' ')), method, keep ? QString() : QStringLiteral("pop; "));
}

QString traceOf(const QString &path)
{
    return QStringLiteral("push \"%1\"; getvar; trace; ").arg(path);
}

// The value is an assembler operand, not a finished string: numbers go in bare, and a text value
// would have to bring its own quotes.
QString setOf(const QString &path, const QString &value)
{
    return QStringLiteral("push \"%1\" %2; setvar; ").arg(path, value);
}

// Writes an ExportAssets tag (56) with one entry: the count 1, the character id, then the name.
// attachMovie looks characters up by this name, so a sprite without such a tag cannot be attached
// by a script.
void exportAssets(SwfBuilder &b, quint16 id, const QString &name)
{
    SwfBitWriter payload;
    payload.writeU16(1);
    payload.writeU16(id);
    payload.writeString(name);
    b.addTag(56, payload.data());
}

// 200 x 200 px, white. Exported as "box": sprite 5, a red 20 px square at its origin whose
// first frame traces "box:" and its name. On the timeline: "clip" (sprite 6, a blue 10 px
// square) at (10, 10), depth 1. Each script is a DoAction of frame 1; `frames` frames.
QByteArray clipsMovie(int version, const QStringList &scripts, int frames = 1)
{
    SwfBuilder b = stage(version);
    b.defineShapeRect(4, pxRect(0, 0, 20, 20), Qt::red);
    SwfSpriteBuilder box;
    box.placeObject2(1, 4);
    // The trace doubles as proof that an attached copy really ran its first frame, and when: a
    // copy named "a" adds the line "box:a" at the point where its actions run.
    box.doAction(ActionAssembler::assemble(
        "push \"box:\" \"this\"; getvar; push \"_name\"; getmember; add2; trace"));
    box.showFrame();
    b.defineSprite(5, box);
    exportAssets(b, 5, QStringLiteral("box"));
    b.defineShapeRect(3, pxRect(0, 0, 10, 10), Qt::blue);
    SwfSpriteBuilder clip;
    clip.placeObject2(1, 3);
    clip.showFrame();
    b.defineSprite(6, clip);
    // Placement is in twips, hence the factor px, while scripts read and set the same position in
    // pixels.
    b.placeObject2(1, 6, QTransform::fromTranslate(10 * px, 10 * px), {}, {},
                   QStringLiteral("clip"));
    // All scripts go in before the first showFrame, which makes them actions of frame 1 whatever
    // the number of frames. The frames after it stay empty and only give the timeline somewhere to
    // go.
    for (const QString &script : scripts)
        b.doAction(ActionAssembler::assemble(script));
    for (int i = 0; i < frames; ++i)
        b.showFrame();
    return b.bytes();
}

// Plays a movie without drawing it and keeps what it traces. The callback holds a pointer to this
// object, so a Traced has to stay where it was built and must not be moved.
struct Traced
{
    // Has to be declared before the timeline: members are constructed in this order, and the
    // timeline's constructor already runs frame 1, whose traces append here. In turn the timeline
    // is destroyed first, while the list still exists.
    QStringList lines;
    std::unique_ptr<MovieTimeline> timeline;

    explicit Traced(const QByteArray &swf)
        : timeline(std::make_unique<MovieTimeline>(
              libraryOf(swf), [this](const QString &line) { lines.append(line); }))
    { }
    // An empty trace line still shows as an extra separator, so an expected text may end in a bar.
    QString joined() const { return lines.join(QLatin1Char('|')); }
};

} // namespace

// Qt Test runs each private slot as a test. One whose name ends in _data is not a test itself: it
// fills the table from which the slot of the same name fetches its columns, once per row.
class TestScriptClips : public QObject
{
    Q_OBJECT

private slots:
    void traces_data();
    void traces();
    void pointerPositionAndDrags_data();
    void pointerPositionAndDrags();
    void dropTargetIsTheClipUnderTheDraggedOne();
    void thePlayersPointerDragsAClip();
    void copiesKeepTheirSourcesClipEvents();
    void scriptsClipsOutliveSeeksAndLoops();
    void scriptsRemovingTheirOwnClipOrParentEndCleanly();
    void drawingsShowBeneathTheChildren();
    void gradientAndLineStyles();
    void drawingsTakeColourTransformsAndMasks();
    void partialRedrawsAndBandsMatchWholeFrames();
};

void TestScriptClips::traces_data()
{
    // The version is a column of its own so that a row can ask for the rules of another SWF
    // version; the rows below use 6.
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // trace lines joined by '|'

    // Shared opening of many rows. Its box adds "box:a" to the expected text, normally as the last
    // line, because a new clip runs its first frame only after the script that made it.
    const QString attachA = call("this", "attachMovie", {"\"box\"", "\"a\"", "5"});
    QTest::newRow("attach by export name, any case")
        << 6
        << call("this", "attachMovie", {"\"BOX\"", "\"a\"", "5"}) + traceOf("a._name") +
            call("a", "getDepth", {}, true) + "trace; push \"a\"; getvar; typeof; trace"
        << "a|5|movieclip|box:a";
    // Keeping the result leaves the returned clip on the stack, so _name is read from that object
    // itself and not by looking up "a".
    QTest::newRow("attach returns the new clip")
        << 6
        << call("this", "attachMovie", {"\"box\"", "\"a\"", "5"}, true) +
            "push \"_name\"; getmember; trace"
        << "a|box:a";
    // The second line makes sure that no clip called "x" was left behind, beyond the call
    // answering undefined.
    QTest::newRow("an unknown export makes nothing")
        << 6
        << call("this", "attachMovie", {"\"none\"", "\"x\"", "1"}, true) +
            "trace; push \"x\"; getvar; typeof; trace"
        << "undefined|undefined";
    QTest::newRow("a depth out of range makes nothing")
        << 6 << call("this", "attachMovie", {"\"box\"", "\"x\"", "2000000"}, true) + "trace"
        << "undefined";
    // The clip "a" is replaced at depth 5 before the script ends, so it never gets to its first
    // frame: only "box:b" is traced.
    QTest::newRow("attach at a taken depth replaces")
        << 6
        << attachA + call("this", "attachMovie", {"\"box\"", "\"b\"", "5"}) +
            "push \"a\"; getvar; typeof; trace; " + traceOf("b._name")
        << "undefined|b|box:b";
    QTest::newRow("the new clip runs its first frame after the script")
        << 6 << attachA + "push \"after\"; trace"
        << "after|box:a";
    // The properties are on the new clip as soon as attachMovie returns, before its first frame
    // runs. The call is spelled out because its fourth argument is an object built on the stack:
    // pushed first, it becomes the last argument.
    QTest::newRow("init object")
        << 6
        << "push \"_x\" 30 \"v\" 7 2; initobject; push 1 \"a\"; push \"box\" 4 \"this\"; "
           "getvar; push \"attachMovie\"; callmethod; pop; " +
            traceOf("a.v") + traceOf("a._x")
        << "7|30|box:a";
    // The new clip belongs to "clip" and not to the root, which both the dotted lookup and the
    // target path have to show.
    QTest::newRow("attach inside a clip")
        << 6
        << call("clip", "attachMovie", {"\"box\"", "\"in\"", "0"}) + traceOf("clip.in._name") +
            "push \"clip.in\"; getvar; targetpath; trace"
        << "in|_level0.clip.in|box:in";
    QTest::newRow("empty clip") << 6
                                << call("this", "createEmptyMovieClip", {"\"e\"", "3"}) +
            traceOf("e._name") + call("e", "getDepth", {}, true) + "trace; " + traceOf("e._width") +
            "push \"e\"; getvar; typeof; trace"
                                << "e|3|0|movieclip";
    // Scripts see a timeline depth lowered by 16384, so the clip placed at depth 1 answers -16383.
    // It does not count towards the next highest depth, which is 0 at first and 6 once a box sits
    // at 5. An unused depth such as 77 answers undefined.
    QTest::newRow("timeline depths are below zero") << 6
                                                    << call("clip", "getDepth", {}, true) +
            "trace; " + call("this", "getNextHighestDepth", {}, true) + "trace; " + attachA +
            call("this", "getNextHighestDepth", {}, true) + "trace; " +
            call("this", "getInstanceAtDepth", {"-16383"}, true) +
            "push \"_name\"; getmember; trace; " +
            call("this", "getInstanceAtDepth", {"77"}, true) + "trace"
                                                    << "-16383|0|6|clip|undefined|box:a";
    // Setting 40 stores 40 * 2.56 = 102.4 cut to 102, and reading gives 102 / 256 * 100 =
    // 39.84375. The copy must carry the stored value; its position, 10, comes from the source as
    // well.
    QTest::newRow("duplicate keeps the look, not the name")
        << 6
        << setOf("clip._alpha", "40") +
            call("clip", "duplicateMovieClip", {"\"copy\"", "4"}, true) +
            "push \"_name\"; getmember; trace; " + traceOf("copy._x") + traceOf("copy._alpha") +
            call("copy", "getDepth", {}, true) + "trace"
        << "copy|10|39.84375|4"; // alpha is kept in 256ths
    // removesprite takes away the copy, which a script put at depth 6, but leaves "clip" alone
    // because that one sits at a timeline depth.
    QTest::newRow("clone and remove sprite actions")
        << 6
        << "push \"clip\" \"c3\" 6; clonesprite; " + traceOf("c3._name") +
            "push \"c3\"; removesprite; push \"c3\"; getvar; typeof; trace; "
            "push \"clip\"; removesprite; push \"clip\"; getvar; typeof; trace"
        << "c3|undefined|movieclip";
    // No "box:a" is expected here: the box is removed by the same script that attached it, before
    // its first frame could run.
    QTest::newRow("only scripts' depths are removed")
        << 6
        << attachA + call("clip", "removeMovieClip") + call("a", "removeMovieClip") +
            "push \"clip\"; getvar; typeof; trace; push \"a\"; getvar; typeof; trace"
        << "movieclip|undefined";
    // Swapping with a clip exchanges the depths, 5 and 9. Swapping with a free depth just moves
    // the clip. Once "clip" has moved to 30 it counts as a script's clip and can be removed,
    // unlike in the row above. The boxes still run in the order they were attached, a then b,
    // although b ends at the lower depth.
    QTest::newRow("swap depths with a depth and with a clip")
        << 6
        << attachA + call("this", "attachMovie", {"\"box\"", "\"b\"", "9"}) +
            "push \"b\"; getvar; push 1 \"a\"; getvar; push \"swapDepths\"; callmethod; pop; " +
            call("a", "getDepth", {}, true) + "trace; " + call("b", "getDepth", {}, true) +
            "trace; " + call("a", "swapDepths", {"20"}) + call("a", "getDepth", {}, true) +
            "trace; " + call("clip", "swapDepths", {"30"}) + call("clip", "getDepth", {}, true) +
            "trace; " + call("clip", "removeMovieClip") + "push \"clip\"; getvar; typeof; trace"
        << "9|5|20|30|undefined|box:a|box:b";
    // The function is stored on the clip and called through it, so "this" is the clip while its
    // depth changes from 5 to 20. A reference tied to the depth would find nothing at 5
    // afterwards.
    QTest::newRow("this follows its clip to a new depth") << 6
                                                          << attachA +
            "push \"a\"; getvar; push \"f\"; function \"\" { push 20 1 \"this\"; getvar; "
            "push \"swapDepths\"; callmethod; pop; push 0 \"this\"; getvar; "
            "push \"getDepth\"; callmethod; trace; push \"this\"; getvar; push \"_name\"; "
            "getmember; trace }; setmember; push 0 \"a\"; getvar; push \"f\"; callmethod; pop"
                                                          << "20|a|box:a";
    // initarray takes the top of the stack as the first element, so pushing b and then a gives an
    // array of a, b. After the swap, element 0 must still be "a", now at depth 9, and not whatever
    // took over its old depth.
    QTest::newRow("clips kept in an array follow a swap")
        << 6
        << attachA + call("this", "attachMovie", {"\"box\"", "\"b\"", "9"}) +
            "push \"arr\" \"b\"; getvar; push \"a\"; getvar; push 2; initarray; setvar; "
            "push \"arr\"; getvar; push 1; getmember; push 1 \"arr\"; getvar; push 0; "
            "getmember; push \"swapDepths\"; callmethod; pop; push \"arr\"; getvar; push 0; "
            "getmember; push \"_name\"; getmember; trace; push 0 \"arr\"; getvar; push 0; "
            "getmember; push \"getDepth\"; callmethod; trace; push \"arr\"; getvar; push 1; "
            "getmember; push \"_name\"; getmember; trace"
        << "a|9|b|box:a|box:b";
    // The 20 px box at (50, 60) spans 50 to 70 and 60 to 80 in root space, but its own xMax stays
    // 20 because its position does not enter its own space. A clip without content answers the
    // large value 6710886.35 and not 0. Register 1 holds the returned object so that two of its
    // members can be read.
    QTest::newRow("bounds in own and stage space")
        << 6
        << attachA + setOf("a._x", "50") + setOf("a._y", "60") +
            "push \"_root\"; getvar; push 1 \"a\"; getvar; push \"getBounds\"; callmethod; "
            "store 1; pop; push r:1; push \"xMin\"; getmember; trace; push r:1; push \"yMax\"; "
            "getmember; trace; " +
            call("a", "getBounds", {}, true) + "push \"xMax\"; getmember; trace; " +
            call("clip", "getBounds", {}, true) + "push \"xMax\"; getmember; trace; " +
            call("this", "createEmptyMovieClip", {"\"e\"", "3"}) +
            call("e", "getBounds", {}, true) + "push \"xMin\"; getmember; trace"
        << "50|80|20|10|6710886.35|box:a";
    // Setting the width works through the scale: 40 over the original 20 makes _xscale 200 and
    // leaves the height at 20. Turned by 90 degrees, the 40 x 20 box stands upright and its width
    // reads 20. Property number 8 is _width and has to agree.
    QTest::newRow("width and height") << 6
                                      << attachA + traceOf("a._width") + setOf("a._width", "40") +
            traceOf("a._xscale") + traceOf("a._width") + traceOf("a._height") +
            setOf("a._rotation", "90") + traceOf("a._width") + "push \"a\" 8; getprop; trace"
                                      << "20|200|40|20|20|20|box:a";
    // The box covers 50 to 70 both ways, so x = 45 misses it. The clip at 10 to 20 does not touch
    // it, but once moved to 60 it overlaps the box from 60 to 70.
    QTest::newRow("hit tests") << 6
                               << attachA + setOf("a._x", "50") + setOf("a._y", "50") +
            call("a", "hitTest", {"55", "55", "true"}, true) + "trace; " +
            call("a", "hitTest", {"45", "55", "false"}, true) + "trace; " +
            call("clip", "hitTest", {"12", "12", "true"}, true) + "trace; " +
            "push \"a\"; getvar; push 1 \"clip\"; getvar; push \"hitTest\"; callmethod; trace; " +
            setOf("clip._x", "60") + setOf("clip._y", "60") +
            "push \"a\"; getvar; push 1 \"clip\"; getvar; push \"hitTest\"; callmethod; trace"
                               << "true|false|true|false|true|box:a";
    // The drawn triangle has the corners (0, 0), (100, 0) and (0, 100). The point (90, 90) lies
    // beyond its slanted side, where x + y = 100, but inside the bounding box, so only the last
    // argument decides the answer.
    QTest::newRow("hit test on the shape, not its box")
        << 6
        << call("this", "createEmptyMovieClip", {"\"t\"", "3"}) + call("t", "beginFill", {"255"}) +
            call("t", "lineTo", {"100", "0"}) + call("t", "lineTo", {"0", "100"}) +
            call("t", "endFill") + call("t", "hitTest", {"10", "10", "true"}, true) + "trace; " +
            call("t", "hitTest", {"90", "90", "true"}, true) + "trace; " +
            call("t", "hitTest", {"90", "90", "false"}, true) + "trace"
        << "true|false|true";
    // With the clip at (50, 30) and doubled in width, x = 1 becomes 50 + 1 * 2 = 52 and y = 2
    // becomes 32. The results of both calls are dropped and the object in register 1 is read
    // again, because the conversion changes the point in place.
    QTest::newRow("local and global points")
        << 6
        << attachA + setOf("a._x", "50") + setOf("a._y", "30") + setOf("a._xscale", "200") +
            "push \"x\" 1 \"y\" 2 2; initobject; store 1; pop; push r:1 1 \"a\"; getvar; "
            "push \"localToGlobal\"; callmethod; pop; push r:1; push \"x\"; getmember; trace; "
            "push r:1; push \"y\"; getmember; trace; push r:1 1 \"a\"; getvar; "
            "push \"globalToLocal\"; callmethod; pop; push r:1; push \"x\"; getmember; trace"
        << "52|32|1|box:a";
    // Property 18 is set through one target and read through another, which shows that a single
    // value serves the whole movie. The quality is set as "low" and read back in capitals. The
    // last property traces an empty line, hence the bar at the end.
    QTest::newRow("global properties by number")
        << 6
        << "push \"\" 19; getprop; trace; push \"\" 19 \"low\"; setprop; "
           "push \"\" 19; getprop; trace; push \"\" 18 3; setprop; push \"clip\" 18; "
           "getprop; trace; push \"\" 17 0; setprop; push \"\" 17; getprop; trace; "
           "push \"\" 15; getprop; trace"
        << "HIGH|LOW|3|0|";
    // Register 1 keeps the reference after the clip is gone, so _x is asked of the removed clip
    // itself and not of a name that no longer resolves.
    QTest::newRow("removed clips answer nothing")
        << 6
        << attachA + "push \"a\"; getvar; store 1; pop; " + call("a", "removeMovieClip") +
            "push r:1; push \"_x\"; getmember; trace; push r:1 0; push \"getDepth\"; callmethod; "
            "trace"
        << "undefined|undefined";
}

void TestScriptClips::traces()
{
    QFETCH(int, version);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // No tick is needed: constructing the timeline runs the script and then the first frames of
    // the clips it made.
    Traced run(clipsMovie(version, {script}));
    QCOMPARE(run.joined(), expected);
}

void TestScriptClips::pointerPositionAndDrags_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QPointF>("pointer"); // pixels
    QTest::addColumn<QString>("expected"); // a._x, a._y, a._xmouse, _root._xmouse

    // Starts the box at (20, 20), away from the origin, so that a kept grab offset and a locked
    // centre lead to different places.
    const QString attachA = call("this", "attachMovie", {"\"box\"", "\"a\"", "5"}) +
        setOf("a._x", "20") + setOf("a._y", "20");
    // The _xmouse of a clip is measured in its own space: 50 - 20 = 30, while the root reads 50.
    QTest::newRow("no drag") << attachA << QPointF(50, 60) << "20 20 30 50";
    // The pointer is at (0, 0) when the drag starts, so the box stays 20 px to the right of and
    // below it: (50 + 20, 60 + 20) gives 70 and 80, and its own _xmouse is 50 - 70 = -20.
    QTest::newRow("drag keeps the grab offset")
        << attachA + call("a", "startDrag", {"false"}) << QPointF(50, 60) << "70 80 -20 50";
    QTest::newRow("drag with the centre locked")
        << attachA + call("a", "startDrag", {"true"}) << QPointF(50, 60) << "50 60 0 50";
    // After the lock flag come left, top, right and bottom. The pointer's x = 50 is held at the
    // right limit 40, y = 60 is within 0 to 100, and _xmouse is 50 - 40 = 10.
    QTest::newRow("drag within limits")
        << attachA + call("a", "startDrag", {"true", "0", "0", "40", "100"}) << QPointF(50, 60)
        << "40 60 10 50";
    // A locked drag moves the box to the pointer at once, here to (0, 0), even though it is
    // stopped in the same script. It then stays there and does not return to (20, 20).
    QTest::newRow("stopped drag") << attachA + call("a", "startDrag", {"true"}) +
            call("a", "stopDrag") << QPointF(50, 60)
                                  << "0 0 50 50";
    // The action takes its operands from the top: target, lock flag, limit flag, then bottom,
    // right, top and left. The limits are therefore x 10 to 40 and y 20 to 30, which hold the box
    // at (40, 30).
    QTest::newRow("drag actions") << attachA + "push 10 20 40 30 1 1 \"a\"; startdrag"
                                  << QPointF(50, 60) << "40 30 10 50";
    // The 0 is the limit flag, so no limits are pushed beneath it.
    QTest::newRow("end drag action")
        << attachA + "push 0 1 \"a\"; startdrag; enddrag" << QPointF(50, 60) << "0 0 50 50";
}

void TestScriptClips::pointerPositionAndDrags()
{
    QFETCH(QString, script);
    QFETCH(QPointF, pointer);
    QFETCH(QString, expected);
    // A later script (a button's) reports where things stand.
    const QString report = QStringLiteral(
        "push \"a._x\"; getvar; push \" \"; add2; push \"a._y\"; getvar; add2; push \" \"; add2; "
        "push \"a._xmouse\"; getvar; add2; push \" \"; add2; push \"_xmouse\"; getvar; add2; "
        "trace");
    Traced run(clipsMovie(6, {script}));
    run.timeline->setPointer(pointer * px);
    // Drops the box's own first-frame trace; only the report is compared.
    run.lines.clear();
    ActionBlock block;
    block.code = ActionAssembler::assemble(report);
    block.swfVersion = 6;
    run.timeline->runButtonActions({1}, block);
    QCOMPARE(run.joined(), expected);
}

// The pointer at (105, 105) is over b, which covers 100 to 120, and also over the dragged a, which
// lies above b at depth 5. The dragged clip must not report itself. The target is given in slash
// notation, is kept after the drag stops, and is empty for b, which was never dragged.
void TestScriptClips::dropTargetIsTheClipUnderTheDraggedOne()
{
    Traced run(
        clipsMovie(6,
                   {call("this", "attachMovie", {"\"box\"", "\"a\"", "5"}) +
                    call("this", "attachMovie", {"\"box\"", "\"b\"", "4"}) + setOf("b._x", "100") +
                    setOf("b._y", "100") + call("a", "startDrag", {"true"})}));
    run.timeline->setPointer(QPointF(105, 105) * px);
    run.lines.clear();
    ActionBlock block;
    block.swfVersion = 6;
    block.code = ActionAssembler::assemble(traceOf("a._droptarget") + call("a", "stopDrag") +
                                           traceOf("a._droptarget") + traceOf("b._droptarget"));
    run.timeline->runButtonActions({1}, block);
    QCOMPARE(run.joined(), QStringLiteral("/b|/b|"));
}

// Takes the path a user's pointer takes: a mouse event sent to the widget, then a grab of what the
// widget paints.
void TestScriptClips::thePlayersPointerDragsAClip()
{
    VirtualTimeSource time;
    QTemporaryDir dir;
    const QString path =
        SwfBuilder::saveBytes(dir.path(), QStringLiteral("drag.swf"),
                              clipsMovie(6,
                                         {call("this", "attachMovie", {"\"box\"", "\"a\"", "5"}) +
                                          call("a", "startDrag", {"true"}) + "stop"}));
    MoviePlayer player;
    // The same size as the stage, so a window pixel is a movie pixel and the positions below can
    // be used directly.
    player.resize(200, 200);
    QVERIFY(player.load(path));
    const auto moveTo = [&player](QPoint at) {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), player.mapToGlobal(QPointF(at)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so the grab that follows does not depend
        // on the event loop or the real cursor.
        QCoreApplication::sendEvent(&player, &event);
    };
    moveTo(QPoint(120, 140));
    QImage shown = player.grab().toImage();
    WindowPictures::keep(shown, "dragged");
    // With the centre locked, the origin of the box, its top left corner, sits at the pointer. It
    // covers 120 to 140 by 140 to 160, and (115, 135) is just outside that corner.
    COMPARE_COLOR(shown.pixelColor(130, 150), QColor(Qt::red), 2); // the box's corner follows
    COMPARE_COLOR(shown.pixelColor(115, 135), QColor(Qt::white), 2);
    moveTo(QPoint(40, 60));
    shown = player.grab().toImage();
    COMPARE_COLOR(shown.pixelColor(50, 70), QColor(Qt::red), 2);
    // The old place has to be white again, which fails if the move repaints only where the box
    // arrives.
    COMPARE_COLOR(shown.pixelColor(130, 150), QColor(Qt::white), 2);
}

// The expected order says when each load event runs: the placed clip's before the frame script,
// the copy's after the script that made it. The empty clip has no events and adds no line.
void TestScriptClips::copiesKeepTheirSourcesClipEvents()
{
    SwfBuilder b = stage(6);
    SwfSpriteBuilder clip;
    clip.showFrame();
    b.defineSprite(6, clip);
    SwfTimelineWriter::Place place;
    place.characterId = 6;
    place.name = QStringLiteral("clip");
    // 0x1 is the flag of the load event. The handler belongs to this placement and not to sprite
    // 6, so the copy can only have it from its source.
    place.clipActions.append({0x1, 0,
                              ActionAssembler::assemble("push \"load:\" \"this\"; getvar; "
                                                        "push \"_name\"; getmember; add2; trace")});
    b.placeObject2(1, place);
    b.doAction(ActionAssembler::assemble(call("clip", "duplicateMovieClip", {"\"copy\"", "4"}) +
                                         call("this", "createEmptyMovieClip", {"\"e\"", "5"}) +
                                         "push \"made\"; trace"));
    b.showFrame();
    Traced run(b.bytes());
    QCOMPARE(run.joined(), QStringLiteral("load:clip|made|load:copy"));
}

void TestScriptClips::scriptsClipsOutliveSeeksAndLoops()
{
    // Three frames without scripts: what a button's script made is no replay's to make.
    Traced run(clipsMovie(6, {}, 3));
    ActionBlock block;
    block.swfVersion = 6;
    // Leaves four kinds of traces to look for later: an attached clip, a property set on it, a
    // variable, and lines drawn on the root itself.
    block.code = ActionAssembler::assemble(
        call("this", "attachMovie", {"\"box\"", "\"a\"", "5"}) + setOf("a._x", "33") +
        setOf("v", "5") + call("this", "lineStyle", {"1"}) + call("this", "lineTo", {"9", "9"}));
    run.timeline->runButtonActions({1}, block);
    // The frame goes 0, 1, 2 by ticks, back to 0 and on to 1 by seeks, then 2 and round to 0, so
    // the script's work has to survive a backward seek as well as a loop.
    run.timeline->tick(true);
    run.timeline->tick(true);
    run.timeline->seek(0);
    run.timeline->seek(1);
    run.timeline->tick(true);
    run.timeline->tick(true); // loops to frame 0
    QCOMPARE(run.timeline->currentFrame(), 0);
    run.lines.clear();
    // The name of the timeline's own clip is asked for too, since keeping the script's clips must
    // not cost the ones the frames place.
    block.code = ActionAssembler::assemble(traceOf("a._x") + traceOf("v") + traceOf("clip._name"));
    run.timeline->runButtonActions({1}, block);
    QCOMPARE(run.joined(), QStringLiteral("33|5|clip"));
    // The lines drawn on the root must survive along with the attached clip.
    QVERIFY(run.timeline->root().drawing);
}

void TestScriptClips::scriptsRemovingTheirOwnClipOrParentEndCleanly()
{
    // Sprite 7 removes itself on its second frame, sprite 8 its parent on its first; sprite 9
    // duplicates itself on its first frame (each copy again) and removes itself on its second.
    SwfBuilder b = stage(6);
    SwfSpriteBuilder self;
    self.showFrame();
    // The script goes on after removing its own clip and even calls a method on it. That code then
    // runs on a clip that has left the timeline and must not crash.
    self.doAction(ActionAssembler::assemble("push \"gone\"; trace; " +
                                            call("this", "removeMovieClip") +
                                            "push \"after\"; trace; push 0 \"this\"; getvar; "
                                            "push \"nextFrame\"; callmethod; pop"));
    self.showFrame();
    b.defineSprite(7, self);
    exportAssets(b, 7, QStringLiteral("self"));
    SwfSpriteBuilder child;
    // The child removes its parent, and itself with it, before it traces. The line "child" is
    // required below, so the rest of the script has to run to its end.
    child.doAction(
        ActionAssembler::assemble(call("_parent", "removeMovieClip") + "push \"child\"; trace"));
    child.showFrame();
    child.showFrame();
    b.defineSprite(8, child);
    SwfSpriteBuilder holder;
    holder.placeObject2(1, 8, {}, {}, {}, QStringLiteral("kid"));
    holder.showFrame();
    b.defineSprite(10, holder);
    exportAssets(b, 10, QStringLiteral("holder"));
    SwfSpriteBuilder breeder;
    // The counter k is raised first and the copy goes to depth k + 10, so with k at 3 it lands at
    // 13 and does not replace the copy before it. The empty clip goes to the same depth 4 each
    // time, so it is replaced and does not pile up.
    breeder.doAction(ActionAssembler::assemble(
        "push \"_root.k\" \"_root.k\"; getvar; increment; setvar; push \"_root.k\"; getvar; "
        "push 10; add2; push \"n\" 2 \"this\"; getvar; push \"duplicateMovieClip\"; callmethod; "
        "pop; " +
        call("_parent", "createEmptyMovieClip", {"\"e\"", "4"})));
    breeder.showFrame();
    breeder.doAction(ActionAssembler::assemble(call("this", "removeMovieClip")));
    breeder.showFrame();
    b.defineSprite(9, breeder);
    exportAssets(b, 9, QStringLiteral("breeder"));
    b.doAction(
        ActionAssembler::assemble(call("this", "attachMovie", {"\"self\"", "\"s\"", "1"}) +
                                  call("this", "attachMovie", {"\"holder\"", "\"h\"", "2"}) +
                                  call("this", "attachMovie", {"\"breeder\"", "\"x\"", "3"})));
    b.showFrame();
    b.showFrame();
    Traced run(b.bytes());
    // Six ticks take the two-frame movie round three times, and the seek then rewinds it, so clips
    // vanish during normal play, looping and seeking.
    for (int i = 0; i < 6; ++i)
        run.timeline->tick(true);
    run.timeline->seek(0);
    QVERIFY(run.lines.contains(QStringLiteral("gone")));
    QVERIFY(run.lines.contains(QStringLiteral("child")));
    // Both outcomes are accepted: the script may end with its clip, or carry on, in which case
    // "after" has to follow "gone".
    QVERIFY(!run.lines.contains(QStringLiteral("after")) ||
            run.lines.indexOf(QStringLiteral("after")) > run.lines.indexOf(QStringLiteral("gone")));
    // The breeder's copies copy themselves in turn, so the number of objects has to stay below the
    // timeline's own limit.
    QVERIFY(countObjects(run.timeline->root()) < MovieTimeline::maxObjects);
}

namespace {

// A script of frame 1 drawing in a new clip "d" at (20, 20), over which a box is attached.
QByteArray drawingMovie(const QString &drawing, const QString &after = {})
{
    const QString script = call("this", "createEmptyMovieClip", {"\"d\"", "1"}) +
        setOf("d._x", "20") + setOf("d._y", "20") + drawing + after;
    return clipsMovie(6, {script});
}

// Draws three sides only. The fourth, from the bottom left corner back to the start, is left to
// endFill, so an outlined rectangle needs a fill to be closed.
QString rectangle(const QString &clip, int x, int y, int w, int h)
{
    return call(clip, "moveTo", {QString::number(x), QString::number(y)}) +
        call(clip, "lineTo", {QString::number(x + w), QString::number(y)}) +
        call(clip, "lineTo", {QString::number(x + w), QString::number(y + h)}) +
        call(clip, "lineTo", {QString::number(x), QString::number(y + h)});
}

} // namespace

void TestScriptClips::drawingsShowBeneathTheChildren()
{
    // A green square 0..60 with a child box (red, 20 px) at 10..30 over it.
    RenderHarness harness(drawingMovie(call("d", "beginFill", {"65280"}) +
                                           rectangle("d", 0, 0, 60, 60) + call("d", "endFill"),
                                       call("d", "attachMovie", {"\"box\"", "\"kid\"", "1"}) +
                                           setOf("d.kid._x", "10") + setOf("d.kid._y", "10")));
    QVERIFY(harness.ok());
    // pixel() reads the last rendered picture, so render() has to come first, and again after any
    // script that changes something.
    const QImage image = harness.render();
    WindowPictures::keep(image, "beneath");
    COMPARE_COLOR(harness.pixel(25, 25), QColor(0, 255, 0), 2); // the drawing, at its clip's place
    COMPARE_COLOR(harness.pixel(40, 40), QColor(255, 0, 0), 2); // the child over it
    COMPARE_COLOR(harness.pixel(85, 85), QColor(Qt::white), 2);
    COMPARE_COLOR(harness.pixel(15, 15), QColor(0, 0, 255), 2); // the timeline's clip
    // clear() takes the drawing away, the child stays.
    ActionBlock block;
    block.swfVersion = 6;
    block.code = ActionAssembler::assemble(call("d", "clear"));
    harness.timeline().runButtonActions({1}, block);
    harness.render();
    COMPARE_COLOR(harness.pixel(25, 25), QColor(Qt::white), 2);
    COMPARE_COLOR(harness.pixel(40, 40), QColor(255, 0, 0), 2);
}

void TestScriptClips::gradientAndLineStyles()
{
    // A black 4 px line along y = 5, a fill with an outline, a curve, and a linear gradient
    // from blue to red across a 100 px box.
    const QString gradient =
        "push \"matrixType\" \"box\" \"w\" 100 \"h\" 40 \"x\" 0 \"y\" 50 \"r\" 0 6; initobject; "
        "push 255 0 2; initarray; push 100 100 2; initarray; push 16711680 255 2; initarray; "
        "push \"linear\" 5 \"d\"; getvar; push \"beginGradientFill\"; callmethod; pop; ";
    RenderHarness harness(drawingMovie(
        call("d", "lineStyle", {"4", "0", "100"}) + call("d", "moveTo", {"0", "5"}) +
        call("d", "lineTo", {"100", "5"}) + call("d", "lineStyle", {"2", "16711935"}) +
        call("d", "beginFill", {"16776960", "100"}) + rectangle("d", 0, 15, 30, 20) +
        call("d", "endFill") + call("d", "lineStyle") + gradient + rectangle("d", 0, 50, 100, 40) +
        call("d", "endFill") + call("d", "lineStyle", {"3", "32768"}) +
        call("d", "moveTo", {"120", "0"}) + call("d", "curveTo", {"170", "50", "120", "100"})));
    QVERIFY(harness.ok());
    const QImage image = harness.render();
    WindowPictures::keep(image, "styles");
    // The line lies at stage y = 25 and is 4 px wide, so it covers 23 to 27 and leaves y = 29
    // white. Pixels on lines get a wide tolerance because edges may be smoothed.
    COMPARE_COLOR(harness.pixel(70, 25), QColor(Qt::black), 40);
    COMPARE_COLOR(harness.pixel(70, 29), QColor(Qt::white), 2);
    COMPARE_COLOR(harness.pixel(35, 45), QColor(255, 255, 0), 2); // the fill
    COMPARE_COLOR(harness.pixel(20, 45), QColor(255, 0, 255), 40); // its outline, closed by endFill
    COMPARE_COLOR(harness.pixel(50, 35), QColor(255, 0, 255), 40);
    COMPARE_COLOR(harness.pixel(22, 90), QColor(0, 0, 255), 8); // the gradient's ends
    COMPARE_COLOR(harness.pixel(118, 90), QColor(255, 0, 0), 8);
    // Only a mixture is asked for, not an exact colour, so the test does not depend on how the
    // gradient is rounded.
    const QColor middle = harness.pixel(70, 90);
    QVERIFY2(middle.red() > 60 && middle.blue() > 60, qPrintable(describe(middle)));
    // Halfway, the curve is at x = 120 / 4 + 170 / 2 + 120 / 4 = 145 and y = 50, which is (165,
    // 70) on the stage. It does not reach its control point. The pixel at x = 150 lies between the
    // curve and its chord and stays white, as nothing is filled.
    COMPARE_COLOR(harness.pixel(165, 70), QColor(0, 128, 0), 40); // the curve's far point
    COMPARE_COLOR(harness.pixel(150, 70), QColor(Qt::white), 2);
}

void TestScriptClips::drawingsTakeColourTransformsAndMasks()
{
    // The clip's alpha fades its drawing; a timeline mask drawn by a script cuts what it masks.
    {
        RenderHarness harness(drawingMovie(call("d", "beginFill", {"0"}) +
                                               rectangle("d", 0, 0, 50, 50) + call("d", "endFill"),
                                           setOf("d._alpha", "50")));
        harness.render();
        // Black at half alpha over white gives the middle grey 128.
        COMPARE_COLOR(harness.pixel(40, 40), QColor(128, 128, 128), 3);
    }
    {
        // setMask: a clip drawn by a script cuts another and is not drawn itself.
        RenderHarness harness(clipsMovie(
            6,
            {call("this", "attachMovie", {"\"box\"", "\"b\"", "1"}) + setOf("b._xscale", "1000") +
             setOf("b._yscale", "1000") + call("this", "createEmptyMovieClip", {"\"m\"", "2"}) +
             call("m", "beginFill", {"0"}) + rectangle("m", 50, 50, 50, 50) + call("m", "endFill") +
             "push \"m\"; getvar; push 1 \"b\"; getvar; push \"setMask\"; callmethod; pop"}));
        WindowPictures::keep(harness.render(), "setmask");
        COMPARE_COLOR(harness.pixel(75, 75), QColor(Qt::red), 2);
        // The box would be red here without the mask; white means it is cut away outside the
        // square from 50 to 100.
        COMPARE_COLOR(harness.pixel(150, 150), QColor(Qt::white), 2);
        COMPARE_COLOR(harness.pixel(15, 15), QColor(Qt::blue), 2); // the timeline's clip
        ActionBlock block;
        block.swfVersion = 6;
        // Passing null ends the masking. The former mask then draws itself again, black and above
        // the box because of its higher depth, and the box fills the stage.
        block.code = ActionAssembler::assemble(
            "push null 1 \"b\"; getvar; push \"setMask\"; callmethod; pop");
        harness.timeline().runButtonActions({1}, block);
        harness.render();
        COMPARE_COLOR(harness.pixel(75, 75), QColor(Qt::black), 2); // shown again
        COMPARE_COLOR(harness.pixel(150, 150), QColor(Qt::red), 2);
    }
    SwfBuilder b = stage(6);
    SwfSpriteBuilder mask;
    mask.doAction(ActionAssembler::assemble(call("this", "beginFill", {"0"}) +
                                            rectangle("this", 50, 50, 50, 50) +
                                            call("this", "endFill")));
    mask.showFrame();
    b.defineSprite(2, mask);
    b.defineShapeRect(3, pxRect(0, 0, 200, 200), Qt::blue);
    // The last argument is the clip depth: this object masks what lies above it up to depth 2,
    // which is the blue square placed next. Its shape exists only once its own script has drawn
    // it.
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("m"), 2);
    b.placeObject2(2, 3);
    b.showFrame();
    RenderHarness harness(b.bytes());
    const QImage image = harness.render();
    WindowPictures::keep(image, "mask");
    COMPARE_COLOR(harness.pixel(75, 75), QColor(Qt::blue), 2);
    COMPARE_COLOR(harness.pixel(25, 25), QColor(Qt::white), 2);
    COMPARE_COLOR(harness.pixel(150, 75), QColor(Qt::white), 2);
}

void TestScriptClips::partialRedrawsAndBandsMatchWholeFrames()
{
    // Every tick the drawing grows by a line, a clip is attached and one is removed.
    const QString grow = call("d", "lineStyle", {"3", "16711680"}) +
        "push \"n\"; getvar; push 11; multiply; push 150; modulo; push \"n\"; getvar; push 7; "
        "multiply; push 2 \"d\"; getvar; push \"lineTo\"; callmethod; pop; "
        "push \"n\"; getvar; push 10; add2; push \"b\" \"box\" 3 \"this\"; getvar; push "
        "\"attachMovie\"; "
        "callmethod; pop; push \"b\"; getvar; push \"_x\" \"n\"; getvar; push 20; multiply; "
        "push 200; modulo; setmember; push 0 \"n\"; getvar; push 7; add2; push 1 \"_root\"; "
        "getvar; push \"getInstanceAtDepth\"; callmethod; push \"removeMovieClip\"; callmethod; "
        "pop; push \"n\" \"n\"; getvar; increment; setvar";
    // Depth 1000 keeps the drawing above the boxes, which stay at low depths, so new and removed
    // boxes change what lies beneath the lines.
    const QString script = setOf("n", "1") +
        call("this", "createEmptyMovieClip", {"\"d\"", "1000"}) +
        "push \"this\"; getvar; push \"onEnterFrame\"; function \"\" { " + grow + " }; setmember";
    const QByteArray swf = clipsMovie(6, {script});
    RenderHarness partial(swf);
    RenderHarness whole(swf);
    // This harness is the reference, with dirty regions off and one thread. The other one keeps
    // its dirty region setting and draws with four threads. Both get their own timeline from the
    // same bytes and the same ticks, so a difference can only come from the rendering.
    whole.renderer().setDirtyRegions(false);
    whole.renderer().setThreadCount(1);
    partial.renderer().setThreadCount(4);
    for (int tick = 0; tick < 12; ++tick) {
        partial.timeline().tick(false);
        whole.timeline().tick(false);
        const QImage a = partial.render();
        const QImage b = whole.render();
        // The comparison is exact, without tolerance: even one differing pixel at a seam between
        // bands or at the edge of a redrawn region fails, and both pictures are kept.
        if (a != b) {
            WindowPictures::keep(a, QStringLiteral("partial-%1").arg(tick));
            WindowPictures::keep(b, QStringLiteral("whole-%1").arg(tick));
            QFAIL(qPrintable(QStringLiteral("tick %1 differs").arg(tick)));
        }
    }
    WindowPictures::keep(partial.last(), "grown");
    // Two equal but blank pictures would pass the loop above, so this makes sure that lines were
    // really drawn. The boxes and the blue clip end at y = 20, and on white paper a green value
    // under 100 marks a red line.
    int drawn = 0; // the lines, below the boxes' row
    for (int y = 30; y < 200; ++y) {
        for (int x = 0; x < 200; ++x)
            drawn += partial.last().pixelColor(x, y).green() < 100;
    }
    QVERIFY2(drawn > 300, qPrintable(QString::number(drawn)));
}

// The moc file has to be included at the end because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_MAIN(TestScriptClips)
#include "tst_script_clips.moc"
