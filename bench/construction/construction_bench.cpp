// Playing the recursive triangle construction into a sketch: time per play
// and memory per object made. Depth 8 makes 65,607 objects, depth 9 196,827.
#include "tests/support/sierpinski.h"

#include "document/zirkplay.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <malloc.h>

#include <cmath>
#include <memory>

namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
long statusBytes(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong() * 1024;
    }
    return -1;
}

// Bytes the allocator has handed out and not yet had back.
double heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

// Resets the peak resident size to the current one.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Target
{
    std::unique_ptr<ZirkDocument> doc = std::make_unique<ZirkDocument>();
    G_refs selection;
    Target()
    {
        const double side = 1 << 12;
        for (G_point p : {G_point(0, 0), G_point(side, 0), G_point(side / 2, side * std::sqrt(3.0) / 2)})
            selection.appendPlain(addPoint(*doc, p.x, p.y));
        emit doc->documentChanged();
    }
};

ZirkConstruction& construction()
{
    static ZirkConstruction c;
    if (c.allRefs.isEmpty())
        buildSierpinski(c);
    return c;
}

void BM_PlaySierpinski(benchmark::State& state)
{
    const int depth = int(state.range(0));
    ZirkConstruction& c = construction();
    const qint64 announced = recursionCount(recursionCounts(&c), depth);

    // Memory of one play, measured outside the timed loop: what the made
    // objects keep on the heap, with their undo steps, and the growth of the
    // peak resident size (meaningful when this is the first play of the
    // process: later ones reuse memory an earlier one gave back).
    double peakPerObject = 0;
    double keptPerObject = 0;
    {
        auto target = std::make_unique<Target>();
        resetPeak();
        const long before = statusBytes("VmRSS");
        const double heapBefore = heapInUse();
        const ZirkPlayResult r = play(&c, target->selection, target->doc.get(), depth);
        const long peak = statusBytes("VmHWM");
        peakPerObject = double(peak - before) / r.built;
        keptPerObject = (heapInUse() - heapBefore) / r.built;
        if (r.built != announced)
            state.SkipWithError("the play made another number of objects than announced");
    }

    qint64 made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<Target>();
        state.ResumeTiming();
        const ZirkPlayResult r = play(&c, target->selection, target->doc.get(), depth);
        made = r.built;
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * made);
    state.counters["objects"] = double(made);
    state.counters["announced"] = double(announced);
    state.counters["peak_B/obj"] = peakPerObject;
    state.counters["kept_B/obj"] = keptPerObject;
}
BENCHMARK(BM_PlaySierpinski)->Arg(6)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RecursionEstimate(benchmark::State& state)
{
    ZirkConstruction& c = construction();
    for (auto _ : state) {
        c.clearRoleClasses();
        benchmark::DoNotOptimize(recursionCount(recursionCounts(&c), 9));
    }
}
BENCHMARK(BM_RecursionEstimate);

} // namespace
