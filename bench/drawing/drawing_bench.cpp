// A view's repaint and its lookups on a sketch of 10,000 mixed objects spread
// over a 1600 x 1200 window: drawing every object and the shown labels into
// an image, finding the objects under the mouse, and a rubber-band selection.
#include "tests/support/graph.h"
#include "tests/support/mixedsketch.h"

#include "geometry/drawstyle.h"
#include "geometry/paint.h"
#include "graph/g_hittest.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int width = 1600;
constexpr int height = 1200;

// 10,000 objects (see mixedsketch.h): 3000 points in 600 clusters of 5, 2500
// segments, 1000 circles, 800 arcs, 300 lines, 300 rays, 600 triangles, 400
// discs, 300 sectors, 300 arc segments and 500 measurements; every tenth
// point or curve shows its label.
std::unique_ptr<Graph> buildSketch()
{
    auto s = std::make_unique<Graph>();
    buildMixedSketch(*s, 10000, 20240601, width, height);
    int n = 0;
    for (G_ref* r : s->all) {
        if ((r->type & (G_POINT | G_CURVE)) && n++ % 10 == 0) {
            r->label.setText(r->type == G_POINT ? QStringLiteral("A_(1)") : QStringLiteral("s_(2)"));
            r->labelVisible = true;
        }
    }
    return s;
}

Graph& sketch()
{
    static std::unique_ptr<Graph> s = buildSketch();
    return *s;
}

void repaint(QImage& image, const G_refs& all)
{
    image.fill(Qt::white);
    QPainter p(&image);
    for (G_ref* r : all) {
        if (r->exists && r->visible)
            r->object->draw(p, G_paintSettings());
    }
    for (G_ref* r : all) {
        if (r->exists && r->visible)
            r->drawLabel(p);
    }
}

void BM_Repaint(benchmark::State& state)
{
    Graph& s = sketch();
    const int selectedEvery = int(state.range(0));
    for (int i = 0; i < s.all.count(); ++i)
        s.all.at(i)->selected = selectedEvery > 0 && i % selectedEvery == 0;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        repaint(image, s.all);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = s.all.count();
    state.SetItemsProcessed(state.iterations() * s.all.count());
    for (G_ref* r : s.all)
        r->selected = false;
}
// 0: nothing selected; 10: every tenth object selected (border highlight).
BENCHMARK(BM_Repaint)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

// Where the time of a repaint goes: the objects of one type only (labels
// apart), and the shown labels alone.
void BM_RepaintPart(benchmark::State& state)
{
    Graph& s = sketch();
    const int mask = int(state.range(0));
    G_refs part;
    for (G_ref* r : s.all) {
        if (r->type & mask)
            part.appendPlain(r);
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        for (G_ref* r : part) {
            if (mask == 0x3F)
                r->drawLabel(p);
            else if (r->exists)
                r->object->draw(p, G_paintSettings());
        }
    }
    state.counters["objects"] = part.count();
}
BENCHMARK(BM_RepaintPart)
    ->ArgName("types")
    ->Arg(G_POINT)
    ->Arg(G_SEGMENT)
    ->Arg(G_RAY | G_LINE)
    ->Arg(G_CIRCLE)
    ->Arg(G_ARC)
    ->Arg(G_FILLED)
    ->Arg(G_MEASURE)
    ->Arg(0x3F) // labels
    ->Unit(benchmark::kMillisecond);

void BM_ObjectsAt(benchmark::State& state)
{
    Graph& s = sketch();
    std::mt19937 random(7);
    std::vector<G_point> mice;
    for (int i = 0; i < 256; ++i)
        mice.emplace_back(std::uniform_real_distribution<double>(0, width)(random),
                          std::uniform_real_distribution<double>(0, height)(random));
    const bool pointsOnly = state.range(0) != 0;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const G_refs found = G_objectsAt(s.all, mice[i++ % mice.size()], pointsOnly);
        hits += found.count();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits/query"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_ObjectsAt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RubberBand(benchmark::State& state)
{
    Graph& s = sketch();
    const QRect band(600, 400, 300, 200);
    int found = 0;
    for (auto _ : state) {
        found = G_objectsInRect(s.all, band).count();
        benchmark::DoNotOptimize(found);
    }
    state.counters["selected"] = found;
}
BENCHMARK(BM_RubberBand)->Unit(benchmark::kMicrosecond);

} // namespace
