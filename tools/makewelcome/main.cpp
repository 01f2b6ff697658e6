// makewelcome OUTPUT [HUE]: writes the welcome movie, a short looping animation of coloured
// shapes (550 x 400 px, 24 fps). HUE turns every colour round the colour wheel by that many
// degrees, so each language's movie has colours of its own.

#include "movie/SwfWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

namespace {

constexpr int StageWidth = 550, StageHeight = 400; // pixels
constexpr int Frames = 48; // two seconds; every motion repeats after them
constexpr int Twips = 20;

enum Character : quint16 { Backdrop = 1, Square = 2, FirstBall = 3 };
enum Depth : quint16 { BackdropDepth = 1, SquareDepth = 2, FirstBallDepth = 3 };

const QColor ballColours[] = {QColor(0xff, 0x6b, 0x6b), QColor(0xff, 0xd9, 0x3d),
                              QColor(0x6b, 0xcb, 0x77), QColor(0xc7, 0x7d, 0xff)};
constexpr int BallCount = 4;
// Two balls on each side of the square in the middle.
constexpr double ballX[BallCount] = {80, 170, 380, 470};

int hueShift = 0;

// A colour of the design, turned by the hue shift.
QColor tinted(const QColor &colour)
{
    if (hueShift == 0)
        return colour;
    const QColor hsv = colour.toHsv();
    return QColor::fromHsv((hsv.hue() + hueShift) % 360, hsv.saturation(), hsv.value(),
                           hsv.alpha());
}

QTransform placed(double xPx, double yPx, double scale = 1, double degrees = 0)
{
    QTransform m;
    m.translate(xPx * Twips, yPx * Twips);
    m.rotate(degrees);
    m.scale(scale, scale);
    return m;
}

void defineCharacters(SwfWriter &movie)
{
    // A vertical gradient over the whole stage: the gradient square's x axis turned downwards.
    const double w = StageWidth * Twips, h = StageHeight * Twips;
    const QTransform vertical(0, h / 32768.0, -w / 32768.0, 0, w / 2, h / 2);
    SwfWriter::Shape backdrop({SwfWriter::Fill::linear(
        vertical,
        {{0, tinted(QColor(0x2b, 0x3f, 0x77))}, {255, tinted(QColor(0x11, 0x1a, 0x3a))}})});
    backdrop.setFill0(1).rectangle(QRect(0, 0, int(w), int(h)));
    movie.defineShape(Backdrop, backdrop, 2);

    const int half = 32 * Twips;
    SwfWriter::Shape square({SwfWriter::Fill::solid(tinted(QColor(0x4d, 0x96, 0xff)))},
                            {SwfWriter::Line::solid(3 * Twips, QColor(0xff, 0xff, 0xff))});
    square.setFill0(1).setLine(1).rectangle(QRect(-half, -half, 2 * half, 2 * half));
    movie.defineShape(Square, square, 1);

    const int radius = 26 * Twips;
    for (int i = 0; i < BallCount; ++i)
        movie.defineShapeEllipse(quint16(FirstBall + i),
                                 QRectF(-radius, -radius, 2 * radius, 2 * radius),
                                 tinted(ballColours[i]));
}

// The square turns a quarter (which looks the same as none) and glows through the colours.
SwfColorTransform squareGlow(double phase)
{
    SwfColorTransform glow;
    glow.redAdd = qint16(std::lround(70 * std::sin(phase)));
    glow.greenAdd = qint16(std::lround(50 * std::sin(phase + 2 * M_PI / 3)));
    glow.blueAdd = qint16(std::lround(-40 * std::sin(phase + 4 * M_PI / 3)));
    return glow;
}

void animate(SwfWriter &movie)
{
    for (int frame = 0; frame < Frames; ++frame) {
        const double phase = 2 * M_PI * frame / Frames;
        const QTransform squareMatrix =
            placed(StageWidth / 2.0, StageHeight / 2.0, 1 + 0.1 * std::sin(2 * phase),
                   90.0 * frame / Frames);
        if (frame == 0) {
            movie.placeObject2(BackdropDepth, Backdrop);
            movie.placeObject2(SquareDepth, Square, squareMatrix, squareGlow(phase));
        } else {
            movie.moveObject2(SquareDepth, squareMatrix, squareGlow(phase));
        }
        for (int i = 0; i < BallCount; ++i) {
            // The balls ride a wave, each a quarter of a period behind the one before.
            const double ballPhase = phase - i * 2 * M_PI / BallCount;
            const double x = ballX[i];
            const double y = StageHeight / 2.0 - 120 * std::sin(ballPhase);
            const double squash = 1 + 0.12 * std::cos(2 * ballPhase);
            const QTransform matrix = placed(x, y, squash);
            const quint16 depth = quint16(FirstBallDepth + i);
            if (frame == 0)
                movie.placeObject2(depth, quint16(FirstBall + i), matrix);
            else
                movie.moveObject2(depth, matrix);
        }
        movie.showFrame();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool hueOk = true;
    if (args.size() == 3)
        hueShift = args[2].toInt(&hueOk);
    if (args.size() < 2 || args.size() > 3 || !hueOk || hueShift < 0 || hueShift >= 360) {
        std::fprintf(stderr, "usage: makewelcome OUTPUT.swf [HUE 0-359]\n");
        return 2;
    }
    SwfWriter movie(10, QSize(StageWidth, StageHeight), 24);
    movie.setBackground(tinted(QColor(0x1d, 0x2b, 0x53)));
    defineCharacters(movie);
    animate(movie);

    const QString output = args[1];
    QDir().mkpath(QFileInfo(output).absolutePath());
    QSaveFile file(output);
    const QByteArray bytes = movie.bytes(SwfWriter::Compression::Zlib);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "makewelcome: cannot write %s: %s\n", qPrintable(output),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
