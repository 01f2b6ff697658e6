/*
 * Builds movies whose scripts start, govern and load sounds, and compares the samples that come
 * out with exact numbers. The text helpers at the top put together assembler code, inputMovie()
 * and governedMovie() wrap it into a movie, and the tests run that in one of two ways. Tests of
 * input, pausing, loading and levels use a real MoviePlayer with a fake audio device; the others
 * use SoundRig, which drives the timeline and the mixer by hand. In both, sound moves on as
 * samples are pulled and the clock moves only when advanced, so a test decides the order of the
 * two.
 */
#include "ActionAssembler.h"
#include "FakePlatformServices.h"
#include "LocalHttpServer.h"
#include "MediaEncoding.h"
#include "SwfBuilder.h"
#include "SwfEffectFixtures.h"

#include "movie/MoviePlayer.h"
#include "movie/SwfReader.h"
#include "movie/media/MovieSound.h"
#include "movie/render/RenderScene.h"
#include "movie/render/Timeline.h"
#include "platform/TimeSource.h"

#include <QMouseEvent>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// What the movie's scripts do with sound, heard through the fake sound device: sounds that
// buttons and handlers start.

namespace {

// Shape and matrix coordinates in a SWF are in twips, twenty to a pixel, so 50 * px is 50 pixels.
constexpr int px = 20;

// Small pieces of assembler text; each value piece leaves one value on the stack.
QString str(const QString &text)
{
    // The text goes between the quotes as it is, without escaping.
    return QStringLiteral("push \"%1\"; ").arg(text);
}
QString num(double value)
{
    // Seventeen significant digits are enough to give back the same double, so values such as 0.05
    // or 1e300 reach the script unchanged.
    return QStringLiteral("push %1; ").arg(QString::number(value, 'g', 17));
}
QString get(const QString &path)
{
    return QStringLiteral("push \"%1\"; getvar; ").arg(path);
}
QString set(const QString &path, const QString &value)
{
    // The value is appended after arg() has filled in the path, so a percent sign inside the
    // value's code is not taken for a place marker.
    return QStringLiteral("push \"%1\"; ").arg(path) + value + QStringLiteral("setvar; ");
}
QString setMember(const QString &object, const QString &name, const QString &value)
{
    return object + str(name) + value + QStringLiteral("setmember; ");
}
// Pushes the values last first and then their count, the order in which calls take them. For
// {offset, loops} the code pushes loops, then offset, then 2; with no values it just pushes 0. The
// code of the last argument thus also runs first.
QString args(const QStringList &values)
{
    QString code;
    for (auto it = values.crbegin(); it != values.crend(); ++it)
        code += *it;
    return code + num(double(values.size()));
}
// Leaves the method's result on the stack, even when it is of no use. A call made for its effect
// has to be wrapped in discard(), or the value stays behind.
QString call(const QString &object, const QString &name, const QStringList &values = {})
{
    return args(values) + object + str(name) + QStringLiteral("callmethod; ");
}
QString callFunctionCode(const QString &name, const QStringList &values)
{
    return args(values) + str(name) + QStringLiteral("callfunction; ");
}
QString newObject(const QString &name, const QStringList &values = {})
{
    return args(values) + str(name) + QStringLiteral("new; ");
}
// An unnamed function without parameters. The body has to end with its own separator or label, and
// one that needs a parameter must be written out, as loadScript() does.
QString function(const QString &body)
{
    return QStringLiteral("function \"\" { ") + body + QStringLiteral(" }; ");
}
QString discard(const QString &value)
{
    return value + QStringLiteral("pop; ");
}
QString trace(const QString &value)
{
    return value + QStringLiteral("trace; ");
}
QString member(const QString &object, const QString &name)
{
    return object + str(name) + QStringLiteral("getmember; ");
}
// { name: value, ... } of numbers
QString numbers(const QVector<std::pair<QString, double>> &fields)
{
    QString code;
    for (const auto &[name, value] : fields)
        code += str(name) + num(value);
    // initobject wants the number of name and value pairs, not of pushed values: two fields push
    // four values and then 2.
    return code + num(double(fields.size())) + QStringLiteral("initobject; ");
}

QByteArray littleEndian(const QVector<qint16> &samples)
{
    QByteArray bytes;
    for (qint16 s : samples) {
        // The low byte comes first: 1000 is 0x03e8 and becomes e8 03.
        bytes.append(char(s & 0xff));
        bytes.append(char((s >> 8) & 0xff));
    }
    return bytes;
}

QVector<qint16> leftOf(const QVector<qint16> &stereo)
{
    QVector<qint16> left;
    // Samples alternate left and right, so the even indexes are the left side: 1000, 3000, 1000,
    // 3000 gives 1000, 1000.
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
    // The tag's body is a 16-bit count, here 1, then the 16-bit character id and the name with a
    // closing zero. Both numbers are little-endian, so id 3 is written as 03 00.
    exports.append(char(1)).append(char(0));
    exports.append(char(id & 0xff)).append(char(id >> 8));
    exports.append(name.toLatin1()).append(char(0));
    b.addTag(56, exports);
}

// Starts the sound exported as "beep" through a Sound of the movie.
const QString startBeep = set("s", newObject("Sound")) +
    discard(call(get("s"), "attachSound", {str("beep")})) + discard(call(get("s"), "start"));

// The button covers 0 to 50 px in both directions and the clip 50 to 100 px, so these are the
// centres of the two squares.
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
    // Without clip actions the clip is placed with none at all, so the onRelease row works on a
    // clip whose handler comes from the script alone.
    if (!clipActions.isEmpty()) {
        SwfTimelineWriter::Place::ClipAction release;
        release.events = ClipEvent::Release;
        release.actions = ActionAssembler::assemble(clipActions);
        place.clipActions = {release};
    }
    b.placeObject2(2, place);
    b.doAction(ActionAssembler::assemble(script));
    // Stopping in the only frame keeps the movie from playing on by itself, so a sound that is
    // heard can be traced to the click.
    b.stop();
    b.showFrame();
    return b.bytes();
}

