#pragma once

#include <QByteArrayView>

#include <functional>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// One libavcodec decoder with its packet and frame. The library reports every damaged packet on
// stderr; a player shows damage by skipping it, so its log is kept quiet.
class LibavDecoder
{
public:
    // The decoder for `codecId` (an AVCodecID), after `configure` has set up its context; null
    // when the library has no such decoder or it does not open.
    static std::unique_ptr<LibavDecoder>
    open(int codecId, const std::function<void(AVCodecContext *)> &configure);
    ~LibavDecoder();
    LibavDecoder(const LibavDecoder &) = delete;
    LibavDecoder &operator=(const LibavDecoder &) = delete;

    // Hands one packet over (copied into the padded buffer the library reads); false when it
    // is refused.
    bool send(QByteArrayView packet);
    // The next decoded frame, or null when there is none; valid until the next call.
    const AVFrame *receive();

private:
    LibavDecoder() = default;

    AVCodecContext *m_context = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
};
