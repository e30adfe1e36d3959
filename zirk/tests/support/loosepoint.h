#pragma once

// A construction whose one given is a circle (centre, rim point), with a
// point on the circle joined by a segment to a free point. Played, it makes
// three objects, one of them a free point that the play has to place.
#include "tests/support/refs.h"

#include "document/zirkconstruction.h"

inline void buildLoosePoint(ZirkConstruction& c)
{
    G_ref* centre = freePoint(c, 0, 0);
    G_ref* rim = freePoint(c, 10, 0);
    G_ref* circle = make(c, G_CIRCLE, G_CIRCLE_TWO_POINTS, {centre, rim});
    G_ref* on = make(c, G_POINT, G_POINT_ON_CURVE, {circle});
    G_ref* loose = freePoint(c, 3, 3);
    make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {on, loose});
    c.selection().selectOnly({circle});
    c.constructionMakeGiven();
}