// Stereo, 44.1 kHz: `frames` frames of (left, right).
QByteArray stereoPcm(int frames, qint16 left, qint16 right)
{
    QVector<qint16> samples;
    for (int k = 0; k < frames; ++k)
        samples << left << right;
    return littleEndian(samples);
}

// Differs from pcmFormat() in the number of channels only, so one sample frame is four bytes
// instead of two.
SoundFormat stereoFormat()
{
    SoundFormat format = pcmFormat();
    format.stereo = true;
    return format;
}

// 100 x 100 px, version 8, 10 fps. Sounds: "beep" (id 3, 0.1 s of left 1000, right 3000) and
// "other" (id 6, 0.1 s of 100 on both sides). The movie's timeline holds the clip "clip"
// (with the clip "inner" in it) and its sibling "other". `soundIn` names the timeline whose
// first frame starts beep: "clip", "inner", or "clipStream" for a stream of beep's samples in
// the clip. Frame 1 runs `script` (then stops unless `frames` gives more); frame k + 1 runs
// frames[k].
QByteArray governedMovie(const QString &soundIn, const QString &script,
                         const QStringList &frames = {})
{
    SwfBuilder b(8, QSize(100, 100), 10);
    b.defineSound(3, stereoFormat(), 4410, stereoPcm(4410, 1000, 3000));
    b.defineSound(6, stereoFormat(), 4410, stereoPcm(4410, 100, 100));
    exportAs(b, 3, QStringLiteral("beep"));
    exportAs(b, 6, QStringLiteral("other"));
    // The sprites are defined from the inside out, because a character has to be defined before
    // another one places it: 21 goes into 20, which goes on the movie's timeline.
    SwfSpriteBuilder inner;
    if (soundIn == QLatin1String("inner"))
        inner.startSound(3);
    inner.showFrame();
    b.defineSprite(21, inner);
    SwfSpriteBuilder clip;
    // The single stream block holds all 4410 sample frames, which is 0.1 s and exactly one movie
    // frame at 10 fps.
    if (soundIn == QLatin1String("clipStream")) {
        clip.soundStreamHead(stereoFormat(), 4410);
        clip.soundStreamBlock(stereoPcm(4410, 1000, 3000));
    }
    if (soundIn == QLatin1String("clip"))
        clip.startSound(3);
    clip.placeObject2(1, 21, {}, {}, {}, QStringLiteral("inner"));
    clip.showFrame();
    b.defineSprite(20, clip);
    SwfSpriteBuilder empty;
    empty.showFrame();
    b.defineSprite(22, empty);
    b.placeObject2(1, 20, {}, {}, {}, QStringLiteral("clip"));
    b.placeObject2(2, 22, {}, {}, {}, QStringLiteral("other"));
    b.doAction(ActionAssembler::assemble(script));
    // The movie stops in its last frame either way, here in the first when there are no more.
    // Otherwise it would loop back and run `script` again. With three entries, frames[0] runs in
    // the second frame and the stop is in the fourth.
    if (frames.isEmpty())
        b.stop();
    b.showFrame();
    for (qsizetype k = 0; k < frames.size(); ++k) {
        b.doAction(ActionAssembler::assemble(frames[k]));
        if (k + 1 == frames.size())
            b.stop();
        b.showFrame();
    }
    return b.bytes();
}

// A movie's timeline and its sound, without a player: the test takes what the device would.
struct SoundRig
{
    FakePlatformServices desktop;
    VirtualTimeSource clock;
    std::shared_ptr<const SwfMovie> movie;
    std::unique_ptr<MovieTimeline> timeline;
    MovieSound sound;
    QStringList lines;

