#pragma once

#include <QVector>

// Decoded sound: interleaved 16-bit samples at its own rate.
struct PcmBuffer
{
    QVector<qint16> samples;
    int rate = 44100;
    int channels = 1;

    qint64 frames() const { return channels > 0 ? samples.size() / channels : 0; }
    // Left and right of one frame (a mono sound gives the same twice).
    qint16 left(qint64 frame) const { return samples[frame * channels]; }
    qint16 right(qint64 frame) const { return samples[frame * channels + channels - 1]; }
};
