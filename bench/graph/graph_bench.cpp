// Moving one free point: topologicalSort of its dependants plus updateAll
// per frame, and a drag that sorts once and then only updates.
#include "tests/support/graph.h"

#include "graph/g_dragsolver.h"

#include <benchmark/benchmark.h>

namespace {

// A graph with the free point a benchmark moves.
struct Sketch : Graph
{
    G_ref* root = nullptr;
};

// Each point is the previous one translated by a fixed vector.
void buildChain(Sketch& s, int n)
{
    s.root = s.point(0, 0);
    G_ref* v1 = s.point(0, 0);
    G_ref* v2 = s.point(0.001, 0.002);
    G_ref* prev = s.root;
    for (int i = 0; i < n; ++i)
        prev = s.make(G_POINT, G_TRANSLATED, {prev, v1, v2});
}

// Every dependant is a segment from the moved point to a point of its own.
void buildFan(Sketch& s, int n)
{
    s.root = s.point(0, 0);
    for (int i = 0; i < n; ++i)
        s.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {s.root, s.point(i + 1, 1)});
}

void moveRoot(benchmark::State& state, void (*build)(Sketch&, int))
{
    Sketch s;
    build(s, int(state.range(0)));
    const G_refs roots{s.root};
    G_refs list;
    double dx = 0.5;
    for (auto _ : state) {
        s.root->object->translate(G_point(dx, 0));
        dx = -dx;
        list.topologicalSort(roots);
        list.updateAll();
        benchmark::DoNotOptimize(list.last()->exists);
    }
    if (list.count() != state.range(0) + 1)
        state.SkipWithError("sort missed dependants");
    state.SetComplexityN(state.range(0));
}

// A drag as the document runs it: the dependants are sorted once at the
// first move and every frame only updates that list. The counter is the
// time per updated object.
void dragRoot(benchmark::State& state, void (*build)(Sketch&, int))
{
    Sketch s;
    build(s, int(state.range(0)));
    G_refs list;
    list.topologicalSort(G_refs{s.root});
    double dx = 0.5;
    for (auto _ : state) {
        s.root->object->translate(G_point(dx, 0));
        dx = -dx;
        G_updateDragList(list);
        benchmark::DoNotOptimize(list.last()->exists);
    }
    state.counters["per_object"] = benchmark::Counter(
        double(list.count()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DragChain(benchmark::State& state)
{
    dragRoot(state, buildChain);
}

void BM_DragFanOut(benchmark::State& state)
{
    dragRoot(state, buildFan);
}

BENCHMARK(BM_DragChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragFanOut)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_MovePointChain(benchmark::State& state)
{
    moveRoot(state, buildChain);
}

void BM_MovePointFanOut(benchmark::State& state)
{
    moveRoot(state, buildFan);
}

BENCHMARK(BM_MovePointChain)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MovePointFanOut)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace
