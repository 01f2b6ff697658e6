/*
 * Drives a MoviePlayer through movies whose scripts load other movies into a clip, into level 1 or
 * over level 0, and judges the outcome by traced lines and by pixels of the grabbed widget.
 * Builders make the root, the child and the level movie in memory; a test saves what the root will
 * ask for by relative name, then opens the root. Loads end after open() has returned, so a test
 * waits for a traced line that marks the arrival before it compares. Traced lines gather in
 * m_lines, and frames are stepped on a virtual clock.
 */
#include "ActionAssembler.h"
#include "LocalHttpServer.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"
#include "WindowPictures.h"

#include "movie/MoviePlayer.h"
#include "movie/render/RenderScene.h"
#include "movie/script/ClipEvents.h"
#include "platform/TimeSource.h"

#include <QtTest>

using namespace RenderFixtures;

namespace {

QByteArray code(const QString &text)
{
    return ActionAssembler::assemble(text);
}

// Leaves a separator at the end, so pieces can be joined with + and followed by a closing stop.
// The expression goes to getvar, which takes paths as well as names.
QString traceOf(const QString &expression)
{
    return QStringLiteral("push \"%1\"; getvar; trace; ").arg(expression);
}

// Writes one ExportAssets tag (56): a count of 1, then the character id and the name by which
// attachMovie finds it.
void exportAssets(SwfBuilder &b, quint16 id, const QString &name)
{
    SwfBitWriter payload;
    payload.writeU16(1);
    payload.writeU16(id);
    payload.writeString(name);
    b.addTag(56, payload.data());
}

// The movie scripts load: a green 20 px square (character 1, as the root's red one) at its
// origin, and "box" exported (sprite 2: a blue 10 px square, tracing "box" on its frame) whose
// init code traces "init". Frame 1 runs `script`, then stops.
QByteArray childMovie(const QString &script, int version = 6)
{
    SwfBuilder b = stage(version);
    b.defineShapeRect(1, pxRect(0, 0, 20, 20), QColor(0, 160, 0));
    b.defineShapeRect(3, pxRect(0, 0, 10, 10), Qt::blue);
    SwfSpriteBuilder box;
    box.placeObject2(1, 3);
    box.doAction(code(QStringLiteral("push \"box\"; trace")));
    box.showFrame();
    b.defineSprite(2, box);
    exportAssets(b, 2, QStringLiteral("box"));
    b.doInitAction(2, code(QStringLiteral("push \"init\"; trace")));
    b.placeObject2(1, 1);
    // The script is put straight before stop, so it has to be empty or end with a semicolon.
    b.doAction(code(script + QStringLiteral("stop")));
    b.showFrame();
    return b.bytes();
}

// The root: a red 20 px square (character 1) at the origin, and "holder" (sprite 2 showing a
// yellow square) at (100, 100) scaled to half, whose clip actions trace "load" and "data".
// Frame 1 runs `first` and stops; frame 2 runs `second` and stops.
QByteArray rootMovie(const QString &first, const QString &second = {})
{
    SwfBuilder b = stage(6);
    // Carries the same id 1 as the child's green square, so a character taken from the wrong
    // movie's dictionary shows up as a wrong colour.
    b.defineShapeRect(1, pxRect(0, 0, 20, 20), QColor(200, 0, 0));
    b.defineShapeRect(3, pxRect(0, 0, 40, 40), Qt::yellow);
    SwfSpriteBuilder holder;
    holder.placeObject2(1, 3);
    holder.showFrame();
    b.defineSprite(2, holder);
    b.placeObject2(1, 1);
    SwfBuilder::Place place;
    place.characterId = 2;
    // Half size at 100 px makes the 40 px yellow square cover 100 to 120 on the stage, and
    // anything loaded into the holder is halved the same way.
    place.matrix = QTransform(0.5, 0, 0, 0.5, 100 * px, 100 * px);
    place.name = QStringLiteral("holder");
    // The actions belong to the placed clip and not to what it shows, so "load" is traced once for
    // the sprite placed here and again for a movie that takes its place.
    place.clipActions = {{ClipEvent::Load, 0, code(QStringLiteral("push \"load\"; trace"))},
                         {ClipEvent::Data, 0, code(QStringLiteral("push \"data\"; trace"))}};
    b.placeObject2(2, place);
    b.doAction(code(first + QStringLiteral("stop")));
    b.showFrame();
    b.doAction(code(second + QStringLiteral("stop")));
    b.showFrame();
    return b.bytes();
}

// GetURL2 of loadMovie(url, target).
QString loadMovie(const QString &url, const QString &target)
{
    return QStringLiteral("push \"%1\" \"%2\"; geturl2 64; ").arg(url, target);
}

// A movie for level 1: a cyan 20 px square at (40, 40) and "clip" (an empty sprite whose data
// clip action traces "level data" and its a). Frame 1 traces its own _root, sets lv, clip.cv,
// loads vars.txt into its clip and moves level 0 on; frame 2 traces "level 2" and stops.
QByteArray levelMovie()
{
    SwfBuilder b = stage(6);
    b.defineShapeRect(1, pxRect(40, 40, 20, 20), Qt::cyan);
    SwfSpriteBuilder clip;
    clip.showFrame();
    b.defineSprite(2, clip);
    b.placeObject2(1, 1);
    SwfBuilder::Place place;
    place.characterId = 2;
    place.name = QStringLiteral("clip");
    place.clipActions = {{ClipEvent::Data, 0,
                          code(QStringLiteral("push \"level data \" \"a\"; getvar; add2; trace"))}};
    b.placeObject2(2, place);
    // The first line traced is "_level1", the mark by which a test knows that the level runs.
    // callmethod takes the method name from the top of the stack, then the object, then the
    // argument count, which is why _level0.play() starts with a 0. There is no stop here: the
    // level goes on to frame 2 by itself.
    b.doAction(code(traceOf("_root") +
                    QStringLiteral("push \"lv\" \"L\"; setvar; push \"clip.cv\" \"C\"; setvar;"
                                   "push \"vars.txt\" \"clip\"; geturl2 192;"
                                   "push 0 \"_level0\"; getvar; push \"play\"; callmethod; pop;")));
    b.showFrame();
    b.doAction(code(QStringLiteral("push \"level 2\"; trace; stop")));
    b.showFrame();
    return b.bytes();
}

void writeVars(const QString &path)
{
    QFile vars(path);
    QVERIFY(vars.open(QIODevice::WriteOnly));
    vars.write("a=1");
}

} // namespace

