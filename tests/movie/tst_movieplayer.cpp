/*
 * Checks the player on local movies: loading and refusing files, the playhead and its commands,
 * the clock, signals, the dialogue with the scene, and painting. Movies are mostly built in
 * memory, saved into a temporary folder and loaded by path, so a result is known as soon as load()
 * returns. Time then moves when the test advances the virtual clock or calls tick(), which makes
 * frame numbers exact. Where the scene's part matters, a recording scene replaces the real one and
 * can answer with frame actions that steer the player.
 */
#include "SwfBuilder.h"
#include "TestPaths.h"

#include "movie/MoviePlayer.h"
#include "platform/TimeSource.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records what the player asks of its scene; answers with scripted frame actions.
class FakeScene : public MovieScene
{
public:
    // Shared between test and scene: the player takes ownership of the scene, so the test keeps
    // this log to read what happened inside it.
    struct Log
    {
        int movies = 0;
        int unloads = 0;
        QVector<bool> ticks; // advanceRoot of each tick
        QVector<QPair<int, bool>> seeks; // frame, runActions
        // Where the scene itself believes the playhead is, to be compared with the player's
        // FrameNum().
        int frame = -1;
        int paints = 0;
    };

    // The actions are keyed by zero-based frame. A frame without an entry yields a default
    // Request, which asks for nothing.
    explicit FakeScene(std::shared_ptr<Log> log, QHash<int, Request> actions = {})
        : m_log(std::move(log))
        , m_actions(std::move(actions))
    { }

    // A null movie means unload. Otherwise the scene stands on frame 0 at once and hands back that
    // frame's actions, as if it had just been entered.
    Request setMovie(std::shared_ptr<const SwfMovie> movie) override
    {
        if (!movie) {
            ++m_log->unloads;
            m_total = 0;
            return {};
        }
        ++m_log->movies;
        m_total = int(movie->frames.size());
        m_log->frame = 0;
        return m_actions.value(0);
    }
    // Called for each clock tick, also while the movie is stopped. Then advanceRoot is false: the
    // tick is logged, but the frame stays and its actions are not given again.
    Request tick(bool advanceRoot) override
    {
        m_log->ticks.append(advanceRoot);
        if (!advanceRoot)
            return {};
        // The scene counts and wraps by itself: after frame 3 of 4 comes (3 + 1) % 4 = 0. A root
        // tick therefore needs a loaded movie with at least one frame.
        m_log->frame = (m_log->frame + 1) % m_total;
        return m_actions.value(m_log->frame);
    }
    // Logs the seek before answering. A jump that came from frame actions runs the actions of its
    // target too, so one request can lead to the next; a user's jump gets an empty answer.
    Request seek(int frame, bool runActions) override
    {
        m_log->seeks.append({frame, runActions});
        m_log->frame = frame;
        return runActions ? m_actions.value(frame) : Request {};
    }
    void paint(QPainter &, const MovieView &, MovieQuality) override { ++m_log->paints; }

private:
    std::shared_ptr<Log> m_log;
    QHash<int, Request> m_actions;
    int m_total = 0;
};

// Time that moves only when told and timers that never fire by themselves.
class ManualTimeSource : public TimeSource
{
public:
    // The current source is remembered in the initializer, before install() replaces it; read any
    // later, it would be this object itself.
    ManualTimeSource()
        : m_previous(&TimeSource::current())
    {
        install(this);
    }
    ~ManualTimeSource() override
    {
        // Takes itself out first and then puts back the source that was current before, so the
        // fixture's clock serves again when the test ends.
        uninstall(this);
        install(m_previous);
    }
    qint64 elapsedMs() const override { return ms; }
    QDateTime now() const override
    {
        // The wall clock starts at a fixed moment and moves with ms, so both kinds of time agree
        // and no run depends on the real date.
        return QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addMSecs(ms);
    }
    // These timers note whether they were started but never call back, so ticks come when the test
    // calls advanceClock() or tick().
    std::unique_ptr<TimerBackend> createTimer() override { return std::make_unique<IdleTimer>(); }

    qint64 ms = 0;

private:
    struct IdleTimer : TimerBackend
    {
        void start(int) override { active = true; }
        void stop() override { active = false; }
        bool isActive() const override { return active; }
        bool active = false;
    };
    TimeSource *m_previous;
};

