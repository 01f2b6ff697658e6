// What a shape costs to draw each way, on the shapes of two movies, one thread, High quality:
// its fills alone; fills and strokes stroked every time; strokes filled from outlines stroked
// once; and, for shapes that only move, the whole shape copied from a raster of itself drawn
// once per sub-pixel phase (placed at the nearest phase).
// Prints milliseconds a frame, the memory the rasters take and how far each way's pixels lie
// from the direct drawing.
//
//   bench_shape_work [frames]

#include "BenchMovies.h"
#include "SwfRenderFixtures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTextStream>
#include <QThreadPool>

#include <cmath>
#include <functional>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The movie's placed shapes at their current frame, in device pixels.
struct Placed
{
    ShapeGeometryPtr geometry;
    QTransform toDevice;
};

// Takes the root's direct objects only, without going into nested clips. The matrices are those of
// the current frame, so the list has to be built anew after each tick. The object's own matrix
// applies first, then the view.
QVector<Placed> placedShapes(RenderHarness &h, const QTransform &view)
{
    QVector<Placed> shapes;
    for (const auto &[depth, object] : h.timeline().root().objects)
        shapes.append({h.library().geometry(object.characterId), object.matrix * view});
    return shapes;
}

// Direct stroking and the outline stroker both get their pen here, so the two ways work from the
// same width, cap, join and miter limit. QPen has one cap style for both ends, and the start cap
// fills it.
QPen penFor(const ShapePart &part)
{
    QPen pen(part.brush, part.line.width, Qt::SolidLine, part.line.startCap, part.line.join);
    pen.setMiterLimit(part.line.miterLimit);
    return pen;
}

// Each pixel counts by its worst channel: differences of 3, 1, 0 and 2 count as 3, both for the
// maximum returned and for the mean. Both images must be 32-bit, and b at least as large as a,
// since a's size drives the loops.
int maxDifference(const QImage &a, const QImage &b, double *mean)
{
    int worst = 0;
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max(
                {std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                 std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
            worst = std::max(worst, d);
            total += d;
        }
    }
    *mean = double(total) / (qint64(a.width()) * a.height());
    return worst;
}

// Runs `work` on a pool thread, as the renderer's bands do (the painter fills there itself).
double onPoolMs(const std::function<void()> &work)
{
    // The clock starts inside the task, so starting the thread is not counted. The task writes ms
    // and uses work by reference; waiting for the pool before returning keeps both alive and makes
    // ms ready to read.
    double ms = 0;
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.start([&] {
        QElapsedTimer timer;
        timer.start();
        work();
        ms = timer.nsecsElapsed() / 1e6;
    });
    pool.waitForDone();
    return ms;
}

// Draws the same list of shapes in three ways, each into a fresh image of one size and background,
// so the results can be compared pixel by pixel. Outlines and rasters are kept between calls,
// which is what the repeated timings rely on. Both caches identify shapes by address, so the
// geometry must outlive this object. Nothing is locked: one thread at a time may draw.
class Ways
{
public:
    // budget: bytes of rasters kept at most (all are let go past it); 0 keeps every one.
    Ways(const QSize &size, const QColor &background, int phases, qint64 budget = 0)
        : m_size(size)
        , m_background(background)
        , m_phases(phases)
        , m_budget(budget)
    { }

    // With strokes off this gives the cost of the fills alone; with strokes on it is the reference
    // the other ways are compared with. Parts are drawn in list order because later ones cover
    // earlier ones.
    QImage direct(const QVector<Placed> &shapes, bool strokes)
    {
        return draw([&](QPainter &p) {
            for (const Placed &s : shapes) {
                p.setTransform(s.toDevice);
                for (const ShapePart &part : s.geometry->parts) {
                    if (part.kind == ShapePart::Kind::Fill)
                        p.fillPath(part.path, part.brush);
                    else if (strokes)
                        p.strokePath(part.path, penFor(part));
                }
            }
        });
    }

    // A kept outline is in the shape's own coordinates and the painter's transform is applied when
    // it is filled, so one outline serves every position, scale and angle.
    QImage outlines(const QVector<Placed> &shapes)
    {
        return draw([&](QPainter &p) {
            for (const Placed &s : shapes) {
                p.setTransform(s.toDevice);
                for (const ShapePart &part : s.geometry->parts) {
                    if (part.kind == ShapePart::Kind::Fill)
                        p.fillPath(part.path, part.brush);
                    else
                        p.fillPath(outline(part), part.brush);
                }
            }
        });
    }

