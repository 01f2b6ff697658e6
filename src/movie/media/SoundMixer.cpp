/*
 * Adds the playing sounds into interleaved 16-bit stereo, one output frame at a time. startSound()
 * keeps a whole sound as a voice with its range and loops, while appendStream() queues blocks
 * under a key; readFrames() steps them, sums their samples and removes those that have ended. Both
 * lists and the pause flag are guarded by one mutex, which the public methods take and the private
 * helpers expect to be held already. A progress object given with a sound is updated here as it
 * starts, moves and ends.
 */
#include "movie/media/SoundMixer.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// Linear interpolation between the two source frames around `position`.
void sampleAt(const PcmBuffer &sound, double position, qint64 last, int *left, int *right)
{
    // Position 2.25 gives three quarters of frame 2 and one quarter of frame 3. Capping the
    // neighbour at `last` keeps the blend from reading past the range: on the last frame both
    // neighbours are the same one.
    const auto index = static_cast<qint64>(position);
    const double fraction = position - static_cast<double>(index);
    const qint64 next = std::min(index + 1, last);
    *left = static_cast<int>(
        std::lround(sound.left(index) * (1 - fraction) + sound.left(next) * fraction));
    *right = static_cast<int>(
        std::lround(sound.right(index) * (1 - fraction) + sound.right(next) * fraction));
}

double stepOf(const PcmBuffer &sound)
{
    // Source frames to move per output frame: a 22050 Hz sound steps by 0.5, so each of its frames
    // spans two output frames.
    return static_cast<double>(sound.rate) / AudioSource::sampleRate;
}

} // namespace

namespace {

bool passes(const SoundChain &chain, const SoundChannelPtr &channel)
{
    return std::find(chain.begin(), chain.end(), channel) != chain.end();
}

} // namespace

// Only reports the end; the caller removes the voice. A completed voice gets its final position
// here because readFrames() updates positions only for voices still in the list, while a stopped
// one keeps the last position reported.
void SoundMixer::endVoice(Voice &voice, bool completed)
{
    if (!voice.progress)
        return;
    if (completed)
        voice.progress->position = voice.end;
    voice.progress->state = completed ? SoundProgress::Completed : SoundProgress::Stopped;
}

void SoundMixer::startSound(quint16 id, SoundPtr sound, const SoundInfo &info, SoundChain chain,
                            SoundProgressPtr progress)
{
    QMutexLocker lock(&m_mutex);
    if (progress)
        progress->drop(); // until it starts below
    // A stop request is handled before the sound is looked at, so it works with a null sound too.
    if (info.syncStop) {
        std::erase_if(m_voices, [id](Voice &voice) {
            if (voice.id == id)
                endVoice(voice, false);
            return voice.id == id;
        });
        return;
    }
    if (info.syncNoMultiple &&
        std::any_of(m_voices.begin(), m_voices.end(),
                    [id](const Voice &voice) { return voice.id == id; }))
        return;
    if (!sound || sound->frames() == 0)
        return;
    Voice voice;
    voice.id = id;
    // The out point is inclusive: in 100 and out 199 give first 100 and end 200. Limiting `first`
    // to the sound's length also keeps the clamp's bounds in order, and an in point past the end
    // leaves an empty range, which starts nothing.
    voice.first = std::min<qint64>(info.inPoint.value_or(0), sound->frames());
    voice.end = info.outPoint ? std::clamp<qint64>(*info.outPoint + 1, voice.first, sound->frames())
                              : sound->frames();
    if (voice.end <= voice.first)
        return;
    voice.loopsLeft = std::max(1, info.loops);
    voice.envelope = info.envelope;
    voice.chain = std::move(chain);
    voice.sound = std::move(sound);
    // `sound` has been moved from by now, so the figures are read through voice.sound.
    if (progress) {
        progress->rate = voice.sound->rate;
        progress->frames = voice.sound->frames();
        progress->position = voice.first;
        progress->state = SoundProgress::Playing;
        voice.progress = std::move(progress);
    }
    // New voices go to the back, so the front one is the oldest; its progress ends as stopped, not
    // completed.
    if (static_cast<int>(m_voices.size()) >= maxVoices) {
        endVoice(m_voices.front(), false);
        m_voices.erase(m_voices.begin());
    }
    m_voices.push_back(std::move(voice));
}

// Streams have no id and are left alone here.
void SoundMixer::stopSound(quint16 id, const SoundChannelPtr &within)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_voices, [&](Voice &voice) {
        const bool stop = voice.id == id && (!within || passes(voice.chain, within));
        if (stop)
            endVoice(voice, false);
        return stop;
    });
}

void SoundMixer::stopWithin(const SoundChannelPtr &channel)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_voices, [&](Voice &voice) {
        const bool stop = passes(voice.chain, channel);
        if (stop)
            endVoice(voice, false);
        return stop;
    });
    std::erase_if(m_streams, [&](Stream &stream) {
        const bool stop = passes(stream.chain, channel);
        if (stop)
            endStream(stream, false);
        return stop;
    });
}

bool SoundMixer::isPlaying(quint16 id) const
{
    QMutexLocker lock(&m_mutex);
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [id](const Voice &voice) { return voice.id == id; });
}

