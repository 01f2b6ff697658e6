/*
 * Fetches what a movie asks for from the movie's own folder or host and answers with signals.
 * setOrigin fixes the place that resolve checks each name against, so it comes before fetch;
 * without an origin every name is refused. Files are read on a pool of one thread, addresses
 * through the network manager, and movies from either are parsed on that pool. Pool results return
 * to this object's thread as queued calls. clear raises m_generation, and file or network results
 * that carry an older number are dropped.
 */
#include "movie/ContentFetcher.h"

#include "movie/MovieLoader.h"
#include "movie/SwfReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <memory>

ContentFetcher::ContentFetcher(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    m_pool.setMaxThreadCount(1); // files arrive in the order they were asked for
}

ContentFetcher::~ContentFetcher()
{
    // Pool tasks use this object, so it must not go away before they have ended. Waiting can take
    // as long as the file or movie now being worked on.
    ++m_generation;
    m_pool.waitForDone();
}

qint64 ContentFetcher::capOf(const LoadRequest &request)
{
    // Kinds without a limit of their own get the movie limit.
    if (request.kind == LoadRequest::Kind::Sound)
        return maxSoundSize;
    return request.kind == LoadRequest::Kind::Variables ? maxVariablesSize : maxMovieSize;
}

void ContentFetcher::setOrigin(const QString &moviePathOrUrl)
{
    // Both are cleared first, so at most one of folder and address is set afterwards. An origin
    // that cannot be used leaves both empty, and resolve then refuses every name.
    m_folder.clear();
    m_address = QUrl();
    if (moviePathOrUrl.isEmpty())
        return;
    if (MovieLoader::isAddress(moviePathOrUrl)) {
        const QUrl url(moviePathOrUrl.trimmed());
        if (url.isValid() && !url.host().isEmpty())
            m_address = url;
        return;
    }
    const QFileInfo movie(MovieLoader::localPath(moviePathOrUrl));
    // The canonical path has its links resolved, which the comparison in resolve relies on. It is
    // empty for a folder that does not exist.
    const QString folder = movie.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        m_folder = folder;
}

QUrl ContentFetcher::resolve(const QString &name) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty() || wanted.contains(QChar(0)))
        return {};
    if (m_address.isValid()) {
        // A relative name is completed from the movie's address and a full address replaces it, so
        // the result has to be compared again. Scheme, host and port must all match; the port is
        // -1 when none is written.
        const QUrl url = m_address.resolved(QUrl(wanted));
        const bool same = url.isValid() && url.scheme() == m_address.scheme() &&
            url.host().compare(m_address.host(), Qt::CaseInsensitive) == 0 &&
            url.port(-1) == m_address.port(-1);
        return same ? url : QUrl();
    }
    if (m_folder.isEmpty())
        return {};
    // A plain relative name: no scheme, no root, no drive, no way up.
    if (wanted.startsWith(QLatin1Char('/')) || wanted.startsWith(QLatin1Char('\\')) ||
        wanted.contains(QLatin1Char(':')))
        return {};
    const QStringList parts = wanted.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return {};
    }
    // Backslashes were split as well, so "art\a.swf" becomes "art/a.swf" below the folder.
    const QString path = QDir(m_folder).filePath(parts.join(QLatin1Char('/')));
    // A link inside the folder may not lead out of it either.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The added slash matters: with the folder /films, the file /films-old/a.swf would pass a bare
    // prefix test. An empty canonical path means that the file does not exist; the plain path is
    // then returned and fetchFile reports "not found".
    if (!canonical.isEmpty() && !canonical.startsWith(m_folder + QLatin1Char('/')))
        return {};
    return QUrl::fromLocalFile(canonical.isEmpty() ? path : canonical);
}

void ContentFetcher::fetch(const LoadRequest &request)
{
    if (request.kind == LoadRequest::Kind::Unload)
        return;
    const QUrl url = resolve(request.url);
    if (!url.isValid()) {
        // Queued, so that the caller does not receive failed while still inside its call to fetch.
        QMetaObject::invokeMethod(
            this, [this, request] { emit failed(request, QStringLiteral("refused")); },
            Qt::QueuedConnection);
        return;
    }
    if (url.isLocalFile())
        fetchFile(request, url.toLocalFile());
    else
        fetchAddress(request, url);
}

void ContentFetcher::clear()
{
    // Raised before the aborts, because abort makes a reply emit finished at once, and that
    // handler must already see the new number to stay silent. The handler still schedules the
    // reply for deletion.
    ++m_generation;
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>())
        reply->abort();
}

void ContentFetcher::fetchFile(const LoadRequest &request, const QString &path)
{
    // Taken on the calling thread and carried along; the pool thread never reads m_generation, so
    // it needs no lock.
    const quint64 generation = m_generation;
    const qint64 cap = capOf(request);
    m_pool.start([this, request, path, generation, cap] {
        QByteArray bytes;
        QString problem;
        QFile file(path);
        // The isFile test keeps out folders.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            problem = QStringLiteral("not found");
        else if (file.size() > cap)
            problem = QStringLiteral("too large");
        else if (bytes = file.read(cap + 1); bytes.size() > cap)
            problem = QStringLiteral("too large");
        if (!problem.isEmpty()) {
            QMetaObject::invokeMethod(
                this,
                [this, request, problem, generation] {
                    // Compared on this object's thread when the call is run, so a clear made while
                    // the file was being read still counts.
                    if (generation == m_generation)
                        emit failed(request, problem);
                },
                Qt::QueuedConnection);
            return;
        }
        deliver(request, bytes, QUrl::fromLocalFile(path), generation);
    });
}