// Leaves gotoFrame unset: the movie stops on the frame whose actions ask for it.
MovieScene::Request stopRequest()
{
    MovieScene::Request r;
    r.playing = false;
    return r;
}

// An empty playing asks for the jump alone and leaves the play state to the player; true or false
// sets it together with the jump.
MovieScene::Request gotoRequest(int frame, std::optional<bool> playing = {})
{
    MovieScene::Request r;
    r.gotoFrame = frame;
    r.playing = playing;
    return r;
}

} // namespace

class TestMoviePlayer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyPlayer();
    void newMovieAutoplaysAndLoops();
    // Qt Test takes the rows from the slot of the same name ending in _data and runs the test once
    // per row.
    void clockFollowsFrameRate_data();
    void clockFollowsFrameRate();
    void clockInSmallSteps();
    void stalledClockDoesNotRace();
    void noLoopStopsOnLastFrame();
    void playOnLastFrameStartsAgain();
    void stopHoldsTheFrame();
    void seeking_data();
    void seeking();
    void autoPlayOff();
    void badMovieLeavesEmptyPlayer_data();
    void badMovieLeavesEmptyPlayer();
    void wholeMovieWithASlightlyWrongLengthLoads();
    void realMoviesLoad_data();
    void realMoviesLoad();
    void newMovieReplacesOld();
    void emptyValueUnloads();
    void fileUrlIsLocal();
    void settings();
    void notifications();
    void sceneFollowsPlayhead();
    void sceneFrameActions();
    void sceneKeepsTickingWhileStopped();
    void paintsStageByScaleMode_data();
    void paintsStageByScaleMode();

private:
    // Writes the movie into this test's own folder and returns its path. Tests that need two
    // movies at the same time must give them different names.
    QString saveMovie(const SwfBuilder &builder, const QString &name = "movie.swf",
                      SwfBuilder::Compression compression = SwfBuilder::Compression::None);

    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMoviePlayer::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestMoviePlayer::cleanup()
{
    m_dir.reset();
    m_time.reset();
}

QString TestMoviePlayer::saveMovie(const SwfBuilder &builder, const QString &name,
                                   SwfBuilder::Compression compression)
{
    return builder.save(m_dir->path(), name, compression);
}

void TestMoviePlayer::emptyPlayer()
{
    MoviePlayer player;
    QCOMPARE(player.Movie(), QString());
    // Without a movie the frame is -1, which keeps "nothing loaded" apart from standing on the
    // first frame, 0.
    QCOMPARE(player.FrameNum(), -1);
    QCOMPARE(player.TotalFrames(), 0);
    QVERIFY(!player.Playing());
    QCOMPARE(player.PercentLoaded(), 0);
    QVERIFY(!player.FrameLoaded(0));
    QVERIFY(player.Loop());
    QCOMPARE(player.Quality2(), QString("High"));
    QCOMPARE(player.ScaleMode(), 0);
    // Commands on an empty player change nothing.
    player.Play();
    player.Forward();
    player.GotoFrame(3);
    m_time->advance(1000);
    QCOMPARE(player.FrameNum(), -1);
    QVERIFY(!player.Playing());
}

void TestMoviePlayer::newMovieAutoplaysAndLoops()
{
    MoviePlayer player;
    const QString path = saveMovie(SwfBuilder::squareMovie(10, 24));
    QVERIFY(player.load(path));
    QCOMPARE(player.Movie(), path);
    QCOMPARE(player.TotalFrames(), 10);
    QCOMPARE(player.FrameNum(), 0);
    QVERIFY(player.Playing());
    QCOMPARE(player.PercentLoaded(), 100);
    QVERIFY(player.FrameLoaded(9));
    QVERIFY(!player.FrameLoaded(10));
    // Frames count from zero, so 10 is already past the end of ten frames; a negative number is
    // simply not loaded.
    QVERIFY(!player.FrameLoaded(-1));

    m_time->advance(1000); // 24 ticks: twice round the 10 frames, then 4 more
    QCOMPARE(player.FrameNum(), 4);
    QVERIFY(player.Playing());
}

