// A view's repaint and its lookups on a sketch of 10,000 mixed objects spread
// over a 1600 x 1200 window: drawing every object and the shown labels into
// an image, finding the objects under the mouse, and a rubber-band selection.
#include "geometry/drawstyle.h"
#include "geometry/paint.h"
#include "graph/g_hittest.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int width = 1600;
constexpr int height = 1200;

struct Sketch
{
    std::vector<std::unique_ptr<G_ref>> nodes;
    G_refs all;
    std::vector<std::vector<G_ref*>> clusters;
    std::mt19937 random{20240601};

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    // Parents are picked within one cluster, so shapes stay sketch-sized.
    std::vector<G_ref*>& anyCluster() { return clusters[size_t(below(int(clusters.size())))]; }
    G_refs pick(int n)
    {
        std::vector<G_ref*>& c = anyCluster();
        G_refs out;
        const int first = below(int(c.size()));
        for (int i = 0; i < n; ++i)
            out.appendPlain(c[size_t((first + i) % int(c.size()))]);
        return out;
    }

    G_ref* add(int type, int kind, const G_refs& parents)
    {
        nodes.push_back(std::make_unique<G_ref>());
        G_ref* r = nodes.back().get();
        r->create(type, kind, parents, nullptr, false);
        all.appendPlain(r);
        return r;
    }
    G_ref* point(double x, double y)
    {
        G_ref* r = add(G_POINT, G_POINT_FREE, {});
        static_cast<G_pointObject*>(r->object)->point = G_point(x, y);
        r->update();
        return r;
    }
};

// 10,000 objects: 3000 points in 600 clusters of 5, 2500 segments, 1000
// circles, 800 arcs, 300 lines, 300 rays, 600 triangles, 400 discs, 300
// sectors, 300 arc segments and 500 measurements; every tenth point or curve
// shows its label.
std::unique_ptr<Sketch> buildSketch()
{
    auto s = std::make_unique<Sketch>();
    for (int c = 0; c < 600; ++c) {
        const G_point centre(s->uniform(0, width), s->uniform(0, height));
        std::vector<G_ref*> cluster;
        for (int i = 0; i < 5; ++i)
            cluster.push_back(s->point(centre.x + s->uniform(-70, 70), centre.y + s->uniform(-70, 70)));
        s->clusters.push_back(cluster);
    }
    std::vector<G_ref*> circles, arcs, segments;
    for (int i = 0; i < 2500; ++i)
        segments.push_back(s->add(G_SEGMENT, G_SEGMENT_TWO_POINTS, s->pick(2)));
    for (int i = 0; i < 1000; ++i)
        circles.push_back(s->add(G_CIRCLE, G_CIRCLE_TWO_POINTS, s->pick(2)));
    for (int i = 0; i < 800; ++i)
        arcs.push_back(s->add(G_ARC, G_ARC_THREE_POINTS, s->pick(3)));
    for (int i = 0; i < 300; ++i) {
        s->add(G_LINE, G_LINE_TWO_POINTS, s->pick(2));
        s->add(G_RAY, G_RAY_TWO_POINTS, s->pick(2));
    }
    for (int i = 0; i < 600; ++i)
        s->add(G_POLYGON, G_POLYGON_VERTICES, s->pick(3));
    for (int i = 0; i < 400; ++i)
        s->add(G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {circles[size_t(i)]});
    for (int i = 0; i < 300; ++i) {
        s->add(G_ARCSECTOR, G_FILLED_FROM_CURVE, {arcs[size_t(i)]});
        s->add(G_ARCSEGMENT, G_FILLED_FROM_CURVE, {arcs[size_t(300 + i)]});
    }
    for (int i = 0; i < 500; ++i) {
        G_ref* m = s->add(G_MEASURE, G_MEASURE_LENGTH, {segments[size_t(i)]});
        static_cast<G_valueObject*>(m->object)->position =
            G_point(s->uniform(0, width), s->uniform(0, height));
    }
    int n = 0;
    for (G_ref* r : s->all) {
        if ((r->type & (G_POINT | G_CURVE)) && n++ % 10 == 0) {
            r->label.setText(r->type == G_POINT ? QStringLiteral("A_(1)") : QStringLiteral("s_(2)"));
            r->labelVisible = true;
        }
    }
    return s;
}

Sketch& sketch()
{
    static std::unique_ptr<Sketch> s = buildSketch();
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
    Sketch& s = sketch();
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
    Sketch& s = sketch();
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
    Sketch& s = sketch();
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
    Sketch& s = sketch();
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

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
