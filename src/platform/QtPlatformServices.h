/*
 * Declares the Qt-backed platform services and the event filter behind their held-key query.
 */
#pragma once

#include "platform/PlatformServices.h"

#include <QObject>
#include <QSet>

#include <memory>

class QLockFile;

// Tracks which keys are held while one of the program's windows has the focus.
class KeyStateTracker : public QObject
{
public:
    bool isDown(int key) const { return m_down.contains(key); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Qt key codes, emptied when the program loses the focus.
    QSet<int> m_down;
};

class QtPlatformServices : public PlatformServices
{
public:
    QtPlatformServices();
    ~QtPlatformServices() override;

    int messageBox(const QString &text, int style, const QString &title) override;
    std::optional<QString> openFileName(QWidget *parent, const QString &filter,
                                        const QString &initialPath) override;
    void openInBrowser(const QString &url) override;
    void downloadWithDialog(const QString &url) override;
    bool anotherCopyRunning() override;
    QString commandLine() override;
    void endNow() override;
    QString programFolder() override;
    bool isKeyDown(int qtKey) override;
    QPoint cursorPos() override;
    QWidget *widgetAt(const QPoint &globalPos) override;
    int showCursor(bool show) override;
    QRect screenGeometry() override;
    QList<QRect> availableScreenAreas() override;
    void setAlwaysOnTop(QWidget *window, bool onTop) override;
    std::unique_ptr<AudioOutput> openAudioOutput(AudioSource *source) override;

    // Turns "Name (*.a)|*.a|All|*.*|" into Qt's "Name (*.a);;All (*.*)".
    static QString qtFilter(const QString &classicFilter);

private:
    // Holds the lock file from the first anotherCopyRunning() on; releasing it earlier would let a
    // second copy believe it is alone.
    std::unique_ptr<QLockFile> m_runningFlag;
    // Empty until first asked, then fixed: a second attempt would compete with this object's own
    // lock.
    std::optional<bool> m_otherCopy;
    // Owned by the application object, not by this class; null until the first isKeyDown().
    KeyStateTracker *m_keys = nullptr;
    // Below zero the cursor is hidden; each hide needs its own show.
    int m_cursorCount = 0;
};
