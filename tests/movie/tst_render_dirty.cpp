#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/SwfReader.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

using namespace RenderFixtures;
using Fill = SwfWriter::Fill;
using Line = SwfWriter::Line;
using Shape = SwfWriter::Shape;

namespace {

constexpr int px = 20;

QString corpusDir()
{
    const QString fromSource = qEnvironmentVariable("ZEVRA_SOURCE_DIR") + "/../shared/corpus";
    return QFileInfo(fromSource).isDir() ? QDir(fromSource).canonicalPath() : QString();
}

// Everything the renderer tracks changing at once: moves, colour changes, objects appearing
// and going, a moving mask over a gradient, a morph, strokes, a sprite that animates, a
// bitmap fill and objects that stand still the whole time.
QByteArray busyMovie()
{
    SwfBuilder b(10, QSize(320, 240), 24);
    b.setBackground(QColor(250, 250, 240));
    const QVector<SwfWriter::GradientStop> stops {{0, Qt::yellow}, {255, QColor(0, 90, 200)}};
    Shape background({Fill::linear(Fill::gradientBox(QRect(0, 0, 320 * px, 240 * px)), stops)});
    background.setFill0(1).rectangle(QRect(0, 0, 320 * px, 240 * px));
    b.defineShape(1, background, 3);
    Shape stroked({Fill::solid(QColor(200, 40, 40))}, {Line {60, Qt::black}});
    stroked.setFill0(1).setLine(1).ellipse(QRect(0, 0, 30 * px, 30 * px));
    b.defineShape(2, stroked, 2);
    b.defineShapeRect(3, QRect(0, 0, 50 * px, 50 * px), QColor(0, 0, 0, 140));
    Shape morphStart;
    morphStart.setFill0(1).rectangle(QRect(0, 0, 20 * px, 20 * px));
    Shape morphEnd;
    morphEnd.rectangle(QRect(10 * px, 0, 40 * px, 30 * px));
    defineMorph(b, 4, 1, {{Qt::green, Qt::magenta}}, morphStart, morphEnd);
    QImage checker(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(20, 20, 20) : qRgb(240, 240, 240));
    defineLossless(b, 5, checker, 5, 1);
    Shape tiled({Fill::bitmap(5, QTransform::fromScale(3 * px, 3 * px))});
    tiled.setFill0(1).rectangle(QRect(0, 0, 40 * px, 40 * px));
    b.defineShape(6, tiled, 3);
    SwfSpriteBuilder spinner;
    spinner.placeObject2(1, 2);
    for (int f = 0; f < 8; ++f) {
        if (f > 0)
            spinner.moveObject2(1, QTransform().rotate(45 * f).translate(-15 * px, -15 * px));
        spinner.showFrame();
    }
    b.defineSprite(7, spinner);
    b.defineShapeEllipse(8, QRect(0, 0, 80 * px, 80 * px), Qt::black);

    b.placeObject2(1, 1);
    b.placeObject2(2, 6, QTransform::fromTranslate(260 * px, 10 * px)); // stands still
    b.placeObject2(3, 8, {}, {}, {}, {}, quint16(4)); // mask over depth 4
    b.placeObject2(4, 1, QTransform::fromScale(0.5, 0.5));
    b.placeObject2(10, 7, QTransform::fromTranslate(160 * px, 120 * px));
    for (int f = 0; f < 40; ++f) {
        b.moveObject2(3, QTransform::fromTranslate((10 + 4 * f) * px, (20 + 2 * f) * px));
        SwfTimelineWriter::Place morph;
        morph.move = f > 0;
        if (f == 0) {
            morph.characterId = 4;
        }
        morph.matrix = QTransform::fromTranslate(200 * px, 150 * px);
        morph.ratio = static_cast<quint16>(f * 1600);
        b.placeObject2(5, morph);
        if (f % 10 == 2)
            b.placeObject2(6, 3, QTransform::fromTranslate((30 + 5 * f) * px, 150 * px));
        if (f % 10 == 7)
            b.removeObject2(6);
        SwfColorTransform tint;
        tint.redMult = static_cast<qint16>(256 - 5 * f);
        tint.blueAdd = static_cast<qint16>(3 * f);
        if (f % 4 == 0)
            b.moveObject2(10, QTransform::fromTranslate((160 + f) * px, 120 * px), tint);
        b.placeObject2(static_cast<quint16>(20 + f % 3), 2,
                       QTransform(1, 0, 0, 1, (5 + 7 * f) * px, (200 - 3 * f) * px));
        b.showFrame();
    }
    return b.bytes();
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += la[x] != lb[x];
    }
    return count;
}

