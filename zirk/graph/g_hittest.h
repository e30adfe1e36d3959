#pragma once

#include "geometry/point.h"
#include "graph/g_refs.h"

#include <QRect>

// The document's object lookups, on objects already mapped to the
// coordinates of `at` and `r` (the view applies its zoom with shiftAndScale
// first). Only existing, visible objects take part; list order is kept
// within each step.

// Objects under `at`: points within 6 first; with pointsOnly and a point
// found, only those. Then the other non-filled objects whose bounding
// rectangle holds `at` and whose nearest point is within 5; and only when
// nothing was found so far, the filled shapes tested the same way.
G_refs G_objectsAt(const G_refs& refs, const G_point& at, bool pointsOnly);

// Objects that pass through r (the rubber band).
G_refs G_objectsInRect(const G_refs& refs, const QRect& r);

// Objects whose label is shown and whose label rectangle holds `at`.
G_refs G_labelsAt(const G_refs& refs, const G_point& at);

// The union of the extents of the existing, visible objects.
QRect G_extentsOf(const G_refs& refs);
