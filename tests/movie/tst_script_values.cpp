/*
 * Builds a tiny movie around a script written in assembler text, plays it and compares the lines
 * it traces with the expected ones. The helpers at the top return pieces of script that trace
 * their own result, so a row joins as many as it needs and lists the results in the same order.
 * Each data function first declares the shared columns, then adds rows of SWF version, script and
 * expected trace; its partner only calls the shared check. The version is part of the input, since
 * the same script can trace different text in SWF 4, 6 and 7. Only the last test stands without a
 * table, as its script is generated and looped.
 */
#include "ActionAssembler.h"
#include "SwfBuilder.h"

#include "movie/SwfReader.h"
#include "movie/render/Timeline.h"

#include <QtTest>

// The values of scripts: conversions, operators and the string, number and array built-ins,
// by SWF version, each checked by its trace output.

namespace {

// Gives a null pointer when the bytes do not read as a movie. Otherwise the movie is moved into
// shared const ownership, so the library can keep it after this function's local is gone.
std::shared_ptr<CharacterLibrary> libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return nullptr;
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

// One frame with a clip "clip" (holding "inner") and a text field "field", then the script.
QStringList traceOf(int version, const QString &script)
{
    // The sprites are defined from the inside out: the inner one has id 2 and exists before the
    // clip with id 1 that places it, and the clip exists before the main timeline places it.
    SwfBuilder b(version, QSize(100, 100), 12);
    SwfSpriteBuilder inner;
    inner.showFrame();
    b.defineSprite(2, inner);
    SwfSpriteBuilder clip;
    clip.placeObject2(1, 2, {}, {}, {}, QStringLiteral("inner"));
    clip.showFrame();
    b.defineSprite(1, clip);
    b.placeObject2(1, 1, {}, {}, {}, QStringLiteral("clip"));
    // The script goes in after the clip is placed and before the frame is closed, so it belongs to
    // the single frame and can reach the clip by name.
    b.doAction(ActionAssembler::assemble(script));
    b.showFrame();
    // Declared before the timeline because the trace callback holds a reference to it: locals are
    // destroyed in reverse order, so the list outlives the timeline that writes to it.
    QStringList lines;
    // Constructing the timeline is enough to run the first frame's script; nothing advances it
    // afterwards, and the lines are returned right away.
    MovieTimeline timeline(libraryOf(b.bytes()),
                           [&lines](const QString &line) { lines.append(line); });
    return lines;
}

// Push tokens for the arguments of a call: the last one first, then the count.
QString argumentTokens(const QStringList &args)
{
    // A call takes the count from the top of the stack and then the first argument, so the
    // arguments go down in reverse. For example {"3", "1"} becomes "1 3 2": the second argument,
    // the first, then the count. An empty list gives just "0".
    QStringList tokens;
    for (auto it = args.crbegin(); it != args.crend(); ++it)
        tokens.append(*it);
    tokens.append(QString::number(args.size()));
    return tokens.join(QLatin1Char(' '));
}

// `object.name(args)` traced; `object` is one push token ("\"text\"", 12).
QString method(const QString &object, const QString &name, const QStringList &args = {})
{
    // The object and the method name go on top of the arguments and their count. The three texts
    // are filled in by one arg() call, so a percent sign inside an argument is not taken for a
    // placeholder. The name is quoted here, while the object and arguments must bring their own
    // quotes if they are strings.
    return QStringLiteral("push %1 %2 \"%3\"; callmethod; trace; ")
        .arg(argumentTokens(args), object, name);
}

// `name(args)` traced.
QString function(const QString &name, const QStringList &args = {})
{
    // Same layout as a method call but without the object: arguments, count, then the quoted name
    // on top.
    return QStringLiteral("push %1 \"%2\"; callfunction; trace; ").arg(argumentTokens(args), name);
}

// Sets `variable` to an object whose valueOf and toString return the given push tokens (none:
// the inherited ones).
QString objectWith(const QString &variable, const QString &valueOf, const QString &toString)
{
    // The variable's name is pushed first and stays at the bottom of the stack until setvar takes
    // it together with the finished object.
    QString script = QStringLiteral("push \"%1\"; ").arg(variable);
    int count = 0;
    // An empty C++ string means that the member is left out; a function returning empty text would
    // need the two quotes as its token. Each member adds one name and one function to the stack
    // and one to the count, which initobject needs to know how many pairs to take.
    if (!valueOf.isEmpty()) {
        script +=
            QStringLiteral("push \"valueOf\"; function \"\" { push %1; return }; ").arg(valueOf);
        ++count;
    }
    if (!toString.isEmpty()) {
        script +=
            QStringLiteral("push \"toString\"; function \"\" { push %1; return }; ").arg(toString);
        ++count;
    }
    return script + QStringLiteral("push %1; initobject; setvar; ").arg(count);
}

// The names a for-in over the value in `variable` gives, traced one by one.
QString enumerateTrace(const QString &variable)
{
    // enumerate2 leaves the names on the stack above a null that marks the end. Each pass copies
    // the top into register 0 with store, which does not pop, and lets equals2 consume it; at the
    // null the loop leaves with the stack empty again. The variable's name is part of both labels,
    // so loops over different variables can share one script.
    return QStringLiteral("push \"%1\"; getvar; enumerate2; next%1: store 0; push null; equals2; "
                          "if done%1; push r:0; trace; jump next%1; done%1: ")
        .arg(variable);
}

} // namespace

// Qt Test finds the rows of a slot by its name plus "_data", so the two names must change
// together.
class TestScriptValues : public QObject
{
    Q_OBJECT

private slots:
    void numbersAsText_data();
    void numbersAsText();
    void textAsNumbers_data();
    void textAsNumbers();
    void additionAndObjects_data();
    void additionAndObjects();
    void equality_data();
    void equality();
    void comparison_data();
    void comparison();
    void integersAndBits_data();
    void integersAndBits();
    void stringMethods_data();
    void stringMethods();
    void stringActions_data();
    void stringActions();
    void globalConversions_data();
    void globalConversions();
    void typeOfEveryKind_data();
    void typeOfEveryKind();
    void enumerationAndDelete_data();
    void enumerationAndDelete();
    void namesByVersion_data();
    void namesByVersion();
    void arraysAsText_data();
    void arraysAsText();
    void numberInOtherBases_data();
    void numberInOtherBases();
    void mathEdges_data();
    void mathEdges();
    void longPushRecordsReadEachTime();

private:
    // These two helpers stand outside the slots section, otherwise Qt Test would run them as tests
    // of their own.
    static void addColumns();
    static void check();
};

