/*
 * Builds small SWF movies in memory from assembler text, runs them on a virtual clock and compares
 * what comes out with expected values. The text helpers nest like expressions: value pieces push
 * one value, and statement pieces such as trace or discard take it off again. A script runs while
 * its timeline is being constructed, so a test that reads trace lines straight away needs no tick.
 * Timer tests advance the clock first and then tick the timeline, since due calls run inside the
 * tick. The last groups check the same script objects through rendered pixels and through the
 * samples the mixer hands out.
 */
#include "ActionAssembler.h"
#include "FakePlatformServices.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/SwfReader.h"
#include "movie/media/MovieSound.h"
#include "movie/render/Timeline.h"
#include "platform/TimeSource.h"

#include <QtTest>

#include <ctime>

namespace {

// Small pieces of assembler text; each value piece leaves one value on the stack.
QString str(const QString &text)
{
    // The text is inserted by a single arg() call and joined to the rest by plain concatenation.
    // That lets a text such as "%41%C3" pass through without its percent signs being taken for
    // place markers.
    return QStringLiteral("push \"%1\"; ").arg(text);
}
QString num(double value)
{
    // Seventeen significant digits are enough to bring back the same double, so the number the
    // script pushes is the number the test wrote.
    return QStringLiteral("push %1; ").arg(QString::number(value, 'g', 17));
}
QString get(const QString &path)
{
    // The path may be dotted, as in Array.UNIQUESORT or t.ra; getvar resolves it, so no getmember
    // steps are needed.
    return QStringLiteral("push \"%1\"; getvar; ").arg(path);
}
QString set(const QString &path, const QString &value)
{
    // The name must lie below the value for setvar. The value is appended after arg() has run, so
    // percent signs inside it stay untouched.
    return QStringLiteral("push \"%1\"; ").arg(path) + value + QStringLiteral("setvar; ");
}
QString setMember(const QString &object, const QString &name, const QString &value)
{
    return object + str(name) + value + QStringLiteral("setmember; ");
}
QString member(const QString &object, const QString &name)
{
    return object + str(name) + QStringLiteral("getmember; ");
}
// Lays out an argument list the way the call, new and initarray instructions take it: count on
// top, first value right below, last value deepest. For {a, b} the code is push b, push a, push 2.
QString args(const QStringList &values)
{
    QString code;
    for (auto it = values.crbegin(); it != values.crend(); ++it)
        code += *it;
    return code + num(double(values.size()));
}
// object.name(values...)
QString call(const QString &object, const QString &name, const QStringList &values = {})
{
    // From the top of the stack callmethod takes the name, the object, the count and then the
    // arguments, so the pieces are joined in the reverse of that order.
    return args(values) + object + str(name) + QStringLiteral("callmethod; ");
}
// name(values...), a function looked up by name
QString callFunction(const QString &name, const QStringList &values = {})
{
    return args(values) + str(name) + QStringLiteral("callfunction; ");
}
QString newObject(const QString &name, const QStringList &values = {})
{
    return args(values) + str(name) + QStringLiteral("new; ");
}
// Writes an anonymous function, which leaves the function itself on the stack. It can therefore
// stand wherever a value piece is expected: as an argument, a member's value or the value given to
// set.
QString function(const QStringList &params, const QString &body)
{
    QString head = QStringLiteral("function \"\"");
    for (const QString &param : params)
        head += QStringLiteral(" \"%1\"").arg(param);
    return head + QStringLiteral(" { ") + body + QStringLiteral(" }; ");
}
QString trace(const QString &value)
{
    return value + QStringLiteral("trace; ");
}
QString discard(const QString &value)
{
    // A call leaves its result on the stack even when nobody wants it; the pop keeps the stack
    // level for the code that follows.
    return value + QStringLiteral("pop; ");
}
QString array(const QStringList &values)
{
    // initarray wants the same layout as a call, so element 0 is the value pushed last, just under
    // the count.
    return args(values) + QStringLiteral("initarray; ");
}

// Gives null when the reader refuses the bytes. Otherwise the library shares ownership of the
// parsed movie, which nobody changes afterwards.
std::shared_ptr<CharacterLibrary> libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return nullptr;
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

// A movie of the given version whose first frame runs the script; a second frame follows.
QByteArray scriptMovie(int version, const QString &script)
{
    SwfBuilder b(version, QSize(100, 100), 12);
    SwfSpriteBuilder clip;
    clip.showFrame();
    b.defineSprite(1, clip);
    // The instance name is what lets scripts reach the empty sprite as `clip`, for example in new
    // Color(clip).
    b.placeObject2(1, 1, {}, {}, {}, QStringLiteral("clip"));
    b.doAction(ActionAssembler::assemble(script));
    b.showFrame();
    b.showFrame();
    return b.bytes();
}

// Collects trace output from the moment the timeline is built. The lines come before the timeline
// in the struct so that they outlive it, and the callback holds `this`, so the object has to stay
// where it was constructed.
struct TracedMovie
{
    QStringList lines;
    std::unique_ptr<MovieTimeline> timeline;

    TracedMovie(int version, const QString &script)
    {
        timeline =
            std::make_unique<MovieTimeline>(libraryOf(scriptMovie(version, script)),
                                            [this](const QString &line) { lines.append(line); });
    }
    // An empty trace line shows up as two bars in a row, as in the expected text of the splice
    // row.
    QString text() const { return lines.join(QLatin1Char('|')); }
};

} // namespace

// Qt Test runs initTestCase first. A slot whose name ends in _data fills the table for the slot
// with the same name, which then runs once per row.
class TestScriptBuiltins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void traces_data();
    void traces();
    void intervalsRunOnTheMovieClock_data();
    void intervalsRunOnTheMovieClock();
    void anIntervalCanPlayAStoppedMovie();
    void timersEndWithTheMovie();
    void colorChangesTheClipsPixels_data();
    void colorChangesTheClipsPixels();
    void soundObjectsPlayThroughTheMixer_data();
    void soundObjectsPlayThroughTheMixer();
    void soundVolumeChangesWhatPlays();
    void soundReportsItsEndAsItPlays();
};

