/*
 * Runs small ActionScript programs inside generated movies and checks what they trace, open or
 * leave in memory. A script is written as text, assembled to bytecode, put into a movie by
 * SwfBuilder, read back by SwfReader and run by a MovieTimeline. Constructing the timeline already
 * runs the first frame's actions; further frames and handlers need tick. Trace lines reach the
 * test through a callback that appends to a local list, so that list has to outlive the timeline.
 */
#include "ActionAssembler.h"
#include "FakePlatformServices.h"
#include "SwfBuilder.h"

#include "movie/SwfReader.h"
#include "movie/render/Timeline.h"

#include <QtTest>

namespace {

// Reads the bytes back through the real reader, so a test covers parsing as well. Bytes that
// cannot be read give a null library.
std::shared_ptr<CharacterLibrary> libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return nullptr;
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

// A movie of the given version whose first frame holds a clip "clip" (with a clip "inner"
// inside) and then runs each script as its own DoAction.
QByteArray scriptMovie(int version, const QStringList &scripts)
{
    // The version is part of what is tested: the same bytecode gives different results in SWF 4,
    // 5, 6 and 7.
    SwfBuilder b(version, QSize(100, 100), 12);
    SwfSpriteBuilder inner;
    inner.showFrame();
    b.defineSprite(2, inner);
    SwfSpriteBuilder clip;
    // The instance name, not the character number, is what paths such as clip.inner look up.
    clip.placeObject2(1, 2, {}, {}, {}, QStringLiteral("inner"));
    clip.showFrame();
    clip.showFrame();
    b.defineSprite(1, clip);
    // In twentieths of a pixel: scripts read this position as _x 10 and _y 20.
    b.placeObject2(1, 1, QTransform::fromTranslate(200, 400), {}, {}, QStringLiteral("clip"));
    // Separate actions in one frame run in list order, and each ends on its own.
    for (const QString &script : scripts)
        b.doAction(ActionAssembler::assemble(script));
    b.showFrame();
    b.showFrame();
    return b.bytes();
}

QStringList traceOf(int version, const QStringList &scripts)
{
    QStringList lines;
    // No tick is needed: the scripts sit in the first frame, which runs during construction.
    MovieTimeline timeline(libraryOf(scriptMovie(version, scripts)),
                           [&lines](const QString &line) { lines.append(line); });
    return lines;
}

} // namespace

class TestScript : public QObject
{
    Q_OBJECT

private slots:
    void traces_data();
    void traces();
    void runawayScriptsEndAndTheMoviePlaysOn_data();
    void runawayScriptsEndAndTheMoviePlaysOn();
    void webAddressesOnlyOpenTheBrowser();
    void objectsInCyclesAreFreed();
    void initActionsRunOnceBeforeTheFrame();
    void enterFrameHandlersRunOnEveryTick();
};