// Must run before the first newRow of a table. Rows stream their values in this order, and Qt Test
// stores a plain literal as a QString, so it fits the two text columns.
void TestScriptValues::addColumns()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // trace lines joined by '|'
}

// Fetches by the names given in addColumns. An empty trace line shows as nothing between two bars,
// so "he|lo||" is four lines, the last two empty. A failing QCOMPARE returns only from this
// function, which is why callers do nothing after it.
void TestScriptValues::check()
{
    QFETCH(int, version);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QCOMPARE(traceOf(version, script).join(QLatin1Char('|')), expected);
}

void TestScriptValues::numbersAsText_data()
{
    addColumns();
    QTest::newRow("integers and fractions")
        << 6 << "push 3; trace; push -42; trace; push 1.5; trace; push -0.25; trace"
        << "3|-42|1.5|-0.25";
    // Both the literal and the product 0 * -1 are a negative zero in floating point; the text
    // drops the sign.
    QTest::newRow("negative zero") << 6 << "push -0.0; trace; push 0 -1; multiply; trace"
                                   << "0|0";
    // Rounding to 15 digits hides binary noise: 0.1 + 0.7 is 0.7999999999999999 as a double and
    // still traces as 0.8. A whole number of exactly 15 digits is written out in full.
    QTest::newRow("fifteen significant digits")
        << 6 << "push 2 3; divide; trace; push 123456789012345.0; trace; push 0.1 0.7; add2; trace"
        << "0.666666666666667|123456789012345|0.8";
    // The exponent form starts at 1e15, the first number with 16 digits. 9007199254740993 is 2^53
    // + 1, which a double cannot hold, but the rounding to 15 digits hides that too. Positive
    // exponents carry a plus sign.
    QTest::newRow("large magnitudes in exponent form")
        << 6
        << "push 1e15; trace; push 1234567890123456.0; trace; push 9007199254740993.0; trace; "
           "push -1e21; trace"
        << "1e+15|1.23456789012346e+15|9.00719925474099e+15|-1e+21";
    // 0.0001 is the last power of ten written out; 0.00001 turns into 1e-5, with no zero padding
    // in the exponent as C's printf would add.
    QTest::newRow("small magnitudes")
        << 6 << "push 0.0001; trace; push 0.00001; trace; push 1.5e-7; trace; push -1e-300; trace"
        << "0.0001|1e-5|1.5e-7|-1e-300";
    // Division by zero is not an error here but gives NaN or a signed infinity, and a product
    // beyond the range of a double becomes Infinity.
    QTest::newRow("not a number and infinities")
        << 7
        << "push 0 0; divide; trace; push 1 0; divide; trace; push -1 0; divide; trace; "
           "push 1e308 10; multiply; trace"
        << "NaN|Infinity|-Infinity|Infinity";
    // MIN_VALUE is the smallest positive denormal double, not the smallest normal one, so code
    // that flushes denormals to zero would break this row.
    QTest::newRow("limits of Number")
        << 6
        << "push \"Number\"; getvar; push \"MAX_VALUE\"; getmember; trace; push \"Number\"; "
           "getvar; push \"MIN_VALUE\"; getmember; trace"
        << "1.79769313486232e+308|4.94065645841247e-324";
    // The 1e21 has no quotes, so String receives a number and formats it, adding the plus sign
    // that the token lacks.
    QTest::newRow("as text through ToString and String")
        << 6 << "push 0.5; tostring; push \"x\"; add2; trace; " + function("String", {"1e21"})
        << "0.5x|1e+21";
}

void TestScriptValues::numbersAsText()
{
    check();
}

void TestScriptValues::textAsNumbers_data()
{
    addColumns();
    // Replaces the string on top of the stack by its number and traces that, so each push in the
    // rows below yields one line.
    const QString each = QStringLiteral("tonumber; trace; ");
    // A leading blank, a plus sign and a point with digits on only one side are all accepted.
    QTest::newRow("decimal forms") << 6
                                   << "push \"12\"; " + each + "push \" 12\"; " + each +
            "push \"1e3\"; " + each + "push \".5\"; " + each + "push \"-5\"; " + each +
            "push \"+5\"; " + each + "push \"5.\"; " + each
                                   << "12|12|1000|0.5|-5|5|5";
    // A leading 0 means octal only if the remaining digits allow it: "044" is 4 * 8 + 4 = 36, but
    // "08" has an 8 and is read as decimal 8. A hexadecimal prefix without digits is NaN.
    QTest::newRow("hexadecimal and octal") << 6
                                           << "push \"0x1F\"; " + each + "push \"0XfF\"; " + each +
            "push \"044\"; " + each + "push \"-044\"; " + each + "push \"08\"; " + each +
            "push \"0.5\"; " + each + "push \"0x\"; " + each
                                           << "31|255|36|-36|8|0.5|NaN";
    // The whole text must be a number, so trailing letters or an unfinished exponent give NaN, as
    // does empty text. "inf" and "nan" guard against a C-style parser, which would accept both.
    QTest::newRow("not numbers") << 6
                                 << "push \"\"; " + each + "push \"12abc\"; " + each +
            "push \"inf\"; " + each + "push \"nan\"; " + each + "push \"1e\"; " + each +
            "push \"--1\"; " + each
                                 << "NaN|NaN|NaN|NaN|NaN|NaN";
    // Only the full word counts as infinity, with or without a minus sign.
    QTest::newRow("infinity by name")
        << 6 << "push \"Infinity\"; " + each + "push \"-Infinity\"; " + each
        << "Infinity|-Infinity";
    // The rules of the rows above do not apply in SWF 4: "044" stays 44, "0x10" stops after its
    // first 0, and text without a leading number counts as 0 instead of NaN, so "inf" plus 1 is 1.
    QTest::newRow("SWF 4 arithmetic reads decimals only")
        << 4
        << "push \"044\" 0; add; trace; push \"0x10\" 0; add; trace; push \" 7\" 0; add; trace; "
           "push \"\" 1; add; trace; push \"inf\" 1; add; trace"
        << "44|0|7|1|1";
    // In SWF 6 undefined converts to 0, so undefined + 1 is 1.
    QTest::newRow("undefined, null and booleans, SWF 6") << 6
                                                         << "push undefined; " + each +
            "push null; " + each + "push true; " + each + "push undefined 1; add2; trace"
                                                         << "0|0|1|1";
    // From SWF 6 to 7 only undefined changes, to NaN; null still counts as 0.
    QTest::newRow("undefined, SWF 7") << 7 << "push undefined; " + each + "push null 1; add2; trace"
                                      << "NaN|1";
}