int SoundMixer::voiceCount() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_voices.size());
}

// The pointer leads into m_streams, so it holds only until that vector is changed, and only under
// the lock.
SoundMixer::Stream *SoundMixer::findStream(const void *key)
{
    for (Stream &stream : m_streams) {
        if (stream.key == key)
            return &stream;
    }
    return nullptr;
}

void SoundMixer::appendStream(const void *key, SoundPtr block, SoundChain chain,
                              SoundProgressPtr progress)
{
    if (!block || block->frames() == 0)
        return;
    QMutexLocker lock(&m_mutex);
    Stream *stream = findStream(key);
    // The first block of a key creates its stream. A progress is taken up only then; one passed
    // with a later block is ignored, whereas the chain is replaced with every block.
    if (!stream) {
        m_streams.push_back(Stream {key, {}, 0, 0, {}, {}, {}, false, 0});
        stream = &m_streams.back();
        if (progress) {
            progress->rate = block->rate;
            progress->state = SoundProgress::Playing;
        }
        stream->progress = std::move(progress);
    }
    stream->chain = std::move(chain);
    stream->queued += block->frames();
    stream->blocks.push_back(std::move(block));
    // Never let a stream grow without bound when nothing plays it.
    while (stream->blocks.size() > 1 &&
           stream->queued - stream->blocks.front()->frames() >= maxStreamFrames) {
        stream->queued -= stream->blocks.front()->frames() - static_cast<qint64>(stream->position);
        stream->position = 0;
        stream->blocks.pop_front();
    }
}

// Only marks the stream: the blocks already queued still play, and mixStream() reports the end
// once they run out. With no stream under the key nothing happens, so this has to come after the
// first block.
void SoundMixer::endStream(const void *key)
{
    QMutexLocker lock(&m_mutex);
    if (Stream *stream = findStream(key))
        stream->ending = true;
}

void SoundMixer::endStream(Stream &stream, bool completed)
{
    if (stream.progress)
        stream.progress->state = completed ? SoundProgress::Completed : SoundProgress::Stopped;
}

void SoundMixer::stopStream(const void *key)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_streams, [key](Stream &stream) {
        if (stream.key == key)
            endStream(stream, false);
        return stream.key == key;
    });
}

void SoundMixer::stopStreams()
{
    QMutexLocker lock(&m_mutex);
    // The streams removed here carry no progress, so there is no end to report.
    std::erase_if(m_streams, [](const Stream &stream) { return !stream.progress; });
}

qint64 SoundMixer::queuedStreamFrames(const void *key) const
{
    QMutexLocker lock(&m_mutex);
    for (const Stream &stream : m_streams) {
        // mixStream() takes a block off `queued` only when it is used up, so the played part of
        // the front block is subtracted here.
        if (stream.key == key)
            return stream.queued - static_cast<qint64>(stream.position);
    }
    return 0;
}

double SoundMixer::streamLead() const
{
    QMutexLocker lock(&m_mutex);
    double lead = 0;
    for (const Stream &stream : m_streams) {
        if (stream.blocks.empty())
            continue;
        // The front block's rate stands for the whole queue: 22050 queued frames at 22050 Hz, with
        // position at 11025, are a lead of 0.5 seconds.
        const double rate = stream.blocks.front()->rate;
        lead = std::max(lead, (stream.queued - stream.position) / rate);
    }
    return lead;
}

void SoundMixer::stopAll()
{
    QMutexLocker lock(&m_mutex);
    for (Voice &voice : m_voices)
        endVoice(voice, false);
    m_voices.clear();
    for (Stream &stream : m_streams)
        endStream(stream, false);
    m_streams.clear();
}

void SoundMixer::setPaused(bool paused)
{
    QMutexLocker lock(&m_mutex);
    m_paused = paused;
}

bool SoundMixer::isPaused() const
{
    QMutexLocker lock(&m_mutex);
    return m_paused;
}

double SoundMixer::envelopeGain(const Voice &voice, bool rightChannel)
{
    const auto &points = voice.envelope;
    if (points.isEmpty())
        return 1.0;
    const auto level = [rightChannel](const SoundInfo::EnvelopePoint &point) {
        return (rightChannel ? point.right : point.left) / 32768.0;
    };
    // `played` is not reset when the voice loops, so the envelope runs once across all loops.
    const qint64 at = voice.played; // output frames are 44.1 kHz samples already
    if (at <= qint64(points.first().position44))
        return level(points.first());
    for (int i = 1; i < points.size(); ++i) {
        const auto &before = points[i - 1];
        const auto &after = points[i];
        // Getting here means `at` has reached `before` but not `after`. With level 1 at position 0
        // and level 0 at 44100, output frame 11025 gets 0.75. Two points at one position make a
        // jump, since the later one starts the next segment.
        if (at < qint64(after.position44)) {
            const double span = double(after.position44) - double(before.position44);
            const double t = span > 0 ? (at - double(before.position44)) / span : 1.0;
            return level(before) + (level(after) - level(before)) * t;
        }
    }
    return level(points.last());
}

