#pragma once

#include <QByteArrayView>
#include <QVector>

#include <optional>

class SwfStream;

// How a sound's samples are coded: the four fields every sound record starts with.
struct SoundFormat
{
    enum Codec : int {
        PcmNativeEndian = 0,
        Adpcm = 1,
        Mp3 = 2,
        PcmLittleEndian = 3,
        Nellymoser16k = 4,
        Nellymoser8k = 5,
        Nellymoser = 6,
        Speex = 11,
    };

    int codec = PcmLittleEndian;
    int rateCode = 3; // 0 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz
    bool sixteenBit = true;
    bool stereo = false;

    // The rate the samples are coded at, for the codecs that do not say it themselves.
    int sampleRate() const;
    int channels() const;
    bool isKnownCodec() const;

    // The byte's bits, high to low: codec (4), rate (2), size (1), type (1).
    static SoundFormat fromByte(quint8 bits);
};

// DefineSound.
struct SoundDefinition
{
    quint16 id = 0;
    SoundFormat format;
    quint32 sampleCount = 0; // per channel
    QByteArrayView data; // MP3: starts with the seek samples

    static bool parse(QByteArrayView payload, SoundDefinition *sound);
};

// SOUNDINFO of StartSound and of button sounds.
struct SoundInfo
{
    struct EnvelopePoint
    {
        quint32 position44 = 0; // in 44.1 kHz samples from the start of playback
        quint16 left = 32768;
        quint16 right = 32768;
        bool operator==(const EnvelopePoint &) const = default;
    };

    bool syncStop = false;
    bool syncNoMultiple = false;
    std::optional<quint32> inPoint;
    std::optional<quint32> outPoint;
    int loops = 1;
    QVector<EnvelopePoint> envelope;

    static SoundInfo read(SwfStream &in);
    bool operator==(const SoundInfo &) const = default;
};

// SoundStreamHead and SoundStreamHead2: the stream of one timeline.
struct SoundStreamHead
{
    SoundFormat format;
    quint16 samplesPerFrame = 0;
    qint16 latencySeek = 0;

    static bool parse(QByteArrayView payload, SoundStreamHead *head);
};
