/*
 * Builds SWF movies in memory as repeatable loads for the benchmarks. A movie defines its shapes
 * first, places each object at its own depth in the first frame, and afterwards sends only new
 * matrices for those depths, closing each frame with showFrame. Shape and matrix coordinates are
 * twips, 20 to a pixel, while stage sizes are given in pixels. The random generators start from
 * fixed seeds, so the same arguments give the same movie on each run; adding or reordering a
 * random draw changes everything drawn after it.
 */
#pragma once

#include "SwfBuilder.h"

#include <QRandomGenerator>

#include <cmath>

namespace BenchMovies {

// Thirty shapes that move every frame, so every frame draws something new.
inline SwfBuilder movingMovie(double fps, int frames)
{
    SwfBuilder b(10, QSize(550, 400), fps);
    b.setBackground(Qt::white);
    constexpr int shapes = 30;
    // The hue steps by 12 degrees, so the 30 shapes get 30 different colours; the last one wraps
    // from 360 to 0.
    for (int id = 1; id <= shapes; ++id)
        b.defineShapeRect(quint16(id), QRectF(0, 0, 600, 400),
                          QColor::fromHsv(id * 12 % 360, 200, 230));
    for (int id = 1; id <= shapes; ++id)
        b.placeObject2(quint16(id), quint16(id), QTransform::fromTranslate(id * 300, id * 200));
    b.showFrame();
    // The first frame is already shown above, so a count of 1 or less still gives a movie of one
    // frame.
    for (int frame = 1; frame < frames; ++frame) {
        // Positions wrap at 11000 x 8000 twips, which is the 550 x 400 stage. Shape 30 in frame 40
        // has x = 9000 + 2400 = 11400, which wraps to 400.
        for (int id = 1; id <= shapes; ++id)
            b.moveObject2(quint16(id),
                          QTransform::fromTranslate((id * 300 + frame * 60) % 11000,
                                                    (id * 200 + frame * 40) % 8000));
        b.showFrame();
    }
    return b;
}

// 400 gradient shapes with strokes on an 800 x 600 stage at 30 fps, of which `moving` move
// every frame (the topmost ones); with `stopped` the first frame stops the movie.
inline SwfBuilder gradientMovie(int moving, bool stopped)
{
    constexpr int px = 20;
    using Fill = SwfWriter::Fill;
    using Line = SwfWriter::Line;
    using Shape = SwfWriter::Shape;
    QRandomGenerator random(400);
    SwfBuilder b(10, QSize(800, 600), 30);
    b.setBackground(QColor(230, 240, 255));
    constexpr int shapes = 400;
    for (int id = 1; id <= shapes; ++id) {
        // Sizes run from 30 to 119 pixels. The box is centred on the origin, so the matrix given
        // later places the shape's centre.
        const int size = 30 + random.bounded(90);
        const QRect box(-size * px / 2, -size * px / 2, size * px, size * px);
        const QColor a = QColor::fromHsv(random.bounded(360), 200, 240);
        const QVector<SwfWriter::GradientStop> stops {{0, a}, {255, a.darker(170)}};
        const Fill fill = id % 2 ? Fill::radial(Fill::gradientBox(box), stops)
                                 : Fill::linear(Fill::gradientBox(box), stops);
        Shape shape({fill}, {Line {40, Qt::black}});
        shape.setFill0(1).setLine(1);
        if (id % 3)
            shape.ellipse(box);
        else
            shape.rectangle(box);
        b.defineShape(quint16(id), shape, 3);
    }
    // The stopped movie keeps a second frame after the stop, so it is the action that holds it on
    // the first.
    const int frames = stopped ? 2 : 90;
    for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < shapes; ++i) {
            // With 5 moving, indexes 0 to 394 are skipped after the first frame and depths 396 to
            // 400 get new matrices.
            if (frame > 0 && i < shapes - moving)
                continue; // the top ones move
            const double t = frame * 0.05 + i;
            // The centres swing between 70 and 730 pixels across and 50 and 550 down, so they stay
            // on the stage.
            const QTransform matrix = QTransform::fromTranslate(
                (400 + 330 * std::cos(t * 1.1 + i)) * px, (300 + 250 * std::sin(t * 0.7 + i)) * px);
            if (frame == 0)
                b.placeObject2(quint16(i + 1), quint16(i + 1), matrix);
            else
                b.moveObject2(quint16(i + 1), matrix);
        }
        // The action has to come before showFrame to belong to the first frame.
        if (stopped && frame == 0)
            b.stop();
        b.showFrame();
    }
    return b;
}

