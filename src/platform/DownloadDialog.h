#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QSaveFile;

// Asks where to save an address, then downloads it with a progress bar and a cancel button.
// The file appears under its chosen name only once the download is complete.
class DownloadDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DownloadDialog(const QUrl &url, QWidget *parent = nullptr);
    ~DownloadDialog() override;

    // Asks for the target file; closes without downloading when the user cancels.
    void start();
    // Downloads to the given file without asking.
    void startTo(const QString &path);

Q_SIGNALS:
    void finishedDownload(bool ok, const QString &message);

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString &message);

    QUrl m_url;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QSaveFile *m_file = nullptr;
    QLabel *m_label;
    QProgressBar *m_progress;
};
