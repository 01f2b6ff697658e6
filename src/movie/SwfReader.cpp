/*
 * Loads a SWF movie piece by piece. SwfLoader::feed() gathers the file header, picks a decoder by
 * signature and pushes the remaining bytes through it into the movie's body; after each slice,
 * parse() reads as many whole tags as have arrived and groups them into frames. finish() must
 * follow the last feed() to settle input that stops short, and takeMovie() comes last. A failure
 * leaves no usable movie, while damage keeps what was read and records a warning. SwfReader wraps
 * the loader for memory and files, and splits sprites into timelines of their own on request.
 */
#include "movie/SwfReader.h"

#include "movie/SwfStream.h"

#include <QFile>
#include <QFileInfo>

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <functional>

namespace {

constexpr qsizetype FileHeaderSize = 8;
constexpr qsizetype ZwsHeaderSize = 17;
constexpr qsizetype InitialReserve = qsizetype(1) << 20; // never reserve by a declared length
constexpr qsizetype DecodeChunk = qsizetype(64) * 1024;

// Incomplete leaves next unset, so a caller can keep its position and try the same tag again when
// more bytes are there.
enum class TagRead { Ok, End, Incomplete };

// One record header at pos, bounded by end. Incomplete: the header or payload runs past end.
TagRead readTag(QByteArrayView body, qsizetype pos, qsizetype end, SwfTag &tag, qsizetype &next)
{
    if (end - pos < 2)
        return TagRead::Incomplete;
    const auto byte = [&](qsizetype i) { return quint32(quint8(body[pos + i])); };
    // The little-endian word holds the code in its upper ten bits and the length in its lower six:
    // bytes 43 02 (hex) make 0x0243, which is code 9 with 3 payload bytes.
    const quint32 codeAndLength = byte(0) | (byte(1) << 8);
    qsizetype headerSize = 2;
    qsizetype length = codeAndLength & 0x3f;
    // Six bits of ones mean that the real length follows as 32 bits, so the record header grows
    // from 2 to 6 bytes.
    if (length == 0x3f) {
        if (end - pos < 6)
            return TagRead::Incomplete;
        length = qsizetype(byte(2) | (byte(3) << 8) | (byte(4) << 16) | (byte(5) << 24));
        headerSize = 6;
    }
    tag.code = quint16(codeAndLength >> 6);
    // Tested before the payload bound, so an End tag counts as End whatever length it declares.
    if (tag.code == 0) {
        next = pos + headerSize;
        return TagRead::End;
    }
    // Subtracting from the space left keeps a huge declared length out of any sum with pos.
    if (length > end - pos - headerSize)
        return TagRead::Incomplete;
    tag.offset = pos + headerSize;
    tag.length = length;
    next = tag.offset + length;
    return TagRead::Ok;
}

// Groups a timeline's tags into frames as they come.
class FrameCollector
{
public:
    // Keeps references to both lists, so they must outlive the collector.
    FrameCollector(QVector<SwfTag> &tags, QVector<SwfFrame> &frames, int version)
        : m_tags(tags)
        , m_frames(frames)
        , m_version(version)
    { }

    // The tag's offset counts from the start of body, so body must be the movie's whole body even
    // when the tags are a sprite's.
    void add(const SwfTag &tag, QByteArrayView body)
    {
        m_tags.append(tag);
        // The first label that is not empty names the frame; later ones before the next ShowFrame
        // are passed over.
        if (tag.code == 43 && m_label.isEmpty()) {
            SwfStream in(body.sliced(tag.offset, tag.length));
            m_label = in.readString(m_version);
        } else if (tag.code == 1) {
            // The ShowFrame is already in the list and so counts as part of its frame: if it is
            // the fourth tag, the frame is {0, 4} and the next one starts at index 4.
            m_frames.append(SwfFrame {m_frameStart, int(m_tags.size()) - m_frameStart, m_label});
            m_frameStart = int(m_tags.size());
            m_label.clear();
        }
    }

    // A timeline with no ShowFrame at all still shows its tags as one frame; tags after the
    // last ShowFrame of any other timeline are never shown, so they make no frame.
    void finish()
    {
        if (m_frames.isEmpty())
            m_frames.append(SwfFrame {0, int(m_tags.size()), m_label});
    }

private:
    QVector<SwfTag> &m_tags;
    QVector<SwfFrame> &m_frames;
    int m_version;
    int m_frameStart = 0;
    QString m_label;
};

} // namespace

