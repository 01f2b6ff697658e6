/*
 * Builds small movies in memory, plays them on a MovieTimeline and checks the display lists, frame
 * numbers and requested actions that result. Movie bytes pass through SwfReader into a
 * CharacterLibrary, from which the timeline is made; it starts on frame 0. From there tick moves
 * by one step and seek jumps, and both return the FrameActions meant for the movie's own clock,
 * while actions aimed at sprites change the sprite states inside the timeline. The seek tests
 * treat straight playing as the truth and compare whole states as text.
 */
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/SwfReader.h"
#include "movie/render/Timeline.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Twips in a pixel; shapes and translations here are in twips.
constexpr int px = 20;

std::shared_ptr<CharacterLibrary> libraryOf(const QByteArray &swf)
{
    // A movie that cannot be read gives a null library.
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return nullptr;
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

// Everything that decides what a display list shows, sprites included, as text.
QString dump(const TimelineState &state, int indent = 0)
{
    QString out;
    const QString pad(indent, QLatin1Char(' '));
    out += QStringLiteral("%1frame %2 %3\n")
               .arg(pad)
               .arg(state.frame)
               .arg(state.playing ? "playing" : "stopped");
    for (const auto &[depth, object] : state.objects) {
        const QTransform &m = object.matrix;
        out += QStringLiteral("%1@%2 #%3 [%4 %5 %6 %7 %8 %9] r%10 c%11 %12 %13\n")
                   .arg(pad)
                   .arg(depth)
                   .arg(object.characterId)
                   .arg(m.m11())
                   .arg(m.m12())
                   .arg(m.m21())
                   .arg(m.m22())
                   .arg(m.dx())
                   .arg(m.dy())
                   .arg(object.ratio)
                   .arg(object.clipDepth)
                   .arg(object.name)
                   .arg(object.colorTransform.redMult);
        // Sprites have a state of their own, dumped two spaces deeper, so a nested sprite on the
        // wrong frame also makes two dumps differ.
        if (object.sprite)
            out += dump(*object.sprite, indent + 2);
    }
    return out;
}

// Joins action records back to back into the body of one DoAction tag, to be run in the order
// given.
QByteArray actions(std::initializer_list<QByteArray> records)
{
    QByteArray all;
    for (const QByteArray &r : records)
        all += r;
    return all;
}

// A long movie: squares moving every frame, one replaced and removed now and then, and a
// three-frame sprite that stops itself on every third placement.
QByteArray longMovie(int frames)
{
    SwfBuilder b(10, QSize(200, 200), 30);
    b.defineShapeRect(1, QRect(0, 0, 200, 200), Qt::red);
    b.defineShapeRect(2, QRect(0, 0, 200, 200), Qt::blue);
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1);
    sprite.showFrame();
    sprite.moveObject2(1, QTransform::fromTranslate(100, 0));
    sprite.showFrame();
    sprite.moveObject2(1, QTransform::fromTranslate(200, 0));
    sprite.showFrame();
    b.defineSprite(3, sprite);
    b.placeObject2(1, 1);
    b.placeObject2(2, 3);
    for (int f = 0; f < frames; ++f) {
        // Both remainders are taken before scaling to twips: frame 175 moves the square to 5 px,
        // 85 px, which is (100, 1700). Frame 0 is left out because the object has just been placed
        // there.
        if (f > 0)
            b.moveObject2(1, QTransform::fromTranslate(f % 170 * px, f % 90 * px));
        // Depth 5 is filled at frames 10, 50, 90 and so on, and emptied 20 frames later, so a seek
        // can land on either side of both changes.
        if (f % 40 == 10)
            b.placeObject2(5, 2, QTransform::fromTranslate(f % 100 * px, 0));
        if (f % 40 == 30)
            b.removeObject2(5);
        // At frames 5, 30, 55 and so on, character 3 is put in place of the sprite already at
        // depth 2. A seek has to treat this just as playing does, or the sprite's frame will
        // differ.
        if (f % 25 == 5) {
            SwfTimelineWriter::Place replace;
            replace.move = true;
            replace.characterId = 3;
            b.placeObject2(2, replace);
        }
        b.showFrame();
    }
    return b.bytes();
}

} // namespace

// Lets FrameActions be used as a column of QTest data.
Q_DECLARE_METATYPE(FrameActions)

