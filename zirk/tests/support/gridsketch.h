#pragma once

// A large regular sketch for benchmarks of output:
//
//   buildGridSketch(doc, n)       n x n free points 30 apart, from each a
//                                 segment to the right and one downwards (the
//                                 last row and column to the first) and a
//                                 circle through its right neighbour: 4 n^2
//                                 objects, 10,000 for n = 50; returns doc
//
// The document records no undo for them, nor afterwards.
#include "tests/support/refs.h"

#include <vector>

inline ZirkDocument& buildGridSketch(ZirkDocument& doc, int n)
{
    doc.setRecording(false);
    std::vector<G_ref*> points;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            points.push_back(addPoint(doc, 30.0 * i, 30.0 * j));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            G_ref* p = points[size_t(j * n + i)];
            G_ref* right = points[size_t(j * n + (i + 1) % n)];
            G_ref* down = points[size_t(((j + 1) % n) * n + i)];
            doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, right});
            doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, down});
            doc.createRef(G_CIRCLE, G_CIRCLE_TWO_POINTS, {p, right});
        }
    return doc;
}
