/*
 * Builds small SWF movies in memory and checks how their text fields scroll, select, edit,
 * restrict, bind and format text. A test describes its field in a Field, turns it and an assembled
 * script into movie bytes, then takes one of three ways: a bare MovieTimeline whose trace output
 * is compared, a RenderHarness whose image is sampled, or a MoviePlayer that receives mouse, wheel
 * and key events. The pixel and index checks share one geometry: text starts 2 px inside the box,
 * at (12, 12) for the default field, with 30 px per character and 25 px per line. The player
 * helpers need a movie opened first in the same test.
 */
#include "ActionAssembler.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"
#include "WindowPictures.h"

#include "movie/MoviePlayer.h"
#include "movie/SwfReader.h"
#include "movie/render/EditTextBinding.h"
#include "movie/render/RenderScene.h"
#include "platform/TimeSource.h"

#include <QtTest>

using namespace RenderFixtures;

namespace {

// Tests that read the colour back depend on this value: 200 * 65536 = 13107200 as a script number,
// #C80000 in htmlText.
const QColor red(200, 0, 0);

// The defaults give an editable, selectable field with no text. Its 180 px width less a 2 px
// gutter on both sides leaves 176 px for a line, the number behind the hscroll and alignment
// expectations.
struct Field
{
    QRect bounds = pxRect(10, 10, 180, 79); // three lines of 25 px and the gutters
    QString variable;
    QString text;
    bool readOnly = false;
    bool noSelect = false;
    bool multiline = true;
    bool wordWrap = false;
    bool html = false;
};

// A DefineEditText in font 1: 'X' a square glyph 20 px high on a 25 px line, ' ' blank, both
// 30 px apart; red.
void defineField(SwfWriter &swf, quint16 id, const Field &field)
{
    SwfBitWriter w;
    w.writeU16(id);
    w.writeRect(field.bounds);
    // The flags announce which optional values follow. A flag set here without its value, or a
    // value without its flag, would shift everything after it in the record.
    quint8 first = 0x80 | 0x04 | 0x01; // text, colour, font
    if (field.wordWrap)
        first |= 0x40;
    if (field.multiline)
        first |= 0x20;
    if (field.readOnly)
        first |= 0x08;
    quint8 second = 0x01; // outlines
    if (field.noSelect)
        second |= 0x10;
    if (field.html)
        second |= 0x02;
    w.writeU8(first);
    w.writeU8(second);
    // From here the order is fixed by the tag's format: font id, height, colour, variable name,
    // initial text. The id must match the font that textStage() defines.
    w.writeU16(1);
    w.writeU16(20 * px);
    w.writeRgba(red);
    w.writeString(field.variable);
    w.writeString(field.text);
    swf.addTag(37, w.data());
}

// A stage with font 1 but no field yet. At a size of 20 px on a 1024-unit em, the advance of 1536
// gives 30 px, and 1024 + 256 gives the 25 px line; changing either moves nearly every sampled
// pixel below.
SwfBuilder textStage(int version = 7)
{
    SwfBuilder b = stage(version);
    defineFont(b, 1, 2, {squareGlyph(), SwfWriter::Shape()}, {'X', ' '}, {1536, 1536}, 1024, 256);
    return b;
}

// A movie of one field named "t" at depth 1, then `script` on its only frame.
QByteArray fieldMovie(const Field &field, const QString &script = {})
{
    SwfBuilder b = textStage();
    defineField(b, 2, field);
    // Depth 1 is what playerField() looks up and the name "t" is what the script helpers fetch, so
    // both have to stay as they are.
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("t"));
    if (!script.isEmpty())
        b.doAction(ActionAssembler::assemble(script));
    b.showFrame();
    return b.bytes();
}

// Scripts on field "t".
QString get(const QString &member)
{
    // Traces one member as one line of output, so several of these in a row give the '|'-joined
    // lists that traced() returns.
    return QStringLiteral("push \"t\"; getvar; push \"%1\"; getmember; trace;").arg(member);
}
// The value goes into the script as it stands: a number or true is written bare, while a string
// needs its own escaped quotes, as in set("text", "\"X\"").
QString set(const QString &member, const QString &value)
{
    return QStringLiteral("push \"t\"; getvar; push \"%1\" %2; setmember;").arg(member, value);
}
// Arguments are pushed last one first, because callmethod takes the first from the top of the
// stack; `count` must equal how many `args` holds. The result stays on the stack, so callers add a
// pop or a trace.
QString call(const QString &method, const QString &args, int count)
{
    return QStringLiteral("push %1 %2 \"t\"; getvar; push \"%3\"; callmethod;")
        .arg(args)
        .arg(count)
        .arg(method);
}

// Selection.setFocus("t").
QString focus()
{
    return QStringLiteral(
        "push \"t\" 1; push \"Selection\"; getvar; push \"setFocus\"; callmethod; pop;");
}

// Lines of X: "X", "XX", ... so that each line tells which it is by its squares.
QString countedLines(int lines)
{
    // Joined, not terminated: seven lines have six returns, and there is no empty eighth line to
    // upset the scroll limits.
    QStringList all;
    for (int n = 1; n <= lines; ++n)
        all.append(QString(n, QLatin1Char('X')));
    return all.join(QLatin1Char('\r'));
}

// The squares the field at (left, top) shows on its nth line (from 0).
int squaresOnLine(const QImage &image, int line, int left = 10, int top = 10,
                  const QColor &color = red)
{
    int count = 0;
    // Samples the middle of each character's square: 2 px of gutter plus half of 20 px is the
    // offset of 12 in both directions. The count ends at the first miss, so a blank hides any
    // squares after it. In a 200 px image with left at 10 the last sample is x = 172, which caps
    // the count at 6.
    for (int x = left + 12; x < image.width(); x += 30) {
        if (!near(image.pixelColor(x, top + 12 + 25 * line), color, 40))
            break;
        ++count;
    }
    return count;
}

// Gives null when the bytes do not read as a movie.
std::shared_ptr<CharacterLibrary> libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    return movie
        ? std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)))
        : nullptr;
}

// Runs the movie's first frame and joins what it traced. Nothing ticks the timeline here, so the
// output comes from scripts that run while it is being constructed. `lines` is declared before the
// timeline because the callback holds a reference to it.
QString traced(const QByteArray &swf)
{
    QStringList lines;
    MovieTimeline timeline(libraryOf(swf), [&](const QString &l) { lines.append(l); });
    return lines.join(QLatin1Char('|'));
}

