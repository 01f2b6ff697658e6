/*
 * Builds small SWF movies in memory, each with one button, plays them in a MoviePlayer and checks
 * how the player reacts to synthetic mouse and key events. A test fills in a ButtonMovie,
 * buttonMovie() turns it into bytes, and open() saves these to a temporary file and loads it.
 * Mouse input goes through send(), which remembers in m_held whether the button is down between
 * calls. Results are read back as pixel colours, the cursor shape and FrameNum(), where reaching
 * frame 2 shows that the bytecode from gotoFrame2() ran.
 */
#include "SwfBuilder.h"
#include "SwfEffectFixtures.h"
#include "SwfRenderFixtures.h"

#include "movie/MoviePlayer.h"
#include "platform/TimeSource.h"

#include <QTemporaryDir>
#include <QtTest>

// The movie's buttons inside the player control: their states follow the pointer over the
// player, their actions run on their transitions and move the movie's timeline.

using namespace RenderFixtures;
using namespace EffectFixtures;

namespace {

// SWF measures in twips, 20 to a pixel, so 80 * px is 1600 units. Mouse points and grabbed pixels
// are in plain pixels and are not multiplied.
constexpr int px = 20;
const QColor upColour(200, 0, 0);
const QColor overColour(0, 160, 0);
const QColor downColour(0, 0, 200);
const QColor doneColour(230, 200, 0);

// 200 x 200 px. A button at (40, 40): its up, over and down states draw 80 px squares in their
// colours; its hit area is the left half only. Frame 2 shows a yellow mark at (150, 150).
struct ButtonMovie
{
    QVector<ButtonAction> actions;
    bool menu = false;
    bool firstVersion = false;
    QByteArray releaseActions; // first version
    bool inSprite = false;
    SwfColorTransform overTint;
};

// The movie has three frames, counted from 0: it stops on the first, the second adds nothing and
// the third adds the mark. A jump to frame 2 thus changes both the frame number and the picture,
// and as nothing removes the button, its state can still be checked there.
QByteArray buttonMovie(const ButtonMovie &layout)
{
    SwfBuilder b(10, QSize(200, 200), 12);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRectF(0, 0, 80 * px, 80 * px), upColour);
    b.defineShapeRect(2, QRectF(0, 0, 80 * px, 80 * px), overColour);
    b.defineShapeRect(3, QRectF(0, 0, 80 * px, 80 * px), downColour);
    b.defineShapeRect(4, QRectF(0, 0, 40 * px, 80 * px), Qt::black);
    b.defineShapeRect(5, QRectF(0, 0, 20 * px, 20 * px), doneColour);
    // The fourth value of each record is its state flag: 1 up, 2 over, 4 down, 8 hit area. With
    // one flag per record, each state shows a single square, so the colour of one pixel tells the
    // state.
    QVector<ButtonRecord2> records {{1, 1, {}, 0x01, {}, {}},
                                    {2, 1, {}, 0x02, layout.overTint, {}},
                                    {3, 1, {}, 0x04, {}, {}},
                                    {4, 1, {}, 0x08, {}, {}}};
    if (layout.firstVersion)
        defineButton1(b, 10, records, layout.releaseActions);
    else
        defineButton2(b, 10, records, layout.actions, layout.menu);
    const QTransform at = QTransform::fromTranslate(40 * px, 40 * px);
    if (layout.inSprite) {
        // The sprite stops on its first frame; its second shows the mark.
        SwfSpriteBuilder sprite;
        // The sprite is placed without an offset, so the button and the mark lie at the same stage
        // points as in the plain layout. Here the mark comes in frame 1, not 2.
        sprite.placeObject2(1, 10, at);
        sprite.stop();
        sprite.showFrame();
        sprite.placeObject2(2, 5, QTransform::fromTranslate(140 * px, 140 * px));
        sprite.showFrame();
        b.defineSprite(11, sprite);
        b.placeObject2(1, 11);
    } else {
        b.placeObject2(1, 10, at);
    }
    b.stop();
    b.showFrame();
    b.showFrame();
    b.placeObject2(2, 5, QTransform::fromTranslate(140 * px, 140 * px));
    b.showFrame();
    return b.bytes();
}

QByteArray gotoFrame2()
{
    return SwfTimelineWriter::actionGotoFrame(2);
}

} // namespace

class TestButtons : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statesFollowThePointer();
    void releaseInsideRunsItsActions_data();
    void releaseInsideRunsItsActions();
    void transitionsRunTheirOwnConditions_data();
    void transitionsRunTheirOwnConditions();
    void menuButtonsTakeAPressThatBeganElsewhere();
    void keyConditionsRunWhereverThePointerIs();
    void actionsTargetTheTimelineHoldingTheButton();
    void recordColourTransformsApply();