class TestTimeline : public QObject
{
    Q_OBJECT

private slots:
    void placeMoveReplaceAndRemove();
    void mainTimelineActionsReachTheClock_data();
    void mainTimelineActionsReachTheClock();
    void actionsAfterAStackOperationRun();
    void spriteActionsStayInTheirSprite();
    void setTargetAddressesANamedSprite();
    void spritesGoOnWhileTheMovieStands();
    void loopingStartsAgainFromAnEmptyList();
    void seekingShowsWhatPlayingShows();
    void backwardSeeksReplayFromASnapshot();
    void aSpriteThatNestsItselfStaysBounded();
    void charactersNotYetDefinedAreSkipped();
};

// Follows two objects through four frames. Depth 1 is placed with all its attributes, moved, given
// another character and removed; whatever a later tag leaves out must survive from the earlier
// ones.
void TestTimeline::placeMoveReplaceAndRemove()
{
    SwfBuilder b(10, QSize(200, 200), 12);
    b.defineShapeRect(1, QRect(0, 0, 100, 100), Qt::red);
    b.defineShapeRect(2, QRect(0, 0, 100, 100), Qt::blue);
    SwfColorTransform tint;
    tint.redMult = 128;
    b.placeObject2(1, 1, QTransform::fromTranslate(10, 20), tint, quint16(7), QStringLiteral("a"));
    b.placeObject(2, 2, QTransform::fromTranslate(30, 40));
    b.showFrame(); // 0
    b.moveObject2(1, QTransform::fromTranslate(50, 60));
    b.showFrame(); // 1: matrix changes, the rest stays
    // A move that also names a character is a replacement: no matrix or name is set here, so the
    // old ones must stay.
    SwfTimelineWriter::Place replace;
    replace.move = true;
    replace.characterId = 2;
    b.placeObject2(1, replace);
    b.showFrame(); // 2: new character, placement kept
    b.removeObject2(1);
    // The older tag names character and depth, while RemoveObject2 above names the depth alone.
    b.removeObject(2, 2);
    b.showFrame(); // 3: empty
    MovieTimeline timeline(libraryOf(b.bytes()));
    QCOMPARE(timeline.frameCount(), 4);

    const auto &objects = timeline.root().objects;
    // A new timeline has already run frame 0, with no tick needed.
    QCOMPARE(objects.size(), size_t(2));
    QCOMPARE(objects.at(1).characterId, quint16(1));
    QCOMPARE(objects.at(1).matrix, QTransform::fromTranslate(10, 20));
    QCOMPARE(objects.at(1).colorTransform.redMult, qint16(128));
    QCOMPARE(objects.at(1).ratio, quint16(7));
    QCOMPARE(objects.at(1).name, QStringLiteral("a"));
    QCOMPARE(objects.at(2).matrix, QTransform::fromTranslate(30, 40));

    // root() is asked again after each tick, so the checks hold whether or not the state object is
    // replaced.
    timeline.tick(true);
    QCOMPARE(timeline.root().objects.at(1).matrix, QTransform::fromTranslate(50, 60));
    QCOMPARE(timeline.root().objects.at(1).colorTransform.redMult, qint16(128));

    timeline.tick(true);
    QCOMPARE(timeline.root().objects.at(1).characterId, quint16(2));
    QCOMPARE(timeline.root().objects.at(1).matrix, QTransform::fromTranslate(50, 60));
    QCOMPARE(timeline.root().objects.at(1).name, QStringLiteral("a"));

    timeline.tick(true);
    QVERIFY(timeline.root().objects.empty());
}

