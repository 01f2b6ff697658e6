/*
 * Tests how a movie's sounds are decoded, mixed and kept in step with its frames. The lower tests
 * give coded bytes or PCM ramps straight to the decoder and to SoundMixer; the upper ones build a
 * small SWF, load it in a MoviePlayer and read what a fake audio device would have played. Two
 * things drive a player test by hand: advancing the virtual clock moves the frames, and pulling
 * from the fake output uses up the sound. Their order matters, because sound left unpulled holds
 * the frame clock back. Sample values are chosen so that a heard value tells which sample or which
 * frame's block it came from.
 */
#include "FakePlatformServices.h"
#include "LocalHttpServer.h"
#include "MediaEncoding.h"
#include "SwfBuilder.h"
#include "SwfEffectFixtures.h"

#include "movie/MoviePlayer.h"
#include "movie/SwfReader.h"
#include "movie/media/MovieSound.h"
#include "movie/media/SoundDecoder.h"
#include "platform/TimeSource.h"

#include <QMouseEvent>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using MediaEncoding::rms;

namespace {

SoundFormat format(int codec, int rateCode, bool sixteenBit, bool stereo)
{
    SoundFormat f;
    f.codec = codec;
    f.rateCode = rateCode;
    f.sixteenBit = sixteenBit;
    f.stereo = stereo;
    return f;
}

// Writes the low byte first by shifts, so the bytes do not depend on the host's byte order: 1000
// (0x03e8) becomes e8 03.
QByteArray littleEndian(const QVector<qint16> &samples)
{
    QByteArray bytes;
    for (qint16 s : samples) {
        bytes.append(char(s & 0xff));
        bytes.append(char((s >> 8) & 0xff));
    }
    return bytes;
}

QByteArray joined(const QVector<QByteArray> &packets)
{
    QByteArray all;
    for (const QByteArray &p : packets)
        all += p;
    return all;
}

// A 44.1 kHz mono sound whose sample k is k (a ramp): any misplaced frame shows.
std::shared_ptr<PcmBuffer> ramp(int frames, int rate = 44100)
{
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->rate = rate;
    pcm->channels = 1;
    // A sample equals its index only up to 32767, where qint16 ends; the tests here ask for at
    // most 1000 frames.
    for (int k = 0; k < frames; ++k)
        pcm->samples.append(qint16(k));
    return pcm;
}

// Expects interleaved left and right samples, as the mixer and the fake output give them even for
// a mono sound.
QVector<qint16> leftOf(const QVector<qint16> &stereo)
{
    QVector<qint16> left;
    for (qsizetype i = 0; i < stereo.size(); i += 2)
        left.append(stereo[i]);
    return left;
}

// Gives the samples that ramp() holds from index `from` on, so the expected part of a ramp can be
// written as a start and a length.
QVector<qint16> counting(int from, int count)
{
    QVector<qint16> values;
    for (int k = 0; k < count; ++k)
        values.append(qint16(from + k));
    return values;
}

} // namespace

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and, in data-driven tests,
    // around each row, so no clock, device or file carries over.
    void init();
    void cleanup();

    void decodesDefinedSounds_data();
    void decodesDefinedSounds();
    void splitsMp3FramesPastGarbage();

    void eventSoundPlaysItsInfo_data();
    void eventSoundPlaysItsInfo();
    void envelopeScalesEachChannel();
    void noMultipleAndStop();
    void slowerSoundsAreResampled();

    void streamFollowsTheFrameClock();
    void streamAheadOfTheDeviceHoldsTheClock();
    void eventSoundFromTheTimeline();
    void pauseHoldsAndPlayGoesOn();
    void seekAndCloseSilence();
    void frameActionJumpRestartsTheStream();
    void stepsPlayNoStream();
    void noDeviceMeansSilentPlay();
    void damagedSoundsAreSkipped();
    void buttonTransitionsPlayTheirSounds();
    void soundAndVideoThatArriveLatePlay();