// Looks at the root's own variables without regard to case. A missing variables object and a
// missing name both give a default ScriptValue, so callers can ask for a number or string without
// a check.
ScriptValue rootVariable(const MovieTimeline &timeline, const QString &name)
{
    const ObjectPtr &variables = timeline.root().variables;
    const ScriptValue *value = variables ? variables->own(name, Qt::CaseInsensitive) : nullptr;
    return value ? *value : ScriptValue();
}

} // namespace

// QtTest runs the private slots; a slot ending in _data supplies the rows for its namesake. init()
// and cleanup() surround every row, so no player, file or clock time carries over between rows.
class TestScriptTextField : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scrollMembers_data();
    void scrollMembers();
    void scrolledFieldsShowTheirLines();
    void onScrollerHearsEveryScroll();
    void typingKeepsTheCaretInView();
    void theWheelScrollsTheFieldUnderThePointer();
    void draggingSelectsAndShowsTheSelection();
    void keysSelect_data();
    void keysSelect();
    void doubleClickSelectsAWord();
    void scriptsEditTheSelection();
    void restrictLimitsTyping_data();
    void restrictLimitsTyping();
    void removeTextFieldTakesOnlyScriptFields();
    void boundObjectsShowTheirOwnText_data();
    void boundObjectsShowTheirOwnText();
    void autoSizeFitsTheBox();
    void textFormats_data();
    void textFormats();
    void formattedRunsAreDrawn();
    void paragraphFormatsAreDrawn_data();
    void paragraphFormatsAreDrawn();
    void hugeTextStaysBounded();

private:
    // Replaces the current player, so pointers and references taken from an earlier open() in the
    // same test are dead afterwards. Returns null if loading fails, which callers check before
    // touching the timeline. The file name is reused, so a second movie overwrites the first in
    // the test's directory.
    MoviePlayer *open(const QByteArray &swf)
    {
        m_player = std::make_unique<MoviePlayer>();
        m_player->resize(200, 200);
        const QString path = SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("t.swf"), swf);
        if (!m_player->load(path))
            return nullptr;
        return m_player.get();
    }
    // The scene hands out its timeline as const; the cast lets tests reach the live field state.
    // Valid only after open() has succeeded.
    MovieTimeline &playerTimeline()
    {
        return const_cast<MovieTimeline &>(
            *static_cast<RenderScene *>(m_player->scene())->timeline());
    }
    // The path {1} means depth 1 on the root. The result is dereferenced unchecked, so the movie
    // must have a text field there.
    EditTextField &playerField() { return *playerTimeline().textFieldAt({1}); }
    QImage picture(const QString &name)
    {
        const QImage image = m_player->grab().toImage();
        WindowPictures::keep(image, QStringLiteral("textfield-") + name);
        return image;
    }
    // Press and release at one point: this gives a selectable field the focus and puts its caret
    // near the pointer. With Shift it extends the selection instead.
    void click(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(m_player.get(), Qt::LeftButton, modifiers, at);
        QTest::mouseRelease(m_player.get(), Qt::LeftButton, modifiers, at);
    }
    // Qt counts 120 units to a notch, positive when turned away from the user. A negative count
    // therefore scrolls down, towards later lines.
    void wheel(QPoint at, int notches)
    {
        QWheelEvent event(at, m_player->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent, not posted, so the scroll has already happened when the call returns and can be
        // checked on the next line.
        QApplication::sendEvent(m_player.get(), &event);
    }

    // Declared first so that it is destroyed last, after the player, also when a test leaves
    // early.
    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoviePlayer> m_player;
};

void TestScriptTextField::init()
{
    // The clock has to exist before a test opens its player; onScrollerHearsEveryScroll() then
    // moves it by hand.
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestScriptTextField::cleanup()
{
    // The player goes first, while the directory its movie was loaded from and the clock still
    // exist.
    m_player.reset();
    m_dir.reset();
    m_time.reset();
}

void TestScriptTextField::scrollMembers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // trace lines joined by '|'

    // Lines count from 1. With seven lines and three shown, the last useful first line is 7 - 3 +
    // 1 = 5, and bottomScroll is scroll + 2. The widest line, 7 * 30 = 210 px, exceeds the 176 px
    // shown, but the field does not wrap, so there are still seven lines.
    const QString scrolls = get("scroll") + get("maxscroll") + get("bottomScroll");
    QTest::newRow("fits") << "X\rX" << true << scrolls << "1|1|2";
    QTest::newRow("seven lines, three shown") << countedLines(7) << true << scrolls << "1|5|3";
    // Assignments are clamped to 1..maxscroll: 100 becomes 5 and -5 becomes 1. A value that is no
    // number leaves the scroll where it was, here at 2.
    QTest::newRow("scrolled") << countedLines(7) << true << set("scroll", "3") + scrolls << "3|5|5";
    QTest::newRow("past the end") << countedLines(7) << true << set("scroll", "100") + scrolls
                                  << "5|5|7";
    QTest::newRow("before the start")
        << countedLines(7) << true << set("scroll", "4") + set("scroll", "-5") + scrolls << "1|5|3";
    QTest::newRow("not a number") << countedLines(7) << true
                                  << set("scroll", "2") + set("scroll", "\"x\"") + get("scroll")
                                  << "2";
    // The scroll of 5 was in range when it was set; replacing the text must bring it back to 1,
    // since one line leaves nothing to scroll to.
    QTest::newRow("text that shrinks")
        << countedLines(7) << true << set("scroll", "5") + set("text", "\"X\"") + scrolls
        << "1|1|1";
    // 12 squares of 30 px on a line of 176 px: 184 px more than the field shows.
    const QString wide = QString(12, QLatin1Char('X'));
    // Scripts see hscroll in pixels from 0, unlike the line-based scroll from 1. The limit is 12 *
    // 30 - 176 = 184, and 0 when the line fits, as 60 px does in the last row.
    const QString hscrolls = get("hscroll") + get("maxhscroll");
    QTest::newRow("a wide line") << wide << false << hscrolls << "0|184";
    QTest::newRow("hscroll") << wide << false << set("hscroll", "50") + hscrolls << "50|184";
    QTest::newRow("hscroll out of range")
        << wide << false
        << set("hscroll", "5000") + get("hscroll") + set("hscroll", "-3") + get("hscroll")
        << "184|0";
    QTest::newRow("narrow line") << "XX" << false << set("hscroll", "20") + hscrolls << "0|0";
}

