#include "SwfBuilder.h"
#include "SwfRenderFixtures.h"

#include "movie/render/PainterBackend.h"

#include <QtTest>

#include <atomic>

namespace {

constexpr int px = 20;

// Forty still squares, with `movers` large squares above them that move every frame.
QByteArray moversMovie(int movers)
{
    SwfBuilder b(10, QSize(480, 360), 24);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRect(0, 0, 60 * px, 60 * px), QColor(40, 120, 200));
    b.defineShapeRect(2, QRect(0, 0, 120 * px, 120 * px), QColor(220, 60, 30));
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < 40 && f == 0; ++i)
            b.placeObject2(quint16(1 + i), 1,
                           QTransform::fromTranslate((i % 8) * 60 * px, (i / 8) * 70 * px));
        for (int i = 0; i < movers; ++i) {
            const QTransform at =
                QTransform::fromTranslate(((i * 37 + f * 9) % 360) * px, ((i * 53) % 240) * px);
            if (f == 0)
                b.placeObject2(quint16(100 + i), 2, at);
            else
                b.moveObject2(quint16(100 + i), at);
        }
        b.showFrame();
    }
    return b.bytes();
}

// Counts the bands begun.
class CountingBackend : public PainterBackend
{
public:
    std::atomic<int> begun {0};
    std::unique_ptr<RenderBackend> newBand() override { return std::make_unique<Band>(this); }

private:
    class Band : public PainterBackend
    {
    public:
        explicit Band(CountingBackend *owner)
            : PainterBackend(owner)
            , m_counter(owner)
        { }
        void begin(const QRect &area, RenderQuality quality, double stageScale) override
        {
            ++m_counter->begun;
            PainterBackend::begin(area, quality, stageScale);
        }

    private:
        CountingBackend *m_counter;
    };
};

} // namespace

class TestRenderSplit : public QObject
{
    Q_OBJECT

private slots:
    void fewThingsToDrawTakeFewBands_data();
    void fewThingsToDrawTakeFewBands();
};

// A band costs a painter and a thread: the movers above a kept base layer are drawn in as few
// bands as they need, the whole frame in as many as there are threads, and the pictures equal
// drawing on one thread.
void TestRenderSplit::fewThingsToDrawTakeFewBands_data()
{
    QTest::addColumn<int>("movers");
    QTest::addColumn<bool>("split");
    QTest::newRow("one mover") << 1 << false; // 240 rows: 7 bands by its size alone
    QTest::newRow("forty movers") << 40 << true;
}

void TestRenderSplit::fewThingsToDrawTakeFewBands()
{
    QFETCH(int, movers);
    QFETCH(bool, split);
    RenderHarness h(moversMovie(movers));
    QVERIFY2(h.ok(), qPrintable(h.error()));
    auto owned = std::make_unique<CountingBackend>();
    CountingBackend *backend = owned.get();
    MovieRenderer renderer(std::move(owned));
    MovieRenderer single;
    single.setThreadCount(1);
    single.setDirtyRegions(false);
    renderer.setThreadCount(8);
    const QSize size(960, 720);
    const QTransform view = MovieRenderer::showAll(h.library().movie().header.frameSize, size);
    for (MovieRenderer *r : {&renderer, &single})
        r->setView(view, size);
    for (int f = 0; f < 6; ++f) {
        if (f > 0)
            h.timeline().tick(true);
        backend->begun = 0;
        const QRegion drawn = renderer.render(h.timeline());
        single.render(h.timeline());
        QVERIFY(!drawn.isEmpty());
        if (f == 0)
            QCOMPARE(backend->begun.load(), 8); // the whole frame, with the still squares
        else if (f >= 3) // the still squares lie in the base layer from the third frame on
            QCOMPARE(backend->begun.load() > 1, split);
        QVERIFY2(renderer.image() == single.image(), qPrintable(QStringLiteral("frame %1").arg(f)));
    }
}

QTEST_MAIN(TestRenderSplit)
#include "tst_render_split.moc"