void TestScriptBuiltins::initTestCase()
{
    // Local time two and a half hours east of UTC, all year: no summer time to trip over.
    qputenv("TZ", "XYZ-2:30");
    // The C library picks up the changed TZ here. A POSIX offset counts hours west of UTC, so the
    // minus sign means east: 12:00 local is 9:30 UTC.
    tzset();
}

void TestScriptBuiltins::traces_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // trace lines joined by '|'

    // Upper and lower case are mixed on purpose: by character code "C" (67) comes before "a" (97),
    // so a plain sort and a caseless one give different orders.
    const QString letters = set("a", array({str("b"), str("C"), str("a")}));
    // As text these order as 10, 100, 9 and as numbers as 9, 10, 100, so the result shows which
    // comparison was used.
    const QString numbers = set("a", array({num(10), num(9), num(100)}));
    // Array.sort and its options.
    QTest::newRow("sort by text") << 7
                                  << letters + discard(call(get("a"), "sort")) + trace(get("a"))
                                  << "C,a,b";
    QTest::newRow("sort ignoring case") << 7
                                        << letters +
            discard(call(get("a"), "sort", {get("Array.CASEINSENSITIVE")})) + trace(get("a"))
                                        << "a,b,C";
    // The three sorts work on the same array one after another, each starting from the order the
    // one before left. Option 16 compares as numbers and 16 | 2 adds descending order.
    QTest::newRow("sort numbers as text, as numbers, descending")
        << 7
        << numbers + discard(call(get("a"), "sort")) + trace(get("a")) +
            discard(call(get("a"), "sort", {num(16)})) + trace(get("a")) +
            discard(call(get("a"), "sort", {num(16 | 2)})) + trace(get("a"))
        << "10,100,9|9,10,100|100,10,9";
    // The function returns x - y, so a negative result puts x first. The first trace prints what
    // sort itself returns, the second prints the array after the reversed sort.
    QTest::newRow("sort with a compare function, also descending")
        << 7
        << numbers + set("by", function({"x", "y"}, get("x") + get("y") + "subtract; return")) +
            trace(call(get("a"), "sort", {get("by")})) +
            discard(call(get("a"), "sort", {get("by"), get("Array.DESCENDING")})) + trace(get("a"))
        << "9,10,100|100,10,9";
    // The two equal 2s make the unique sort give up: it returns 0 instead of the array, and the
    // order 2,1,2 stays.
    QTest::newRow("unique sort with equal elements changes nothing")
        << 7
        << set("a", array({num(2), num(1), num(2)})) +
            trace(call(get("a"), "sort", {get("Array.UNIQUESORT")})) + trace(get("a"))
        << "0|2,1,2";
    // The result lists old positions in sorted order: "C" was at 1, "a" at 2 and "b" at 0, hence
    // 1,2,0, while the array itself keeps b,C,a.
    QTest::newRow("indexed sort leaves the array") << 7
                                                   << letters +
            trace(call(get("a"), "sort", {get("Array.RETURNINDEXEDARRAY")})) + trace(get("a"))
                                                   << "1,2,0|b,C,a";
    // Undefined goes behind the strings although it came first, so element 2 is undefined and
    // element 0 is "a".
    QTest::newRow("undefined sorts last")
        << 7
        << set("a", array({"push undefined; ", str("b"), str("a")})) +
            discard(call(get("a"), "sort")) + trace(member(get("a"), "2")) +
            trace(member(get("a"), "0"))
        << "undefined|a";
    // The throw leaves sort in the middle of its work and lands in the script's own catch as `e`.
    // The array must still read 10,9,100, with no half-sorted state showing.
    QTest::newRow("a compare function that throws leaves the array") << 7
                                                                     << numbers + "try \"e\" { " +
            discard(call(get("a"), "sort", {function({}, "push \"bad\"; throw")})) + "} catch { " +
            trace(get("e")) + "}; " + trace(get("a")) << "bad|10,9,100";
    // Each record is made of name and value pairs followed by the pair count 2. Bo and cy share
    // the age 30, so a sort by age alone leaves a tie.
    const QString people = set("p",
                               array({"push \"n\" \"bo\" \"age\" 30 2; initobject; ",
                                      "push \"n\" \"al\" \"age\" 4 2; initobject; ",
                                      "push \"n\" \"cy\" \"age\" 30 2; initobject; "}));
    // The names of p's elements in order; `n` tells the labels of each use apart.
    auto names = [](int n) {
        // Register 1 is the index. store leaves its value on the stack, which is why a pop follows
        // it. The loop appends p[i].n to `s` until the index reaches p.length, and arg() replaces
        // all the %1 marks in one go.
        return QStringLiteral("push \"s\" \"\"; setvar; push 0; store 1; pop; "
                              "loop%1: push r:1; push \"p\"; getvar; push \"length\"; "
                              "getmember; less2; not; if done%1; push \"s\"; "
                              "push \"s\"; getvar; push \"p\"; getvar; push r:1; "
                              "getmember; push \"n\"; getmember; add2; setvar; "
                              "push r:1; increment; store 1; pop; jump loop%1; done%1: ")
                   .arg(n) +
            trace(get("s"));
    };
    // The first sort gives al, bo, cy. The second puts age 30 before age 4, and the tied bo and cy
    // keep the order they had, giving bocyal.
    QTest::newRow("sortOn a field, numeric and descending")
        << 7
        << people + discard(call(get("p"), "sortOn", {str("n")})) + names(1) +
            discard(call(get("p"), "sortOn", {str("age"), num(16 | 2)})) + names(2)
        << "alboc"
           "y|bocyal";
    // Options pair up with fields by position: 16 for age and 2 for n. Al with age 4 comes first,
    // then the tie at 30 is settled by descending name, cy before bo.
    QTest::newRow("sortOn two fields") << 7
                                       << people +
            discard(call(get("p"), "sortOn",
                         {array({str("age"), str("n")}), array({num(16), num(2)})})) +
            names(1) << "alcybo";
    // The first call takes out 2,3 and puts x in their place. Start -1 means the last element and,
    // with no count given, removes through to the end, here the 5. The last call removes nothing,
    // so its returned array traces as an empty line.
    QTest::newRow("splice removes and inserts")
        << 7
        << set("a", array({num(1), num(2), num(3), num(4), num(5)})) +
            trace(call(get("a"), "splice", {num(1), num(2), str("x")})) + trace(get("a")) +
            trace(call(get("a"), "splice", {num(-1)})) + trace(get("a")) +
            trace(call(get("a"), "splice", {num(1), num(0), str("y"), str("z")})) + trace(get("a"))
        << "2,3|1,x,4,5|5|1,x,4||1,y,z,x,4";

    // String and Number.
    QTest::newRow("String.fromCharCode, concat, lastIndexOf")
        << 7
        << trace(call(get("String"), "fromCharCode", {num(72), num(105)})) +
            trace(call(str("a"), "concat", {str("b"), num(1)})) +
            trace(call(str("abcabc"), "lastIndexOf", {str("b"), num(3)})) +
            trace(call(str("abcabc"), "lastIndexOf", {str("b")}))
        << "Hi|ab1|1|4";
    // A wrapper reports typeof "object" yet still acts as its value: "ab" + "c" is abc, it equals
    // the plain "ab", and 5 + 1 is 6. String called without new returns a plain string instead.
    QTest::newRow("String, Number and Boolean objects keep their values")
        << 7
        << set("s", newObject("String", {str("ab")})) + trace(member(get("s"), "length")) +
            trace(call(get("s"), "toUpperCase")) + trace(get("s") + "typeof; ") +
            trace(get("s") + str("c") + "add2; ") + trace(get("s") + str("ab") + "equals2; ") +
            set("n", newObject("Number", {num(5)})) + trace(get("n") + num(1) + "add2; ") +
            trace(call(get("n"), "toString", {num(2)})) +
            set("b", newObject("Boolean", {"push false; "})) + trace(call(get("b"), "toString")) +
            trace(callFunction("String", {num(5)}) + "typeof; ")
        << "2|AB|object|abc|true|6|101|false|string";
    // The volume is set through one Sound object and read through another, both made without a
    // clip, so the 30 must live outside the object. The Sound tied to the clip still reads the
    // initial 100.
    QTest::newRow("Sounds of the whole movie share their loudness, a clip's has its own")
        << 7
        << discard(call(newObject("Sound"), "setVolume", {num(30)})) +
            trace(call(newObject("Sound"), "getVolume")) +
            trace(call(newObject("Sound", {get("clip")}), "getVolume"))
        << "30|100";
    // The assignment in the middle is silently dropped, so the last trace repeats the first.
    // Numbers print with 15 significant digits.
    QTest::newRow("Number constants, read-only")
        << 7
        << trace(get("Number.MAX_VALUE")) + trace(get("Number.MIN_VALUE")) +
            trace(get("Number.POSITIVE_INFINITY")) + trace(get("Number.NEGATIVE_INFINITY")) +
            trace(get("Number.NaN")) + set("Number.MAX_VALUE", num(1)) +
            trace(get("Number.MAX_VALUE"))
        << "1.79769313486232e+308|4.94065645841247e-324|Infinity|-Infinity|NaN|"
           "1.79769313486232e+308";
    // escape also encodes the full stop. unescape reads the decoded bytes as UTF-8, so %C3%A9
    // becomes one character, and %zz, which is not hexadecimal, stays as written.
    QTest::newRow("escape and unescape") << 7
                                         << trace(callFunction("escape", {str("a b&c.d")})) +
            trace(callFunction("unescape", {str("%41%C3%A9%zz")}))
                                         << "a%20b%26c%2Ed|A\u00e9%zz";

    // Object: accessors, watchers, flags.
    const QString point = set("o", "push 0; initobject; ") +
        discard(call(get("o"), "addProperty",
                     {str("x"),
                      function({}, member(get("this"), "_x") + num(2) + "multiply; return"),
                      function({"v"}, setMember(get("this"), "_x", get("v")))}));
    // Writing x runs the setter, which stores 5 in _x; reading x runs the getter, which doubles it
    // to 10. The getter has to run for a member read, a dotted path and a bare name inside `with`
    // alike.
    QTest::newRow("addProperty: getter and setter") << 7
                                                    << point + setMember(get("o"), "x", num(5)) +
            trace(member(get("o"), "x")) + trace(member(get("o"), "_x")) + trace(get("o.x")) +
            "push \"o\"; getvar; with { " + trace(get("x")) + "}; "
                                                    << "10|5|10|10";
    // The getter sits on the prototype but runs with the instance as `this`, so it finds v = 21
    // there and gives 42. With a null setter the write of 1 is dropped and must not create an own
    // member that hides the getter.
    QTest::newRow("addProperty on a prototype serves every instance")
        << 7
        << set("P", function({}, "")) +
            discard(call(member(get("P"), "prototype"), "addProperty",
                         {str("twice"),
                          function({}, member(get("this"), "v") + num(2) + "multiply; return"),
                          "push null; "})) +
            set("i", newObject("P")) + setMember(get("i"), "v", num(21)) +
            trace(member(get("i"), "twice")) + setMember(get("i"), "twice", num(1)) +
            trace(member(get("i"), "twice"))
        << "42|42";
    // The script learns of the refusal through the return value; nothing is thrown.
    QTest::newRow("addProperty refuses a missing getter") << 7
                                                          << set("o", "push 0; initobject; ") +
            trace(call(get("o"), "addProperty", {str("x"), "push null; ", "push null; "}))
                                                          << "false";
    // `this` in a frame script is the timeline, and a plain variable lookup searches its members,
    // so the accessor is reached without naming an object.
    QTest::newRow("addProperty on the timeline, read by name")
        << 7
        << discard(call(get("this"), "addProperty",
                        {str("answer"), function({}, "push 42; return"), "push null; "})) +
            trace(get("answer"))
        << "42";
    // The callback gets the name, old value, new value and the extra data, which join to "v" +
    // undefined + 1 + "!". What it returns is stored in place of the assigned value: 1 * 10 = 10.
    // After unwatch the 2 is stored as it is.
    QTest::newRow("watch and unwatch") << 7
                                       << set("o", "push 0; initobject; ") +
            discard(call(get("o"), "watch",
                         {str("v"),
                          function({"p", "old", "now", "data"},
                                   trace(get("p") + get("old") + "add2; " + get("now") + "add2; " +
                                         get("data") + "add2; ") +
                                       get("now") + num(10) + "multiply; return"),
                          str("!")})) +
            setMember(get("o"), "v", num(1)) + trace(member(get("o"), "v")) +
            discard(call(get("o"), "unwatch", {str("v")})) + setMember(get("o"), "v", num(2)) +
            trace(member(get("o"), "v"))
                                       << "vundefined1!|10|2";
    const QString abc = set("o", "push \"a\" 1 \"b\" 2 \"c\" 3 3; initobject; ");
    // Joins the names of o's enumerable members into `s`, in the order the enumeration gives them.
    // The number keeps the labels of two uses in one script apart.
    auto names2 = [](int n) {
        // enumerate2 leaves a null below the names, which ends the loop. store copies the name to
        // register 0 while equals2 consumes the one on the stack, so the stack is empty again once
        // the null has been met.
        return QStringLiteral("push \"s\" \"\"; setvar; push \"o\"; getvar; enumerate2; "
                              "next%1: store 0; push null; equals2; if done%1; push \"s\" "
                              "\"s\"; getvar; push r:0; add2; setvar; jump next%1; done%1: ")
                   .arg(n) +
            trace(get("s"));
    };
    // Members enumerate newest first, so hiding b leaves "ca". Flags 4 | 2 make the write to a
    // have no effect and its delete return false. The last call names no member, which means all
    // of them, sets nothing and clears bits 7, after which a takes the 9 and b shows again.
    QTest::newRow("ASSetPropFlags hides, protects and frees")
        << 7
        << abc + discard(callFunction("ASSetPropFlags", {get("o"), str("b"), num(1)})) + names2(1) +
            discard(callFunction("ASSetPropFlags", {get("o"), array({str("a")}), num(4 | 2)})) +
            setMember(get("o"), "a", num(9)) + trace(member(get("o"), "a")) +
            trace(get("o") + str("a") + "delete; ") +
            discard(callFunction("ASSetPropFlags", {get("o"), "push null; ", num(0), num(7)})) +
            names2(2) + setMember(get("o"), "a", num(9)) + trace(member(get("o"), "a")) +
            trace(call(get("o"), "isPropertyEnumerable", {str("b")}))
        << "ca|1|false|cba|9|true";
    QTest::newRow("registerClass takes a function only")
        << 7
        << trace(call(get("Object"), "registerClass", {str("sym"), function({}, "")})) +
            trace(call(get("Object"), "registerClass", {str(""), function({}, "")}))
        << "true|false";

    // super, in both kinds of functions, over three classes.
    const QString classes = set("A",
                                function({"n"},
                                         setMember(get("this"), "n", get("n")) +
                                             trace(str("A") + get("n") + "add2; "))) +
        setMember(member(get("A"), "prototype"), "hi",
                  function({}, str("A") + member(get("this"), "n") + "add2; return")) +
        set("B",
            function({"n"},
                     discard(callFunction("super", {get("n") + num(1) + "add; "})) +
                         trace(str("B")))) +
        get("B") + get("A") + "extends; " +
        setMember(member(get("B"), "prototype"), "hi",
                  function({}, str("B>") + call(get("super"), "hi") + "add2; return")) +
        set("C",
            "function2 \"\" 3 0x1000 \"2:n\" { push r:2 1 r:1; push undefined; "
            "callmethod; pop } ; ") +
        get("C") + get("B") + "extends; " +
        setMember(member(get("C"), "prototype"), "hi",
                  "function2 \"\" 2 0x1000 { push 0 r:1 \"hi\"; callmethod; push \"C>\"; swap; "
                  "add2; return }; ");
    // C hands 1 to B, and B passes 1 + 1 to A, so A traces A2 before B traces its own line. C uses
    // the super preloaded into register 1 by flag 0x1000, and an undefined method name calls the
    // constructor. Each hi() puts its letter before the result of the one above, down to A reading
    // n = 2.
    QTest::newRow("super calls the superclass constructor and methods")
        << 7
        << classes + set("c", newObject("C", {num(1)})) + trace(call(get("c"), "hi")) +
            trace(member(get("c"), "n")) + trace(get("c") + get("A") + "instanceof; ")
        << "A2|B|C>B>A2|2|true";
    // Flag 0x2000 keeps super out of the function's scope. The function is called as a method, so
    // the missing super comes from the flag and not from the lack of an object.
    QTest::newRow("a suppressed super is undefined")
        << 7
        << set("f", "function2 \"\" 1 0x2000 { push \"super\"; getvar; typeof; return }; ") +
            set("o", "push 0; initobject; ") + setMember(get("o"), "f", get("f")) +
            trace(call(get("o"), "f"))
        << "undefined";
    // implementsop takes the class on top, then the count, then the interfaces. K names just J,
    // and J names I, so instanceof has to follow the chain to accept I. P is not set in this row's
    // script, and instanceof with an undefined class gives false.
    QTest::newRow("implements: instanceof and cast accept the interface")
        << 7
        << set("I", function({}, "")) + set("J", function({}, "")) + set("K", function({}, "")) +
            get("I") + num(1) + get("J") + "implementsop; " + get("J") + num(1) + get("K") +
            "implementsop; " + set("k", newObject("K")) +
            trace(get("k") + get("J") + "instanceof; ") +
            trace(get("k") + get("I") + "instanceof; ") +
            trace(get("J") + get("k") + "castop; typeof; ") +
            trace(get("k") + get("P") + "instanceof; ")
        << "true|true|object|false";

    // Date, on the virtual clock (1 January 2026, 12:00 local) two and a half hours east.
    QTest::newRow("Date now, by the program's clock") << 7
                                                      << set("d", newObject("Date")) +
            trace(call(get("d"), "getFullYear")) + trace(call(get("d"), "getMonth")) +
            trace(call(get("d"), "getDate")) + trace(call(get("d"), "getDay")) +
            trace(call(get("d"), "getHours")) + trace(call(get("d"), "getUTCHours")) +
            trace(call(get("d"), "getUTCMinutes")) + trace(call(get("d"), "getTimezoneOffset"))
                                                      << "2026|0|1|4|12|9|30|-150";
    // Months count from 0, so 1 is February, and 29 February 2000 exists. 13:05 local is 10:35 UTC
    // on the same day, and getYear counts from 1900, giving 100.
    QTest::newRow("Date from parts, and its text")
        << 7
        << set("d", newObject("Date", {num(2000), num(1), num(29), num(13), num(5), num(9)})) +
            trace(str("d=") + get("d") + "add2; ") + trace(call(get("d"), "getUTCDate")) +
            trace(call(get("d"), "getYear")) + trace(call(get("d"), "getUTCMonth"))
        << "d=Tue Feb 29 13:05:09 GMT+0230 2000|29|100|1";
    // Date.UTC treats its parts as UTC, so 2 January 1970 is exactly 86400000 ms. The text form
    // uses local time, so moment 0 prints as 02:30.
    QTest::newRow("Date from milliseconds and UTC")
        << 7
        << trace(call(newObject("Date", {num(0)}), "getTime")) +
            trace(call(get("Date"), "UTC", {num(1970), num(0), num(2)})) +
            trace(call(newObject("Date", {num(86400000)}), "getUTCDate")) +
            trace(newObject("Date", {num(0)}))
        << "0|86400000|2|Thu Jan 1 02:30:00 GMT+0230 1970";
    // Day 32 of December 1999 becomes 1 January 2000. Month 13 then means February 2001, and its
    // day 0 is 31 January. That local midnight is 21:30 UTC the day before, so setting the UTC
    // hours to 0 lands on 02:30 local. Year 85 is read as 1985.
    QTest::newRow("Date setters carry over")
        << 7
        << set("d", newObject("Date", {num(1999), num(11), num(31)})) +
            discard(call(get("d"), "setDate", {num(32)})) + trace(call(get("d"), "getFullYear")) +
            trace(call(get("d"), "getMonth")) + trace(call(get("d"), "getDate")) +
            discard(call(get("d"), "setMonth", {num(13), num(0)})) +
            trace(call(get("d"), "getMonth")) + trace(call(get("d"), "getDate")) +
            discard(call(get("d"), "setUTCHours", {num(0), num(0), num(0), num(0)})) +
            trace(call(get("d"), "getHours")) + discard(call(get("d"), "setYear", {num(85)})) +
            trace(call(get("d"), "getFullYear"))
        << "2000|0|1|0|31|2|1985";
    // A year of 99 means 1999. NaN, unreadable text and a time far outside the date range all give
    // an invalid date, whose getters return NaN and whose text is "Invalid Date".
    QTest::newRow("two-digit years and invalid dates")
        << 7
        << trace(call(newObject("Date", {num(99), num(0)}), "getFullYear")) +
            trace(call(newObject("Date", {get("NaN")}), "getTime")) +
            trace(newObject("Date", {str("x")})) +
            trace(call(newObject("Date", {num(1e300)}), "getDate"))
        << "1999|NaN|Invalid Date|NaN";
    // Stage and Color.
    QTest::newRow("Stage: the movie's size, read-only")
        << 7
        << trace(get("Stage.width")) + trace(get("Stage.height")) + set("Stage.width", num(5)) +
            trace(get("Stage.width")) + trace(get("Stage.scaleMode")) +
            trace(call(get("Stage"), "addListener", {"push 0; initobject; "})) +
            trace(call(get("Stage"), "addListener", {num(3)}))
        << "100|100|100|showAll|true|false";
    // 0x336699 is 3368601. setRGB sets the multipliers to 0 and puts the colour in the offsets, so
    // ra is 0 and rb is 0x33 = 51, while alpha stays at 100. setTransform changes just the members
    // its object has: ra and ab are new, rb remains 51.
    QTest::newRow("Color: RGB and transforms of a clip")
        << 7
        << set("c", newObject("Color", {get("clip")})) + trace(call(get("c"), "getRGB")) +
            discard(call(get("c"), "setRGB", {num(0x336699)})) + trace(call(get("c"), "getRGB")) +
            set("t", call(get("c"), "getTransform")) + trace(get("t.ra")) + trace(get("t.rb")) +
            trace(get("t.aa")) +
            discard(call(get("c"), "setTransform", {"push \"ra\" 50 \"ab\" -10 2; initobject; "})) +
            set("t", call(get("c"), "getTransform")) + trace(get("t.ra")) + trace(get("t.rb")) +
            trace(get("t.ab"))
        << "0|3368601|0|51|100|50|51|-10";
    // The colour is set through a path and read back through a reference in a second Color object,
    // so it has to be kept with the clip. A path that leads nowhere yields undefined.
    QTest::newRow("Color: a path, and no clip")
        << 7
        << discard(call(newObject("Color", {str("clip")}), "setRGB", {num(0xff)})) +
            trace(call(newObject("Color", {get("clip")}), "getRGB")) +
            trace(call(newObject("Color", {str("nothing")}), "getRGB"))
        << "255|undefined";
}

