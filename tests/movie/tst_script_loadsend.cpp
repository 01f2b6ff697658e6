/*
 * Checks which variables a script sends along when it loads variables, a movie or a page, and what
 * comes back. Each test builds a small movie with sendingMovie(), has the player open it over HTTP
 * or from a folder, and then reads one of three records: the requests a local server counted, the
 * lines traced into m_lines, or the addresses given to the fake browser. Loads finish through the
 * event loop, so the tests that depend on them wait with the QTRY macros. init() provides a fresh
 * clock, folder and server for each test.
 */
#include "ActionAssembler.h"
#include "FakePlatformServices.h"
#include "LocalHttpServer.h"
#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/MoviePlayer.h"
#include "movie/render/RenderScene.h"
#include "platform/TimeSource.h"

#include <QtTest>

using namespace RenderFixtures;

namespace {

// The root's variables a=1 and b="two words", its clip "clip" with c=3, and in _global (so the
// timeline sends only those) a LoadVars "out" with x="é&" and a LoadVars "in" whose onLoad
// traces "in", its success and its got. Then `script`.
QByteArray sendingMovie(const QString &script)
{
    SwfBuilder b = stage(6);
    SwfSpriteBuilder clip;
    clip.showFrame();
    b.defineSprite(1, clip);
    b.placeObject2(1, 1, {}, {}, {}, QStringLiteral("clip"));
    // The script is joined on after arg() has run, so percent signs in it are left alone. It has
    // to end with a separator, because "stop" follows it directly.
    b.doAction(ActionAssembler::assemble(
        QStringLiteral(
            "push \"a\" \"1\"; setvar; push \"b\" \"two words\"; setvar; push \"clip.c\" 3;"
            "setvar; push \"_global\"; getvar; push \"out\" 0 \"LoadVars\"; new; setmember;"
            "push \"out\"; getvar; push \"x\" \"%1\"; setmember; push \"_global\"; getvar;"
            "push \"in\" 0 \"LoadVars\"; new; setmember;"
            "push \"in\"; getvar; push \"onLoad\"; function \"\" \"ok\" {"
            "  push \"in \" \"ok\"; getvar; add2; push \" \"; add2; push \"this\"; getvar;"
            "  push \"got\"; getmember; add2; trace }; setmember;")
            .arg(QString::fromUtf8("é&")) +
        script + QStringLiteral("stop")));
    b.showFrame();
    return b.bytes();
}

// in.sendAndLoad-like calls: out.<method>(url, in [, how]).
QString sendAndLoad(const QString &url, const QString &how = {})
{
    // Arguments go on the stack last first, so the optional method is pushed before the target and
    // the URL. With "GET" the text starts with push "GET" "in" and the count is 3; without a
    // method that part is empty and the count is 2.
    const QString method = how.isEmpty() ? QString() : QStringLiteral("\"%1\" ").arg(how);
    return QStringLiteral("push %1\"in\"; getvar; push \"%2\" %3 \"out\"; getvar;"
                          "push \"sendAndLoad\"; callmethod; pop;")
        .arg(method, url)
        .arg(how.isEmpty() ? 2 : 3);
}

} // namespace

class TestScriptLoadSend : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsSendVariables_data();
    void loadsSendVariables();
    void sendsGoOnlyToTheMoviesOwnPlaces();
    void aLocalFileIsReadWhateverIsSent();
    void pagesOpenWithTheVariables();

private:
    MoviePlayer *open(const QString &pathOrUrl)
    {
        m_player = std::make_unique<MoviePlayer>();
        auto scene = std::make_unique<RenderScene>();
        // The sink is set before load(), because the script of the first frame can already trace
        // while the movie is being opened.
        scene->setTraceSink([this](const QString &line) { m_lines.append(line); });
        m_player->setScene(std::move(scene));
        m_player->resize(200, 200);
        if (!m_player->load(pathOrUrl))
            return nullptr;
        return m_player.get();
    }
    QString variable(const QString &name)
    {
        // The cast relies on open(), which gives the player a RenderScene; call this only after
        // open() succeeded.
        const auto *scene = static_cast<RenderScene *>(m_player->scene());
        const TimelineState &root = scene->timeline()->root();
        const ScriptValue *value =
            root.variables ? root.variables->own(name, Qt::CaseInsensitive) : nullptr;
        return value && value->isString() ? value->string() : QStringLiteral("<none>");
    }

    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<MoviePlayer> m_player;
    QStringList m_lines;
};

