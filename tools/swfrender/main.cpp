// swfrender MOVIE FRAME OUT.png [WIDTH HEIGHT]: draws frame FRAME (from 0) of a movie, shown
// whole at quality "High", into a PNG; the size defaults to the stage's.

#include "movie/SwfReader.h"
#include "movie/render/MovieRenderer.h"
#include "movie/render/Timeline.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

const char usage[] = "usage: swfrender MOVIE FRAME OUT.png [WIDTH HEIGHT]\n"
                     "Draws frame FRAME (from 0) of the movie, shown whole at quality High, into\n"
                     "a PNG of the stage's size or of WIDTH x HEIGHT pixels.\n";

// Returns the exit code for a failed run, so main can report and leave in one statement; a wrong
// argument count exits with 2 instead.
int fail(const QString &message)
{
    QTextStream(stderr) << "swfrender: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before the application starts, so usage is all the tool prints.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // argc includes the program name, so these are three or five arguments: a width without a
    // height is refused.
    if (argc != 4 && argc != 6) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Qt picks its platform plugin while QGuiApplication is constructed, so this has to come
    // first. Offscreen lets the tool run without a display; a value the caller has already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    QString error;
    std::optional<SwfMovie> movie = SwfReader::readFile(args[1], &error);
    if (!movie)
        return fail(QStringLiteral("cannot read %1: %2").arg(args[1], error));

    bool ok = false;
    const int frame = args[2].toInt(&ok);
    if (!ok || frame < 0)
        return fail(QStringLiteral("bad frame number: %1").arg(args[2]));

    const QRect stage = movie->header.frameSize;
    // Twips to whole pixels, rounded: 11010 twips are 550.5 pixels and give 551.
    QSize size(qRound(stage.width() / 20.0), qRound(stage.height() / 20.0));
    if (args.size() == 6) {
        bool okWidth = false, okHeight = false;
        size = QSize(args[4].toInt(&okWidth), args[5].toInt(&okHeight));
        if (!okWidth || !okHeight)
            return fail(QStringLiteral("bad size: %1 x %2").arg(args[4], args[5]));
    }
    // Checks the stage's own size as well as a given one, before any drawing is set up for it.
    if (size.width() < 1 || size.height() < 1 || size.width() > 16384 || size.height() > 16384)
        return fail(
            QStringLiteral("size out of range: %1 x %2").arg(size.width()).arg(size.height()));

    // The movie is moved out of the optional here, so it must not be read afterwards; stage is a
    // copy taken earlier for that reason.
    auto library =
        std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
    MovieTimeline timeline(library);
    // Tested apart from the range check below, which would otherwise name -1 as the last frame.
    if (timeline.frameCount() == 0)
        return fail(QStringLiteral("%1 has no frames").arg(args[1]));
    // Frames count from 0: with 48 frames, 47 is the last one accepted.
    if (frame >= timeline.frameCount())
        return fail(QStringLiteral("frame %1 is past the last frame (%2)")
                        .arg(frame)
                        .arg(timeline.frameCount() - 1));
    timeline.seek(frame);

    MovieRenderer renderer;
    renderer.setQuality(RenderQuality::High);
    // Quality and view are set before render, and the image is read only after it.
    renderer.setView(MovieRenderer::showAll(stage, size), size);
    renderer.render(timeline);
    // The format is named, so the file is a PNG whatever its extension.
    if (!renderer.image().save(args[3], "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(args[3]));
    return 0;
}