// Each row is one script and its whole trace. Values are pushed left to right with the last on
// top, so a call lists its arguments in reverse, then their count, then the name: push 1 10 2
// "sub" calls sub(10, 1). The version decides several of the results, which is why some scripts
// appear twice with different expectations.
void TestScript::traces_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // trace lines joined by '|'

    // Arithmetic and conversions per version.
    QTest::newRow("add numbers") << 6 << "push 2 3; add2; trace"
                                 << "5";
    QTest::newRow("add string and number") << 6 << "push \"a\" 1; add2; trace"
                                           << "a1";
    // The sum of the two doubles is slightly above 0.3. Numbers become text with 15 significant
    // digits, which hides the difference.
    QTest::newRow("decimal digits") << 6 << "push 0.1 0.2; add2; trace"
                                    << "0.3";
    QTest::newRow("large number") << 6 << "push 1e21; trace; push 1 3; divide; trace"
                                  << "1e+21|0.333333333333333";
    // Up to SWF 6 undefined turns into empty text, and from SWF 7 into the word itself.
    QTest::newRow("undefined as text, SWF 6")
        << 6 << "push \"[\" undefined; add2; push \"]\"; add2; trace"
        << "[]";
    QTest::newRow("undefined as text, SWF 7")
        << 7 << "push \"[\" undefined; add2; push \"]\"; add2; trace"
        << "[undefined]";
    // The same split holds for numbers: undefined counts as 0 in SWF 6, giving 0 + 1, and as NaN
    // in SWF 7.
    QTest::newRow("undefined as number, SWF 6") << 6 << "push undefined 1; add; trace"
                                                << "1";
    QTest::newRow("undefined as number, SWF 7") << 7 << "push undefined 1; add; trace"
                                                << "NaN";
    // SWF 4 has no infinity to return and yields an error text instead.
    QTest::newRow("divide by zero, SWF 4") << 4 << "push 1 0; divide; trace"
                                           << "#ERROR#";
    QTest::newRow("divide by zero, SWF 6") << 6 << "push 1 0; divide; trace"
                                           << "Infinity";
    QTest::newRow("comparison gives a number, SWF 4") << 4 << "push 1 2; less; trace"
                                                      << "1";
    QTest::newRow("comparison gives a boolean, SWF 5") << 5 << "push 1 2; less; trace"
                                                       << "true";
    // Text that is no number counts as 0 in SWF 4, so the sum is 0 + 2.
    QTest::newRow("SWF 4 text that is no number") << 4 << "push \"abc\" 2; add; trace"
                                                  << "2";
    // A leading 0x means base 16 and a leading 0 means base 8: 044 is 4 * 8 + 4 = 36.
    QTest::newRow("hexadecimal and octal text")
        << 6
        << "push \"0x10\"; tonumber; trace; push \"044\"; tonumber; trace; push \"x\"; "
           "tonumber; trace"
        << "16|36|NaN";
    // SWF 6 turns text into a number before testing it: "abc" becomes NaN, which is false, so not
    // gives true. From SWF 7 text that is not empty is true.
    QTest::newRow("text as condition, SWF 6")
        << 6 << "push \"abc\"; not; trace; push \"1\"; not; trace"
        << "true|false";
    QTest::newRow("text as condition, SWF 7") << 7 << "push \"abc\"; not; trace"
                                              << "false";
    QTest::newRow("names ignore case before SWF 7")
        << 6 << "push \"Foo\" 1; setvar; push \"foo\"; getvar; trace"
        << "1";
    QTest::newRow("names keep case from SWF 7")
        << 7 << "push \"Foo\" 1; setvar; push \"foo\"; getvar; trace"
        << "undefined";
    // The value is pushed before the shift count. The unsigned shift of -1 by 28 leaves the top
    // four of 32 one bits, 15, while the signed shift keeps the sign: -16 by 2 is -4. The last one
    // is 110 xor 011 = 101.
    QTest::newRow("bit operations")
        << 6
        << "push 1 4; bitlshift; trace; push -1 28; biturshift; trace; push -16 2; "
           "bitrshift; trace; push 6 3; bitxor; trace"
        << "16|15|-4|5";
    QTest::newRow("equality")
        << 6
        << "push undefined null; equals2; trace; push undefined null; strictequals; trace; "
           "push \"2\" 2; equals2; trace; push true 1; equals2; trace"
        << "true|false|true|true";
    // undefined becomes NaN in SWF 7, and a comparison with NaN is neither true nor false.
    QTest::newRow("less with NaN is undefined") << 7 << "push 1 undefined; less2; trace"
                                                << "undefined";
    // A function with an empty name is left on the stack as a value, ready for typeof.
    QTest::newRow("typeof")
        << 6
        << "push 1; typeof; trace; push \"clip\"; getvar; typeof; trace; function \"\" {}; "
           "typeof; trace; push null; typeof; trace"
        << "number|movieclip|function|null";
    // stringextract counts characters from 1, so start 2 and length 3 take "ell" from "hello".
    QTest::newRow("string actions of SWF 4")
        << 4
        << "push \"hello\" 2 3; stringextract; trace; push \"hello\"; stringlength; trace; "
           "push \"a\" \"b\"; stringadd; trace; push \"a\" \"b\"; stringless; trace"
        << "ell|5|ab|1";
    QTest::newRow("characters") << 6
                                << "push 65; asciitochar; trace; push \"B\"; chartoascii; trace"
                                << "A|66";
    // The condition is negated because if jumps when the top value is true: the loop leaves once i
    // < 3 fails. In the increment the name is pushed twice, once for reading and once for the
    // setvar at the end.
    QTest::newRow("jumps and conditions")
        << 6
        << "push \"i\" 0; setvar; loop: push \"i\"; getvar; push 3; less2; not; if done; "
           "push \"i\"; getvar; trace; push \"i\" \"i\"; getvar; increment; setvar; jump loop; "
           "done: push \"end\"; trace"
        << "0|1|2|end";
    // store copies the top value into the register and leaves it on the stack, hence the pop. c:1
    // is "two" and c:0 is "one".
    QTest::newRow("registers and constant pool")
        << 6 << "pool \"one\" \"two\"; push c:1; store 2; pop; push r:2 c:0; add2; trace"
        << "twoone";

    // Variables and paths.
    QTest::newRow("slash path variable")
        << 6
        << "push \"/clip:v\" 5; setvar; push \"/clip:v\"; getvar; trace; push \"_root.clip.v\"; "
           "getvar; trace"
        << "5|5";
    // The second settarget with an empty path returns to the main timeline. There v is undefined,
    // because 7 was stored in the inner clip.
    QTest::newRow("set target addresses the clip's variables")
        << 6
        << "settarget \"clip/inner\"; push \"v\" 7; setvar; settarget \"\"; "
           "push \"clip.inner.v\"; getvar; trace; push \"v\"; getvar; trace"
        << "7|undefined";
    // An empty target means the current timeline, so the final 2 is the main movie's frame count.
    // The x position reads 10 from the placement in scriptMovie and 50 after setprop.
    QTest::newRow("properties by number")
        << 6
        << "push \"clip\" 13; getprop; trace; push \"/clip/inner\" 11; getprop; trace; "
           "push \"clip\" 0; getprop; trace; push \"clip\" 0 50; setprop; push \"clip\" 0; "
           "getprop; trace; push \"\" 5; getprop; trace"
        << "clip|/clip/inner|10|50|2";
    QTest::newRow("members of clips")
        << 6
        << "push \"clip\"; getvar; push \"_y\"; getmember; trace; push \"clip.inner\"; getvar; "
           "targetpath; trace; push \"clip.inner._parent\"; getvar; push \"_name\"; "
           "getmember; trace; push \"this\"; getvar; trace"
        << "20|_level0.clip.inner|clip|_level0";

    // Functions and closures.
    QTest::newRow("function with a parameter")
        << 6
        << "function \"sq\" \"x\" { push \"x\"; getvar; push \"x\"; getvar; multiply; return }; "
           "push 4 1 \"sq\"; callfunction; trace"
        << "16";
    // The value on top becomes the first parameter, so a is 10 and b is 1. The other order would
    // give -9.
    QTest::newRow("arguments in order")
        << 6
        << "function \"sub\" \"a\" \"b\" { push \"a\"; getvar; push \"b\"; getvar; subtract; "
           "return }; push 1 10 2 \"sub\"; callfunction; trace; "
           "function \"count\" { push \"arguments\"; getvar; push \"length\"; getmember; return }; "
           "push 7 8 9 3 \"count\"; callfunction; trace"
        << "9|3";
    // The inner function must still find n = 9 after make has returned. It lies on the stack when
    // it is called: the swap puts the argument count 0 beneath it, and an undefined method name
    // calls the value itself.
    QTest::newRow("closure keeps its scope")
        << 6
        << "function \"make\" \"n\" { function \"\" { push \"n\"; getvar; return }; return }; "
           "push 9 1 \"make\"; callfunction; push 0; swap; push undefined; callmethod; trace"
        << "9";
    // Parameters arrive in registers instead of named variables: 10 in r:1 and 1 in r:2. The
    // second function has no parameters, yet r:1 holds its this, the main timeline.
    QTest::newRow("registers of DefineFunction2")
        << 7
        << "function2 \"sub\" 3 0 \"1:a\" \"2:b\" { push r:1 r:2; subtract; return }; "
           "push 1 10 2 \"sub\"; callfunction; trace; "
           "function2 \"me\" 2 0x0100 { push r:1; return }; push \"o\" 0 \"me\"; "
           "callfunction; setvar; push \"o\"; getvar; trace"
        << "9|_level0";
    // Each call reads n again after the inner call returns, so it needs its own n. With a shared
    // one the product would not reach 5 * 4 * 3 * 2 * 1 = 120.
    QTest::newRow("recursion")
        << 6
        << "function \"f\" \"n\" { push \"n\"; getvar; push 2; less2; not; if more; push 1; "
           "return; more: push \"n\"; getvar; push 1; subtract; push 1 \"f\"; callfunction; "
           "push \"n\"; getvar; multiply; return }; push 5 1 \"f\"; callfunction; trace"
        << "120";
    // definelocal hides the outer x during the call. setvar finds no local y and so writes to the
    // timeline, where it stays. The pop discards the function's unused result.
    QTest::newRow("local variables stay local")
        << 6
        << "push \"x\" \"outer\"; setvar; function \"f\" { push \"x\" \"inner\"; definelocal; "
           "push \"y\" \"set\"; setvar }; push 0 \"f\"; callfunction; pop; push \"x\"; getvar; "
           "trace; push \"y\"; getvar; trace"
        << "outer|set";
    // The first argument of call becomes this and the second becomes a, so the function returns
    // o.k + 2.
    QTest::newRow("call and apply")
        << 6
        << "function \"who\" \"a\" { push \"this\"; getvar; push \"k\"; getmember; "
           "push \"a\"; getvar; add2; return }; push \"o\" \"k\" \"K\" 1; initobject; setvar; "
           "push 2 \"o\"; getvar; push 2 \"who\"; getvar; push \"call\"; callmethod; trace"
        << "K2";

    // Objects and prototypes.
    QTest::newRow("object literal")
        << 6
        << "push \"o\" \"a\" 1 \"b\" 2 2; initobject; setvar; push \"o\"; getvar; push \"b\"; "
           "getmember; trace; push \"o\"; getvar; trace"
        << "2|[object Object]";
    // k is found through the prototype, while v is set on the new object by the constructor from
    // the argument 3.
    QTest::newRow("constructor and prototype")
        << 6
        << "function \"P\" \"v\" { push \"this\"; getvar; push \"v\" \"v\"; getvar; setmember }; "
           "push \"P\"; getvar; push \"prototype\"; getmember; push \"k\" \"inherited\"; "
           "setmember; "
           "push \"obj\" 3 1 \"P\"; new; setvar; push \"obj\"; getvar; push \"k\"; getmember; "
           "trace; push \"obj\"; getvar; push \"v\"; getmember; trace; push \"obj\"; getvar; "
           "push \"P\"; "
           "getvar; instanceof; trace"
        << "inherited|3|true";
    // extends takes the subclass first and the superclass on top. Afterwards b finds hi by way of
    // B's prototype in A's.
    QTest::newRow("extends")
        << 7
        << "function \"A\" {}; function \"B\" {}; push \"A\"; getvar; push \"prototype\"; "
           "getmember; push \"hi\" \"from A\"; setmember; push \"B\"; getvar; push \"A\"; getvar; "
           "extends; push \"b\" 0 \"B\"; new; setvar; push \"b\"; getvar; push \"hi\"; getmember; "
           "trace; push \"b\"; getvar; push \"A\"; getvar; instanceof; trace"
        << "from A|true";
    // Adding an object to text calls its own toString, with no explicit conversion in the script.
    QTest::newRow("own toString")
        << 6
        << "push \"o\" \"toString\"; function \"\" { push \"mine\"; return }; push 1; "
           "initobject; setvar; push \"<\" \"o\"; getvar; add2; trace"
        << "<mine";
    // enumerate2 pushes a null and then the names above it, so popping until null visits them all.
    // The name is kept in register 0 because the comparison consumes the stacked copy.
    QTest::newRow("enumerate names, newest first")
        << 6
        << "push \"o\" \"a\" 1 \"b\" 2 2; initobject; setvar; push \"o\"; getvar; "
           "push \"c\" 3; setmember; push \"o\"; getvar; enumerate2; next: store 0; push null; "
           "equals2; if done; push r:0; trace; jump next; done:"
        << "c|b|a";
    QTest::newRow("with")
        << 6
        << "push \"o\" \"w\" \"inside\" 1; initobject; setvar; push \"o\"; getvar; "
           "with { push \"w\"; getvar; trace }; push \"w\"; getvar; trace"
        << "inside|undefined";
    QTest::newRow("delete") << 6
                            << "push \"o\" \"a\" 1 1; initobject; setvar; push \"o\"; getvar; "
                               "push \"a\"; delete; trace; push \"o.a\"; getvar; typeof; trace"
                            << "true|undefined";
    // The object is its own prototype. Looking up a missing member has to end with undefined
    // instead of following the chain forever.
    QTest::newRow("a prototype chain that loops")
        << 6
        << "push \"o\" 0; initobject; setvar; push \"o\"; getvar; push \"__proto__\" \"o\"; "
           "getvar; setmember; push \"o\"; getvar; push \"nothing\"; getmember; typeof; trace"
        << "undefined";

    // Arrays and strings.
    QTest::newRow("array literal and methods")
        << 6
        << "push \"a\" 3 2 1 3; initarray; setvar; push \"a\"; getvar; trace; push 4 1 \"a\"; "
           "getvar; push \"push\"; callmethod; trace; push \"-\" 1 \"a\"; getvar; push \"join\"; "
           "callmethod; trace; push \"a\"; getvar; push \"1\"; getmember; trace"
        << "1,2,3|4|1-2-3-4|2";
    // substr gets start 1 and length 2. Its start counts from 0, unlike stringextract above, so
    // "hello" gives "el".
    QTest::newRow("string methods")
        << 6
        << "push \"b\" 1 \"abc\"; push \"indexOf\"; callmethod; trace; push 0 \"abc\"; "
           "push \"toUpperCase\"; callmethod; trace; push \"hello\"; push \"length\"; getmember; "
           "trace; push 2 1 2 \"hello\"; push \"substr\"; callmethod; trace; push \",\" 1 \"x,y\"; "
           "push \"split\"; callmethod; push \"length\"; getmember; trace"
        << "1|ABC|5|el|2";

    // try / throw.
    QTest::newRow("catch and finally")
        << 7
        << "try \"e\" { push \"boom\"; throw; push \"not here\"; trace } catch { push \"e\"; "
           "getvar; trace } finally { push \"finally\"; trace }; push \"after\"; trace"
        << "boom|finally|after";
    QTest::newRow("throw through a function")
        << 7
        << "function \"f\" { push \"deep\"; throw }; try r:1 { push 0 \"f\"; callfunction } "
           "catch { push r:1; trace }"
        << "deep";
    // The return value has to be kept while the finally block runs: "cleanup" is traced first,
    // then the caller traces "r".
    QTest::newRow("finally on return")
        << 7
        << "function \"f\" { try \"e\" { push \"r\"; return } finally { push \"cleanup\"; "
           "trace } }; push 0 \"f\"; callfunction; trace"
        << "cleanup|r";
    QTest::newRow("uncaught throw ends only its block")
        << 7 << "push \"x\"; throw; push \"not here\"; trace"
        << "";
}