// The left side is what frame 2 runs, the right side what the timeline should report. An empty
// gotoFrame means no jump, and a FrameActions with nothing set means that the clock is left alone.
// Frames count from 0.
void TestTimeline::mainTimelineActionsReachTheClock_data()
{
    QTest::addColumn<QByteArray>("records"); // in frame 2 of 6
    QTest::addColumn<FrameActions>("expected");
    using W = SwfTimelineWriter;
    QTest::newRow("stop") << W::actionStop() << FrameActions {{}, false};
    QTest::newRow("play") << W::actionPlay() << FrameActions {{}, true};
    QTest::newRow("go to frame stops there") << W::actionGotoFrame(4) << FrameActions {4, false};
    // A goto alone leaves the movie stopped; the Play after it turns that into playing, so the
    // order of the records matters.
    QTest::newRow("go to and play")
        << actions({W::actionGotoFrame(0), W::actionPlay()}) << FrameActions {0, true};
    QTest::newRow("go to label") << W::actionGotoLabel(QStringLiteral("end"))
                                 << FrameActions {5, false};
    QTest::newRow("label ignores case")
        << W::actionGotoLabel(QStringLiteral("END")) << FrameActions {5, false};
    QTest::newRow("unknown label")
        << W::actionGotoLabel(QStringLiteral("nowhere")) << FrameActions {};
    // Next and previous count from frame 2, where the action runs.
    QTest::newRow("next frame") << W::actionNextFrame() << FrameActions {3, false};
    QTest::newRow("previous frame") << W::actionPreviousFrame() << FrameActions {1, false};
    // Clamped to the last of the six frames, number 5.
    QTest::newRow("past the end") << W::actionGotoFrame(99) << FrameActions {5, false};
    QTest::newRow("quality and sounds are ignored")
        << actions({W::actionRecord(0x08), W::actionRecord(0x09)}) << FrameActions {};
}

// Runs the same actions along three paths: by playing into the frame, by seeking forward to it,
// and by seeking back to it from later on.
void TestTimeline::mainTimelineActionsReachTheClock()
{
    QFETCH(QByteArray, records);
    QFETCH(FrameActions, expected);
    SwfBuilder b(6, QSize(100, 100), 12);
    for (int f = 0; f < 6; ++f) {
        // Tags written before a ShowFrame belong to the frame it shows.
        if (f == 2)
            b.doAction(records);
        if (f == 5)
            b.frameLabel(QStringLiteral("end"));
        b.showFrame();
    }
    MovieTimeline timeline(libraryOf(b.bytes()));
    timeline.setSnapshotInterval(2); // frame 2 is kept, so a seek back there restores it whole
    QVERIFY(timeline.initialActions().isEmpty());
    QVERIFY(timeline.tick(true).isEmpty());
    const FrameActions got = timeline.tick(true);
    // The goto is reported, not carried out: the timeline still stands on frame 2, and acting on
    // the result is up to the caller.
    QCOMPARE(timeline.currentFrame(), 2);
    QCOMPARE(got.gotoFrame, expected.gotoFrame);
    QCOMPARE(got.playing, expected.playing);
    // A user's seek runs none of them; a goto's seek reports them.
    QVERIFY(timeline.seek(2).isEmpty());
    QCOMPARE(timeline.seek(1).isEmpty(), true);
    QCOMPARE(timeline.seek(2, true), expected);
    // Going past frame 2 first makes the next seek a backward one. It restores the snapshot and
    // replays no frame, and still has to report the frame's actions.
    timeline.seek(5);
    QCOMPARE(timeline.seek(2, true), expected);
    QCOMPARE(timeline.framesReplayedBySeek(), 0);
}

void TestTimeline::actionsAfterAStackOperationRun()
{
    // The push holds a type byte of 0, the text "x" and its terminator. The explicit length of 3
    // is needed because the data starts with a zero byte, where a plain C string would end.
    SwfBuilder b(6, QSize(100, 100), 12);
    // Stop, then ActionPush (0x96) of one string, then Play: the interpreter runs all three.
    b.doAction(actions({SwfTimelineWriter::actionStop(),
                        SwfTimelineWriter::actionRecord(0x96, QByteArray("\x00x\x00", 3)),
                        SwfTimelineWriter::actionPlay()}));
    b.showFrame();
    b.showFrame();
    MovieTimeline timeline(libraryOf(b.bytes()));
    // The last of Stop and Play wins. Had the run ended at the push, playing would be false.
    QCOMPARE(timeline.initialActions(), (FrameActions {{}, true}));
}

