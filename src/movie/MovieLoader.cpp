#include "movie/MovieLoader.h"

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
    while (!m_parser->isComplete()) {
        const QByteArray chunk = file.read(qint64(1) << 20);
        if (chunk.isEmpty())
            break;
        m_parser->feed(chunk);
    }
    m_parser->finish();
    if (m_parser->failed()) {
        const QString message = m_parser->error();
        m_parser.reset();
        return failWith(message);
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
