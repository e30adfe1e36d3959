// Loci: one update of a locus with 40,000 samples through a chain of ten
// objects between the driving point and the traced object, for a traced point
// (adaptive sampler) and a traced segment (family sampler).
// Drag solver: solveDrag on selections whose ancestry holds ten transformed
// images, without and with backtracking.
#include "tests/support/graph.h"

#include "formula/formulachars.h"
#include "formula/kformula.h"
#include "graph/g_dragsolver.h"
#include "graph/g_shapeobjects.h"
#include "graph/g_valueobject.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A driving point on a circle and ten objects on the way to the traced
// point; the calculation multiplies the driver's angle, so the traced point
// winds round many times and the adaptive sampler spends its whole budget.
struct LocusChain
{
    Graph s;
    G_ref* driver;
    G_ref* tracedPoint;
    G_ref* tracedSegment;

    LocusChain()
    {
        G_ref* o = s.point(0, 0);
        G_ref* circle = s.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {o, s.point(100, 0)});
        driver = s.make(G_POINT, G_POINT_ON_CURVE, {circle});
        static_cast<G_pointObject*>(driver->object)->param = 0.1;
        driver->update();

        G_ref* angle = s.make(G_MEASURE, G_MEASURE_ANGLE, {s.point(100, 0), o, driver}); // 1
        G_ref* times = s.make(G_CALCULATE, 0, {});                                       // 2
        static_cast<G_calculateObject*>(times->object)
            ->setFormula(
                G_refs{angle},
                KFormula::plainToFormula(QString(formulachars::referenceChar(0)) + QStringLiteral("*400")));
        G_ref* turned = s.make(G_POINT, G_ROTATED, {s.point(150, 20), o, times});               // 3
        G_ref* shifted = s.make(G_POINT, G_TRANSLATED, {turned, s.point(0, 0), s.point(5, 7)}); // 4
        G_ref* mirror = s.make(G_LINE, G_LINE_TWO_POINTS, {s.point(-300, 0), s.point(300, 40)});
        G_ref* mirrored = s.make(G_POINT, G_REFLECTED, {shifted, mirror}); // 5
        G_ref* seg1 = s.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {s.point(0, 0), s.point(30, 0)});
        G_ref* seg2 = s.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {s.point(0, 0), s.point(45, 0)});
        G_ref* dilated = s.make(G_POINT, G_SCALED, {mirrored, s.point(10, 10), seg1, seg2}); // 6
        G_ref* toDriver = s.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {dilated, driver});        // 7
        G_ref* mid = s.make(G_POINT, G_POINT_MIDPOINT, {toDriver});                          // 8
        G_ref* again = s.make(G_POINT, G_TRANSLATED, {mid, s.point(1, 1), s.point(-4, 3)});  // 9
        tracedPoint =
            s.make(G_POINT, G_ROTATED, {again, o, s.point(100, 0), s.point(0, 0), s.point(0, 100)}); // 10
        tracedSegment = s.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {again, o});                         // 10
    }
};

void runLocus(benchmark::State& state, bool point)
{
    LocusChain chain;
    G_ref* l =
        chain.s.make(G_LOCUS, G_LOCUS_TRACE, {chain.driver, point ? chain.tracedPoint : chain.tracedSegment});
    auto* lo = static_cast<G_locusObject*>(l->object);
    lo->setSamples(int(state.range(0)));
    for (auto _ : state) {
        l->update();
        benchmark::DoNotOptimize(lo->shape.size());
    }
    if (!l->exists)
        state.SkipWithError("locus does not exist");
    // Segments of the path (about one per evaluated position) or copies.
    state.counters["elements"] = double(lo->shape.size());
    state.counters["per_element_ns"] =
        benchmark::Counter(double(lo->shape.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LocusTracedPoint(benchmark::State& state)
{
    runLocus(state, true);
}

void BM_LocusTracedSegment(benchmark::State& state)
{
    runLocus(state, false);
}

// Ten rotated images, each of the previous one about a centre of its own by
// a measured angle. Dragging the last alone settles every image with its
// first candidate; dragging it together with the first source closes a loop
// that only the rigid choice fits, which the search finds last.
void runDrag(benchmark::State& state, bool withSource)
{
    Graph s;
    G_ref* source = s.point(100, 0);
    G_ref* image = source;
    for (int i = 0; i < 10; ++i) {
        G_ref* angle = s.make(G_MEASURE, G_MEASURE_ANGLE,
                              {s.point(50, 500), s.point(0, 500),
                               s.point(40 * std::cos(i + 1.0), 500 + 40 * std::sin(i + 1.0))});
        image = s.make(G_POINT, G_ROTATED, {image, s.point(10 * i, -5 * i), angle});
    }
    const G_refs selection = withSource ? G_refs{image, source} : G_refs{image};
    std::size_t moved = 0;
    for (auto _ : state) {
        const G_dragMap map = solveDrag(selection);
        moved = std::size_t(map.size());
        benchmark::DoNotOptimize(moved);
    }
    state.counters["moved"] = double(moved);
}

void BM_SolveDragTenImages(benchmark::State& state)
{
    runDrag(state, false);
}

void BM_SolveDragTenImagesBacktracking(benchmark::State& state)
{
    runDrag(state, true);
}

BENCHMARK(BM_LocusTracedPoint)->Arg(150)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocusTracedSegment)->Arg(150)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveDragTenImages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveDragTenImagesBacktracking)->Unit(benchmark::kMicrosecond);

} // namespace
