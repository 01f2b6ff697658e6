/*
 * Wraps one libavcodec decoder that reuses a single packet and frame: after open, callers pass
 * compressed data to send, then call receive until it returns null.
 */
#include "movie/media/LibavDecoder.h"

#include <algorithm>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

std::unique_ptr<LibavDecoder>
LibavDecoder::open(int codecId, const std::function<void(AVCodecContext *)> &configure)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    const AVCodec *codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    if (!codec)
        return nullptr;
    std::unique_ptr<LibavDecoder> decoder(new LibavDecoder);
    decoder->m_context = avcodec_alloc_context3(codec);
    decoder->m_packet = av_packet_alloc();
    decoder->m_frame = av_frame_alloc();
    if (!decoder->m_context || !decoder->m_packet || !decoder->m_frame)
        return nullptr;
    // Must run before avcodec_open2, which reads fields such as extradata while initialising.
    configure(decoder->m_context);
    if (avcodec_open2(decoder->m_context, codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

LibavDecoder::~LibavDecoder()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_context);
}

bool LibavDecoder::send(QByteArrayView packet)
{
    // An empty packet would start libavcodec draining, so it is refused; av_new_packet adds the
    // padding that decoders may read past the end.
    if (packet.isEmpty() || av_new_packet(m_packet, static_cast<int>(packet.size())) < 0)
        return false;
    std::copy(packet.begin(), packet.end(), reinterpret_cast<char *>(m_packet->data));
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    return sent >= 0;
}

// The frame is valid only until the next call; null covers needing more input, end of stream and
// errors alike.
const AVFrame *LibavDecoder::receive()
{
    av_frame_unref(m_frame);
    return avcodec_receive_frame(m_context, m_frame) == 0 ? m_frame : nullptr;
}