private:
    // Replaces the player of an earlier call but leaves m_held as it is, so a test that opens
    // twice must have released the button before. Returns null when loading fails, although
    // m_player is set even then.
    MoviePlayer *open(const QByteArray &swf)
    {
        m_player = std::make_unique<MoviePlayer>();
        m_player->resize(200, 200);
        const QString path = SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("b.swf"), swf);
        if (!m_player->load(path))
            return nullptr;
        return m_player.get();
    }
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        // Follows Qt's rule for buttons(): a press includes the button going down, a release no
        // longer includes the one going up. A move reports the left button only between the two,
        // which makes it a drag.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress || (type == QEvent::MouseMove && m_held)
            ? Qt::MouseButtons(Qt::LeftButton)
            : Qt::MouseButtons(Qt::NoButton);
        QMouseEvent event(type, QPointF(at), m_player->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(m_player.get(), &event);
        // Updated after delivery, because m_held describes what the next event will find.
        if (type == QEvent::MouseButtonPress)
            m_held = true;
        if (type == QEvent::MouseButtonRelease)
            m_held = false;
    }
    void moveTo(QPoint at) { send(QEvent::MouseMove, at); }
    void press(QPoint at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void release(QPoint at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton); }
    QColor colourAt(QPoint at) { return m_player->grab().toImage().pixelColor(at); }

    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoviePlayer> m_player;
    bool m_held = false;
};

// Points of the button: inside its hit area, drawn but outside the hit area, and away.
const QPoint hitPoint(60, 80);
// The button is drawn for x from 40 to 120 but takes the pointer only from 40 to 80, so x = 100
// tells the two areas apart.
const QPoint drawnOnly(100, 80);
const QPoint away(20, 180);
const QPoint mark(150, 150);

void TestButtons::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_held = false;
}

void TestButtons::cleanup()
{
    // The player goes first, while the folder its movie came from and the time source still exist.
    m_player.reset();
    m_dir.reset();
    m_time.reset();
}