void TestScriptTextField::scrollMembers()
{
    QFETCH(QString, text);
    QFETCH(bool, multiline);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    Field field;
    field.text = text;
    field.multiline = multiline;
    QCOMPARE(traced(fieldMovie(field, script)), expected);
}

void TestScriptTextField::scrolledFieldsShowTheirLines()
{
    Field field;
    field.text = countedLines(7);
    // Two frames, so that one movie can be drawn before and after the scroll: the second frame's
    // script sets it and then stops the movie there.
    SwfBuilder b = textStage();
    defineField(b, 2, field);
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("t"));
    b.showFrame();
    b.doAction(ActionAssembler::assemble(set("scroll", "3") + "stop"));
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.ok());
    QImage image = h.render();
    QCOMPARE(squaresOnLine(image, 0), 1);
    QCOMPARE(squaresOnLine(image, 2), 3);
    // Moves on to the second frame, where scroll becomes 3.
    h.timeline().tick(true);
    image = h.render();
    WindowPictures::keep(image, QStringLiteral("textfield-scrolled"));
    // Lines 3 to 5 show; the sixth, which the box would cut, is left out.
    QCOMPARE(squaresOnLine(image, 0), 3);
    QCOMPARE(squaresOnLine(image, 1), 4);
    QCOMPARE(squaresOnLine(image, 2), 5);
    // Three lines end at 12 + 75 = 87, while the box goes on to 89. Sampling from 87 down at the
    // first square's column would catch even a sliver of the sixth line.
    for (int y = 87; y < 200; y += 5)
        COMPARE_COLOR(image.pixelColor(22, y), Qt::white, 0);
}

void TestScriptTextField::onScrollerHearsEveryScroll()
{
    Field field;
    field.text = countedLines(7);
    // onScroller counts into n and traces the scroll it sees.
    const QString handler =
        QStringLiteral("push \"n\" 0; setvar;"
                       "push \"t\"; getvar; push \"onScroller\"; function \"\" \"f\" {"
                       " push \"n\" \"n\"; getvar; push 1; add2; setvar;"
                       " push \"f\"; getvar; push \"scroll\"; getmember; trace }; setmember;");
    // The second assignment of 2 changes nothing and must not call the handler. The first traced
    // value is 2 and not 4, so the handler has run before the script goes on to its next
    // assignment.
    const QString script = handler + set("scroll", "2") + set("scroll", "2") + set("scroll", "4");
    QCOMPARE(traced(fieldMovie(field, script)), QStringLiteral("2|4"));

    // The wheel and typing scroll too; a text that grows past the box changes maxscroll.
    SwfBuilder b = textStage();
    defineField(b, 2, field);
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("t"));
    b.doAction(ActionAssembler::assemble(handler));
    b.showFrame();
    // Stops on the second frame. If the movie looped, the first frame's script would set n back to
    // 0 and spoil the counts.
    b.stop();
    b.showFrame();
    MoviePlayer *player = open(b.bytes());
    QVERIFY(player);
    m_time->advance(200);
    player->advanceClock();
    // How many calls the start makes is left open beyond the first; the checks after this are
    // relative to it.
    const double first = rootVariable(playerTimeline(), QStringLiteral("n")).number();
    QVERIFY2(first >= 1, "told of the text that starts longer than the field");
    wheel(QPoint(100, 40), -1);
    QCOMPARE(playerField().scroll, 4);
    // One notch moves three lines, from 1 to 4, but is a single scroll and so a single call.
    QCOMPARE(rootVariable(playerTimeline(), QStringLiteral("n")).number(), first + 1);
    // Gives the field the focus so that Ctrl+Home reaches it. The final count of first + 2 also
    // shows that the click itself scrolled nothing.
    click(QPoint(100, 40));
    QTest::keyClick(player, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(playerField().scroll, 1);
    QCOMPARE(rootVariable(playerTimeline(), QStringLiteral("n")).number(), first + 2);
}

void TestScriptTextField::typingKeepsTheCaretInView()
{
    Field lines;
    MoviePlayer *player = open(fieldMovie(lines));
    QVERIFY(player);
    click(QPoint(100, 40));
    for (int n = 0; n < 5; ++n) {
        QTest::keyClicks(player, QString(n + 1, QLatin1Char('X')));
        if (n < 4)
            QTest::keyClick(player, Qt::Key_Return);
    }
    QCOMPARE(playerField().scroll, 3);
    QImage image = picture(QStringLiteral("typed-lines"));
    QCOMPARE(squaresOnLine(image, 0), 3);
    QCOMPARE(squaresOnLine(image, 2), 5);
    // The caret after the fifth square of the last line shown.
    COMPARE_COLOR(image.pixelColor(12 + 150, 12 + 50 + 10), red, 60);
    QTest::keyClick(player, Qt::Key_Up);
    QTest::keyClick(player, Qt::Key_Up);
    QTest::keyClick(player, Qt::Key_Up);
    QCOMPARE(playerField().scroll, 2);

    // A one-line field moves its text left to show the caret, and back at Home.
    Field one;
    one.multiline = false;
    player = open(fieldMovie(one));
    QVERIFY(player);
    click(QPoint(100, 40));
    QTest::keyClicks(player, QString(8, QLatin1Char('X')));
    // Eight squares reach 252 px; the field shows text up to 188 px.
    QCOMPARE(playerField().hscroll, (252 - 188) * 20.0);
    image = picture(QStringLiteral("typed-wide"));
    COMPARE_COLOR(image.pixelColor(188, 22), red, 60); // the caret, at the right edge
    COMPARE_COLOR(image.pixelColor(170, 22), red, 60); // the last square beside it
    QTest::keyClick(player, Qt::Key_Home);
    QCOMPARE(playerField().hscroll, 0.0);
    // Six is all that fits: the seventh square would start at 12 + 180 = 192, past the text area's
    // end at 188.
    QCOMPARE(squaresOnLine(picture(QStringLiteral("typed-wide-home")), 0), 6);
}