void TestScriptBuiltins::traces()
{
    QFETCH(int, version);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // The clock is not handed to the movie; it takes effect by being constructed. It must exist
    // before the movie, whose first frame already reads the date in some rows.
    VirtualTimeSource clock;
    TracedMovie movie(version, script);
    QCOMPARE(movie.text(), expected);
}

void TestScriptBuiltins::intervalsRunOnTheMovieClock_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("tickMs");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("expected");

    // Counts its calls in the timeline variable n, which the test sets to 0 before the row's
    // script runs, so the trace numbers the calls.
    const QString counter = function({}, set("n", get("n") + "increment; ") + trace(get("n")));
    // Seven ticks of 50 ms reach 350 ms, so the calls due at 100, 200 and 300 ms have run and the
    // fourth has not.
    QTest::newRow("every 100 ms, ticks of 50")
        << set("id", callFunction("setInterval", {counter, num(100)})) << 50 << 7 << "1|2|3";
    // The first tick ends at 250 ms and makes two calls; the second ends at 500 ms and makes the
    // other three. Time left over from a tick is not lost.
    QTest::newRow("ticks longer than the interval catch up")
        << set("id", callFunction("setInterval", {counter, num(100)})) << 250 << 2 << "1|2|3|4|5";
    QTest::newRow("an interval of 0 ms fires every 10 ms, at most 10 times at once")
        << set("id", callFunction("setInterval", {counter, num(0)})) << 35 << 1 << "1|2|3";
    // At one call per 10 ms the stall makes 500 calls due, but a single tick stops after 10.
    QTest::newRow("a long stall catches up only so far")
        << set("id", callFunction("setInterval", {counter, num(0)})) << 5000 << 1
        << "1|2|3|4|5|6|7|8|9|10";
    // While n is below 2 the jump to `go` skips the clearing. The second call clears its own timer
    // while it is running, and the three ticks left must add nothing.
    QTest::newRow("cleared from its own call")
        << set("id",
               callFunction(
                   "setInterval",
                   {function({},
                             set("n", get("n") + "increment; ") + trace(get("n")) + get("n") +
                                 num(2) + "less2; if go; " +
                                 discard(callFunction("clearInterval", {get("id")})) + "go: "),
                    num(100)}))
        << 100 << 5 << "1|2";
    // With an object and a method name the call runs with `this` set to the object, which supplies
    // "K". What follows the delay is passed on as arguments, giving K + x + 1.
    QTest::newRow("an object's method with arguments")
        << set("o", "push \"k\" \"K\" 1; initobject; ") +
            setMember(get("o"), "m",
                      function({"a", "b"},
                               trace(member(get("this"), "k") + get("a") + "add2; " + get("b") +
                                     "add2; "))) +
            set("id", callFunction("setInterval", {get("o"), str("m"), num(300), str("x"), num(1)}))
        << 300 << 2 << "Kx1|Kx1";
    QTest::newRow("a time-out fires once")
        << set("id", callFunction("setTimeout", {counter, num(100), str("unused")})) << 100 << 4
        << "1";
    QTest::newRow("a cleared time-out never fires")
        << set("id", callFunction("setTimeout", {counter, num(100)})) +
            discard(callFunction("clearTimeout", {get("id")}))
        << 100 << 3 << "";
    // The time-out is due exactly at the second tick, at 250 ms, and must fire there rather than
    // wait for the third.
    QTest::newRow("getTimer follows the clock")
        << set("id",
               callFunction("setTimeout",
                            {function({}, trace(callFunction("getTimer"))), num(250)}))
        << 125 << 3 << "250";
}