// Plays `frames` ticks, drawing each frame twice: only what changed, and all of it.
// Returns how many frames were drawn in part only.
int compareDirtyWithFull(const QByteArray &swf, int frames, QSize size, RenderQuality quality)
{
    RenderHarness h(swf, size, quality);
    if (!h.ok()) {
        qWarning("unreadable: %s", qPrintable(h.error()));
        return -1;
    }
    MovieRenderer full;
    full.setDirtyRegions(false);
    full.setQuality(quality);
    const QRect stage = h.library().movie().header.frameSize;
    if (size.isEmpty())
        size = h.renderer().image().size().isEmpty() ? QSize(1, 1) : size;
    int partial = 0;
    for (int f = 0; f < frames; ++f) {
        if (f > 0)
            h.timeline().tick(true);
        const QRegion drawn = h.renderer().render(h.timeline());
        const QImage kept = h.renderer().image();
        full.setView(MovieRenderer::showAll(stage, kept.size()), kept.size());
        full.render(h.timeline());
        const int differing = differingPixels(kept, full.image());
        if (differing != 0) {
            qWarning("frame %d: %d pixels differ", f, differing);
            if (qEnvironmentVariableIsSet("ZEVRA_DUMP")) {
                kept.save("/tmp/dirty_kept.png");
                full.image().save("/tmp/dirty_full.png");
                QImage diff = kept.copy();
                diff.fill(Qt::white);
                for (int y = 0; y < kept.height(); ++y)
                    for (int x = 0; x < kept.width(); ++x)
                        if (kept.pixel(x, y) != full.image().pixel(x, y))
                            diff.setPixel(x, y, qRgb(255, 0, 0));
                for (const QRect &r : drawn) {
                    QPainter p(&diff);
                    p.setPen(Qt::blue);
                    p.drawRect(r.adjusted(0, 0, -1, -1));
                }
                diff.save("/tmp/dirty_diff.png");
            }
            return -1;
        }
        if (f > 0 && drawn.boundingRect() != QRect(QPoint(0, 0), kept.size()))
            ++partial;
    }
    return partial;
}

} // namespace

Q_DECLARE_METATYPE(RenderQuality)

class TestRenderDirty : public QObject
{
    Q_OBJECT

private slots:
    void generatedMovieMatchesFullRedraw_data();
    void generatedMovieMatchesFullRedraw();
    void nothingChangedDrawsNothing();
    void viewChangesRedrawEverything();
    void corpusMatchesFullRedraw_data();
    void corpusMatchesFullRedraw();
};

void TestRenderDirty::generatedMovieMatchesFullRedraw_data()
{
    QTest::addColumn<RenderQuality>("quality");
    QTest::addColumn<QSize>("size");
    QTest::newRow("High, stage size") << RenderQuality::High << QSize(320, 240);
    QTest::newRow("Low, enlarged") << RenderQuality::Low << QSize(500, 300);
    QTest::newRow("Medium, reduced") << RenderQuality::Medium << QSize(211, 157);
}

void TestRenderDirty::generatedMovieMatchesFullRedraw()
{
    QFETCH(RenderQuality, quality);
    QFETCH(QSize, size);
    const int partial = compareDirtyWithFull(busyMovie(), 80, size, quality);
    QVERIFY(partial >= 0);
    QVERIFY2(partial > 40, qPrintable(QString::number(partial))); // most frames change a part
}

void TestRenderDirty::nothingChangedDrawsNothing()
{
    SwfBuilder b = SwfBuilder::squareMovie(3);
    RenderHarness h(b.bytes());
    QVERIFY(!h.renderer().render(h.timeline()).isEmpty());
    h.timeline().tick(true);
    QVERIFY(h.renderer().render(h.timeline()).isEmpty());
}

void TestRenderDirty::viewChangesRedrawEverything()
{
    RenderHarness h(busyMovie());
    const QRect whole(0, 0, 320, 240);
    h.renderer().render(h.timeline());
    h.renderer().setQuality(RenderQuality::Low);
    QCOMPARE(h.renderer().render(h.timeline()).boundingRect(), whole);
    h.renderer().setView(
        MovieRenderer::showAll(QRect(0, 0, 6400, 4800), QSize(320, 240)).scale(2, 2),
        QSize(320, 240));
    QCOMPARE(h.renderer().render(h.timeline()).boundingRect(), whole);
    h.renderer().setView(MovieRenderer::showAll(QRect(0, 0, 6400, 4800), QSize(100, 80)),
                         QSize(100, 80));
    QCOMPARE(h.renderer().render(h.timeline()).boundingRect(), QRect(0, 0, 100, 80));
}

void TestRenderDirty::corpusMatchesFullRedraw_data()
{
    QTest::addColumn<QString>("path");
    const QString dir = corpusDir();
    if (dir.isEmpty())
        return;
    QStringList files;
    for (const QString &sub : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &name : QDir(dir + "/" + sub).entryList({"*.swf"}, QDir::Files))
            files.append(dir + "/" + sub + "/" + name);
    }
    for (const QString &file : files)
        QTest::newRow(
            qPrintable(QFileInfo(file).dir().dirName() + "/" + QFileInfo(file).fileName()))
            << file;
}

void TestRenderDirty::corpusMatchesFullRedraw()
{
    QFETCH(QString, path);
    if (corpusDir().isEmpty())
        QSKIP("no corpus folder beside the project");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray swf = file.readAll();
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    QVERIFY(movie);
    // Every frame once, and a few more ticks so one-frame movies' sprites move on.
    const int frames = std::min<int>(static_cast<int>(movie->frames.size()) + 5, 160);
    const QRect stage = movie->header.frameSize;
    QSize size(stage.width() / 20, stage.height() / 20);
    size = size.boundedTo(QSize(400, 400)).expandedTo(QSize(16, 16));
    QVERIFY(compareDirtyWithFull(swf, frames, size, RenderQuality::High) >= 0);
}

QTEST_MAIN(TestRenderDirty)
#include "tst_render_dirty.moc"