void TestScript::traces()
{
    QFETCH(int, version);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // A trace without lines joins to an empty string, which is what the uncaught throw expects.
    QCOMPARE(traceOf(version, {script}).join(QLatin1Char('|')), expected);
}

// Each script would never end, would grow without bound or is malformed. No trace is expected from
// the scripts themselves, only that the movie goes on afterwards.
void TestScript::runawayScriptsEndAndTheMoviePlaysOn_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("endless loop") << "loop: jump loop";
    QTest::newRow("endless recursion") << "function \"f\" { push 0 \"f\"; callfunction }; "
                                          "push 0 \"f\"; callfunction";
    // The text doubles each round from 16 characters: after 20 rounds it would have over 16
    // million, so a limit on steps alone would come too late.
    QTest::newRow("string without bound")
        << "push \"s\" \"xxxxxxxxxxxxxxxx\"; setvar; loop: push \"s\"; getvar; dup; add2; "
           "push \"s\"; swap; setvar; jump loop";
    QTest::newRow("stack without bound") << "loop: push 1; jump loop";
    QTest::newRow("jump outside the block") << "jump far; raw 0x99 \"\\0\"; far:";
    QTest::newRow("jump into an action") << "raw 0x99 \"\\xfe\\xff\"";
    QTest::newRow("stack underflow") << "pop; pop; add; trace";
    QTest::newRow("constant out of range") << "push c:9; trace";
}