// QtTest calls init() and cleanup() around each test function, and around each row of those with
// data, so no player, folder or traced line is carried over.
class TestScriptLoadClip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aMovieLoadedIntoAClipTakesItsPlace();
    void scriptsInsideALoadedClip_data();
    void scriptsInsideALoadedClip();
    void unloadMovieEmptiesTheClip();
    void aLoadedClipStaysWhenItsParentLoops();
    void movieClipLoaderListenersHearTheLoad();
    void scriptsAddressLevels_data();
    void scriptsAddressLevels();
    void levelsPlayWithTheirOwnScripts();
    void loadingLevelZeroReplacesTheMovie();

private:
    // Gives the player a scene with a trace sink before load(), so that nothing the first frame
    // traces is missed. Returns null if the load fails; m_player keeps the ownership, and the
    // pointer holds until cleanup() or the next open().
    MoviePlayer *open(const QByteArray &swf)
    {
        m_player = std::make_unique<MoviePlayer>();
        auto scene = std::make_unique<RenderScene>();
        scene->setTraceSink([this](const QString &line) { m_lines.append(line); });
        m_player->setScene(std::move(scene));
        m_player->resize(200, 200);
        m_rootPath = SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("root.swf"), swf);
        if (!m_player->load(m_rootPath))
            return nullptr;
        return m_player.get();
    }
    void save(const QString &name, const QByteArray &bytes)
    {
        QVERIFY(!SwfBuilder::saveBytes(m_dir->path(), name, bytes).isEmpty());
    }
    void tick()
    {
        // 1000 / 12 is cut to 83, just short of a frame's 83.3 ms at 12 frames a second; with the
        // 1 added, 84 ms make one frame due and not two. The clock has to move before the player
        // is told to look at it.
        m_time->advance(1000 / 12 + 1);
        m_player->advanceClock();
    }
    QImage picture(const QString &name)
    {
        const QImage image = m_player->grab().toImage();
        WindowPictures::keep(image, name);
        return image;
    }

    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoviePlayer> m_player;
    QStringList m_lines;
    QString m_rootPath;
};