void TestTimeline::spriteActionsStayInTheirSprite()
{
    SwfBuilder b(6, QSize(100, 100), 12);
    b.defineShapeRect(1, QRect(0, 0, 100, 100), Qt::red);
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1);
    sprite.showFrame();
    sprite.frameLabel(QStringLiteral("two"));
    sprite.showFrame();
    // Lands in sprite frame 2. The goto in frame 3 would send the sprite back to "two", so a
    // sprite that ignored the stop would not just run on to its end.
    sprite.stop();
    sprite.showFrame();
    sprite.doAction(SwfTimelineWriter::actionGotoLabel(QStringLiteral("two")));
    sprite.showFrame();
    b.defineSprite(2, sprite);
    b.placeObject2(1, 2);
    for (int f = 0; f < 6; ++f)
        b.showFrame();
    MovieTimeline timeline(libraryOf(b.bytes()));
    const TimelineState *child = timeline.root().objects.at(1).sprite.get();
    QVERIFY(child);
    QCOMPARE(child->frame, 0);
    // Five ticks take the movie to frame 5 without looping, while the sprite goes 0, 1, 2 and
    // stays there.
    for (int f = 1; f < 6; ++f)
        QVERIFY(timeline.tick(true).isEmpty()); // nothing reaches the movie's clock
    // Fetched again rather than kept across the ticks, as the timeline may have replaced the
    // sprite's state.
    child = timeline.root().objects.at(1).sprite.get();
    QCOMPARE(child->frame, 2);
    QVERIFY(!child->playing);
}

void TestTimeline::setTargetAddressesANamedSprite()
{
    SwfBuilder b(6, QSize(100, 100), 12);
    b.defineShapeRect(1, QRect(0, 0, 100, 100), Qt::red);
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1);
    for (int f = 0; f < 5; ++f)
        sprite.showFrame();
    b.defineSprite(2, sprite);
    // Both are the same character, so only the instance name can tell them apart. The empty
    // arguments leave matrix, colour transform and ratio unset.
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("left"));
    b.placeObject2(2, 2, {}, {}, {}, QStringLiteral("right"));
    b.showFrame();
    // tellTarget("right") { gotoAndStop(4) }, then back to the movie: stop.
    b.doAction(
        actions({SwfTimelineWriter::actionSetTarget(QStringLiteral("right")),
                 SwfTimelineWriter::actionGotoFrame(3),
                 SwfTimelineWriter::actionSetTarget(QString()), SwfTimelineWriter::actionStop()}));
    b.showFrame();
    b.showFrame();
    MovieTimeline timeline(libraryOf(b.bytes()));
    // The tick enters movie frame 1 and runs its actions. Only the stop after the target is
    // cleared reaches the movie; the goto went to "right".
    QCOMPARE(timeline.tick(true), (FrameActions {{}, false}));
    const auto &objects = timeline.root().objects;
    // "left" simply advanced by the one tick and goes on playing. "right" stands on 3 because the
    // frame number in the record counts from 0.
    QCOMPARE(objects.at(1).sprite->frame, 1);
    QVERIFY(objects.at(1).sprite->playing);
    QCOMPARE(objects.at(2).sprite->frame, 3);
    QVERIFY(!objects.at(2).sprite->playing);
}

void TestTimeline::spritesGoOnWhileTheMovieStands()
{
    SwfBuilder b(6, QSize(100, 100), 12);
    SwfSpriteBuilder sprite;
    // Four frames, so two ticks do not bring the sprite round to its start.
    for (int f = 0; f < 4; ++f)
        sprite.showFrame();
    b.defineSprite(2, sprite);
    b.placeObject2(1, 2);
    b.showFrame();
    b.showFrame();
    MovieTimeline timeline(libraryOf(b.bytes()));
    // With false the movie keeps its frame while the sprite still advances: 0, 1, 2.
    timeline.tick(false);
    timeline.tick(false);
    QCOMPARE(timeline.currentFrame(), 0);
    QCOMPARE(timeline.root().objects.at(1).sprite->frame, 2);
    // A seek back to the same frame shows the frame as playing shows it: the sprite restarts.
    timeline.seek(0);
    QCOMPARE(timeline.root().objects.at(1).sprite->frame, 0);
}

// The square is placed in frame 1 and no tag removes it. When the second tick wraps to frame 0 it
// must be gone all the same, or objects would pile up with each loop.
void TestTimeline::loopingStartsAgainFromAnEmptyList()
{
    SwfBuilder b(6, QSize(100, 100), 12);
    b.defineShapeRect(1, QRect(0, 0, 100, 100), Qt::red);
    b.showFrame();
    b.placeObject2(1, 1);
    b.showFrame();
    MovieTimeline timeline(libraryOf(b.bytes()));
    QVERIFY(timeline.root().objects.empty());
    timeline.tick(true);
    QCOMPARE(timeline.root().objects.size(), size_t(1));
    timeline.tick(true);
    QCOMPARE(timeline.currentFrame(), 0);
    QVERIFY(timeline.root().objects.empty());
}

