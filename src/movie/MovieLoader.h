#pragma once

#include "movie/SwfReader.h"

#include <QObject>
#include <QString>

#include <memory>

// Fetches a movie by local path (a file: URL counts as one) and parses it with SwfLoader.
// Local files are read whole by start(); one that is damaged or holds less than its header
// declares is refused with a message, never shown in part. Addresses (http://) are a later
// addition: they will feed the same SwfLoader as bytes arrive and report through progress() and
// finished().
class MovieLoader : public QObject
{
    Q_OBJECT
public:
    explicit MovieLoader(QObject *parent = nullptr);
    ~MovieLoader() override;

    static bool isAddress(const QString &pathOrUrl);
    // The file a local name or file: URL refers to.
    static QString localPath(const QString &pathOrUrl);

    // False with a message for the user when the movie cannot be had.
    bool start(const QString &pathOrUrl, QString *error);
    void clear();

    bool isComplete() const;
    int percentLoaded() const; // 0 with nothing loaded
    int framesLoaded() const;
    // The movie as parsed so far (null before a header arrived).
    std::shared_ptr<const SwfMovie> movie() const { return m_movie; }
    QString warning() const; // set when a damaged movie was kept

Q_SIGNALS:
    void progress();
    void finished(bool ok, const QString &error);

private:
    std::unique_ptr<SwfLoader> m_parser;
    std::shared_ptr<const SwfMovie> m_movie;
};
