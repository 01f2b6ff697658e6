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

constexpr int px = 20;

QString traced(const QString &text)
{
    return QStringLiteral("push \"%1\"; trace").arg(text);
}

// `target.name = function (a, b...) { trace(label + " " + a + " " + b ...) }`; target is a
// variable or path the script reads.
QString handler(const QString &target, const QString &name, const QString &label, int arguments)
{
    QString parameters;
    QString body = QStringLiteral("push \"%1\"; ").arg(label);
    for (int i = 0; i < arguments; ++i) {
        const QString parameter = QStringLiteral("a%1").arg(i);
        parameters += QStringLiteral(" \"%1\"").arg(parameter);
        body += QStringLiteral("push \" \"; add2; push \"%1\"; getvar; add2; ").arg(parameter);
    }
    return QStringLiteral("push \"%1\"; getvar; push \"%2\"; function \"\"%3 { %4trace }; "
                          "setmember; ")
        .arg(target, name, parameters, body);
}

// `target.name = <value code>`
QString setMember(const QString &target, const QString &name, const QString &value)
{
    return QStringLiteral("push \"%1\"; getvar; push \"%2\"; %3; setmember; ")
        .arg(target, name, value);
}

// trace(Selection.setFocus(<argument code>))
QString setFocus(const QString &argument)
{
    return argument +
        QStringLiteral("; push 1 \"Selection\"; getvar; push \"setFocus\"; "
                       "callmethod; trace; ");
}

QString traceFocus()
{
    return QStringLiteral("push 0 \"Selection\"; getvar; push \"getFocus\"; callmethod; trace; ");
}

// A Selection listener tracing "moved <old> <new>".
QString selectionListener()
{
    return QStringLiteral("push \"l\" 0; initobject; setvar; ") +
        handler(QStringLiteral("l"), QStringLiteral("onSetFocus"), QStringLiteral("moved"), 2) +
        QStringLiteral("push \"l\"; getvar; push 1 \"Selection\"; getvar; push \"addListener\"; "
                       "callmethod; pop; ");
}

// A minimal input DefineEditText (no font: the system's), empty.
void defineInput(SwfWriter &swf, quint16 id, const QRect &bounds)
{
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
//   b1  button, a blue 40 px square at (120, 120); its press and release trace
// Frame 1 runs `rootScript` and stops.
QByteArray focusMovie(const QString &rootScript, int version = 7)
{
    SwfBuilder b(version, QSize(200, 200), 12);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRectF(0, 0, 40 * px, 40 * px), Qt::red);
    b.defineShapeRect(2, QRectF(0, 0, 40 * px, 40 * px), Qt::blue);
    b.defineShapeRect(3, QRectF(0, 0, 40 * px, 40 * px), Qt::green);
    b.defineShapeRect(4, QRectF(0, 0, 20 * px, 20 * px), Qt::darkGray);
    EffectFixtures::defineButton2(
        b, 10, {{2, 1, {}, 0x0f, {}, {}}},
        {{ButtonCondition::OverUpToOverDown, ActionAssembler::assemble(traced("b1 press"))},
         {ButtonCondition::OverDownToOverUp, ActionAssembler::assemble(traced("b1 release"))}});
    EffectFixtures::defineButton2(b, 12, {{4, 1, {}, 0x0f, {}, {}}}, {});
    SwfSpriteBuilder red;
    red.placeObject2(1, 1);
    red.showFrame();
    b.defineSprite(11, red);
    SwfSpriteBuilder green;
    green.placeObject2(1, 3);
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
    b.doAction(ActionAssembler::assemble(rootScript));
    b.stop();
    b.showFrame();
    return b.bytes();
}

std::shared_ptr<CharacterLibrary> libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return nullptr;
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

bool near(const QColor &a, const QColor &b, int tolerance = 30)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
        std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

const QColor yellow(255, 255, 0);

} // namespace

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
    void keysReachTheFocusedObject_data();
    void keysReachTheFocusedObject();
    void focusRectangleAfterKeyboardNavigation_data();
    void focusRectangleAfterKeyboardNavigation();