void TestScriptTextField::theWheelScrollsTheFieldUnderThePointer()
{
    Field field;
    field.text = countedLines(9);
    field.readOnly = true;
    field.noSelect = true; // no focus needed
    Field other = field;
    other.bounds = pxRect(10, 110, 180, 79);
    SwfBuilder b = textStage();
    defineField(b, 2, field);
    defineField(b, 3, other);
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("t"));
    b.placeObject2(2, 3, {}, {}, {}, QStringLiteral("u"));
    // The second field is the counterexample: same text and flags, but its script turns
    // mouseWheelEnabled off.
    b.doAction(ActionAssembler::assemble(
        QStringLiteral("push \"u\"; getvar; push \"mouseWheelEnabled\" false; setmember;")));
    b.showFrame();
    MoviePlayer *player = open(b.bytes());
    QVERIFY(player);
    wheel(QPoint(100, 40), -1); // a notch down: the system's three lines
    QCOMPARE(playerField().scroll, 4);
    // Five notches ask for 15 lines, but nine lines with three shown stop at 9 - 3 + 1 = 7. One
    // notch back from there gives 4, so the excess is not remembered.
    wheel(QPoint(100, 40), -5);
    QCOMPARE(playerField().scroll, 7);
    wheel(QPoint(100, 40), 1);
    QCOMPARE(playerField().scroll, 4);
    QCOMPARE(squaresOnLine(picture(QStringLiteral("wheel")), 0), 4);
    wheel(QPoint(100, 140), -1);
    // The pointer is over "u", at depth 2, and it stays at its first line.
    QCOMPARE(playerTimeline().textFieldAt({2})->scroll, 1);
    wheel(QPoint(100, 195), -1); // below every field
    QCOMPARE(playerField().scroll, 4);
}

void TestScriptTextField::draggingSelectsAndShowsTheSelection()
{
    Field field;
    field.text = QStringLiteral("XXXXX\rXXXXX");
    SwfBuilder b = textStage();
    defineField(b, 2, field);
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("t"));
    b.showFrame();
    MoviePlayer *player = open(b.bytes());
    QVERIFY(player);
    // From before the third square down to after the first of the next line.
    QTest::mousePress(player, Qt::LeftButton, {}, QPoint(12 + 60 + 5, 20));
    QTest::mouseMove(player, QPoint(12 + 30 + 30 + 12, 22));
    QTest::mouseMove(player, QPoint(12 + 20, 12 + 25 + 10));
    QTest::mouseRelease(player, Qt::LeftButton, {}, QPoint(12 + 20, 12 + 25 + 10));
    EditTextField &shown = playerField();
    QCOMPARE(shown.selectionBegin, 2);
    QCOMPARE(shown.selectionEnd, 7);
    QCOMPARE(shown.caret, 7);
    const QImage image = picture(QStringLiteral("selection"));
    // Selected squares are light on a dark band; the rest keep their colour.
    COMPARE_COLOR(image.pixelColor(22, 22), red, 40);
    COMPARE_COLOR(image.pixelColor(22 + 30, 22), red, 40);
    COMPARE_COLOR(image.pixelColor(22 + 60, 22), Qt::white, 40);
    COMPARE_COLOR(image.pixelColor(12 + 60 + 25, 22), Qt::black, 40); // between squares
    COMPARE_COLOR(image.pixelColor(22 + 120, 22), Qt::white, 40);
    COMPARE_COLOR(image.pixelColor(22, 22 + 25), Qt::white, 40);
    COMPARE_COLOR(image.pixelColor(22 + 30, 22 + 25), red, 40);
    // The band ends with the line's text at x = 162, even though the selection runs on through the
    // return.
    COMPARE_COLOR(image.pixelColor(12 + 150 + 5, 22), Qt::white, 0); // after the line's end
    // Typing replaces the selection.
    QTest::keyClicks(player, QStringLiteral(" "));
    // Indices 2 to 7 go, the return among them, so the two lines become one: "XX", the typed space
    // and the four squares left over. The caret follows the space.
    QCOMPARE(EditTextFields::plainText(playerField()), QStringLiteral("XX XXXX"));
    QCOMPARE(playerField().caret, 3);
}

void TestScriptTextField::keysSelect_data()
{
    QTest::addColumn<QString>("keys"); // L R U D H E: arrows, Home, End; lower case with shift;
                                       // A: ctrl+A
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("caret");

    // The caret starts at the end of "XXX\rXXX" (7).
    QTest::newRow("shift left twice") << "ll" << 5 << 7 << 5;
    QTest::newRow("back again") << "llr" << 6 << 7 << 6;
    // After one step left only the first step right has anywhere to go; the others stop at the
    // text's end and leave an empty selection.
    QTest::newRow("past the anchor") << "lrrr" << 7 << 7 << 7;
    // The return at index 3 separates the lines. From column 3 of the second line, up leads to
    // column 3 of the first, index 3, just before that return.
    QTest::newRow("a line up") << "u" << 3 << 7 << 3;
    // Without Shift the caret moves and the selection closes around it. Home goes to index 4, the
    // start of the second line and not of the text.
    QTest::newRow("home on the line") << "lH" << 4 << 4 << 4;
    QTest::newRow("down to the end") << "uD" << 7 << 7 << 7;
    // With 5..7 selected, a plain Left goes to the selection's left end, 5, and not one further to
    // 4.
    QTest::newRow("an arrow collapses it") << "llL" << 5 << 5 << 5;
    QTest::newRow("all") << "A" << 0 << 7 << 7;
    QTest::newRow("shift home on the line") << "h" << 4 << 7 << 4;
}

void TestScriptTextField::keysSelect()
{
    QFETCH(QString, keys);
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(int, caret);
    Field field;
    field.text = QStringLiteral("XXX\rXXX");
    field.readOnly = true; // selectable text needs no input field
    MoviePlayer *player = open(fieldMovie(field));
    QVERIFY(player);
    // The point is on the second line, past the middle of its third character (72..102), so the
    // caret lands at the text's end, the start the rows assume.
    click(QPoint(100, 60));
    QCOMPARE(playerField().caret, 7);
    for (const QChar c : keys) {
        // The letter's case carries the modifier, so the lookup below uses its upper-case form.
        // 'A' is picked out when the key is sent, since it needs Ctrl.
        const bool shift = c.isLower();
        const QHash<QChar, Qt::Key> keyOf {
            {QLatin1Char('L'), Qt::Key_Left}, {QLatin1Char('R'), Qt::Key_Right},
            {QLatin1Char('U'), Qt::Key_Up},   {QLatin1Char('D'), Qt::Key_Down},
            {QLatin1Char('H'), Qt::Key_Home}, {QLatin1Char('E'), Qt::Key_End},
            {QLatin1Char('A'), Qt::Key_A}};
        const Qt::Key key = keyOf.value(c.toUpper());
        QTest::keyClick(player, key,
                        c == QLatin1Char('A') ? Qt::ControlModifier
                                              : (shift ? Qt::ShiftModifier : Qt::NoModifier));
    }
    QCOMPARE(playerField().selectionBegin, begin);
    QCOMPARE(playerField().selectionEnd, end);
    QCOMPARE(playerField().caret, caret);
    // The field is read-only: selecting must work and leave the text alone.
    QCOMPARE(EditTextFields::plainText(playerField()), QStringLiteral("XXX\rXXX"));
}

