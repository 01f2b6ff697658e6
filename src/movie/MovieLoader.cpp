#include "movie/MovieLoader.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

MovieLoader::MovieLoader(QObject *parent)
    : QObject(parent)
{ }

MovieLoader::~MovieLoader() = default;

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
        if (url.isValid() && url.isLocalFile())
            return url.toLocalFile();
    }
    return pathOrUrl;
}

bool MovieLoader::start(const QString &pathOrUrl, QString *error)
{
    clear();
    const auto failWith = [&](const QString &message) {
        if (error)
            *error = message;
        emit finished(false, message);
        return false;
    };
    if (isAddress(pathOrUrl))
        return failWith(
            tr("Movies from internet addresses cannot be opened yet: %1").arg(pathOrUrl));
    const QString path = localPath(pathOrUrl);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return failWith(tr("The file %1 does not exist.").arg(path));
    if (info.isDir())
        return failWith(tr("%1 is a folder, not a movie.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(tr("The file %1 cannot be opened: %2").arg(path, file.errorString()));

    m_parser = std::make_unique<SwfLoader>();
    bool wholeFileRead = false;
    while (!m_parser->isComplete()) {
        const QByteArray chunk = file.read(qint64(1) << 20);
        if (chunk.isEmpty()) {
            wholeFileRead = true;
            break;
        }
        m_parser->feed(chunk);
    }
    wholeFileRead = wholeFileRead || file.atEnd();
    // Authoring tools do not always get the declared length right: a movie that reached its
    // End tag may fall a little short of it.
    const bool endTagRead = m_parser->isComplete();
    m_parser->finish();
    const qint64 slack = endTagRead ? std::max<qint64>(64, m_parser->bytesLoaded() / 100) : 0;
    // A file on disk is all there will ever be: a movie whose data is broken, or that stops
    // short of what it declares, is refused rather than shown in part.
    QString problem;
    if (m_parser->failed())
        problem = m_parser->error();
    else if (m_parser->damaged())
        problem = tr("The movie is damaged. %1").arg(m_parser->warning());
    else if (wholeFileRead && m_parser->bytesTotal() > m_parser->bytesLoaded() + slack)
        problem = tr("The movie is cut short: its header gives %1 bytes, only %2 are there.")
                      .arg(m_parser->bytesTotal())
                      .arg(m_parser->bytesLoaded());
    if (!problem.isEmpty()) {
        m_parser.reset();
        return failWith(problem);
    }
    m_movie = std::make_shared<const SwfMovie>(m_parser->takeMovie());
    emit progress();
    emit finished(true, QString());
    return true;
}

void MovieLoader::clear()
{
    m_parser.reset();
    m_movie.reset();
}

bool MovieLoader::isComplete() const
{
    return m_parser && m_parser->isComplete();
}

int MovieLoader::percentLoaded() const
{
    return m_parser ? m_parser->percentLoaded() : 0;
}

int MovieLoader::framesLoaded() const
{
    return m_movie ? int(m_movie->frames.size()) : 0;
}

QString MovieLoader::warning() const
{
    return m_parser ? m_parser->warning() : QString();
}
