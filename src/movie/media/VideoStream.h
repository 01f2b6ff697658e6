#pragma once

#include "movie/media/LibavDecoder.h"

#include <QByteArrayView>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QSize>

#include <memory>

class QThreadPool;

// DefineVideoStream.
struct VideoStreamDefinition
{
    enum Codec : int { SorensonH263 = 2, ScreenVideo = 3, Vp6 = 4, Vp6Alpha = 5, ScreenVideo2 = 6 };

    quint16 id = 0;
    quint16 frameCount = 0;
    QSize size; // pixels
    int codec = 0;
    bool smoothing = false;
    int deblocking = 0;

    static bool parse(QByteArrayView payload, VideoStreamDefinition *stream);
};

// The pictures of one video stream, decoded with libavcodec as they are asked for. A picture
// other than a key frame builds on the one before it, so a jump decodes forward from the last
// key frame at or before it; a frame number without a picture shows the one before.
class VideoDecoder
{
public:
    // The largest picture decoded, a side.
    static constexpr int maxSide = 4096;

    VideoDecoder(const VideoStreamDefinition &stream, QMap<int, QByteArrayView> frames);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    const VideoStreamDefinition &stream() const { return m_stream; }
    // The picture frame `number` shows; null before the first picture or when none decodes.
    QImage picture(int number);
    // Starts decoding the picture after the one shown now on `pool`, so that playing on finds
    // it ready; nothing when there is none or one is already decoded or on its way.
    void decodeAhead(QThreadPool &pool);
    // How many pictures the decoder decoded so far (a measure of the work jumps cost).
    int decodedCount() const;

    static bool isKeyFrame(int codec, QByteArrayView payload);

private:
    // The picture `number` decodes to after the one before it; null when it does not decode.
    QImage decode(int number);
    bool openCodec();
    // Takes a picture decoded ahead as the one shown now (the decoder stands there).
    void takeAhead();

    VideoStreamDefinition m_stream;
    QMap<int, QByteArrayView> m_frames;
    std::unique_ptr<LibavDecoder> m_codec;
    int m_last = -1; // frame number of m_picture
    QImage m_picture;
    int m_decodedCount = 0;
    // A decode ahead shares the decoder with the window's thread.
    mutable QMutex m_mutex;
    bool m_aheadRunning = false;
    int m_ahead = -1; // the frame number decoded ahead, -1 for none
    QImage m_aheadPicture;
};
