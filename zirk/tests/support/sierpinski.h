#pragma once

// A recursive triangle construction, made with the commands as a user makes
// it: givens A, B, C; the three sides and their midpoints; the triangle ABC
// final; and one recursion object per corner triangle (A, Mab, Mca),
// (Mab, B, Mbc), (Mca, Mbc, C). A play to depth d makes 3^d triangles of
// side 1/2^d of the first, and 6 (3^(d+1) - 1) / 2 + 3^d objects.
#include "tests/support/refs.h"

#include "document/zirkconstruction.h"

inline void buildSierpinski(ZirkConstruction& c)
{
    G_ref* a = freePoint(c, 100, 300);
    G_ref* b = freePoint(c, 400, 300);
    G_ref* d = freePoint(c, 250, 40);
    c.selection().selectOnly({a, b, d});
    c.newSegment();
    c.newMidpoint();
    const G_refs mid = c.selection().refs(); // of AB, BC, CA
    c.selection().selectOnly({a, b, d});
    c.constructionMakeGiven();
    c.newPolygon();
    c.constructionMakeFinal();
    c.selection().selectOnly({a, mid.at(0), mid.at(2)});
    c.constructionRecurse();
    c.selection().selectOnly({mid.at(0), b, mid.at(1)});
    c.constructionRecurse();
    c.selection().selectOnly({mid.at(2), mid.at(1), d});
    c.constructionRecurse();
    c.selection().clear();
    emit c.documentChanged();
}
