#pragma once

// Type bits of the shapes, as primitives report them through
// G_geometry::getType. The object graph's own types (measurements,
// calculations, annotations, loops) and the masks over groups of types
// continue these bits in graph/g_types.h.
inline constexpr int G_POINT = 1;
inline constexpr int G_SEGMENT = 2;
inline constexpr int G_RAY = 4;
inline constexpr int G_LINE = 8;
inline constexpr int G_CIRCLE = 16;
inline constexpr int G_ARC = 32;
inline constexpr int G_POLYGON = 64;
inline constexpr int G_CIRCLEINTERIOR = 128;
inline constexpr int G_ARCSECTOR = 256;
inline constexpr int G_ARCSEGMENT = 512;
inline constexpr int G_LOCUS = 1024;

// Numeric limits of the kernel. Undefined results stay in-band: a point with a
// coordinate of magnitude G_INVALID_COORD or more is invalid.
inline constexpr double G_INVALID_COORD = 1e37;
// Parallel straights, concentric circles, collinear arc points, discriminants.
inline constexpr double G_DET_EPSILON = 1e-10;
// Accepted range of a bounded parameter before it is clamped.
inline constexpr double G_PARAM_MIN = -1e-10;
inline constexpr double G_PARAM_MAX = 1.0000000001;
// Two points closer than this in squared length are the same point.
inline constexpr double G_POINT_EPSILON2 = 1e-20;
// Two lines meeting farther than this from the origin are taken as parallel.
inline constexpr double G_FAR_LIMIT = 2e7;
// Rays and lines are squeezed into [0, 1] through an 81st root and a tangent;
// the angle constants sit just below pi/2 and pi so both ends stay finite.
inline constexpr double G_COMPRESSION = 0.012345679012345678;
inline constexpr double G_COMPRESSION_POWER = 81.0;
inline constexpr double G_RAY_ANGLE = 1.5707963267163567;
inline constexpr double G_LINE_ANGLE = 3.1415926532756338;
