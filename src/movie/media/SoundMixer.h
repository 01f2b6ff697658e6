#pragma once

#include "movie/media/PcmBuffer.h"
#include "movie/media/SoundChannel.h"
#include "movie/media/SoundFormat.h"
#include "platform/AudioOutput.h"

#include <QMutex>

#include <deque>
#include <memory>
#include <vector>

// Mixes the movie's playing sounds into one 44.1 kHz stereo stream: event sounds, each with
// its sound info (in and out points, loops, envelope), and one stream per timeline, fed block
// by block. Sounds of other rates are resampled as they are mixed. Each sound passes the
// channels of its chain (the clips' and the movie's Sound settings), read as it is mixed. The
// output pulls from any thread; every other call comes from the movie's.
class SoundMixer : public AudioSource
{
public:
    // Voices mixed at once; a new sound beyond them replaces the oldest.
    static constexpr int maxVoices = 32;
    // Stream samples kept ahead of the output, per stream (a stream that runs ahead drops its
    // oldest block).
    static constexpr qint64 maxStreamFrames = AudioSource::sampleRate * 4;

    using SoundPtr = std::shared_ptr<const PcmBuffer>;

    // Starts (or, by its info, stops or leaves alone) an event sound. `id` names the sound for
    // "no multiple" and stop. A progress given follows the sound to its end.
    void startSound(quint16 id, SoundPtr sound, const SoundInfo &info, SoundChain chain = {},
                    SoundProgressPtr progress = {});
    // Stops the sounds of `id`; with a channel, only those that pass it.
    void stopSound(quint16 id, const SoundChannelPtr &within = {});
    // Stops every sound and stream that passes the channel.
    void stopWithin(const SoundChannelPtr &channel);
    bool isPlaying(quint16 id) const;
    int voiceCount() const;

    // Appends one block of a timeline's stream; `stream` tells the timelines apart.
    // A progress given makes it a loaded sound's stream: it ends once endStream() was called
    // and all is played, and the timelines' jumps leave it.
    void appendStream(const void *stream, SoundPtr block, SoundChain chain = {},
                      SoundProgressPtr progress = {});
    void endStream(const void *stream);
    void stopStream(const void *stream);
    // The timelines' streams.
    void stopStreams();
    // Frames of the stream still to be played; 0 for a stream that is not playing.
    qint64 queuedStreamFrames(const void *stream) const;
    // Seconds of sound the furthest stream holds that the output has not taken yet.
    double streamLead() const;

    void stopAll();
    // While paused the output hears silence and nothing moves on.
    void setPaused(bool paused);
    bool isPaused() const;

    void readFrames(qint16 *out, int frames) override;

private:
    struct Voice
    {
        quint16 id = 0;
        SoundPtr sound;
        qint64 first = 0; // source frames: the in point
        qint64 end = 0; // one past the out point
        int loopsLeft = 1;
        double position = 0; // source frame, from `first`
        qint64 played = 0; // output frames since the start, for the envelope
        QVector<SoundInfo::EnvelopePoint> envelope;
        SoundChain chain;
        SoundMatrix matrix; // of the chain, as this buffer is mixed
        SoundProgressPtr progress;
    };
    struct Stream
    {
        const void *key = nullptr;
        std::deque<SoundPtr> blocks;
        double position = 0; // in the first block
        qint64 queued = 0; // source frames of every block not yet played
        SoundChain chain;
        SoundMatrix matrix;
        SoundProgressPtr progress; // a loaded sound's
        bool ending = false; // no block comes after those queued
        qint64 played = 0; // source frames
    };

    // Mixes one output frame of the voice into left and right; false once that was its last.
    static bool mixVoice(Voice &voice, int *left, int *right);
    static bool mixStream(Stream &stream, int *left, int *right);
    static double envelopeGain(const Voice &voice, bool rightChannel);
    static void applyMatrix(const SoundMatrix &m, int *left, int *right);
    static void endVoice(Voice &voice, bool completed);
    static void endStream(Stream &stream, bool completed);
    Stream *findStream(const void *key);

    mutable QMutex m_mutex;
    std::vector<Voice> m_voices;
    std::vector<Stream> m_streams;
    bool m_paused = false;
};