void TestScriptBuiltins::intervalsRunOnTheMovieClock()
{
    QFETCH(QString, script);
    QFETCH(int, tickMs);
    QFETCH(int, ticks);
    QFETCH(QString, expected);
    VirtualTimeSource clock;
    // The closing stop holds the movie on its first frame, so the frame script is not run again
    // and cannot reset n.
    TracedMovie movie(7, set("n", num(0)) + script + "stop; ");
    for (int i = 0; i < ticks; ++i) {
        // Advancing the clock runs no script by itself. It has to come before the tick, which
        // compares the new time with the timers' due times.
        clock.advance(tickMs);
        movie.timeline->tick(false);
    }
    QCOMPARE(movie.text(), expected);
}

void TestScriptBuiltins::anIntervalCanPlayAStoppedMovie()
{
    VirtualTimeSource clock;
    TracedMovie movie(
        6,
        set("id",
            callFunction(
                "setInterval",
                {function({}, "play; " + discard(callFunction("clearInterval", {get("id")}))),
                 num(500)})) +
            "stop; ");
    // The stop in the frame script ran during construction, and its outcome waits in
    // initialActions() for whoever drives the playback.
    QCOMPARE(movie.timeline->initialActions().playing, std::optional(false));
    clock.advance(400);
    // At 400 ms the interval is not due, and a tick in which no script asked for anything reports
    // empty actions.
    QVERIFY(movie.timeline->tick(false).isEmpty());
    clock.advance(100);
    // At 500 ms the play call shows up in the actions that this very tick returns.
    QCOMPARE(movie.timeline->tick(false).playing, std::optional(true));
    clock.advance(500);
    // The callback cleared its own interval, so at 1000 ms, when a second call would be due,
    // nothing is reported.
    QVERIFY(movie.timeline->tick(false).isEmpty());
}

