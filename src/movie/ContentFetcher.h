#pragma once

#include "movie/SwfMovie.h"
#include "movie/script/ScriptHost.h"

#include <QByteArray>
#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches what a movie's scripts ask to load (loadMovie, loadVariables) without holding the
// window's thread. Only the movie's own places are read: a name relative to a local movie's
// folder that stays inside it (no "..", no absolute path, no other scheme), or an address on
// the same scheme, host and port as a movie that came from the web. Everything is capped in
// size; what is refused or fails comes back through failed() and loads nothing. Movies are
// parsed off the window's thread too. Variables a request sends go to a web address in the
// query (GET) or as a form body (POST); a local file is simply read.
class ContentFetcher : public QObject
{
    Q_OBJECT
public:
    explicit ContentFetcher(QObject *parent = nullptr);
    ~ContentFetcher() override;

    // The movie's own path or address; empty: nothing may be loaded.
    void setOrigin(const QString &moviePathOrUrl);
    // Where a name the movie asks for leads (a file: URL or a web address); invalid when it
    // is refused.
    QUrl resolve(const QString &name) const;
    // Starts fetching; the result comes through fetched() or failed(), never from within.
    void fetch(const LoadRequest &request);
    // Forgets everything in flight (a new movie).
    void clear();

    static constexpr qint64 maxVariablesSize = 1 << 20;
    static constexpr qint64 maxMovieSize = qint64(256) << 20;
    static constexpr qint64 maxSoundSize = qint64(16) << 20;
    static qint64 capOf(const LoadRequest &request);

Q_SIGNALS:
    // Variables (the answer's bytes), or a movie read whole from `url`.
    void fetched(const LoadRequest &request, const QByteArray &bytes);
    void movieFetched(const LoadRequest &request, std::shared_ptr<const SwfMovie> movie,
                      const QString &url);
    // Part of a sound from the web, as it arrives (`total`: -1 while unknown); fetched()
    // still brings the whole at the end.
    void arriving(const LoadRequest &request, const QByteArray &part, qint64 total);
    void failed(const LoadRequest &request, const QString &reason);

private:
    void fetchFile(const LoadRequest &request, const QString &path);
    void fetchAddress(const LoadRequest &request, const QUrl &url);
    void finishReply(QNetworkReply *reply, const LoadRequest &request, const QByteArray &readBefore,
                     const QUrl &url);
    // Delivers what arrived for `request`: a movie is parsed on the pool first.
    void deliver(const LoadRequest &request, const QByteArray &bytes, const QUrl &url,
                 quint64 generation);

    QString m_folder; // canonical, for a local movie
    QUrl m_address; // for a movie from the web
    quint64 m_generation = 0; // results of older generations are dropped
    QNetworkAccessManager *m_network = nullptr;
    QThreadPool m_pool; // last: it waits for the reads before the rest goes
};
