/*
 * Turns the sound events of timelines and scripts into decoded samples queued in m_mixer, from
 * which the audio device pulls them. Event sounds are decoded whole and cached, stream blocks are
 * decoded one at a time with a decoder per timeline, and loaded MP3 streams are topped up both
 * when bytes arrive and from keepUp. When no device could be opened, keepTime pulls the samples
 * itself and throws them away. keepUp has to be called regularly, or a loaded stream runs dry once
 * its bytes have stopped arriving.
 */
#include "movie/media/MovieSound.h"

#include "movie/SwfMovie.h"
#include "movie/SwfStream.h"
#include "movie/media/SoundDecoder.h"
#include "movie/render/Timeline.h"
#include "platform/AudioOutput.h"
#include "platform/PlatformServices.h"
#include "platform/TimeSource.h"

struct MovieSound::StreamDecoder
{
    explicit StreamDecoder(const SoundFormat &format)
        : decoder(format)
    { }
    SoundDecoder decoder;
    // With -2 not even frame 0 follows on, so a stream's first block is handled like one after a
    // jump.
    int lastFrame = -2;
};

// The entry shares ownership of its sound, so the raw address used as key in m_loaded and in the
// mixer cannot be reused while the entry lives.
struct MovieSound::LoadedStream
{
    LoadedSoundPtr sound;
    Mp3Stream mp3;
    bool last = false;
    qint64 decoded = 0; // frames handed to the mixer
};

MovieSound::MovieSound() = default;

MovieSound::~MovieSound()
{
    m_output.reset(); // stops pulling from the mixer before it goes
}

void MovieSound::setMovie(std::shared_ptr<const SwfMovie> movie)
{
    silence();
    // silence leaves the loaded streams in place, so they are cleared here.
    m_loaded.clear();
    m_movie = std::move(movie);
    m_sounds.clear();
    m_otherSounds.clear();
    m_cachedFrames = 0;
}

void MovieSound::movieGrew(std::shared_ptr<const SwfMovie> movie)
{
    m_movie = std::move(movie);
    // A null entry records an id that gave no sound. Its definition may lie in the part that has
    // now arrived, so it has to be looked up again.
    m_sounds.removeIf([](const auto &entry) { return entry.value() == nullptr; });
}

bool MovieSound::ensureOutput()
{
    if (!m_outputTried) {
        // One attempt is made; a failed open is not repeated with each later sound.
        m_outputTried = true;
        m_output = services().openAudioOutput(&m_mixer);
        if (m_output)
            m_output->setActive(!m_paused);
        // keepTime counts from this moment, not from the clock's zero.
        m_deviceless = TimeSource::current().elapsedMs();
    }
    return m_output != nullptr;
}

void MovieSound::keepUp()
{
    keepTime();
    topUpLoaded();
}

void MovieSound::keepTime()
{
    if (!m_outputTried || m_output)
        return;
    // No device: the sounds still go by at their pace, so scripts hear them end.
    const qint64 now = TimeSource::current().elapsedMs();
    // A long gap counts as one second at most, which bounds the buffer below; a clock that went
    // backwards counts as none.
    const qint64 since = std::clamp<qint64>(now - m_deviceless, 0, 1000);
    // Moved on while paused too, or the time spent paused would be played off on resuming.
    m_deviceless = now;
    const qint64 frames = since * AudioSource::sampleRate / 1000;
    if (m_paused || frames <= 0)
        return;
    QVector<qint16> unheard(frames * AudioSource::channels);
    m_mixer.readFrames(unheard.data(), int(frames));
}