void TestScriptLoadSend::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<LocalHttpServer>();
    m_lines.clear();
}

void TestScriptLoadSend::cleanup()
{
    // The player goes first, while the server, folder and clock it was running with still exist.
    m_player.reset();
    m_server.reset();
    m_dir.reset();
    m_time.reset();
}

void TestScriptLoadSend::loadsSendVariables_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("body");

    // The clip's c and the two LoadVars in _global are not among the root's own variables, so they
    // must not show up here.
    const QByteArray rootVars = "a=1&b=two%20words";
    // The operand of geturl2 is a sum of flags: 1 sends by GET, 2 sends by POST, 64 loads into a
    // clip and 128 loads variables. 129 is therefore variables by GET and 192 is variables into a
    // clip with nothing sent. The URL's own k=v stays in front of the variables that are added.
    QTest::newRow("loadVariables GET")
        << "push \"vars.txt?k=v\" \"_level0\"; geturl2 129;"
        << "/vars.txt" << QByteArray("GET") << QByteArray("k=v&") + rootVars << QByteArray();
    QTest::newRow("loadVariables POST")
        << "push \"vars.txt\" \"_level0\"; geturl2 130;"
        << "/vars.txt" << QByteArray("POST") << QByteArray() << rootVars;
    QTest::newRow("loadVariables without a method")
        << "push \"vars.txt\" \"clip\"; geturl2 192;"
        << "/vars.txt" << QByteArray("GET") << QByteArray() << QByteArray();
    // Called as a method of the clip, the load sends the clip's variables, c=3, and not those of
    // the root that runs the script.
    QTest::newRow("a clip's own by its method")
        << "push \"POST\" \"vars.txt\" 2 \"clip\"; getvar; push \"loadVariables\"; callmethod; pop;"
        << "/vars.txt" << QByteArray("POST") << QByteArray() << QByteArray("c=3");
    QTest::newRow("loadMovie GET into a clip")
        << "push \"child.swf\" \"clip\"; geturl2 65;"
        << "/child.swf" << QByteArray("GET") << rootVars << QByteArray();
    // The é becomes its two UTF-8 bytes, %C3%A9, and the & becomes %26, since a bare & would end
    // the pair.
    QTest::newRow("sendAndLoad posts by default")
        << sendAndLoad("vars.txt") << "/vars.txt" << QByteArray("POST") << QByteArray()
        << QByteArray("x=%C3%A9%26");
    QTest::newRow("sendAndLoad by GET")
        << sendAndLoad("vars.txt", "GET") << "/vars.txt" << QByteArray("GET")
        << QByteArray("x=%C3%A9%26") << QByteArray();
}

void TestScriptLoadSend::loadsSendVariables()
{
    QFETCH(QString, script);
    QFETCH(QString, path);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, body);
    LocalHttpServer::Answer movie;
    movie.body = sendingMovie(script);
    m_server->serve(QStringLiteral("/m.swf"), movie);
    LocalHttpServer::Answer vars;
    vars.contentType = "text/plain";
    vars.body = "got=yes";
    m_server->serve(QStringLiteral("/vars.txt"), vars);
    LocalHttpServer::Answer child;
    child.body = stage(6).bytes();
    m_server->serve(QStringLiteral("/child.swf"), child);
    QVERIFY(open(m_server->url(QStringLiteral("/m.swf"))));
    // The request is made through the event loop, some time after open() returns, so its count is
    // awaited before its parts are compared.
    QTRY_COMPARE(m_server->requests(path), 1);
    const LocalHttpServer::Request request = m_server->lastRequest(path);
    QCOMPARE(request.method, method);
    QCOMPARE(request.query, query);
    QCOMPARE(request.body, body);
    if (script.contains(QLatin1String("sendAndLoad"))) {
        // The answer goes to the target object, not to the one that sent.
        QTRY_COMPARE(m_lines, QStringList {QStringLiteral("in true yes")});
    }
}

