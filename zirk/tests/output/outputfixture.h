#pragma once

#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include "tests/support/documentbytes.h"
#include "tests/support/refs.h"

#include <QImage>

// A triangle ABC with its sides and circumscribing circle around A, labels
// shown on the points.
inline void buildTriangle(ZirkDocument& doc)
{
    G_ref* a = freePoint(doc, 40, 30);
    G_ref* b = freePoint(doc, 260, 60);
    G_ref* c = freePoint(doc, 120, 200);
    make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {b, c});
    make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {c, a});
    make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, c});
    for (G_ref* p : {a, b, c})
        p->labelVisible = true;
}

// Pixels that differ from colour.
inline int countNot(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) != (colour & 0xffffff);
    return n;
}