void TestScriptValues::textAsNumbers()
{
    check();
}

void TestScriptValues::additionAndObjects_data()
{
    addColumns();
    // The two members disagree on purpose, 5 against "T", so the trace shows which of them an
    // operator asked.
    const QString both = objectWith("o", "5", "\"T\"");
    // valueOf is used even when the other side is text: the result is "5x", not "Tx", whichever
    // side the object is on.
    QTest::newRow("Add2 asks valueOf first") << 6
                                             << both +
            "push \"o\"; getvar; push 1; add2; trace; push \"o\"; getvar; push \"x\"; add2; "
            "trace; push \"x\" \"o\"; getvar; add2; trace"
                                             << "6|5x|x5";
    // Each action fixes its own kind: add wants numbers, stringadd wants text and so asks
    // toString. Only add2 chooses by the operands, joining "3" and "4" to 34 where add gives 7.
    QTest::newRow("Add and StringAdd convert as their kind") << 6
                                                             << both +
            "push \"o\"; getvar; push 1; add; trace; push \"o\"; getvar; push \"x\"; "
            "stringadd; trace; push \"3\" \"4\"; add; trace; push \"3\" \"4\"; add2; trace"
                                                             << "6|Tx|7|34";
    // The inherited valueOf gives no plain value, so add2 goes on to toString and joins text. The
    // numeric add ends in NaN.
    QTest::newRow("an object without its own valueOf gives its text")
        << 6
        << objectWith("t", "", "\"T\"") +
            "push \"t\"; getvar; push 1; add2; trace; push 1 \"t\"; "
            "getvar; add2; trace; push \"t\"; getvar; push 1; add; trace"
        << "T1|1T|NaN";
    // A clip turns into its target path, and an array into its elements with commas, so [1,2] + 1
    // is the text "1,21".
    QTest::newRow("plain objects, arrays and clips")
        << 6
        << "push 0; initobject; push 1; add2; trace; push 2 1 2; initarray; push 1; add2; trace; "
           "push \"clip\"; getvar; push \"!\"; add2; trace"
        << "[object Object]1|1,21|_level0.clip!";
    // valueOf exists here but returns an object, which cannot be added, so toString is asked next.
    // The object is built by hand because objectWith can only return push tokens.
    QTest::newRow("valueOf returning an object falls back to toString")
        << 6
        << "push \"o\" \"valueOf\"; function \"\" { push 0; initobject; return }; "
           "push \"toString\"; function \"\" { push \"S\"; return }; push 2; initobject; setvar; "
           "push \"o\"; getvar; push 1; add2; trace"
        << "S1";
    // Only a string operand turns add2 into joining: true + 1 is 2, while true + "x" is "truex".
    QTest::newRow("booleans and null add as numbers")
        << 6 << "push true 1; add2; trace; push null 1; add2; trace; push true \"x\"; add2; trace"
        << "2|1|truex";
}

void TestScriptValues::additionAndObjects()
{
    check();
}

void TestScriptValues::equality_data()
{
    addColumns();
    const QString eq = QStringLiteral("equals2; trace; ");
    const QString strict = QStringLiteral("strictequals; trace; ");
    // null and undefined equal each other but neither 0 nor empty text, although in SWF 6 both
    // convert to 0. The comparison must therefore settle them before any conversion.
    QTest::newRow("null and undefined") << 6
                                        << "push null undefined; " + eq + "push null 0; " + eq +
            "push undefined 0; " + eq + "push undefined \"\"; " + eq + "push null null; " + strict +
            "push null undefined; " + strict
                                        << "true|false|false|false|true|false";
    // A string against a number is converted first, hexadecimal included. Empty text becomes NaN
    // and not 0, so it does not equal 0. The strict form never converts.
    QTest::newRow("numbers in text") << 6
                                     << "push \"1\" 1; " + eq + "push \"0x10\" 16; " + eq +
            "push \"1.0\" 1; " + eq + "push \"abc\" 0; " + eq + "push \"\" 0; " + eq +
            "push \"1\" 1; " + strict + "push \"a\" \"a\"; " + strict
                                     << "true|true|true|false|false|false|true";
    // dup compares a value with its own copy, so a shortcut that calls identical values equal
    // would fail here in equals2 and strictequals.
    QTest::newRow("not a number") << 6
                                  << "push 0 0; divide; dup; " + eq + "push 0 0; divide; dup; " +
            strict + "push 0 0; divide; push 0 0; divide; equals; trace"
                                  << "false|false|false";
    // The boolean becomes 0 or 1 before comparing, so true equals "1" but not 2.
    QTest::newRow("booleans") << 6
                              << "push true 1; " + eq + "push true \"1\"; " + eq +
            "push false \"0\"; " + eq + "push true 2; " + eq + "push true 1; " + strict
                              << "true|true|true|false|false";
    // Two objects are equal only if they are the same one. Against a plain value the object gives
    // its valueOf, 5, which matches 5 and "5"; true becomes 1 and does not match.
    QTest::newRow("objects by identity, then by value")
        << 6
        << objectWith("o", "5", "") + "push \"o\"; getvar; push \"o\"; getvar; " + eq +
            "push \"o\"; getvar; push 0; "
            "initobject; " +
            eq + "push \"o\"; getvar; push 5; " + eq + "push \"o\"; getvar; push \"5\"; " + eq +
            "push \"o\"; getvar; push 5; " + strict + "push \"o\"; getvar; push true; " + eq
        << "true|false|true|true|false|false";
    // The three spellings, by name, by dotted path and by slash path, lead to the same clip, which
    // equals itself even strictly.
    QTest::newRow("clips by identity") << 6
                                       << "push \"clip\"; getvar; push \"_root.clip\"; getvar; " +
            eq + "push \"clip\"; getvar; push \"/clip\"; getvar; " + strict +
            "push \"clip\"; getvar; push \"clip.inner\"; getvar; " + eq
                                       << "true|true|false";
    // Both words read as 0 in SWF 4, so the numeric equals calls them equal and only stringequals
    // tells them apart. The results are the numbers 1 and 0, not booleans.
    QTest::newRow("SWF 4 equality reads numbers")
        << 4
        << "push \"abc\" \"abd\"; equals; trace; push \"abc\" \"abd\"; stringequals; trace; "
           "push \"2\" 2; equals; trace"
        << "1|0|1";
    // The same action on identical words is false here, because each now reads as NaN, which
    // equals nothing.
    QTest::newRow("numeric equality in later files")
        << 6 << "push \"abc\" \"abc\"; equals; trace; push \"10\" 10; equals; trace"
        << "false|true";
}

