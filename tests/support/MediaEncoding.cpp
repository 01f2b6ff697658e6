/*
 * Makes compressed sound and video for tests with libavcodec, and plain tones with a loudness
 * measure to check sound by. Both encoders work alike: open the codec by name, fill one frame at a
 * time, send it and drain the packets that are ready, then flush. The result is a list of bare
 * packets without a container, and it is empty if the encoder is missing or will not open.
 */
#include "MediaEncoding.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace MediaEncoding {

namespace {

// An encoder may give no packet or several for one frame, so this reads until it reports that it
// needs more input or has ended. The bytes are copied because the unref lets go of the packet's
// buffer.
void drain(AVCodecContext *context, AVPacket *packet, QVector<QByteArray> *out)
{
    while (avcodec_receive_packet(context, packet) == 0) {
        out->append(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size));
        av_packet_unref(packet);
    }
}

// Planar formats keep one plane per channel, packed ones interleave them in plane 0: sample 3 of
// channel 1 in stereo is at 3 in its own plane, or at 3 * 2 + 1 = 7. Values are scaled to the
// format's full range, so 16384 becomes 0.5 as a float.
void setSample(AVFrame *frame, int channel, int index, int channels, qint16 value)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    uint8_t *data = frame->extended_data[planar ? channel : 0];
    const int at = planar ? index : index * channels + channel;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_S16:
        reinterpret_cast<qint16 *>(data)[at] = value;
        break;
    case AV_SAMPLE_FMT_S32:
        reinterpret_cast<qint32 *>(data)[at] = qint32(value) << 16;
        break;
    case AV_SAMPLE_FMT_FLT:
        reinterpret_cast<float *>(data)[at] = value / 32768.0f;
        break;
    default:
        break;
    }
}

} // namespace

QVector<QByteArray> encodeAudio(const char *encoder, const QVector<qint16> &samples, int rate,
                                int channels)
{
    QVector<QByteArray> packets;
    const AVCodec *codec = avcodec_find_encoder_by_name(encoder);
    if (!codec)
        return packets;
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->sample_rate = rate;
    av_channel_layout_default(&context->ch_layout, channels);
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    context->bit_rate = 64000;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return packets;
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const int total = samples.size() / channels;
    // A frame_size of 0 means the codec takes any number of samples, so the chunk length is free.
    const int step = context->frame_size > 0 ? context->frame_size : 1024;
    for (int at = 0; at < total; at += step) {
        frame->nb_samples = std::min(step, total - at);
        // For 2500 samples and a frame_size of 1152, the last chunk starts at 2304 and has 196
        // left; a codec that refuses short frames gets 1152, and the loop below writes zeros past
        // the end.
        if (context->frame_size > 0 && frame->nb_samples < context->frame_size &&
            !(codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
            frame->nb_samples = context->frame_size; // padded with silence
        frame->format = context->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        // The buffer is sized from the format, sample count and layout, so these must be set
        // first.
        av_frame_get_buffer(frame, 0);
        for (int i = 0; i < frame->nb_samples; ++i) {
            for (int c = 0; c < channels; ++c) {
                const int source = at + i;
                setSample(frame, c, i, channels,
                          source < total ? samples[source * channels + c] : 0);
            }
        }
        avcodec_send_frame(context, frame);
        av_frame_unref(frame);
        drain(context, packet, &packets);
    }
    // A null frame tells the encoder that the input is over, which makes it give out the packets
    // it still holds.
    avcodec_send_frame(context, nullptr);
    drain(context, packet, &packets);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return packets;
}

// The first image sets the picture size and the others are read to that size, so they must not be
// smaller. keyInterval must not be 0, as frame numbers are divided by it.
QVector<QByteArray> encodeVideo(const char *encoder, const QVector<QImage> &images, int keyInterval)
{
    QVector<QByteArray> packets;
    const AVCodec *codec = avcodec_find_encoder_by_name(encoder);
    if (!codec || images.isEmpty())
        return packets;
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->width = images.first().width();
    context->height = images.first().height();
    context->time_base = AVRational {1, 12};
    context->framerate = AVRational {12, 1};
    context->gop_size = keyInterval;
    // Without B-frames the packets come out in the order of the images.
    context->max_b_frames = 0;
    context->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    context->bit_rate = 2000000;
    // Key frames only where asked for, even where the picture changes completely.
    av_opt_set(context->priv_data, "sc_threshold", "1000000000", 0);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return packets;
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    for (int n = 0; n < images.size(); ++n) {
        const QImage image = images[n].convertToFormat(QImage::Format_RGB888);
        frame->format = context->pix_fmt;
        frame->width = context->width;
        frame->height = context->height;
        av_frame_get_buffer(frame, 0);
        for (int y = 0; y < context->height; ++y) {
            for (int x = 0; x < context->width; ++x) {
                const uchar *rgb = image.constScanLine(y) + 3 * x;
                if (context->pix_fmt == AV_PIX_FMT_BGR24) {
                    uchar *out = frame->data[0] + y * frame->linesize[0] + 3 * x;
                    out[0] = rgb[2];
                    out[1] = rgb[1];
                    out[2] = rgb[0];
                    continue;
                }
                // BT.601, studio range, as H.263 expects.
                const double r = rgb[0], g = rgb[1], b = rgb[2];
                frame->data[0][y * frame->linesize[0] + x] =
                    uint8_t(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
                // Colour is stored once per 2 x 2 block, taken from its top left pixel and not
                // averaged. Pure red (255, 0, 0) gives 82 in plane 0, 90 in plane 1 and 240 in
                // plane 2.
                if (x % 2 == 0 && y % 2 == 0) {
                    frame->data[1][y / 2 * frame->linesize[1] + x / 2] =
                        uint8_t(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
                    frame->data[2][y / 2 * frame->linesize[2] + x / 2] =
                        uint8_t(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
                }
            }
        }
        // Counted in units of time_base, so each image lasts a twelfth of a second.
        frame->pts = n;
        // With a keyInterval of 5, images 0, 5 and 10 are forced to be key frames. The unref after
        // sending resets the type, so it does not carry over to the next image.
        if (n % keyInterval == 0)
            frame->pict_type = AV_PICTURE_TYPE_I;
        avcodec_send_frame(context, frame);
        av_frame_unref(frame);
        drain(context, packet, &packets);
    }
    avcodec_send_frame(context, nullptr);
    drain(context, packet, &packets);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return packets;
}

// The same sine goes to each channel. At a rate of 44100, 441 hertz repeats every 100 frames and
// peaks at frame 25; amplitude must stay within 32767 to fit a sample.
QVector<qint16> tone(int frames, int channels, int rate, double hertz, int amplitude)
{
    QVector<qint16> samples(frames * channels);
    for (int i = 0; i < frames; ++i) {
        const auto value =
            static_cast<qint16>(std::lround(amplitude * std::sin(2 * M_PI * hertz * i / rate)));
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = value;
    }
    return samples;
}

// Measures one channel of interleaved samples. Whole periods of a sine give its amplitude divided
// by the square root of 2, about 7071 for 10000; no frames give 0.
double rms(const QVector<qint16> &samples, int channels, int channel)
{
    double sum = 0;
    const qsizetype frames = samples.size() / channels;
    for (qsizetype i = 0; i < frames; ++i) {
        const double v = samples[i * channels + channel];
        sum += v * v;
    }
    return frames > 0 ? std::sqrt(sum / frames) : 0;
}

} // namespace MediaEncoding
