#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

// Test media made with libavcodec's own encoders, as an authoring tool would have coded it.
namespace MediaEncoding {

// Each packet the encoder gives for `samples` (interleaved 16-bit), flushed at the end; empty
// when the encoder is missing.
QVector<QByteArray> encodeAudio(const char *encoder, const QVector<qint16> &samples, int rate,
                                int channels);

// One coded picture per image, each image the same size; every `keyInterval`-th a key frame.
QVector<QByteArray> encodeVideo(const char *encoder, const QVector<QImage> &images,
                                int keyInterval);

// A sine tone: `frames` frames of `channels` channels at `rate`, peak `amplitude`.
QVector<qint16> tone(int frames, int channels, int rate, double hertz, int amplitude);

// Root mean square of the samples of one channel (0 or 1) of an interleaved buffer.
double rms(const QVector<qint16> &samples, int channels, int channel = 0);

} // namespace MediaEncoding