void TestMoviePlayer::clockFollowsFrameRate_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ticks");
    QTest::newRow("24 fps") << 24.0 << 10 << 240;
    QTest::newRow("12 fps") << 12.0 << 10 << 120;
    QTest::newRow("30 fps") << 30.0 << 3 << 90;
    QTest::newRow("60 fps") << 60.0 << 5 << 300;
    QTest::newRow("1 fps") << 1.0 << 7 << 7;
    // The rate is stored in 1/256 steps: 29.97 * 256 is 7672.3, kept as 7672, which reads back as
    // 29.96875. Ten seconds then hold 299.69 periods, of which 299 are complete.
    QTest::newRow("29.97 fps (8.8: 29.96875)") << 29.97 << 10 << 299;
    // A rate of zero gives no usable period, so the player falls back to 12 fps: 24 ticks in 2 s.
    QTest::newRow("0 fps plays at 12") << 0.0 << 2 << 24;
}

void TestMoviePlayer::clockFollowsFrameRate()
{
    QFETCH(double, fps);
    QFETCH(int, seconds);
    QFETCH(int, ticks);
    MoviePlayer player;
    // A thousand frames is more than the largest row needs (300 ticks), so the frame number equals
    // the tick count without wrapping.
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(1000, fps))));
    // Attached after load(), so the change from -1 to 0 is not counted and one signal per tick
    // remains.
    QSignalSpy frames(&player, &MoviePlayer::frameChanged);
    m_time->advance(seconds * 1000);
    QCOMPARE(player.FrameNum(), ticks);
    QCOMPARE(frames.count(), ticks);
}

void TestMoviePlayer::clockInSmallSteps()
{
    // However time is cut up, 24 fps gives 24 frames a second, not 1000 / 41.
    MoviePlayer player;
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(1000, 24))));
    // A 24 fps period is 41.67 ms. Ticking at a whole 41 ms would reach frame 73 within these 3000
    // ms, while an exact clock stands at 72.
    for (int i = 0; i < 3000; ++i)
        m_time->advance(1);
    QCOMPARE(player.FrameNum(), 72);
    // The steps do not divide the period, so the remainder has to be carried from one to the next.
    // After 6700 ms in all, 160.8 periods have passed, which is frame 160.
    for (int i = 0; i < 100; ++i)
        m_time->advance(37);
    QCOMPARE(player.FrameNum(), 72 + 88); // 3.7 s more: 88.8 frames
}

void TestMoviePlayer::stalledClockDoesNotRace()
{
    // When the clock is read late (the program was busy), a few missed ticks are made up but a
    // long stall is not: the movie goes on from there at its own pace.
    ManualTimeSource time;
    // Declared after the time source, so the player is built on the manual clock and destroyed
    // before that clock is taken out.
    MoviePlayer player;
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(1000, 24))));
    time.ms = 125; // ticks were due at 42, 84 and 125
    player.advanceClock();
    // Three periods were due in one late reading and all three are made up.
    QCOMPARE(player.FrameNum(), 3);
    player.advanceClock(); // nothing more is due
    QCOMPARE(player.FrameNum(), 3);
    time.ms += 1000; // 24 ticks late
    player.advanceClock();
    // Of the 24 ticks missed in that second a single one is played. Making them all up would throw
    // the movie to frame 27.
    QCOMPARE(player.FrameNum(), 4);
    // 42 is the first whole millisecond past a period of 41.67 ms, so exactly one tick is due
    // again.
    time.ms += 42;
    player.advanceClock();
    QCOMPARE(player.FrameNum(), 5);
    player.tick(); // a tick by hand is one frame
    QCOMPARE(player.FrameNum(), 6);
}

void TestMoviePlayer::noLoopStopsOnLastFrame()
{
    MoviePlayer player;
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(5, 10))));
    player.setLoop(false);
    // Attached after load(), whose autoplay already reported playing, so the stop at the end is
    // the one change it should see.
    QSignalSpy playing(&player, &MoviePlayer::playingChanged);
    // Time for 100 ticks, though the movie needs four to reach its last frame. The rest must
    // neither wrap it nor report the stop again.
    m_time->advance(10000);
    QCOMPARE(player.FrameNum(), 4);
    QVERIFY(!player.Playing());
    QCOMPARE(playing.count(), 1);
    QCOMPARE(playing.first().first().toBool(), false);
}

