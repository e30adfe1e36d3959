#pragma once

#include "graph/g_types.h"

// Kinds 0 to 3 are shared by every geometric type: the image of parent 0.
inline constexpr int G_TRANSLATED = 0;
inline constexpr int G_ROTATED = 1;
inline constexpr int G_SCALED = 2;
inline constexpr int G_REFLECTED = 3;

// The remaining kinds of each type; parents in the order listed.
inline constexpr int G_POINT_FREE = 4;          // none: the stored position
inline constexpr int G_POINT_ON_CURVE = 5;      // curve
inline constexpr int G_POINT_INTERSECTION1 = 6; // curve, curve
inline constexpr int G_POINT_INTERSECTION2 = 7; // curve, curve
inline constexpr int G_POINT_MIDPOINT = 8;      // segment
inline constexpr int G_POINT_START = 9;         // segment, ray or arc
inline constexpr int G_POINT_END = 10;          // segment or arc
inline constexpr int G_POINT_CENTRE = 11;       // circle or arc

inline constexpr int G_SEGMENT_TWO_POINTS = 4; // point, point
inline constexpr int G_RAY_TWO_POINTS = 4;     // start, point on the ray
inline constexpr int G_RAY_BISECTOR = 5;       // A, V, C
inline constexpr int G_LINE_TWO_POINTS = 4;    // point, point
inline constexpr int G_LINE_PARALLEL = 5;      // point, straight
inline constexpr int G_LINE_PERPENDICULAR = 6; // point, straight
inline constexpr int G_CIRCLE_TWO_POINTS = 4;  // centre, point on circle
inline constexpr int G_CIRCLE_RADIUS = 5;      // centre, radius segment
inline constexpr int G_ARC_THREE_POINTS = 4;   // start, through, end
inline constexpr int G_POLYGON_VERTICES = 4;   // three or more points
inline constexpr int G_FILLED_FROM_CURVE = 4;  // circle or arc
inline constexpr int G_LOCUS_TRACE = 4;        // driving point, traced object

// Measurement kinds, as far as the graph needs to tell them apart.
inline constexpr int G_MEASURE_DISTANCE = 0;
inline constexpr int G_MEASURE_LENGTH = 1;
inline constexpr int G_MEASURE_RADIUS = 2;
inline constexpr int G_MEASURE_ANGLE = 3;
inline constexpr int G_MEASURE_RATIO = 4;
inline constexpr int G_MEASURE_SLOPE = 5;
inline constexpr int G_MEASURE_AREA = 6;
