/*
 * Builds small SWF movies in memory, runs them and checks how edit-text fields and script
 * variables drive each other. Movies come from textStage() and defineField(), with frame scripts
 * assembled from text. Tests about script results hand the bytes to a MovieTimeline and compare
 * its trace lines; tests about drawing count glyph squares in a rendered image. The typing tests
 * save the movie to a temporary file and send mouse and key events to a MoviePlayer. Pixel
 * positions in the checks follow from the field bounds and the glyph spacing, so changing either
 * moves the sample points too.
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

// What defineField() writes for one field. The default box spans x 10 to 190 and y 10 to 50, and
// the sample points of squaresShown() are laid out for its left edge.
struct Field
{
    QRect bounds = pxRect(10, 10, 180, 40);
    QString variable;
    QString text;
    bool readOnly = false;
    bool noSelect = false;
    bool multiline = false;
    // Left unset, neither the flag nor the value is written, so the field has no limit and its
    // maxChars reads as null in script.
    std::optional<quint16> maxLength;
};

// A DefineEditText drawn with font 1 (square 'X' glyphs 20 px high, 30 px apart), red.
void defineField(SwfWriter &swf, quint16 id, const Field &field)
{
    SwfBitWriter w;
    w.writeU16(id);
    w.writeRect(field.bounds);
    // The text flag is set even when field.text is empty, so the string at the end of the tag must
    // be written in that case as well.
    quint8 first = 0x80 | 0x04 | 0x01; // text, colour, font
    if (field.multiline)
        first |= 0x20;
    if (field.readOnly)
        first |= 0x08;
    // This bit announces the optional length value further down. Both depend on the same test and
    // must stay in step, or a reader takes the length bytes for the start of the variable name.
    if (field.maxLength)
        first |= 0x02;
    quint8 second = 0x01; // outlines
    if (field.noSelect)
        second |= 0x10;
    w.writeU8(first);
    w.writeU8(second);
    // From here the order is fixed by the tag format: font id, height, colour, optional length,
    // variable name, initial text.
    w.writeU16(1);
    w.writeU16(20 * px);
    w.writeRgba(QColor(200, 0, 0));
    if (field.maxLength)
        w.writeU16(*field.maxLength);
    w.writeString(field.variable);
    w.writeString(field.text);
    swf.addTag(37, w.data());
}

// A stage that already holds font 1, so fields can be defined on it straight away. Tests use
// character ids from 2 upwards because the font has taken 1.
SwfBuilder textStage(int version = 6)
{
    SwfBuilder b = stage(version);
    // The advance of 1536 on a 1024-unit em at 20 px gives 20 * 1536 / 1024 = 30 px from one glyph
    // to the next. 'X' is the one character with a shape, so other characters add no square to the
    // picture.
    defineFont(b, 1, 2, {squareGlyph()}, {'X'}, {1536});
    return b;
}

// How many glyph squares a field at (10, 10) shows on its first line.
int squaresShown(const QImage &image, int top = 20)
{
    // Text starts 2 px inside the box, so the squares cover x 12 to 32, 42 to 62, 72 to 92 and so
    // on, and sampling from 22 in steps of 30 hits their centres. Counting stops at the first
    // sample that isn't red, so a square after a gap isn't counted. A caret after three glyphs
    // stands at x 102, between the samples at 82 and 112, and doesn't change the count.
    int count = 0;
    for (int x = 22; x < image.width(); x += 30) {
        if (!near(image.pixelColor(x, top), QColor(200, 0, 0), 40))
            break;
        ++count;
    }
    return count;
}

// Gives null when the reader rejects the bytes. Otherwise the parsed movie is moved into a shared
// const object that the library holds.
std::shared_ptr<CharacterLibrary> libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    return movie
        ? std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)))
        : nullptr;
}

// Reads a variable straight from the root timeline's own variables, without running a script.
// Names match regardless of case. A missing variable, or a root without a variables object, yields
// a default ScriptValue, so a comparison with the expected text then fails rather than crashing.
ScriptValue rootVariable(const MovieTimeline &timeline, const QString &name)
{
    const ObjectPtr &variables = timeline.root().variables;
    const ScriptValue *value = variables ? variables->own(name, Qt::CaseInsensitive) : nullptr;
    return value ? *value : ScriptValue();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so no player,
// folder or clock carries over from one row to the next.
class TestScriptText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boundFieldsShowTheirVariable_data();
    void boundFieldsShowTheirVariable();
    void aFieldGivesAMissingVariableItsText();
    void textFieldMembers_data();
    void textFieldMembers();
    void createdFieldsShowTheirText();
    void selectionFollowsTheFocus();
    void typingIntoTheFocusedFieldWritesTheVariable();
    void readOnlyFieldsAndLimitsRefuseTyping();

private:
    // Saves the movie to the temporary folder and loads it into a new player, replacing an earlier
    // one. The returned pointer is not owning: m_player keeps the object until cleanup() or the
    // next open(). Null means that loading failed. Clicks and pixel checks count on the 200 x 200
    // size.
    MoviePlayer *open(const QByteArray &swf)
    {
        m_player = std::make_unique<MoviePlayer>();
        m_player->resize(200, 200);
        const QString path = SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("t.swf"), swf);
        if (!m_player->load(path))
            return nullptr;
        return m_player.get();
    }
    void click(QPoint at)
    {
        QTest::mousePress(m_player.get(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(m_player.get(), Qt::LeftButton, {}, at);
    }
    // Needs a player whose open() succeeded. The cast is unchecked and relies on the player's
    // scene being a RenderScene.
    const MovieTimeline &playerTimeline()
    {
        return *static_cast<RenderScene *>(m_player->scene())->timeline();
    }
    QImage picture(const QString &name)
    {
        const QImage image = m_player->grab().toImage();
        WindowPictures::keep(image, QStringLiteral("text-") + name);
        return image;
    }

    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoviePlayer> m_player;
};

void TestScriptText::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestScriptText::cleanup()
{
    // Torn down in reverse order of creation: the player goes while the folder it loaded from and
    // the virtual clock still exist.
    m_player.reset();
    m_dir.reset();
    m_time.reset();
}

// Each row names the variable in one path notation and sets it from root scripts, often in a
// different notation. Both must reach the same variable for the picture to change.
void TestScriptText::boundFieldsShowTheirVariable_data()
{
    QTest::addColumn<bool>("inSprite"); // the field stands in sprite "a", else on the root
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("setFirst"); // root scripts of frames 1 and 2
    QTest::addColumn<QString>("setSecond");

    // The second value is the number 1, not a string. It has no glyph, so this row expects the
    // count to drop from 3 to 0, while the others go from 3 to 1.
    QTest::newRow("plain name") << false << "v"
                                << "push \"v\" \"XXX\"; setvar"
                                << "push \"v\" 1; setvar";
    QTest::newRow("slash path") << false << "/a:v"
                                << "push \"/a:v\" \"XXX\"; setvar"
                                << "push \"/a:v\" \"X\"; setvar";
    QTest::newRow("dot path") << false << "_root.a.v"
                              << "push \"a.v\" \"XXX\"; setvar"
                              << "push \"a.v\" \"X\"; setvar";
    QTest::newRow("colon after dots") << false << "_root.a:v"
                                      << "push \"a.v\" \"XXX\"; setvar"
                                      << "push \"a.v\" \"X\"; setvar";
    QTest::newRow("parent from a sprite") << true << "../:v"
                                          << "push \"v\" \"XXX\"; setvar"
                                          << "push \"v\" \"X\"; setvar";
    QTest::newRow("own timeline of a sprite") << true << "v"
                                              << "push \"a.v\" \"XXX\"; setvar"
                                              << "push \"a.v\" \"X\"; setvar";
}

void TestScriptText::boundFieldsShowTheirVariable()
{
    QFETCH(bool, inSprite);
    QFETCH(QString, variable);
    QFETCH(QString, setFirst);
    QFETCH(QString, setSecond);
    SwfBuilder b = textStage();
    Field field;
    field.variable = variable;
    // Five glyphs differ from the three and one that the scripts set, so a field still showing its
    // own text fails the count.
    field.text = QStringLiteral("XXXXX");
    defineField(b, 2, field);
    SwfSpriteBuilder sprite;
    if (inSprite)
        sprite.placeObject2(1, 2);
    sprite.showFrame();
    b.defineSprite(3, sprite);
    // The sprite is placed in all rows, even when it is empty, because the paths through "a" need
    // it to exist before the frame's script runs.
    b.placeObject2(1, 3, {}, {}, {}, QStringLiteral("a"));
    if (!inSprite)
        b.placeObject2(2, 2);
    b.doAction(ActionAssembler::assemble(setFirst));
    b.showFrame();
    // The stop holds the movie on frame 2, so it can't loop back and run the first script again.
    b.doAction(ActionAssembler::assemble(setSecond + QStringLiteral("; stop")));
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.ok());
    const QImage first = h.render();
    WindowPictures::keep(first, QStringLiteral("text-bound-%1").arg(QTest::currentDataTag()));
    QCOMPARE(squaresShown(first), 3);
    // One tick moves to frame 2 and runs its script, and the next render must pick up the new
    // value from the binding.
    h.timeline().tick(true);
    // The second frame's value: one glyph ("1" has none in the font, so nothing).
    const int expected = setSecond.contains(QLatin1String("1;")) ? 0 : 1;
    QCOMPARE(squaresShown(h.render()), expected);
}

void TestScriptText::aFieldGivesAMissingVariableItsText()
{
    SwfBuilder b = textStage();
    Field field;
    field.variable = QStringLiteral("v");
    field.text = QStringLiteral("XX");
    defineField(b, 2, field);
    b.placeObject2(1, 2);
    // No script assigns v. Tracing "XX" in the same frame shows that the field has created the
    // variable before the frame's actions run.
    b.doAction(ActionAssembler::assemble(QStringLiteral("push \"v\"; getvar; trace")));
    b.showFrame();
    QStringList lines;
    MovieTimeline timeline(libraryOf(b.bytes()), [&](const QString &l) { lines.append(l); });
    QCOMPARE(lines, QStringList {QStringLiteral("XX")});
    QCOMPARE(rootVariable(timeline, QStringLiteral("v")).string(), QStringLiteral("XX"));
}

void TestScriptText::textFieldMembers_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // trace lines joined by '|'

    const QString get = QStringLiteral("push \"t\"; getvar; push \"%1\"; getmember; trace");
    // %2 goes into the script as it stands, so string values must bring their own quotes while
    // numbers such as 255 go in bare.
    const QString set = QStringLiteral("push \"t\"; getvar; push \"%1\" %2; setmember");
    QTest::newRow("text and variable")
        << get.arg("text") + ";" + get.arg("variable") + ";" + get.arg("type") << "XX|v|input";
    QTest::newRow("setting text writes the variable")
        << set.arg("text", "\"XXX\"") + "; push \"v\"; getvar; trace;" + get.arg("length")
        << "XXX|3";
    QTest::newRow("html text is escaped")
        << set.arg("text", "\"a<b\"") + ";" + get.arg("htmlText") << "a&lt;b";
    // Width follows the 30 px advance: two glyphs give 60, and three give 90 once the text has
    // been replaced.
    QTest::newRow("text width") << get.arg("textWidth") + ";" + set.arg("text", "\"XXX\"") + ";" +
            get.arg("textWidth") << "60|90";
    QTest::newRow("colour") << set.arg("textColor", "255") + ";" + get.arg("textColor") << "255";
    QTest::newRow("max chars and type") << get.arg("maxChars") + ";" + set.arg("maxChars", "4") +
            ";" + get.arg("maxChars") + ";" + set.arg("type", "\"dynamic\"") + ";" +
            get.arg("type") << "null|4|dynamic";
    // _width stays at the 180 px of the bounds after the move, and _height goes from 40 to the 60
    // that was set.
    QTest::newRow("position and size") << set.arg("_x", "15") + ";" + get.arg("_x") + ";" +
            get.arg("_width") + ";" + set.arg("_height", "60") + ";" +
            get.arg("_height") << "15|180|60";
    QTest::newRow("scroll of one line") << get.arg("scroll") + ";" + get.arg("maxscroll") << "1|1";
    QTest::newRow("name and parent") << get.arg("_name") +
            "; push \"t\"; getvar; push "
            "\"_parent\"; getmember; trace"
                                     << "t|_level0";
}

void TestScriptText::textFieldMembers()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    SwfBuilder b = textStage();
    Field field;
    field.variable = QStringLiteral("v");
    field.text = QStringLiteral("XX");
    defineField(b, 2, field);
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("t"));
    b.doAction(ActionAssembler::assemble(script));
    b.showFrame();
    QStringList lines;
    // Constructing the timeline already runs the first frame's script, so the trace lines are
    // complete on the next line.
    MovieTimeline timeline(libraryOf(b.bytes()), [&](const QString &l) { lines.append(l); });
    QCOMPARE(lines.join(QLatin1Char('|')), expected);
}

void TestScriptText::createdFieldsShowTheirText()
{
    SwfBuilder b = textStage();
    // Arguments are pushed last to first, then their count, the object and the method name. The
    // first line therefore calls createTextField("f", 5, 20, 100, 150, 40) on _root: name, depth,
    // x, y, width, height.
    b.doAction(ActionAssembler::assemble(QStringLiteral(
        "push 40 150 100 20 5 \"f\" 6 \"_root\"; getvar; push \"createTextField\"; callmethod; pop;"
        "push \"f\"; getvar; push \"text\" \"Hello\"; setmember;"
        "push \"f\"; getvar; push \"border\" true; setmember;"
        "push \"f\"; getvar; push \"_x\"; getmember; trace;"
        "push \"f\"; getvar; push \"text\"; getmember; trace")));
    b.showFrame();
    QStringList lines;
    // The harness runs the movie for the picture, and the separate timeline below runs it again to
    // collect the trace lines.
    RenderHarness h(b.bytes());
    MovieTimeline timeline(libraryOf(b.bytes()), [&](const QString &l) { lines.append(l); });
    QCOMPARE(lines, (QStringList {QStringLiteral("20"), QStringLiteral("Hello")}));
    const QImage image = h.render();
    WindowPictures::keep(image, QStringLiteral("text-created"));
    // Its border frames the box at (20, 100), 150 x 40; the text is dark inside it.
    QVERIFY(qGray(image.pixel(19, 120)) + qGray(image.pixel(20, 120)) < 300);
    QVERIFY(qGray(image.pixel(169, 120)) + qGray(image.pixel(170, 120)) < 300);
    int dark = 0;
    // The scanned area stays inside the box, clear of the border, so the dark pixels found here
    // come from the text.
    for (int y = 102; y < 138; ++y) {
        for (int x = 22; x < 100; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    COMPARE_COLOR(image.pixelColor(10, 60), Qt::white, 0);
}

void TestScriptText::selectionFollowsTheFocus()
{
    SwfBuilder b = textStage();
    Field input;
    input.text = QStringLiteral("XXXX");
    defineField(b, 2, input);
    // Shares the text of the first field but is neither editable nor selectable, which is what
    // makes setFocus refuse it.
    Field fixed = input;
    fixed.readOnly = true;
    fixed.noSelect = true;
    fixed.bounds = pxRect(10, 100, 180, 40);
    defineField(b, 3, fixed);
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("t"));
    b.placeObject2(2, 3, {}, {}, {}, QStringLiteral("fixed"));
    // The caller pushes the arguments and their count before this piece. "push 3 1 2;" is two
    // arguments in reverse, so it calls setSelection(1, 3), and "push 0;" calls without arguments.
    const QString call = QStringLiteral("push \"Selection\"; getvar; push \"%1\"; callmethod;");
    b.doAction(ActionAssembler::assemble(
        QStringLiteral("push \"fixed\" 1;") + call.arg("setFocus") + "trace;" + "push 0;" +
        call.arg("getFocus") + "trace;" + "push \"t\" 1;" + call.arg("setFocus") + "trace;" +
        "push 0;" + call.arg("getFocus") + "trace;" + "push 3 1 2;" + call.arg("setSelection") +
        "pop; push 0;" + call.arg("getBeginIndex") + "trace; push 0;" + call.arg("getEndIndex") +
        "trace; push null 1;" + call.arg("setFocus") + "pop; push 0;" + call.arg("getFocus") +
        "trace; push 0;" + call.arg("getCaretIndex") + "trace"));
    b.showFrame();
    QStringList lines;
    MovieTimeline timeline(libraryOf(b.bytes()), [&](const QString &l) { lines.append(l); });
    // In order: focus on "fixed" is refused and stays null, "t" accepts it and is reported by its
    // full path, the selection runs from 1 to 3, and after setFocus(null) there is no focus and
    // the caret index is -1.
    QCOMPARE(lines.join(QLatin1Char('|')), QStringLiteral("false|null|true|_level0.t|1|3|null|-1"));
}

void TestScriptText::typingIntoTheFocusedFieldWritesTheVariable()
{
    SwfBuilder b = textStage();
    Field input;
    input.variable = QStringLiteral("v");
    input.multiline = true;
    input.bounds = pxRect(10, 10, 180, 70);
    defineField(b, 2, input);
    Field shown; // shows the same variable, below
    shown.variable = QStringLiteral("v");
    shown.readOnly = true;
    shown.bounds = pxRect(10, 100, 180, 40);
    defineField(b, 3, shown);
    b.placeObject2(1, 2);
    b.placeObject2(2, 3);
    b.showFrame();
    b.showFrame();
    MoviePlayer *player = open(b.bytes());
    QVERIFY(player);
    // The click gives the field the focus, without which the keys below would not reach it.
    click(QPoint(100, 30));
    // Traced: "XXX", Backspace leaves "XX", Left puts the caret between them, Delete leaves "X"
    // with the caret behind it, and two more keys give "XXX" with the caret at the end, at x 12 +
    // 3 * 30 = 102.
    QTest::keyClicks(player, QStringLiteral("XXX"));
    QTest::keyClick(player, Qt::Key_Backspace);
    QTest::keyClick(player, Qt::Key_Left);
    QTest::keyClick(player, Qt::Key_Delete);
    QTest::keyClicks(player, QStringLiteral("XX"));
    QCOMPARE(rootVariable(playerTimeline(), QStringLiteral("v")).string(), QStringLiteral("XXX"));
    QImage image = picture(QStringLiteral("typed"));
    QCOMPARE(squaresShown(image), 3);
    QCOMPARE(squaresShown(image, 110), 3); // the other field follows the variable
    // The caret stands after the third glyph, in the text's colour.
    COMPARE_COLOR(image.pixelColor(102, 20), QColor(200, 0, 0), 60);
    // The field is multiline, so Return adds a line break, which the variable stores as a carriage
    // return. The second line lies 20 px lower, at y 32 to 52, and is sampled at 40.
    QTest::keyClick(player, Qt::Key_Return);
    QTest::keyClicks(player, QStringLiteral("X"));
    QCOMPARE(rootVariable(playerTimeline(), QStringLiteral("v")).string(),
             QStringLiteral("XXX\rX"));
    m_time->advance(200); // ticks: the script side keeps what was typed
    player->advanceClock();
    image = picture(QStringLiteral("typed-two-lines"));
    QCOMPARE(squaresShown(image, 40), 1); // the second line
    COMPARE_COLOR(image.pixelColor(42, 40), QColor(200, 0, 0),
                  60); // a looped frame keeps the caret
    // A click outside every field takes the focus away: keys no longer type.
    click(QPoint(100, 180));
    QTest::keyClicks(player, QStringLiteral("X"));
    QCOMPARE(rootVariable(playerTimeline(), QStringLiteral("v")).string(),
             QStringLiteral("XXX\rX"));
}

void TestScriptText::readOnlyFieldsAndLimitsRefuseTyping()
{
    SwfBuilder b = textStage();
    Field limited;
    limited.variable = QStringLiteral("v");
    // Four keys are typed against this limit of two, so the last two must be dropped.
    limited.maxLength = 2;
    defineField(b, 2, limited);
    Field fixed;
    fixed.variable = QStringLiteral("w");
    fixed.text = QStringLiteral("X");
    fixed.readOnly = true;
    fixed.bounds = pxRect(10, 100, 180, 40);
    defineField(b, 3, fixed);
    b.placeObject2(1, 2);
    b.placeObject2(2, 3);
    b.showFrame();
    MoviePlayer *player = open(b.bytes());
    QVERIFY(player);
    click(QPoint(100, 30));
    QTest::keyClicks(player, QStringLiteral("XXXX"));
    QTest::keyClick(player, Qt::Key_Return); // one line only
    QCOMPARE(rootVariable(playerTimeline(), QStringLiteral("v")).string(), QStringLiteral("XX"));
    // This field has readOnly but not noSelect, so unlike "fixed" in the selection test it can be
    // selected. Neither typing nor Backspace may change w, which keeps the "X" it got from the
    // field's initial text.
    click(QPoint(100, 120)); // selectable, but not for typing
    QTest::keyClicks(player, QStringLiteral("XX"));
    QTest::keyClick(player, Qt::Key_Backspace);
    QCOMPARE(rootVariable(playerTimeline(), QStringLiteral("w")).string(), QStringLiteral("X"));
    const QImage image = picture(QStringLiteral("limits"));
    QCOMPARE(squaresShown(image), 2);
    QCOMPARE(squaresShown(image, 110), 1);
}

// Supplies main(). The include after it is needed because the Q_OBJECT class is declared in a
// .cpp, so its generated code has to be compiled here.
QTEST_MAIN(TestScriptText)
#include "tst_script_text.moc"