void TestScriptLoadClip::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
    // The test object outlives the single test, and a line left over from an earlier one would end
    // a wait too soon.
    m_lines.clear();
}

void TestScriptLoadClip::cleanup()
{
    // The player goes first, ahead of the folder its movies come from and the clock it runs by.
    m_player.reset();
    m_dir.reset();
    m_time.reset();
}

void TestScriptLoadClip::aMovieLoadedIntoAClipTakesItsPlace()
{
    // Arguments are pushed last to first with their count on top, so this reads
    // this.attachMovie("box", "b", 1), followed by b._x = 30.
    save(QStringLiteral("child.swf"),
         childMovie(QStringLiteral("push 1 \"b\" \"box\" 3 \"this\"; getvar; push \"attachMovie\";"
                                   "callmethod; pop; push \"b\"; getvar; push \"_x\" 30; setmember;"
                                   "push \"frame\"; trace;")));
    MoviePlayer *player = open(rootMovie(loadMovie(QStringLiteral("child.swf"), "holder")));
    QVERIFY(player);
    QTRY_VERIFY(m_lines.contains(QStringLiteral("data")));
    // Init code, the clip's load, the movie's frame and what it attached, then the data event.
    QCOMPARE(m_lines, (QStringList {"load", "init", "load", "frame", "box", "data"}));
    const QImage image = picture(QStringLiteral("loadclip-in-place"));
    COMPARE_COLOR(image.pixelColor(10, 10), QColor(200, 0, 0), 2); // the root's own character 1
    // The loaded movie's character 1, at the holder's place and half its size.
    COMPARE_COLOR(image.pixelColor(104, 104), QColor(0, 160, 0), 2);
    // (112, 112) lay in the yellow square, which reached 120, and is beyond the loaded green one,
    // which ends at 100 + 20 / 2 = 110.
    COMPARE_COLOR(image.pixelColor(112, 112), Qt::white, 2); // the holder's own square went
    // 30 px are halved to 15 and the 10 px square to 5, so the box covers 115 to 120 across and
    // 100 to 105 down.
    COMPARE_COLOR(image.pixelColor(117, 102), Qt::blue, 2); // "box" at 30 px in the clip's space
    tick();
    QCOMPARE(image, picture(QStringLiteral("loadclip-next-frame")));
}

void TestScriptLoadClip::scriptsInsideALoadedClip_data()
{
    QTest::addColumn<QString>("script"); // in the loaded movie's frame
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("own name, parent and target")
        << traceOf("_name") + traceOf("_parent") + traceOf("_target") + traceOf("this")
        << QStringList {"holder", "_level0", "/holder", "_level0.holder"};
    QTest::newRow("_root is the level's")
        << traceOf("_root") + traceOf("_root.rootVar") << QStringList {"_level0", "R"};
    // Once _lockroot is set on the loaded clip, _root and a leading slash both stop at the holder,
    // where own was set; _level0 still leads to the real root.
    QTest::newRow("_lockroot keeps it inside")
        << QStringLiteral("push \"this\"; getvar; push \"_lockroot\" true; setmember; "
                          "push \"own\" \"O\"; setvar;") +
            traceOf("_root") + traceOf("_root.own") + traceOf("/:own") + traceOf("_level0.rootVar")
        << QStringList {"_level0.holder", "O", "O", "R"};
    QTest::newRow("variables of the clip it replaced are gone")
        << traceOf("before") << QStringList {"undefined"};
    QTest::newRow("_url is the loaded movie's")
        << traceOf("_url") + traceOf("_root._url") << QStringList {"child", "root"};
}

void TestScriptLoadClip::scriptsInsideALoadedClip()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    save(QStringLiteral("child.swf"), childMovie(script));
    MoviePlayer *player = open(
        rootMovie(QStringLiteral("push \"rootVar\" \"R\"; setvar; push \"holder.before\" \"B\";"
                                 "setvar;") +
                  loadMovie(QStringLiteral("child.swf"), "holder")));
    QVERIFY(player);
    QTRY_VERIFY(m_lines.contains(QStringLiteral("data")));
    const QStringList traced = m_lines.mid(3, expected.size()); // after load, init, load
    const QString childUrl = QUrl::fromLocalFile(m_dir->filePath("child.swf")).toString();
    const QString rootUrl = QUrl::fromLocalFile(m_rootPath).toString();
    QStringList wanted = expected;
    wanted.replaceInStrings(QRegularExpression("^child$"), childUrl);
    wanted.replaceInStrings(QRegularExpression("^root$"), rootUrl);
    QCOMPARE(traced, wanted);
}