// A shape with a gradient fill and a stroke: an ellipse or a rounded-off square.
inline void defineGradientShape(SwfBuilder &b, quint16 id, int size, QRandomGenerator &random)
{
    using Fill = SwfWriter::Fill;
    using Line = SwfWriter::Line;
    using Shape = SwfWriter::Shape;
    constexpr int px = 20;
    const QColor a = QColor::fromHsv(random.bounded(360), 200, 240);
    // The middle stop's alpha is 200 to 255, so most shapes need blending inside as well as at
    // their edges.
    const QColor c = QColor::fromHsv(random.bounded(360), 220, 160, 200 + random.bounded(56));
    const QRect box(-size * px / 2, -size * px / 2, size * px, size * px);
    const QVector<SwfWriter::GradientStop> stops {{0, a}, {160, c}, {255, a.darker(150)}};
    const Fill fill = random.bounded(2) ? Fill::radial(Fill::gradientBox(box), stops)
                                        : Fill::linear(Fill::gradientBox(box), stops);
    // The stroke is 20 to 79 twips wide, from one pixel to just under four.
    Shape shape({fill}, {Line {static_cast<quint16>(20 + random.bounded(60)), Qt::black}});
    shape.setFill0(1).setLine(1);
    if (random.bounded(2))
        shape.ellipse(box);
    else
        shape.rectangle(box);
    b.defineShape(id, shape, 3);
}

// (a) 1,500 gradient shapes with strokes on 1280 x 720, every one moving every frame.
inline QByteArray denseMovie(int frames)
{
    constexpr int px = 20;
    QRandomGenerator random(1500);
    SwfBuilder b(10, QSize(1280, 720), 30);
    b.setBackground(Qt::white);
    // The 1,500 objects share 60 definitions, 25 objects to each: object 60 is at depth 61 and
    // uses shape 1 again.
    constexpr int kinds = 60;
    for (int id = 1; id <= kinds; ++id)
        defineGradientShape(b, static_cast<quint16>(id), 30 + random.bounded(50), random);
    struct Mover
    {
        // Position is in pixels and speed in pixels a frame; angle is in degrees and spin in
        // degrees a frame.
        double x, y, dx, dy, angle, spin;
    };
    QVector<Mover> movers;
    for (int i = 0; i < 1500; ++i) {
        movers.append({random.bounded(1280.0), random.bounded(720.0), random.bounded(6.0) - 3,
                       random.bounded(6.0) - 3, random.bounded(360.0), random.bounded(8.0) - 4});
    }
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < movers.size(); ++i) {
            Mover &m = movers[i];
            // Qt applies the rotation to the shape first and the translation after it, so each
            // object turns about its own centre.
            const QTransform matrix = QTransform().translate(m.x * px, m.y * px).rotate(m.angle);
            if (f == 0)
                b.placeObject2(static_cast<quint16>(i + 1), static_cast<quint16>(1 + i % kinds),
                               matrix);
            else
                b.moveObject2(static_cast<quint16>(i + 1), matrix);
            // Adding the stage width before the remainder keeps the value from going negative: x =
            // 1 with dx = -3 becomes 1278.
            m.x = std::fmod(m.x + m.dx + 1280, 1280);
            m.y = std::fmod(m.y + m.dy + 720, 720);
            m.angle += m.spin;
        }
        b.showFrame();
    }
    return b.bytes();
}

} // namespace BenchMovies