private:
    // A 10 fps movie with a PCM stream: frame k's block is 4410 samples of value 1000 × (k + 1).
    QString streamMovie(int frames, bool stopAtFrame2 = false);
    // Gives null when the movie does not load, so callers check the result before they use it.
    std::unique_ptr<MoviePlayer> openPlayer(const QString &path);
    // The output made last, or null when none has been made. It is looked up through m_desktop, so
    // it can only be asked for between init() and cleanup().
    FakeAudioOutput *output() const
    {
        return m_desktop->audioOutputs.isEmpty() ? nullptr : m_desktop->audioOutputs.last();
    }

    std::unique_ptr<VirtualTimeSource> m_time;
    std::unique_ptr<FakePlatformServices> m_desktop;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSound::init()
{
    // No test hands the clock or the fake platform to the player, yet both act on it, so they have
    // to be in place before a player is made.
    m_time = std::make_unique<VirtualTimeSource>();
    m_desktop = std::make_unique<FakePlatformServices>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestSound::cleanup()
{
    // Undoes init() in reverse order. Players are locals of the tests and are gone by then.
    m_dir.reset();
    m_desktop.reset();
    m_time.reset();
}

void TestSound::decodesDefinedSounds_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("rateCode");
    QTest::addColumn<bool>("sixteenBit");
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<QByteArray>("encoder"); // "" for raw PCM
    QTest::addColumn<int>("rate"); // of the coded samples
    // Raw PCM has to come back sample for sample; the other codecs are compared by length and
    // level only.
    QTest::addColumn<bool>("exact");

    QTest::newRow("pcm 16-bit mono 22 kHz")
        << 3 << 2 << true << false << QByteArray() << 22050 << true;
    QTest::newRow("pcm 16-bit stereo 44 kHz, native order")
        << 0 << 3 << true << true << QByteArray() << 44100 << true;
    QTest::newRow("pcm 8-bit mono 11 kHz")
        << 3 << 1 << false << false << QByteArray() << 11025 << true;
    QTest::newRow("adpcm mono 22 kHz")
        << 1 << 2 << true << false << QByteArray("adpcm_swf") << 22050 << false;
    QTest::newRow("adpcm stereo 44 kHz")
        << 1 << 3 << true << true << QByteArray("adpcm_swf") << 44100 << false;
    QTest::newRow("mp3 mono 22 kHz")
        << 2 << 2 << true << false << QByteArray("libmp3lame") << 22050 << false;
    QTest::newRow("mp3 stereo 44 kHz")
        << 2 << 3 << true << true << QByteArray("libmp3lame") << 44100 << false;
    QTest::newRow("nellymoser 22 kHz")
        << 6 << 2 << true << false << QByteArray("nellymoser") << 22050 << false;
    QTest::newRow("nellymoser 11 kHz")
        << 6 << 1 << true << false << QByteArray("nellymoser") << 11025 << false;
    // This row and the next share rate code 0 but expect 8000 and 16000 Hz: for these two codecs
    // the rate follows from the codec number, not from the rate code.
    QTest::newRow("nellymoser 8 kHz")
        << 5 << 0 << true << false << QByteArray("nellymoser") << 8000 << false;
    QTest::newRow("nellymoser 16 kHz")
        << 4 << 0 << true << false << QByteArray("nellymoser") << 16000 << false;
}