    explicit SoundRig(const QByteArray &swf)
    {
        // The result of read() is dereferenced at once, so `swf` has to be a movie that can be
        // read.
        movie = std::make_shared<const SwfMovie>(*SwfReader::read(swf));
        // Built in the constructor's body, where `lines` already exists although it is declared
        // after the timeline. The sink keeps a pointer to this rig, so a rig must not be copied or
        // moved.
        timeline =
            std::make_unique<MovieTimeline>(std::make_shared<CharacterLibrary>(movie),
                                            [this](const QString &line) { lines.append(line); });
        sound.setMovie(movie);
        // The sounds that frame 1 starts are handed to the mixer here, so heard() gives its first
        // samples without a tick().
        sound.play(timeline->soundEvents());
    }
    // The movie enters its next frame after `ms` of sound were played.
    void tick(int ms = 0, bool advance = true)
    {
        // The order matters: the sound is played first, so a script in the next frame sees the new
        // position, and what that frame starts is handed on last. The milliseconds are multiplied
        // before dividing, as 44.1 frames make one: 30 ms is 30 * 441 / 10 = 1323 frames. With
        // `advance` false the timeline ticks without being told to go on a frame.
        clock.advance(ms);
        take(ms * 441 / 10);
        timeline->tick(advance);
        sound.play(timeline->soundEvents());
    }
    QVector<qint16> take(int frames)
    {
        // One frame is a left and a right sample, so the buffer holds twice as many values as
        // frames.
        QVector<qint16> out(frames * 2);
        sound.mixer().readFrames(out.data(), frames);
        return out;
    }
    std::pair<int, int> heard()
    {
        // Listening uses up a frame: each call moves the sound on by one, which tests that count
        // to a sound's exact end have to allow for.
        const QVector<qint16> frame = take(1);
        return {frame[0], frame[1]};
    }
};

// With no target the Sound is made without arguments and governs the whole movie; otherwise it
// governs the clip found under that path.
QString soundOf(const QString &target)
{
    return target.isEmpty() ? newObject("Sound") : newObject("Sound", {get(target)});
}
// Makes a new Sound for each call. That is enough, because the settings belong to the clip and not
// to the Sound object, which one of the rows below checks.
QString setVolume(const QString &target, double volume)
{
    return discard(call(soundOf(target), "setVolume", {num(volume)}));
}
// s = new Sound(target); s.attachSound(name); s.start()
QString startAttached(const QString &target, const QString &name)
{
    return set("s", soundOf(target)) + discard(call(get("s"), "attachSound", {str(name)})) +
        discard(call(get("s"), "start"));
}

} // namespace

// Holds one test function for each way in which scripts and sound meet. open(), click() and
// heard() serve the tests that use a player; the SoundRig tests leave m_player empty and build
// what they need themselves.
class TestScriptSound : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void soundsStartedByInputAreHeard_data();
    void soundsStartedByInputAreHeard();
    void clipSoundsFollowTheirSoundObjects_data();
    void clipSoundsFollowTheirSoundObjects();
    void settingsChangeWhatPlays();
    void positionAndDurationFollowThePlayedSound();
    void completionWaitsForTheSoundToBePlayed();
    void startBoundsItsArguments_data();
    void startBoundsItsArguments();
    void pausedPlayerHoldsSoundTime_data();
    void pausedPlayerHoldsSoundTime();
    void loadedSoundsPlay_data();
    void loadedSoundsPlay();
    void streamedSoundPlaysAsItArrives();
    void levelsPlayTheirOwnSounds();

private:
    MoviePlayer *open(const QByteArray &swf)
    {
        // The movie is saved into the test's own folder, so names such as "tone.mp3" in its script
        // are looked up beside it there.
        return openAt(SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("s.swf"), swf));
    }
    MoviePlayer *openAt(const QString &path)
    {
        m_player = std::make_unique<MoviePlayer>();
        auto scene = std::make_unique<RenderScene>();
        // Set before load(), so that lines traced by the first frame are kept as well.
        scene->setTraceSink([this](const QString &line) { m_lines.append(line); });
        m_player->setScene(std::move(scene));
        m_player->resize(100, 100);
        if (!m_player->load(path))
            return nullptr;
        return m_player.get();
    }
    void click(QPoint at)
    {
        // The move comes first so that the pointer is over the target when the button goes down.
        // On release no button is reported as held, which is how Qt describes the state after the
        // event.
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
        // The output opened last is the one in use; null means that the player has not opened one.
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
    // The player is torn down before the folder, the fake desktop and the clock it was using.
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
    // The point (75, 10) lies on neither square, since a listener on Mouse hears a release
    // anywhere in the movie.
    QTest::newRow("a mouse listener's onMouseUp")
        << set("l", newObject("Object")) + setMember(get("l"), "onMouseUp", function(startBeep)) +
            discard(call(get("Mouse"), "addListener", {get("l")}))
        << QString() << QString() << QPoint(75, 10);
    // The jump comes after the start in the same actions, and must not lose the sound that was
    // just started.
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
    // No event loop runs between the click and this line, so the sound has to be started while the
    // release itself is handled.
    QCOMPARE(heard(10), QVector<qint16>(10, 1000));
}