// Unloading takes out the content and leaves the clip: frame 2 can still read the holder's name,
// its _x of 100 and its type after the call.
void TestScriptLoadClip::unloadMovieEmptiesTheClip()
{
    // The loaded movie moves the root on; its frame 2 unloads the holder by both forms.
    save(QStringLiteral("child.swf"),
         childMovie(QStringLiteral("push 0 \"_root\"; getvar; push \"play\"; callmethod; pop;")));
    save(QStringLiteral("other.swf"), childMovie(QString()));
    MoviePlayer *player = open(rootMovie(
        loadMovie(QStringLiteral("child.swf"), "holder") +
            loadMovie(QStringLiteral("other.swf"), "second"),
        QStringLiteral("push 0 \"holder\"; getvar; push \"unloadMovie\"; callmethod; pop;") +
            traceOf("holder._name") + traceOf("holder._x") +
            QStringLiteral("push \"holder\"; getvar; typeof; trace;")));
    QVERIFY(player);
    QTRY_VERIFY(m_lines.contains(QStringLiteral("data")));
    tick();
    // FrameNum() counts from 0, so 1 is the second frame, reached because the child called play()
    // on _root.
    QCOMPARE(player->FrameNum(), 1);
    QCOMPARE(m_lines.mid(m_lines.size() - 3), (QStringList {"holder", "100", "movieclip"}));
    const QImage image = picture(QStringLiteral("loadclip-unloaded"));
    COMPARE_COLOR(image.pixelColor(104, 104), Qt::white, 2);
    COMPARE_COLOR(image.pixelColor(10, 10), QColor(200, 0, 0), 2);
}

void TestScriptLoadClip::aLoadedClipStaysWhenItsParentLoops()
{
    save(QStringLiteral("child.swf"), childMovie(QStringLiteral("push \"frame\"; trace;")));
    // Three frames that loop; the first loads into the holder once.
    SwfBuilder b = stage(6);
    SwfSpriteBuilder holder;
    holder.showFrame();
    b.defineSprite(2, holder);
    b.placeObject2(2, 2, QTransform::fromTranslate(100 * px, 100 * px), {}, {},
                   QStringLiteral("holder"));
    // started is undefined on the first pass, so the load is asked for. It stays among the root's
    // variables across the loop, and from the second pass on the branch jumps to done.
    b.doAction(code(QStringLiteral("push \"started\"; getvar; if done;") +
                    loadMovie(QStringLiteral("child.swf"), "holder") +
                    QStringLiteral("push \"started\" true; setvar; done:")));
    b.showFrame();
    b.showFrame();
    b.showFrame();
    MoviePlayer *player = open(b.bytes());
    QVERIFY(player);
    QTRY_VERIFY(m_lines.contains(QStringLiteral("frame")));
    // With three frames, seven ticks from frame 0 come back to it at the third and the sixth, so
    // the holder's placement is met twice more.
    for (int i = 0; i < 7; ++i)
        tick();
    QCOMPARE(m_lines.count(QStringLiteral("frame")), 1); // never loaded or entered again
    QCOMPARE(m_lines.count(QStringLiteral("init")), 1);
    const QImage image = picture(QStringLiteral("loadclip-after-loops"));
    // The script does not load a second time, so a holder made anew by the loop would be empty
    // here.
    COMPARE_COLOR(image.pixelColor(105, 105), QColor(0, 160, 0), 2);
}