void TestMoviePlayer::playOnLastFrameStartsAgain()
{
    MoviePlayer player;
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(5, 10))));
    player.setLoop(false);
    m_time->advance(1000);
    QCOMPARE(player.FrameNum(), 4);
    // With looping off, going on from the last frame would end at once, so Play() returns to frame
    // 0 first. The 200 ms after it are two periods at 10 fps.
    player.Play();
    QVERIFY(player.Playing());
    QCOMPARE(player.FrameNum(), 0);
    m_time->advance(200);
    QCOMPARE(player.FrameNum(), 2);
}

void TestMoviePlayer::stopHoldsTheFrame()
{
    MoviePlayer player;
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(50, 20))));
    m_time->advance(250);
    QCOMPARE(player.FrameNum(), 5);
    player.Stop();
    // The stopped time must not be saved up: otherwise these 5 s, a hundred periods at 20 fps,
    // would be due when playing resumes.
    m_time->advance(5000);
    QCOMPARE(player.FrameNum(), 5);
    QVERIFY(!player.Playing());
    player.setPlaying(true);
    m_time->advance(100);
    QCOMPARE(player.FrameNum(), 7); // a full frame period from Play, then one per period
}

// Expected values for a ten-frame movie that starts on frame 0, playing. Targets outside 0 to 9
// are brought to the nearest end, and the commands that move the playhead by hand also stop the
// movie.
void TestMoviePlayer::seeking_data()
{
    // Commands: goto N, frame N (FrameNum), back, forward, rewind, play, stop, tick.
    QTest::addColumn<QString>("commands");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("playing");
    QTest::newRow("goto stops there") << "goto 5" << 5 << false;
    QTest::newRow("FrameNum stops there") << "frame 3" << 3 << false;
    QTest::newRow("goto -1 stands at the start") << "goto 6; goto -1" << 0 << false;
    QTest::newRow("goto past the end") << "goto 99" << 9 << false;
    QTest::newRow("goto below -1") << "goto 4; goto -7" << 0 << false;
    QTest::newRow("back") << "goto 5; back" << 4 << false;
    QTest::newRow("back on frame 0 stays") << "goto 0; back" << 0 << false;
    // Two ticks lead to frame 2, so one step back is frame 1.
    QTest::newRow("back while playing stops") << "tick; tick; back" << 1 << false;
    QTest::newRow("forward") << "goto 5; forward" << 6 << false;
    QTest::newRow("forward on the last frame stays") << "goto 9; forward" << 9 << false;
    QTest::newRow("forward while playing stops") << "tick; forward" << 2 << false;
    QTest::newRow("rewind stops at 0") << "tick; tick; tick; rewind" << 0 << false;
    QTest::newRow("play after goto goes on from there") << "goto 5; play; tick" << 6 << true;
    // The first tick reaches frame 1; after the stop, further ticks leave it there.
    QTest::newRow("stop then tick") << "tick; stop; tick; tick" << 1 << false;
    // From 8 the ticks give 9, then 0, then 1.
    QTest::newRow("ticks wrap with loop") << "goto 8; play; tick; tick; tick" << 1 << true;
}

void TestMoviePlayer::seeking()
{
    QFETCH(QString, commands);
    QFETCH(int, frame);
    QFETCH(bool, playing);
    MoviePlayer player;
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(10))));
    for (const QString &command : commands.split(';')) {
        // Skipping empty parts drops the blank that follows a semicolon, so the verb is always the
        // first word.
        const QStringList words = command.split(' ', Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        // A command without a number gives 0 here, which its branch does not use.
        const int n = words.value(1).toInt();
        if (verb == "goto")
            player.GotoFrame(n);
        else if (verb == "frame")
            player.setFrameNum(n);
        else if (verb == "back")
            player.Back();
        else if (verb == "forward")
            player.Forward();
        else if (verb == "rewind")
            player.Rewind();
        else if (verb == "play")
            player.Play();
        else if (verb == "stop")
            player.Stop();
        else if (verb == "tick")
            player.tick();
        else
            QFAIL(qPrintable("unknown command " + verb));
    }
    QCOMPARE(player.FrameNum(), frame);
    QCOMPARE(player.Playing(), playing);
}

void TestMoviePlayer::autoPlayOff()
{
    MoviePlayer player;
    // Set before load(), because it is loading that starts a new movie.
    player.setAutoPlay(false);
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(10))));
    QCOMPARE(player.FrameNum(), 0);
    QVERIFY(!player.Playing());
    m_time->advance(1000);
    QCOMPARE(player.FrameNum(), 0);
}

