/*
 * Decodes SWF sound data of the supported codecs into 16-bit interleaved PcmBuffers. PCM is
 * converted directly; the rest is cut into packets and passed through a libavcodec decoder that is
 * opened on the first packet and keeps its state between calls until reset. The first samples to
 * arrive fix a buffer's rate and channels, and later output of another shape is left out. The MP3
 * frame finders are stateless, so streaming callers can use them to see whether a whole frame has
 * arrived.
 */
#include "movie/media/SoundDecoder.h"

#include "movie/SwfStream.h"
#include "movie/media/LibavDecoder.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace {

// The three Nellymoser codes share one decoder; they differ in the rate and channels that
// openCodec sets on the context.
AVCodecID codecIdOf(int codec)
{
    switch (codec) {
    case SoundFormat::Adpcm:
        return AV_CODEC_ID_ADPCM_SWF;
    case SoundFormat::Mp3:
        return AV_CODEC_ID_MP3;
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser:
        return AV_CODEC_ID_NELLYMOSER;
    case SoundFormat::Speex:
        return AV_CODEC_ID_SPEEX;
    default:
        return AV_CODEC_ID_NONE;
    }
}

qint16 toSample(float value)
{
    // Clamped before narrowing, since decoded floats can go beyond 1: 1.5 becomes 32767 instead of
    // wrapping round.
    return static_cast<qint16>(std::clamp(std::lround(value * 32767.0f), -32768L, 32767L));
}

qint16 sampleAt(const AVFrame *frame, int channel, int index, int channels)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int plane = planar ? channel : 0;
    // Planar formats hold one plane per channel, packed ones interleave: in packed stereo, index 3
    // of channel 1 is at 7.
    const int at = planar ? index : index * channels + channel;
    const uint8_t *data = frame->extended_data[plane];
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        // Unsigned with its middle at 128: 128 gives 0, 0 gives -32768 and 255 gives 32512.
        return static_cast<qint16>((data[at] - 128) << 8);
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const qint16 *>(data)[at];
    case AV_SAMPLE_FMT_S32:
        return static_cast<qint16>(reinterpret_cast<const qint32 *>(data)[at] >> 16);
    case AV_SAMPLE_FMT_FLT:
        return toSample(reinterpret_cast<const float *>(data)[at]);
    case AV_SAMPLE_FMT_DBL:
        return toSample(static_cast<float>(reinterpret_cast<const double *>(data)[at]));
    default:
        return 0;
    }
}

// Frames of `buffer` so far, once its shape is fixed by the first samples to arrive.
bool takeShape(PcmBuffer *out, int rate, int channels)
{
    if (out->samples.isEmpty()) {
        out->rate = rate;
        out->channels = channels;
        return true;
    }
    // A stream that changes shape midway is cut there rather than played garbled.
    return out->rate == rate && out->channels == channels;
}

// Nellymoser is decoded in packets of this many 64-byte blocks.
constexpr int nellymoserBlocksPerPacket = 16;

} // namespace

SoundDecoder::SoundDecoder(const SoundFormat &format)
    : m_format(format)
{ }

SoundDecoder::~SoundDecoder() = default;

// The codec is reopened by the next packet, with nothing carried over; a failed open gets another
// try.
void SoundDecoder::reset()
{
    m_codec.reset();
    m_codecFailed = false;
}

bool SoundDecoder::openCodec()
{
    if (m_codec)
        return true;
    // A failure is remembered, so a sound of many packets does not retry the open for each one.
    if (m_codecFailed)
        return false;
    m_codec = LibavDecoder::open(codecIdOf(m_format.codec), [this](AVCodecContext *context) {
        context->sample_rate = m_format.sampleRate();
        av_channel_layout_default(&context->ch_layout, m_format.channels());
    });
    m_codecFailed = !m_codec;
    return m_codec != nullptr;
}

