/*
 * Feeds a parser either from a file in one blocking pass or from a network reply as its bytes
 * arrive, and lets finishMovie() decide at the end whether the result is kept. During a fetch
 * publishFrames() hands out read-only snapshots at a limited rate, and the end comes through
 * completeFetch() or failFetch(). A non-null m_reply marks a fetch as running; the reply's
 * handlers test it because an earlier step may already have ended the fetch.
 */
#include "movie/MovieLoader.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr int MaxRedirects = 10;
// Handing frames on copies the movie so far; a larger movie waits longer between copies.
constexpr qint64 PublishIntervalMs = 100;
constexpr qint64 PublishBytesPerMs = 40000;

// An http or https address with a host.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty();
}

// An answer without a status gives 0, which counts as neither a redirect nor an error.
int statusOf(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

// One decimal below 10 MiB, none from there on: 1.5 MiB reads "1.5", 256 MiB reads "256".
QString mebibytes(qsizetype bytes)
{
    return QString::number(double(bytes) / (1 << 20), 'f', bytes < (qsizetype(10) << 20) ? 1 : 0);
}

} // namespace

MovieLoader::MovieLoader(QObject *parent, qsizetype maxMovieSize)
    : QObject(parent)
    , m_maxMovieSize(std::max<qsizetype>(maxMovieSize, 64))
{
    m_publishLater.setSingleShot(true);
    connect(&m_publishLater, &QTimer::timeout, this, [this] { publishFrames(); });
}

MovieLoader::~MovieLoader()
{
    dropReply();
}

bool MovieLoader::isAddress(const QString &pathOrUrl)
{
    const QString lower = pathOrUrl.trimmed().toLower();
    return lower.startsWith(QLatin1String("http://")) ||
        lower.startsWith(QLatin1String("https://"));
}

QString MovieLoader::localPath(const QString &pathOrUrl)
{
    if (pathOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(pathOrUrl);
        // A file: URL that does not lead to a local file falls through and is tried as a plain
        // path.
        if (url.isValid() && url.isLocalFile())
            return url.toLocalFile();
    }
    return pathOrUrl;
}

