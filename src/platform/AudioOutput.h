#pragma once

#include <QtGlobal>

// What an audio output pulls its sound from: 16-bit signed stereo frames (left, right) at
// 44.1 kHz. Outputs may call it from any thread.
class AudioSource
{
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;

    virtual ~AudioSource() = default;
    // Fills `frames` frames (2 × frames samples) of `out`, with silence where there is none.
    virtual void readFrames(qint16 *out, int frames) = 0;
};

// One open output on the sound device, taking sound from its source while it is active.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;
    virtual void setActive(bool active) = 0;
    virtual bool isActive() const = 0;
};
