/*
 * Checks what a movie's scripts may load and where it ends up: variables into the root, a clip or
 * a LoadVars object, and a movie into level 1. Movies built in memory are opened from a temporary
 * folder or from a local HTTP server, so loads can be tried from a file and from a web origin.
 * Results are read out of the scene's timeline state, with QTRY_COMPARE where a load ends after
 * open() has returned. The rules for names are also tested on ContentFetcher::resolve() alone,
 * with no movie playing.
 */
#include "ActionAssembler.h"
#include "LocalHttpServer.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"
#include "WindowPictures.h"

#include "movie/ContentFetcher.h"
#include "movie/MoviePlayer.h"
#include "movie/render/RenderScene.h"
#include "movie/script/ScriptLoading.h"
#include "platform/TimeSource.h"

#include <QtTest>

using namespace RenderFixtures;

namespace {

// GetURL2 of loadVariablesNum(name, 0) or, with a clip, loadVariables(name, clip).
QString loadVariables(const QString &name, const QString &clip = {})
{
    // Without a clip the target is level 0 and the flag 128 asks for variables; with one, 64 is
    // added for a clip's path, making 192. Both end with a semicolon, so calls can be chained in
    // one script.
    if (clip.isEmpty())
        return QStringLiteral("push \"%1\" \"_level0\"; geturl2 128;").arg(name);
    return QStringLiteral("push \"%1\" \"%2\"; geturl2 192;").arg(name, clip);
}

// A movie whose first frame holds a clip "clip" and runs `script`; it then stands still.
QByteArray loadingMovie(const QString &script)
{
    SwfBuilder b = stage(6);
    SwfSpriteBuilder clip;
    clip.showFrame();
    b.defineSprite(1, clip);
    b.placeObject2(1, 1, {}, {}, {}, QStringLiteral("clip"));
    b.doAction(ActionAssembler::assemble(script + QStringLiteral("stop")));
    b.showFrame();
    return b.bytes();
}

// Walks from the root timeline down the depths in clip, so {} is the root itself and {1} the
// sprite at depth 1. Gives null where there is no sprite at a depth or no such variable, which
// lets a test poll before a load has arrived. The value found belongs to the scene, so read it
// before the movie runs on.
const ScriptValue *variableOf(MoviePlayer &player, const ClipPath &clip, const QString &name)
{
    const auto *scene = static_cast<RenderScene *>(player.scene());
    if (!scene->timeline())
        return nullptr; // not arrived yet
    const TimelineState *state = &scene->timeline()->root();
    for (int depth : clip) {
        const auto it = state->objects.find(depth);
        if (it == state->objects.end() || !it->second.sprite)
            return nullptr;
        state = it->second.sprite.get();
    }
    return state->variables ? state->variables->own(name, Qt::CaseInsensitive) : nullptr;
}

QString textOf(MoviePlayer &player, const QString &name, const ClipPath &clip = {})
{
    const ScriptValue *value = variableOf(player, clip, name);
    return value && value->isString() ? value->string() : QStringLiteral("<none>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestScriptLoading : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void variablesAreDecoded();
    void namesResolveOnlyInsideTheMoviesPlaces_data();
    void namesResolveOnlyInsideTheMoviesPlaces();
    void variablesArriveFromTheMoviesFolder();
    void variablesArriveFromTheMoviesAddress();
    void refusedLoadsLoadNothing_data();
    void refusedLoadsLoadNothing();
    void aMovieLoadedIntoALevelShowsAboveTheRoot();
    void loadVarsObjectsHearWhenTheirLoadIsOver();

private:
    // Takes a file path or an address, and that choice decides what the movie's own loads may
    // reach. Null means that the load failed; m_player keeps the ownership.
    MoviePlayer *open(const QString &pathOrUrl)
    {
        m_player = std::make_unique<MoviePlayer>();
        m_player->resize(200, 200);
        if (!m_player->load(pathOrUrl))
            return nullptr;
        return m_player.get();
    }

    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoviePlayer> m_player;
    std::unique_ptr<LocalHttpServer> m_server;
};

void TestScriptLoading::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<LocalHttpServer>();
}

void TestScriptLoading::cleanup()
{
    // The player goes before the server and the folder, as its loads draw on both.
    m_player.reset();
    m_server.reset();
    m_dir.reset();
    m_time.reset();
}

void TestScriptLoading::variablesAreDecoded()
{
    using Pairs = QVector<std::pair<QString, QString>>;
    // The text is split before it is decoded, so %26 gives an & inside the value of c and starts
    // no new pair. A plus becomes a space, d without an equals sign gets an empty value, the pair
    // with no name is dropped, and the line end after e is cut off.
    QCOMPARE(
        ScriptLoading::decodeVariables("a=1&b=two+words&c=%C3%A9%26&d&=x&e=\r\n"),
        (Pairs {
            {"a", "1"}, {"b", "two words"}, {"c", QString::fromUtf8("é&")}, {"d", ""}, {"e", ""}}));
}

void TestScriptLoading::namesResolveOnlyInsideTheMoviesPlaces_data()
{
    QTest::addColumn<bool>("fromWeb");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // relative to the folder or the server; "" refused

    QTest::newRow("file in the folder") << false << "vars.txt"
                                        << "vars.txt";
    QTest::newRow("file in a subfolder") << false << "sub/vars.txt"
                                         << "sub/vars.txt";
    QTest::newRow("back slashes") << false << "sub\\vars.txt"
                                  << "sub/vars.txt";
    QTest::newRow("up and out") << false << "../vars.txt"
                                << "";
    // Starts inside the folder and ends outside it, so the path has to be judged as a whole once
    // its steps are worked out.
    QTest::newRow("up within, then out") << false << "sub/../../vars.txt"
                                         << "";
    QTest::newRow("absolute path") << false << "/etc/passwd"
                                   << "";
    QTest::newRow("file address") << false << "file:///etc/passwd"
                                  << "";
    QTest::newRow("web address from a file") << false << "http://127.0.0.1/vars.txt"
                                             << "";
    QTest::newRow("drive letter") << false << "C:\\vars.txt"
                                  << "";
    // The name itself stays in the folder; it is a link whose target, secret.txt, lies above it.
    QTest::newRow("link out of the folder") << false << "outside.txt"
                                            << "";
    QTest::newRow("relative address") << true << "vars.txt"
                                      << "/movies/vars.txt";
    // A web origin is bound to its scheme, host and port and not to a folder, so the step up that
    // is refused for files is allowed here.
    QTest::newRow("up on the same host") << true << "../vars.txt"
                                         << "/vars.txt";
    // SERVER/ and PORT are filled in by the test, since the server's port is known only when it
    // runs.
    QTest::newRow("same host in full") << true << "SERVER/data/v.txt"
                                       << "/data/v.txt";
    // localhost usually reaches the same machine, yet it is a different host name and counts as
    // another host.
    QTest::newRow("other host name") << true << "http://localhost:PORT/vars.txt"
                                     << "";
    QTest::newRow("other port") << true << "http://127.0.0.1:1/vars.txt"
                                << "";
    QTest::newRow("other scheme") << true << "https://127.0.0.1:PORT/vars.txt"
                                  << "";
    QTest::newRow("local file from the web") << true << "file:///etc/passwd"
                                             << "";
}

void TestScriptLoading::namesResolveOnlyInsideTheMoviesPlaces()
{
    QFETCH(bool, fromWeb);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The movie's folder lies one level down, which leaves room beside it for a secret that ../
    // could reach.
    const QString folder = QDir(m_dir->path()).filePath(QStringLiteral("movies"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    writeFile(m_dir->path() + QStringLiteral("/secret.txt"), "secret=1");
    QVERIFY(QFile::link(m_dir->path() + QStringLiteral("/secret.txt"),
                        folder + QStringLiteral("/outside.txt")));
    const QString server = m_server->url(QStringLiteral("/"));
    const QUrl base(server);
    name.replace(QLatin1String("SERVER/"), server);
    name.replace(QLatin1String("PORT"), QString::number(base.port()));
    ContentFetcher fetcher;
    fetcher.setOrigin(fromWeb ? m_server->url(QStringLiteral("/movies/m.swf"))
                              : folder + QStringLiteral("/m.swf"));
    const QUrl resolved = fetcher.resolve(name);
    if (expected.isEmpty()) {
        QVERIFY2(!resolved.isValid(), qPrintable(resolved.toString()));
    } else if (fromWeb) {
        QCOMPARE(resolved, base.resolved(QUrl(expected)));
    } else {
        // The temporary path may itself run through a link, so the expected address is built from
        // the canonical folder.
        QCOMPARE(resolved, QUrl::fromLocalFile(QDir(folder).canonicalPath() + "/" + expected));
    }
}

void TestScriptLoading::variablesArriveFromTheMoviesFolder()
{
    writeFile(m_dir->filePath(QStringLiteral("vars.txt")), "a=1&b=two%20words");
    writeFile(m_dir->filePath(QStringLiteral("clip.txt")), "c=3");
    // onData of the clip counts its arrivals.
    const QString onData = QStringLiteral("push \"clip\"; getvar; push \"onData\"; function \"\" { "
                                          "push \"this\"; getvar; push \"arrived\" 1; setmember }; "
                                          "setmember;");
    const QString path = SwfBuilder::saveBytes(
        m_dir->path(), QStringLiteral("m.swf"),
        loadingMovie(onData + loadVariables(QStringLiteral("vars.txt")) +
                     loadVariables(QStringLiteral("clip.txt"), QStringLiteral("clip"))));
    MoviePlayer *player = open(path);
    QVERIFY(player);
    // The two loads may arrive in either order, so each is waited for; a comes with b and needs no
    // wait of its own.
    QTRY_COMPARE(textOf(*player, QStringLiteral("c"), {1}), QStringLiteral("3"));
    QTRY_COMPARE(textOf(*player, QStringLiteral("b")), QStringLiteral("two words"));
    QCOMPARE(textOf(*player, QStringLiteral("a")), QStringLiteral("1"));
    QVERIFY(!variableOf(*player, {}, QStringLiteral("c"))); // the clip's own
    const ScriptValue *arrived = variableOf(*player, {1}, QStringLiteral("arrived"));
    QVERIFY(arrived);
    QCOMPARE(arrived->number(), 1.0);
}

void TestScriptLoading::variablesArriveFromTheMoviesAddress()
{
    LocalHttpServer::Answer movie;
    movie.body = loadingMovie(loadVariables(QStringLiteral("vars.txt")));
    m_server->serve(QStringLiteral("/movies/m.swf"), movie);
    LocalHttpServer::Answer vars;
    vars.contentType = "text/plain";
    vars.body = "a=web&b=2";
    m_server->serve(QStringLiteral("/movies/vars.txt"), vars);
    MoviePlayer *player = open(m_server->url(QStringLiteral("/movies/m.swf")));
    QVERIFY(player);
    QTRY_COMPARE(textOf(*player, QStringLiteral("a")), QStringLiteral("web"));
    QCOMPARE(textOf(*player, QStringLiteral("b")), QStringLiteral("2"));
}

void TestScriptLoading::refusedLoadsLoadNothing_data()
{
    QTest::addColumn<bool>("fromWeb");
    QTest::addColumn<QString>("name");

    QTest::newRow("up and out of the folder") << false << "../secret.txt";
    QTest::newRow("absolute path") << false << "SECRET";
    QTest::newRow("file address") << false << "file://SECRET";
    QTest::newRow("web address from a file") << false << "http://127.0.0.1:PORT/secret.txt";
    QTest::newRow("file too large") << false << "big.txt";
    QTest::newRow("missing file") << false << "missing.txt";
    QTest::newRow("other host") << true << "http://localhost:PORT/secret.txt";
    QTest::newRow("answer too large") << true << "big.txt";
    QTest::newRow("error status") << true << "gone.txt";
}

void TestScriptLoading::refusedLoadsLoadNothing()
{
    QFETCH(bool, fromWeb);
    QFETCH(QString, name);
    // The movie sits in a folder of its own, with a secret beside that folder.
    const QString folder = m_dir->filePath(QStringLiteral("movies"));
    QVERIFY(QDir().mkpath(folder));
    const QString secret = m_dir->filePath(QStringLiteral("secret.txt"));
    writeFile(secret, "secret=1");
    // 13 bytes come before the padding, so the text is 13 over the limit. secret=1 stands at the
    // front, where a load that was merely cut off at the limit would still yield it.
    QByteArray big = "secret=1&pad=";
    big += QByteArray(ContentFetcher::maxVariablesSize, 'x');
    writeFile(folder + QStringLiteral("/big.txt"), big);
    writeFile(folder + QStringLiteral("/ok.txt"), "ok=1");
    name.replace(QLatin1String("SECRET"), secret);
    name.replace(QLatin1String("PORT"), QString::number(QUrl(m_server->url("/")).port()));
    LocalHttpServer::Answer answer;
    answer.body = "secret=1";
    // Served although no request may come: a load that did go out would succeed and be seen, both
    // in the variable and in the count.
    m_server->serve(QStringLiteral("/secret.txt"), answer);
    LocalHttpServer::Answer large;
    large.body = big;
    m_server->serve(QStringLiteral("/movies/big.txt"), large);
    LocalHttpServer::Answer gone;
    gone.status = 404;
    gone.reason = "Not Found";
    gone.body = "secret=1";
    m_server->serve(QStringLiteral("/movies/gone.txt"), gone);
    LocalHttpServer::Answer ok;
    ok.body = "ok=1";
    m_server->serve(QStringLiteral("/movies/ok.txt"), ok);
    // The refused load comes first; the one after it tells that both were dealt with.
    const QByteArray movie =
        loadingMovie(loadVariables(name) + loadVariables(QStringLiteral("ok.txt")));
    QString at;
    if (fromWeb) {
        LocalHttpServer::Answer swf;
        swf.body = movie;
        m_server->serve(QStringLiteral("/movies/m.swf"), swf);
        at = m_server->url(QStringLiteral("/movies/m.swf"));
    } else {
        at = SwfBuilder::saveBytes(folder, QStringLiteral("m.swf"), movie);
    }
    MoviePlayer *player = open(at);
    QVERIFY(player);
    QTRY_COMPARE(textOf(*player, QStringLiteral("ok")), QStringLiteral("1"));
    QCOMPARE(textOf(*player, QStringLiteral("secret")), QStringLiteral("<none>"));
    // Counts requests, to tell a load refused before it is sent from one whose answer was thrown
    // away.
    QCOMPARE(m_server->requests(QStringLiteral("/secret.txt")), 0);
    QVERIFY(player->hasMovie()); // and it plays on
}

void TestScriptLoading::aMovieLoadedIntoALevelShowsAboveTheRoot()
{
    SwfBuilder level = stage(6);
    level.defineShapeRect(1, pxRect(50, 50, 60, 60), QColor(0, 160, 0));
    level.placeObject2(1, 1);
    level.showFrame();
    SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("level.swf"), level.bytes());
    // The signature is right but what follows is no header, so the load has to fail while the
    // movie is read.
    writeFile(m_dir->filePath(QStringLiteral("broken.swf")), "FWS not a movie");
    SwfBuilder b = stage(6);
    b.defineShapeRect(1, pxRect(0, 0, 100, 100), QColor(200, 0, 0));
    b.placeObject2(1, 1);
    // The broken load comes first and must not hold up or take down the good one. There is no stop
    // here, so the root stays on frame 1 just until the clock is advanced.
    b.doAction(ActionAssembler::assemble(QStringLiteral(
        "push \"broken.swf\" \"_level2\"; geturl2 0; push \"level.swf\" \"_level1\"; geturl2 0")));
    b.showFrame();
    b.doAction(ActionAssembler::assemble(QStringLiteral("geturl \"\" \"_level1\"; stop")));
    b.showFrame();
    MoviePlayer *player =
        open(SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("m.swf"), b.bytes()));
    QVERIFY(player);
    const auto *scene = static_cast<RenderScene *>(player->scene());
    QTRY_COMPARE(scene->levelCount(), 1); // the broken one shows nothing
    QImage image = player->grab().toImage();
    WindowPictures::keep(image, QStringLiteral("loading-level1"));
    // (70, 70) lies in both squares, the red one reaching to 100 and the green one starting at 50,
    // so it shows which is on top.
    COMPARE_COLOR(image.pixelColor(70, 70), QColor(0, 160, 0), 2); // over the root's square
    COMPARE_COLOR(image.pixelColor(20, 20), QColor(200, 0, 0), 2); // the level lets it show
    COMPARE_COLOR(image.pixelColor(100, 100), QColor(0, 160, 0), 2);
    m_time->advance(100);
    player->advanceClock();
    QCOMPARE(player->FrameNum(), 1);
    QCOMPARE(scene->levelCount(), 0);
    image = player->grab().toImage();
    COMPARE_COLOR(image.pixelColor(70, 70), QColor(200, 0, 0), 2);
    // (105, 105) is past the red square's 100 but was within the green one's 110, so white there
    // means the level is gone.
    COMPARE_COLOR(image.pixelColor(105, 105), Qt::white, 2);
}

void TestScriptLoading::loadVarsObjectsHearWhenTheirLoadIsOver()
{
    const QString folder = m_dir->filePath(QStringLiteral("movies"));
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/vars.txt"), "a=1&b=two%20words");
    writeFile(m_dir->filePath(QStringLiteral("secret.txt")), "a=secret");
    // onLoad(ok) of each puts what it saw into a root variable named after it.
    const QString loadVars = QStringLiteral(
        "push \"%1\" 0 \"LoadVars\"; new; setvar;"
        "push \"%1\"; getvar; push \"onLoad\"; function \"\" \"ok\" {"
        "  push \"_root\"; getvar; push \"%1Result\"; push \"ok\"; getvar; push \":\"; add2;"
        "  push \"this\"; getvar; push \"a\"; getmember; add2; push \":\"; add2;"
        "  push 0 \"this\"; getvar; push \"toString\"; callmethod; add2; setmember };"
        "setmember; push \"%2\" 1 \"%1\"; getvar; push \"load\"; callmethod; pop;");
    // A round trip with no load in it: decode() fills the object, toString() encodes it again, and
    // the result is there as soon as open() returns.
    const QString decode = QStringLiteral(
        "push \"d\" 0 \"LoadVars\"; new; setvar; push \"x=1&y=%C3%A9\" 1 \"d\"; getvar;"
        "push \"decode\"; callmethod; pop; push \"decoded\" 0 \"d\"; getvar; push \"toString\";"
        "callmethod; setvar;");
    // The refused load is asked for first, so its onLoad is expected to have run by the time
    // goodResult arrives.
    const QString path = SwfBuilder::saveBytes(
        folder, QStringLiteral("m.swf"),
        loadingMovie(loadVars.arg(QStringLiteral("bad"), QStringLiteral("../secret.txt")) +
                     loadVars.arg(QStringLiteral("good"), QStringLiteral("vars.txt")) + decode));
    MoviePlayer *player = open(path);
    QVERIFY(player);
    QCOMPARE(textOf(*player, QStringLiteral("decoded")), QStringLiteral("x=1&y=%C3%A9"));
    QTRY_COMPARE(textOf(*player, QStringLiteral("goodResult")),
                 QStringLiteral("true:1:a=1&b=two%20words"));
    // ok is false, a is undefined and adds nothing in a version 6 movie, and toString() of the
    // unfilled object is empty, so just the two colons follow.
    QCOMPARE(textOf(*player, QStringLiteral("badResult")), QStringLiteral("false::"));
}

QTEST_MAIN(TestScriptLoading)
#include "tst_script_loading.moc"