void TestScriptValues::equality()
{
    check();
}

void TestScriptValues::comparison_data()
{
    addColumns();
    const QString less = QStringLiteral("less2; trace; ");
    const QString greater = QStringLiteral("greater; trace; ");
    // The order is by character code, so "10" comes before "9", and "a" (97) does not come before
    // "B" (66).
    QTest::newRow("two strings compare as text") << 6
                                                 << "push \"10\" \"9\"; " + less +
            "push \"a\" \"B\"; " + less + "push \"abc\" \"abd\"; " + less + "push \"\" \"a\"; " +
            less + "push \"b\" \"a\"; " + greater << "true|false|true|true|true";
    // One operand that is not a string is enough to switch to numbers: "10" < 9 is false, though
    // the same digits as text would be true.
    QTest::newRow("anything else compares as numbers")
        << 6
        << "push \"10\" 9; " + less + "push 9 \"10\"; " + less + "push null 1; " + less +
            "push true 2; " + less + "push 2 1; " + greater + "push 1 1; " + greater
        << "false|true|true|true|true|false";
    // undefined counts as 0 in SWF 6, so this is 0 < 1. The next row runs the same script in SWF
    // 7.
    QTest::newRow("undefined, SWF 6 and 7") << 6 << "push undefined 1; " + less << "true";
    // less2 and greater have a third result, undefined, when a side is NaN; the older less action
    // answers false.
    QTest::newRow("not a number gives undefined")
        << 7
        << "push undefined 1; " + less + "push \"a\" 1; " + less + "push 1 \"a\"; " + greater +
            "push 0 0; divide; push 1; less; trace"
        << "undefined|undefined|undefined|false";
    // The second comparison tells the members apart: 5 < "10" as numbers is true, while the
    // toString value "9" against "10" would be compared as text and give false.
    QTest::newRow("objects through valueOf") << 6
                                             << objectWith("o", "5", "\"9\"") +
            "push \"o\"; getvar; push 6; " + less + "push \"o\"; getvar; push \"10\"; " + less
                                             << "true|true";
    // The string actions order by text as less2 does for two strings, while less compares numbers.
    // Equal strings are not less than each other.
    QTest::newRow("the string actions compare text")
        << 6
        << "push \"10\" \"9\"; stringless; trace; push \"b\" \"a\"; stringgreater; trace; "
           "push 10 9; less; trace; push \"a\" \"a\"; stringless; trace"
        << "true|true|false|false";
    // The operands are those of the row above; only the form of the result differs, 1 and 0 in
    // place of true and false.
    QTest::newRow("SWF 4 comparisons give numbers")
        << 4 << "push \"10\" \"9\"; stringless; trace; push 10 9; less; trace"
        << "1|0";
}

void TestScriptValues::comparison()
{
    check();
}

void TestScriptValues::integersAndBits_data()
{
    addColumns();
    const QString toInt = QStringLiteral("tointeger; trace; ");
    // The fraction is cut towards zero, so -3.7 gives -3 and -0.5 gives 0 without a sign. Text
    // that is no number gives 0, not NaN.
    QTest::newRow("ToInteger truncates") << 6
                                         << "push 3.7; " + toInt + "push -3.7; " + toInt +
            "push \"12.9\"; " + toInt + "push \"x\"; " + toInt + "push -0.5; " + toInt
                                         << "3|-3|12|0|0";
    // Numbers are reduced modulo 2^32 and then read as signed, so 2^32 + 1 becomes 1 and 2^31
    // becomes -2147483648. 1e20 needs a real modulo, since a direct cast to an integer would
    // overflow. Only the unsigned shift gives an unsigned result, turning -1 into 4294967295.
    QTest::newRow("bit operations wrap into 32 bits")
        << 6
        << "push 4294967297.0 0; bitor; trace; push 2147483648.0 0; bitor; trace; push 1e20 0; "
           "bitor; trace; push -1 0; biturshift; trace; push -4294967297.0 0; bitor; trace"
        << "1|-2147483648|1661992960|4294967295|-1";
    // Only the low five bits of the count matter: 32 shifts by 0, 33 by 1 and -1 by 31. C++ leaves
    // such shifts undefined, so the count must be masked first. The signed shift keeps the sign,
    // -5 >> 1 = -3, and the unsigned one fills with zeros.
    QTest::newRow("shift counts take five bits")
        << 6
        << "push 1 31; bitlshift; trace; push 1 32; bitlshift; trace; push -5 1; bitrshift; "
           "trace; push -8 33; biturshift; trace; push 1 -1; bitlshift; trace"
        << "-2147483648|1|-3|2147483644|-2147483648";
    // NaN and infinity have no integer value and must be caught before the conversion. Text goes
    // through the usual number rules, so "0xff" & 15 is 15 and "abc" ^ 1 is 1.
    QTest::newRow("not a number and infinity give 0")
        << 6
        << "push 0 0; divide; push 5; bitor; trace; push 1 0; divide; push 5; bitor; trace; "
           "push \"0xff\" 15; bitand; trace; push \"abc\" 1; bitxor; trace"
        << "5|5|15|1";
    // The result behaves like C's fmod: -7 % 3 is -1, 7 % -3 is 1, and fractions are kept. A zero
    // divisor or an infinite dividend gives NaN, while an infinite divisor leaves the dividend as
    // it is.
    QTest::newRow("modulo keeps the dividend's sign")
        << 6
        << "push -7 3; modulo; trace; push 7 -3; modulo; trace; push 5.5 2; modulo; trace; "
           "push 0 5; modulo; trace; push 7 0; modulo; trace; push 1 0; divide; push 2; modulo; "
           "trace; push 2; push 1 0; divide; modulo; trace"
        << "-1|1|1.5|0|NaN|NaN|2";
}

void TestScriptValues::integersAndBits()
{
    check();
}