void TestScriptLoadClip::movieClipLoaderListenersHearTheLoad()
{
    save(QStringLiteral("child.swf"), childMovie(QStringLiteral("push \"frame\"; trace;")));
    // Sets the event's member of l to a function(t, e) that traces the text, a space, t and e. The
    // error code passed as e follows the clip with no gap, giving "error
    // _level0.holderURLNotFound"; where e is undefined it adds nothing in a version 6 movie,
    // giving "start _level0.holder".
    const auto handler = [](const QString &event, const QString &text) {
        return QStringLiteral("push \"l\"; getvar; push \"%1\"; function \"\" \"t\" \"e\" {"
                              " push \"%2 \" \"t\"; getvar; add2; push \"e\"; getvar; add2;"
                              " trace }; setmember;")
            .arg(event, text);
    };
    // The listener is added before the loads are asked for, so it hears their first events.
    // loadClip gets its target once as the clip itself and once as the name "holder".
    MoviePlayer *player = open(
        rootMovie(QStringLiteral("push \"mcl\" 0 \"MovieClipLoader\"; new; setvar;"
                                 "push \"l\" 0 \"Object\"; new; setvar;") +
                  handler("onLoadStart", "start") + handler("onLoadComplete", "complete") +
                  handler("onLoadInit", "loaded") + handler("onLoadError", "error") +
                  QStringLiteral("push \"l\"; getvar; push 1 \"mcl\"; getvar; push \"addListener\";"
                                 "callmethod; pop;"
                                 "push \"holder\"; getvar; push \"child.swf\" 2 \"mcl\"; getvar;"
                                 "push \"loadClip\"; callmethod; trace;"
                                 "push \"holder\" \"missing.swf\" 2 \"mcl\"; getvar;"
                                 "push \"loadClip\"; callmethod; pop;")));
    QVERIFY(player);
    QTRY_VERIFY(m_lines.contains(QStringLiteral("error _level0.holderURLNotFound")));
    QTRY_VERIFY(m_lines.contains(QStringLiteral("loaded _level0.holder")));
    // The failed load may report at any point among the other's events, so its line is taken out
    // before the order is compared.
    m_lines.removeAll(QStringLiteral("error _level0.holderURLNotFound"));
    // "true" stands before "start": loadClip returns first, and the listener hears of the load
    // later.
    QCOMPARE(m_lines,
             (QStringList {"load", "true", "start _level0.holder", "complete _level0.holder",
                           "init", "load", "frame", "data", "loaded _level0.holder"}));
}

void TestScriptLoadClip::scriptsAddressLevels_data()
{
    QTest::addColumn<QString>("script"); // the root's, once level 1 stands
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("member") << traceOf("_level1.lv") << QStringList {"L"};
    QTest::newRow("slash path") << traceOf("_level1/clip:cv") << QStringList {"C"};
    QTest::newRow("dot path to a clip") << traceOf("_level1.clip.cv") << QStringList {"C"};
    // Between the two settarget calls plain names, _target and _root belong to level 1; the second
    // call hands them back to the root, whose _target is a slash.
    QTest::newRow("tell target") << QStringLiteral("settarget \"_level1\";") + traceOf("lv") +
            traceOf("_target") + traceOf("_root") + QStringLiteral("settarget \"\";") +
            traceOf("_target") << QStringList {"L", "_level1", "_level1", "/"};
    QTest::newRow("set across levels")
        << QStringLiteral("push \"_level1.lv\" \"changed\"; setvar; push \"_level1/clip:cv\" 5;"
                          "setvar;") +
            traceOf("_level1.lv") + traceOf("_level1.clip.cv")
        << QStringList {"changed", "5"};
    QTest::newRow("a level as a value")
        << QStringLiteral("push \"_level1\"; getvar; typeof; trace;") + traceOf("_level1") +
            traceOf("_level1.clip") + traceOf("_level1.clip._target") + traceOf("_level1._parent")
        << QStringList {"movieclip", "_level1", "_level1.clip", "_level1/clip", "undefined"};
    QTest::newRow("an empty level") << QStringLiteral("push \"_level2\"; getvar; typeof; trace;") +
            traceOf("_level2.lv") << QStringList {"undefined", "undefined"};
}

void TestScriptLoadClip::scriptsAddressLevels()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    save(QStringLiteral("level.swf"), levelMovie());
    writeVars(m_dir->filePath(QStringLiteral("vars.txt")));
    MoviePlayer *player =
        open(rootMovie(QStringLiteral("push \"level.swf\" \"_level1\"; geturl2 0;"), script));
    QVERIFY(player);
    // The level traces "_level1" and calls play() on the root in the same frame, so after this the
    // root needs just one tick to reach the row's script.
    QTRY_VERIFY(m_lines.contains(QStringLiteral("_level1")));
    tick();
    QCOMPARE(player->FrameNum(), 1);
    // What the level traces on its own comes when it comes.
    QStringList lines = m_lines;
    lines.removeAll(QStringLiteral("level data 1"));
    lines.removeAll(QStringLiteral("level 2"));
    // The first "_level1" is the level's own trace of _root. Rows that trace the same text do so
    // in the root's frame 2, after it.
    const qsizetype from = lines.indexOf(QStringLiteral("_level1")) + 1;
    QCOMPARE(lines.mid(from, expected.size()), expected);
}

