// Scripts that make tens of thousands of clips and find them by name: the cost of a name
// lookup as the child list grows.

#include "ActionAssembler.h"
#include "SwfBuilder.h"

#include "movie/SwfReader.h"
#include "movie/render/Timeline.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

CharacterLibraryPtr libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

// Runs `body` for i = from .. to - 1 in one button run, with i in register 1.
ActionBlock loop(int from, int to, const QString &body)
{
    // The loop tests at its end, so the body runs once before the first comparison and from must
    // be less than to. The increment's value stays on the stack after the store, and less2
    // compares it with the limit. The body goes straight in front of the next push, so it has to
    // end with its own semicolon, leave the stack as it found it and hold no percent-number that a
    // later arg would replace.
    ActionBlock block;
    block.swfVersion = 7;
    block.code = ActionAssembler::assemble(QStringLiteral("push %1; store 1; pop; "
                                                          "top: %2"
                                                          "push r:1; increment; store 1; "
                                                          "push %3; less2; if top")
                                               .arg(from)
                                               .arg(body)
                                               .arg(to));
    return block;
}

// The four timed passes share one timeline and depend on their order: the first makes the clips
// c0, c1 and so on, the find pass looks them up, and renaming comes last because it takes those
// names away.
void measure(int clips)
{
    SwfBuilder b(7, QSize(100, 100), 12);
    b.showFrame();
    MovieTimeline timeline(libraryOf(b.bytes()));
    constexpr int chunk = 2000; // within one run's step budget
    QElapsedTimer timer;
    timer.start();
    // With 5000 clips the runs cover 0 to 1999, 2000 to 3999 and 4000 to 4999. Assembling each
    // run's code falls inside the timed span.
    for (int i = 0; i < clips; i += chunk)
        timeline.runButtonActions({1},
                                  loop(i, std::min(clips, i + chunk),
                                       "push r:1 \"c\" r:1; add2; push 2 \"_root\"; getvar; "
                                       "push \"createEmptyMovieClip\"; callmethod; pop; "));
    const double makeMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    for (int i = 0; i < clips; i += chunk)
        timeline.runButtonActions({1},
                                  loop(i, std::min(clips, i + chunk),
                                       "push \"c\" r:1; add2; getvar; push \"_x\"; "
                                       "getmember; pop; "));
    const double findMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    // Every clip is named "c" and a number at this point, so "none" matches no clip.
    for (int i = 0; i < clips; i += chunk)
        timeline.runButtonActions(
            {1}, loop(i, std::min(clips, i + chunk), "push \"none\"; getvar; pop; "));
    const double missMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    // Each rename finds its clip by name first, so this figure includes a lookup.
    for (int i = 0; i < clips; i += chunk)
        timeline.runButtonActions({1},
                                  loop(i, std::min(clips, i + chunk),
                                       "push \"c\" r:1; add2; getvar; push \"_name\" "
                                       "\"d\" r:1; add2; setmember; "));
    const double renameMs = timer.nsecsElapsed() / 1e6;
    std::printf("%6d clips: make %8.1f ms, find each %6.2f us, miss %6.2f us, rename each "
                "%6.2f us\n",
                clips, makeMs, findMs * 1000 / clips, missMs * 1000 / clips,
                renameMs * 1000 / clips);
}

} // namespace

// Clip counts from the command line; 1,000 to 50,000 without.
int main(int argc, char **argv)
{
    QList<int> counts;
    // Text that is not a number reads as 0 and is raised to 1, which also keeps the per-clip
    // divisions valid.
    for (int i = 1; i < argc; ++i)
        counts.append(std::max(1, QByteArray(argv[i]).toInt()));
    if (counts.isEmpty())
        counts = {1000, 5000, 20000, 50000};
    for (const int clips : counts)
        measure(clips);
    return 0;
}