void TestScriptValues::stringMethods_data()
{
    addColumns();
    const QString hello = QStringLiteral("\"hello\"");
    // Ends are clamped to 0..5 and swapped if reversed, so (3, 1) reads from 1 to 3 and gives
    // "el". A negative start is simply 0, and text that is no number also counts as 0.
    QTest::newRow("substring orders and clamps its ends")
        << 6
        << method(hello, "substring", {"3", "1"}) + method(hello, "substring", {"-2"}) +
            method(hello, "substring", {"2"}) + method(hello, "substring", {"1", "99"}) +
            method(hello, "substring", {"\"x\"", "2"})
        << "el|hello|llo|ello|he";
    // The second argument is a length, not an end: (-3, 2) starts at 5 - 3 = 2 and takes "ll". A
    // length of zero or below, or a start past the end, gives empty text.
    QTest::newRow("substr counts from the end for a negative start")
        << 6
        << method(hello, "substr", {"-3", "2"}) + method(hello, "substr", {"1"}) +
            method(hello, "substr", {"1", "-1"}) + method(hello, "substr", {"1", "0"}) +
            method(hello, "substr", {"9"})
        << "ll|ello|||";
    // Both ends may count from the back, so (1, -1) runs from 1 to 4. Unlike substring, reversed
    // ends are not swapped and give empty text.
    QTest::newRow("slice") << 6
                           << method(hello, "slice", {"-3"}) + method(hello, "slice", {"1", "-1"}) +
            method(hello, "slice", {"3", "1"}) + method(hello, "slice")
                           << "llo|ell||hello";
    // The second argument is where the search begins; a negative one begins at 0. lastIndexOf
    // searches backwards from it, so from 2 it finds the first "l" and not the one at 3. Empty
    // text is found at 0.
    QTest::newRow("indexOf and lastIndexOf") << 6
                                             << method(hello, "indexOf", {"\"l\""}) +
            method(hello, "indexOf", {"\"l\"", "3"}) + method(hello, "indexOf", {"\"l\"", "-1"}) +
            method(hello, "indexOf", {"\"z\""}) + method(hello, "indexOf", {"\"\""}) +
            method(hello, "lastIndexOf", {"\"l\""}) + method(hello, "lastIndexOf", {"\"l\"", "2"})
                                             << "2|3|2|-1|0|3|2";
    // The index is truncated, so 1.9 reads character 1, and a missing index is 0. Outside the text
    // charAt gives empty text but charCodeAt gives NaN.
    QTest::newRow("characters by index") << 6
                                         << method(hello, "charAt", {"1"}) +
            method(hello, "charAt", {"1.9"}) + method(hello, "charAt", {"9"}) +
            method(hello, "charAt") + method(hello, "charCodeAt", {"0"}) +
            method(hello, "charCodeAt", {"9"}) + method(hello, "charCodeAt", {"-1"})
                                         << "e|e||h|104|NaN|NaN";
    // In SWF 7 undefined and "x" both convert to NaN, which must still end up as index 0.
    QTest::newRow("a missing index is 0, SWF 7")
        << 7 << method(hello, "charAt") + method(hello, "charCodeAt", {"\"x\""}) << "h|104";
    // Joins the array kept in register 1 with the same bar that separates trace lines, so its
    // elements read like separate lines in the expected text.
    const QString joined = QStringLiteral("push \"|\" 1 r:1 \"join\"; callmethod; trace; ");
    // An empty field between two commas is kept, an empty separator splits into characters, and
    // the limit cuts the list. Without a separator the whole text is one element, and empty text
    // also gives one element, so both lengths are 1; a limit of 0 gives none.
    QTest::newRow("split with limits and empty separators")
        << 6
        << "push \",\" 1 \"a,b,,c\" \"split\"; callmethod; store 1; pop; " + joined +
            "push 2 \",\" 2 \"a,b,,c\" \"split\"; callmethod; store 1; pop; " + joined +
            "push \"\" 1 \"abc\" \"split\"; callmethod; store 1; pop; " + joined +
            "push 2 \"\" 2 \"abc\" \"split\"; callmethod; store 1; pop; " + joined +
            "push 0 \"abc\" \"split\"; callmethod; push \"length\"; getmember; trace; "
            "push \",\" 1 \"\" \"split\"; callmethod; push \"length\"; getmember; trace; "
            "push 0 \",\" 2 \"a,b\" \"split\"; callmethod; push \"length\"; getmember; trace"
        << "a|b||c|a|b|a|b|c|a|b|1|1|0";
    // The length counts characters: the accented letter takes two bytes in UTF-8, yet the word has
    // length 5.
    QTest::newRow("case and length")
        << 6
        << method("\"Hello\"", "toUpperCase") + method("\"Hello\"", "toLowerCase") +
            "push \"h\u00e9llo\"; push \"length\"; getmember; trace"
        << "HELLO|hello|5";
    // "12.5" has four characters. The String object answers length and charAt as the plain text
    // would.
    QTest::newRow("methods on numbers and text objects")
        << 6
        << "push 12.5; tostring; push \"length\"; getmember; trace; push \"abc\" 1 \"String\"; "
           "new; store 1; pop; push r:1; push \"length\"; getmember; trace; "
           "push 1 1 r:1 \"charAt\"; callmethod; trace"
        << "4|3|b";
}

void TestScriptValues::stringMethods()
{
    check();
}

void TestScriptValues::stringActions_data()
{
    addColumns();
    // The operands are text, start and count. A start of 0 is treated as 1, a count past the end
    // is cut to what is left, and a start past the end gives empty text.
    QTest::newRow("StringExtract counts from 1, SWF 4")
        << 4
        << "push \"hello\" 0 2; stringextract; trace; push \"hello\" 4 10; stringextract; trace; "
           "push \"hello\" 9 1; stringextract; trace; push \"hello\" 2 0; stringextract; trace"
        << "he|lo||";
    // The start counts from 1 here as well: 3 characters from position 2 of "hello" are "ell".
    QTest::newRow("StringLength and the multibyte actions, SWF 5")
        << 5
        << "push \"abc\"; stringlength; trace; push \"abc\"; mbstringlength; trace; "
           "push \"hello\" 2 3; mbstringextract; trace; push \"A\"; mbchartoascii; trace; "
           "push 66; mbasciitochar; trace"
        << "3|3|ell|65|B";
    // Positions and codes go by character, not by byte: 233 is the Unicode code of the accented
    // letter, in both directions.
    QTest::newRow("multibyte text, SWF 6")
        << 6
        << "push \"h\u00e9llo\"; mbstringlength; trace; push \"h\u00e9llo\" 2 2; "
           "mbstringextract; trace; push \"\u00e9\"; mbchartoascii; trace; push 233; "
           "mbasciitochar; push \"\u00e9\"; stringequals; trace"
        << "5|\u00e9l|233|true";
    // In SWF 6 undefined turns into empty text on each of these routes, so its lengths are 0 and
    // the line for String is empty.
    QTest::newRow("undefined as text by version, SWF 6")
        << 6
        << "push undefined \"x\"; stringadd; trace; push undefined; tostring; push \"length\"; "
           "getmember; trace; " +
            function("String", {"undefined"}) + "push undefined; stringlength; trace"
        << "x|0||0";
    // In SWF 7 the same routes give the word itself, whose length is 9.
    QTest::newRow("undefined as text by version, SWF 7")
        << 7
        << "push undefined \"x\"; stringadd; trace; push undefined; tostring; trace; " +
            function("String", {"undefined"}) + "push undefined; stringlength; trace"
        << "undefinedx|undefined|undefined|9";
}