void MovieSound::play(const QVector<SoundEvent> &events)
{
    if (events.isEmpty())
        return;
    if (!m_movie) {
        for (const SoundEvent &event : events) {
            if (event.command && event.command->progress)
                event.command->progress->drop();
        }
        return;
    }
    ensureOutput();
    for (const SoundEvent &event : events) {
        if (!event.command)
            continue;
        const SoundCommand &command = *event.command;
        // While paused by the user the timelines start nothing: a stopped movie's sprites
        // still tick. What scripts start waits in the paused mixer.
        const bool fromScript = event.owned != nullptr;
        // Sound ids and block offsets belong to the movie the event came from, which need not be
        // the main one.
        const std::shared_ptr<const SwfMovie> &source = event.movie ? event.movie : m_movie;
        if (command.kind == SoundCommand::Kind::StreamBlock) {
            if (!m_paused)
                playBlock(event, *source);
            continue;
        }
        const SoundInfo &info = command.info;
        const quint16 id = command.soundId;
        if (command.stopAll) {
            if (command.scope)
                m_mixer.stopWithin(command.scope);
            else
                silence();
            continue;
        }
        if (info.syncStop) {
            m_mixer.stopSound(id, command.scope);
            continue;
        }
        if (m_paused && !fromScript)
            continue;
        if (info.syncNoMultiple && m_mixer.isPlaying(id))
            continue;
        const SoundMixer::SoundPtr sound = command.pcm ? command.pcm : definedSound(source, id);
        SoundInfo started = info;
        // Replaces the event's own in point, counted in the sound's source frames: 2.5 seconds at
        // 22050 is 55125. The cap keeps the product within 32 bits.
        if (sound && command.startSeconds > 0)
            started.inPoint = quint32(std::min(command.startSeconds * sound->rate, 4e9));
        m_mixer.startSound(id, sound, started, event.chain, command.progress);
    }
}

// Looks the id up in the cache of its own movie and decodes on a miss. Both kinds of cache draw on
// the one budget counted in m_cachedFrames, so whatever removes entries must give their frames
// back. Other movies are keyed by address; expired ones are swept out before the lookup, so a new
// movie at a reused address does not find the old one's sounds.
SoundMixer::SoundPtr MovieSound::definedSound(const std::shared_ptr<const SwfMovie> &from,
                                              quint16 id)
{
    const SwfMovie &movie = *from;
    QHash<quint16, SoundMixer::SoundPtr> *cache = &m_sounds;
    if (from != m_movie) {
        // The sounds of movies that went are let go.
        std::erase_if(m_otherSounds, [this](const auto &entry) {
            if (!entry.second.movie.expired())
                return false;
            for (const SoundMixer::SoundPtr &sound : entry.second.sounds)
                m_cachedFrames -= sound ? sound->frames() : 0;
            return true;
        });
        auto &other = m_otherSounds[from.get()];
        other.movie = from;
        cache = &other.sounds;
    }
    const auto cached = cache->constFind(id);
    // A hit may be null: the id was tried before and gave no sound, so it is not decoded again.
    if (cached != cache->constEnd())
        return cached.value();
    SoundMixer::SoundPtr decoded;
    const int index = movie.definitions.value(id, -1);
    SoundDefinition definition;
    if (index >= 0 && index < movie.tags.size() && movie.tags[index].code == 14 &&
        SoundDefinition::parse(movie.payload(movie.tags[index]), &definition)) {
        auto pcm = std::make_shared<PcmBuffer>(decodeDefinedSound(definition));
        if (pcm->frames() > 0 && m_cachedFrames + pcm->frames() <= cacheBudget) {
            m_cachedFrames += pcm->frames();
            decoded = std::move(pcm);
        } else if (pcm->frames() > 0) {
            // Over budget: returned without an entry, so the next start decodes it again.
            return pcm; // played once, not kept
        }
    }
    cache->insert(id, decoded);
    return decoded;
}

void MovieSound::playBlock(const SoundEvent &event, const SwfMovie &movie)
{
    if (!event.streamHead || event.command->offset < 0 || event.command->length <= 0 ||
        event.command->offset + event.command->length > movie.body.size())
        return;
    const SoundFormat &format = event.streamHead->format;
    auto &stream = m_streams[event.timeline];
    if (!stream)
        stream = std::make_unique<StreamDecoder>(format);
    // Blocks follow on when their frames do: after frame 7, frame 8 continues, while 7 again or 9
    // is a jump.
    const bool continuous = event.frame == stream->lastFrame + 1;
    stream->lastFrame = event.frame;
    // What the codec carries over from the earlier frames does not fit the data after a jump.
    if (!continuous)
        stream->decoder.reset();

    QByteArrayView data =
        QByteArrayView(movie.body).sliced(event.command->offset, event.command->length);
    int seekSamples = 0;
    if (format.codec == SoundFormat::Mp3) {
        SwfStream in(data);
        in.readU16(); // samples this block contributes
        seekSamples = in.readS16();
        if (!in.ok())
            return;
        // Past the two 16-bit fields just read; the MP3 frames start here.
        data = data.sliced(4);
    }
    auto block = std::make_shared<PcmBuffer>();
    stream->decoder.decode(data, block.get(), maxBlockFrames);
    // A stream that starts here after a jump drops the samples of the frame before.
    if (!continuous && seekSamples > 0) {
        const qsizetype drop = std::min<qsizetype>(seekSamples, block->frames());
        // Frames times channels: with a seek of 1000 and a stereo block of 2304 frames, 2000
        // samples go and 1304 frames stay.
        block->samples.remove(0, drop * block->channels);
    }
    m_mixer.appendStream(event.timeline, std::move(block), event.chain);
}