void TestScriptSound::clipSoundsFollowTheirSoundObjects_data()
{
    QTest::addColumn<QString>("soundIn");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("traced");

    QTest::newRow("the clip's event sound, unchanged")
        << "clip" << QString() << 1000 << 3000 << QString();
    QTest::newRow("the clip's volume")
        << "clip" << setVolume("clip", 50) << 500 << 1500 << QString();
    QTest::newRow("the clip's volume over its stream")
        << "clipStream" << setVolume("clip", 50) << 500 << 1500 << QString();
    // Levels multiply down the chain of clips: 0.5 * 0.5 = 0.25, so 1000 and 3000 become 250 and
    // 750.
    QTest::newRow("a parent's volume times its child's")
        << "inner" << setVolume("clip", 50) + setVolume("clip.inner", 50) << 250 << 750
        << QString();
    // The movie's own setting is one more factor: 0.1 * 0.5 = 0.05, which gives 50 and 150.
    QTest::newRow("the whole movie's volume over a clip's")
        << "inner" << setVolume("", 10) + setVolume("clip", 50) << 50 << 150 << QString();
    QTest::newRow("the movie's timeline's volume over its clips'")
        << "inner" << setVolume("_root", 20) << 200 << 600 << QString();
    QTest::newRow("a sibling's volume leaves it")
        << "clip" << setVolume("other", 0) << 1000 << 3000 << QString();
    QTest::newRow("a child's volume leaves its parent's sound")
        << "clip" << setVolume("clip.inner", 0) << 1000 << 3000 << QString();
    QTest::newRow("pan to the left")
        << "clip" << discard(call(soundOf("clip"), "setPan", {num(-100)})) << 1000 << 0
        << QString();
    // Panning takes away from the far side and does not raise the near one: at 50 the left falls
    // to half and the right stays at 3000.
    QTest::newRow("pan half to the right")
        << "clip" << discard(call(soundOf("clip"), "setPan", {num(50)})) << 500 << 3000
        << QString();
    // In each name the first letter is the side that is heard and the second the side it is taken
    // from. With lr at 100 and ll at 0, the left output is the right input, 3000.
    QTest::newRow("a transform that swaps the sides")
        << "clip"
        << discard(call(soundOf("clip"), "setTransform",
                        {numbers({{"ll", 0}, {"lr", 100}, {"rr", 0}, {"rl", 100}})}))
        << 3000 << 1000 << QString();
    // Fields that are not given keep their values, so ll is still 100 and rl is 0. Left is 1000 +
    // 0.5 * 3000 = 2500, and right has no source left.
    QTest::newRow("a transform that mixes both into the left")
        << "inner"
        << discard(call(soundOf("clip"), "setTransform", {numbers({{"lr", 50}, {"rr", 0}})}))
        << 2500 << 0 << QString();
    QTest::newRow("a sound attached through one Sound, turned down through another")
        << QString() << startAttached("clip", "beep") + setVolume("clip", 50) << 500 << 1500
        << QString();
    QTest::newRow("an attached sound passes its clip's parents")
        << QString() << startAttached("clip.inner", "beep") + setVolume("clip", 50) << 500 << 1500
        << QString();
    // No sound is started, so both levels are 0 and just the traced values count. The last two,
    // for the inner clip and the whole movie, stay at 100: a clip's setting is not reported by its
    // child or by the movie.
    QTest::newRow("Sounds of one clip share their settings") << QString()
                                                             << setVolume("clip", 30) +
            discard(call(soundOf("clip"), "setTransform", {numbers({{"lr", 25}})})) +
            set("t", call(soundOf("clip"), "getTransform")) +
            trace(call(soundOf("clip"), "getVolume")) + trace(member(get("t"), "ll")) +
            trace(member(get("t"), "lr")) + trace(member(get("t"), "rr")) +
            trace(member(get("t"), "rl")) + trace(call(soundOf("clip.inner"), "getVolume")) +
            trace(call(soundOf(""), "getVolume")) << 0 << 0 << "30 100 25 100 0 100 100";
    // The volume is held between 0 and 100 and the pan here at -100. A text given as the volume
    // leaves it at 0, which is why nothing is heard.
    QTest::newRow("out of range settings are bounded")
        << "clip"
        << setVolume("clip", 1e300) + trace(call(soundOf("clip"), "getVolume")) +
            setVolume("clip", -7) + trace(call(soundOf("clip"), "getVolume")) +
            discard(call(soundOf("clip"), "setVolume", {str("loud")})) +
            trace(call(soundOf("clip"), "getVolume")) +
            discard(call(soundOf("clip"), "setPan", {num(-1e9)})) +
            trace(call(soundOf("clip"), "getPan"))
        << 0 << 0 << "100 0 0 -100";
    // Only "other" is left, at 100 on each side. If beep in the inner clip had gone on, the two
    // would add up to 1100 and 3100.
    QTest::newRow("stop() of a clip's Sound stops that clip's sounds only")
        << "inner" << startAttached("", "other") + discard(call(soundOf("clip"), "stop")) << 100
        << 100 << QString();
    // Beep plays twice here, in the inner clip and in the sibling "other". One of them remains, so
    // the level is 1000 and 3000 instead of twice that.
    QTest::newRow("stop(name) of a clip's Sound stops that sound there only")
        << "inner"
        << startAttached("other", "beep") + discard(call(soundOf("clip"), "stop", {str("beep")}))
        << 1000 << 3000 << QString();
    QTest::newRow("stop() of the movie's Sound stops every sound")
        << "clipStream" << startAttached("", "other") + discard(call(soundOf(""), "stop")) << 0 << 0
        << QString();
    QTest::newRow("stopAllSounds")
        << "inner" << startAttached("", "other") + QStringLiteral("stopsounds; ") << 0 << 0
        << QString();
}

