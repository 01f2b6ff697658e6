#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"
#include "TestPaths.h"

#include "movie/SwfReader.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

using namespace RenderFixtures;

namespace {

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
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<RenderQuality>("quality");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("minimumPartial"); // frames that must be drawn in part only
    const QByteArray animated = animatedMovie();
    QTest::newRow("High, stage size") << animated << RenderQuality::High << QSize(320, 240) << 40;
    QTest::newRow("Low, enlarged") << animated << RenderQuality::Low << QSize(500, 300) << 40;
    QTest::newRow("Medium, reduced") << animated << RenderQuality::Medium << QSize(211, 157) << 40;
    QTest::newRow("every feature") << featureMovie() << RenderQuality::High << QSize(480, 360) << 0;
}

void TestRenderDirty::generatedMovieMatchesFullRedraw()
{
    QFETCH(QByteArray, movie);
    QFETCH(RenderQuality, quality);
    QFETCH(QSize, size);
    QFETCH(int, minimumPartial);
    const int partial = compareDirtyWithFull(movie, 80, size, quality);
    QVERIFY(partial >= 0);
    QVERIFY2(partial >= minimumPartial, qPrintable(QString::number(partial)));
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
    RenderHarness h(animatedMovie());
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
    const QString dir = TestPaths::corpusDir();
    if (dir.isEmpty())
        QSKIP("no corpus folder beside the project");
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
    if (TestPaths::corpusDir().isEmpty())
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