void TestButtons::statesFollowThePointer()
{
    MoviePlayer *player = open(buttonMovie({}));
    QVERIFY(player);
    // The colour is read at hitPoint throughout, wherever the pointer is, because all three
    // squares cover that point.
    QCOMPARE(colourAt(hitPoint), upColour);
    moveTo(drawnOnly); // drawn, but outside the hit area
    QCOMPARE(colourAt(hitPoint), upColour);
    QCOMPARE(player->cursor().shape(), Qt::ArrowCursor);
    moveTo(hitPoint);
    QCOMPARE(colourAt(hitPoint), overColour);
    QCOMPARE(player->cursor().shape(), Qt::PointingHandCursor);
    press(hitPoint);
    QCOMPARE(colourAt(hitPoint), downColour);
    moveTo(away); // dragged out: the over state while the press lasts
    QCOMPARE(colourAt(hitPoint), overColour);
    moveTo(hitPoint);
    QCOMPARE(colourAt(hitPoint), downColour);
    moveTo(away);
    release(away);
    QCOMPARE(colourAt(hitPoint), upColour);
    QCOMPARE(player->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(player->FrameNum(), 0); // released outside: no release action
}

void TestButtons::releaseInsideRunsItsActions_data()
{
    QTest::addColumn<bool>("firstVersion");
    QTest::newRow("DefineButton2 on OverDownToOverUp") << false;
    QTest::newRow("DefineButton") << true;
}

void TestButtons::releaseInsideRunsItsActions()
{
    QFETCH(bool, firstVersion);
    ButtonMovie layout;
    layout.firstVersion = firstVersion;
    // Both fields are filled for either row; buttonMovie() uses only the one that belongs to the
    // chosen version.
    layout.releaseActions = gotoFrame2();
    layout.actions = {{ButtonCondition::OverDownToOverUp, gotoFrame2()}};
    MoviePlayer *player = open(buttonMovie(layout));
    QVERIFY(player);
    moveTo(hitPoint);
    press(hitPoint);
    // Still on frame 0 after the press, so the jump can only come from the release.
    QCOMPARE(player->FrameNum(), 0);
    release(hitPoint);
    QCOMPARE(player->FrameNum(), 2);
    QVERIFY(!player->Playing());
    QCOMPARE(colourAt(mark), doneColour);
    QCOMPARE(colourAt(hitPoint), overColour);
}

void TestButtons::transitionsRunTheirOwnConditions_data()
{
    // Each row has one letter in steps for each point in moves, and the tested transition must
    // come at the last step. In "drag over", mpmm enters the button, presses, drags out and drags
    // back; only the fourth step goes from out-down to over-down.
    QTest::addColumn<int>("condition");
    QTest::addColumn<QVector<QPoint>>("moves"); // m: move, p: press, r: release, by position
    QTest::addColumn<QString>("steps");
    QTest::newRow("roll over") << int(ButtonCondition::IdleToOverUp) << QVector<QPoint> {hitPoint}
                               << QStringLiteral("m");
    QTest::newRow("roll out") << int(ButtonCondition::OverUpToIdle)
                              << QVector<QPoint> {hitPoint, away} << QStringLiteral("mm");
    QTest::newRow("press") << int(ButtonCondition::OverUpToOverDown)
                           << QVector<QPoint> {hitPoint, hitPoint} << QStringLiteral("mp");
    QTest::newRow("drag out") << int(ButtonCondition::OverDownToOutDown)
                              << QVector<QPoint> {hitPoint, hitPoint, away}
                              << QStringLiteral("mpm");
    QTest::newRow("drag over") << int(ButtonCondition::OutDownToOverDown)
                               << QVector<QPoint> {hitPoint, hitPoint, away, hitPoint}
                               << QStringLiteral("mpmm");
    QTest::newRow("release outside")
        << int(ButtonCondition::OutDownToIdle) << QVector<QPoint> {hitPoint, hitPoint, away, away}
        << QStringLiteral("mpmr");
}

// Each condition runs on its own transition and on no other step before it.
void TestButtons::transitionsRunTheirOwnConditions()
{
    QFETCH(int, condition);
    QFETCH(QVector<QPoint>, moves);
    QFETCH(QString, steps);
    ButtonMovie layout;
    layout.actions = {{quint16(condition), gotoFrame2()}};
    MoviePlayer *player = open(buttonMovie(layout));
    QVERIFY(player);
    for (int i = 0; i < steps.size(); ++i) {
        // Checked before each step, so a condition that fires too early fails: with "mpm" the
        // frame must be 0 three times and 2 only after the third step.
        QCOMPARE(player->FrameNum(), 0);
        if (steps[i] == QLatin1Char('m'))
            moveTo(moves[i]);
        else if (steps[i] == QLatin1Char('p'))
            press(moves[i]);
        else
            release(moves[i]);
    }
    QCOMPARE(player->FrameNum(), 2);
}

void TestButtons::menuButtonsTakeAPressThatBeganElsewhere()
{
    for (const bool menu : {false, true}) {
        ButtonMovie layout;
        layout.menu = menu;
        layout.actions = {{ButtonCondition::OverDownToOverUp, gotoFrame2()}};
        MoviePlayer *player = open(buttonMovie(layout));
        QVERIFY(player);
        // Both kinds of button get the same four events. The plain one ignores a drag that began
        // elsewhere; the menu one goes down as the drag enters and takes the release as its own.
        moveTo(away);
        press(away);
        moveTo(hitPoint);
        QCOMPARE(colourAt(hitPoint), menu ? downColour : upColour);
        release(hitPoint);
        QCOMPARE(player->FrameNum(), menu ? 2 : 0);
    }
}

void TestButtons::keyConditionsRunWhereverThePointerIs()
{
    ButtonMovie layout;
    // A key condition keeps the key code in the top seven of its 16 bits, hence the shift by 9:
    // 'g' is 103 and becomes 52736. The pointer is never moved onto the button in this test.
    layout.actions = {{quint16('g' << 9), gotoFrame2()}, {quint16(13 << 9), {}}};
    MoviePlayer *player = open(buttonMovie(layout));
    QVERIFY(player);
    QTest::keyClick(player, Qt::Key_X);
    QCOMPARE(player->FrameNum(), 0);
    QTest::keyClick(player, Qt::Key_G, Qt::NoModifier);
    QCOMPARE(player->FrameNum(), 2);
}

// A button inside a sprite: its actions address the sprite, not the movie.
void TestButtons::actionsTargetTheTimelineHoldingTheButton()
{
    ButtonMovie layout;
    layout.inSprite = true;
    // Frame 1 of the sprite shows the mark, frame 1 of the movie does not. An action sent to the
    // movie would make FrameNum() 1 and leave the mark's place white.
    layout.actions = {{ButtonCondition::OverDownToOverUp, SwfTimelineWriter::actionGotoFrame(1)}};
    MoviePlayer *player = open(buttonMovie(layout));
    QVERIFY(player);
    QCOMPARE(colourAt(mark), QColor(Qt::white));
    moveTo(hitPoint);
    press(hitPoint);
    release(hitPoint);
    QCOMPARE(player->FrameNum(), 0);
    QCOMPARE(colourAt(mark), doneColour);
}

void TestButtons::recordColourTransformsApply()
{
    ButtonMovie layout;
    // Multipliers apply before the added values: (0, 160, 0) times 0 plus (255, 0, 0) is pure red,
    // which also differs from the up state's (200, 0, 0).
    layout.overTint.redMult = 0;
    layout.overTint.greenMult = 0;
    layout.overTint.blueMult = 0;
    layout.overTint.redAdd = 255; // over: pure red
    MoviePlayer *player = open(buttonMovie(layout));
    QVERIFY(player);
    moveTo(hitPoint);
    QCOMPARE(colourAt(hitPoint), QColor(255, 0, 0));
}

QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
