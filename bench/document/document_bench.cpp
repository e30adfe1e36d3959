// Saving and loading a sketch of 100,000 objects, and undoing the deletion
// of 10,000 objects.
#include "tests/support/documentbytes.h"
#include "tests/support/refs.h"

#include <benchmark/benchmark.h>

#include <QDataStream>

#include <chrono>
#include <malloc.h>
#include <memory>

namespace {

// Groups of four objects: two free points, the segment between them and its
// midpoint; every tenth group in another colour.
void build(ZirkDocument& doc, int objects)
{
    // Each group adds four objects, so 100,000 gives 25,000 groups on a 500-wide grid of 50 rows;
    // the second point sits 0.5 right and 0.25 down of the first.
    for (int g = 0; g < objects / 4; ++g) {
        G_ref* a = addPoint(doc, g % 500, g / 500);
        G_ref* b = addPoint(doc, g % 500 + 0.5, g / 500 + 0.25);
        G_ref* s = doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
        doc.createRef(G_POINT, G_POINT_MIDPOINT, {s});
        // Groups 0, 10, 20 and so on, 2,500 in all, call setColor with only their segment
        // selected.
        if (g % 10 == 0) {
            doc.selection().clear();
            doc.selection().add(s);
            doc.setColor(Qt::red);
        }
    }
    // Building leaves no selection and no undo history, so each benchmark starts from a plain
    // document.
    doc.selection().clear();
    doc.clearUndo();
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_Save100k(benchmark::State& state)
{
    ZirkDocument doc;
    build(doc, 100000);
    qsizetype size = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        const QByteArray bytes = documentBytes(doc);
        // With manual time, only the serialisation counts; size keeps the last iteration's byte
        // count.
        state.SetIterationTime(seconds(t));
        size = bytes.size();
    }
    state.counters["objects"] = doc.allRefs.count();
    state.counters["file_bytes_per_object"] = double(size) / doc.allRefs.count();
}
BENCHMARK(BM_Save100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Load100k(benchmark::State& state)
{
    QByteArray bytes;
    {
        ZirkDocument doc;
        build(doc, 100000);
        bytes = documentBytes(doc);
    }
    double perObject = 0;
    int objects = 0;
    for (auto _ : state) {
        // Returning free memory first makes the in-use count a steadier baseline; uordblks counts
        // bytes in use, not blocks taken with mmap.
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        const auto t = std::chrono::steady_clock::now();
        auto doc = std::make_unique<ZirkDocument>();
        const QDataStream::Status status = readDocument(bytes, *doc);
        state.SetIterationTime(seconds(t));
        // Taken after the clock stops but while doc still lives, so the difference is what the
        // loaded document keeps.
        const size_t after = mallinfo2().uordblks;
        objects = doc->allRefs.count();
        perObject = double(after - before) / objects;
        if (status != QDataStream::Ok)
            state.SkipWithError("the file was refused");
    }
    state.counters["objects"] = objects;
    state.counters["heap_bytes_per_object"] = perObject;
}
BENCHMARK(BM_Load100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 100,000 objects; both points of 2,500 groups are deleted, which takes
// their segments and midpoints along: 10,000 objects in one command.
void BM_UndoDelete10k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ZirkDocument doc;
        build(doc, 100000);
        for (int g = 0; g < 2500; ++g) {
            // Index g*40 is the first point of group 10g, so every red group loses both points: g
            // = 3 selects objects 120 and 121 of group 30. Their segments and midpoints follow,
            // 10,000 objects.
            doc.selection().add(doc.allRefs.at(g * 40));
            doc.selection().add(doc.allRefs.at(g * 40 + 1));
        }
        const auto t0 = std::chrono::steady_clock::now();
        doc.editDelete();
        // Deleting is timed on its own and reported as a counter; only the undo is the benchmark's
        // time.
        const double deleting = seconds(t0);
        const int left = doc.allRefs.count();
        const auto t = std::chrono::steady_clock::now();
        doc.editUndo();
        state.SetIterationTime(seconds(t));
        state.counters["deleted"] = 100000 - left;
        state.counters["delete_ms"] = deleting * 1000;
        if (doc.allRefs.count() != 100000)
            state.SkipWithError("undo did not bring everything back");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoDelete10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
