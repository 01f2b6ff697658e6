/*
 * Runs the movie player, and in one case the bare loader, against an HTTP server inside the test
 * process. A test registers an answer under a path, starts a load and then waits with the QTRY
 * macros, because replies arrive through the event loop. Network progress and playing time are
 * driven apart: held answers are let go by release(), while frames move when the virtual clock is
 * advanced. This makes it possible to look at a half-arrived movie at rest before more bytes or
 * more time come.
 */
#include "LocalHttpServer.h"
#include "SwfBuilder.h"

#include "movie/MovieLoader.h"
#include "movie/MoviePlayer.h"
#include "movie/render/RenderScene.h"
#include "platform/TimeSource.h"

#include <QNetworkProxy>
#include <QSignalSpy>
#include <QtTest>

// QTest::addColumn and QFETCH carry the answers of the data-driven test inside a QVariant, which
// needs the type to be declared here.
Q_DECLARE_METATYPE(LocalHttpServer::Answer)

namespace {

// Frame i places a square of its own, defined just before it, so a frame that arrives late
// needs a character that arrived late too.
QByteArray growingMovie(int frames)
{
    SwfBuilder b(10, QSize(550, 400), 12);
    b.setBackground(Qt::white);
    for (int i = 0; i < frames; ++i) {
        const quint16 id = quint16(i + 1);
        b.defineShapeRect(id, QRectF(0, 0, 200, 200), QColor::fromHsv((i * 37) % 360, 200, 220));
        // Squares stand in rows of twenty, a square's width apart, so none hides another: i = 23
        // lands in column 3 of row 1, at (600, 200). Depth i + 1 keeps the earlier squares on the
        // display list.
        b.placeObject2(id, i + 1, QTransform::fromTranslate(200.0 * (i % 20), 200.0 * (i / 20)));
        b.showFrame();
    }
    return b.bytes();
}

// Gives -1 when the scene is of another kind or has no timeline yet, so a comparison with an
// expected count fails instead of passing by accident.
int objectsShown(const MoviePlayer &player)
{
    const auto *scene = dynamic_cast<const RenderScene *>(player.scene());
    return scene && scene->timeline() ? int(scene->timeline()->root().objects.size()) : -1;
}

// An answer that keeps back its body past the first atOnce bytes until the test calls release().
// With the default of 0 the request is answered but no movie data comes by itself.
LocalHttpServer::Answer held(const QByteArray &body, qint64 atOnce = 0)
{
    LocalHttpServer::Answer answer;
    answer.body = body;
    answer.sentAtOnce = atOnce;
    return answer;
}

} // namespace

class TestMovieNetwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each test and each data row, so request and abandon
    // counts start afresh and no clock time carries over.
    void init();
    void cleanup();

    void wholeMovieArrives();
    void slowMoviePlaysAsItArrives();
    void anyByteCountsAsLoading();
    void silentServerStaysAtZero();
    void failedFetchLeavesEmptyPlayer_data();
    void failedFetchLeavesEmptyPlayer();
    void bodyOverTheCapIsRefused();
    void redirectToAnotherAddressIsFollowed();
    void unusableAddressIsRefusedAtOnce();
    void resetAbortsTheFetch();

private:
    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<LocalHttpServer> m_server;
};