// Turns the stored (maybe compressed) bytes after the file header into body bytes.
class SwfBodyDecoder
{
public:
    // More asks for the next input; End means that the stream is over or the sink is full; Error
    // goes with a text in message.
    enum class Status { More, End, Error };
    // Takes as many bytes as it wants; returns false once no more fit.
    using Sink = std::function<bool(const char *, qsizetype)>;

    virtual ~SwfBodyDecoder() = default;
    virtual Status push(QByteArrayView input, const Sink &sink) = 0;
    QString message;
};

namespace {

class PlainDecoder : public SwfBodyDecoder
{
public:
    // Stored bytes have no end mark, so End comes only from a full sink.
    Status push(QByteArrayView input, const Sink &sink) override
    {
        return sink(input.data(), input.size()) ? Status::More : Status::End;
    }
};

class ZlibDecoder : public SwfBodyDecoder
{
public:
    ZlibDecoder()
    {
        m_ok = inflateInit(&m_stream) == Z_OK;
        if (!m_ok)
            message = QStringLiteral("zlib could not start");
    }
    ~ZlibDecoder() override
    {
        // inflateEnd belongs only to a stream that inflateInit has set up.
        if (m_ok)
            inflateEnd(&m_stream);
    }

    Status push(QByteArrayView input, const Sink &sink) override
    {
        if (!m_ok)
            return Status::Error;
        char out[DecodeChunk];
        // zlib declares next_in without const, but inflate does not write to the input.
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
        m_stream.avail_in = uInt(input.size());
        for (;;) {
            m_stream.next_out = reinterpret_cast<Bytef *>(out);
            m_stream.avail_out = uInt(sizeof out);
            const int ret = inflate(&m_stream, Z_NO_FLUSH);
            const qsizetype produced = qsizetype(sizeof out) - m_stream.avail_out;
            // Output goes to the sink before the result code is examined, so bytes decoded ahead
            // of an error still reach the body.
            if (produced > 0 && !sink(out, produced))
                return Status::End;
            if (ret == Z_STREAM_END)
                return Status::End;
            if (ret == Z_BUF_ERROR)
                return Status::More; // needs more input
            if (ret == Z_OK) {
                // Spare output space with no input left means that inflate has given all it can. A
                // full buffer may hide pending output, so the loop runs again even when the input
                // is used up.
                if (m_stream.avail_in == 0 && m_stream.avail_out > 0)
                    return Status::More;
                continue;
            }
            // Also reached when the stream asks for a preset dictionary; msg may then be null,
            // hence the fallback text.
            message = QString::fromLatin1(m_stream.msg ? m_stream.msg : "inflate failed");
            return Status::Error;
        }
    }

private:
    z_stream m_stream {};
    bool m_ok = false;
};

class LzmaDecoder : public SwfBodyDecoder
{
public:
    // properties: the 5 LZMA property bytes; bodySize: FileLength - 8 as declared.
    LzmaDecoder(QByteArrayView properties, qint64 bodySize, quint64 memoryLimit)
    {
        m_ok = lzma_alone_decoder(&m_stream, memoryLimit) == LZMA_OK;
        if (!m_ok) {
            message = QStringLiteral("LZMA could not start");
            return;
        }
        // The ".lzma" header the decoder expects: properties, then the size (UI64).
        QByteArray header(properties.toByteArray());
        // All ones in the size field mean "unknown", in which case the stream must carry its own
        // end marker. The bytes go out lowest first: 258 becomes 02 01 and six zeros.
        quint64 size = bodySize > 0 ? quint64(bodySize) : ~quint64(0);
        for (int i = 0; i < 8; ++i)
            header.append(char((size >> (8 * i)) & 0xff));
        // Primes the decoder with these 13 bytes, so that later pushes can start directly with
        // compressed data. push() refuses to work while m_ok is false, so m_ok has to be set
        // before this call. The header yields no output, which is why the sink can ignore its
        // arguments.
        if (push(header, [](const char *, qsizetype) { return true; }) == Status::Error)
            m_ok = false;
    }
    // lzma_end accepts a stream that holds only LZMA_STREAM_INIT, so a failed start needs no test
    // here.
    ~LzmaDecoder() override { lzma_end(&m_stream); }