void TestScriptSound::clipSoundsFollowTheirSoundObjects()
{
    QFETCH(QString, soundIn);
    QFETCH(QString, script);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QString, traced);
    SoundRig rig(governedMovie(soundIn, script));
    // This is the very first sample frame, the sum of what is playing once frame 1 has run.
    QCOMPARE(rig.heard(), std::pair(left, right));
    QCOMPARE(rig.lines.join(QLatin1Char(' ')), traced);
}

void TestScriptSound::settingsChangeWhatPlays()
{
    // The clip's stream and the inner clip's sound play on while frame 2 turns the clip down.
    SoundRig rig(governedMovie(QStringLiteral("inner"), QString(),
                               {setVolume("clip.inner", 50) + setVolume("clip", 50)}));
    QCOMPARE(rig.heard(), std::pair(1000, 3000));
    // 10 ms are 441 of the sound's 4410 frames, so it is still playing when the second frame
    // changes the volumes.
    rig.tick(10);
    QCOMPARE(rig.heard(), std::pair(250, 750));
}

namespace {

// Traces two numbers in milliseconds, the position first. It looks up `s` at the moment it runs,
// so it can be placed in any frame after the one that sets `s`.
const QString positionAndDuration =
    trace(member(get("s"), "position")) + trace(member(get("s"), "duration"));

// s = new Sound(); s.attachSound("beep"); s.start(offset, loops)
QString startBeepAt(double offset, int loops)
{
    return set("s", soundOf(QString())) + discard(call(get("s"), "attachSound", {str("beep")})) +
        discard(call(get("s"), "start", {num(offset), num(loops)}));
}

} // namespace

void TestScriptSound::positionAndDurationFollowThePlayedSound()
{
    // Twice 0.1 s: 30 ms in, 30 ms into the second loop, then at its end.
    SoundRig looped(governedMovie(QString(), startBeepAt(0, 2),
                                  {positionAndDuration, positionAndDuration, positionAndDuration}));
    // The position is counted within the current loop: after 130 ms it is 30 again. After 230 ms
    // both loops are over and it stays at 100. The duration is that of one loop throughout.
    looped.tick(30);
    looped.tick(100);
    looped.tick(100);
    QCOMPARE(looped.lines.join(QLatin1Char(' ')), QStringLiteral("30 100 30 100 100 100"));

    // Started 50 ms in; stopped, it keeps its place.
    SoundRig stopped(governedMovie(
        QString(), startBeepAt(0.05, 1),
        {positionAndDuration + discard(call(get("s"), "stop")), positionAndDuration}));
    // 50 ms of offset and 20 ms of play make 70. The next 100 ms change nothing, because the
    // script stopped the sound right after tracing.
    stopped.tick(20);
    stopped.tick(100);
    QCOMPARE(stopped.lines.join(QLatin1Char(' ')), QStringLiteral("70 100 70 100"));

    // Before its start: 0, and the length its definition gives.
    SoundRig unstarted(governedMovie(QString(),
                                     set("s", soundOf(QString())) +
                                         discard(call(get("s"), "attachSound", {str("beep")})) +
                                         positionAndDuration));
    QCOMPARE(unstarted.lines.join(QLatin1Char(' ')), QStringLiteral("0 100"));
}

void TestScriptSound::completionWaitsForTheSoundToBePlayed()
{
    // The handler counts its calls and starts the sound once more after the first.
    const QString handler = setMember(get("s"), "onSoundComplete",
                                      function(set("n", get("n") + num(1) + "add2; ") +
                                               trace(str("done ") + get("n") + "add2; ") +
                                               get("n") + num(2) + "less2; not; if again; " +
                                               discard(call(get("this"), "start")) + "again: "));
    // In the handler, less2 and not jump over the start once n is no longer below 2. At n = 1 the
    // sound starts again, at n = 2 it does not, so two completions are expected.
    SoundRig rig(governedMovie(QString(), set("n", num(0)) + startBeepAt(0, 1) + handler));
    rig.clock.advance(5000); // time goes by, but nothing is played
    rig.timeline->tick(false);
    QVERIFY(rig.lines.isEmpty());
    // The sound has 4410 frames. One is held back to show that the end is counted in played
    // samples and not rounded to a movie frame.
    rig.take(4409);
    rig.timeline->tick(false);
    QVERIFY(rig.lines.isEmpty()); // one frame short of its end
    rig.take(1);
    rig.timeline->tick(false);
    QCOMPARE(rig.lines, QStringList {QStringLiteral("done 1")});
    rig.sound.play(rig.timeline->soundEvents()); // the start the handler made
    rig.take(4410);
    rig.timeline->tick(false);
    // A further full length goes by after the second completion, to show that no third one
    // follows.
    rig.take(4410);
    rig.timeline->tick(false);
    QCOMPARE(rig.lines, (QStringList {QStringLiteral("done 1"), QStringLiteral("done 2")}));
}

