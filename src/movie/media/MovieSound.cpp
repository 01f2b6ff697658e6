#include "movie/media/MovieSound.h"

#include "movie/SwfMovie.h"
#include "movie/SwfStream.h"
#include "movie/media/SoundDecoder.h"
#include "movie/render/Timeline.h"
#include "platform/AudioOutput.h"
#include "platform/PlatformServices.h"

struct MovieSound::StreamDecoder
{
    explicit StreamDecoder(const SoundFormat &format)
        : decoder(format)
    { }
    SoundDecoder decoder;
    int lastFrame = -2;
};

MovieSound::MovieSound() = default;

MovieSound::~MovieSound()
{
    m_output.reset(); // stops pulling from the mixer before it goes
}

void MovieSound::setMovie(std::shared_ptr<const SwfMovie> movie)
{
    silence();
    m_mixer.setMovieGain(1, 1);
    m_movie = std::move(movie);
    m_sounds.clear();
    m_cachedFrames = 0;
}

void MovieSound::movieGrew(std::shared_ptr<const SwfMovie> movie)
{
    m_movie = std::move(movie);
    m_sounds.removeIf([](const auto &entry) { return entry.value() == nullptr; });
}

bool MovieSound::ensureOutput()
{
    if (!m_outputTried) {
        m_outputTried = true;
        m_output = services().openAudioOutput(&m_mixer);
        if (m_output)
            m_output->setActive(!m_paused);
    }
    return m_output != nullptr;
}

void MovieSound::play(const QVector<SoundEvent> &events)
{
    // While paused by the user nothing new starts: a stopped movie's sprites still tick.
    if (events.isEmpty() || !m_movie || m_paused || !ensureOutput())
        return;
    for (const SoundEvent &event : events) {
        if (!event.command)
            continue;
        if (event.command->kind == SoundCommand::Kind::StreamBlock) {
            playBlock(event);
            continue;
        }
        const SoundCommand &command = *event.command;
        const SoundInfo &info = command.info;
        const quint16 id = command.soundId;
        if (command.wholeMovie) {
            m_mixer.setMovieGain(command.leftGain, command.rightGain);
            continue;
        }
        if (command.stopAll) {
            silence();
            continue;
        }
        if (command.gainOnly) {
            m_mixer.setGain(id, command.leftGain, command.rightGain);
            continue;
        }
        if (info.syncStop) {
            m_mixer.stopSound(id);
            continue;
        }
        if (info.syncNoMultiple && m_mixer.isPlaying(id))
            continue;
        const SoundMixer::SoundPtr sound = definedSound(id);
        SoundInfo started = info;
        if (sound && command.startSeconds > 0)
            started.inPoint = quint32(std::min(command.startSeconds * sound->rate, 4e9));
        m_mixer.startSound(id, sound, started, command.leftGain, command.rightGain);
    }
}

SoundMixer::SoundPtr MovieSound::definedSound(quint16 id)
{
    const auto cached = m_sounds.constFind(id);
    if (cached != m_sounds.constEnd())
        return cached.value();
    SoundMixer::SoundPtr decoded;
    const int index = m_movie->definitions.value(id, -1);
    SoundDefinition definition;
    if (index >= 0 && index < m_movie->tags.size() && m_movie->tags[index].code == 14 &&
        SoundDefinition::parse(m_movie->payload(m_movie->tags[index]), &definition)) {
        auto pcm = std::make_shared<PcmBuffer>(decodeDefinedSound(definition));
        if (pcm->frames() > 0 && m_cachedFrames + pcm->frames() <= cacheBudget) {
            m_cachedFrames += pcm->frames();
            decoded = std::move(pcm);
        } else if (pcm->frames() > 0) {
            return pcm; // played once, not kept
        }
    }
    m_sounds.insert(id, decoded);
    return decoded;
}

void MovieSound::playBlock(const SoundEvent &event)
{
    if (!event.streamHead || event.command->offset < 0 || event.command->length <= 0 ||
        event.command->offset + event.command->length > m_movie->body.size())
        return;
    const SoundFormat &format = event.streamHead->format;
    auto &stream = m_streams[event.timeline];
    if (!stream)
        stream = std::make_unique<StreamDecoder>(format);
    const bool continuous = event.frame == stream->lastFrame + 1;
    stream->lastFrame = event.frame;
    if (!continuous)
        stream->decoder.reset();

    QByteArrayView data =
        QByteArrayView(m_movie->body).sliced(event.command->offset, event.command->length);
    int seekSamples = 0;
    if (format.codec == SoundFormat::Mp3) {
        SwfStream in(data);
        in.readU16(); // samples this block contributes
        seekSamples = in.readS16();
        if (!in.ok())
            return;
        data = data.sliced(4);
    }
    auto block = std::make_shared<PcmBuffer>();
    stream->decoder.decode(data, block.get(), maxBlockFrames);
    // A stream that starts here after a jump drops the samples of the frame before.
    if (!continuous && seekSamples > 0) {
        const qsizetype drop = std::min<qsizetype>(seekSamples, block->frames());
        block->samples.remove(0, drop * block->channels);
    }
    m_mixer.appendStream(event.timeline, std::move(block));
}

void MovieSound::setPaused(bool paused)
{
    m_paused = paused;
    m_mixer.setPaused(paused);
    if (m_output)
        m_output->setActive(!paused);
}

void MovieSound::silence()
{
    m_mixer.stopAll();
    m_streams.clear();
}

void MovieSound::restartStreams()
{
    m_mixer.stopStreams();
    m_streams.clear();
}