    Status push(QByteArrayView input, const Sink &sink) override
    {
        if (!m_ok)
            return Status::Error;
        char out[DecodeChunk];
        m_stream.next_in = reinterpret_cast<const uint8_t *>(input.data());
        m_stream.avail_in = size_t(input.size());
        for (;;) {
            m_stream.next_out = reinterpret_cast<uint8_t *>(out);
            m_stream.avail_out = sizeof out;
            const lzma_ret ret = lzma_code(&m_stream, LZMA_RUN);
            const qsizetype produced = qsizetype(sizeof out - m_stream.avail_out);
            if (produced > 0 && !sink(out, produced))
                return Status::End;
            if (ret == LZMA_STREAM_END)
                return Status::End;
            // No progress was possible with the input at hand; decoding can continue with the next
            // push.
            if (ret == LZMA_BUF_ERROR)
                return Status::More;
            if (ret == LZMA_OK) {
                if (m_stream.avail_in == 0 && m_stream.avail_out > 0)
                    return Status::More;
                continue;
            }
            message = ret == LZMA_MEMLIMIT_ERROR || ret == LZMA_MEM_ERROR
                ? QStringLiteral("LZMA dictionary too large")
                : QStringLiteral("LZMA data is corrupt");
            // Makes later pushes fail at once instead of running a broken stream.
            m_ok = false;
            return Status::Error;
        }
    }

private:
    lzma_stream m_stream = LZMA_STREAM_INIT;
    bool m_ok = false;
};

} // namespace

// Limits below 64, zero and negative ones included, are raised to 64 bytes.
SwfLoader::SwfLoader(qsizetype maxBodySize)
    : m_maxBodySize(std::max<qsizetype>(maxBodySize, 64))
{ }

SwfLoader::~SwfLoader() = default;

// Ends the load for good. The first error is the one kept, and setting m_complete stops feed() at
// its next slice.
void SwfLoader::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
    m_complete = true;
    m_decoder.reset();
}

// Records a problem without stopping the load; the first warning is kept.
void SwfLoader::damage(const QString &message)
{
    if (m_warning.isEmpty())
        m_warning = message;
}

void SwfLoader::feed(QByteArrayView bytes)
{
    m_inputBytes += bytes.size();
    // Slices keep each decoder call small (zlib counts in 32 bits) and let the End tag stop
    // the work early.
    constexpr qsizetype slice = qsizetype(1) << 20;
    for (qsizetype pos = 0; pos < bytes.size() && !m_complete; pos += slice)
        feedSlice(bytes.sliced(pos, std::min(slice, bytes.size() - pos)));
}

void SwfLoader::feedSlice(QByteArrayView bytes)
{
    // Input may be split anywhere, even inside the signature, so bytes collect in m_prefix until
    // the file header is whole. What follows the header in that buffer is the first input for the
    // decoder.
    if (!m_fileHeaderParsed) {
        m_prefix.append(bytes);
        if (!parseFileHeader())
            return;
        const qsizetype headerSize =
            m_movie.header.signature == "ZWS" ? ZwsHeaderSize : FileHeaderSize;
        bytes = QByteArrayView(m_prefix).sliced(headerSize);
    }
    // Returning false once the body reaches its limit makes the decoder report End, so no further
    // output is produced.
    const auto sink = [this](const char *data, qsizetype size) {
        appendBody(data, size);
        return m_movie.body.size() < m_bodyLimit;
    };
    const SwfBodyDecoder::Status status = m_decoder->push(bytes, sink);
    // On the first pass bytes is a view into m_prefix, so the buffer may be cleared only after the
    // push.
    m_prefix.clear();
    // Parsing comes before the status is examined, so tags decoded ahead of an error are kept.
    parse();
    // parse() may have met the End tag and destroyed the decoder; m_decoder may be used below only
    // because of this return.
    if (m_complete)
        return;
    if (status == SwfBodyDecoder::Status::Error) {
        // Without a movie header there is nothing to show and the error is final; with one, the
        // tags read so far remain as a damaged movie.
        if (!m_headerParsed)
            return fail(QStringLiteral("The movie's compressed data is corrupt (%1).")
                            .arg(m_decoder->message));
        damage(
            QStringLiteral("The movie's compressed data breaks off (%1).").arg(m_decoder->message));
        complete();
    } else if (status == SwfBodyDecoder::Status::End) {
        if (!m_headerParsed)
            return fail(QStringLiteral("The movie's header is cut short."));
        complete();
    }
}

