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

QString traceOf(const QString &expression)
{
    return QStringLiteral("push \"%1\"; getvar; trace; ").arg(expression);
}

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
    b.defineShapeRect(1, pxRect(0, 0, 20, 20), QColor(200, 0, 0));
    b.defineShapeRect(3, pxRect(0, 0, 40, 40), Qt::yellow);
    SwfSpriteBuilder holder;
    holder.placeObject2(1, 3);
    holder.showFrame();
    b.defineSprite(2, holder);
    b.placeObject2(1, 1);
    SwfBuilder::Place place;
    place.characterId = 2;
    place.matrix = QTransform(0.5, 0, 0, 0.5, 100 * px, 100 * px);
    place.name = QStringLiteral("holder");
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

} // namespace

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

private:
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
    m_lines.clear();
}

void TestScriptLoadClip::cleanup()
{
    m_player.reset();
    m_dir.reset();
    m_time.reset();
}

void TestScriptLoadClip::aMovieLoadedIntoAClipTakesItsPlace()
{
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
    COMPARE_COLOR(image.pixelColor(112, 112), Qt::white, 2); // the holder's own square went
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
    QCOMPARE(player->FrameNum(), 1);
    QCOMPARE(m_lines.mid(m_lines.size() - 3), (QStringList {"holder", "100", "movieclip"}));
    const QImage image = picture(QStringLiteral("loadclip-unloaded"));
    COMPARE_COLOR(image.pixelColor(104, 104), Qt::white, 2);
    COMPARE_COLOR(image.pixelColor(10, 10), QColor(200, 0, 0), 2);
}

QTEST_MAIN(TestScriptLoadClip)
#include "tst_script_loadclip.moc"
