#include "ActionAssembler.h"
#include "FakePlatformServices.h"
#include "SwfBuilder.h"
#include "SwfEffectFixtures.h"

#include "movie/MoviePlayer.h"
#include "movie/media/MovieSound.h"
#include "movie/render/RenderScene.h"
#include "platform/TimeSource.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// What the movie's scripts do with sound, heard through the fake sound device: sounds that
// buttons and handlers start.

namespace {

constexpr int px = 20;

// Small pieces of assembler text; each value piece leaves one value on the stack.
QString str(const QString &text)
{
    return QStringLiteral("push \"%1\"; ").arg(text);
}
QString num(double value)
{
    return QStringLiteral("push %1; ").arg(QString::number(value, 'g', 17));
}
QString get(const QString &path)
{
    return QStringLiteral("push \"%1\"; getvar; ").arg(path);
}
QString set(const QString &path, const QString &value)
{
    return QStringLiteral("push \"%1\"; ").arg(path) + value + QStringLiteral("setvar; ");
}
QString setMember(const QString &object, const QString &name, const QString &value)
{
    return object + str(name) + value + QStringLiteral("setmember; ");
}
QString args(const QStringList &values)
{
    QString code;
    for (auto it = values.crbegin(); it != values.crend(); ++it)
        code += *it;
    return code + num(double(values.size()));
}
QString call(const QString &object, const QString &name, const QStringList &values = {})
{
    return args(values) + object + str(name) + QStringLiteral("callmethod; ");
}
QString newObject(const QString &name, const QStringList &values = {})
{
    return args(values) + str(name) + QStringLiteral("new; ");
}
QString function(const QString &body)
{
    return QStringLiteral("function \"\" { ") + body + QStringLiteral(" }; ");
}
QString discard(const QString &value)
{
    return value + QStringLiteral("pop; ");
}

QByteArray littleEndian(const QVector<qint16> &samples)
{
    QByteArray bytes;
    for (qint16 s : samples) {
        bytes.append(char(s & 0xff));
        bytes.append(char((s >> 8) & 0xff));
    }
    return bytes;
}

QVector<qint16> leftOf(const QVector<qint16> &stereo)
{
    QVector<qint16> left;
    for (qsizetype i = 0; i < stereo.size(); i += 2)
        left.append(stereo[i]);
    return left;
}

// 44.1 kHz mono, little-endian 16-bit PCM.
SoundFormat pcmFormat()
{
    SoundFormat format;
    format.codec = SoundFormat::PcmLittleEndian;
    format.rateCode = 3;
    format.sixteenBit = true;
    format.stereo = false;
    return format;
}

// ExportAssets of one character.
void exportAs(SwfBuilder &b, quint16 id, const QString &name)
{
    QByteArray exports;
    exports.append(char(1)).append(char(0));
    exports.append(char(id & 0xff)).append(char(id >> 8));
    exports.append(name.toLatin1()).append(char(0));
    b.addTag(56, exports);
}

// Starts the sound exported as "beep" through a Sound of the movie.
const QString startBeep = set("s", newObject("Sound")) +
    discard(call(get("s"), "attachSound", {str("beep")})) + discard(call(get("s"), "start"));

const QPoint onButton(25, 25);
const QPoint onClip(75, 75);

// 100 x 100 px, version 8. "beep" is 2000 samples of 1000. The button "btn" (its square at
// the top left) runs `buttonActions` on release; the clip "clip" (a square at the bottom
// right) has the clip actions `clipActions` on release. Frame 1 runs `script` and stops.
QByteArray inputMovie(const QString &script, const QString &buttonActions = {},
                      const QString &clipActions = {})
{
    SwfBuilder b(8, QSize(100, 100), 10);
    b.defineSound(3, pcmFormat(), 2000, littleEndian(QVector<qint16>(2000, 1000)));
    exportAs(b, 3, QStringLiteral("beep"));
    b.defineShapeRect(1, QRectF(0, 0, 50 * px, 50 * px), Qt::red);
    EffectFixtures::defineButton2(
        b, 4, {{1, 1, {}, 0x0f, {}, {}}},
        {{ButtonCondition::OverDownToOverUp, ActionAssembler::assemble(buttonActions)}});
    SwfSpriteBuilder clip;
    clip.placeObject2(1, 1);
    clip.showFrame();
    b.defineSprite(2, clip);
    b.placeObject2(1, 4, {}, {}, {}, QStringLiteral("btn"));
    SwfTimelineWriter::Place place;
    place.characterId = 2;
    place.matrix = QTransform::fromTranslate(50 * px, 50 * px);
    place.name = QStringLiteral("clip");
    if (!clipActions.isEmpty()) {
        SwfTimelineWriter::Place::ClipAction release;
        release.events = ClipEvent::Release;
        release.actions = ActionAssembler::assemble(clipActions);
        place.clipActions = {release};
    }
    b.placeObject2(2, place);
    b.doAction(ActionAssembler::assemble(script));
    b.stop();
    b.showFrame();
    return b.bytes();
}

} // namespace