// Checks the signature as soon as it shows and waits for the whole file header.
bool SwfLoader::parseFileHeader()
{
    static const QByteArray signatures[] = {"FWS", "CWS", "ZWS"};
    // Compares just the bytes present: "CW" still fits CWS and waits for more, while "CX" is
    // turned down at once.
    const qsizetype seen = std::min<qsizetype>(m_prefix.size(), 3);
    const bool known =
        std::any_of(std::begin(signatures), std::end(signatures),
                    [&](const QByteArray &s) { return m_prefix.first(seen) == s.first(seen); });
    if (!known) {
        fail(QStringLiteral("This is not a SWF movie (it does not start with FWS, CWS or ZWS)."));
        return false;
    }
    const bool lzma = m_prefix.startsWith("ZWS");
    // Returning false without an error means "wait"; finish() reports the case where the rest
    // never comes.
    if (m_prefix.size() < (lzma ? ZwsHeaderSize : FileHeaderSize))
        return false;

    SwfStream in(m_prefix);
    SwfHeader &header = m_movie.header;
    header.signature = in.readBytes(3);
    header.version = in.readU8();
    header.fileLength = in.readU32();
    m_fileHeaderParsed = true;

    // Signed 64-bit arithmetic lets a declared length below 8 go negative instead of wrapping
    // round: 3 gives -5, which the clamp for compressed movies turns into 0.
    const qint64 declaredBody = qint64(header.fileLength) - FileHeaderSize;
    if (header.signature == "FWS") {
        // An uncompressed body is taken as it stands; its declared length is only for progress.
        m_bodyLimit = m_maxBodySize;
        m_decoder = std::make_unique<PlainDecoder>();
    } else {
        m_bodyLimit = std::clamp<qint64>(declaredBody, 0, m_maxBodySize);
        if (lzma) {
            in.readU32(); // CompressedLength: not trusted, the stream's own end counts
            // The five property bytes follow the compressed length and complete the 17-byte
            // header. The memory limit is the body limit plus 64 MiB.
            m_decoder = std::make_unique<LzmaDecoder>(in.readView(5), declaredBody,
                                                      quint64(m_maxBodySize) + (quint64(64) << 20));
        } else {
            m_decoder = std::make_unique<ZlibDecoder>();
        }
    }
    m_movie.body.reserve(std::min<qsizetype>(m_bodyLimit, InitialReserve));
    if (declaredBody > m_maxBodySize)
        damage(QStringLiteral("The movie is larger than %1 MiB; only the start is read.")
                   .arg(m_maxBodySize >> 20));
    return true;
}

// Cuts a chunk at the limit: with a limit of 1000 and 990 bytes stored, a chunk of 64 adds 10.
void SwfLoader::appendBody(const char *data, qsizetype size)
{
    const qsizetype room = m_bodyLimit - m_movie.body.size();
    if (room > 0)
        m_movie.body.append(data, std::min(room, size));
}

void SwfLoader::parse()
{
    if (!m_headerParsed)
        parseMovieHeader();
    // A header completed just now lets its tags be read in the same call.
    if (m_headerParsed && !m_complete)
        parseTags();
}

void SwfLoader::parseMovieHeader()
{
    const QByteArray &body = m_movie.body;
    if (body.isEmpty())
        return;
    // The first five bits give the width of the rectangle's four fields. A first byte of 0x78
    // gives 15, so 5 + 4 * 15 = 65 bits, rounded up to 9 bytes; with 4 more for rate and frame
    // count, 13 bytes must be there before anything is read.
    const int rectBits = quint8(body[0]) >> 3;
    const qsizetype rectBytes = (5 + 4 * rectBits + 7) / 8;
    if (body.size() < rectBytes + 4)
        return;
    SwfStream in(body);
    SwfHeader &header = m_movie.header;
    header.frameSize = in.readRect();
    // The rate is fixed point with eight fraction bits: 0x1800 is 6144 / 256 = 24 frames per
    // second.
    header.frameRate = in.readU16() / 256.0;
    header.headerFrameCount = in.readU16();
    m_parsePos = in.pos();
    m_headerParsed = true;
}