void TestScriptValues::stringActions()
{
    check();
}

void TestScriptValues::globalConversions_data()
{
    addColumns();
    // Reads as far as the digits go: "12abc" is 12 and "1e3" is 1, since exponents are not
    // understood. A number is turned into text first, so 3.9 stops at its point. No digit at all
    // gives NaN.
    QTest::newRow("parseInt") << 6
                              << function("parseInt", {"\"12abc\""}) +
            function("parseInt", {"\"  42\""}) + function("parseInt", {"\"-12\""}) +
            function("parseInt", {"\"abc\""}) + function("parseInt", {"\"\""}) +
            function("parseInt", {"3.9"}) + function("parseInt", {"\"1e3\""})
                              << "12|42|-12|NaN|NaN|3|1";
    // The hexadecimal prefix works with or without base 16, also after a minus sign. Bases outside
    // 2 to 36 give NaN.
    QTest::newRow("parseInt with a base")
        << 6
        << function("parseInt", {"\"0x1A\""}) + function("parseInt", {"\"-0x1A\""}) +
            function("parseInt", {"\"1A\"", "16"}) + function("parseInt", {"\"0x1A\"", "16"}) +
            function("parseInt", {"\"11\"", "2"}) + function("parseInt", {"\"z\"", "36"}) +
            function("parseInt", {"\"12\"", "1"}) + function("parseInt", {"\"12\"", "37"})
        << "26|-26|26|26|3|35|NaN|NaN";
    // "077" is 7 * 8 + 7 = 63 unless a base is given. "08" is already octal when the 8 is met, so
    // reading stops and gives 0, whereas ToNumber reads the same text as 8.
    QTest::newRow("parseInt reads a leading 0 as octal") << 6
                                                         << function("parseInt", {"\"077\""}) +
            function("parseInt", {"\"077\"", "10"}) + function("parseInt", {"\"08\""}) +
            function("parseInt", {"\"-010\""}) << "63|77|0|-8";
    // The 21 digits do not fit a 64-bit integer, so the value has to build up as a double.
    QTest::newRow("parseInt of many digits")
        << 6 << function("parseInt", {"\"123456789012345678901\""}) << "1.23456789012346e+20";
    // Takes the longest start that is a decimal number: "1e" gives 1, and "0x10" gives 0 because
    // hexadecimal is not known here. "Infinity" is accepted but "inf" is not, and too large an
    // exponent becomes Infinity.
    QTest::newRow("parseFloat") << 6
                                << function("parseFloat", {"\"3.5abc\""}) +
            function("parseFloat", {"\".5\""}) + function("parseFloat", {"\"-.5e1x\""}) +
            function("parseFloat", {"\"abc\""}) + function("parseFloat", {"\"1e\""}) +
            function("parseFloat", {"\"  7\""}) + function("parseFloat", {"\"0x10\""}) +
            function("parseFloat", {"\"Infinity\""}) + function("parseFloat", {"\"inf\""}) +
            function("parseFloat", {"\"1e400\""})
                                << "3.5|0.5|-5|NaN|1|7|0|Infinity|NaN|Infinity";
    // The argument goes through the normal number conversion first, so in SWF 6 undefined is 0 and
    // not NaN. "1e400" overflows to infinity and is not finite.
    QTest::newRow("isNaN and isFinite, SWF 6") << 6
                                               << function("isNaN", {"\"abc\""}) +
            function("isNaN", {"\"12\""}) + function("isNaN", {"undefined"}) +
            function("isFinite", {"\"1e400\""}) + function("isFinite", {"null"}) +
            function("isFinite", {"\"x\""}) << "true|false|false|false|true|false";
    QTest::newRow("isNaN of undefined, SWF 7") << 7 << function("isNaN", {"undefined"}) << "true";
    // A call without arguments differs from one with undefined only in principle for Number here,
    // as both give 0. Text becomes a boolean by way of its number in SWF 6, so "abc" is false and
    // "1" is true.
    QTest::newRow("Number, String and Boolean, SWF 6") << 6
                                                       << function("Number", {"\"12\""}) +
            function("Number", {"\"\""}) + function("Number", {"true"}) +
            function("Number", {"undefined"}) + function("Number") + function("String", {"12"}) +
            function("String", {"null"}) + function("String") + function("Boolean", {"\"abc\""}) +
            function("Boolean", {"\"1\""}) + function("Boolean", {"0"}) +
            function("Boolean") << "12|NaN|1|0|0|12|null||false|true|false|false";
    // From SWF 7 text is true whenever it is not empty, even "0". NaN is false and an object is
    // true, even one without members.
    QTest::newRow("Number and Boolean, SWF 7")
        << 7
        << function("Number", {"undefined"}) + function("Boolean", {"\"abc\""}) +
            function("Boolean", {"\"0\""}) + function("Boolean", {"\"\""}) +
            "push 0 0; divide; push 1 \"Boolean\"; callfunction; trace; push 0; initobject; "
            "push 1 \"Boolean\"; callfunction; trace"
        << "NaN|true|true|false|false|true";
}

void TestScriptValues::globalConversions()
{
    check();
}

void TestScriptValues::typeOfEveryKind_data()
{
    addColumns();
    const QString t = QStringLiteral("typeof; trace; ");
    // Arrays and String objects are plain "object", while a constructor such as String and a
    // clip's built-in method are "function". Math is an object and not a function.
    QTest::newRow("every kind")
        << 6
        << "push undefined; " + t + "push null; " + t + "push true; " + t + "push 1; " + t +
            "push \"s\"; " + t + "push 0; initobject; " + t + "push 0; initarray; " + t +
            "function \"\" {}; " + t + "push \"clip\"; getvar; " + t + "push \"Math\"; getvar; " +
            t + "push \"String\"; getvar; " + t + "push \"a\" 1 \"String\"; new; " + t +
            "push \"clip\"; getvar; push \"getDepth\"; getmember; " + t
        << "undefined|null|boolean|number|string|object|object|function|movieclip|object|"
           "function|object|function";
    // The movie starts with only the clip, so the script makes the field itself: read from the
    // top, the arguments are the name, depth 1, position 0 0, width 100 and height 20. The call's
    // result is popped so that it does not stay on the stack.
    QTest::newRow("a text field is an object")
        << 6
        << "push 20 100 0 0 1 \"field\" 6 \"_root\"; getvar; push \"createTextField\"; "
           "callmethod; pop; push \"field\"; getvar; " +
            t + "push \"clip\"; getvar; " + t
        << "object|movieclip";
    QTest::newRow("a missing variable") << 7 << "push \"nothing\"; getvar; " + t << "undefined";
}

