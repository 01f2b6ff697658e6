#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class AudioOutput;
class AudioSource;
class QWidget;

// Message-box styles and answers, as the program's callers pass and test them.
namespace MsgBox {
enum Style : int {
    OkOnly = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
};
enum Answer : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
inline constexpr int buttonsMask = 0x0f;
inline constexpr int iconMask = 0x70;
} // namespace MsgBox

// Everything that talks to the desktop. The program reaches it through services(); tests install
// a double that answers dialogs and records what was asked.
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    // style: a button set plus an icon (MsgBox::Style); an empty title shows "Zevra".
    virtual int messageBox(const QString &text, int style, const QString &title) = 0;
    // filter in the classic form "Name (*.ext)|*.ext|Name2|*.*|"; nullopt when cancelled.
    virtual std::optional<QString> openFileName(QWidget *parent, const QString &filter,
                                                const QString &initialPath) = 0;
    virtual void openInBrowser(const QString &url) = 0;
    // Asks where to save the address and downloads it with progress.
    virtual void downloadWithDialog(const QString &url) = 0;

    // True when another copy of the program holds the running-copy flag.
    virtual bool anotherCopyRunning() = 0;
    // The first argument, in double quotes, or "" without one.
    virtual QString commandLine() = 0;
    // Ends the program at once, without any unload step.
    virtual void endNow() = 0;
    // The folder of the program, where its files live.
    virtual QString programFolder() = 0;

    virtual bool isKeyDown(int qtKey) = 0;
    virtual QPoint cursorPos() = 0; // global pixels
    virtual QWidget *widgetAt(const QPoint &globalPos) = 0;
    // Classic display counter: the pointer shows while it is 0 or more; returns the new count.
    virtual int showCursor(bool show) = 0;
    virtual QRect screenGeometry() = 0; // pixels
    // The part of each screen that windows may use (without panels and task bars), in pixels;
    // the primary screen first.
    virtual QList<QRect> availableScreenAreas() = 0;

    // Keeps the window above others (or not) without changing its place, size or visibility.
    virtual void setAlwaysOnTop(QWidget *window, bool onTop) = 0;

    // An output on the sound device that pulls from `source`, inactive at first; null when
    // there is no device (the caller then plays silently).
    virtual std::unique_ptr<AudioOutput> openAudioOutput(AudioSource *source) = 0;

    // "<program folder>/<name>"
    QString programFile(const QString &name) { return programFolder() + QLatin1Char('/') + name; }
};

// The services in use: the Qt implementation unless a test installed its own.
PlatformServices &services();
void installServices(PlatformServices *services); // nullptr restores the Qt implementation