void TestScriptTextField::doubleClickSelectsAWord()
{
    Field field;
    field.text = QStringLiteral("XX XXX X");
    MoviePlayer *player = open(fieldMovie(field));
    QVERIFY(player);
    // x = 142 falls in the character at index 4. The word around it runs from 3 to 6, bounded by
    // the blanks at 2 and 6, neither of which is selected.
    QTest::mouseDClick(player, Qt::LeftButton, {}, QPoint(12 + 4 * 30 + 10, 22));
    QCOMPARE(playerField().selectionBegin, 3);
    QCOMPARE(playerField().selectionEnd, 6);
    const QImage image = picture(QStringLiteral("word"));
    COMPARE_COLOR(image.pixelColor(22 + 30, 22), red, 40);
    COMPARE_COLOR(image.pixelColor(22 + 90, 22), Qt::white, 40);
    COMPARE_COLOR(image.pixelColor(22 + 150, 22), Qt::white, 40);
    COMPARE_COLOR(image.pixelColor(12 + 90 + 25, 22), Qt::black, 40); // the band between
    COMPARE_COLOR(image.pixelColor(12 + 60 + 25, 22), Qt::white, 0); // and none before it
    // Shift and a press move the selection's free end to the pointer.
    click(QPoint(12 + 30 + 10, 22), Qt::ShiftModifier);
    // The word's start, 3, acts as the anchor. The press at x = 52 is before the middle of the
    // second character (42..72), so the free end becomes 1 and the selection turns round to 1..3.
    QCOMPARE(playerField().selectionBegin, 1);
    QCOMPARE(playerField().selectionEnd, 3);
}

void TestScriptTextField::scriptsEditTheSelection()
{
    Field field;
    field.text = QStringLiteral("XXXXXX");
    field.variable = QStringLiteral("v");
    // The local name hides the helper of the same name, hence the :: on the call. Selection's
    // methods act on the focused field, so this must come first in the script.
    const QString focus = ::focus();
    // %1 is the end and %2 the beginning, because arguments are pushed in reverse: arg(4).arg(1)
    // means setSelection(1, 4).
    const QString select = QStringLiteral("push %1 %2 2; push \"Selection\"; getvar; push "
                                          "\"setSelection\"; callmethod; pop;");
    const QString caret = QStringLiteral(
        "push 0; push \"Selection\"; getvar; push \"getCaretIndex\"; callmethod; trace;");
    // Replacing 1..4 of six squares with a blank leaves "X XX", seen through the bound variable,
    // with the caret after the blank at 2. setSelection(6, 6) is past that text's end of 4 and is
    // held there, so "XX" is appended: "X XXXX", length 6.
    QCOMPARE(traced(fieldMovie(field,
                               focus + select.arg(4).arg(1) + call("replaceSel", "\" \"", 1) +
                                   "pop; push \"v\"; getvar; trace;" + caret +
                                   select.arg(6).arg(6) + call("replaceSel", "\"XX\"", 1) + "pop;" +
                                   get("text") + get("length"))),
             QStringLiteral("X XX|2|X XXXX|6"));
    // Not a field, or nothing to put: nothing happens.
    QCOMPARE(traced(fieldMovie(field,
                               focus +
                                   "push 0; push \"t\"; getvar; push \"replaceSel\"; "
                                   "callmethod; pop;" +
                                   get("text"))),
             QStringLiteral("XXXXXX"));
}

void TestScriptTextField::restrictLimitsTyping_data()
{
    QTest::addColumn<QString>("restrict"); // a script value; "null" for none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // Values are pasted into the script, so strings bring their own quotes. null accepts
    // everything, in contrast to the empty string further down, which accepts nothing.
    QTest::newRow("none") << "null"
                          << "aB3-"
                          << "aB3-";
    QTest::newRow("range") << "\"a-z\""
                           << "aB3-z"
                           << "az";
    QTest::newRow("two ranges and a space") << "\"A-Z 0-9\""
                                            << "aB3 -"
                                            << "B3 ";
    // A list that starts with a caret begins from all characters and takes away what follows;
    // after a range, as in the next row, the caret takes away from that range.
    QTest::newRow("exclusion only") << "\"^0-9\""
                                    << "a1b2"
                                    << "ab";
    QTest::newRow("range less a part") << "\"a-z^aeiou\""
                                       << "hello"
                                       << "hll";
    // The four backslashes in this C++ literal reach the assembler as two. Escaped, the dash and
    // the caret are ordinary characters to accept, not a range and an exclusion.
    QTest::newRow("escaped dash and caret") << "\"\\\\-\\\\^\""
                                            << "a-^b"
                                            << "-^";
    // 'm' is neither end of the range, so accepting it shows that z-a works as a-z. 'M' is
    // refused, so case counts.
    QTest::newRow("backwards range") << "\"z-a\""
                                     << "mM"
                                     << "m";
    QTest::newRow("empty: nothing") << "\"\""
                                    << "abc"
                                    << "";
    // Incomplete syntax is taken literally: a dash with no upper end and a backslash with nothing
    // after it each stand for themselves. A caret with nothing after it excludes nothing.
    QTest::newRow("dangling dash") << "\"a-\""
                                   << "a-b"
                                   << "a-";
    QTest::newRow("lone caret") << "\"^\""
                                << "ab"
                                << "ab";
    QTest::newRow("trailing backslash") << "\"a\\\\\""
                                        << "a\\b"
                                        << "a\\";
}