void SwfLoader::parseTags()
{
    // The view is taken anew on each call because appending to the body may move its storage. Tags
    // hold offsets rather than pointers and so stay valid.
    const QByteArrayView body(m_movie.body);
    for (;;) {
        SwfTag tag;
        qsizetype next = 0;
        const TagRead result = readTag(body, m_parsePos, body.size(), tag, next);
        // m_parsePos still points at the start of the unfinished tag, which is read again from
        // there after the next slice.
        if (result == TagRead::Incomplete)
            return;
        m_parsePos = next;
        if (result == TagRead::End) {
            m_endSeen = true;
            return complete();
        }
        addTag(tag);
    }
}

// Groups frames by the same rules as FrameCollector, and also picks up the background colour and
// the character definitions. A change to the frame rules has to be made in both places.
void SwfLoader::addTag(const SwfTag &tag)
{
    SwfMovie &movie = m_movie;
    const int index = int(movie.tags.size());
    movie.tags.append(tag);
    if (tag.code == 43 && m_frameLabel.isEmpty()) {
        SwfStream in(movie.payload(tag));
        m_frameLabel = in.readString(movie.header.version);
    } else if (tag.code == 1) {
        movie.frames.append(SwfFrame {m_frameStart, index + 1 - m_frameStart, m_frameLabel});
        m_frameStart = index + 1;
        m_frameLabel.clear();
    } else if (tag.code == 9 && !m_backgroundSet && tag.length >= 3) {
        SwfStream in(movie.payload(tag));
        movie.background = in.readRgb();
        m_backgroundSet = true;
    } else if (SwfReader::isDefinitionTag(tag.code) && tag.length >= 2) {
        SwfStream in(movie.payload(tag));
        const quint16 id = in.readU16();
        if (!movie.definitions.contains(id)) // a repeated id keeps its first definition
            movie.definitions.insert(id, index);
    }
}

void SwfLoader::finish()
{
    // A load that has already ended, by End tag, limit or error, keeps its result.
    if (m_complete)
        return;
    if (!m_fileHeaderParsed) {
        if (m_prefix.isEmpty())
            return fail(QStringLiteral("The file is empty."));
        return fail(QStringLiteral("The movie's header is cut short."));
    }
    parse();
    if (m_complete)
        return;
    if (!m_headerParsed)
        return fail(QStringLiteral("The movie's header is cut short."));
    // A compressed stream that had reached its own end would have completed in feedSlice(), so
    // getting here means it was cut off. Uncompressed data has no such mark, and complete() judges
    // it by the bytes left over.
    if (m_movie.header.signature != "FWS")
        damage(QStringLiteral("The movie's compressed data ends early."));
    complete();
}

void SwfLoader::complete()
{
    if (m_complete)
        return;
    m_complete = true;
    m_decoder.reset();
    // Comes before the cut-tag check because the first warning is kept: a tag cut by the limit is
    // reported as a size problem, not as missing data.
    if (m_movie.body.size() >= m_maxBodySize)
        damage(QStringLiteral("The movie is larger than %1 MiB; only the start is read.")
                   .arg(m_maxBodySize >> 20));
    // A movie that stops exactly between two tags leaves no bytes over and gets no warning, even
    // without an End tag.
    if (!m_endSeen && m_parsePos < m_movie.body.size())
        damage(QStringLiteral("The movie ends inside a tag; the rest is missing."));
    // Without any ShowFrame the tags still make one frame; after the last ShowFrame they make
    // none (nothing would show them).
    if (m_movie.frames.isEmpty())
        m_movie.frames.append(SwfFrame {0, int(m_movie.tags.size()), m_frameLabel});
}

// Moves the movie out, so call it once and after the load has ended; bytesLoaded() and
// bytesTotal() read from the same object.
SwfMovie SwfLoader::takeMovie()
{
    return std::move(m_movie);
}

qint64 SwfLoader::bytesLoaded() const
{
    // Counts decompressed bytes plus the file header, the same measure as the declared length in
    // bytesTotal().
    return m_fileHeaderParsed ? FileHeaderSize + m_movie.body.size() : 0;
}

qint64 SwfLoader::bytesTotal() const
{
    return m_fileHeaderParsed ? qint64(m_movie.header.fileLength) : 0;
}

int SwfLoader::percentLoaded() const
{
    if (m_complete)
        return failed() ? 0 : 100;
    const qint64 total = bytesTotal();
    if (total <= 0)
        return 0;
    // Stays at 99 until the load is complete, even if the body outgrows its declared length. With
    // 492 body bytes of a declared 1000 it gives (8 + 492) * 100 / 1000 = 50.
    return int(std::min<qint64>(99, bytesLoaded() * 100 / total));
}

