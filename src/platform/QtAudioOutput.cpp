#include "platform/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

namespace {

// Hands the sink whatever the source mixes, as much as it asks for.
class SourceDevice : public QIODevice
{
public:
    explicit SourceDevice(AudioSource *source)
        : m_source(source)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 frameBytes = qint64(sizeof(qint16)) * AudioSource::channels;
        const qint64 frames = maxSize / frameBytes;
        if (frames <= 0)
            return 0;
        m_source->readFrames(reinterpret_cast<qint16 *>(data), static_cast<int>(frames));
        return frames * frameBytes;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    AudioSource *m_source;
};

class QtAudioOutput : public AudioOutput
{
public:
    QtAudioOutput(const QAudioDevice &device, const QAudioFormat &format, AudioSource *source)
        : m_device(source)
        , m_sink(device, format)
    {
        // About 60 ms: short enough that pause and seek are heard at once.
        m_sink.setBufferSize(AudioSource::sampleRate * 4 * 60 / 1000);
    }
    ~QtAudioOutput() override { m_sink.stop(); }

    void setActive(bool active) override
    {
        if (active == m_active)
            return;
        m_active = active;
        if (active) {
            if (m_sink.state() == QAudio::SuspendedState)
                m_sink.resume();
            else
                m_sink.start(&m_device);
        } else {
            m_sink.suspend();
        }
    }
    bool isActive() const override { return m_active; }

private:
    SourceDevice m_device;
    QAudioSink m_sink;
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
