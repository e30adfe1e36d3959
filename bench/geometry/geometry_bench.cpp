// Costs of the kernel operations that loci and drags repeat per sample.
#include "geometry/primitives.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The order is fixed: 0 segment, 1 ray, 2 line, 3 circle, 4 arc, matching the Args indices below.
// The arc's three points lie on the circle at index 3, centre (1,0) and radius 4; for example
// (1,4) is 4 above the centre.
std::vector<std::unique_ptr<G_curve>> curves()
{
    std::vector<std::unique_ptr<G_curve>> v;
    v.push_back(std::make_unique<G_segment>(G_point(-6, -1), G_point(6, 2)));
    v.push_back(std::make_unique<G_ray>(G_point(-6, 4), G_point(1, -0.3).unit()));
    v.push_back(std::make_unique<G_line>(G_point(0, -7), G_point(0.2, 1).unit()));
    v.push_back(std::make_unique<G_circle>(G_point(1, 0), 4));
    v.push_back(std::make_unique<G_arc>(G_arc::fromThreePoints({5, 0}, {1, 4}, {-3, 0})));
    return v;
}

void BM_Intersection(benchmark::State& state)
{
    // The curves are built before the timed loop, so allocating them is not measured.
    const auto all = curves();
    const G_curve& a = *all[static_cast<std::size_t>(state.range(0))];
    const G_curve& b = *all[static_cast<std::size_t>(state.range(1))];
    int which = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.getIntersection(b, which));
        // Flips between 0 and 1, so successive calls alternate the second argument instead of
        // repeating one identical call.
        which ^= 1;
    }
}
// segment=0 ray=1 line=2 circle=3 arc=4
BENCHMARK(BM_Intersection)
    ->ArgNames({"a", "b"})
    ->Args({0, 0})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Args({3, 0})
    ->Args({3, 2})
    ->Args({4, 2})
    ->Args({4, 4})
    ->Args({2, 4});

void BM_ParameterRoundTrip(benchmark::State& state)
{
    const auto all = curves();
    const G_curve& c = *all[static_cast<std::size_t>(state.range(0))];
    double p = 0.1;
    for (auto _ : state) {
        const G_point q = c.getPointOnCurve(p);
        benchmark::DoNotOptimize(c.getCurveParam(q));
        // Steps 0.1, 0.101 and so on up to about 0.9, then wraps to 0.1: roughly 800 parameters
        // that stay clear of the ends.
        p = p < 0.9 ? p + 0.001 : 0.1;
    }
}
// Runs one case for each curve index from 0 to 4.
BENCHMARK(BM_ParameterRoundTrip)->ArgName("curve")->DenseRange(0, 4);

void BM_ArcThroughThreePoints(benchmark::State& state)
{
    double y = 4.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(G_arc::fromThreePoints({5, 0}, {1, y}, {-3, 0}));
        // Sweeps y from 4 to 8 in steps of 0.01. At y=4 the result is the arc used above; every
        // other y gives a different circle, so each call solves a new case.
        y = y < 8.0 ? y + 0.01 : 4.0;
    }
}
BENCHMARK(BM_ArcThroughThreePoints);

void BM_ReflectArc(benchmark::State& state)
{
    G_arc arc = G_arc::fromThreePoints({5, 0}, {1, 4}, {-3, 0});
    // The direction (0.6,0.8) already has length 1, since 0.36+0.64=1.
    const G_line mirror(G_point(0, 10), G_point(0.6, 0.8));
    for (auto _ : state) {
        // Reflects in place, so the arc swaps between its two mirror images on successive
        // iterations.
        arc.reflect(mirror);
        benchmark::DoNotOptimize(arc);
    }
}
BENCHMARK(BM_ReflectArc);

} // namespace