void TestSound::decodesDefinedSounds()
{
    QFETCH(int, codec);
    QFETCH(int, rateCode);
    QFETCH(bool, sixteenBit);
    QFETCH(bool, stereo);
    QFETCH(QByteArray, encoder);
    QFETCH(int, rate);
    QFETCH(bool, exact);

    const int channels = stereo ? 2 : 1;
    const int frames = 4096; // one ADPCM packet
    QVector<qint16> input = MediaEncoding::tone(frames, channels, rate, 440, 12000);
    if (stereo) { // the right channel at half level tells the channels apart
        for (int i = 0; i < frames; ++i)
            input[2 * i + 1] = qint16(input[2 * i + 1] / 2);
    }
    QByteArray data;
    if (encoder.isEmpty()) {
        if (sixteenBit) {
            data = littleEndian(input);
        } else {
            // Changes the input as well as the data, so that the exact comparison below holds.
            // 1000 >> 8 is 3, so the sample becomes 768 and is stored as the unsigned byte 131;
            // decoding gives (131 - 128) * 256 = 768 again.
            for (qint16 &s : input) {
                s = qint16((s >> 8) << 8); // what 8 bits keep
                data.append(char((s >> 8) + 128));
            }
        }
    } else {
        const QVector<QByteArray> packets =
            MediaEncoding::encodeAudio(encoder.constData(), input, rate, channels);
        // Which encoders exist depends on how libavcodec was built, so a missing one skips the row
        // instead of failing it.
        if (packets.isEmpty())
            QSKIP("libavcodec has no such encoder here");
        data = joined(packets);
        if (codec == SoundFormat::Mp3)
            data.prepend(QByteArray(2, '\0')); // no seek samples
    }
    SoundDefinition sound;
    sound.id = 1;
    sound.format = format(codec, rateCode, sixteenBit, stereo);
    // Counted per channel, so it is not doubled for stereo. For lossy codecs it is also the upper
    // limit of the decoded length; the lower one is nine tenths, 3686 of 4096 frames.
    sound.sampleCount = frames;
    sound.data = data;
    const PcmBuffer pcm = decodeDefinedSound(sound);

    QCOMPARE(pcm.rate, rate);
    QCOMPARE(pcm.channels, channels);
    if (exact) {
        QCOMPARE(pcm.samples, input);
        return;
    }
    // Lossy codecs: the length the header gives, at about the level put in.
    QVERIFY2(pcm.frames() >= frames * 9 / 10 && pcm.frames() <= frames,
             qPrintable(QString::number(pcm.frames())));
    const double inLevel = rms(input, channels, 0);
    const double outLevel = rms(pcm.samples, channels, 0);
    QVERIFY2(std::abs(outLevel - inLevel) < inLevel * 0.25,
             qPrintable(QStringLiteral("%1 against %2").arg(outLevel).arg(inLevel)));
    // The right channel went in at half the left's level. The limit of 0.75 lies between that and
    // 1, so swapped channels or two equal ones fail.
    if (stereo)
        QVERIFY(rms(pcm.samples, 2, 1) < outLevel * 0.75);
}

void TestSound::splitsMp3FramesPastGarbage()
{
    // One second of sound makes far more than the three packets used below, as an MP3 frame at
    // this rate holds 1152 samples.
    const QVector<QByteArray> packets = MediaEncoding::encodeAudio(
        "libmp3lame", MediaEncoding::tone(44100, 1, 44100, 300, 8000), 44100, 1);
    if (packets.isEmpty())
        QSKIP("no MP3 encoder");
    // The four bytes of "junk" put the first frame at offset 4. The 0xff bytes before the second
    // packet look like the start of a frame's sync bits, so the splitter must reject them and
    // still find the real header just after.
    QByteArray data = "junk" + packets[0] + QByteArray(3, '\xff') + packets[1];
    data += packets[2].left(packets[2].size() / 2); // a cut last frame
    // Two frames, not three: the cut one must be left out rather than returned with a length that
    // runs past the data.
    const auto frames = SoundDecoder::splitMp3(data);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames[0].offset, qsizetype(4));
    QCOMPARE(frames[0].length, packets[0].size());
    QCOMPARE(frames[1].length, packets[1].size());
}

void TestSound::eventSoundPlaysItsInfo_data()
{
    QTest::addColumn<int>("inPoint"); // -1: none
    QTest::addColumn<int>("outPoint");
    QTest::addColumn<int>("loops");
    QTest::addColumn<QVector<qint16>>("heard");

    QTest::newRow("whole") << -1 << -1 << 1 << counting(0, 300);
    // The out point is itself played: 100 to 199 gives 100 samples.
    QTest::newRow("in and out points") << 100 << 199 << 1 << counting(100, 100);
    // Each loop starts again at the in point, not at sample 0, so 50 samples are heard three
    // times.
    QTest::newRow("looped three times")
        << 250 << -1 << 3 << counting(250, 50) + counting(250, 50) + counting(250, 50);
    QTest::newRow("out point past the end") << -1 << 5000 << 1 << counting(0, 300);
}