// Each row is a file the player must refuse as a whole, however much of it could be read. The
// damage goes from no file at all to bytes missing or changed near the end.
void TestMoviePlayer::badMovieLeavesEmptyPlayer_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: no file at all
    const QByteArray zlib = SwfBuilder::squareMovie(3).bytes(SwfBuilder::Compression::Zlib);
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not a movie") << QByteArray("<html></html>");
    // Empty but not null: a file of zero bytes is written, unlike in the row for the missing file.
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("truncated header") << SwfBuilder::squareMovie(3).bytes().left(12);
    // The first 8 bytes, which a compressed movie keeps uncompressed, stay valid; the data after
    // them is no zlib stream.
    QTest::newRow("corrupt zlib") << zlib.left(8) + QByteArray(64, '\x11');

    // Whole headers, but the rest is cut or broken: nothing of it is shown.
    const QByteArray plain = SwfBuilder::squareMovie(3).bytes();
    // The movie closes with a ShowFrame and an End tag of two bytes each. Three bytes less leaves
    // half of the ShowFrame tag.
    QTest::newRow("cut inside a tag") << plain.left(plain.size() - 3);
    // Four bytes less removes both tags exactly. What remains reads as whole tags, so the cut
    // shows in the missing End tag and the declared length.
    QTest::newRow("cut between tags") << plain.left(plain.size() - 4);
    // A zlib stream ends with a 4-byte checksum, so this takes the checksum and two bytes of the
    // data before it.
    QTest::newRow("zlib cut short") << zlib.left(zlib.size() - 6);
    QByteArray brokenZlib = zlib;
    // The length stays right and each of the last 8 bytes changes, so the error turns up when
    // nearly everything has been unpacked.
    for (qsizetype i = zlib.size() - 8; i < zlib.size(); ++i)
        brokenZlib[i] = char(brokenZlib[i] ^ 0x5a);
    QTest::newRow("zlib broken near its end") << brokenZlib;
    const QByteArray lzma = SwfBuilder::squareMovie(3).bytes(SwfBuilder::Compression::Lzma);
    QTest::newRow("lzma cut short") << lzma.left(lzma.size() - 6);
    SwfBuilder overDeclared = SwfBuilder::squareMovie(3);
    // Almost 4 GB declared for a tiny movie. The End tag is there, yet a gap this large is not
    // forgiven.
    overDeclared.setDeclaredFileLength(0xfffffff0u);
    QTest::newRow("declared length far beyond the file, FWS") << overDeclared.bytes();
    QTest::newRow("declared length far beyond the file, CWS")
        << overDeclared.bytes(SwfBuilder::Compression::Zlib);
    QTest::newRow("declared length far beyond the file, ZWS")
        << overDeclared.bytes(SwfBuilder::Compression::Lzma);
}

void TestMoviePlayer::wholeMovieWithASlightlyWrongLengthLoads()
{
    // Its End tag arrived; the declared length is a few bytes off, as some tools write it.
    SwfBuilder movie = SwfBuilder::squareMovie(3);
    const qsizetype actual = movie.bytes().size();
    // Twelve bytes too many is the other side of that rule: with the End tag present, a small
    // difference does not count as damage.
    movie.setDeclaredFileLength(quint32(actual + 12));
    MoviePlayer player;
    QString error;
    QVERIFY2(player.load(saveMovie(movie, "almost.swf"), &error), qPrintable(error));
    QCOMPARE(player.TotalFrames(), 3);
}