bool MovieLoader::start(const QString &pathOrUrl, QString *error)
{
    // The previous movie goes before anything is checked, so a start() that fails leaves none
    // behind.
    clear();
    const auto failWith = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (isAddress(pathOrUrl))
        return startFetch(QUrl(pathOrUrl.trimmed(), QUrl::StrictMode), error);
    const QString path = localPath(pathOrUrl);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return failWith(tr("The file %1 does not exist.").arg(path));
    if (info.isDir())
        return failWith(tr("%1 is a folder, not a movie.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(tr("The file %1 cannot be opened: %2").arg(path, file.errorString()));

    m_parser = std::make_unique<SwfLoader>(m_maxMovieSize);
    bool wholeFileRead = false;
    while (!m_parser->isComplete()) {
        const QByteArray chunk = file.read(qint64(1) << 20);
        // An empty read ends the loop, whether the file is at its end or the read failed.
        if (chunk.isEmpty()) {
            wholeFileRead = true;
            break;
        }
        m_parser->feed(chunk);
    }
    // The End tag may lie in the last chunk, in which case the loop stopped without seeing an
    // empty read. The length check in problemWithMovie() depends on this flag.
    wholeFileRead = wholeFileRead || file.atEnd();
    if (const QString problem = finishMovie(wholeFileRead); !problem.isEmpty()) {
        m_parser.reset();
        return failWith(problem);
    }
    return true;
}

QString MovieLoader::finishMovie(bool wholeInputRead)
{
    // Asked before finish(), so that nothing finish() does to the parser can change the answer.
    const bool endTagRead = m_parser->isComplete();
    m_parser->finish();
    const QString problem = problemWithMovie(wholeInputRead, endTagRead);
    // The movie is moved out of the parser, but the parser stays: isComplete(), percentLoaded()
    // and warning() still ask it.
    if (problem.isEmpty())
        m_movie = std::make_shared<const SwfMovie>(m_parser->takeMovie());
    return problem;
}

// The slack is 1% of what was read, at least 64 bytes, and 0 without an End tag. With 50000 bytes
// and an End tag, a header that declares 50400 passes and one that declares 50600 is refused.
QString MovieLoader::problemWithMovie(bool wholeInputRead, bool endTagRead) const
{
    // Authoring tools do not always get the declared length right: a movie that reached its
    // End tag may fall a little short of it.
    const qint64 slack = endTagRead ? std::max<qint64>(64, m_parser->bytesLoaded() / 100) : 0;
    // All the input there will ever be: a movie whose data is broken, or that stops short of
    // what it declares, is refused rather than shown in part.
    if (m_parser->failed())
        return m_parser->error();
    if (m_parser->damaged())
        return tr("The movie is damaged. %1").arg(m_parser->warning());
    if (wholeInputRead && m_parser->bytesTotal() > m_parser->bytesLoaded() + slack)
        return tr("The movie is cut short: its header gives %1 bytes, only %2 are there.")
            .arg(m_parser->bytesTotal())
            .arg(m_parser->bytesLoaded());
    return {};
}

QString MovieLoader::tooLargeMessage() const
{
    return tr("The movie is larger than %1 MiB.").arg(mebibytes(m_maxMovieSize));
}

bool MovieLoader::startFetch(const QUrl &url, QString *error)
{
    if (!url.isValid() || !isWebAddress(url)) {
        if (error)
            *error = tr("%1 is not a usable web address.").arg(url.toString());
        return false;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // With this policy the reply waits at each redirect until redirectAllowed() is emitted, which
    // gives onRedirected() the decision.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    m_parser = std::make_unique<SwfLoader>(m_maxMovieSize);
    m_bytesReceived = 0;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &MovieLoader::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &MovieLoader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &MovieLoader::onReplyFinished);
    connect(m_reply, &QNetworkReply::redirected, this, &MovieLoader::onRedirected);
    m_sincePublished.start();
    return true;
}

void MovieLoader::onRedirected(const QUrl &url)
{
    // Only to another web address: never to a local file or any other scheme.
    if (m_reply && isWebAddress(url)) {
        Q_EMIT m_reply->redirectAllowed();
        return;
    }
    failFetch(
        tr("The server sent the movie on to %1, which is not a web address.").arg(url.toString()));
}

void MovieLoader::onMetaData()
{
    if (!m_reply)
        return;
    const int status = statusOf(*m_reply);
    if (isRedirect(status))
        return; // the next answer counts
    // Refused as soon as the headers are in, so the body of an error page is not parsed as a
    // movie.
    if (status >= 400) {
        const QString reason =
            m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return failFetch(tr("The server answered %1 %2.").arg(status).arg(reason));
    }
    // This only refuses early. An answer may give no length, so onReadyRead() also counts the
    // bytes that really come.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxMovieSize)
        failFetch(tooLargeMessage());
}

void MovieLoader::onReadyRead()
{
    if (!m_reply || !m_parser)
        return;
    if (isRedirect(statusOf(*m_reply))) {
        m_reply->readAll(); // the body of a redirect is not the movie
        return;
    }
    const QByteArray bytes = m_reply->readAll();
    if (bytes.isEmpty())
        return;
    m_bytesReceived += bytes.size();
    // Tested before feeding, so the chunk that crosses the cap does not reach the parser.
    if (m_bytesReceived > m_maxMovieSize)
        return failFetch(tooLargeMessage());
    m_parser->feed(bytes);
    if (m_parser->failed())
        return failFetch(m_parser->error());
    if (m_parser->isComplete())
        return completeFetch(false); // the End tag: what may follow is not the movie's
    // publishFrames() emits progress() itself when it returns true, so a chunk is not announced
    // twice.
    if (!publishFrames())
        Q_EMIT progress();
}

void MovieLoader::onReplyFinished()
{
    if (!m_reply)
        return;
    // Bytes may still be waiting when the reply finishes. Reading them can complete or fail the
    // fetch, which clears m_reply.
    onReadyRead();
    if (!m_reply)
        return; // ended while reading
    if (m_reply->error() != QNetworkReply::NoError)
        return failFetch(m_reply->errorString());
    completeFetch(true);
}

bool MovieLoader::publishFrames()
{
    // Compares the parser's frames with those already handed on; without a new one there is
    // nothing to copy.
    if (!m_parser || m_parser->framesLoaded() <= framesLoaded())
        return false;
    // With 40000000 bytes parsed the interval is 100 + 1000 = 1100 ms; 300 ms after the last copy,
    // 800 ms remain.
    const qint64 wait = PublishIntervalMs + m_parser->bytesLoaded() / PublishBytesPerMs -
        m_sincePublished.elapsed();
    // The first frames are handed on at once, because m_movie is still null.
    if (m_movie && wait > 0) {
        // A timer that already runs is left alone, or a steady flow of chunks would keep putting
        // it off.
        if (!m_publishLater.isActive())
            m_publishLater.start(int(std::min<qint64>(wait, 60000)));
        return false;
    }
    m_publishLater.stop();
    // The containers are shared: the copy is cheap until the parser appends again.
    m_movie = std::make_shared<const SwfMovie>(m_parser->movie());
    m_sincePublished.restart();
    Q_EMIT progress();
    return true;
}

void MovieLoader::completeFetch(bool wholeInputRead)
{
    // Dropped first, so that isLoading() is already false when listeners hear progress() and
    // finished().
    dropReply();
    if (const QString problem = finishMovie(wholeInputRead); !problem.isEmpty())
        return failFetch(problem);
    Q_EMIT progress();
    Q_EMIT finished(true, QString());
}

void MovieLoader::failFetch(const QString &message)
{
    dropReply();
    m_parser.reset();
    m_movie.reset();
    // Emitted last, when all state is cleared: a listener may call start() again from here.
    Q_EMIT finished(false, message);
}

void MovieLoader::dropReply()
{
    m_publishLater.stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Cleared and disconnected before the abort, so the signals an abort emits cannot come back as
    // a second failure.
    m_reply = nullptr;
    reply->disconnect(this);
    // Often called from inside the reply's own signals, where it must not be aborted yet.
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    reply->deleteLater();
}

void MovieLoader::clear()
{
    dropReply();
    m_parser.reset();
    m_movie.reset();
    m_bytesReceived = 0;
}

bool MovieLoader::isComplete() const
{
    return m_parser && m_parser->isComplete() && !m_reply;
}

int MovieLoader::percentLoaded() const
{
    if (!m_parser)
        return 0;
    if (!m_reply)
        return m_parser->percentLoaded();
    // Still arriving: never 100 before the end, and never 0 once anything came.
    if (m_bytesReceived == 0)
        return 0;
    // While the reply is open, a parser figure of 0 shows as 1 and 100 shows as 99.
    return std::clamp(m_parser->percentLoaded(), 1, 99);
}

// Counts the frames handed on, which may be fewer than the parser holds.
int MovieLoader::framesLoaded() const
{
    return m_movie ? int(m_movie->frames.size()) : 0;
}

QString MovieLoader::warning() const
{
    return m_parser ? m_parser->warning() : QString();
}
