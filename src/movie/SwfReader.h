#pragma once

#include "movie/SwfMovie.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class SwfBodyDecoder;

// A sprite's own timeline (DefineSprite, tag 39). Tag offsets point into SwfMovie::body, like
// the movie's own tags.
struct SwfTimelineData
{
    quint16 id = 0;
    quint16 headerFrameCount = 0;
    QVector<SwfTag> tags; // nested tags in order, End excluded
    QVector<SwfFrame> frames; // one per ShowFrame; at least one (see SwfReader)
};

// Reads a movie as its bytes arrive: feed() every chunk, finish() when the input ends.
// The movie fills in as it goes: frames appear once their ShowFrame has arrived, so a
// download can show FrameLoaded and PercentLoaded while it runs.
//
// Bounded: the decompressed body never grows past maxBodySize nor, for CWS/ZWS, past
// FileLength - 8; nothing is allocated by a declared length alone. A stream that ends early,
// or whose compressed data breaks off, keeps what arrived (damaged() tells). Only input whose
// header cannot be read fails (failed(), error()).
class SwfLoader
{
public:
    static constexpr qsizetype DefaultMaxBodySize = qsizetype(256) * 1024 * 1024;

    explicit SwfLoader(qsizetype maxBodySize = DefaultMaxBodySize);
    ~SwfLoader();
    SwfLoader(const SwfLoader &) = delete;
    SwfLoader &operator=(const SwfLoader &) = delete;

    void feed(QByteArrayView bytes);
    // No more input: a tag cut short is dropped, and a timeline without any ShowFrame gets one
    // frame holding its tags so it can still be shown.
    void finish();

    bool hasHeader() const { return m_headerParsed; }
    // The End tag was read or the input finished (successfully or not).
    bool isComplete() const { return m_complete; }
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The data stopped short (truncated, broken compressed stream, size cap) but what came is kept.
    bool damaged() const { return !m_warning.isEmpty(); }
    QString warning() const { return m_warning; }

    const SwfMovie &movie() const { return m_movie; }
    SwfMovie takeMovie();

    int framesLoaded() const { return int(m_movie.frames.size()); }
    qint64 inputBytes() const { return m_inputBytes; } // raw (maybe compressed) bytes fed
    qint64 bytesLoaded() const; // uncompressed bytes so far, header included
    qint64 bytesTotal() const; // declared FileLength (0 until known)
    int percentLoaded() const; // 0..100; 100 once complete

private:
    void feedSlice(QByteArrayView bytes);
    void fail(const QString &message);
    void damage(const QString &message);
    bool parseFileHeader();
    void appendBody(const char *data, qsizetype size);
    void parse();
    void parseMovieHeader();
    void parseTags();
    void addTag(const SwfTag &tag);
    void complete();

    qsizetype m_maxBodySize;
    qsizetype m_bodyLimit = 0;
    QByteArray m_prefix; // file header bytes until complete
    std::unique_ptr<SwfBodyDecoder> m_decoder;
    SwfMovie m_movie;
    qint64 m_inputBytes = 0;
    qsizetype m_parsePos = 0; // next tag header in body
    int m_frameStart = 0;
    QString m_frameLabel;
    bool m_backgroundSet = false;
    bool m_fileHeaderParsed = false;
    bool m_headerParsed = false;
    bool m_endSeen = false;
    bool m_complete = false;
    QString m_error;
    QString m_warning;
};

// Whole-movie reading and the per-tag helpers the engine shares.
class SwfReader
{
public:
    static std::optional<SwfMovie> read(QByteArrayView data, QString *error = nullptr,
                                        qsizetype maxBodySize = SwfLoader::DefaultMaxBodySize);
    // Missing, unreadable or non-SWF files give nullopt and a message for the user.
    static std::optional<SwfMovie> readFile(const QString &path, QString *error = nullptr,
                                            qsizetype maxBodySize = SwfLoader::DefaultMaxBodySize);

    // The nested timeline of a DefineSprite tag of movie (nullopt if the tag is not a sprite
    // or too short for its id and frame count).
    static std::optional<SwfTimelineData> parseSprite(const SwfMovie &movie, const SwfTag &tag);
    static std::optional<SwfTimelineData> sprite(const SwfMovie &movie, quint16 characterId);

    // Tags that register a character under the UI16 id at the start of their payload.
    static bool isDefinitionTag(quint16 code);
};