void TestMoviePlayer::badMovieLeavesEmptyPlayer()
{
    QFETCH(QByteArray, bytes);
    MoviePlayer player;
    // A good movie is loaded and moved on first, so the checks below show that the failure really
    // clears the old state.
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(10), "good.swf")));
    m_time->advance(200);
    QVERIFY(player.FrameNum() > 0);

    QString path = m_dir->filePath("bad.swf");
    // For the null row nothing is written, and the path names a file that does not exist.
    if (!bytes.isNull())
        path = SwfBuilder::saveBytes(m_dir->path(), "bad.swf", bytes);
    QSignalSpy failed(&player, &MoviePlayer::loadFailed);
    QString error;
    // A local file is judged within the call: load() returns false, and the same text is in error,
    // in lastError() and in the signal.
    QVERIFY(!player.load(path, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(player.lastError(), error);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), error);
    QCOMPARE(player.Movie(), path);
    QCOMPARE(player.FrameNum(), -1);
    QCOMPARE(player.TotalFrames(), 0);
    QVERIFY(!player.Playing());
    QCOMPARE(player.PercentLoaded(), 0);
    m_time->advance(1000);
    // No clock is left running from the movie that was playing before.
    QCOMPARE(player.FrameNum(), -1);

    // Through the property too, and a good movie afterwards loads as usual.
    player.setMovie(path);
    // The property already holds this path, but setting it again tries the file again and reports
    // the failure a second time.
    QCOMPARE(failed.count(), 2);
    player.setMovie(m_dir->filePath("good.swf"));
    // A successful load also clears the error of the one before.
    QVERIFY(player.lastError().isEmpty());
    QCOMPARE(player.TotalFrames(), 10);
    QVERIFY(player.Playing());
}

void TestMoviePlayer::realMoviesLoad_data()
{
    QTest::addColumn<QString>("path");
    const QString corpus = TestPaths::corpusDir();
    // Skipping in the data function skips the whole test, so a checkout without the folder does
    // not fail.
    if (corpus.isEmpty())
        QSKIP("the corpus folder is absent");
    QDirIterator it(corpus, {"*.swf"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    // The iterator promises no order; sorting keeps the rows the same from run to run.
    paths.sort();
    for (const QString &path : paths)
        QTest::newRow(qPrintable(QDir(corpus).relativeFilePath(path))) << path;
}

void TestMoviePlayer::realMoviesLoad()
{
    // Whole movies made by authoring tools: none is taken for damaged, and the player gives
    // the frames and rate that the movie's own description lists.
    QFETCH(QString, path);
    // -1 stands for a movie without a readable description; the comparison with it is then left
    // out.
    int showFrames = -1;
    int rate = -1;
    QFile ast(QFileInfo(path).dir().filePath("ast.json"));
    if (ast.open(QIODevice::ReadOnly)) {
        const QJsonObject root = QJsonDocument::fromJson(ast.readAll()).object();
        showFrames = 0;
        // Goes through the top-level tags alone, so frames nested inside sprites are not counted.
        // Each comparison adds 1 or 0.
        for (const QJsonValue &tag : root["tags"].toArray())
            showFrames += tag.toObject()["type"] == "ShowFrame";
        rate = root["header"].toObject()["frame_rate"].toInt();
    }
    MoviePlayer player;
    QString error;
    QVERIFY2(player.load(path, &error), qPrintable(error));
    QVERIFY(player.TotalFrames() >= 1);
    if (showFrames >= 0) {
        // A movie with no ShowFrame at all still has one frame to stand on.
        QCOMPARE(player.TotalFrames(), std::max(showFrames, 1));
        // The description holds the rate as a raw number of 1/256 steps: 24 fps is 6144.
        QCOMPARE(qRound(player.movie()->header.frameRate * 256), rate);
    }
    QCOMPARE(player.PercentLoaded(), 100);
    QVERIFY(player.FrameLoaded(player.TotalFrames() - 1));
    QCOMPARE(player.FrameNum(), 0);
    player.GotoFrame(player.TotalFrames() - 1);
    QCOMPARE(player.FrameNum(), player.TotalFrames() - 1);
}

void TestMoviePlayer::newMovieReplacesOld()
{
    MoviePlayer player;
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(10, 24), "a.swf")));
    // Seeking also stops the old movie, which the later check for playing depends on.
    player.GotoFrame(6);
    player.Zoom(50);
    player.setLoop(false);
    player.setScaleMode(2);
    // Play state, frame and zoom start anew with the second movie, while loop and scale mode
    // belong to the player and survive.
    QVERIFY(player.load(
        saveMovie(SwfBuilder::squareMovie(4, 12), "b.swf", SwfBuilder::Compression::Lzma)));
    QCOMPARE(player.TotalFrames(), 4);
    QCOMPARE(player.FrameNum(), 0);
    QVERIFY(player.Playing()); // a new movie plays even though the old one was stopped
    QCOMPARE(player.view().zoomFactor(), 1.0); // the whole movie again
    QVERIFY(!player.Loop()); // settings stay
    QCOMPARE(player.ScaleMode(), 2);
    QCOMPARE(player.frameRate(), 12.0);
}

