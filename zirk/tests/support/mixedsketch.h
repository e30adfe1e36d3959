#pragma once

// A busy sketch for benchmarks of drawing, hit tests and the view:
//
//   buildMixedSketch(refs, n, seed)      n objects over a 1600 x 1200 area
//   buildMixedSketch(refs, n, seed, width, height)
//
// refs is a Graph (graph.h) or DocumentRefs (refs.h). In the proportions of a
// busy sketch: 30 % points in clusters of five, 25 % segments, 10 % circles,
// 8 % arcs, 3 % lines, 3 % rays, 6 % triangles, 4 % discs, 3 % sectors, 3 %
// arc segments, 5 % length measurements. Parents are picked within one
// cluster, so shapes stay sketch-sized; the same seed gives the same sketch.
#include "graph/g_kinds.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include <random>
#include <vector>

template<typename Refs>
void buildMixedSketch(Refs& refs, int n, unsigned seed, double width = 1600, double height = 1200)
{
    std::mt19937 random{seed};
    auto uniform = [&random](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    auto below = [&random](int k) { return std::uniform_int_distribution<int>(0, k - 1)(random); };
    std::vector<std::vector<G_ref*>> clusters;
    auto pick = [&](int k) {
        std::vector<G_ref*>& c = clusters[size_t(below(int(clusters.size())))];
        G_refs out;
        const int first = below(int(c.size()));
        for (int i = 0; i < k; ++i)
            out.appendPlain(c[size_t((first + i) % int(c.size()))]);
        return out;
    };

    const int points = n * 30 / 100;
    for (int c = 0; c < points / 5; ++c) {
        const G_point centre(uniform(0, width), uniform(0, height));
        std::vector<G_ref*> cluster;
        for (int i = 0; i < 5; ++i)
            cluster.push_back(refs.point(centre.x + uniform(-70, 70), centre.y + uniform(-70, 70)));
        clusters.push_back(cluster);
    }
    std::vector<G_ref*> circles, arcs, segments;
    for (int i = 0; i < n * 25 / 100; ++i)
        segments.push_back(refs.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, pick(2)));
    for (int i = 0; i < n * 10 / 100; ++i)
        circles.push_back(refs.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, pick(2)));
    for (int i = 0; i < n * 8 / 100; ++i)
        arcs.push_back(refs.make(G_ARC, G_ARC_THREE_POINTS, pick(3)));
    for (int i = 0; i < n * 3 / 100; ++i) {
        refs.make(G_LINE, G_LINE_TWO_POINTS, pick(2));
        refs.make(G_RAY, G_RAY_TWO_POINTS, pick(2));
    }
    for (int i = 0; i < n * 6 / 100; ++i)
        refs.make(G_POLYGON, G_POLYGON_VERTICES, pick(3));
    for (int i = 0; i < n * 4 / 100; ++i)
        refs.make(G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {circles[size_t(i)]});
    for (int i = 0; i < n * 3 / 100; ++i) {
        refs.make(G_ARCSECTOR, G_FILLED_FROM_CURVE, {arcs[size_t(i)]});
        refs.make(G_ARCSEGMENT, G_FILLED_FROM_CURVE, {arcs[arcs.size() / 2 + size_t(i)]});
    }
    for (int i = 0; i < n * 5 / 100; ++i) {
        G_ref* m = refs.make(G_MEASURE, G_MEASURE_LENGTH, {segments[size_t(i)]});
        static_cast<G_valueObject*>(m->object)->position = G_point(uniform(0, width), uniform(0, height));
    }
}
