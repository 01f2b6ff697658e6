#pragma once

#include "movie/media/LoadedSound.h"
#include "movie/media/SoundMixer.h"

#include <QHash>

#include <map>
#include <memory>

class AudioOutput;
class SoundDecoder;
struct SoundEvent;
struct SwfMovie;

// A movie's sound: the event sounds and streams its timelines and scripts ask for, decoded and
// mixed, and heard through the sound device (opened on the first sound). With no device the
// movie plays on silently, its sounds still going by at their pace (keepTime).
class MovieSound
{
public:
    // Decoded event sounds kept per movie, in frames over all of them.
    static constexpr qint64 cacheBudget = 44100LL * 60 * 20;
    // One stream block never gives more than this many frames.
    static constexpr qint64 maxBlockFrames = 44100LL * 5;

    MovieSound();
    ~MovieSound();
    MovieSound(const MovieSound &) = delete;
    MovieSound &operator=(const MovieSound &) = delete;

    // A new movie (or none): everything of the old one falls silent.
    void setMovie(std::shared_ptr<const SwfMovie> movie);
    // More of the same movie has arrived: what plays goes on, and sounds defined in the new
    // part can start.
    void movieGrew(std::shared_ptr<const SwfMovie> movie);
    void play(const QVector<SoundEvent> &events);
    // Pausing holds every sound where it is; resuming goes on from there.
    void setPaused(bool paused);
    // The player's clock calls it: without a device the sounds move on by the time gone since
    // the last call (with one, the device moves them), and loaded streams decode on ahead.
    void keepUp();

    // Sound.loadSound: an event sound is decoded once all of it is in (false when it holds no
    // sound); a streamed one plays from the first bytes on, decoded a second ahead of what is
    // heard, and ends once its last bytes (`last`) have played.
    bool decodeLoaded(LoadedSound &sound, QByteArrayView bytes) const;
    // False once it is clear that a streamed one holds no sound.
    bool streamLoaded(const LoadedSoundPtr &sound, QByteArrayView bytes, bool last);
    // Its load failed: what of it plays stops.
    void dropLoaded(const LoadedSoundPtr &sound);
    static constexpr double loadedLead = 1.0; // seconds a loaded stream is decoded ahead
    // Frames a loaded event sound has at most (ten minutes at 44.1 kHz).
    static constexpr qint64 maxLoadedFrames = SoundDecoder::maxFrames;
    // Everything stops (a jump, stop, close).
    void silence();
    // The streams stop and start again at the next block (a frame action's jump).
    void restartStreams();

    // A stream this far ahead of what the device has played holds the movie's clock, so the
    // pictures wait for the sound rather than run away from it.
    static constexpr double maxStreamLead = 0.25;
    bool streamAhead() const { return m_output && m_mixer.streamLead() > maxStreamLead; }

    SoundMixer &mixer() { return m_mixer; }
    bool hasOutput() const { return m_output != nullptr; }

private:
    struct StreamDecoder;
    struct LoadedStream;
    bool ensureOutput();
    void keepTime();
    void topUpLoaded();
    SoundMixer::SoundPtr definedSound(const std::shared_ptr<const SwfMovie> &movie, quint16 id);
    void playBlock(const SoundEvent &event, const SwfMovie &movie);

    std::shared_ptr<const SwfMovie> m_movie;
    QHash<quint16, SoundMixer::SoundPtr> m_sounds;
    // Those of other movies (loaded levels), each kept while its movie lives.
    struct OtherMovie
    {
        std::weak_ptr<const SwfMovie> movie;
        QHash<quint16, SoundMixer::SoundPtr> sounds;
    };
    std::map<const SwfMovie *, OtherMovie> m_otherSounds;
    qint64 m_cachedFrames = 0;
    std::map<const void *, std::unique_ptr<StreamDecoder>> m_streams;
    std::map<const LoadedSound *, std::unique_ptr<LoadedStream>> m_loaded;
    SoundMixer m_mixer;
    std::unique_ptr<AudioOutput> m_output;
    bool m_outputTried = false;
    qint64 m_deviceless = 0; // without a device: the time the sounds have gone by to
    bool m_paused = false;
};
