/*
 * Decodes the numbered pictures of a video stream with libavcodec and hands them out as QImages.
 * Coded pictures build on earlier ones, so picture() either goes on from the last one decoded or
 * returns to a key frame with a fresh decoder and works forward. decodeAhead() decodes the
 * following picture on a pool thread and parks it, and takeAhead() makes it current when picture()
 * next needs to move. The decoder, the current picture and the parked one are shared under one
 * mutex, which decode() and takeAhead() expect to be held.
 */
#include "movie/media/VideoStream.h"

#include "movie/SwfStream.h"
#include "movie/media/LibavDecoder.h"

#include <QThreadPool>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

namespace {

AVCodecID codecIdOf(int codec)
{
    switch (codec) {
    case VideoStreamDefinition::SorensonH263:
        return AV_CODEC_ID_FLV1;
    case VideoStreamDefinition::ScreenVideo:
        return AV_CODEC_ID_FLASHSV;
    case VideoStreamDefinition::Vp6:
        return AV_CODEC_ID_VP6F;
    case VideoStreamDefinition::Vp6Alpha:
        return AV_CODEC_ID_VP6A;
    case VideoStreamDefinition::ScreenVideo2:
        return AV_CODEC_ID_FLASHSV2;
    default:
        return AV_CODEC_ID_NONE;
    }
}

uchar clampByte(int value)
{
    return static_cast<uchar>(std::clamp(value, 0, 255));
}

// BT.601 studio range, the pictures' own.
QRgb fromYuv(int y, int u, int v)
{
    // Fixed-point factors scaled by 256; adding 128 rounds before the shift. Luma 16 gives 0 and,
    // with neutral chroma of 128, luma 235 gives (298 * 219 + 128) >> 8 = 255. Values outside that
    // range overshoot, hence the clamping.
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    return qRgb(clampByte((c + 409 * e + 128) >> 8), clampByte((c - 100 * d - 208 * e + 128) >> 8),
                clampByte((c + 516 * d + 128) >> 8));
}

// libavcodec's picture as a QImage, without any other library's scaler.
QImage toImage(const AVFrame *frame)
{
    const int width = frame->width;
    const int height = frame->height;
    switch (frame->format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVA420P: {
        const bool alpha = frame->format == AV_PIX_FMT_YUVA420P;
        QImage image(width, height,
                     alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            // Rows are found through linesize, which may be larger than the visible width. The
            // chroma planes have half the size both ways, so columns 6 and 7 share chroma sample
            // 3.
            const uint8_t *luma = frame->data[0] + y * frame->linesize[0];
            const uint8_t *cb = frame->data[1] + (y / 2) * frame->linesize[1];
            const uint8_t *cr = frame->data[2] + (y / 2) * frame->linesize[2];
            const uint8_t *a = alpha ? frame->data[3] + y * frame->linesize[3] : nullptr;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb rgb = fromYuv(luma[x], cb[x / 2], cr[x / 2]);
                out[x] = a ? qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), a[x])) : rgb;
            }
        }
        return image;
    }
    case AV_PIX_FMT_BGR24:
    case AV_PIX_FMT_RGB24: {
        const bool bgr = frame->format == AV_PIX_FMT_BGR24;
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const uint8_t *in = frame->data[0] + y * frame->linesize[0];
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = bgr ? qRgb(in[2], in[1], in[0]) : qRgb(in[0], in[1], in[2]);
        }
        return image;
    }
    default:
        // Any other pixel format gives a null image, which decode() passes over.
        return {};
    }
}

} // namespace

bool VideoStreamDefinition::parse(QByteArrayView payload, VideoStreamDefinition *stream)
{
    SwfStream in(payload);
    stream->id = in.readU16();
    stream->frameCount = in.readU16();
    const int width = in.readU16();
    const int height = in.readU16();
    const quint8 flags = in.readU8();
    stream->codec = in.readU8();
    if (!in.ok())
        return false;
    stream->size = QSize(width, height);
    stream->smoothing = flags & 1;
    // Three bits above the smoothing bit: flags of 0x03 mean smoothing on and deblocking 1.
    stream->deblocking = (flags >> 1) & 7;
    return true;
}

// The map holds views, so the coded bytes must stay alive as long as the decoder.
VideoDecoder::VideoDecoder(const VideoStreamDefinition &stream, QMap<int, QByteArrayView> frames)
    : m_stream(stream)
    , m_frames(std::move(frames))
{ }

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::isKeyFrame(int codec, QByteArrayView payload)
{
    SwfStream in(payload);
    switch (codec) {
    case VideoStreamDefinition::SorensonH263: {
        if (in.readUB(17) != 1)
            return false;
        in.readUB(5); // version
        in.readUB(8); // temporal reference
        // Size code 0 is followed by two 8-bit dimensions and code 1 by two 16-bit ones; the other
        // codes add no bits. They must be passed over to reach the picture type, where 0 is a
        // picture coded without reference to others.
        const int size = static_cast<int>(in.readUB(3));
        if (size == 0)
            in.readUB(16);
        else if (size == 1)
            in.readUB(32);
        return in.ok() && in.readUB(2) == 0;
    }
    case VideoStreamDefinition::ScreenVideo: {
        // A key frame carries every block.
        const int blockWidth = (static_cast<int>(in.readUB(4)) + 1) * 16;
        const int width = static_cast<int>(in.readUB(12));
        const int blockHeight = (static_cast<int>(in.readUB(4)) + 1) * 16;
        const int height = static_cast<int>(in.readUB(12));
        if (!in.ok() || width == 0 || height == 0)
            return false;
        // Rounded up, since blocks cut by the right and bottom edges count too: a width of 100
        // with 32-pixel blocks makes 4 columns.
        const int blocks =
            ((width + blockWidth - 1) / blockWidth) * ((height + blockHeight - 1) / blockHeight);
        for (int i = 0; i < blocks; ++i) {
            in.align();
            const int size = static_cast<int>(in.readUB(16));
            // A block of size 0 is unchanged from the picture before, so this picture cannot stand
            // alone.
            if (!in.ok() || size == 0)
                return false;
            in.skip(size);
        }
        return in.ok();
    }
    case VideoStreamDefinition::Vp6:
        return !payload.isEmpty() && (payload[0] & 0x80) == 0;
    case VideoStreamDefinition::Vp6Alpha:
        // Three bytes giving the offset of the alpha data come first, so the flag sits in the
        // fourth byte.
        return payload.size() > 3 && (payload[3] & 0x80) == 0;
    default:
        return false; // decoded forward from the first picture
    }
}