void TestScriptSound::startBoundsItsArguments_data()
{
    QTest::addColumn<QString>("arguments"); // of start(), pushed last first, with their count
    QTest::addColumn<QString>("position"); // traced once the start was handed on
    QTest::addColumn<int>("heardFor"); // milliseconds it is heard; negative: still then

    // Each loop starts again at the offset.
    QTest::newRow("an offset and two loops") << "push 2 0.05 2; "
                                             << "50" << 100;
    // The negative value asks for a sound that still plays after 1000 ms, ten times the length of
    // beep.
    QTest::newRow("an absurd loop count") << "push 1e12 0 2; "
                                          << "0" << -1000;
    QTest::newRow("no loops is one") << "push 0 0 2; "
                                     << "0" << 100;
    QTest::newRow("a negative offset starts at the start") << "push -5 1; "
                                                           << "0" << 100;
    // The offset is in seconds, so 1000 lies far past the 0.1 s of beep. Nothing plays and the
    // position stays 0.
    QTest::newRow("an offset past its end plays nothing") << "push 1000 1; "
                                                          << "0" << 0;
    QTest::newRow("texts are no numbers") << "push \"y\" \"x\" 2; "
                                          << "0" << 100;
    // 0 divided by 0 gives NaN, which has to count as the start of the sound.
    QTest::newRow("an offset that is no number") << "push 0; push 0; divide; push 1; "
                                                 << "0" << 100;
}

void TestScriptSound::startBoundsItsArguments()
{
    QFETCH(QString, arguments);
    QFETCH(QString, position);
    QFETCH(int, heardFor);
    const QString start = set("s", soundOf(QString())) +
        discard(call(get("s"), "attachSound", {str("beep")})) + arguments + get("s") +
        str("start") + QStringLiteral("callmethod; pop; ");
    // The sound starts in the first frame and its position is traced in the second. tick(0) gets
    // there without playing a sample, so the value is the one the start itself set.
    SoundRig rig(governedMovie(QString(), start, {trace(member(get("s"), "position"))}));
    rig.tick(0);
    QCOMPARE(rig.lines.join(QLatin1Char(' ')), position);
    if (heardFor != 0) {
        // For 100 ms this takes 4409 frames, so the next heard() gets the last one, number 4410,
        // and the one after it is past the end. A value of 0 is kept out because the count would
        // become -1.
        rig.take(std::abs(heardFor) * 441 / 10 - 1);
        QCOMPARE(rig.heard().first, 1000);
    }
    QCOMPARE(rig.heard().first, heardFor < 0 ? 1000 : 0);
}

void TestScriptSound::pausedPlayerHoldsSoundTime_data()
{
    QTest::addColumn<bool>("device");
    QTest::newRow("heard through the device") << true;
    QTest::newRow("without a device, on the clock") << false;
}

void TestScriptSound::pausedPlayerHoldsSoundTime()
{
    QFETCH(bool, device);
    // This has to be set before the movie is opened, as the player looks for a device when its
    // sound starts.
    m_desktop->hasAudioDevice = device;
    // Frame 1 starts beep (0.1 s) and stops the movie (which leaves its sound playing); an
    // interval traces the sound's position every 100 ms.
    const QString script = startBeepAt(0, 1) +
        setMember(get("s"), "onSoundComplete", function(trace(str("done")))) +
        discard(callFunctionCode("setInterval",
                                 {function(trace(member(get("s"), "position"))), num(100)}));
    QVERIFY(open(governedMovie(QString(), script)));
    QVERIFY(!m_player->Playing());
    const auto playFor = [&](int ms) {
        // The device takes its samples before the clock moves, so an interval that fires during
        // the advance sees the position already reached. Without a device the clock alone carries
        // the sound on.
        if (device)
            heard(ms * 441 / 10);
        m_time->advance(ms);
    };
    // Half the sound is played, and the 100 ms interval has not yet fired.
    playFor(50);
    m_player->Stop(); // the player's pause
    playFor(1000);
    // The next check compares counts, which would also match for an empty list. The interval
    // therefore has to have fired during the pause, tracing 50 each time.
    QVERIFY(!m_lines.isEmpty());
    QVERIFY2(m_lines.count(QStringLiteral("50")) == m_lines.size(), qPrintable(m_lines.join(' ')));
    QCOMPARE(heard(100), QVector<qint16>(100, 0));
    m_lines.clear();
    m_player->Play();
    // 50 ms of the sound are left, so 100 ms are enough to finish it and call onSoundComplete.
    playFor(100);
    QVERIFY2(m_lines.contains(QStringLiteral("done")), qPrintable(m_lines.join(' ')));
}