void TestMoviePlayer::emptyValueUnloads()
{
    MoviePlayer player;
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(10))));
    player.setMovie(QString());
    QCOMPARE(player.FrameNum(), -1);
    QCOMPARE(player.TotalFrames(), 0);
    QVERIFY(!player.Playing());
    // Unloading is a wish, not a failure, so no error text is left behind.
    QVERIFY(player.lastError().isEmpty());
}

void TestMoviePlayer::fileUrlIsLocal()
{
    MoviePlayer player;
    // The space in the name makes sure that the address is turned back into the real file name
    // before opening.
    const QString path =
        saveMovie(SwfBuilder::squareMovie(3), "url movie.swf", SwfBuilder::Compression::Zlib);
    QVERIFY(player.load(QUrl::fromLocalFile(path).toString()));
    QCOMPARE(player.TotalFrames(), 3);
}

void TestMoviePlayer::settings()
{
    MoviePlayer player;
    // Names are matched without regard to case and read back in their canonical spelling.
    player.setQuality2("low");
    QCOMPARE(player.Quality2(), QString("Low"));
    QCOMPARE(player.quality(), MovieQuality::Low);
    player.setQuality2("MEDIUM");
    QCOMPARE(player.Quality2(), QString("Medium"));
    // An unknown name is ignored and the last valid quality stays.
    player.setQuality2("Ultra");
    QCOMPARE(player.Quality2(), QString("Medium"));
    player.setScaleMode(3);
    player.setScaleMode(7);
    QCOMPARE(player.ScaleMode(), 3);
    player.setLoop(false);
    QVERIFY(!player.Loop());
    // The argument is the percentage of the present view to show, so less than 100 enlarges: 100 /
    // 90 is 1.11.
    player.Zoom(90);
    QVERIFY(qFuzzyCompare(player.view().zoomFactor(), 100.0 / 90));
    // Zooming builds on the current factor: 1.11 * 100 / 110 is about 1.01.
    player.Zoom(110);
    QVERIFY(qFuzzyCompare(player.view().zoomFactor(), 100.0 / 90 * 100.0 / 110));
    // Zero is no percentage but the command to show the whole movie again.
    player.Zoom(0);
    QCOMPARE(player.view().zoomFactor(), 1.0);
}

void TestMoviePlayer::notifications()
{
    MoviePlayer player;
    QSignalSpy movie(&player, &MoviePlayer::movieChanged);
    QSignalSpy frames(&player, &MoviePlayer::frameChanged);
    QSignalSpy playing(&player, &MoviePlayer::playingChanged);
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(10))));
    QCOMPARE(movie.count(), 1);
    QCOMPARE(frames.count(), 1); // -1 -> 0
    // Autoplay's change from stopped to playing.
    QCOMPARE(playing.count(), 1);
    player.GotoFrame(3);
    QCOMPARE(frames.count(), 2);
    QCOMPARE(frames.last().first().toInt(), 3);
    // The jump stopped the movie, so it reports a new play state along with the new frame.
    QCOMPARE(playing.count(), 2);
    player.GotoFrame(3); // no change, no signal
    QCOMPARE(frames.count(), 2);
}

void TestMoviePlayer::sceneFollowsPlayhead()
{
    auto log = std::make_shared<FakeScene::Log>();
    MoviePlayer player;
    // The scene must be in place before load(), so that it is handed the movie.
    player.setScene(std::make_unique<FakeScene>(log));
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(4))));
    QCOMPARE(log->movies, 1);
    // 126 ms: the third tick is due at 125 and the fourth at 166.7, so exactly three have come.
    m_time->advance(3 * 1000 / 24 + 1);
    QCOMPARE(log->ticks, (QVector<bool> {true, true, true}));
    QCOMPARE(log->frame, player.FrameNum());
    player.GotoFrame(1);
    QCOMPARE(log->seeks.last(), qMakePair(1, false)); // a user's seek runs no actions
    QCOMPARE(log->frame, 1);
    player.setMovie(QString());
    QCOMPARE(log->unloads, 1);
}