void TestSound::eventSoundPlaysItsInfo()
{
    QFETCH(int, inPoint);
    QFETCH(int, outPoint);
    QFETCH(int, loops);
    QFETCH(QVector<qint16>, heard);

    SoundMixer mixer;
    SoundInfo info;
    // Negative values leave the field as SoundInfo sets it up, which is how a sound without that
    // point is described.
    if (inPoint >= 0)
        info.inPoint = inPoint;
    if (outPoint >= 0)
        info.outPoint = outPoint;
    info.loops = loops;
    mixer.startSound(7, ramp(300), info);
    // Two samples for each frame, with room for ten frames past the end. Those must come out
    // silent, which shows that the voice stopped where it should.
    QVector<qint16> out(2 * (heard.size() + 10));
    mixer.readFrames(out.data(), heard.size() + 10);
    QCOMPARE(leftOf(out), heard + QVector<qint16>(10, 0));
    // A voice that has run out is dropped during the read itself; nothing has to stop it.
    QVERIFY(!mixer.isPlaying(7));
}

void TestSound::envelopeScalesEachChannel()
{
    auto level = std::make_shared<PcmBuffer>();
    level->channels = 2;
    level->samples = QVector<qint16>(2 * 400, 10000);
    SoundInfo info;
    // Each point is a frame position, then the left and right levels, with 32768 as full level. At
    // frame 100, halfway to the second point, left is 16384 / 32768 of 10000 = 5000 and right is
    // 24576 / 32768 of it = 7500.
    info.envelope = {{0, 0, 32768}, {200, 32768, 16384}};
    SoundMixer mixer;
    mixer.startSound(1, level, info);
    QVector<qint16> out(2 * 400);
    mixer.readFrames(out.data(), 400);
    QCOMPARE(out[0], qint16(0)); // left fades in from nothing
    QCOMPARE(out[1], qint16(10000)); // right starts full
    QCOMPARE(out[2 * 100], qint16(5000)); // halfway along the ramp
    QCOMPARE(out[2 * 100 + 1], qint16(7500));
    QCOMPARE(out[2 * 300], qint16(10000)); // after the last point: its level
    QCOMPARE(out[2 * 300 + 1], qint16(5000));
}

void TestSound::noMultipleAndStop()
{
    SoundMixer mixer;
    mixer.startSound(1, ramp(1000), {});
    mixer.startSound(1, ramp(1000), {}); // event sync: a second instance, mixed over
    QCOMPARE(mixer.voiceCount(), 2);
    SoundInfo noMultiple;
    noMultiple.syncNoMultiple = true;
    // Sound 1 is already playing, so this start is ignored and the count stays at 2. The same flag
    // on sound 2 below does start a voice, as that sound is not yet playing.
    mixer.startSound(1, ramp(1000), noMultiple);
    QCOMPARE(mixer.voiceCount(), 2);
    mixer.startSound(2, ramp(1000), noMultiple);
    QCOMPARE(mixer.voiceCount(), 3);
    SoundInfo stop;
    stop.syncStop = true;
    // A stop needs no samples, hence the null buffer, and it ends both instances of sound 1 while
    // leaving sound 2 alone.
    mixer.startSound(1, nullptr, stop);
    QVERIFY(!mixer.isPlaying(1));
    QVERIFY(mixer.isPlaying(2));
    // Sound 2 is still playing, so these starts go six over the limit and six voices must give
    // way, sound 2 first. The ids begin at 10 to keep clear of 1 and 2.
    for (int i = 0; i < SoundMixer::maxVoices + 5; ++i)
        mixer.startSound(quint16(10 + i), ramp(10), {});
    QCOMPARE(mixer.voiceCount(), SoundMixer::maxVoices);
    QVERIFY(!mixer.isPlaying(2)); // the oldest made room
}

