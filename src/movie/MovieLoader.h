#pragma once

#include "movie/SwfReader.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// Fetches a movie by local path (a file: URL counts as one) or by http:// or https:// address
// and parses it with SwfLoader.
//
// Local files are read whole by start(); one that is damaged or holds less than its header
// declares is refused with a message, never shown in part. start() gives the whole result and
// emits nothing.
//
// Addresses are fetched as their bytes arrive: start() only begins the fetch. The movie fills in
// as it comes (movie() gives what has arrived, framesLoaded() and percentLoaded() follow), with
// progress() after each step; finished() tells the end. A fetch that fails, or a movie that
// arrives damaged or cut, ends with finished(false, message) and leaves nothing (movie() null).
// Redirects are followed only to http:// or https://; a body larger than the size cap is
// refused. clear() and the destructor abort a fetch that still runs.
class MovieLoader : public QObject
{
    Q_OBJECT
public:
    explicit MovieLoader(QObject *parent = nullptr,
                         qsizetype maxMovieSize = SwfLoader::DefaultMaxBodySize);
    ~MovieLoader() override;

    static bool isAddress(const QString &pathOrUrl);
    // The file a local name or file: URL refers to.
    static QString localPath(const QString &pathOrUrl);

    // False with a message for the user when the movie cannot be had (for an address: when the
    // address itself is unusable; later failures come through finished()).
    bool start(const QString &pathOrUrl, QString *error);
    void clear();

    // An address whose bytes are still arriving.
    bool isLoading() const { return m_reply != nullptr; }
    bool isComplete() const;
    // 0 with nothing loaded; for an address at least 1 once any byte arrived, and 100 only once
    // the whole movie is in.
    int percentLoaded() const;
    int framesLoaded() const;
    // The movie as parsed so far (null before its first frame arrived).
    std::shared_ptr<const SwfMovie> movie() const { return m_movie; }
    QString warning() const; // set when a damaged movie was kept

Q_SIGNALS:
    void progress();
    void finished(bool ok, const QString &error);

private:
    bool startFetch(const QUrl &url, QString *error);
    void onMetaData();
    void onReadyRead();
    void onReplyFinished();
    void onRedirected(const QUrl &url);
    // True when the frames that arrived were handed on (progress() was emitted).
    bool publishFrames();
    void completeFetch(bool wholeInputRead);
    void failFetch(const QString &message);
    void dropReply();
    // The input has ended: the movie is taken when it is sound; else why it is refused.
    QString finishMovie(bool wholeInputRead);
    // Why a movie whose input has ended is refused; "" when it is sound.
    QString problemWithMovie(bool wholeInputRead, bool endTagRead) const;
    QString tooLargeMessage() const;

    qsizetype m_maxMovieSize;
    std::unique_ptr<SwfLoader> m_parser;
    std::shared_ptr<const SwfMovie> m_movie;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    qint64 m_bytesReceived = 0;
    // Frames that arrived are handed on in batches, so a large movie is not copied per chunk.
    QElapsedTimer m_sincePublished;
    QTimer m_publishLater;
};
