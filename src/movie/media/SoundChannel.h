#pragma once

#include <QMutex>

#include <atomic>
#include <memory>
#include <vector>

// How loud each output side takes each input side: left out = ll·L + lr·R, right out =
// rl·L + rr·R.
struct SoundMatrix
{
    double ll = 1, lr = 0, rl = 0, rr = 1;

    bool isIdentity() const { return ll == 1 && lr == 0 && rl == 0 && rr == 1; }
    // `this` applied after `inner`.
    SoundMatrix operator*(const SoundMatrix &inner) const;
};

// A Sound object's settings for a clip (or the whole movie), in the scripts' own units.
struct SoundTransform
{
    double volume = 100; // percent
    double pan = 0; // -100 left ... 100 right
    // Percent of each input side heard on each output side (setTransform).
    double ll = 100, lr = 0, rr = 100, rl = 0;

    SoundMatrix matrix() const;
    bool operator==(const SoundTransform &) const = default;
};

// The sound settings of one clip, or of the whole movie: every sound the clip and the clips
// inside it play passes through it. Scripts change it on the movie's thread while the mixer
// reads it on the output's.
class SoundChannel
{
public:
    SoundTransform transform() const;
    void setTransform(const SoundTransform &transform);
    SoundMatrix matrix() const;

private:
    mutable QMutex m_mutex;
    SoundTransform m_transform;
};

using SoundChannelPtr = std::shared_ptr<SoundChannel>;
// The channels a sound passes, from the whole movie's down to its own clip's.
using SoundChain = std::vector<SoundChannelPtr>;

SoundMatrix matrixOf(const SoundChain &chain);

// How far a sound a script started has got, kept by the mixer as it plays the sound.
struct SoundProgress
{
    enum State : int { Waiting, Playing, Completed, Stopped };
    std::atomic<int> state {Waiting};
    std::atomic<qint64> position {0}; // source frames from the sound's start, in this loop
    std::atomic<qint64> frames {0}; // of the whole sound
    std::atomic<int> rate {0}; // its frames per second; 0 until it starts

    // Milliseconds, rounded; -1 when not known yet.
    double positionMs() const;
    double durationMs() const;
    // A sound that will not play (none to play, stopped before it began).
    void drop();
};

using SoundProgressPtr = std::shared_ptr<SoundProgress>;
