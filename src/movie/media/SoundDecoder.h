#pragma once

#include "movie/media/LibavDecoder.h"
#include "movie/media/PcmBuffer.h"
#include "movie/media/SoundFormat.h"

#include <QByteArrayView>

#include <memory>

// Turns a sound's coded data into samples, with libavcodec for every compressed codec. The
// decoder keeps its state between calls, so a stream's blocks decode as one continuous sound;
// reset() starts afresh (after a jump).
class SoundDecoder
{
public:
    // At most this many frames come out of one sound, whatever its header says (ten minutes
    // at 44.1 kHz).
    static constexpr qint64 maxFrames = 44100LL * 60 * 10;

    explicit SoundDecoder(const SoundFormat &format);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder &) = delete;
    SoundDecoder &operator=(const SoundDecoder &) = delete;

    // Appends what `data` decodes to at the end of `out` (whose rate and channels the first
    // decoded samples set), never past `frameLimit` frames in all. Data that does not decode
    // is skipped; false when nothing of it decoded.
    bool decode(QByteArrayView data, PcmBuffer *out, qint64 frameLimit = maxFrames);
    void reset();

    // MPEG audio frames in `data`: where each starts and how long it is; garbage between frames
    // is skipped and a cut last frame left out.
    struct Mp3Frame
    {
        qsizetype offset = 0;
        qsizetype length = 0;
        int rate = 0; // as its header gives them
        int channels = 0;
    };
    static QVector<Mp3Frame> splitMp3(QByteArrayView data);
    // The first whole frame at or after `from`; with length 0 when there is none, at where
    // one may still come (a cut frame's start, or the last bytes that could start one).
    static Mp3Frame nextMp3Frame(QByteArrayView data, qsizetype from);
    // The same, but only a frame that another follows at once (or that ends the data): where
    // the sound starts in a file that may carry junk that looks like a frame.
    static Mp3Frame firstMp3Frame(QByteArrayView data, qsizetype from);

private:
    bool decodePcm(QByteArrayView data, PcmBuffer *out, qint64 frameLimit) const;
    bool decodePacket(QByteArrayView packet, PcmBuffer *out, qint64 frameLimit);
    bool openCodec();

    SoundFormat m_format;
    std::unique_ptr<LibavDecoder> m_codec;
    bool m_codecFailed = false;
};

// A whole DefineSound decoded; an MP3 sound drops its seek samples. Empty when nothing decodes.
PcmBuffer decodeDefinedSound(const SoundDefinition &sound);
