// Figures for documents: the TikZ picture of a sketch of 10,000 objects,
// and an animated GIF of 60 frames at 800 x 600 (a point running on a
// segment with 200 objects depending on it), each written to a file as
// zirk-cli writes them.
#include "tests/support/benchmain.h"
#include "tests/support/gridsketch.h"

#include "document/zirkanimation.h"
#include "output/zirkgif.h"
#include "output/zirkoutput.h"
#include "output/zirktikz.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The documents are made on first use, and let go while the style pool
// their objects use still stands (a static of its own would outlive the
// pool).
// 2,500 points on a 50 x 50 grid, a segment to the right and one downwards
// from each (5,000), and a small circle around each (2,500): 10,000 objects.
ZirkDocument& grid()
{
    static ZirkDocument& doc = buildGridSketch(*keptUntilBenchmarksEnd(new ZirkDocument), 50);
    return doc;
}

G_ref* runner = nullptr;

// A point on a segment with a fan of 100 segments to fixed points and their
// midpoints.
ZirkDocument& running()
{
    static ZirkDocument* doc = [] {
        ZirkDocument* d = keptUntilBenchmarksEnd(new ZirkDocument);
        d->setRecording(false);
        G_ref* a = addPoint(*d, 0, 0);
        G_ref* b = addPoint(*d, 800, 0);
        G_ref* s = d->createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        runner = d->createRef(G_POINT, G_POINT_ON_CURVE, {s});
        static_cast<G_pointObject*>(runner->object)->param = 0.1;
        runner->update();
        for (int i = 0; i < 100; ++i) {
            G_ref* f = addPoint(*d, 8.0 * i, 600);
            G_ref* seg = d->createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {runner, f});
            d->createRef(G_POINT, G_POINT_MIDPOINT, {seg});
        }
        return d;
    }();
    return *doc;
}

QTemporaryDir& dir()
{
    static QTemporaryDir d;
    return d;
}

void BM_Tikz(benchmark::State& state)
{
    ZirkDocument& doc = grid();
    const QSize size(1600, 1200);
    const ZirkTransform t = zirkFitTransform(doc.boundingRect(), size);
    const QString path = dir().filePath("grid.tex");
    for (auto _ : state) {
        if (!zirkSaveTikz(doc, t, size, Qt::white, false, path, nullptr))
            state.SkipWithError("could not write");
    }
    state.counters["objects"] = doc.allRefs.count();
    state.counters["bytes"] = QFileInfo(path).size();
}
BENCHMARK(BM_Tikz)->Unit(benchmark::kMillisecond);

void BM_Gif60Frames(benchmark::State& state)
{
    ZirkDocument& doc = running();
    const QSize size(800, 600);
    const ZirkTransform t = zirkFitDrawing(doc, size);
    const QString path = dir().filePath("running.gif");
    for (auto _ : state) {
        ZirkAnimation animation({runner}, QRectF(0, 0, 800, 600));
        if (!zirkSaveAnimatedGif(doc, animation, t, size, Qt::white, 60, 30, path, nullptr))
            state.SkipWithError("could not write");
    }
    state.counters["objects"] = doc.allRefs.count();
    state.counters["bytes"] = QFileInfo(path).size();
}
BENCHMARK(BM_Gif60Frames)->Unit(benchmark::kMillisecond);

} // namespace
