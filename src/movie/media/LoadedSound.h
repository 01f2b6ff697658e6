#pragma once

#include "movie/media/PcmBuffer.h"
#include "movie/media/SoundChannel.h"
#include "movie/media/SoundDecoder.h"

#include <QByteArray>

#include <memory>

// A sound a script loads from an MP3 file (Sound.loadSound) as its bytes arrive. An event
// sound is decoded once it is all in and plays when started; a streamed one plays as it
// arrives, decoded a little ahead of what is heard (MovieSound does that).
struct LoadedSound
{
    bool streaming = false;
    qint64 bytesLoaded = 0;
    qint64 bytesTotal = -1; // -1 until known
    bool complete = false; // every byte is in (or the load failed)
    std::shared_ptr<const PcmBuffer> pcm; // an event sound, once it is in and decoded
    SoundChain chain; // a streamed one's channels
    SoundProgressPtr progress; // a streamed one's
};

using LoadedSoundPtr = std::shared_ptr<LoadedSound>;

// An MP3 file decoded as its bytes arrive: an ID3v2 tag at its start is skipped, whole frames
// are decoded as they are asked for, and a frame cut by the end of what arrived waits for the
// rest. Bytes decoded are let go.
class Mp3Stream
{
public:
    Mp3Stream();
    ~Mp3Stream();
    void append(QByteArrayView bytes);
    // Decodes whole frames onto `out` until it holds `frames` frames or none is left whole.
    void decode(PcmBuffer *out, qint64 frames);
    bool hasWholeFrame() const;
    // Compressed bytes taken so far, and those waiting.
    qint64 consumed() const { return m_consumed; }
    qint64 waiting() const { return m_data.size() - m_at; }

    // The ID3v2 tag's whole length when `head` starts with one (0 when it does not).
    static qint64 id3Length(QByteArrayView head);

private:
    SoundDecoder::Mp3Frame nextFrame() const;

    QByteArray m_data;
    qsizetype m_at = 0;
    qint64 m_skip = -1; // ID3 bytes still to skip; -1 before the head was seen
    qint64 m_consumed = 0;
    std::unique_ptr<SoundDecoder> m_decoder; // once the first frame tells its shape
};

// A whole MP3 file decoded (an event sound); empty when nothing decodes.
PcmBuffer decodeMp3File(QByteArrayView bytes, qint64 frameLimit = SoundDecoder::maxFrames);