bool SoundMixer::mixVoice(Voice &voice, int *left, int *right)
{
    const PcmBuffer &sound = *voice.sound;
    const auto length = static_cast<double>(voice.end - voice.first);
    int l = 0, r = 0;
    // The last frame of the range, not of the sound, is the limit, so nothing beyond the out point
    // is blended in.
    sampleAt(sound, voice.first + voice.position, voice.end - 1, &l, &r);
    // The envelope has to come before the matrix: it scales the sound's own left and right, which
    // the matrix may then mix together.
    if (!voice.envelope.isEmpty()) {
        l = static_cast<int>(std::lround(l * envelopeGain(voice, false)));
        r = static_cast<int>(std::lround(r * envelopeGain(voice, true)));
    }
    applyMatrix(voice.matrix, &l, &r);
    *left += l;
    *right += r;
    voice.position += stepOf(sound);
    ++voice.played;
    // Over as soon as its last frame is mixed, so its end is known at once.
    if (voice.position >= length) {
        if (--voice.loopsLeft <= 0)
            return false;
        // Subtracting the length rather than setting 0 keeps the fraction, so the loops join
        // without timing drift: 100.5 in a range of 100 goes on at 0.5.
        voice.position -= length;
    }
    return true;
}

bool SoundMixer::mixStream(Stream &stream, int *left, int *right)
{
    // What the position overshoots by carries into the next block: 1152.5 in a block of 1152
    // frames becomes 0.5 in the one after.
    while (!stream.blocks.empty() &&
           stream.position >= static_cast<double>(stream.blocks.front()->frames())) {
        const qint64 frames = stream.blocks.front()->frames();
        stream.position -= static_cast<double>(frames);
        stream.queued -= frames;
        stream.blocks.pop_front();
    }
    if (stream.blocks.empty()) {
        // Drops the leftover fraction, so a block that arrives later starts at its first frame.
        stream.position = 0;
        // A frame without a block is silent but ends only a loaded sound that has come whole.
        return !stream.ending;
    }
    const PcmBuffer &block = *stream.blocks.front();
    int l = 0, r = 0;
    sampleAt(block, stream.position, block.frames() - 1, &l, &r);
    applyMatrix(stream.matrix, &l, &r);
    *left += l;
    *right += r;
    stream.position += stepOf(block);
    // Goes up by one per output frame; readFrames() multiplies it by the step to get source
    // frames.
    ++stream.played;
    return true;
}

void SoundMixer::applyMatrix(const SoundMatrix &m, int *left, int *right)
{
    if (m.isIdentity())
        return;
    // Both inputs are copied first because the left result overwrites *left before the right one
    // is worked out. The clamp keeps each result well inside int, leaving room to add up many
    // sounds.
    const double l = *left;
    const double r = *right;
    *left = static_cast<int>(std::lround(std::clamp(m.ll * l + m.lr * r, -1e6, 1e6)));
    *right = static_cast<int>(std::lround(std::clamp(m.rl * l + m.rr * r, -1e6, 1e6)));
}

// `out` must hold 2 * frames values. The lock is kept for the whole buffer, so a call from the
// movie waits and takes effect from the next buffer.
void SoundMixer::readFrames(qint16 *out, int frames)
{
    QMutexLocker lock(&m_mutex);
    if (!m_paused) {
        // The channels are read once a buffer: a script's change is heard from the next.
        for (Voice &voice : m_voices)
            voice.matrix = matrixOf(voice.chain);
        for (Stream &stream : m_streams)
            stream.matrix = matrixOf(stream.chain);
    }
    for (int i = 0; i < frames; ++i) {
        int left = 0, right = 0;
        if (!m_paused) {
            // The predicate does the mixing: erase_if calls it once per element, so each voice
            // advances by exactly one frame, and its last frame is already in the sum when it is
            // removed.
            std::erase_if(m_voices, [&](Voice &voice) {
                if (mixVoice(voice, &left, &right))
                    return false;
                endVoice(voice, true);
                return true;
            });
            std::erase_if(m_streams, [&](Stream &stream) {
                if (mixStream(stream, &left, &right))
                    return false;
                endStream(stream, true);
                return true;
            });
        }
        // Clipping comes after all sounds are summed: 30000 and 10000 give 32767, yet a third
        // sound at -10000 would bring the sum back to 30000.
        out[2 * i] = static_cast<qint16>(std::clamp(left, -32768, 32767));
        out[2 * i + 1] = static_cast<qint16>(std::clamp(right, -32768, 32767));
    }
    // Positions are published once per buffer. A stream that has run dry keeps its last one, as
    // there is no block to take the rate from.
    for (const Stream &stream : m_streams) {
        if (stream.progress && !stream.blocks.empty())
            stream.progress->position =
                static_cast<qint64>(stream.played * stepOf(*stream.blocks.front()));
    }
    for (const Voice &voice : m_voices) {
        if (voice.progress) {
            const auto at = static_cast<qint64>(voice.position);
            // The position is counted from the sound's start, so it falls back to the in point
            // with each loop.
            voice.progress->position = voice.first + std::min(at, voice.end - voice.first);
        }
    }
}