// Appends to `out` and tells whether anything was added. `frameLimit` bounds the buffer's total,
// not what this call adds, so a buffer already that long gives false.
bool SoundDecoder::decode(QByteArrayView data, PcmBuffer *out, qint64 frameLimit)
{
    frameLimit = std::min(frameLimit, maxFrames);
    if (data.isEmpty() || out->frames() >= frameLimit)
        return false;
    switch (m_format.codec) {
    case SoundFormat::PcmNativeEndian:
    case SoundFormat::PcmLittleEndian:
        return decodePcm(data, out, frameLimit);
    case SoundFormat::Mp3: {
        bool any = false;
        for (const Mp3Frame &frame : splitMp3(data)) {
            any |= decodePacket(data.sliced(frame.offset, frame.length), out, frameLimit);
            if (out->frames() >= frameLimit)
                break;
        }
        return any;
    }
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser: {
        bool any = false;
        const qsizetype packetSize = 64 * nellymoserBlocksPerPacket;
        // A partial block at the end is left out: 1000 bytes give 960. The last packet may be
        // shorter than the others: 1600 bytes go as 1024 and 576.
        const qsizetype whole = data.size() / 64 * 64;
        for (qsizetype at = 0; at < whole && out->frames() < frameLimit; at += packetSize)
            any |= decodePacket(data.sliced(at, std::min(packetSize, whole - at)), out, frameLimit);
        return any;
    }
    default:
        if (!m_format.isKnownCodec())
            return false;
        return decodePacket(data, out, frameLimit);
    }
}

bool SoundDecoder::decodePcm(QByteArrayView data, PcmBuffer *out, qint64 frameLimit) const
{
    const int channels = m_format.channels();
    if (!takeShape(out, m_format.sampleRate(), channels))
        return false;
    const int bytesPerSample = m_format.sixteenBit ? 2 : 1;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo hold 2, and the last 2 bytes are
    // ignored.
    const qint64 available = data.size() / (bytesPerSample * channels);
    const qint64 frames = std::min(available, frameLimit - out->frames());
    if (frames <= 0)
        return false;
    const qsizetype first = out->samples.size();
    out->samples.resize(first + frames * channels);
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    for (qint64 i = 0; i < frames * channels; ++i) {
        out->samples[first + i] = m_format.sixteenBit
            ? qFromLittleEndian<qint16>(bytes + 2 * i)
            : static_cast<qint16>((bytes[i] - 128) << 8); // 8-bit samples are unsigned
    }
    return true;
}

// One packet may yield several frames or none, so the codec is drained after each send. Samples
// are copied out at once, because a frame is valid only until the next receive.
bool SoundDecoder::decodePacket(QByteArrayView packet, PcmBuffer *out, qint64 frameLimit)
{
    if (!openCodec() || !m_codec->send(packet))
        return false;
    bool any = false;
    while (const AVFrame *frame = m_codec->receive()) {
        const int channels = frame->ch_layout.nb_channels;
        if (channels < 1 || channels > 2 || frame->sample_rate <= 0 ||
            !takeShape(out, frame->sample_rate, channels))
            continue;
        const qint64 frames = std::min<qint64>(frame->nb_samples, frameLimit - out->frames());
        // Goes on rather than leaving the loop, so that no frame of this packet stays in the codec
        // for the next one.
        if (frames <= 0)
            continue;
        const qsizetype first = out->samples.size();
        out->samples.resize(first + frames * channels);
        for (qint64 i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c)
                out->samples[first + i * channels + c] =
                    sampleAt(frame, c, static_cast<int>(i), channels);
        }
        any = true;
    }
    return any;
}

