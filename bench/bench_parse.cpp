// Parsing speed of the movie reader on a large generated movie (plain, zlib and LZMA).

#include "SwfBuilder.h"

#include "movie/SwfReader.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

// 50,000 tags: 1,000 shapes, then about 10,000 frames of places, moves, removes and actions.
SwfBuilder largeMovie()
{
    SwfBuilder b(10, QSize(550, 400), 24);
    b.setBackground(Qt::white);
    for (int id = 1; id <= 1000; ++id)
        b.defineShapeRect(quint16(id), QRectF(0, 0, 200 + id, 200),
                          QColor::fromHsv(id % 360, 200, 220));
    int tags = 1001;
    int frame = 0;
    while (tags < 50000) {
        // Depths cycle through 1 to 200. The first 200 frames fill each once, so later moves and
        // removes find an object there.
        const quint16 depth = quint16(1 + frame % 200);
        if (frame < 200) {
            b.placeObject2(depth, quint16(1 + frame), QTransform::fromTranslate(frame * 10, 0));
        } else {
            b.moveObject2(depth, QTransform::fromTranslate(frame % 550 * 20, frame % 400 * 20));
            // The depth emptied lies 7 ahead of the one moved and is refilled at once: frame 200
            // moves depth 1, then removes depth 8 and places character 201 there.
            b.removeObject2(quint16(1 + (frame + 7) % 200));
            b.placeObject2(quint16(1 + (frame + 7) % 200), quint16(1 + frame % 1000));
            b.doAction(SwfBuilder::actionPlay());
            // With the 2 added below, this makes 5 for the move, remove, place, action and frame
            // end. The count must follow the calls, as it ends the loop.
            tags += 3;
        }
        if (frame % 100 == 0) {
            b.frameLabel(QStringLiteral("label%1").arg(frame));
            ++tags;
        }
        b.showFrame();
        tags += 2;
        ++frame;
    }
    return b;
}

void measure(const char *name, const QByteArray &bytes, int rounds)
{
    // -1 means no round is timed yet. The fastest round is kept, being the one other work on the
    // machine disturbed least.
    qint64 best = -1;
    qsizetype tags = 0, frames = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto movie = SwfReader::read(bytes);
        // The clock is read before the result is checked, and the movie is freed at the end of the
        // round, so neither is timed.
        const qint64 ns = timer.nsecsElapsed();
        if (!movie) {
            std::printf("%s: read failed\n", name);
            return;
        }
        tags = movie->tags.size();
        frames = movie->frames.size();
        best = best < 0 ? ns : std::min(best, ns);
    }
    std::printf("%-4s %8lld bytes  %6lld tags  %5lld frames  best of %d: %8.2f ms total, %6.1f ns "
                "per tag\n",
                name, static_cast<long long>(bytes.size()), static_cast<long long>(tags),
                static_cast<long long>(frames), rounds, best / 1e6, double(best) / double(tags));
}

} // namespace

int main()
{
    const SwfBuilder movie = largeMovie();
    measure("FWS", movie.bytes(SwfBuilder::Compression::None), 10);
    measure("CWS", movie.bytes(SwfBuilder::Compression::Zlib), 10);
    measure("ZWS", movie.bytes(SwfBuilder::Compression::Lzma), 10);
    return 0;
}