void TestScriptTextField::restrictLimitsTyping()
{
    QFETCH(QString, restrict);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Field field;
    field.variable = QStringLiteral("v");
    MoviePlayer *player = open(fieldMovie(field, set("restrict", restrict)));
    QVERIFY(player);
    click(QPoint(100, 40));
    // Refused characters are dropped one by one and typing goes on after them: "aB3-z" under a-z
    // keeps the 'z' too.
    QTest::keyClicks(player, typed);
    // Read through the bound variable, so this also checks that typed text gets to the variable.
    QCOMPARE(rootVariable(playerTimeline(), QStringLiteral("v")).string(), kept);
}

void TestScriptTextField::removeTextFieldTakesOnlyScriptFields()
{
    Field field;
    field.text = QStringLiteral("XX");
    // Read backwards, the pushed values are createTextField("f", 5, 20, 100, 150, 40): name,
    // depth, position and size. Once removed, "f" is undefined and so is its text. The same call
    // on "t", which the movie's own tags placed, must leave it with its "XX".
    const QString script =
        QStringLiteral("push 40 150 100 20 5 \"f\" 6 \"_root\"; getvar; push "
                       "\"createTextField\"; callmethod; pop;"
                       "push \"f\"; getvar; push \"text\" \"X\"; setmember;"
                       "push 0 \"f\"; getvar; push \"removeTextField\"; callmethod; pop;"
                       "push \"f\"; getvar; typeof; trace;"
                       "push \"f\"; getvar; push \"text\"; getmember; trace;") +
        call("removeTextField", "", 0) + "pop;" + get("text");
    QCOMPARE(traced(fieldMovie(field, script)), QStringLiteral("undefined|undefined|XX"));
}

void TestScriptTextField::boundObjectsShowTheirOwnText_data()
{
    QTest::addColumn<QString>("value"); // script that leaves the variable's value on the stack
    QTest::addColumn<int>("squares");

    // initobject takes a count of 1 and then one name and value, giving an object whose own
    // toString returns three squares.
    QTest::newRow("own toString")
        << "push \"toString\"; function \"\" { push \"XXX\"; return }; push 1; initobject" << 3;
    // Here toString sits on the prototype of C, so the instance made by `new` has no such member
    // of its own and the lookup must follow the chain.
    QTest::newRow("inherited toString")
        << "push \"C\"; function \"\" { }; setvar; push \"C\"; getvar; push \"prototype\"; "
           "getmember; push \"toString\"; function \"\" { push \"XX\"; return }; setmember;"
           "push 0 \"C\"; new"
        << 2;
    // An endless loop or a throw in toString must end in an empty field, not in a hang or a failed
    // frame.
    QTest::newRow("toString that never ends")
        << "push \"toString\"; function \"\" { top: jump top }; push 1; initobject" << 0;
    QTest::newRow("toString that throws")
        << "push \"toString\"; function \"\" { push \"e\"; throw }; push 1; initobject" << 0;
    // It runs once: the next frame's binding shows the variable's new value.
    QTest::newRow("toString that sets the variable again")
        << "push \"toString\"; function \"\" { push \"v\" \"X\"; setvar; push \"XXXX\"; return }; "
           "push 1; initobject"
        << 1;
}

void TestScriptTextField::boundObjectsShowTheirOwnText()
{
    QFETCH(QString, value);
    QFETCH(int, squares);
    Field field;
    // The field has no text of its own, so whatever squares appear come from the variable "v".
    field.variable = QStringLiteral("v");
    SwfBuilder b = textStage();
    defineField(b, 2, field);
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("t"));
    b.doAction(
        ActionAssembler::assemble(QStringLiteral("push \"v\"; ") + value + "; setvar; stop"));
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.ok());
    // The frame's script has already set "v" by now; the tick gives the binding the next turn that
    // the last data row counts on.
    h.timeline().tick(false);
    const QImage image = h.render();
    WindowPictures::keep(image, QStringLiteral("textfield-bound-%1").arg(QTest::currentDataTag()));
    QCOMPARE(squaresOnLine(image, 0), squares);
}

void TestScriptTextField::autoSizeFitsTheBox()
{
    Field field;
    field.text = QStringLiteral("XXX");
    field.multiline = false;
    // The box starts at 60 inside the field's own coordinates, while the placement has no offset.
    // That is why _x is traced as 0 even after the box has been fitted.
    field.bounds = pxRect(60, 10, 100, 40);
    const QString script = get("_width") + get("_height") + set("autoSize", "\"right\"") +
        get("_width") + get("_height") + get("_x") + set("autoSize", "true") + get("autoSize") +
        set("border", "true");
    const QByteArray swf = fieldMovie(field, script);
    // 3 squares of 30 px and the gutters; one line of 25 px; its right edge stays at 160 px.
    QCOMPARE(traced(swf), QStringLiteral("100|40|94|29|0|left"));
    RenderHarness h(swf);
    const QImage image = h.render();
    WindowPictures::keep(image, QStringLiteral("textfield-autosize"));
    // The script turned the border on at its end, so a dark pixel marks the new edge; x = 62 was
    // inside the old box and must now be blank.
    QVERIFY(qGray(image.pixel(66, 25)) < 128); // the box's left edge, 6 px further right
    QVERIFY(qGray(image.pixel(62, 25)) > 200);
}

