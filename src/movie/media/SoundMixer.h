#pragma once

#include "movie/media/PcmBuffer.h"
#include "movie/media/SoundFormat.h"
#include "platform/AudioOutput.h"

#include <QMutex>

#include <deque>
#include <memory>
#include <vector>

// Mixes the movie's playing sounds into one 44.1 kHz stereo stream: event sounds, each with
// its sound info (in and out points, loops, envelope), and one stream per timeline, fed block
// by block. Sounds of other rates are resampled as they are mixed. The output pulls from any
// thread; every other call comes from the movie's.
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
    // "no multiple" and stop.
    void startSound(quint16 id, SoundPtr sound, const SoundInfo &info, double leftGain = 1,
                    double rightGain = 1);
    // The loudness (0 to 1 per side) of the event sounds of `id` that play (a script's Sound).
    void setGain(quint16 id, double leftGain, double rightGain);
    // The loudness of everything mixed (a script's Sound of the whole movie).
    void setMovieGain(double leftGain, double rightGain);
    void stopSound(quint16 id);
    bool isPlaying(quint16 id) const;
    int voiceCount() const;

    // Appends one block of a timeline's stream; `stream` tells the timelines apart.
    void appendStream(const void *stream, SoundPtr block);
    void stopStream(const void *stream);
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
        double leftGain = 1;
        double rightGain = 1;
    };
    struct Stream
    {
        const void *key = nullptr;
        std::deque<SoundPtr> blocks;
        double position = 0; // in the first block
        qint64 queued = 0; // source frames of every block not yet played
    };

    // Mixes one output frame of the voice into left and right; false once it has ended.
    static bool mixVoice(Voice &voice, int *left, int *right);
    static bool mixStream(Stream &stream, int *left, int *right);
    static double envelopeGain(const Voice &voice, bool rightChannel);
    Stream *findStream(const void *key);

    mutable QMutex m_mutex;
    std::vector<Voice> m_voices;
    std::vector<Stream> m_streams;
    bool m_paused = false;
    double m_movieLeft = 1;
    double m_movieRight = 1;
};
