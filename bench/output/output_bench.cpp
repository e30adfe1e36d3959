// Exporting a sketch of 10,000 objects: PNG, high-quality PNG, SVG (with its
// size) and PDF, each written to a file as the window and zirk-cli write them.
#include "tests/support/refs.h"

#include "document/zirkdocument.h"
#include "graph/g_kinds.h"
#include "graph/g_ref.h"
#include "output/zirkoutput.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Made on first use; main lets it go while the style pool its objects use
// still stands (a static of its own would outlive the pool).
std::unique_ptr<ZirkDocument> theSketch;

// 2,500 points on a 50 x 50 grid, a segment to the right and one downwards
// from each (5,000), and a small circle around each (2,500): 10,000 objects.
ZirkDocument& sketch()
{
    if (!theSketch) {
        theSketch = std::make_unique<ZirkDocument>();
        theSketch->setRecording(false);
        const int n = 50;
        std::vector<G_ref*> grid;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                grid.push_back(freePoint(*theSketch, 30.0 * i, 30.0 * j));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                G_ref* p = grid[j * n + i];
                G_ref* right = grid[j * n + (i + 1) % n];
                G_ref* down = grid[((j + 1) % n) * n + i];
                theSketch->createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, right});
                theSketch->createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, down});
                theSketch->createRef(G_CIRCLE, G_CIRCLE_TWO_POINTS, {p, right});
            }
    }
    return *theSketch;
}

const QSize visible(1600, 1200);

ZirkTransform fit()
{
    return zirkFitTransform(sketch().boundingRect(), visible);
}

QTemporaryDir& dir()
{
    static QTemporaryDir d;
    return d;
}

void BM_Png(benchmark::State& state)
{
    ZirkDocument& doc = sketch();
    const ZirkTransform t = fit();
    const QString path = dir().filePath("plain.png");
    for (auto _ : state) {
        const QImage image = zirkRenderImage(doc, t, visible, Qt::white);
        if (!zirkSaveImage(image, path, QStringLiteral("png"), nullptr))
            state.SkipWithError("could not write");
    }
    state.counters["objects"] = doc.allRefs.count();
    state.counters["bytes"] = QFileInfo(path).size();
}
BENCHMARK(BM_Png)->Unit(benchmark::kMillisecond);

void BM_PngHighQuality(benchmark::State& state)
{
    ZirkDocument& doc = sketch();
    const ZirkTransform t = fit();
    const QString path = dir().filePath("hq.png");
    for (auto _ : state) {
        const QImage image = zirkRenderHighQuality(doc, t, visible, Qt::white);
        if (!zirkSaveImage(image, path, QStringLiteral("png"), nullptr))
            state.SkipWithError("could not write");
    }
    state.counters["bytes"] = QFileInfo(path).size();
}
BENCHMARK(BM_PngHighQuality)->Unit(benchmark::kMillisecond);

void BM_Svg(benchmark::State& state)
{
    ZirkDocument& doc = sketch();
    const ZirkTransform t = fit();
    const QString path = dir().filePath("drawing.svg");
    for (auto _ : state) {
        if (!zirkSaveSvg(doc, t, visible, Qt::white, path, nullptr))
            state.SkipWithError("could not write");
    }
    state.counters["bytes"] = QFileInfo(path).size();
}
BENCHMARK(BM_Svg)->Unit(benchmark::kMillisecond);

void BM_Pdf(benchmark::State& state)
{
    ZirkDocument& doc = sketch();
    const ZirkTransform t = fit();
    const QString path = dir().filePath("drawing.pdf");
    for (auto _ : state) {
        if (!zirkSavePdf(doc, t, visible, Qt::white, path, nullptr))
            state.SkipWithError("could not write");
    }
    state.counters["bytes"] = QFileInfo(path).size();
}
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theSketch.reset();
    return 0;
}
