#include "platform/DownloadDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

DownloadDialog::DownloadDialog(const QUrl &url, QWidget *parent)
    : QDialog(parent)
    , m_url(url)
    , m_network(new QNetworkAccessManager(this))
    , m_label(new QLabel(this))
    , m_progress(new QProgressBar(this))
{
    setWindowTitle(tr("Download"));
    auto *layout = new QVBoxLayout(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(url.toString());
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        if (m_reply)
            m_reply->abort();
        reject();
    });
    layout->addWidget(buttons);
}

DownloadDialog::~DownloadDialog()
{
    if (m_reply)
        m_reply->abort();
    if (m_file)
        m_file->cancelWriting();
    delete m_file;
}

void DownloadDialog::start()
{
    const QString suggested = QFileInfo(m_url.path()).fileName();
    const QString path = QFileDialog::getSaveFileName(nullptr, tr("Save as"), suggested);
    if (path.isEmpty()) {
        close();
        return;
    }
    startTo(path);
}

void DownloadDialog::startTo(const QString &path)
{
    // Shown first, so that a failure right away is seen too.
    show();
    m_file = new QSaveFile(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        fail(tr("Cannot write %1").arg(path));
        return;
    }
    m_reply = m_network->get(QNetworkRequest(m_url));
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadDialog::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
        m_progress->setMaximum(total > 0 ? 100 : 0);
        if (total > 0)
            m_progress->setValue(static_cast<int>(got * 100 / total));
    });
    connect(m_reply, &QNetworkReply::finished, this, &DownloadDialog::onFinished);
}

void DownloadDialog::onReadyRead()
{
    if (m_file && m_reply)
        m_file->write(m_reply->readAll());
}

void DownloadDialog::onFinished()
{
    if (!m_reply)
        return;
    onReadyRead();
    const bool ok = m_reply->error() == QNetworkReply::NoError;
    const QString error = m_reply->errorString();
    m_reply->deleteLater();
    if (!ok) {
        fail(error);
        return;
    }
    const bool saved = m_file->commit();
    delete m_file;
    m_file = nullptr;
    Q_EMIT finishedDownload(saved, saved ? QString() : tr("Cannot save the file"));
    accept();
}

void DownloadDialog::fail(const QString &message)
{
    if (m_file) {
        m_file->cancelWriting();
        delete m_file;
        m_file = nullptr;
    }
    Q_EMIT finishedDownload(false, message);
    m_label->setText(message);
    m_progress->setMaximum(100);
    m_progress->setValue(0);
}