    QImage rasters(const QVector<Placed> &shapes)
    {
        return draw([&](QPainter &p) {
            for (const Placed &s : shapes) {
                // The nearest phase: a shape lands at most half a phase from where it belongs.
                const double x = std::round(s.toDevice.dx() * m_phases);
                const double y = std::round(s.toDevice.dy() * m_phases);
                // Floor, not truncation, keeps the phase between 0 and m_phases - 1 left of or
                // above the origin too. With 4 phases and dx = -3.3, x is -13, the whole pixel is
                // -4 and fx is 3: the shape lands at -3.25.
                const QPoint whole(int(std::floor(x / m_phases)), int(std::floor(y / m_phases)));
                const int fx = int(x - double(whole.x()) * m_phases);
                const int fy = int(y - double(whole.y()) * m_phases);
                const Raster &r = raster(s, fx, fy);
                // The painter has no transform here, so the raster's pixels are copied one to one.
                // The reference r must be used before the next raster call, which may change or
                // clear the table.
                p.drawImage(whole + r.offset, r.image);
            }
        });
    }

    qint64 rasterBytes() const
    {
        qint64 bytes = 0;
        for (const Raster &r : m_rasters)
            bytes += r.image.sizeInBytes();
        return bytes;
    }
    void forgetRasters() { m_rasters.clear(); }
    // Makes the next outlines call stroke everything again, for the cold timing.
    void forgetOutlines() { m_outlines.clear(); }

private:
    struct Raster
    {
        QImage image;
        // From the whole pixel holding the shape's origin to the image's top left corner; negative
        // where the shape reaches left of or above its origin.
        QPoint offset;
    };

    QImage draw(const std::function<void(QPainter &)> &shapes)
    {
        QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(image.rect(), m_background);
        p.setPen(Qt::NoPen);
        shapes(p);
        return image;
    }

    // The stroker yields only a path, so callers fill it with the part's brush. The reference
    // holds until the table next changes.
    const QPainterPath &outline(const ShapePart &part)
    {
        auto it = m_outlines.find(&part);
        if (it == m_outlines.end()) {
            QPainterPathStroker stroker(penFor(part));
            it = m_outlines.insert(&part, stroker.createStroke(part.path));
        }
        return *it;
    }

    const Raster &raster(const Placed &s, int fx, int fy)
    {
        // The position itself is left out and only its phase goes in, so a shape moved by whole
        // pixels finds its raster again, while a new scale or angle needs another one.
        const quint64 key =
            qHashMulti(0, quintptr(s.geometry.get()), s.toDevice.m11(), s.toDevice.m12(),
                       s.toDevice.m21(), s.toDevice.m22(), fx, fy);
        auto it = m_rasters.find(key);
        if (it != m_rasters.end())
            return *it;
        QTransform local = s.toDevice;
        // Puts the shape's origin inside pixel 0 at its phase: fx = 3 of 4 phases gives 0.75.
        local.setMatrix(local.m11(), local.m12(), 0, local.m21(), local.m22(), 0,
                        double(fx) / m_phases, double(fy) / m_phases, 1);
        // The two extra pixels on each side leave room for antialiased edges. Bounds from -10.25
        // to 10.75 widen to -11 to 11, then to -13 to 13, so the image is 26 wide.
        const QRect box = local.mapRect(s.geometry->bounds).toAlignedRect().adjusted(-2, -2, 2, 2);
        Raster r {QImage(box.size(), QImage::Format_ARGB32_Premultiplied), box.topLeft()};
        // Past the budget the whole table goes, not just the oldest entries. A raster larger than
        // the budget is still kept, alone.
        if (m_budget > 0 && m_bytes + r.image.sizeInBytes() > m_budget) {
            m_rasters.clear();
            m_bytes = 0;
        }
        m_bytes += r.image.sizeInBytes();
        // A new QImage holds undefined pixels, and whatever the shape does not cover must let the
        // background through.
        r.image.fill(Qt::transparent);
        QPainter p(&r.image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Moves the box's corner to the image's 0, 0; adding the offset when the raster is copied
        // undoes this.
        p.setTransform(local * QTransform::fromTranslate(-box.left(), -box.top()));
        for (const ShapePart &part : s.geometry->parts) {
            if (part.kind == ShapePart::Kind::Fill)
                p.fillPath(part.path, part.brush);
            else
                p.strokePath(part.path, penFor(part));
        }
        return *m_rasters.insert(key, r);
    }

    QSize m_size;
    QColor m_background;
    int m_phases;
    qint64 m_budget;
    qint64 m_bytes = 0;
    QHash<const ShapePart *, QPainterPath> m_outlines;
    QHash<quint64, Raster> m_rasters;
};

// Sorts its own copy, so the caller's list keeps its frame order. An even count gives the upper
// middle value: 1, 2, 3, 4 gives 3.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

void measure(const char *title, const QByteArray &swf, const QSize &size, int frames,
             bool translatedOnly)
{
    RenderHarness h(swf, size);
    const QTransform view = MovieRenderer::showAll(h.library().movie().header.frameSize, size);
    out() << title << " (" << size.width() << " x " << size.height() << ", "
          << h.timeline().root().objects.size() << " objects), ms a frame on one thread:\n";
    // The last round keeps 2 x 2 phases within a budget that would fit the memory aim.
    constexpr qint64 budget = 24 << 20;
    // The size of the number is the phases along each axis and a negative sign turns the budget
    // on. Four phases mean up to 16 rasters for one shape at one scale and angle.
    for (const int round : {1, 2, 4, -2}) {
        const int phases = std::abs(round);
        if (!translatedOnly && round != 1)
            break;
        // Fresh caches for each round, so the bytes reported belong to that round's phases alone.
        Ways ways(size, h.library().movie().background, phases, round < 0 ? budget : 0);
        QVector<double> fills, direct, outlines, outlinesCold, rasters, rastersAgain;
        int worstOutline = 0, worstRaster = 0;
        double meanOutline = 0, meanRaster = 0;
        // Each round starts from the same place, so all of them draw the same frames.
        h.timeline().seek(0);
        for (int f = 0; f < frames; ++f) {
            h.timeline().tick(true);
            const QVector<Placed> shapes = placedShapes(h, view);
            QImage reference, viaOutlines, viaRasters;
            double mean = 0;
            if (round == 1) {
                fills.append(onPoolMs([&] { ways.direct(shapes, false); }));
                direct.append(onPoolMs([&] { reference = ways.direct(shapes, true); }));
                // The order matters: the first call after forgetting pays for the stroking, and
                // the second finds the outlines kept and shows the cost of filling them.
                ways.forgetOutlines();
                outlinesCold.append(onPoolMs([&] { ways.outlines(shapes); }));
                outlines.append(onPoolMs([&] { viaOutlines = ways.outlines(shapes); }));
                worstOutline = std::max(worstOutline, maxDifference(reference, viaOutlines, &mean));
                meanOutline = std::max(meanOutline, mean);
            } else if (translatedOnly) {
                // Later rounds need the reference only for comparing, so it is drawn untimed.
                reference = ways.direct(shapes, true);
            }
            if (translatedOnly) {
                // The first call also draws the rasters this frame is the first to need; the
                // second mostly measures copying, unless the budget cleared the table in between.
                rasters.append(onPoolMs([&] { ways.rasters(shapes); }));
                rastersAgain.append(onPoolMs([&] { viaRasters = ways.rasters(shapes); }));
                worstRaster = std::max(worstRaster, maxDifference(reference, viaRasters, &mean));
                meanRaster = std::max(meanRaster, mean);
            }
        }
        if (round == 1) {
            out() << QStringLiteral("  fills only %1 | fills and strokes %2 | strokes from kept "
                                    "outlines %3 (%4 stroking them first) | outlines vs "
                                    "stroking: at most %5, mean %6 a channel\n")
                         .arg(median(fills), 0, 'f', 1)
                         .arg(median(direct), 0, 'f', 1)
                         .arg(median(outlines), 0, 'f', 1)
                         .arg(median(outlinesCold), 0, 'f', 1)
                         .arg(worstOutline)
                         .arg(meanOutline, 0, 'f', 3);
        }
        // The median for new frames takes only the later half, when many phases are already kept:
        // of 20 frames, the last 10. The mean printed is the largest of the frames' means.
        if (translatedOnly) {
            out() << QStringLiteral("  rasters at %1 x %1 phases%8: %2 as the frame comes, %3 "
                                    "drawn again | %4 MB kept after %5 frames | vs direct: at "
                                    "most %6, mean %7 a channel\n")
                         .arg(phases)
                         .arg(median(rasters.mid(frames / 2)), 0, 'f', 1)
                         .arg(median(rastersAgain), 0, 'f', 1)
                         .arg(ways.rasterBytes() / 1e6, 0, 'f', 0)
                         .arg(frames)
                         .arg(worstRaster)
                         .arg(meanRaster, 0, 'f', 3)
                         .arg(round < 0 ? QStringLiteral(" within %1 MB").arg(budget >> 20)
                                        : QString());
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(2, QString::fromLatin1(argv[1]).toInt()) : 20;
    measure("400 gradient shapes, all moving", BenchMovies::gradientMovie(400, false).bytes(),
            QSize(1280, 960), frames, true);
    measure("400 gradient shapes, all moving", BenchMovies::gradientMovie(400, false).bytes(),
            QSize(1920, 1080), frames, true);
    // Turning shapes change their matrix as they go and would seldom find a raster again, so only
    // the first round runs, without rasters.
    measure("1,500 turning gradient shapes", BenchMovies::denseMovie(frames + 2), QSize(1280, 720),
            frames, false);
    return 0;
}