void TestTimeline::seekingShowsWhatPlayingShows()
{
    const QByteArray swf = longMovie(200);
    auto library = libraryOf(swf);
    QStringList played;
    MovieTimeline player(library);
    // played[f] is the text of frame f; frame 0 is taken before the first tick.
    played.append(dump(player.root()));
    for (int f = 1; f < 200; ++f) {
        player.tick(true);
        played.append(dump(player.root()));
    }
    MovieTimeline seeker(library);
    // A short interval makes the seeks start from many different snapshots.
    seeker.setSnapshotInterval(16);
    // The list holds the ends, single steps back (57 to 56) and forward (120 to 121), and long
    // jumps both ways, since the result must not depend on where the seek began.
    QList<int> targets {199, 0, 57, 56, 150, 3, 199, 120, 121, 17};
    // A fixed seed repeats the same 30 further targets on each run, so a failure can be
    // reproduced.
    QRandomGenerator random(7);
    for (int i = 0; i < 30; ++i)
        targets.append(random.bounded(200));
    for (const int target : targets) {
        seeker.seek(target);
        QCOMPARE(seeker.currentFrame(), target);
        QCOMPARE(dump(seeker.root()), played[target]);
    }
}

void TestTimeline::backwardSeeksReplayFromASnapshot()
{
    MovieTimeline timeline(libraryOf(longMovie(2000)));
    timeline.setSnapshotInterval(30);
    timeline.seek(1999);
    // 1999 / 30 gives 66 whole intervals; 60 leaves some room.
    QVERIFY(timeline.snapshotCount() >= 60);
    timeline.seek(1000);
    // A seek back may replay at most one interval. Without snapshots, reaching frame 1000 would
    // mean replaying from the start.
    QVERIFY2(timeline.framesReplayedBySeek() <= 30,
             qPrintable(QString::number(timeline.framesReplayedBySeek())));
    timeline.seek(1001);
    QCOMPARE(timeline.framesReplayedBySeek(), 1); // forward from where it stands
}

void TestTimeline::aSpriteThatNestsItselfStaysBounded()
{
    SwfBuilder b(6, QSize(100, 100), 12);
    b.defineShapeRect(1, QRect(0, 0, 100, 100), Qt::red);
    SwfSpriteBuilder sprite; // sprite 2 holds two copies of itself
    sprite.placeObject2(1, 1);
    // Each copy holds a square and two more copies, so the number of sprites doubles with each
    // level and would grow without end if nothing limited it.
    sprite.placeObject2(2, 2, QTransform::fromScale(0.5, 0.5));
    sprite.placeObject2(3, 2, QTransform::fromScale(0.5, 0.5));
    sprite.showFrame();
    sprite.showFrame();
    b.defineSprite(2, sprite);
    b.placeObject2(1, 2);
    b.showFrame();
    b.showFrame();
    MovieTimeline timeline(libraryOf(b.bytes()));
    // Four ticks take the two-frame movie round twice, so the limit is also tested across loops.
    for (int i = 0; i < 4; ++i)
        timeline.tick(true);
    const int objects = countObjects(timeline.root());
    // Nesting must still be followed some way down: one sprite, then 3, 6 and 12 objects make 22,
    // so passing 16 takes three levels of content.
    QVERIFY(objects > 16);
    QVERIFY(objects <= MovieTimeline::maxObjects);
}

// A placement whose character is unknown at that moment is dropped, not held back until the
// definition arrives.
void TestTimeline::charactersNotYetDefinedAreSkipped()
{
    SwfBuilder b(6, QSize(100, 100), 12);
    b.placeObject2(1, 99); // never defined
    b.placeObject2(2, 5); // defined after its use
    b.showFrame();
    b.defineShapeRect(5, QRect(0, 0, 1000, 1000), Qt::red);
    b.showFrame();
    RenderHarness h(b.bytes());
    QVERIFY(h.ok());
    QVERIFY(h.timeline().root().objects.empty());
    h.render();
    QCOMPARE(h.pixel(20, 20), QColor(Qt::white));
    // The builder goes on after bytes() was called, so the second movie has the same two frames
    // and a third one. The square is 50 px wide and covers the pixel tested.
    b.placeObject2(3, 5); // once defined, the id places
    b.showFrame();
    RenderHarness later(b.bytes());
    later.frame(2);
    QCOMPARE(later.pixel(20, 20), QColor(Qt::red));
}

QTEST_MAIN(TestTimeline)
#include "tst_timeline.moc"