void TestScript::runawayScriptsEndAndTheMoviePlaysOn()
{
    QFETCH(QString, script);
    QStringList lines;
    SwfBuilder b(7, QSize(100, 100), 12);
    b.doAction(ActionAssembler::assemble(script));
    // A separate action in the same frame, to show that giving up on one block does not take the
    // next one with it.
    b.doAction(ActionAssembler::assemble(QStringLiteral("push \"next block\"; trace")));
    b.showFrame();
    b.doAction(ActionAssembler::assemble(QStringLiteral("push \"next frame\"; trace")));
    b.showFrame();
    MovieTimeline timeline(libraryOf(b.bytes()),
                           [&lines](const QString &line) { lines.append(line); });
    // A search rather than an exact match, since a broken script may trace something of its own
    // before it ends.
    QVERIFY(lines.contains(QStringLiteral("next block")));
    timeline.tick(true);
    QCOMPARE(timeline.currentFrame(), 1);
    QCOMPARE(lines.last(), QStringLiteral("next frame"));
}

void TestScript::webAddressesOnlyOpenTheBrowser()
{
    // Has to exist before the script runs, as it collects the addresses handed to the browser.
    FakePlatformServices fake;
    traceOf(
        6,
        {QStringLiteral("geturl \"https://example.com/a\" \"_blank\"; "
                        "geturl \"javascript:alert(1)\" \"\"; geturl \"file:///etc/passwd\" \"\"; "
                        "geturl \"FSCommand:quit\" \"\"; push \"http://example.com/b\" \"\"; "
                        "geturl2 0; push \"/local/path\" \"\"; geturl2 0")});
    // Comparing the whole list checks order and count too, so an extra address fails the test. One
    // expected entry comes from geturl, with its address in the action, the other from geturl2,
    // which takes it from the stack.
    QCOMPARE(fake.browserUrls,
             (QStringList {QStringLiteral("https://example.com/a"),
                           QStringLiteral("http://example.com/b")}));
}