void TestSound::slowerSoundsAreResampled()
{
    SoundMixer mixer;
    mixer.startSound(1, ramp(100, 22050), {});
    QVector<qint16> out(2 * 200);
    // 100 source samples at half the output rate fill these 200 frames. Output frame 10 is source
    // sample 5 exactly, and frame 11 lies between 5 and 6.
    mixer.readFrames(out.data(), 200);
    const QVector<qint16> left = leftOf(out);
    // Each source sample spans two output frames, the second halfway to the next.
    QCOMPARE(left[0], qint16(0));
    QCOMPARE(left[10], qint16(5));
    QCOMPARE(left[11], qint16(6)); // 5.5 rounds away from zero
    // The last source sample falls on frame 198. Frame 199 has no next sample to blend towards and
    // is not checked.
    QCOMPARE(left[198], qint16(99));
}

QString TestSound::streamMovie(int frames, bool stopAtFrame2)
{
    SwfBuilder b(8, QSize(100, 100), 10);
    b.soundStreamHead(format(3, 3, true, false), 4410);
    for (int k = 0; k < frames; ++k) {
        // 4410 samples at 44.1 kHz last 0.1 s, just one frame at 10 fps. The value fits qint16 up
        // to k = 31 (32000) and wraps after that, so tests may only compare blocks before that
        // point.
        b.soundStreamBlock(littleEndian(QVector<qint16>(4410, qint16(1000 * (k + 1)))));
        if (stopAtFrame2 && k == 2)
            b.stop();
        b.showFrame();
    }
    // The file name is fixed, so a test that needs two movies at once cannot make both here.
    return b.save(m_dir->path(), "stream.swf");
}

std::unique_ptr<MoviePlayer> TestSound::openPlayer(const QString &path)
{
    auto player = std::make_unique<MoviePlayer>();
    // The same size as the test movies, so widget positions and movie pixels agree.
    player->resize(100, 100);
    if (!player->load(path))
        return nullptr;
    return player;
}

void TestSound::streamFollowsTheFrameClock()
{
    auto player = openPlayer(streamMovie(5));
    QVERIFY(player);
    FakeAudioOutput *out = output();
    QVERIFY(out);
    QVERIFY(out->active);
    // Frame 0's block arrived with the movie; each tick brings the next, in order.
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(player->FrameNum(), k);
        // Takes the whole block before the clock moves on. Without this the queue would grow and
        // hold the clock, as the next test shows.
        const QVector<qint16> heard = leftOf(out->pull(4410));
        QCOMPARE(heard, QVector<qint16>(4410, qint16(1000 * (k + 1))));
        m_time->advance(100);
    }
    // Looped round to frame 0: the stream starts again there.
    QCOMPARE(player->FrameNum(), 0);
    QCOMPARE(leftOf(out->pull(10)), QVector<qint16>(10, 1000));
}

void TestSound::streamAheadOfTheDeviceHoldsTheClock()
{
    // Long enough that the movie does not loop while the test runs.
    auto player = openPlayer(streamMovie(40));
    QVERIFY(player);
    // Nothing is taken from the device: the pictures go on only while the sound queued stays
    // within a quarter of a second (frame 0's and two more blocks of 0.1 s).
    m_time->advance(2000);
    // 2000 ms would be 20 frames. With two blocks (0.2 s) queued one more frame may be entered;
    // its block makes 0.3 s, which is over the quarter second, so the movie waits at frame 2.
    QCOMPARE(player->FrameNum(), 2);
    // The device plays again, a frame's worth each 0.1 s: the clock goes on from where it
    // stood, a frame each 0.1 s, with the sound still a quarter of a second ahead.
    for (int i = 0; i < 10; ++i) {
        // Each pull lowers the queue from 0.3 to 0.2 s, which lets the next tick enter one frame
        // and bring it back to 0.3 s. Ten rounds take the movie from frame 2 to 12, and no block
        // is lost or repeated on the way.
        QCOMPARE(leftOf(output()->pull(4410)).first(), qint16(1000 * (i + 1)));
        m_time->advance(100);
    }
    QCOMPARE(player->FrameNum(), 12);
}