void TestScriptBuiltins::timersEndWithTheMovie()
{
    // The timer's function keeps objects alive; closing the movie frees them and nothing fires.
    VirtualTimeSource clock;
    // Counted before the movie exists, so whatever was already alive does not disturb the
    // comparison at the end.
    const qint64 before = ScriptObject::liveCount();
    {
        // The interval is left running on purpose and also gets an object as its argument. Both
        // the function and that object must go when the scope ends, without any clearInterval.
        TracedMovie movie(
            7,
            set("id",
                callFunction("setInterval",
                             {function({}, trace(str("tick"))), num(10), "push 0; initobject; "})));
        clock.advance(10);
        movie.timeline->tick(false);
        QCOMPARE(movie.text(), QStringLiteral("tick"));
    }
    clock.advance(1000);
    QCOMPARE(ScriptObject::liveCount(), before);
}

void TestScriptBuiltins::colorChangesTheClipsPixels_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QColor>("expected");
    // With no script at all, this row proves that the shape covers the tested pixel and is drawn
    // red.
    QTest::newRow("untouched") << QString() << QColor(255, 0, 0);
    QTest::newRow("setRGB") << discard(call(newObject("Color", {get("box")}), "setRGB",
                                            {num(0x0080ff)}))
                            << QColor(0, 128, 255);
    // Half of red 255 is 127, the green offset adds 100 to 0, and blue stays 0.
    QTest::newRow("setTransform: half the red, some green")
        << discard(call(newObject("Color", {get("box")}), "setTransform",
                        {"push \"ra\" 50 \"gb\" 100 2; initobject; "}))
        << QColor(127, 100, 0);
}