void TestScriptLoadClip::levelsPlayWithTheirOwnScripts()
{
    save(QStringLiteral("level.swf"), levelMovie());
    writeVars(m_dir->filePath(QStringLiteral("vars.txt")));
    MoviePlayer *player =
        open(rootMovie(QStringLiteral("push \"level.swf\" \"_level1\"; geturl2 0;")));
    QVERIFY(player);
    // The level's own load reaches its clip.
    QTRY_VERIFY(m_lines.contains(QStringLiteral("level data 1")));
    tick();
    QVERIFY(m_lines.contains(QStringLiteral("level 2"))); // its own playhead moved on
    QCOMPARE(player->FrameNum(), 1); // and the root's, as the level asked
    const QImage image = picture(QStringLiteral("loadclip-level1"));
    COMPARE_COLOR(image.pixelColor(50, 50), Qt::cyan, 2);
    COMPARE_COLOR(image.pixelColor(10, 10), QColor(200, 0, 0), 2);
    COMPARE_COLOR(image.pixelColor(110, 110), Qt::yellow, 2);
}

void TestScriptLoadClip::loadingLevelZeroReplacesTheMovie()
{
    // Its own rate and background, a green square; frame 2 unloads level 0 itself.
    SwfBuilder next(6, QSize(400, 300), 30);
    next.setBackground(QColor(0, 0, 160));
    next.defineShapeRect(1, pxRect(0, 0, 20, 20), QColor(0, 160, 0));
    next.placeObject2(1, 1);
    next.doAction(code(traceOf("_url")));
    next.showFrame();
    next.doAction(code(QStringLiteral("push \"\" \"_level0\"; geturl2 0;")));
    next.showFrame();
    next.showFrame();
    save(QStringLiteral("next.swf"), next.bytes());
    save(QStringLiteral("level.swf"), levelMovie());
    MoviePlayer *player = open(rootMovie(QStringLiteral(
        "push \"level.swf\" \"_level1\"; geturl2 0; push \"next.swf\" \"_level0\"; geturl2 0;")));
    QVERIFY(player);
    // Measured before the wait, to compare with the stage after a 400 by 300 movie has taken over.
    const QRect stage = player->view().stageRect().toRect();
    const QString nextUrl = QUrl::fromLocalFile(m_dir->filePath("next.swf")).toString();
    QTRY_VERIFY(m_lines.contains(nextUrl));
    QCOMPARE(player->TotalFrames(), 3);
    QCOMPARE(player->FrameNum(), 0);
    QCOMPARE(player->frameRate(), 30.0);
    QCOMPARE(player->PercentLoaded(), 100);
    QVERIFY(player->Playing());
    QCOMPARE(player->Movie(), m_rootPath);
    QCOMPARE(player->view().stageRect().toRect(), stage); // the player's stage stays
    auto *scene = static_cast<RenderScene *>(player->scene());
    QCOMPARE(scene->levelCount(), 0);
    QImage image = picture(QStringLiteral("loadclip-level0-replaced"));
    COMPARE_COLOR(image.pixelColor(10, 10), QColor(0, 160, 0), 2);
    COMPARE_COLOR(image.pixelColor(110, 110), QColor(0, 0, 160), 2);
    COMPARE_COLOR(image.pixelColor(50, 50), QColor(0, 0, 160), 2); // level 1 went too
    // tick() would not do here: its 84 ms span more than two frames at 30 a second. 1000 / 30 is
    // cut to 33, and 34 ms make just one frame due, the one that unloads level 0.
    m_time->advance(1000 / 30 + 1);
    player->advanceClock();
    QCOMPARE(player->TotalFrames(), 1);
    image = picture(QStringLiteral("loadclip-level0-unloaded"));
    COMPARE_COLOR(image.pixelColor(10, 10), QColor(0, 0, 160), 2);
}

QTEST_MAIN(TestScriptLoadClip)
#include "tst_script_loadclip.moc"
