/*
 * Implements an arc segment through its arc: moves go to the arc, and the nearest point and the
 * area come from its chord, radius and half angle.
 */
#include "geometry/arcsegment.h"

#include <cmath>

std::unique_ptr<G_geometry> G_arcSegment::copy() const
{
    return std::make_unique<G_arcSegment>(*this);
}

G_point G_arcSegment::getNearestPoint(const G_point& p) const
{
    // Inside when within the radius and on the arc's side of the chord from
    // the start to the end.
    const G_point s = arc.getPointOnCurve(0.0);
    const G_point e = arc.getPointOnCurve(1.0);
    // reversed swaps which end is s and which is e, so the sign of the cross product is flipped
    // back.
    const double side = arc.reversed ? -1.0 : 1.0;
    if ((p - arc.centre).length() <= arc.radius() && cross(p - s, e - s) * side >= 0.0)
        return p;
    return arc.mid;
}

void G_arcSegment::translate(const G_point& vector)
{
    arc.translate(vector);
}
void G_arcSegment::rotate(const G_point& centre, double angle)
{
    arc.rotate(centre, angle);
}
void G_arcSegment::reflect(const G_straight& mirror)
{
    arc.reflect(mirror);
}
void G_arcSegment::scale(const G_point& centre, double factor)
{
    arc.scale(centre, factor);
}

double G_arcSegment::getArea() const
{
    const double r = arc.radius();
    const double half = arc.halfAngle();
    // With theta = 2 * half this is r^2 * (theta - sin theta) / 2. For a half disc, theta = pi
    // gives r^2 * pi / 2.
    return r * r * half - r * r * std::sin(2.0 * half) / 2.0;
}
