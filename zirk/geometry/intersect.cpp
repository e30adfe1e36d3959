/*
 * Finds where straights (segments, rays, lines) and circles cross. A straight is first turned into
 * a base point plus t times a vector, with bounds on t set by its class. Straight–straight solves
 * for both parameters, checks each against its class's tolerance range, then clamps the owner's
 * parameter back onto the shape. Circle–circle uses a closed formula. Circle–straight meets the
 * supporting line first and then filters the point by the straight's class.
 */
#include "geometry/intersect_p.h"

#include "geometry/circle.h"
#include "geometry/line.h"
#include "geometry/ray.h"
#include "geometry/segment.h"

#include <algorithm>
#include <cmath>

namespace {

// A straight as base point + t * vector with the bounds on t that its class
// allows. Segments use their unnormalised p2 - p1 so that t runs over [0, 1].
struct Span
{
    G_point base;
    G_point vector;
    int type;
};

// Dispatches on the type tag; any type other than segment or ray is treated as a line.
Span spanOf(const G_straight& s)
{
    switch (s.getType()) {
    case G_SEGMENT: {
        const auto& seg = static_cast<const G_segment&>(s);
        return {seg.p1, seg.p2 - seg.p1, G_SEGMENT};
    }
    case G_RAY: {
        const auto& ray = static_cast<const G_ray&>(s);
        return {ray.start, ray.direction, G_RAY};
    }
    default: {
        const auto& line = static_cast<const G_line&>(s);
        return {line.point, line.direction, G_LINE};
    }
    }
}

// Checks a parameter against the slack range of its class.
bool accepts(int type, double t)
{
    if (type == G_SEGMENT)
        return t >= G_PARAM_MIN && t <= G_PARAM_MAX;
    if (type == G_RAY)
        return t >= G_PARAM_MIN;
    return true;
}

double clampFor(int type, double t)
{
    if (type == G_SEGMENT)
        return std::clamp(t, 0.0, 1.0);
    if (type == G_RAY)
        return std::max(t, 0.0);
    return t;
}

// A segment's direction is normalised because G_line::getNearestPoint projects with a unit
// direction.
G_line supportingLine(const G_straight& s)
{
    switch (s.getType()) {
    case G_SEGMENT: {
        const auto& seg = static_cast<const G_segment&>(s);
        return G_line(seg.p1, (seg.p2 - seg.p1).unit());
    }
    case G_RAY: {
        const auto& ray = static_cast<const G_ray&>(s);
        return G_line(ray.start, ray.direction);
    }
    default:
        return static_cast<const G_line&>(s);
    }
}

} // namespace

namespace G_intersect {

G_point straights(const G_straight& owner, const G_straight& other)
{
    const Span a = spanOf(owner);
    const Span b = spanOf(other);
    // A zero cross product means the vectors are parallel; the negated test also rejects NaN.
    const double c = cross(a.vector, b.vector);
    if (!(std::abs(c) >= G_DET_EPSILON)) // parallel (or not a number)
        return G_point::invalid();
    const G_point w = a.base - b.base;
    // Solves a.base + t·a.vector = b.base + u·b.vector with cross products. For example, a segment
    // (0,0)–(2,0) gives vector (2,0) and a line through (1,-1) has direction (0,1). Then c = 2, w
    // = (-1,1) and t = 1/2, which lands at (1,0).
    const double t = cross(b.vector, w) / c;
    const double u = cross(a.vector, w) / c;
    if (!accepts(a.type, t) || !accepts(b.type, u))
        return G_point::invalid();
    // The point is built on the owner, so the owner's clamping decides where a near-end hit lands.
    const G_point result = a.base + a.vector * clampFor(a.type, t);
    // Nearly parallel lines meet somewhere no view can show.
    if (a.type == G_LINE && b.type == G_LINE && result.length() > G_FAR_LIMIT)
        return G_point::invalid();
    return result;
}

// g is the squared distance between the centres, and -h is 16 times the squared area of the
// triangle with sides √g, r1 and r2. A positive h means no such triangle exists, so the circles
// miss each other.
G_point circles(const G_circle& c1, const G_circle& c2, int which)
{
    const G_point d = c2.centre - c1.centre;
    const double g = d.squaredLength();
    if (!(g >= G_DET_EPSILON)) // concentric
        return G_point::invalid();
    const double r1 = c1.radius;
    const double r2 = c2.radius;
    const double r1s = r1 * r1;
    const double r2s = r2 * r2;
    const double h = (g - r2s) * (g - r2s) + r1s * r1s - 2.0 * r1s * (g + r2s);
    if (h > G_DET_EPSILON)
        return G_point::invalid();
    // Two points. For example, r1 = r2 = 5 with centres (0,0) and (6,0) gives g = 36, h = -2304, o
    // = 48 and l = 36. That yields (3,4), and which 1 gives (3,-4).
    if (std::abs(h) > G_DET_EPSILON) {
        double o = -h > 0.0 ? std::sqrt(-h) : 0.0;
        if (which == 1)
            o = -o;
        const double l = r1s - r2s + g;
        return c1.centre + G_point((l * d.x - o * d.y) / (2.0 * g), (o * d.x + l * d.y) / (2.0 * g));
    }
    // Tangent circles touch once.
    if (which == 1)
        return G_point::invalid();
    // External tangency divides the centre line at r1/(r1+r2). Internal tangency lies at
    // r1/(r1-r2) along d, so r1 = 5 at the origin and r2 = 3 at (2,0) give (5,0).
    const double rmax = std::max(r1, r2);
    if (g >= rmax * rmax)
        return c1.centre + d * (r1 / (r1 + r2));
    return c1.centre + d * (r1 / (r1 - r2));
}

// f is the foot of the perpendicular from the centre, and g is the squared half-chord. For
// example, r = 5 and a line through (0,3) along (1,0) give g = 16, h = 4 and the points (4,3) and
// (-4,3).
G_point circleStraight(const G_circle& circle, const G_straight& straight, int which)
{
    const G_line line = supportingLine(straight);
    const G_point f = line.getNearestPoint(circle.centre);
    const double g = circle.radius * circle.radius - (f - circle.centre).squaredLength();
    // A tangent line counts as missing the circle.
    if (!(g >= G_DET_EPSILON))
        return G_point::invalid();
    double h = std::sqrt(g);
    if (which == 1)
        h = -h;
    G_point result = f + line.direction * h;

    if (straight.getType() == G_RAY) {
        const auto& ray = static_cast<const G_ray&>(straight);
        // Distance along the ray from its start. A point a little behind the start, within
        // tolerance, snaps to the start.
        const double along = dot(result - ray.start, ray.direction);
        if (along < G_PARAM_MIN)
            return G_point::invalid();
        if (along < 0.0)
            result = ray.start;
    } else if (straight.getType() == G_SEGMENT) {
        const auto& seg = static_cast<const G_segment&>(straight);
        // The point is kept only when the segment's nearest point lies within G_POINT_EPSILON2, a
        // squared distance.
        if (!((seg.getNearestPoint(result) - result).squaredLength() <= G_POINT_EPSILON2))
            return G_point::invalid();
    }
    return result;
}

} // namespace G_intersect
