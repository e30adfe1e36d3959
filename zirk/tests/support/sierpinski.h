#pragma once

// A recursive triangle construction, made with the commands as a user makes
// it: givens A, B, C; the three sides and their midpoints; the triangle ABC
// final; and one recursion object per corner triangle (A, Mab, Mca),
// (Mab, B, Mbc), (Mca, Mbc, C). A play to depth d makes 3^d triangles of
// side 1/2^d of the first, and 6 (3^(d+1) - 1) / 2 + 3^d objects.
#include "document/zirkconstruction.h"

#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

inline void buildSierpinski(ZirkConstruction& c)
{
    auto point = [&c](double x, double y) {
        G_ref* r = c.createRef(G_POINT, G_POINT_FREE, {});
        static_cast<G_pointObject*>(r->object)->point = G_point(x, y);
        r->update();
        emit c.documentChanged();
        return r;
    };
    auto select = [&c](const G_refs& refs) {
        c.clearSelection();
        for (G_ref* r : refs)
            c.addSelection(r);
    };
    G_ref* a = point(100, 300);
    G_ref* b = point(400, 300);
    G_ref* d = point(250, 40);
    select({a, b, d});
    c.newSegment();
    c.newMidpoint();
    const G_refs mid = c.selectedRefs; // of AB, BC, CA
    select({a, b, d});
    c.constructionMakeGiven();
    c.newPolygon();
    c.constructionMakeFinal();
    select({a, mid.at(0), mid.at(2)});
    c.constructionRecurse();
    select({mid.at(0), b, mid.at(1)});
    c.constructionRecurse();
    select({mid.at(2), mid.at(1), d});
    c.constructionRecurse();
    c.clearSelection();
    emit c.documentChanged();
}
