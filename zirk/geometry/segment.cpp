/*
 * Implements the segment: clamped projection for the nearest point, moves through the shared
 * two-point helpers, and a linear parameter from p1 to p2.
 */
#include "geometry/segment.h"

#include "geometry/intersect_p.h"
#include "geometry/moves_p.h"

std::unique_ptr<G_geometry> G_segment::copy() const
{
    return std::make_unique<G_segment>(*this);
}

G_point G_segment::getNearestPoint(const G_point& p) const
{
    // Nearly equal ends would make the projection divide by almost zero.
    if (samePoint(p1, p2))
        return p1;
    const G_point e = p2 - p1;
    const double t = dot(p - p1, e) / e.squaredLength();
    // Projection clamped to the ends; p1 (0, 0), p2 (4, 0), p (6, 3) gives t = 24 / 16 = 1.5, so
    // p2.
    if (t <= 0.0)
        return p1;
    if (t >= 1.0)
        return p2;
    return p1 + e * t;
}

void G_segment::translate(const G_point& vector)
{
    G_moves::translate(p1, p2, vector);
}

void G_segment::rotate(const G_point& centre, double angle)
{
    G_moves::rotate(p1, p2, centre, angle);
}

void G_segment::reflect(const G_straight& mirror)
{
    G_moves::reflect(p1, p2, mirror);
}

void G_segment::scale(const G_point& centre, double factor)
{
    G_moves::scale(p1, p2, centre, factor);
}

bool G_segment::isValid() const
{
    return p1.isValid() && p2.isValid() && p1 != p2;
}

G_point G_segment::getPointOnCurve(double p) const
{
    return p1 + (p2 - p1) * p;
}

double G_segment::getCurveParam(const G_point& p) const
{
    // From distance alone: (-2, 0) on that segment gives 0.5, not -0.5.
    return (p - p1).length() / (p2 - p1).length();
}

G_point G_segment::getIntersection(const G_curve& other, int which) const
{
    return G_intersect::straightWith(*this, other, which, G_SEGMENT | G_LINE);
}

G_point G_segment::getDirection() const
{
    return (p2 - p1).unit();
}