void TestScriptTextField::textFormats_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // trace lines joined by '|'

    // f: a TextFormat; g(): t.getTextFormat(...) into g.
    const QString fresh = QStringLiteral("push \"f\" 0 \"TextFormat\"; new; setvar;");
    const auto with = [](const QString &member, const QString &value) {
        return QStringLiteral("push \"f\"; getvar; push \"%1\" %2; setmember;").arg(member, value);
    };
    // The name "g" is pushed before the arguments so that it lies under the call's result, where
    // setvar expects it.
    const auto read = [](const QString &args, int count) {
        return QStringLiteral("push \"g\" %1 %2 \"t\"; getvar; push \"getTextFormat\"; callmethod; "
                              "setvar;")
            .arg(args)
            .arg(count);
    };
    const auto of = [](const QString &member) {
        return QStringLiteral("push \"g\"; getvar; push \"%1\"; getmember; trace;").arg(member);
    };
    // The format is the method's last argument, so it is pushed first, below the indices, and adds
    // one to the count.
    const auto apply = [](const QString &args, int count) {
        return QStringLiteral("push \"f\"; getvar; %1 push %2 \"t\"; getvar; push "
                              "\"setTextFormat\"; callmethod; pop;")
            .arg(args.isEmpty() ? QString() : QStringLiteral("push %1;").arg(args))
            .arg(count + 1);
    };
    QTest::newRow("the field's own") << read("", 0) + of("font") + of("size") + of("color") +
            of("bold") + of("align") + of("leftMargin") + of("url") +
            of("bullet") << "Test|20|13107200|false|left|0||false";
    QTest::newRow("a new one is empty") << fresh + "push \"g\"; push \"f\"; getvar; setvar;" +
            of("font") + of("size") +
            of("tabStops") << "null|null|null";
    // In call order the arguments are "Arial", 40, 65280, true, 255. The italic value comes back
    // as 255, not as a boolean, and underline, which was not passed, stays null.
    QTest::newRow("constructor arguments")
        << QStringLiteral("push \"f\" 255 true 65280 40 \"Arial\" 5 \"TextFormat\"; new; setvar;"
                          "push \"g\"; push \"f\"; getvar; setvar;") +
            of("font") + of("size") + of("color") + of("bold") + of("italic") + of("underline")
        << "Arial|40|65280|true|255|null";
    // A member that differs within the range asked for reads as null: size is 20 at index 0 and 30
    // at 1 and 2. Colour is the same throughout and keeps its value. The end of 5 lies past the
    // four characters and is accepted.
    QTest::newRow("a range differs from the rest") << fresh + with("size", "30") + apply("3 1", 2) +
            read("5 0", 2) + of("size") + read("3 1", 2) + of("size") + read("0", 1) + of("size") +
            read("", 0) + of("color") << "null|30|20|13107200";
    QTest::newRow("one character") << fresh + with("underline", "true") + apply("2", 1) +
            read("2", 1) + of("underline") + read("1", 1) +
            of("underline") << "true|false";
    QTest::newRow("paragraph members")
        << fresh + with("align", "\"center\"") + with("leftMargin", "4") + with("indent", "-2") +
            apply("", 0) + read("", 0) + of("align") + of("leftMargin") + of("indent")
        << "center|4|-2";
    // initarray takes its first element from the top of the stack, so pushing 20 and then 10 makes
    // [10, 20].
    QTest::newRow("tab stops") << fresh +
            "push \"f\"; getvar; push \"tabStops\" 20 10 2; initarray; "
            "setmember;" +
            apply("", 0) + read("", 0) + "push \"g\"; getvar; push \"tabStops\"; getmember; trace;"
                               << "10,20";
    // Sizes are held to 1..1000: 1e300 gives 1000 and -5 gives 1. After "x" the size still reads
    // 1, which the character already had.
    QTest::newRow("absurd sizes are bounded") << fresh + with("size", "1e300") + apply("1 0", 2) +
            read("0", 1) + of("size") + with("size", "-5") + apply("1 0", 2) + read("0", 1) +
            of("size") + with("size", "\"x\"") + apply("1 0", 2) + read("0", 1) +
            of("size") << "1000|1|1";
    QTest::newRow("unknown align is left alone")
        << fresh + with("align", "\"middle\"") + apply("", 0) + read("", 0) + of("align") << "left";
    // The new format affects text put in later: character 0 keeps size 20 until the text is
    // replaced, then has 10. The font was not set in the format and is still reported, from the
    // field.
    QTest::newRow("new text format") << read("", 0) + of("size") + fresh + with("size", "10") +
            "push \"f\"; getvar; push 1 \"t\"; getvar; push \"setNewTextFormat\"; callmethod; "
            "pop; push \"g\" 0 \"t\"; getvar; push \"getNewTextFormat\"; callmethod; setvar;" +
            of("size") + of("font") + read("0", 1) + of("size") + set("text", "\"XX\"") +
            read("0", 1) + of("size") << "20|10|Test|20|10";
    // Bold on the first character alone splits the paragraph into two FONT runs, each with the
    // full set of attributes.
    QTest::newRow("html of a formatted field")
        << fresh + with("bold", "true") + apply("1 0", 2) + get("htmlText")
        << "<P ALIGN=\"LEFT\"><FONT FACE=\"Test\" SIZE=\"20\" COLOR=\"#C80000\" "
           "LETTERSPACING=\"0\" KERNING=\"0\"><B>X</B></FONT><FONT FACE=\"Test\" SIZE=\"20\" "
           "COLOR=\"#C80000\" LETTERSPACING=\"0\" KERNING=\"0\">XXX</FONT></P>";
    // The caret is at 1, inside the part sized 30, so both inserted squares take that size: 1..3
    // reads 30 and the text has grown from four to six.
    QTest::newRow("typed text takes the look before it")
        << fresh + with("size", "30") + apply("2 0", 2) + focus() +
            QStringLiteral("push 1 1 2; push \"Selection\"; getvar; push \"setSelection\"; "
                           "callmethod; pop;") +
            call("replaceSel", "\"XX\"", 1) + "pop;" + read("3 1", 2) + of("size") + get("text")
        << "30|XXXXXX";
    QTest::newRow("text replaces the formats") << fresh + with("size", "30") + apply("", 0) +
            set("text", "\"XX\"") + read("", 0) +
            of("size") << "20";
    // textColor recolours the whole text but leaves the other members of its formats: colour is
    // uniform, while size still differs and reads null.
    QTest::newRow("text colour of a formatted field") << fresh + with("size", "30") +
            apply("1 0", 2) + set("textColor", "255") + read("", 0) + of("color") + read("", 0) +
            of("size") << "255|null";
    // Checks just that the width is positive, so the row does not depend on how text in that
    // format is measured.
    QTest::newRow("text extent") << fresh + with("size", "30") +
            "push \"XXX\" 1 \"f\"; getvar; push \"getTextExtent\"; callmethod; push \"width\"; "
            "getmember; push 0; greater; trace"
                                 << "true";
    QTest::newRow("not on a field") << fresh +
            "push \"f\"; getvar; push 1 \"f\"; getvar; push "
            "\"setTextFormat\"; callmethod; trace;"
                                    << "undefined";
}

void TestScriptTextField::textFormats()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    Field field;
    field.text = QStringLiteral("XXXX");
    QCOMPARE(traced(fieldMovie(field, script)), expected);
}