void TestSound::eventSoundFromTheTimeline()
{
    SwfBuilder b(8, QSize(100, 100), 10);
    b.defineSound(3, format(3, 3, true, false), 300, littleEndian(counting(0, 300)));
    // Ends frame 0, so the sound start and the stop below belong to frame 1 and take effect only
    // after the first tick.
    b.showFrame();
    SoundInfo info;
    info.inPoint = 10;
    info.outPoint = 19;
    b.startSound(3, info);
    b.stop(); // the movie's own stop leaves event sounds playing
    b.showFrame();
    auto player = openPlayer(b.save(m_dir->path(), "event.swf"));
    QVERIFY(player);
    m_time->advance(100);
    QCOMPARE(player->FrameNum(), 1);
    QVERIFY(!player->Playing());
    // Points 10 to 19 give ten samples; the two zeros after them show that the sound ended at its
    // out point.
    QCOMPARE(leftOf(output()->pull(12)), counting(10, 10) + QVector<qint16>(2, 0));
}

void TestSound::pauseHoldsAndPlayGoesOn()
{
    auto player = openPlayer(streamMovie(3));
    QVERIFY(player);
    FakeAudioOutput *out = output();
    QCOMPARE(leftOf(out->pull(1000)), QVector<qint16>(1000, 1000));
    // Stopping the player pauses the output and keeps what is queued, unlike a stop in the
    // timeline, which leaves the output running.
    player->Stop();
    QVERIFY(!out->active);
    QCOMPARE(leftOf(out->pull(500)), QVector<qint16>(500, 0)); // a paused mixer moves nothing
    m_time->advance(1000); // no frame is entered while paused
    player->Play();
    QVERIFY(out->active);
    // 1000 of the 4410 samples were heard before the pause. Any sample used up while paused would
    // leave fewer than 3410 here.
    QCOMPARE(leftOf(out->pull(3410)), QVector<qint16>(3410, 1000)); // the rest of frame 0's
}

void TestSound::seekAndCloseSilence()
{
    auto player = openPlayer(streamMovie(4));
    QVERIFY(player);
    FakeAudioOutput *out = output();
    player->GotoFrame(2);
    player->Play();
    // The frame sought to does not play its own block either: silence lasts until the next frame
    // is entered, whose block holds 4000.
    QCOMPARE(leftOf(out->pull(100)), QVector<qint16>(100, 0)); // nothing of frame 0 is left
    m_time->advance(100);
    QCOMPARE(player->FrameNum(), 3);
    QCOMPARE(leftOf(out->pull(100)), QVector<qint16>(100, 4000)); // on from the new place
    player->setMovie(QString());
    // Most of frame 3's block was still queued, so this silence shows that closing the movie drops
    // it.
    QCOMPARE(leftOf(out->pull(100)), QVector<qint16>(100, 0));
}

void TestSound::frameActionJumpRestartsTheStream()
{
    SwfBuilder b(8, QSize(100, 100), 10);
    b.soundStreamHead(format(3, 3, true, false), 4410);
    for (int k = 0; k < 4; ++k) {
        b.soundStreamBlock(littleEndian(QVector<qint16>(4410, qint16(1000 * (k + 1)))));
        if (k == 1)
            b.gotoFrame(3); // frame 1 jumps on at once
        b.showFrame();
    }
    auto player = openPlayer(b.save(m_dir->path(), "jump.swf"));
    QVERIFY(player);
    FakeAudioOutput *out = output();
    // Empties the queue, so that the next pull begins with whatever the jump brings.
    out->pull(4410); // frame 0
    m_time->advance(100);
    QCOMPARE(player->FrameNum(), 3);
    // One tick enters frame 1 and jumps on to frame 3. Frame 1's block, of value 2000, must not be
    // heard before or mixed with frame 3's.
    QCOMPARE(leftOf(out->pull(4410)), QVector<qint16>(4410, 4000));
}