void TestScript::objectsInCyclesAreFreed()
{
    // Every frame makes an object that refers to itself and a function (which refers to its
    // prototype and back), then drops both.
    SwfBuilder b(6, QSize(100, 100), 12);
    // This sits in the first of two frames, so it runs again on every second tick as the movie
    // loops. Each run overwrites o and f, leaving the previous pair reachable only through its own
    // cycles.
    b.doAction(ActionAssembler::assemble(
        QStringLiteral("push \"o\" 0; initobject; setvar; push \"o\"; getvar; push \"self\" \"o\"; "
                       "getvar; setmember; function \"f\" { push \"o\"; getvar; return }")));
    b.showFrame();
    b.showFrame();
    // The counter is not tied to one timeline, so the test compares against its value beforehand
    // instead of against zero.
    const qint64 before = ScriptObject::liveCount();
    {
        MovieTimeline timeline(libraryOf(b.bytes()));
        for (int i = 0; i < 6000; ++i)
            timeline.tick(true);
        QVERIFY2(ScriptObject::liveCount() - before < 10000,
                 qPrintable(QString::number(ScriptObject::liveCount() - before)));
    }
    // The scope above has destroyed the timeline, so what it held must be gone too, including the
    // last o and f.
    QCOMPARE(ScriptObject::liveCount(), before);
}