void TestScriptValues::typeOfEveryKind()
{
    check();
}

void TestScriptValues::enumerationAndDelete_data()
{
    addColumns();
    // initarray takes the first element from the top, so the array is x, y, z. Its length is not
    // among the names.
    QTest::newRow("an array's indices, highest first")
        << 6 << "push \"a\" \"z\" \"y\" \"x\" 3; initarray; setvar; " + enumerateTrace("a")
        << "2|1|0";
    // The constructor sets "own" on the new object and the prototype holds "shared"; the
    // prototype's name comes first. Only the two names set by the script may show.
    QTest::newRow("inherited members count, hidden ones do not")
        << 6
        << "function \"C\" { push \"this\"; getvar; push \"own\" 1; setmember }; "
           "push \"C\"; getvar; push \"prototype\"; getmember; push \"shared\" 2; setmember; "
           "push \"o\" 0 \"C\"; new; setvar; " +
            enumerateTrace("o")
        << "shared|own";
    // The child placed in the clip comes before the variable the script adds to it.
    QTest::newRow("a clip's named children and its variables")
        << 6
        << "push \"clip.v\" 1; setvar; push \"c\" \"clip\"; getvar; setvar; " + enumerateTrace("c")
        << "inner|v";
    // The call receives the object, the name "b", 1 as the flags to set and 0 as the flags to
    // clear. Flag 1 keeps a member out of the enumeration.
    QTest::newRow("members hidden by ASSetPropFlags")
        << 6
        << "push \"o\" \"a\" 1 \"b\" 2 \"c\" 3 3; initobject; setvar; push 0 1 \"b\" \"o\"; "
           "getvar; push 4 \"ASSetPropFlags\"; callfunction; pop; " +
            enumerateTrace("o")
        << "c|a";
    // delete answers true only if it removed something. An inherited member stays readable as 2,
    // Math.PI is protected, and a missing member gives false.
    QTest::newRow("delete of own, inherited and fixed members")
        << 6
        << "function \"C\" {}; push \"C\"; getvar; push \"prototype\"; getmember; "
           "push \"shared\" 2; setmember; push \"o\" 0 \"C\"; new; setvar; "
           "push \"o\"; getvar; push \"shared\"; delete; trace; push \"o.shared\"; getvar; trace; "
           "push \"Math\"; getvar; push \"PI\"; delete; trace; push \"o\"; getvar; "
           "push \"missing\"; delete; trace"
        << "false|2|false|false";
    // Deleting leaves a hole: the elements after it do not move and the length stays 3. In SWF 6
    // the hole shows as empty text.
    QTest::newRow("delete of array elements")
        << 6
        << "push \"a\" 3 2 1 3; initarray; setvar; push \"a\"; getvar; push \"1\"; delete; "
           "trace; push \"a\"; getvar; trace; push \"a\"; getvar; push \"length\"; getmember; trace"
        << "true|1,,3|3";
    // delete2 takes only a name, without an object. Deleting the same variable again gives false,
    // as it is gone.
    QTest::newRow("delete of variables")
        << 6
        << "push \"v\" 1; setvar; push \"v\"; delete2; trace; push \"v\"; getvar; typeof; trace; "
           "push \"v\"; delete2; trace"
        << "true|undefined|false";
}

void TestScriptValues::enumerationAndDelete()
{
    check();
}

void TestScriptValues::namesByVersion_data()
{
    addColumns();
    // Each of the five traces uses a name in another case than its definition: a member, a
    // built-in method, a function with its parameter, a built-in object with its constant, and a
    // clip.
    const QString script = QStringLiteral(
        "push \"o\" \"Key\" 1 1; initobject; setvar; push \"o\"; getvar; push \"KEY\"; "
        "getmember; trace; push \"Hello\" \"TOUPPERCASE\"; getmember; typeof; trace; "
        "function \"f\" \"Arg\" { push \"arg\"; getvar; return }; push 5 1 \"F\"; callfunction; "
        "trace; push \"math\"; getvar; push \"pi\"; getmember; trace; "
        "push \"CLIP\"; getvar; typeof; trace");
    QTest::newRow("SWF 6 ignores case") << 6 << script << "1|function|5|3.14159265358979|movieclip";
    // No lookup finds its name now. The call of "F" also gives undefined, as only "f" is defined.
    QTest::newRow("SWF 7 keeps case")
        << 7 << script << "undefined|undefined|undefined|undefined|undefined";
    // Enough members that the object is looked up through an index.
    const QString many = QStringLiteral(
        "push \"o\" 0; initobject; setvar; push \"i\" 0; setvar; top: push \"i\"; getvar; "
        "push 20; less2; not; if out; push \"o\"; getvar; push \"p\" \"i\"; getvar; add2; "
        "push \"i\"; getvar; setmember; push \"i\" \"i\"; getvar; increment; setvar; jump top; "
        "out: push \"o\"; getvar; push \"P7\"; getmember; trace; push \"o\"; getvar; "
        "push \"p3\"; delete; trace; push \"o\"; getvar; push \"p4\"; getmember; trace; "
        "push \"o\"; getvar; push \"p3\"; getmember; trace; push \"o\"; getvar; "
        "push \"P19\" \"x\"; setmember; push \"o\"; getvar; push \"p19\"; getmember; trace; "
        "push \"o\"; getvar; push \"P19\"; getmember; trace");
    // Built-in properties are set and read whatever their case. A name that merely resembles one,
    // "_xx", is undefined and does not fall back to _x.
    QTest::newRow("clip properties in any case")
        << 6
        << "push \"clip\"; getvar; push \"_X\" 12; setmember; push \"clip\"; getvar; "
           "push \"_x\"; getmember; trace; push \"clip\"; getvar; push \"_ROTATION\"; "
           "getmember; trace; push \"clip\"; getvar; push \"_xx\"; getmember; trace; "
           "push \"clip\"; getvar; push \"_FramesLoaded\"; getmember; trace"
        << "12|0|undefined|1";
    // The loop fills p0 to p19 with 0 to 19. After p3 is deleted, p4 must still give 4, so the
    // index has to stay right after a removal. Writing "P19" overwrites p19 here, hence x twice.
    QTest::newRow("many members, SWF 6") << 6 << many << "7|true|4|undefined|x|x";
    // With case kept, "P7" is not found and "P19" becomes a new member beside p19, which keeps its
    // 19.
    QTest::newRow("many members, SWF 7") << 7 << many << "undefined|true|4|undefined|19|x";
}