void TestSound::stepsPlayNoStream()
{
    auto player = openPlayer(streamMovie(4));
    QVERIFY(player);
    FakeAudioOutput *out = output();
    player->Stop();
    player->Forward();
    player->Forward();
    QCOMPARE(player->FrameNum(), 2);
    player->Back();
    QCOMPARE(leftOf(out->pull(100)), QVector<qint16>(100, 0));
}

void TestSound::noDeviceMeansSilentPlay()
{
    // Has to be set before the player is made and the movie loaded.
    m_desktop->hasAudioDevice = false;
    auto player = openPlayer(streamMovie(5));
    QVERIFY(player);
    m_time->advance(300);
    // Nothing is ever pulled here, yet the movie passes frame 2, where an unread device would hold
    // it: without an output the frames follow the clock alone.
    QCOMPARE(player->FrameNum(), 3);
    QVERIFY(!player->sound().hasOutput());
    // A missing device is not reported to the user.
    QVERIFY(m_desktop->messages.isEmpty());
}

void TestSound::damagedSoundsAreSkipped()
{
    SwfBuilder b(8, QSize(100, 100), 10);
    // A count of 2^32 - 1 over a few bytes, a codec the format does not have, an MP3 that is
    // noise, and a stream block too short to hold its header.
    b.defineSound(1, format(3, 3, true, false), 0xffffffffu, littleEndian(counting(0, 50)));
    b.defineSound(2, format(9, 3, true, false), 100, QByteArray(200, 'x'));
    b.defineSound(3, format(2, 3, true, false), 1000, QByteArray(500, '\x55'));
    b.soundStreamHead(format(2, 3, true, false), 4410);
    b.soundStreamBlock(QByteArray(1, '\0'));
    b.startSound(1);
    b.startSound(2);
    b.startSound(3);
    b.startSound(99); // no such sound
    b.showFrame();
    b.showFrame();
    auto player = openPlayer(b.save(m_dir->path(), "bad.swf"));
    QVERIFY(player);
    // The first sound is cut to the 50 samples its bytes really hold. All the starts fall in one
    // frame and are mixed together, so the exact match also shows that the other sounds add
    // nothing.
    QCOMPARE(leftOf(output()->pull(52)), counting(0, 50) + QVector<qint16>(2, 0));
    m_time->advance(100);
    QCOMPARE(player->FrameNum(), 1);
}