void ContentFetcher::deliver(const LoadRequest &request, const QByteArray &bytes, const QUrl &url,
                             quint64 generation)
{
    // Sounds and variables are passed on as raw bytes; only movies are parsed.
    if (request.kind != LoadRequest::Kind::Movie) {
        QMetaObject::invokeMethod(
            this,
            [this, request, bytes, generation] {
                if (generation == m_generation)
                    emit fetched(request, bytes);
            },
            Qt::QueuedConnection);
        return;
    }
    // On the pool's thread: the window's never parses a loaded movie.
    std::optional<SwfMovie> parsed = SwfReader::read(bytes);
    // The shared pointer lets the parsed movie cross threads without being copied, and const keeps
    // its receivers from changing it. Null stands for bytes that could not be read as a movie.
    std::shared_ptr<const SwfMovie> movie =
        parsed ? std::make_shared<const SwfMovie>(std::move(*parsed)) : nullptr;
    QMetaObject::invokeMethod(
        this,
        [this, request, movie, url, generation] {
            if (generation != m_generation)
                return;
            if (movie)
                emit movieFetched(request, movie, url.toString());
            else
                emit failed(request, QStringLiteral("not a movie"));
        },
        Qt::QueuedConnection);
}

void ContentFetcher::fetchAddress(const LoadRequest &request, const QUrl &url)
{
    QUrl address = url;
    if (request.method == LoadRequest::Method::Get && !request.variables.isEmpty()) {
        // Variables are added to a query already there: "a=1" and "b=2" give "a=1&b=2". They go in
        // as already encoded text.
        const QString query = address.query(QUrl::FullyEncoded);
        address.setQuery((query.isEmpty() ? QString() : query + QLatin1Char('&')) +
                             QString::fromLatin1(request.variables),
                         QUrl::StrictMode);
    }
    QNetworkRequest ask(address);
    // Redirects stay on the movie's own host.
    ask.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = nullptr;
    if (request.method == LoadRequest::Method::Post) {
        ask.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = m_network->post(ask, request.variables);
    } else {
        reply = m_network->get(ask);
    }
    const quint64 generation = m_generation;
    const qint64 cap = capOf(request);
    // Under this policy the reply waits for redirectAllowed, so each redirect passes the same
    // check as a requested name, and a refused one ends the request.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &to) {
        if (resolve(to.toString()).isValid())
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, cap](qint64 received, qint64 total) {
                // The announced total is tested too, so an oversized answer stops early. The
                // property is set before abort, because finished follows at once and finishReply
                // must find it there.
                if (received > cap || total > cap) {
                    reply->setProperty("tooLarge", true);
                    reply->abort();
                }
            });
    auto whole = std::make_shared<QByteArray>(); // a sound's parts read so far
    if (request.kind == LoadRequest::Kind::Sound) {
        // A sound plays as it arrives: its parts are handed on, and kept for the whole.
        connect(reply, &QNetworkReply::readyRead, this,
                [this, reply, request, generation, cap, whole] {
                    if (generation != m_generation || reply->property("tooLarge").toBool())
                        return;
                    const int status =
                        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    // The body of an error answer is not sound, so nothing of it is handed on.
                    if (status < 200 || status >= 300)
                        return;
                    const QByteArray part = reply->readAll();
                    // Counts the parts together, so many small ones cannot pass the limit.
                    if (whole->size() + part.size() > cap) {
                        reply->setProperty("tooLarge", true);
                        reply->abort();
                        return;
                    }
                    whole->append(part);
                    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                    // The length is -1 when the server does not state it.
                    emit arriving(request, part, length.isValid() ? length.toLongLong() : -1);
                });
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, generation, whole, url] {
        reply->deleteLater();
        if (generation != m_generation)
            return;
        finishReply(reply, request, *whole, url);
    });
}

void ContentFetcher::finishReply(QNetworkReply *reply, const LoadRequest &request,
                                 const QByteArray &readBefore, const QUrl &url)
{
    // Tested before the error, since an aborted reply also reports an error and would hide the
    // real reason.
    if (reply->property("tooLarge").toBool()) {
        emit failed(request, QStringLiteral("too large"));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        emit failed(request, reply->errorString());
        return;
    }
    // For a sound the earlier parts are in readBefore and just the rest is still in the reply; for
    // other kinds readBefore is empty. Either way the result is the whole content.
    const QByteArray bytes = readBefore + reply->read(capOf(request) + 1);
    if (bytes.size() > capOf(request)) {
        emit failed(request, QStringLiteral("too large"));
        return;
    }
    if (request.kind == LoadRequest::Kind::Movie) {
        const quint64 generation = m_generation;
        // The finished handler has just compared the generation on this same thread, so the number
        // read here is still the request's own.
        m_pool.start(
            [this, request, bytes, url, generation] { deliver(request, bytes, url, generation); });
        return;
    }
    emit fetched(request, bytes);
}