void TestMoviePlayer::sceneFrameActions()
{
    // Frame 2 stops the movie; frame 0 jumps to 5 on the way; frame 7 goes back to 6 and stops.
    auto log = std::make_shared<FakeScene::Log>();
    QHash<int, MovieScene::Request> actions;
    actions.insert(2, stopRequest());
    actions.insert(5, gotoRequest(7, true));
    actions.insert(7, gotoRequest(6, false));
    MoviePlayer player;
    player.setScene(std::make_unique<FakeScene>(log, actions));
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(10))));
    // A second is time for far more than two ticks, but the request returned on entering frame 2
    // ends the run there.
    m_time->advance(1000);
    QCOMPARE(player.FrameNum(), 2);
    QVERIFY(!player.Playing());

    // A jump by the user runs no actions, so frame 4 is simply the place to start from, and Play()
    // is needed after the stop.
    player.GotoFrame(4);
    player.Play();
    player.tick(); // enters 5: goto 7 and play; 7's own actions: goto 6 and stop
    QCOMPARE(player.FrameNum(), 6);
    QVERIFY(!player.Playing());
    // The two jumps reach the scene in order, both with actions on. Frame 6 has none, and that
    // ends the chain.
    QCOMPARE(log->seeks.mid(log->seeks.size() - 2),
             (QVector<QPair<int, bool>> {{7, true}, {6, true}}));
}

void TestMoviePlayer::sceneKeepsTickingWhileStopped()
{
    // Sprites go on while the movie stands still: the scene keeps getting ticks.
    auto log = std::make_shared<FakeScene::Log>();
    MoviePlayer player;
    player.setScene(std::make_unique<FakeScene>(log));
    QVERIFY(player.load(saveMovie(SwfBuilder::squareMovie(10, 10))));
    player.Stop();
    m_time->advance(500);
    // 500 ms at 10 fps are five ticks, all with advanceRoot false.
    QCOMPARE(log->ticks, QVector<bool>(5, false));
    QCOMPARE(player.FrameNum(), 0);
}

// The probes are a point near the top and one near the left edge. Show all scales by 200 / 550,
// giving a stage 145 high with bands of 27 above and below; no border scales by 200 / 400 to 275 x
// 200, and unscaled the stage is larger than the player.
void TestMoviePlayer::paintsStageByScaleMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("topIsStage"); // a 550 x 400 stage in a 200 x 200 player
    QTest::addColumn<bool>("leftEdgeIsStage");
    QTest::newRow("show all") << 0 << false << true;
    QTest::newRow("no border") << 1 << true << true;
    QTest::newRow("exact fit") << 2 << true << true;
    QTest::newRow("no scale") << 3 << true << true;
}

void TestMoviePlayer::paintsStageByScaleMode()
{
    QFETCH(int, mode);
    QFETCH(bool, topIsStage);
    QFETCH(bool, leftEdgeIsStage);
    const QColor background(10, 200, 30);
    // One frame with nothing but the background, so a pixel is either the stage colour or the
    // outside colour.
    SwfBuilder b(8, QSize(550, 400), 12);
    b.setBackground(background);
    b.showFrame();
    MoviePlayer player;
    player.resize(200, 200);
    const QColor outside = player.outsideColor();

    QImage empty = player.grab().toImage();
    // With no movie the player paints the outside colour where the stage would be.
    QCOMPARE(empty.pixelColor(100, 100), outside);

    QVERIFY(player.load(saveMovie(b)));
    player.setScaleMode(mode);
    const QImage image = player.grab().toImage();
    // The centre belongs to the stage in all four modes.
    QCOMPARE(image.pixelColor(100, 100), background);
    QCOMPARE(image.pixelColor(100, 2), topIsStage ? background : outside);
    QCOMPARE(image.pixelColor(1, 100), leftEdgeIsStage ? background : outside);

    // The largest case is the unscaled stage, 137.5 x 100 after zooming: 31 pixels remain at each
    // side and 50 above, so both edge points fall outside in all modes.
    player.Zoom(400); // a quarter of the size: the stage is surrounded
    const QImage zoomedOut = player.grab().toImage();
    QCOMPARE(zoomedOut.pixelColor(100, 100), background);
    QCOMPARE(zoomedOut.pixelColor(1, 100), outside);
    QCOMPARE(zoomedOut.pixelColor(100, 2), outside);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestMoviePlayer)
#include "tst_movieplayer.moc"