void TestScriptBuiltins::colorChangesTheClipsPixels()
{
    QFETCH(QString, script);
    QFETCH(QColor, expected);
    SwfBuilder b(7, QSize(40, 40), 12);
    // Shape coordinates are twips, 20 to a pixel, so 800 by 800 fills the 40 by 40 stage and the
    // pixel tested at (20, 20) lies well inside.
    b.defineShapeRect(1, QRect(0, 0, 800, 800), Qt::red);
    SwfSpriteBuilder box;
    box.placeObject2(1, 1);
    box.showFrame();
    // The shape is wrapped in a sprite because a Color works on a clip, and the instance name is
    // what the scripts look up.
    b.defineSprite(2, box);
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("box"));
    if (!script.isEmpty())
        b.doAction(ActionAssembler::assemble(script));
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.ok());
    h.render();
    const QColor seen = h.pixel(20, 20);
    // Each channel may be off by 2, which leaves room for rounding in the colour transform and the
    // painting.
    QVERIFY2(std::abs(seen.red() - expected.red()) <= 2 &&
                 std::abs(seen.green() - expected.green()) <= 2 &&
                 std::abs(seen.blue() - expected.blue()) <= 2,
             qPrintable(seen.name()));
}

namespace {

// A v8 movie with a sound exported as "beep" (44.1 kHz mono, sample k is 1000 + k) and one
// script per frame.
QByteArray soundMovie(const QStringList &frames)
{
    SwfBuilder b(8, QSize(40, 40), 10);
    SoundFormat format;
    format.codec = 3; // uncompressed, little-endian
    format.rateCode = 3;
    format.sixteenBit = true;
    format.stereo = false;
    QByteArray samples;
    for (int k = 0; k < 300; ++k) {
        // The low byte goes first: sample 0 is 1000 = 0x03E8 and is stored as E8 03. The rising
        // values let a test tell from a heard sample how far into the sound it is.
        samples.append(char((1000 + k) & 0xff));
        samples.append(char((1000 + k) >> 8));
    }
    b.defineSound(3, format, 300, samples);
    // An export list: a 16-bit count of 1, the 16-bit character id 3 given to defineSound above,
    // both low byte first, and the name ended by a zero byte. Tag 56 carries it.
    QByteArray exports;
    exports.append(char(1));
    exports.append(char(0));
    exports.append(char(3));
    exports.append(char(0));
    exports.append("beep");
    exports.append(char(0));
    b.addTag(56, exports);
    for (const QString &frame : frames) {
        b.doAction(ActionAssembler::assemble(frame));
        b.showFrame();
    }
    return b.bytes();
}

// The first frame the mixer gives after the movie's sounds were handed to it.
struct SoundRig
{
    FakePlatformServices desktop;
    VirtualTimeSource clock;
    std::shared_ptr<const SwfMovie> movie;
    std::unique_ptr<MovieTimeline> timeline;
    MovieSound sound;
    QStringList lines;

