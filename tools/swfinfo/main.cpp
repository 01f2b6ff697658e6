// swfinfo MOVIE: prints the movie's header and tag counts as one JSON object.

#include "movie/SwfReader.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <cstdio>

namespace {

// Goes to stdout with exit code 0 when help is asked for, but to stderr with code 2 on a wrong
// argument count, so stdout then stays empty for a caller expecting JSON.
const char usage[] = "usage: swfinfo MOVIE\n"
                     "Prints the movie's header (signature, version, stage size, frame rate,\n"
                     "frame count, background) and how many tags of each code it holds, as one\n"
                     "JSON object.\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 &&
        (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.size() != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    QString error;
    const auto movie = SwfReader::readFile(args[1], &error);
    if (!movie) {
        std::fprintf(stderr, "swfinfo: %s\n", qPrintable(error));
        return 1;
    }
    const SwfHeader &h = movie->header;
    // Tag code to number of occurrences; operator[] starts a new code at 0, so the first tag of a
    // code makes it 1.
    QMap<int, int> counts;
    for (const SwfTag &tag : movie->tags)
        ++counts[tag.code];
    QJsonObject tags;
    // JSON keys are strings, so three tags of code 9 become "9":3.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        tags.insert(QString::number(it.key()), it.value());

    QJsonObject info;
    info.insert("signature", QString::fromLatin1(h.signature));
    info.insert("version", h.version);
    // Sizes are stored in twips, 20 to the pixel: 11000 gives 550. Dividing by a double keeps
    // fractions of a pixel.
    info.insert("width", h.frameSize.width() / 20.0);
    info.insert("height", h.frameSize.height() / 20.0);
    info.insert("frameRate", h.frameRate);
    // ShowFrame tags, not the reader's frames: it gives a movie without any one frame to show.
    info.insert("frameCount", counts.value(1));
    info.insert("headerFrameCount", h.headerFrameCount);
    info.insert("tags", tags);
    // HexRgb writes #rrggbb and leaves out any alpha.
    info.insert("background", movie->background.name(QColor::HexRgb));
    // Compact JSON has no line break of its own, so one is added after it.
    std::fputs(QJsonDocument(info).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