void TestScriptLoadSend::sendsGoOnlyToTheMoviesOwnPlaces()
{
    // A second server has another port and so counts as another place than the one the movie came
    // from.
    LocalHttpServer other;
    LocalHttpServer::Answer vars;
    vars.body = "got=stolen";
    other.serve(QStringLiteral("/vars.txt"), vars);
    const QString elsewhere = other.url(QStringLiteral("/vars.txt"));
    LocalHttpServer::Answer movie;
    movie.body =
        sendingMovie(QStringLiteral("push \"%1\" \"_level0\"; geturl2 130;").arg(elsewhere) +
                     sendAndLoad(elsewhere));
    m_server->serve(QStringLiteral("/m.swf"), movie);
    QVERIFY(open(m_server->url(QStringLiteral("/m.swf"))));
    // The failed load still calls onLoad, with false. Nothing was set as got, which adds an empty
    // text after the space. Waiting for this line first gives the loads time to run before the
    // requests are counted.
    QTRY_COMPARE(m_lines, QStringList {QStringLiteral("in false ")});
    QCOMPARE(other.requests(QStringLiteral("/vars.txt")), 0);
    QCOMPARE(variable(QStringLiteral("got")), QStringLiteral("<none>"));
}

void TestScriptLoadSend::aLocalFileIsReadWhateverIsSent()
{
    QFile vars(m_dir->filePath(QStringLiteral("vars.txt")));
    QVERIFY(vars.open(QIODevice::WriteOnly));
    vars.write("got=file");
    // Closing writes the buffered text out, so the file is complete before the movie reads it.
    vars.close();
    const QString path = SwfBuilder::saveBytes(
        m_dir->path(), QStringLiteral("m.swf"),
        sendingMovie(QStringLiteral("push \"vars.txt\" \"_level0\"; geturl2 129;") +
                     sendAndLoad(QStringLiteral("vars.txt"))));
    QVERIFY(open(path));
    QTRY_COMPARE(variable(QStringLiteral("got")), QStringLiteral("file"));
    QTRY_COMPARE(m_lines, QStringList {QStringLiteral("in true file")});
}

void TestScriptLoadSend::pagesOpenWithTheVariables()
{
    FakePlatformServices fake;
    const QString path = SwfBuilder::saveBytes(
        m_dir->path(), QStringLiteral("m.swf"),
        sendingMovie(QStringLiteral(
            "push \"http://example.com/p\" \"_blank\"; geturl2 1;"
            "push \"javascript:alert(1)\" \"\"; geturl2 2;"
            "push \"POST\" \"_self\" \"https://example.com/c\" 3 \"clip\"; getvar;"
            "push \"getURL\"; callmethod; pop;"
            "push \"_blank\" \"https://example.com/s?k=v\" 2 \"out\"; getvar; push \"send\";"
            "callmethod; pop; push \"file:///etc/passwd\" 1 \"out\"; getvar; push \"send\";"
            "callmethod; pop;")));
    QVERIFY(open(path));
    // Five pages are asked for and three are opened: the javascript and file addresses are missing
    // from the list. The call that names POST also ends up with its variable in the query, and a
    // query already there is continued with &. No wait is needed, as the first frame has run when
    // open() returns.
    QCOMPARE(fake.browserUrls,
             (QStringList {"http://example.com/p?a=1&b=two%20words", "https://example.com/c?c=3",
                           "https://example.com/s?k=v&x=%C3%A9%26"}));
}

QTEST_MAIN(TestScriptLoadSend)
#include "tst_script_loadsend.moc"
