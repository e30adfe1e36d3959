#include "geometry/segment.h"

#include "geometry/intersect_p.h"

std::unique_ptr<G_geometry> G_segment::copy() const
{
    return std::make_unique<G_segment>(*this);
}

G_point G_segment::getNearestPoint(const G_point& p) const
{
    if (samePoint(p1, p2))
        return p1;
    const G_point e = p2 - p1;
    const double t = dot(p - p1, e) / e.squaredLength();
    if (t <= 0.0)
        return p1;
    if (t >= 1.0)
        return p2;
    return p1 + e * t;
}

void G_segment::translate(const G_point& vector)
{
    p1.translate(vector);
    p2.translate(vector);
}

void G_segment::rotate(const G_point& centre, double angle)
{
    p1.rotate(centre, angle);
    p2.rotate(centre, angle);
}

void G_segment::reflect(const G_straight& mirror)
{
    p1.reflect(mirror);
    p2.reflect(mirror);
}

void G_segment::scale(const G_point& centre, double factor)
{
    p1.scale(centre, factor);
    p2.scale(centre, factor);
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
    return (p - p1).length() / (p2 - p1).length();
}

G_point G_segment::getIntersection(const G_curve& other, int which) const
{
    if (!isValid() || !other.isValid())
        return G_point::invalid();
    switch (other.getType()) {
    case G_SEGMENT:
    case G_LINE:
        return G_intersect::straights(*this, static_cast<const G_straight&>(other));
    default:
        return other.getIntersection(*this, which);
    }
}

G_point G_segment::getDirection() const
{
    return (p2 - p1).unit();
}