// ---- SwfReader ----

std::optional<SwfMovie> SwfReader::read(QByteArrayView data, QString *error, qsizetype maxBodySize)
{
    SwfLoader loader(maxBodySize);
    loader.feed(data);
    loader.finish();
    // Only a failure gives nullopt; a damaged movie is returned like a whole one, and its warning
    // is not passed on.
    if (loader.failed()) {
        if (error)
            *error = loader.error();
        return std::nullopt;
    }
    return loader.takeMovie();
}

std::optional<SwfMovie> SwfReader::readFile(const QString &path, QString *error,
                                            qsizetype maxBodySize)
{
    const auto failWith = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return failWith(QStringLiteral("The file %1 does not exist.").arg(path));
    if (info.isDir())
        return failWith(QStringLiteral("%1 is a folder, not a movie.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(
            QStringLiteral("The file %1 cannot be opened: %2").arg(path, file.errorString()));
    SwfLoader loader(maxBodySize);
    // Stops reading the file as soon as the load ends, so data after the End tag is not read to
    // the finish.
    while (!loader.isComplete()) {
        const QByteArray chunk = file.read(qint64(1) << 20);
        // An empty chunk is the end of the file or a read error; in both cases finish() judges
        // what has arrived.
        if (chunk.isEmpty())
            break;
        loader.feed(chunk);
    }
    loader.finish();
    if (loader.failed())
        return failWith(loader.error());
    return loader.takeMovie();
}

std::optional<SwfTimelineData> SwfReader::parseSprite(const SwfMovie &movie, const SwfTag &tag)
{
    // The payload must hold the id and frame count, 4 bytes in all, and lie inside the body, since
    // payload() slices without a check of its own.
    if (tag.code != 39 || tag.length < 4 || tag.offset < 0 ||
        tag.offset + tag.length > movie.body.size())
        return std::nullopt;
    SwfTimelineData data;
    SwfStream in(movie.payload(tag));
    data.id = in.readU16();
    data.headerFrameCount = in.readU16();
    const QByteArrayView body(movie.body);
    const qsizetype end = tag.offset + tag.length;
    FrameCollector frames(data.tags, data.frames, movie.header.version);
    // Nested tags start after those 4 bytes and are bounded by the sprite: a payload at offset 100
    // with length 50 is read from 104 to 150. Their offsets count from the start of the movie's
    // body, so movie.payload() works for them too.
    qsizetype pos = tag.offset + 4;
    for (;;) {
        SwfTag nested;
        qsizetype next = 0;
        if (readTag(body, pos, end, nested, next) != TagRead::Ok)
            break; // End, or a tag running past the sprite: the timeline stops there
        frames.add(nested, body);
        pos = next;
    }
    frames.finish();
    return data;
}

std::optional<SwfTimelineData> SwfReader::sprite(const SwfMovie &movie, quint16 characterId)
{
    const auto it = movie.definitions.constFind(characterId);
    if (it == movie.definitions.constEnd() || *it < 0 || *it >= movie.tags.size())
        return std::nullopt;
    // The id may belong to another kind of character; parseSprite() then returns nullopt because
    // of the tag code.
    return parseSprite(movie, movie.tags[*it]);
}

// Decides which tags addTag() indexes by the 16-bit id at the start of their payload, so a code
// listed here must belong to a tag that begins with one.
bool SwfReader::isDefinitionTag(quint16 code)
{
    switch (code) {
    case 2: // DefineShape
    case 6: // DefineBits
    case 7: // DefineButton
    case 10: // DefineFont
    case 11: // DefineText
    case 14: // DefineSound
    case 20: // DefineBitsLossless
    case 21: // DefineBitsJPEG2
    case 22: // DefineShape2
    case 32: // DefineShape3
    case 33: // DefineText2
    case 34: // DefineButton2
    case 35: // DefineBitsJPEG3
    case 36: // DefineBitsLossless2
    case 37: // DefineEditText
    case 39: // DefineSprite
    case 46: // DefineMorphShape
    case 48: // DefineFont2
    case 60: // DefineVideoStream
    case 75: // DefineFont3
    case 83: // DefineShape4
    case 84: // DefineMorphShape2
    case 87: // DefineBinaryData
    case 90: // DefineBitsJPEG4
    case 91: // DefineFont4
        return true;
    default:
        return false;
    }
}
