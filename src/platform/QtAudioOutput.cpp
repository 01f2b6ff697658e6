#include "platform/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <QVector>

namespace {

// Keeps the sink's buffer topped up from the source. Pushed rather than pulled: the sink asks a
// pulling device for data only when that device signals it has some, which a mixer never does.
class QtAudioOutput : public AudioOutput
{
public:
    // About 100 ms in the device and a top-up every 10 ms: pause and seek are heard at once,
    // and a busy window thread does not run it dry.
    static constexpr int bufferMs = 100;
    static constexpr int feedMs = 10;

    QtAudioOutput(const QAudioDevice &device, const QAudioFormat &format, AudioSource *source)
        : m_source(source)
        , m_sink(device, format)
    {
        m_sink.setBufferSize(format.bytesForDuration(bufferMs * 1000));
        m_feed.setInterval(feedMs);
        QObject::connect(&m_feed, &QTimer::timeout, [this] { feed(); });
    }
    ~QtAudioOutput() override
    {
        m_feed.stop();
        m_sink.stop();
    }

    void setActive(bool active) override
    {
        if (active == m_active)
            return;
        m_active = active;
        if (!active) {
            m_feed.stop();
            m_sink.suspend();
            return;
        }
        if (!m_device)
            m_device = m_sink.start();
        else
            m_sink.resume();
        feed();
        m_feed.start();
    }
    bool isActive() const override { return m_active; }

private:
    void feed()
    {
        if (!m_device)
            return;
        const qint64 frameBytes = qint64(sizeof(qint16)) * AudioSource::channels;
        const int frames = static_cast<int>(m_sink.bytesFree() / frameBytes);
        if (frames <= 0)
            return;
        m_buffer.resize(frames * AudioSource::channels);
        m_source->readFrames(m_buffer.data(), frames);
        m_device->write(reinterpret_cast<const char *>(m_buffer.constData()), frames * frameBytes);
    }

    AudioSource *m_source;
    QAudioSink m_sink;
    QIODevice *m_device = nullptr; // the sink's, while started
    QTimer m_feed;
    QVector<qint16> m_buffer;
    bool m_active = false;
};

} // namespace

std::unique_ptr<AudioOutput> openQtAudioOutput(AudioSource *source)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(AudioSource::sampleRate);
    format.setChannelCount(AudioSource::channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return nullptr;
    return std::make_unique<QtAudioOutput>(device, format, source);
}
