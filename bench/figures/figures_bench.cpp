// Figures for documents: the TikZ picture of a sketch of 10,000 objects,
// and an animated GIF of 60 frames at 800 x 600 (a point running on a
// segment with 200 objects depending on it), each written to a file as
// zirk-cli writes them.
#include "tests/support/refs.h"

#include "document/zirkanimation.h"
#include "document/zirkdocument.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "output/zirkgif.h"
#include "output/zirkoutput.h"
#include "output/zirktikz.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Made on first use; main lets them go while the style pool stands.
std::unique_ptr<ZirkDocument> theGrid;
std::unique_ptr<ZirkDocument> theRunner;
G_ref* runner = nullptr;

// 2,500 points on a 50 x 50 grid, a segment to the right and one downwards
// from each (5,000), and a small circle around each (2,500): 10,000 objects.
ZirkDocument& grid()
{
    if (!theGrid) {
        theGrid = std::make_unique<ZirkDocument>();
        theGrid->setRecording(false);
        const int n = 50;
        std::vector<G_ref*> points;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                points.push_back(freePoint(*theGrid, 30.0 * i, 30.0 * j));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                G_ref* p = points[j * n + i];
                G_ref* right = points[j * n + (i + 1) % n];
                G_ref* down = points[((j + 1) % n) * n + i];
                theGrid->createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, right});
                theGrid->createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, down});
                theGrid->createRef(G_CIRCLE, G_CIRCLE_TWO_POINTS, {p, right});
            }
    }
    return *theGrid;
}

// A point on a segment with a fan of 100 segments to fixed points and their
// midpoints.
ZirkDocument& running()
{
    if (!theRunner) {
        theRunner = std::make_unique<ZirkDocument>();
        theRunner->setRecording(false);
        G_ref* a = freePoint(*theRunner, 0, 0);
        G_ref* b = freePoint(*theRunner, 800, 0);
        G_ref* s = theRunner->createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        runner = theRunner->createRef(G_POINT, G_POINT_ON_CURVE, {s});
        static_cast<G_pointObject*>(runner->object)->param = 0.1;
        runner->update();
        for (int i = 0; i < 100; ++i) {
            G_ref* f = freePoint(*theRunner, 8.0 * i, 600);
            G_ref* seg = theRunner->createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {runner, f});
            theRunner->createRef(G_POINT, G_POINT_MIDPOINT, {seg});
        }
    }
    return *theRunner;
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

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theGrid.reset();
    theRunner.reset();
    return 0;
}
