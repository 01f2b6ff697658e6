#include "movie/media/LoadedSound.h"

namespace {

// What the decoder is told before it sees a frame: the shape of the first one.
SoundFormat mp3Format(const SoundDecoder::Mp3Frame &first = {})
{
    SoundFormat format;
    format.codec = SoundFormat::Mp3;
    format.rateCode = first.rate == 11025 ? 1 : first.rate == 22050 ? 2 : 3;
    format.stereo = first.channels != 1;
    return format;
}

// Bytes kept at most without a frame in them: garbage is dropped rather than hoarded.
constexpr qsizetype maxGarbage = 64 * 1024;

} // namespace

qint64 Mp3Stream::id3Length(QByteArrayView head)
{
    if (head.size() < 10 || !head.startsWith("ID3"))
        return 0;
    const auto *b = reinterpret_cast<const uchar *>(head.data());
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (b[i] & 0x7f); // "syncsafe": seven bits a byte
    const bool footer = b[5] & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

Mp3Stream::Mp3Stream() = default;
Mp3Stream::~Mp3Stream() = default;

void Mp3Stream::append(QByteArrayView bytes)
{
    if (m_at > maxGarbage || (m_at > 0 && m_at == m_data.size())) {
        m_data.remove(0, m_at);
        m_at = 0;
    }
    m_data.append(bytes);
    if (m_skip < 0 && m_data.size() >= 10)
        m_skip = id3Length(m_data);
    if (m_skip > 0) {
        const qint64 skipped = std::min<qint64>(m_skip, m_data.size() - m_at);
        m_at += skipped;
        m_skip -= skipped;
        m_consumed += skipped;
    }
}

SoundDecoder::Mp3Frame Mp3Stream::nextFrame() const
{
    if (m_skip != 0)
        return {m_at, 0, 0, 0}; // the head is not in yet, or the tag goes on
    return m_decoder ? SoundDecoder::nextMp3Frame(m_data, m_at)
                     : SoundDecoder::firstMp3Frame(m_data, m_at);
}

bool Mp3Stream::hasWholeFrame() const
{
    return nextFrame().length > 0;
}

void Mp3Stream::decode(PcmBuffer *out, qint64 frames)
{
    while (out->frames() < frames) {
        const SoundDecoder::Mp3Frame frame = nextFrame();
        m_consumed += frame.offset - m_at;
        m_at = frame.offset;
        if (frame.length == 0)
            break;
        if (!m_decoder)
            m_decoder = std::make_unique<SoundDecoder>(mp3Format(frame));
        m_decoder->decode(QByteArrayView(m_data).sliced(frame.offset, frame.length), out,
                          SoundDecoder::maxFrames);
        m_at += frame.length;
        m_consumed += frame.length;
    }
    // Garbage with no frame in it is not hoarded.
    if (m_data.size() - m_at > maxGarbage && !hasWholeFrame()) {
        m_consumed += m_data.size() - m_at;
        m_at = m_data.size();
    }
}

PcmBuffer decodeMp3File(QByteArrayView bytes, qint64 frameLimit)
{
    PcmBuffer pcm;
    const qint64 tag = Mp3Stream::id3Length(bytes);
    if (tag >= bytes.size())
        return pcm;
    const SoundDecoder::Mp3Frame first = SoundDecoder::firstMp3Frame(bytes, tag);
    if (first.length == 0)
        return pcm;
    SoundDecoder decoder(mp3Format(first));
    decoder.decode(bytes.sliced(first.offset), &pcm, frameLimit);
    return pcm;
}