    explicit SoundRig(const QStringList &frames)
    {
        movie = std::make_shared<const SwfMovie>(*SwfReader::read(soundMovie(frames)));
        // Built in the constructor's body because the first frame may trace at once, and `lines`,
        // declared after the timeline, exists by then.
        timeline =
            std::make_unique<MovieTimeline>(std::make_shared<CharacterLibrary>(movie),
                                            [this](const QString &line) { lines.append(line); });
        sound.setMovie(movie);
        // The timeline just records what the scripts asked for; the mixer hears nothing until the
        // events are handed over. The movie is set first so that their sounds can be found.
        sound.play(timeline->soundEvents());
    }
    // Ticking with true moves the movie on to its next frame. The sound events of that frame have
    // to be handed over again, or the mixer would go on as before.
    void tick()
    {
        timeline->tick(true);
        sound.play(timeline->soundEvents());
    }
    // What the device takes in `ms` milliseconds.
    void play(int ms)
    {
        // 44.1 frames per millisecond: 10 ms is 441 frames, or 882 values, as left and right are
        // interleaved. Dividing before doubling keeps the buffer the size that readFrames is asked
        // to fill.
        QVector<qint16> frames(ms * 441 / 10 * 2);
        sound.mixer().readFrames(frames.data(), ms * 441 / 10);
    }
    // Takes one stereo frame out of the mixer, so a second call hears the next sample. Silence
    // reads as 0 and 0.
    std::pair<int, int> heard()
    {
        qint16 frame[2] = {0, 0};
        sound.mixer().readFrames(frame, 1);
        return {frame[0], frame[1]};
    }
};

// Leaves a Sound without a clip in `s` with the export attached but not started, so a row can set
// volume or pan first.
const QString beep =
    set("s", newObject("Sound")) + discard(call(get("s"), "attachSound", {str("beep")}));

} // namespace