void TestScript::initActionsRunOnceBeforeTheFrame()
{
    QStringList lines;
    SwfBuilder b(6, QSize(100, 100), 12);
    SwfSpriteBuilder sprite;
    sprite.showFrame();
    b.defineSprite(1, sprite);
    b.doAction(ActionAssembler::assemble(QStringLiteral("push \"frame 1\"; trace")));
    // Added after the frame's ordinary action, yet it must run first. The sprite it belongs to is
    // never placed, so the code cannot depend on an instance appearing.
    b.doInitAction(1, ActionAssembler::assemble(QStringLiteral("push \"init\"; trace")));
    b.showFrame();
    b.doAction(ActionAssembler::assemble(QStringLiteral("push \"frame 2\"; trace")));
    b.showFrame();
    MovieTimeline timeline(libraryOf(b.bytes()),
                           [&lines](const QString &line) { lines.append(line); });
    timeline.tick(true);
    timeline.tick(true); // back to frame 1: its init code has run already
    QCOMPARE(lines.join(QLatin1Char('|')), QStringLiteral("init|frame 1|frame 2|frame 1"));
}

// The clip starts at x 10. On the first tick the movie's handler traces 1 and 10, then the clip
// moves to 15, which the second tick traces after 2.
void TestScript::enterFrameHandlersRunOnEveryTick()
{
    // The clip moves itself 5 pixels a tick; the movie's own handler counts and stops it.
    const QString script = QStringLiteral(
        "push \"clip\"; getvar; push \"onEnterFrame\"; function \"\" { push \"this\"; getvar; "
        "push \"_x\" \"this\"; getvar; push \"_x\"; getmember; push 5; add2; setmember }; "
        "setmember; push \"this\"; getvar; push \"onEnterFrame\"; function \"\" { push \"n\" "
        "\"n\"; getvar; increment; setvar; push \"n\"; getvar; trace; push \"clip._x\"; getvar; "
        "trace }; setmember; stop");
    QStringList lines;
    // Version 6 matters here: n is never initialised, and undefined counts as 0 when incremented.
    // In SWF 7 the counter would be NaN.
    MovieTimeline timeline(libraryOf(scriptMovie(6, {script})),
                           [&lines](const QString &line) { lines.append(line); });
    // Construction runs the script, which installs the handlers without calling them.
    QVERIFY(lines.isEmpty());
    timeline.tick(false);
    timeline.tick(false);
    // The movie's handler runs before its clip's: it sees the clip where the last tick left it.
    QCOMPARE(lines.join(QLatin1Char('|')), QStringLiteral("1|10|2|15"));
}

// These tests drive the timeline without a widget, so a core application is enough and no display
// is needed.
QTEST_GUILESS_MAIN(TestScript)
#include "tst_script.moc"