void TestScriptValues::namesByVersion()
{
    check();
}

void TestScriptValues::arraysAsText_data()
{
    addColumns();
    // The pushes build [[1,2],[3,[4]]] from the inside out. join uses its separator only between
    // the outer elements; the inner arrays turn into text with commas.
    QTest::newRow("nested arrays")
        << 6
        << "push 4 1; initarray; push 3 2; initarray; push 2 1 2; initarray; push 2; initarray; "
           "store 1; trace; push \"-\" 1 r:1 \"join\"; callmethod; trace"
        << "1,2,3,4|1,2-3,4";
    // A new array of length 3 has only holes, which are empty in SWF 6, leaving two commas. null
    // keeps its name in both versions.
    QTest::newRow("holes and null, SWF 6")
        << 6 << "push 3 1 \"Array\"; new; trace; push 1 null undefined 3; initarray; trace"
        << ",,|,null,1";
    // Holes and undefined elements are both written out as the word from SWF 7 on.
    QTest::newRow("holes and null, SWF 7")
        << 7 << "push 3 1 \"Array\"; new; trace; push 1 null undefined 3; initarray; trace"
        << "undefined,undefined,undefined|undefined,null,1";
    // The object element gives its toString. An empty separator is used as it is, while a missing
    // or undefined one means a comma.
    QTest::newRow("separators and elements with their own text") << 6
                                                                 << objectWith("o", "", "\"T\"") +
            "push \"o\"; getvar; push 2 1 3; initarray; store 1; pop; push \"\" 1 r:1 \"join\"; "
            "callmethod; trace; push 0 r:1 \"join\"; callmethod; trace; "
            "push undefined 1 r:1 \"join\"; callmethod; trace"
                                                                 << "12T|1,2,T|1,2,T";
}

void TestScriptValues::arraysAsText()
{
    check();
}

void TestScriptValues::numberInOtherBases_data()
{
    addColumns();
    // In another base the fraction is dropped, so 3.7 in base 2 is 11, while base 10 by default
    // keeps 2.5. The minus sign stands before the digits of the absolute value. In base 36, 255 is
    // 7 * 36 + 3, written 73.
    QTest::newRow("radix") << 6
                           << method("255", "toString", {"16"}) +
            method("-255", "toString", {"2"}) + method("255", "toString", {"36"}) +
            method("3.7", "toString", {"2"}) + method("255", "toString", {"10"}) +
            method("255", "toString") + method("2.5", "toString")
                           << "ff|-11111111|73|11|255|255|2.5";
    // NaN and Infinity keep their names in any base. The other two are beyond 32 bits: 2^32 needs
    // nine hexadecimal digits, and 1e30 shows the exact value of its double, which even 64 bits
    // could not hold.
    QTest::newRow("out of the integers")
        << 6
        << "push 16 1 0 0; divide; push \"toString\"; callmethod; trace; push 16 1 1 0; divide; "
           "push \"toString\"; callmethod; trace; " +
            method("1e30", "toString", {"16"}) + method("4294967296.0", "toString", {"16"})
        << "NaN|Infinity|c9f2c9cd04675000000000000|100000000";
}

void TestScriptValues::numberInOtherBases()
{
    check();
}

void TestScriptValues::mathEdges_data()
{
    addColumns();
    // Like the method helper, but Math must first be looked up by name, which a single push token
    // cannot do.
    auto call = [](const char *name, const QStringList &args) {
        return QStringLiteral("push %1 \"Math\"; getvar; push \"%2\"; callmethod; trace; ")
            .arg(argumentTokens(args), QLatin1String(name));
    };
    // Halves go up, towards positive infinity: 2.5 gives 3 but -2.5 gives -2, unlike C's round,
    // which gives -3. Results of negative zero trace as 0.
    QTest::newRow("rounding") << 6
                              << call("round", {"2.5"}) + call("round", {"-2.5"}) +
            call("round", {"-0.5"}) + call("floor", {"-0.5"}) + call("ceil", {"-0.5"}) +
            call("round", {"\"x\""})
                              << "3|-2|0|-1|0|NaN";
    // NaN wins whichever side it is on. A plain comparison would fail one of the two orders, since
    // comparing with NaN is false.
    QTest::newRow("min and max with NaN") << 6
                                          << call("min", {"1", "\"x\""}) +
            call("max", {"\"x\"", "1"}) + call("min", {"-0.0", "0"}) + call("max", {"2", "3"})
                                          << "NaN|NaN|0|3";
    // 710 is just past the largest exponent a double can take, about 709.78. The square root of 2
    // shows only 14 digits, because the fifteenth is a 0 after rounding and is dropped.
    QTest::newRow("edges") << 6
                           << call("sqrt", {"-1"}) + call("abs", {"-inf"}) + call("log", {"0"}) +
            call("exp", {"710"}) + call("pow", {"2", "0.5"}) + call("atan2", {"1", "1"})
                           << "NaN|Infinity|-Infinity|Infinity|1.4142135623731|0.785398163397448";
}

void TestScriptValues::mathEdges()
{
    check();
}

void TestScriptValues::longPushRecordsReadEachTime()
{
    // More values than the block keeps read: the record is read again on each pass.
    const QString many = QStringLiteral("undefined ").repeated(300);
    // The variable's name comes after the 300 values in the same push, so getvar finds it only if
    // the record was read to its end. The loop runs while n is below 3, giving three passes over
    // one record; the 300 values are never popped, so the stack grows with each pass.
    const QString script =
        QStringLiteral("push \"n\" 0; setvar; top: push %1 \"n\"; getvar; trace; push \"n\" "
                       "\"n\"; getvar; increment; setvar; push \"n\"; getvar; push 3; less2; "
                       "if top")
            .arg(many);
    QCOMPARE(traceOf(7, script).join(QLatin1Char('|')), QStringLiteral("0|1|2"));
}

// Makes a main without a GUI application, so the tests need no display. The generated include
// after it is required because a class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestScriptValues)
#include "tst_script_values.moc"
