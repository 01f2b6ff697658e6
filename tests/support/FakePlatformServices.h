#pragma once

#include "platform/AudioOutput.h"
#include "platform/PlatformServices.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <functional>

// A sound output the test pulls from by hand.
class FakeAudioOutput : public AudioOutput
{
public:
    FakeAudioOutput(AudioSource *source, QList<FakeAudioOutput *> *openOutputs)
        : source(source)
        , m_openOutputs(openOutputs)
    {
        m_openOutputs->append(this);
    }
    ~FakeAudioOutput() override
    {
        if (m_openOutputs)
            m_openOutputs->removeAll(this);
    }
    void detach() { m_openOutputs = nullptr; } // the services went first
    void setActive(bool on) override { active = on; }
    bool isActive() const override { return active; }
    // The next `frames` frames the source gives, interleaved left and right.
    QVector<qint16> pull(int frames)
    {
        QVector<qint16> samples(frames * AudioSource::channels);
        source->readFrames(samples.data(), frames);
        return samples;
    }

    AudioSource *source;
    bool active = false;

private:
    QList<FakeAudioOutput *> *m_openOutputs;
};

// Answers every desktop request the way the test says and records what was asked. Installs
// itself on creation and restores the real services when destroyed. Its program folder is a
// fresh temporary folder, unless the test gives one.
class FakePlatformServices : public PlatformServices
{
public:
    struct Message
    {
        QString text;
        int style = 0;
        QString title;
    };
    struct FileDialog
    {
        QString filter;
        QString initialPath;
    };

    FakePlatformServices();
    ~FakePlatformServices() override;

    int messageBox(const QString &text, int style, const QString &title) override;
    std::optional<QString> openFileName(QWidget *parent, const QString &filter,
                                        const QString &initialPath) override;
    void openInBrowser(const QString &url) override { browserUrls << url; }
    void downloadWithDialog(const QString &url) override { downloads << url; }
    bool anotherCopyRunning() override { return otherCopyRunning; }
    QString commandLine() override { return commandLineText; }
    void endNow() override { ++endCount; }
    QString programFolder() override { return folder; }
    bool isKeyDown(int qtKey) override { return keysDown.contains(qtKey); }
    QPoint cursorPos() override { return cursor; }
    QWidget *widgetAt(const QPoint &globalPos) override;
    int showCursor(bool show) override { return cursorCount += show ? 1 : -1; }
    QRect screenGeometry() override { return screen; }
    QList<QRect> availableScreenAreas() override
    {
        return screenAreas.isEmpty() ? QList<QRect> {screen} : screenAreas;
    }
    void setAlwaysOnTop(QWidget *window, bool onTop) override;
    // With hasAudioDevice off there is no device; otherwise each output is kept for the test.
    std::unique_ptr<AudioOutput> openAudioOutput(AudioSource *source) override;

    // Answers
    std::function<int(const Message &)> messageAnswer; // default: the first button (OK / Yes)
    QList<std::optional<QString>> fileAnswers; // taken in turn; empty list: cancel
    bool otherCopyRunning = false;
    QString commandLineText;
    QSet<int> keysDown;
    QPoint cursor;
    std::function<QWidget *(const QPoint &)> widgetAtAnswer; // default: nothing under the pointer
    QRect screen {0, 0, 1280, 1024};
    bool hasAudioDevice = true;
    QList<QRect> screenAreas; // empty: the whole of `screen`

    // What was asked
    QList<Message> messages;
    QList<FileDialog> fileDialogs;
    QStringList browserUrls;
    QStringList downloads;
    QList<QPair<QWidget *, bool>> topRequests;
    int endCount = 0;
    QList<FakeAudioOutput *> audioOutputs; // those still open, oldest first
    int cursorCount = 0;

private:
    QTemporaryDir m_dir; // before folder: folder starts as its path

public:
    QString folder;
};
