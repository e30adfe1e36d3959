// Exporting a sketch of 10,000 objects: PNG, high-quality PNG, SVG (with its
// size) and PDF, each written to a file as the window and zirk-cli write them.
#include "tests/support/benchmain.h"
#include "tests/support/gridsketch.h"

#include "output/zirkoutput.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// 2,500 points on a 50 x 50 grid, a segment to the right and one downwards
// from each (5,000), and a small circle around each (2,500): 10,000 objects.
// Made on first use, and let go while the style pool its objects use still
// stands (a static of its own would outlive the pool).
ZirkDocument& sketch()
{
    static ZirkDocument& doc = buildGridSketch(*keptUntilBenchmarksEnd(new ZirkDocument), 50);
    return doc;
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