bool VideoDecoder::openCodec()
{
    if (!m_codec) {
        m_codec = LibavDecoder::open(codecIdOf(m_stream.codec), [this](AVCodecContext *context) {
            context->width = std::min(m_stream.size.width(), maxSide);
            context->height = std::min(m_stream.size.height(), maxSide);
            // The size set above is only what the stream declares; this limit makes libavcodec
            // refuse coded pictures with more pixels.
            context->max_pixels = qint64(maxSide) * maxSide;
            // The stream's deblocking setting: 1 turns the decoders' own filter off.
            if (m_stream.deblocking == 1)
                context->skip_loop_filter = AVDISCARD_ALL;
        });
    }
    return m_codec != nullptr;
}

QImage VideoDecoder::decode(int number)
{
    const auto it = m_frames.constFind(number);
    if (it == m_frames.constEnd() || !openCodec())
        return {};
    // Counts attempts, including those that yield no picture.
    ++m_decodedCount;
    if (!m_codec->send(it.value()))
        return {};
    QImage picture;
    while (const AVFrame *frame = m_codec->receive()) {
        if (frame->width > maxSide || frame->height > maxSide)
            continue;
        QImage image = toImage(frame);
        // Pictures come rounded up to whole blocks: the stream's own size is what shows.
        const QSize size = m_stream.size.boundedTo(image.size());
        if (!image.isNull() && size != image.size() && !size.isEmpty())
            image = image.copy(QRect(QPoint(0, 0), size));
        if (!image.isNull())
            picture = image;
    }
    return picture;
}

int VideoDecoder::decodedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_decodedCount;
}

void VideoDecoder::decodeAhead(QThreadPool &pool)
{
    QMutexLocker lock(&m_mutex);
    // One picture ahead at most: nothing starts while a task runs, while a result is still parked,
    // or before a first picture was decoded.
    if (m_aheadRunning || m_ahead >= 0 || m_last < 0)
        return;
    const auto next = m_frames.upperBound(m_last);
    if (next == m_frames.end())
        return;
    m_aheadRunning = true;
    // The task keeps a bare `this`, so the decoder must outlive it. It waits for the mutex until
    // this call has returned.
    pool.start([this, number = next.key()] {
        QMutexLocker ahead(&m_mutex);
        m_aheadPicture = decode(number);
        m_ahead = number;
        m_aheadRunning = false;
    });
}

void VideoDecoder::takeAhead()
{
    if (m_ahead < 0)
        return;
    if (!m_aheadPicture.isNull())
        m_picture = m_aheadPicture; // a picture that did not decode keeps the last one
    m_last = m_ahead;
    m_ahead = -1;
    m_aheadPicture = QImage();
}

QImage VideoDecoder::picture(int number)
{
    QMutexLocker lock(&m_mutex);
    // A number without a picture shows the one before it.
    auto at = m_frames.upperBound(number);
    if (at == m_frames.begin())
        return {};
    --at;
    const int target = at.key();
    if (target == m_last)
        return m_picture;
    // Must come before choosing where to decode from: the codec has already consumed the parked
    // picture, so m_last has to catch up with it.
    takeAhead();
    if (target == m_last)
        return m_picture;
    int from = target;
    const auto next = m_last >= 0 ? m_frames.upperBound(m_last) : m_frames.end();
    const bool straightOn =
        m_last >= 0 && m_last < target && next != m_frames.end() && next.key() == target;
    if (!straightOn) {
        // Back to the last key frame at or before the target (or the first picture).
        for (auto key = at;; --key) {
            from = key.key();
            if (isKeyFrame(m_stream.codec, key.value()) || key == m_frames.begin())
                break;
        }
        // With key frames at 0 and 5, going from 2 to 7 resets and decodes 5, 6 and 7. Going from
        // 6 to 9 keeps the decoder and starts at 7, because 6 already lies past the key frame.
        if (!(m_last >= 0 && m_last >= from && m_last < target))
            m_codec.reset(); // a fresh decoder: nothing of the old place leaks in
        else
            from = m_frames.upperBound(m_last).key(); // already on the way there
    }
    // The pictures in between are decoded though only the last is shown, as each may build on the
    // one before. m_last moves on even when one fails, so the previous picture stays up and the
    // failed one is not tried again for the same number.
    for (auto it = m_frames.constFind(from); it != m_frames.constEnd() && it.key() <= target;
         ++it) {
        const QImage picture = decode(it.key());
        if (!picture.isNull())
            m_picture = picture;
        m_last = it.key();
    }
    return m_picture;
}