void TestScriptBuiltins::soundObjectsPlayThroughTheMixer_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("start") << beep + discard(call(get("s"), "start")) << 1000 << 1000;
    // The offset is in seconds: 0.001 s is 44.1 samples, so playing begins at sample 44, whose
    // value is 1044.
    QTest::newRow("start a millisecond in")
        << beep + discard(call(get("s"), "start", {num(0.001)})) << 1044 << 1044;
    QTest::newRow("half the volume")
        << beep + discard(call(get("s"), "setVolume", {num(50)})) + discard(call(get("s"), "start"))
        << 500 << 500;
    // Pan -100 silences the right side and leaves the left at full strength instead of raising it.
    QTest::newRow("panned to the left")
        << beep + discard(call(get("s"), "setPan", {num(-100)})) + discard(call(get("s"), "start"))
        << 1000 << 0;
    // The object has just ll, so the right side keeps its full 1000.
    QTest::newRow("a transform that halves the left") << beep +
            discard(call(get("s"), "setTransform", {"push \"ll\" 50 1; initobject; "})) +
            discard(call(get("s"), "start")) << 500 << 1000;
    // Start and stop fall in the same frame and reach the mixer together, so their order has to be
    // kept for the result to be silence.
    QTest::newRow("started and stopped")
        << beep + discard(call(get("s"), "start")) + discard(call(get("s"), "stop")) << 0 << 0;
    // The stop comes from another Sound object with nothing attached; the export name alone finds
    // the playing sound.
    QTest::newRow("stopped by its export name") << beep + discard(call(get("s"), "start")) +
            discard(call(newObject("Sound"), "stop", {str("beep")}))
                                                << 0 << 0;
    // This Sound belongs to the main timeline's clip, so its volume is kept apart from the one
    // shared by Sounds made without a clip.
    const QString clipBeep = set("s", newObject("Sound", {get("this")})) +
        discard(call(get("s"), "attachSound", {str("beep")}));
    QTest::newRow("a clip's Sound at half the volume") << clipBeep +
            discard(call(get("s"), "setVolume", {num(50)})) +
            discard(call(get("s"), "start")) << 500 << 500;
    // The two volumes multiply: 1000 at 10% and then at 50% is 50.
    QTest::newRow("the movie's Sound turns a clip's down too")
        << discard(call(newObject("Sound"), "setVolume", {num(10)})) + clipBeep +
            discard(call(get("s"), "setVolume", {num(50)})) + discard(call(get("s"), "start"))
        << 50 << 50;
    QTest::newRow("a Sound without its own stops every sound")
        << beep + discard(call(get("s"), "start")) + discard(call(newObject("Sound"), "stop")) << 0
        << 0;
    QTest::newRow("the StopSounds action")
        << beep + discard(call(get("s"), "start")) + "stopsounds; " << 0 << 0;
    QTest::newRow("no such export name") << set("s", newObject("Sound")) +
            discard(call(get("s"), "attachSound", {str("none")})) + discard(call(get("s"), "start"))
                                         << 0 << 0;
}

void TestScriptBuiltins::soundObjectsPlayThroughTheMixer()
{
    QFETCH(QString, script);
    QFETCH(int, left);
    QFETCH(int, right);
    SoundRig rig({script + "stop; "});
    QCOMPARE(rig.heard(), std::pair(left, right));
}

void TestScriptBuiltins::soundVolumeChangesWhatPlays()
{
    // Frame 1 starts the sound with 1000 loops; frame 2 turns it down and reads the volume.
    SoundRig rig({beep + discard(call(get("s"), "start", {num(0), num(1000)})),
                  discard(call(get("s"), "setVolume", {num(25)})) +
                      trace(call(get("s"), "getVolume")) + "stop; "});
    QCOMPARE(rig.heard().first, 1000);
    rig.tick();
    // The new volume must reach a sound that is already playing. This is the second frame taken,
    // sample 1001, and a quarter of it is 250.25.
    QCOMPARE(rig.heard().first, 250);
    QCOMPARE(rig.heard().second, 251); // 1002 at a quarter
    QCOMPARE(rig.lines, QStringList {QStringLiteral("25")});
}

void TestScriptBuiltins::soundReportsItsEndAsItPlays()
{
    // 300 samples at 44.1 kHz last 7 ms; two loops end once 13.6 ms of them were played.
    const QString handler =
        setMember(get("s"), "onSoundComplete",
                  function({}, trace(str("done ") + callFunction("getTimer") + "add2; ")));
    SoundRig rig({beep + handler + trace(member(get("s"), "duration")) +
                  discard(call(get("s"), "start", {num(0), num(2)})) + "stop; "});
    // Time moves on, the device takes its samples, then the movie looks. With the tick before the
    // reading, the end of the sound would go unnoticed until the next step.
    auto step = [&rig](int ms) {
        rig.clock.advance(ms);
        rig.play(ms);
        rig.timeline->tick(false);
    };
    step(10);
    // After 10 ms 441 of the 600 samples are gone, so even an extra tick must not report an end.
    // The one line so far is the duration, 300 samples rounded to 7 ms.
    rig.timeline->tick(false);
    QCOMPARE(rig.lines, QStringList {QStringLiteral("7")});
    step(10);
    // The sound runs out at 13.6 ms, but the handler runs in the tick that follows the reading, so
    // getTimer already says 20.
    QCOMPARE(rig.lines.last(), QStringLiteral("done 20"));
    // Much later there are still two lines: the end is reported once.
    step(100);
    QCOMPARE(rig.lines.size(), 2);

    // Stopped before its end: no report. Its position 10 ms in is 3 ms into the second loop.
    SoundRig stopped({beep + handler + discard(call(get("s"), "start", {num(0), num(2)})) +
                      set("id",
                          callFunction("setTimeout",
                                       {function({},
                                                 trace(member(get("s"), "position")) +
                                                     discard(call(get("s"), "stop"))),
                                        num(10)})) +
                      "stop; "});
    // The time-out is due at 10 ms, and the device has taken 441 samples by then. That is 141 past
    // the first loop, or 3.2 ms, and the position reads 3.
    stopped.clock.advance(10);
    stopped.play(10);
    stopped.timeline->tick(false);
    // Well past the time the second loop would have ended; the handler is still attached, so a
    // "done" line here would mean that stop counts as an end.
    stopped.clock.advance(100);
    stopped.timeline->tick(false);
    QCOMPARE(stopped.lines.join(QLatin1Char('|')), QStringLiteral("3"));
}

// Runs with a core application object and no GUI application. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestScriptBuiltins)
#include "tst_script_builtins.moc"