void TestMovieNetwork::initTestCase()
{
    // The test server is on this machine: no proxy of the environment may stand between.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestMovieNetwork::init()
{
    // The clock has to exist before a test builds its player, and it outlives the player, which is
    // a local of the test function.
    m_time = std::make_unique<VirtualTimeSource>();
    m_server = std::make_unique<LocalHttpServer>();
}

void TestMovieNetwork::cleanup()
{
    m_server.reset();
    m_time.reset();
}

void TestMovieNetwork::wholeMovieArrives()
{
    LocalHttpServer::Answer answer;
    answer.body = SwfBuilder::squareMovie(10).bytes(SwfBuilder::Compression::Zlib);
    m_server->serve("/movie.swf", answer);
    MoviePlayer player;
    QSignalSpy failed(&player, &MoviePlayer::loadFailed);
    QString error;
    // For a network address, true means that the fetch has begun. Later trouble is reported
    // through loadFailed, which is why a spy watches it here.
    QVERIFY2(player.load(m_server->url("/movie.swf"), &error), qPrintable(error));
    QCOMPARE(player.Movie(), m_server->url("/movie.swf"));
    // By now all ten frames are in, and the virtual clock has not been moved by the test.
    QTRY_COMPARE(player.PercentLoaded(), 100);
    QVERIFY(!player.isLoading());
    QCOMPARE(player.TotalFrames(), 10);
    QVERIFY(player.FrameLoaded(9));
    QVERIFY(!player.FrameLoaded(10));
    QVERIFY(player.Playing());
    QCOMPARE(failed.count(), 0);
    m_time->advance(1000);
    QVERIFY(player.FrameNum() > 0);
}

void TestMovieNetwork::slowMoviePlaysAsItArrives()
{
    constexpr int frames = 60;
    const QByteArray movie = growingMovie(frames);
    // Nothing of the body is sent yet, so the checks right after load() see a player that has an
    // address but no header.
    m_server->serve("/slow.swf", held(movie));
    MoviePlayer player;
    player.resize(550, 400);
    QVERIFY(player.load(m_server->url("/slow.swf")));
    QCOMPARE(player.FrameNum(), -1);
    QCOMPARE(player.PercentLoaded(), 0);

    // Waits until the server has seen the request, so that the release below applies to a reply
    // that is under way.
    QTRY_COMPARE(m_server->requests("/slow.swf"), 1);
    // A third of the movie: its first frames show and play, the rest is awaited.
    m_server->release(movie.size() / 3);
    QTRY_VERIFY(player.FrameLoaded(0));
    // The frames cost about the same number of bytes, so a third of the data holds roughly 20 of
    // 60. Asking for 15 leaves room for the header and for a tag cut in the middle.
    QTRY_VERIFY(player.TotalFrames() >= frames / 4);
    const int arrived = player.TotalFrames();
    QVERIFY(arrived < frames);
    QVERIFY(player.FrameLoaded(arrived - 1));
    QVERIFY(!player.FrameLoaded(arrived));
    QVERIFY(player.isLoading());
    QVERIFY2(player.PercentLoaded() >= 1 && player.PercentLoaded() < 100,
             qPrintable(QString::number(player.PercentLoaded())));
    // Bytes alone do not move the playhead: the clock has stood still since load().
    QCOMPARE(player.FrameNum(), 0);
    QVERIFY(player.Playing());

    // Playing runs up to the last frame that came and waits there, still playing.
    m_time->advance(20000);
    // 20 s at 12 fps is 240 ticks, far more than the frames that came. Loop is on by default, so a
    // player that took the arrived part for the whole movie would wrap round instead of standing
    // on its last frame.
    QCOMPARE(player.FrameNum(), player.TotalFrames() - 1);
    QVERIFY(player.Playing());
    // No square is ever removed, so frame n shows n + 1 of them.
    QCOMPARE(objectsShown(player), player.FrameNum() + 1);
    const QImage early = player.grab().toImage();

    // The rest arrives: the frames go on where they stood, with their late characters.
    m_server->release(movie.size());
    QTRY_COMPARE(player.PercentLoaded(), 100);
    QCOMPARE(player.TotalFrames(), frames);
    const int waitedAt = player.FrameNum();
    // A period is 83.3 ms. The integer division gives 83, and the added 1 carries the clock just
    // past one tick but not two.
    m_time->advance(1000 / 12 + 1);
    QCOMPARE(player.FrameNum(), waitedAt + 1);
    // Frame 59 needs all sixty characters, including those defined in the part that came late.
    player.GotoFrame(frames - 1);
    QCOMPARE(objectsShown(player), frames);
    const QImage whole = player.grab().toImage();
    QVERIFY(early != whole);
}

void TestMovieNetwork::anyByteCountsAsLoading()
{
    const QByteArray movie = SwfBuilder::squareMovie(5).bytes();
    m_server->serve("/movie.swf", held(movie));
    MoviePlayer player;
    QVERIFY(player.load(m_server->url("/movie.swf")));
    QTRY_COMPARE(m_server->requests("/movie.swf"), 1);
    m_server->release(2); // not even the whole signature
    // Two bytes are a tiny share of the movie, yet the percentage is 1: zero is kept for a fetch
    // that has received nothing.
    QTRY_COMPARE(player.PercentLoaded(), 1);
    QCOMPARE(player.FrameNum(), -1);
    QVERIFY(!player.FrameLoaded(0));
    m_server->release(movie.size());
    QTRY_COMPARE(player.PercentLoaded(), 100);
}

void TestMovieNetwork::silentServerStaysAtZero()
{
    LocalHttpServer::Answer answer;
    answer.silent = true;
    m_server->serve("/silent.swf", answer);
    MoviePlayer player;
    QSignalSpy failed(&player, &MoviePlayer::loadFailed);
    QVERIFY(player.load(m_server->url("/silent.swf")));
    QTRY_COMPARE(m_server->requests("/silent.swf"), 1);
    // Real time, not the virtual clock, so that a wrong failure or progress report gets the chance
    // to come in through the event loop.
    QTest::qWait(100);
    QCOMPARE(player.PercentLoaded(), 0);
    QVERIFY(player.isLoading());
    QCOMPARE(failed.count(), 0);
}

void TestMovieNetwork::failedFetchLeavesEmptyPlayer_data()
{
    QTest::addColumn<LocalHttpServer::Answer>("answer");
    const QByteArray movie = SwfBuilder::squareMovie(10).bytes();

    LocalHttpServer::Answer missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.contentType = "text/html";
    missing.body = "<html>no</html>";
    QTest::newRow("404") << missing;

    LocalHttpServer::Answer html;
    html.contentType = "text/html";
    html.body = "<!DOCTYPE html><html><body>A page, not a movie</body></html>";
    QTest::newRow("HTML page") << html;

    // Without a Content-Length the end of the connection looks like a normal end of the body. The
    // five missing bytes can be noticed just by reading the movie itself.
    LocalHttpServer::Answer cut;
    cut.body = movie.left(movie.size() - 5);
    cut.sendLength = false;
    QTest::newRow("cut short, no length") << cut;

    // Here the movie is half there and the announced length contradicts the bytes received.
    LocalHttpServer::Answer shortOfLength;
    shortOfLength.body = movie.left(movie.size() / 2);
    shortOfLength.declaredLength = movie.size();
    QTest::newRow("connection drops before the length") << shortOfLength;

    LocalHttpServer::Answer huge;
    huge.body = movie.left(20);
    // One byte over the limit in the header, with 20 bytes sent: the refusal has to come from the
    // announced length, since the body never gets near the cap.
    huge.declaredLength = SwfLoader::DefaultMaxBodySize + 1;
    huge.sentAtOnce = 20;
    QTest::newRow("announced over the cap") << huge;

    LocalHttpServer::Answer toFile;
    toFile.status = 302;
    toFile.reason = "Found";
    toFile.headers = {{"Location", "file:///etc/passwd"}};
    QTest::newRow("redirect to a local file") << toFile;
}

void TestMovieNetwork::failedFetchLeavesEmptyPlayer()
{
    QFETCH(LocalHttpServer::Answer, answer);
    m_server->serve("/bad.swf", answer);
    MoviePlayer player;
    QSignalSpy failed(&player, &MoviePlayer::loadFailed);
    // Even these loads begin well; the error follows once the server has answered.
    QVERIFY(player.load(m_server->url("/bad.swf")));
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(!player.lastError().isEmpty());
    QCOMPARE(failed.first().first().toString(), player.lastError());
    QVERIFY(!player.isLoading());
    QCOMPARE(player.FrameNum(), -1);
    QCOMPARE(player.TotalFrames(), 0);
    QCOMPARE(player.PercentLoaded(), 0);
    QVERIFY(!player.FrameLoaded(0));
    // The failed address stays readable, although no movie is held for it.
    QCOMPARE(player.Movie(), m_server->url("/bad.swf"));
}

void TestMovieNetwork::bodyOverTheCapIsRefused()
{
    // No length announced: the bytes themselves pass the cap.
    LocalHttpServer::Answer answer;
    answer.body = growingMovie(80);
    answer.sendLength = false;
    m_server->serve("/big.swf", answer);
    // A cap of 1000 bytes, which the 80 shapes and placements exceed, spares the test from sending
    // a body of the default limit.
    MovieLoader loader(nullptr, 1000);
    QSignalSpy finished(&loader, &MovieLoader::finished);
    QVERIFY(loader.start(m_server->url("/big.swf"), nullptr));
    QTRY_COMPARE(finished.count(), 1);
    // The signal carries the success flag first and the error text second.
    QCOMPARE(finished.first().at(0).toBool(), false);
    QVERIFY(finished.first().at(1).toString().contains("larger"));
    QVERIFY(!loader.movie());
    QCOMPARE(loader.percentLoaded(), 0);
}

void TestMovieNetwork::redirectToAnotherAddressIsFollowed()
{
    LocalHttpServer::Answer moved;
    moved.status = 301;
    moved.reason = "Moved Permanently";
    moved.body = "elsewhere";
    // The target is a full address on the same server, so its request count shows below that the
    // redirect was really followed.
    moved.headers = {{"Location", m_server->url("/there.swf").toLatin1()}};
    m_server->serve("/here.swf", moved);
    LocalHttpServer::Answer there;
    there.body = SwfBuilder::squareMovie(4).bytes();
    m_server->serve("/there.swf", there);
    MoviePlayer player;
    QVERIFY(player.load(m_server->url("/here.swf")));
    QTRY_COMPARE(player.PercentLoaded(), 100);
    QCOMPARE(player.TotalFrames(), 4);
    QCOMPARE(m_server->requests("/there.swf"), 1);
}

void TestMovieNetwork::unusableAddressIsRefusedAtOnce()
{
    MoviePlayer player;
    QString error;
    // There is no host between the slashes. This is found before any fetch starts, so load()
    // itself returns false, unlike the failures that come from a server.
    QVERIFY(!player.load("http:///movie.swf", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!player.isLoading());
    QCOMPARE(player.PercentLoaded(), 0);
}

void TestMovieNetwork::resetAbortsTheFetch()
{
    const QByteArray movie = growingMovie(20);
    // Half of the body is held back, so the connection is still open when the player lets go of
    // it. The server's count of abandoned replies adds up over the whole test: 1, 2, then 3.
    m_server->serve("/a.swf", held(movie, movie.size() / 2));
    m_server->serve("/b.swf", held(movie, movie.size() / 2));
    {
        MoviePlayer player;
        QVERIFY(player.load(m_server->url("/a.swf")));
        QTRY_VERIFY(player.FrameLoaded(0));
        // Another movie in the same element: the first fetch ends.
        player.setMovie(m_server->url("/b.swf"));
        QTRY_COMPARE(m_server->abandoned(), 1);
        QTRY_VERIFY(player.FrameLoaded(0));
        // The element goes (the window resets it, or the program ends): so does its fetch.
        player.abortLoading();
        QVERIFY(!player.isLoading());
        QTRY_COMPARE(m_server->abandoned(), 2);
    }
    m_server->serve("/c.swf", held(movie, 10));
    {
        // No explicit abort this time: leaving the block destroys the player in the middle of its
        // fetch, and that has to close the connection too.
        MoviePlayer player;
        QVERIFY(player.load(m_server->url("/c.swf")));
        QTRY_COMPARE(player.PercentLoaded(), 1);
    }
    QTRY_COMPARE(m_server->abandoned(), 3);
}

QTEST_MAIN(TestMovieNetwork)
#include "tst_movienetwork.moc"