void MovieSound::setPaused(bool paused)
{
    keepTime(); // what went by up to now, at the old state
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

// With its decoder gone, a timeline's next block gets a new one and counts as the first after a
// jump.
void MovieSound::restartStreams()
{
    m_mixer.stopStreams();
    m_streams.clear();
}

bool MovieSound::decodeLoaded(LoadedSound &sound, QByteArrayView bytes) const
{
    auto pcm = std::make_shared<PcmBuffer>(decodeMp3File(bytes, maxLoadedFrames));
    if (pcm->frames() == 0)
        return false;
    sound.pcm = std::move(pcm);
    return true;
}

bool MovieSound::streamLoaded(const LoadedSoundPtr &sound, QByteArrayView bytes, bool last)
{
    if (!sound || !sound->progress || !m_movie)
        return false;
    // A reference into the map: topUpLoaded may erase this entry, so it must not be used after
    // that call.
    auto &stream = m_loaded[sound.get()];
    if (!stream) {
        stream = std::make_unique<LoadedStream>();
        stream->sound = sound;
    }
    stream->mp3.append(bytes);
    stream->last = stream->last || last;
    ensureOutput();
    topUpLoaded();
    // Stopped here includes the case where the last bytes are in and nothing was decoded, which
    // topUpLoaded marks through drop.
    return sound->progress->state != SoundProgress::Stopped;
}

void MovieSound::dropLoaded(const LoadedSoundPtr &sound)
{
    if (!sound)
        return;
    m_mixer.stopStream(sound.get());
    if (sound->progress)
        sound->progress->drop();
    m_loaded.erase(sound.get());
}

// Decodes each loaded stream until loadedLead seconds are queued or no whole frame is left, and
// removes those that are stopped, completed or fully handed over.
void MovieSound::topUpLoaded()
{
    for (auto it = m_loaded.begin(); it != m_loaded.end();) {
        LoadedStream &stream = *it->second;
        SoundProgress &progress = *stream.sound->progress;
        const void *key = stream.sound.get();
        const int state = progress.state;
        if (state == SoundProgress::Stopped || state == SoundProgress::Completed) {
            m_mixer.stopStream(key);
            it = m_loaded.erase(it);
            continue;
        }
        // The rate is 0 until the sound starts; the output rate stands in until then.
        const int rate = progress.rate > 0 ? progress.rate.load() : AudioSource::sampleRate;
        while (m_mixer.queuedStreamFrames(key) < rate * loadedLead && stream.mp3.hasWholeFrame()) {
            auto block = std::make_shared<PcmBuffer>();
            // Blocks of about a quarter second; decode works in whole MP3 frames, so it can go a
            // little over.
            stream.mp3.decode(block.get(), rate / 4);
            if (block->frames() == 0)
                continue; // frames that did not decode are skipped
            // Also the base of the length estimate below: 44100 frames from 16000 bytes, with
            // 32000 bytes waiting, gives 44100 + 88200 = 132300.
            stream.decoded += block->frames();
            m_mixer.appendStream(key, std::move(block), stream.sound->chain,
                                 stream.sound->progress);
        }
        // Its length so far: what was decoded, and the rest at the same rate of bytes.
        if (stream.mp3.consumed() > 0)
            progress.frames = stream.decoded +
                qint64(double(stream.mp3.waiting()) * stream.decoded / stream.mp3.consumed());
        // With no more bytes to come, a cut frame at the end cannot be completed, so what was
        // decoded is the exact length.
        if (stream.last && !stream.mp3.hasWholeFrame()) {
            progress.frames = stream.decoded;
            if (stream.decoded > 0)
                m_mixer.endStream(key);
            else
                progress.drop();
            it = m_loaded.erase(it);
            continue;
        }
        ++it;
    }
}