namespace {

// `seconds` of a 440 Hz tone at 22.05 kHz, mono, as an MP3 file; empty without the encoder.
QByteArray mp3Tone(double seconds)
{
    const int frames = int(seconds * 22050);
    QByteArray file;
    // MP3 frames carry their own headers, so the encoder's packets can simply be joined to make a
    // file.
    for (const QByteArray &packet : MediaEncoding::encodeAudio(
             "libmp3lame", MediaEncoding::tone(frames, 1, 22050, 440, 12000), 22050, 1))
        file += packet;
    return file;
}

// An ID3v2.3 tag with a title, `padding` bytes of zeros at its end.
QByteArray id3Tag(int padding)
{
    QByteArray frame = "TIT2";
    const QByteArray text = QByteArray(1, '\0') + "Tone";
    // The frame header holds a four-byte size and two flag bytes. The size counts the text with
    // its leading encoding byte: 1 + 4 = 5.
    frame += QByteArray(3, '\0') + char(text.size()) + QByteArray(2, '\0') + text;
    const int size = int(frame.size()) + padding;
    QByteArray tag = "ID3" + QByteArray(1, 3) + QByteArray(2, '\0');
    // The tag's size is written with seven bits to a byte, highest first, and does not count the
    // ten-byte header. With 4 bytes of padding it is 15 + 4 = 19, written as 00 00 00 13.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag += char((size >> shift) & 0x7f);
    return tag + frame + QByteArray(padding, '\0');
}

// s loads `name`; its onLoad traces the result and the duration, then starts it.
QString loadScript(const QString &name, bool streaming)
{
    // The handler traces the duration and calls start() after a failed load too, so the test can
    // check that nothing is heard then.
    const QString onLoad = QStringLiteral("function \"\" \"ok\" { push \"ok\"; getvar; trace; ") +
        trace(member(get("s"), "duration")) + discard(call(get("s"), "start")) +
        QStringLiteral(" }; ");
    return set("s", newObject("Sound")) + setMember(get("s"), "onLoad", onLoad) +
        discard(call(get("s"), "loadSound",
                     {str(name),
                      streaming ? QStringLiteral("push true; ") : QStringLiteral("push false; ")}));
}

double peak(const QVector<qint16> &samples)
{
    double most = 0;
    // Taken as a double, the lowest sample, -32768, has the magnitude 32768, which would not fit
    // into 16 bits.
    for (const qint16 s : samples)
        most = std::max(most, std::abs(double(s)));
    return most;
}

} // namespace

void TestScriptSound::loadedSoundsPlay_data()
{
    QTest::addColumn<QByteArray>("file"); // saved as tone.mp3 beside the movie
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("durationMs"); // at least, and less than a tenth more; -1: unchecked

    const QByteArray tone = mp3Tone(0.5);
    // Skipping here, in the data function, skips the whole test when there is no encoder to make
    // the tone.
    if (tone.isEmpty())
        QSKIP("no MP3 encoder");
    QTest::newRow("an event sound") << tone << "tone.mp3" << false << true << 500;
    QTest::newRow("a streamed sound") << tone << "tone.mp3" << true << true << 500;
    QTest::newRow("behind an ID3 tag that holds a sync word")
        << id3Tag(4) + QByteArray("\xff\xfb\x90\x64", 4) + tone << "tone.mp3" << false << true
        << 500;
    // Half the file and 7 bytes more leave a last frame that is incomplete. What comes before it
    // must still load and play, for about half the time.
    QTest::newRow("cut in the middle of a frame")
        << tone.left(tone.size() / 2 + 7) << "tone.mp3" << false << true << 250;
    QTest::newRow("streamed and cut")
        << tone.left(tone.size() / 2 + 7) << "tone.mp3" << true << true << 250;
    QTest::newRow("not an MP3") << QByteArray(20000, 'x') << "tone.mp3" << false << false << -1;
    QTest::newRow("streamed, not an MP3")
        << QByteArray(200000, '\x55') << "tone.mp3" << true << false << -1;
    QTest::newRow("empty") << QByteArray() << "tone.mp3" << false << false << -1;
    QTest::newRow("a missing file") << tone << "none.mp3" << false << false << -1;
    QTest::newRow("outside the movie's folder") << tone << "../tone.mp3" << false << false << -1;
    QTest::newRow("another scheme") << tone << "file:///etc/passwd" << true << false << -1;
}