void TestScriptTextField::formattedRunsAreDrawn()
{
    // "XXXX": the middle two 40 px high and blue, the last underlined.
    Field field;
    field.text = QStringLiteral("XXXX");
    field.multiline = false;
    // The calls are setTextFormat(1, 3, f) and setTextFormat(3, u). Members a format leaves null
    // do not change the text, so the underlined square keeps its size and its red.
    const QString script = QStringLiteral(
        "push \"f\" 0 \"TextFormat\"; new; setvar;"
        "push \"f\"; getvar; push \"size\" 40; setmember;"
        "push \"f\"; getvar; push \"color\" 255; setmember;"
        "push \"f\"; getvar; push 3 1 3 \"t\"; getvar; push \"setTextFormat\"; callmethod; pop;"
        "push \"u\" 0 \"TextFormat\"; new; setvar;"
        "push \"u\"; getvar; push \"underline\" true; setmember;"
        "push \"u\"; getvar; push 3 2 \"t\"; getvar; push \"setTextFormat\"; callmethod; pop;");
    RenderHarness h(fieldMovie(field, script));
    QVERIFY(h.ok());
    const QImage image = h.render();
    WindowPictures::keep(image, QStringLiteral("textfield-runs"));
    // One baseline, 40 px down: small squares from 32 px, large ones from 12 px.
    const QColor blue(0, 0, 255);
    // The shared baseline is at y = 52. y = 45 is inside both sizes, y = 25 is above the small
    // squares, and y = 53 is just under the baseline, where only the underlined square has ink.
    COMPARE_COLOR(image.pixelColor(22, 45), red, 40);
    COMPARE_COLOR(image.pixelColor(22, 25), Qt::white, 0);
    COMPARE_COLOR(image.pixelColor(42 + 20, 20), blue, 40); // 40 px wide, 60 px apart
    COMPARE_COLOR(image.pixelColor(102 + 20, 45), blue, 40);
    // The large characters advance 60 px each, so the runs start at 12, 42, 102 and 162.
    COMPARE_COLOR(image.pixelColor(162 + 10, 45), red, 40);
    COMPARE_COLOR(image.pixelColor(162 + 10, 53), red, 40); // the underline
    COMPARE_COLOR(image.pixelColor(22, 53), Qt::white, 0);
}

void TestScriptTextField::paragraphFormatsAreDrawn_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("firstSquare"); // x of the first square's left edge

    QTest::newRow("left") << "align"
                          << "\"left\"" << 12;
    // Alignment works on the text area from 12 to 188 and counts the full advance of both
    // characters, 60 px: the centred line starts at 12 + 58 = 70 and the right-aligned one at 128.
    QTest::newRow("centre") << "align"
                            << "\"center\"" << 12 + (176 - 60) / 2;
    QTest::newRow("right") << "align"
                           << "\"right\"" << 188 - 60;
    QTest::newRow("left margin") << "leftMargin"
                                 << "10" << 22;
    QTest::newRow("indent") << "indent"
                            << "15" << 27;
    QTest::newRow("block indent") << "blockIndent"
                                  << "7" << 19;
    // A bullet moves the text 20 px in. The test looks 2 px left of the first square and expects
    // plain white, so the bullet must stay clear of that point.
    QTest::newRow("bullet") << "bullet"
                            << "true" << 32;
}

void TestScriptTextField::paragraphFormatsAreDrawn()
{
    QFETCH(QString, member);
    QFETCH(QString, value);
    QFETCH(int, firstSquare);
    Field field;
    field.text = QStringLiteral("XX");
    const QString script =
        QStringLiteral("push \"f\" 0 \"TextFormat\"; new; setvar;"
                       "push \"f\"; getvar; push \"%1\" %2; setmember;"
                       "push \"f\"; getvar; push 1 \"t\"; getvar; push \"setTextFormat\"; "
                       "callmethod; pop;")
            .arg(member, value);
    RenderHarness h(fieldMovie(field, script));
    QVERIFY(h.ok());
    const QImage image = h.render();
    WindowPictures::keep(image,
                         QStringLiteral("textfield-paragraph-%1").arg(QTest::currentDataTag()));
    // The two samples pin the edge to within a few pixels: ink 1 px inside it and none 2 px before
    // it. The third, near the right side of the second square, shows that the spacing is
    // unchanged.
    COMPARE_COLOR(image.pixelColor(firstSquare + 1, 22), red, 40);
    COMPARE_COLOR(image.pixelColor(firstSquare - 2, 22), Qt::white, 0);
    COMPARE_COLOR(image.pixelColor(firstSquare + 30 + 18, 22), red, 40);
}

void TestScriptTextField::hugeTextStaysBounded()
{
    // Lines of 63 squares doubled past the million characters a field keeps, scrolled to the
    // end: bounded, drawn, no crash.
    const QString line = QString(63, QLatin1Char('X')) + QLatin1Char('\r');
    // The loop doubles "s" 15 times: 64 characters become 64 * 32768 = 2097152, twice what the
    // field keeps. The swaps put a variable's name under its computed value, the order setvar
    // needs.
    const QString script = QStringLiteral("push \"s\" \"%1\"; setvar; push \"i\" 0; setvar;"
                                          "again: push \"s\"; getvar; push \"s\"; getvar; add2;"
                                          "push \"s\"; swap; setvar;"
                                          "push \"i\"; getvar; push 1; add2; push \"i\"; swap; "
                                          "setvar; push \"i\"; getvar; push 15; less2; if again;")
                               .arg(line) +
        "push \"t\"; getvar; push \"text\"; push \"s\"; getvar; setmember;" + get("length") +
        set("scroll", "1e300") + get("maxscroll") + get("bottomScroll") + set("hscroll", "1e300") +
        get("hscroll");
    Field field;
    const QByteArray swf = fieldMovie(field, script);
    // The 1048576 characters kept make 16384 full lines of 64 and an empty one after the last
    // return: 16385 lines, so maxscroll is 16385 - 3 + 1 = 16383. A line is 63 * 30 = 1890 px
    // wide, which leaves 1890 - 176 = 1714 to scroll sideways.
    QCOMPARE(traced(swf), QStringLiteral("1048576|16383|16385|1714"));
    RenderHarness h(swf);
    QVERIFY(h.ok());
    const QImage image = h.render();
    WindowPictures::keep(image, QStringLiteral("textfield-huge"));
    // Scrolled to both limits, x = 22 shows the text at 1714 + 10 = 1724 px, inside the square
    // that spans 1710 to 1730, so red here means the far end of a line was really drawn.
    COMPARE_COLOR(image.pixelColor(22, 12 + 10), red, 40);
}

QTEST_MAIN(TestScriptTextField)
#include "tst_script_textfield.moc"
