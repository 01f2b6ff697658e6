#include "SwfBuilder.h"
#include "SwfEffectFixtures.h"
#include "SwfRenderFixtures.h"
#include "TestPaths.h"

#include "movie/SwfReader.h"
#include "movie/render/ButtonInput.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

// Thousands of damaged movies through reader, timeline and renderer. Passing means nothing
// crashed, hung or (under the sanitizers of ./test.sh) touched memory it should not.

namespace {

// The uncompressed form of a movie, so that damage lands in tags rather than in zlib data.
QByteArray uncompressed(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return swf;
    QByteArray out("FWS", 3);
    out.append(static_cast<char>(movie->header.version));
    const quint32 length = static_cast<quint32>(movie->body.size() + 8);
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((length >> (8 * i)) & 0xff));
    return out + movie->body;
}

// Where the tag headers of the top-level tags lie in an uncompressed file.
QVector<qsizetype> tagHeaders(const QByteArray &fws)
{
    QVector<qsizetype> headers;
    std::optional<SwfMovie> movie = SwfReader::read(fws);
    if (!movie)
        return headers;
    for (const SwfTag &tag : movie->tags) {
        const qsizetype payload = 8 + tag.offset;
        headers.append(payload - (tag.length >= 63 || payload - 6 >= 8 ? 6 : 2));
    }
    return headers;
}

class Mutator
{
public:
    explicit Mutator(quint32 seed)
        : m_random(seed)
    { }

    QByteArray mutate(const QByteArray &seed, const QVector<qsizetype> &headers)
    {
        QByteArray bytes = seed;
        if (bytes.size() < 16)
            return bytes;
        const int kind = m_random.bounded(6);
        const auto anywhere = [&] { return m_random.bounded(8, int(bytes.size())); };
        switch (kind) {
        case 0: { // a few bit flips
            const int flips = 1 + m_random.bounded(8);
            for (int i = 0; i < flips; ++i)
                bytes[anywhere()] ^= static_cast<char>(1 << m_random.bounded(8));
            break;
        }
        case 1: { // bytes set to values that stress sizes and counts
            static const char extremes[] = {'\x00', '\xff', '\x7f', '\x80', '\x3f', '\x01'};
            const int count = 1 + m_random.bounded(4);
            for (int i = 0; i < count; ++i)
                bytes[anywhere()] = extremes[m_random.bounded(6)];
            break;
        }
        case 2: // cut short
            bytes.truncate(anywhere());
            break;
        case 3: { // a tag claims another length
            if (headers.isEmpty())
                break;
            const qsizetype at = headers[m_random.bounded(int(headers.size()))];
            if (at + 6 > bytes.size())
                break;
            const quint16 header = quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
            if ((header & 0x3f) == 0x3f) {
                const quint32 lengths[] = {0, 1, 0xffffffffu, 0x7fffffffu,
                                           quint32(m_random.bounded(4096))};
                const quint32 length = lengths[m_random.bounded(5)];
                for (int i = 0; i < 4; ++i)
                    bytes[at + 2 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
            } else {
                const quint16 changed = quint16((header & ~0x3f) | m_random.bounded(64));
                bytes[at] = static_cast<char>(changed & 0xff);
                bytes[at + 1] = static_cast<char>(changed >> 8);
            }
            break;
        }
        case 4: // bytes taken out of the middle
            bytes.remove(anywhere(), 1 + m_random.bounded(16));
            break;
        default: { // random bytes put in
            const qsizetype at = anywhere();
            QByteArray noise;
            for (int i = 0, n = 1 + m_random.bounded(16); i < n; ++i)
                noise.append(static_cast<char>(m_random.bounded(256)));
            bytes.insert(at, noise);
            break;
        }
        }
        // The declared length follows the bytes now and then, so damage is not always caught
        // by the size alone.
        if (m_random.bounded(2) && bytes.startsWith("FWS")) {
            const quint32 length = static_cast<quint32>(bytes.size());
            for (int i = 0; i < 4; ++i)
                bytes[4 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
        }
        return bytes;
    }

    int bounded(int highest) { return m_random.bounded(highest); }

private:
    QRandomGenerator m_random;
};

// Plays a few frames, seeks about and draws each state small; returns frames drawn.
int exercise(const QByteArray &bytes, Mutator &random)
{
    RenderHarness h(bytes, QSize(48, 36), RenderQuality::High);
    if (!h.ok())
        return 0;
    int drawn = 0;
    const int frames = h.timeline().frameCount();
    for (int i = 0; i < 6; ++i) {
        h.timeline().tick(i % 3 != 2);
        h.render();
        ++drawn;
    }
    // The pointer across the stage, pressing and releasing: buttons change state and run
    // their actions.
    ButtonInput buttons;
    const QRect stage = h.library().movie().header.frameSize;
    for (int i = 0; i < 8; ++i) {
        const QPointF at(stage.x() + stage.width() * (i % 4) / 4.0,
                         stage.y() + stage.height() * (i / 4) / 2.0 + 200);
        buttons.pointer(h.timeline(), at, true, i % 2 == 1);
        bool handled = false;
        buttons.key(h.timeline(), 'a', &handled);
    }
    buttons.refresh(h.timeline());
    h.render();
    if (frames > 0) {
        h.timeline().seek(random.bounded(std::min(frames, 200)));
        h.render();
        h.timeline().seek(0, true);
        h.render();
        drawn += 2;
    }
    return drawn;
}

} // namespace

class TestFuzzMovies : public QObject
{
    Q_OBJECT

private slots:
    void damagedGeneratedMovies();
    void damagedCorpusMovies();
};

void TestFuzzMovies::damagedGeneratedMovies()
{
    const QVector<QByteArray> seeds {uncompressed(RenderFixtures::featureMovie()),
                                     uncompressed(RenderFixtures::animatedMovie()),
                                     uncompressed(EffectFixtures::effectMovie())};
    Mutator mutator(20261231);
    int drawn = 0;
    for (const QByteArray &seed : seeds) {
        const QVector<qsizetype> headers = tagHeaders(seed);
        QVERIFY(!headers.isEmpty());
        for (int i = 0; i < 1500; ++i)
            drawn += exercise(mutator.mutate(seed, headers), mutator);
    }
    QVERIFY(drawn > 0);
}

void TestFuzzMovies::damagedCorpusMovies()
{
    const QString dir = TestPaths::corpusDir();
    if (dir.isEmpty())
        QSKIP("no corpus folder beside the project");
    QVector<QByteArray> seeds;
    for (const QString &sub : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &name : QDir(dir + "/" + sub).entryList({"*.swf"}, QDir::Files)) {
            QFile file(dir + "/" + sub + "/" + name);
            if (file.open(QIODevice::ReadOnly))
                seeds.append(file.readAll());
        }
    }
    QVERIFY(!seeds.isEmpty());
    Mutator mutator(7001);
    int drawn = 0;
    for (const QByteArray &original : seeds) {
        const QByteArray seed = uncompressed(original);
        const QVector<qsizetype> headers = tagHeaders(seed);
        for (int i = 0; i < 60; ++i)
            drawn += exercise(mutator.mutate(seed, headers), mutator);
        // The compressed form too: broken zlib or LZMA data.
        for (int i = 0; i < 10; ++i)
            drawn += exercise(mutator.mutate(original, {}), mutator);
    }
    QVERIFY(drawn > 0);
}

QTEST_MAIN(TestFuzzMovies)
#include "tst_fuzz_movies.moc"