void TestSound::buttonTransitionsPlayTheirSounds()
{
    SwfBuilder b(8, QSize(100, 100), 10);
    b.defineSound(5, format(3, 3, true, false), 20, littleEndian(counting(100, 20)));
    b.defineSound(6, format(3, 3, true, false), 20, littleEndian(counting(500, 20)));
    // Shape coordinates are in twips, 20 to the pixel, so the square is 50 pixels wide: (20, 20)
    // lies on the button and (90, 90) outside it.
    b.defineShapeRect(1, QRectF(0, 0, 1000, 1000), Qt::red);
    EffectFixtures::ButtonRecord2 square;
    square.characterId = 1;
    square.states = 0x0f;
    EffectFixtures::defineButton2(b, 2, {square}, {});
    // DefineButtonSound: none on leaving, 5 on entering, 6 on pressing, none on release.
    QByteArray sounds;
    const auto u16 = [&sounds](quint16 v) { sounds.append(char(v & 0xff)).append(char(v >> 8)); };
    // The button's id, matching the one defined above. Four sound ids follow, and only one that is
    // not 0 has a sound info after it; an extra or a missing byte would shift everything behind
    // it.
    u16(2);
    u16(0);
    u16(5);
    sounds.append('\0'); // its sound info: nothing set
    u16(6);
    sounds.append('\0');
    u16(0);
    b.addTag(17, sounds);
    b.placeObject2(1, 2);
    b.stop();
    b.showFrame();
    auto player = openPlayer(b.save(m_dir->path(), "button.swf"));
    QVERIFY(player);
    const auto send = [&player](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        // Qt's convention: the third argument is the button that caused the event, none for a
        // move, and `held` is the state after it, so a release passes no button.
        QMouseEvent event(type, QPointF(at), player->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        // Delivered before the call returns, so the sound is already queued at the next pull.
        QCoreApplication::sendEvent(player.get(), &event);
    };
    send(QEvent::MouseMove, QPoint(20, 20), Qt::NoButton);
    QCOMPARE(leftOf(output()->pull(22)), counting(100, 20) + QVector<qint16>(2, 0));
    send(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(20, 20), Qt::NoButton);
    send(QEvent::MouseMove, QPoint(90, 90), Qt::NoButton);
    // Press, release and leaving are sent without a pull between them, so a sound started by
    // either of the last two would be mixed in and spoil the match.
    QCOMPARE(leftOf(output()->pull(22)), counting(500, 20) + QVector<qint16>(2, 0));
}

void TestSound::soundAndVideoThatArriveLatePlay()
{
    // Keeps a proxy set on the machine from catching the requests to the local server.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QVector<QImage> pictures;
    for (int k = 0; k < 10; ++k) {
        QImage picture(32, 32, QImage::Format_RGB32);
        // Neighbouring pictures are 36 degrees of hue apart. The check at the end allows less than
        // 20, which leaves room for coding loss but not for the wrong picture.
        picture.fill(QColor::fromHsv(k * 36, 220, 220));
        pictures.append(picture);
    }
    const QVector<QByteArray> video = MediaEncoding::encodeVideo("flv", pictures, 5);
    if (video.size() != pictures.size())
        QSKIP("no H.263 encoder");
    SwfBuilder b(8, QSize(100, 100), 10);
    b.defineVideoStream(4, 10, QSize(32, 32), 2);
    b.soundStreamHead(format(3, 3, true, false), 4410);
    for (int k = 0; k < 10; ++k) {
        if (k == 7) { // a sound defined in the part that arrives late
            b.defineSound(9, format(3, 3, true, false), 40, littleEndian(counting(300, 40)));
            b.startSound(9);
        }
        b.videoFrame(4, quint16(k), video[k]);
        // The last argument picks the video frame to show. The first frame places the stream and
        // the later ones only change that number. Scaled by 3, the picture covers 96 pixels, so
        // (48, 48) is its middle.
        if (k == 0)
            b.placeObject2(1, 4, QTransform::fromScale(3, 3), {}, quint16(0));
        else
            b.moveObject2(1, {}, {}, quint16(k));
        b.soundStreamBlock(littleEndian(QVector<qint16>(4410, qint16(1000 * (k + 1)))));
        b.showFrame();
    }
    const QByteArray movie = b.bytes();
    LocalHttpServer server;
    LocalHttpServer::Answer answer;
    answer.body = movie;
    // The first quarter has to hold frame 1 but not frame 7; both are checked below before the
    // rest is released.
    answer.sentAtOnce = movie.size() / 4;
    server.serve("/late.swf", answer);

    MoviePlayer player;
    player.resize(100, 100);
    QVERIFY(player.load(server.url("/late.swf")));
    QTRY_VERIFY(player.FrameLoaded(1));
    QVERIFY(!player.FrameLoaded(7));
    player.grab(); // pictures of the first part decoded, and one ahead
    server.release(movie.size());
    QTRY_COMPARE(player.PercentLoaded(), 100);
    FakeAudioOutput *out = output();
    QVERIFY(out);
    // Seeks to the frame before the one under test, so that frame 7 is entered by playing and
    // starts its sound and stream block in the normal way.
    player.GotoFrame(6);
    player.Play();
    m_time->advance(100);
    QCOMPARE(player.FrameNum(), 7);
    // The late sound plays over the stream's block, and the late picture shows.
    const QVector<qint16> heard = leftOf(out->pull(40));
    for (int i = 0; i < 40; ++i)
        QCOMPARE(heard[i], qint16(8000 + 300 + i));
    const QColor shown = player.grab().toImage().pixelColor(48, 48);
    const QColor expected = pictures[7].pixelColor(0, 0);
    QVERIFY2(std::abs(shown.hue() - expected.hue()) < 20,
             qPrintable(shown.name() + " for " + expected.name()));
}

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