private:
    MoviePlayer *open(const QByteArray &swf, QSize size = QSize(200, 200))
    {
        m_player = std::make_unique<MoviePlayer>();
        auto scene = std::make_unique<RenderScene>();
        scene->setTraceSink([this](const QString &line) { m_lines.append(line); });
        m_player->setScene(std::move(scene));
        m_player->resize(size);
        const QString path = SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("f.swf"), swf);
        if (!m_player->load(path))
            return nullptr;
        return m_player.get();
    }
    void sendMouse(QEvent::Type type, QPoint at)
    {
        const Qt::MouseButton button =
            type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButton(Qt::LeftButton);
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
                m_at = QPoint(xy[0].toInt(), xy[1].toInt());
                sendMouse(QEvent::MouseMove, m_at);
            } else {
                const bool down = step.startsWith(QLatin1Char('+'));
                const QString name = step.mid(1);
                if (named.contains(name)) {
                    if (down)
                        QTest::keyPress(m_player.get(), named.value(name));
                    else
                        QTest::keyRelease(m_player.get(), named.value(name));
                } else {
                    const char key = name.at(0).toLatin1();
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
    QString takeLines()
    {
        const QString text = m_lines.join(QLatin1Char('|'));
        m_lines.clear();
        return text;
    }
    QImage frame() { return m_player->grab().toImage(); }

    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoviePlayer> m_player;
    QStringList m_lines;
    QPoint m_at;
    bool m_held = false;
};

void TestScriptFocus::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_lines.clear();
    m_held = false;
    m_at = QPoint(100, 190);
}

void TestScriptFocus::cleanup()
{
    m_player.reset();
    m_dir.reset();
    m_time.reset();
}

void TestScriptFocus::selectionMovesTheFocus_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // trace lines joined by '|'

    const QString b1 = QStringLiteral("push \"b1\"; getvar");
    const QString c1 = QStringLiteral("push \"c1\"; getvar");
    QTest::newRow("a button takes it; getFocus gives its path")
        << setFocus(b1) + traceFocus() << "true|_level0.b1";
    QTest::newRow("an edit text by its path")
        << setFocus(QStringLiteral("push \"t1\"")) + traceFocus() << "true|_level0.t1";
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
    QTest::newRow("the same focus again changes nothing")
        << selectionListener() + setFocus(b1) + setFocus(b1) << "true|true|moved null _level0.b1";
}

void TestScriptFocus::selectionMovesTheFocus()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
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

    const QString listener =
        QStringLiteral("push \"l\" 0; initobject; setvar; push \"l\"; getvar; "
                       "push \"onSetFocus\"; function \"\" \"o\" \"n\" { push "
                       "\"n\"; getvar; trace }; setmember; push \"l\"; getvar; "
                       "push 1 \"Selection\"; getvar; push \"addListener\"; "
                       "callmethod; pop; ");
    const QString pressable =
        handler(QStringLiteral("c1"), QStringLiteral("onPress"), QStringLiteral("p"), 0);
    // By where they stand: t1 (top 10), c1 (top 20), c2's inner button (120, left 20), b1.
    QTest::newRow("by position, then round again")
        << listener + pressable << "tab tab tab tab tab"
        << "_level0.t1|_level0.c1|_level0.c2.inner|_level0.b1|_level0.t1";
    QTest::newRow("shift+tab goes back from the last")
        << listener + pressable << "backtab backtab tab"
        << "_level0.b1|_level0.c2.inner|_level0.b1";
    QTest::newRow("plain clips are left out") << listener << "tab tab tab"
                                              << "_level0.t1|_level0.c2.inner|_level0.b1";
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
    focus.removeAll(QStringLiteral("b1 press"));
    focus.removeAll(QStringLiteral("b1 release"));
    QCOMPARE(focus.join(QLatin1Char('|')), expected);
}

void TestScriptFocus::keysReachTheFocusedObject_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");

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
    QTest::newRow("a focused Key listener hears each key once") << c1Keys + focusC1 +
            QStringLiteral("push \"c1\"; getvar; push 1 \"Key\"; getvar; push \"addListener\"; "
                           "callmethod; pop") << "+a -a"
                                                                << "true|c1 down|c1 up";
    QTest::newRow("a focused button hears them too")
        << handler(QStringLiteral("b1"), QStringLiteral("onKeyDown"), QStringLiteral("b1 key"), 0) +
            setFocus(QStringLiteral("push \"b1\"; getvar"))
        << "+a -a"
        << "true|b1 key";
    QTest::newRow("enter presses the focused button, its release releases it")
        << QString() << "tab tab tab +Return -Return +Space -Space"
        << "b1 press|b1 release|b1 press|b1 release";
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
    QVERIFY(near(image.pixelColor(121, 140), Qt::blue));
    QVERIFY(near(image.pixelColor(117, 140), Qt::white));
}

QTEST_MAIN(TestScriptFocus)
#include "tst_script_focus.moc"