// Finds the next whole Layer III frame at or after `from`. A length of 0 means there is none yet,
// and the offset then tells from where the bytes must be kept until more arrive.
SoundDecoder::Mp3Frame SoundDecoder::nextMp3Frame(QByteArrayView data, qsizetype from)
{
    static constexpr int bitratesV1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                           112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int bitratesV2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                           64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr int ratesV1[3] = {44100, 48000, 32000};
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    qsizetype at = std::max<qsizetype>(from, 0);
    while (at + 4 <= data.size()) {
        if (bytes[at] != 0xff || (bytes[at + 1] & 0xe0) != 0xe0) {
            ++at; // resync on the next sync word
            continue;
        }
        const int version = (bytes[at + 1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        const int layer = (bytes[at + 1] >> 1) & 3; // 1 Layer III
        const int bitrateIndex = bytes[at + 2] >> 4;
        const int rateIndex = (bytes[at + 2] >> 2) & 3;
        const int padding = (bytes[at + 2] >> 1) & 1;
        if (version == 1 || layer != 1 || rateIndex == 3 || bitrateIndex == 0 ||
            bitrateIndex == 15) {
            // Moves on by one byte, since a real header may begin inside the bytes just rejected.
            ++at;
            continue;
        }
        const bool mpeg1 = version == 3;
        // The lower versions halve and quarter the MPEG-1 rates: 44100 becomes 22050, then 11025.
        const int rate = ratesV1[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
        const int bitrate = (mpeg1 ? bitratesV1 : bitratesV2)[bitrateIndex] * 1000;
        // Whole length with the header, rounded down: 128 kbit/s at 44100 gives 417 bytes, or 418
        // with padding.
        const qsizetype length = (mpeg1 ? 144 : 72) * bitrate / rate + padding;
        if (at + length > data.size())
            return {at, 0, 0, 0}; // a cut frame
        const int channels = (bytes[at + 3] >> 6) == 3 ? 1 : 2;
        return {at, length, rate, channels};
    }
    // The last three bytes may be the start of a header whose rest is still to come: with 100
    // bytes searched from 0, the offset is 97. It does not go back before `from`.
    return {std::max(std::max<qsizetype>(from, 0), data.size() - 3), 0, 0, 0};
}

// Garbage can look like a header, so a candidate counts when another whole frame starts right at
// its end, or when the data ends there or fewer than four bytes later.
SoundDecoder::Mp3Frame SoundDecoder::firstMp3Frame(QByteArrayView data, qsizetype from)
{
    Mp3Frame frame = nextMp3Frame(data, from);
    while (frame.length > 0) {
        const qsizetype end = frame.offset + frame.length;
        const Mp3Frame next = nextMp3Frame(data, end);
        if (end == data.size() ||
            (next.offset == end && (next.length > 0 || end + 4 > data.size())))
            return frame;
        // Resumes just after the candidate's first byte, not at its end: if it was a false one,
        // its length means nothing.
        frame = nextMp3Frame(data, frame.offset + 1);
    }
    return frame;
}

// Bytes between frames are skipped, and a frame cut by the end of the data is not listed.
QVector<SoundDecoder::Mp3Frame> SoundDecoder::splitMp3(QByteArrayView data)
{
    QVector<Mp3Frame> frames;
    for (Mp3Frame frame = nextMp3Frame(data, 0); frame.length > 0;
         frame = nextMp3Frame(data, frame.offset + frame.length))
        frames.append(frame);
    return frames;
}

PcmBuffer decodeDefinedSound(const SoundDefinition &sound)
{
    PcmBuffer pcm;
    SoundDecoder decoder(sound.format);
    QByteArrayView data = sound.data;
    int seekSamples = 0;
    if (sound.format.codec == SoundFormat::Mp3) {
        SwfStream in(data);
        seekSamples = in.readS16();
        if (!in.ok())
            return {};
        // MP3 sound data begins with the 16-bit seek count; the frames follow it.
        data = data.sliced(2);
    }
    // The header's count bounds the sound, but a hostile count cannot make it larger.
    const qint64 limit = sound.sampleCount > 0
        ? std::min<qint64>(sound.sampleCount + std::max(seekSamples, 0), SoundDecoder::maxFrames)
        : SoundDecoder::maxFrames;
    // The limit includes the samples dropped below: a count of 44100 with a seek of 1105 decodes
    // up to 45205 frames and keeps 44100.
    decoder.decode(data, &pcm, limit);
    // A sound no longer than its seek count is kept whole rather than emptied.
    if (seekSamples > 0 && pcm.frames() > seekSamples)
        pcm.samples.remove(0, qsizetype(seekSamples) * pcm.channels);
    return pcm;
}