class TestScriptSound : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void soundsStartedByInputAreHeard_data();
    void soundsStartedByInputAreHeard();

private:
    MoviePlayer *open(const QByteArray &swf)
    {
        m_player = std::make_unique<MoviePlayer>();
        auto scene = std::make_unique<RenderScene>();
        scene->setTraceSink([this](const QString &line) { m_lines.append(line); });
        m_player->setScene(std::move(scene));
        m_player->resize(100, 100);
        const QString path = SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("s.swf"), swf);
        if (!m_player->load(path))
            return nullptr;
        return m_player.get();
    }
    void click(QPoint at)
    {
        const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(at), m_player->mapToGlobal(QPointF(at)), button, held,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(m_player.get(), &event);
        };
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    }
    FakeAudioOutput *output() const
    {
        return m_desktop->audioOutputs.isEmpty() ? nullptr : m_desktop->audioOutputs.last();
    }
    // The left channel of the next `frames` frames; silence when no output was opened.
    QVector<qint16> heard(int frames)
    {
        FakeAudioOutput *out = output();
        return out ? leftOf(out->pull(frames)) : QVector<qint16>(frames, 0);
    }

    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<FakePlatformServices> m_desktop;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoviePlayer> m_player;
    QStringList m_lines;
};

void TestScriptSound::init()
{
    m_time = std::make_unique<VirtualTimeSource>();
    m_desktop = std::make_unique<FakePlatformServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_lines.clear();
}

void TestScriptSound::cleanup()
{
    m_player.reset();
    m_dir.reset();
    m_desktop.reset();
    m_time.reset();
}

void TestScriptSound::soundsStartedByInputAreHeard_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("buttonActions");
    QTest::addColumn<QString>("clipActions");
    QTest::addColumn<QPoint>("at");

    QTest::newRow("a button's own release actions")
        << QString() << startBeep << QString() << onButton;
    QTest::newRow("a button's onRelease") << setMember(get("btn"), "onRelease", function(startBeep))
                                          << QString() << QString() << onButton;
    QTest::newRow("a clip's onRelease") << setMember(get("clip"), "onRelease", function(startBeep))
                                        << QString() << QString() << onClip;
    QTest::newRow("a clip's release clip action") << QString() << QString() << startBeep << onClip;
    QTest::newRow("a mouse listener's onMouseUp")
        << set("l", newObject("Object")) + setMember(get("l"), "onMouseUp", function(startBeep)) +
            discard(call(get("Mouse"), "addListener", {get("l")}))
        << QString() << QString() << QPoint(75, 10);
    QTest::newRow("a button's actions that jump the movie")
        << QString() << startBeep + "gotoframe 0; " << QString() << onButton;
}

void TestScriptSound::soundsStartedByInputAreHeard()
{
    QFETCH(QString, script);
    QFETCH(QString, buttonActions);
    QFETCH(QString, clipActions);
    QFETCH(QPoint, at);
    QVERIFY(open(inputMovie(script, buttonActions, clipActions)));
    QCOMPARE(heard(10), QVector<qint16>(10, 0)); // nothing before the click
    click(at);
    QCOMPARE(heard(10), QVector<qint16>(10, 1000));
}

QTEST_MAIN(TestScriptSound)
#include "tst_script_sound.moc"