void TestScriptSound::loadedSoundsPlay()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(bool, streaming);
    QFETCH(bool, ok);
    QFETCH(int, durationMs);
    // The file is written for each row, also for those that ask for another name, so these fail
    // because of the name and not for want of a sound.
    QFile out(m_dir->filePath(QStringLiteral("tone.mp3")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    QVERIFY(open(governedMovie(QString(), loadScript(name, streaming))));
    QTRY_VERIFY(!m_lines.isEmpty());
    QCOMPARE(m_lines.first(), ok ? QStringLiteral("true") : QStringLiteral("false"));
    // 0.1 s is pulled, long enough to get past the quiet start that MP3 encoding adds. The tone is
    // made with an amplitude of 12000, so a peak above half of that means it is really playing.
    const QVector<qint16> heardNow = heard(4410);
    QCOMPARE(peak(heardNow) > 6000, ok);
    if (durationMs >= 0)
        QVERIFY2(m_lines.value(1).toDouble() >= durationMs &&
                     m_lines.value(1).toDouble() < durationMs + 100,
                 qPrintable(m_lines.join(' ')));
}

void TestScriptSound::streamedSoundPlaysAsItArrives()
{
    // Requests to the local server must go there directly, whatever proxy the system has set.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const QByteArray tone = mp3Tone(5);
    if (tone.isEmpty())
        QSKIP("no MP3 encoder");
    LocalHttpServer server;
    LocalHttpServer::Answer movie;
    // An interval traces what has come in; the end of the sound is traced too.
    movie.body = governedMovie(
        QString(),
        set("s", newObject("Sound")) +
            setMember(get("s"), "onSoundComplete", function(trace(str("done")))) +
            discard(call(get("s"), "loadSound", {str("tone.mp3"), QStringLiteral("push true; ")})) +
            discard(callFunctionCode("setInterval",
                                     {function(trace(call(get("s"), "getBytesLoaded")) +
                                               trace(call(get("s"), "getBytesTotal"))),
                                      num(100)})));
    server.serve(QStringLiteral("/m.swf"), movie);
    LocalHttpServer::Answer sound;
    sound.body = tone;
    // The server sends a quarter of the file and holds the rest until release(), so the sound has
    // to start from an incomplete file.
    sound.sentAtOnce = tone.size() / 4;
    server.serve(QStringLiteral("/tone.mp3"), sound);
    QVERIFY(openAt(server.url(QStringLiteral("/m.swf"))));
    QTRY_VERIFY(m_player->hasMovie());
    // It plays before the rest has come.
    QTRY_VERIFY(output() && peak(heard(441)) > 6000);
    // The clock has not been advanced before, so the interval fires exactly once and traces two
    // lines: the bytes loaded and the total.
    m_time->advance(100);
    QCOMPARE(m_lines.size(), 2);
    QVERIFY2(m_lines[0].toLongLong() < tone.size() && m_lines[1].toLongLong() == tone.size(),
             qPrintable(m_lines.join(' ')));
    server.release(tone.size());
    // Clears the old lines and lets the interval fire once more, so the first line is a fresh
    // count of loaded bytes. QTRY_COMPARE calls this repeatedly, and each call moves the clock on
    // by 100 ms.
    const auto loadedNow = [&] {
        m_lines.clear();
        m_time->advance(100);
        return m_lines.value(0);
    };
    QTRY_COMPARE(loadedNow(), QString::number(tone.size()));
    // Decoded only a little ahead of what is heard, however much has arrived.
    QVERIFY(m_player->sound().mixer().streamLead() <= MovieSound::loadedLead + 0.3);
    // Played to its end, it reports it.
    for (int k = 0; k < 60 && !m_lines.contains(QStringLiteral("done")); ++k) {
        // Each turn pulls 0.1 s, so sixty turns cover 6 s, more than the tone's 5 s. The clock
        // moves along so that the player can notice the end.
        heard(4410);
        m_time->advance(100);
    }
    QVERIFY(m_lines.contains(QStringLiteral("done")));
}

void TestScriptSound::levelsPlayTheirOwnSounds()
{
    // The "beep" the level attaches is its own, not the movie's.
    SwfBuilder::saveBytes(m_dir->path(), QStringLiteral("level.swf"),
                          governedMovie(QString(), startAttached("clip", "beep")));
    SwfBuilder b(8, QSize(100, 100), 10);
    // The movie's own beep has the level 7 and the one in level.swf has 1000, so the sample heard
    // tells which of the two was attached.
    b.defineSound(3, stereoFormat(), 4410, stereoPcm(4410, 7, 7));
    exportAs(b, 3, QStringLiteral("beep"));
    b.doAction(ActionAssembler::assemble(QStringLiteral("geturl \"level.swf\" \"_level1\"")));
    b.stop();
    b.showFrame();
    QVERIFY(open(b.bytes()));
    auto *scene = static_cast<RenderScene *>(m_player->scene());
    // The level is loaded after open() returns, so its arrival is awaited before listening.
    QTRY_COMPARE(scene->levelCount(), 1);
    QCOMPARE(heard(1), QVector<qint16>(1, 1000));
}

QTEST_MAIN(TestScriptSound)
#include "tst_script_sound.moc"
