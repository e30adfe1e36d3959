#include "geometry/ray.h"

#include "geometry/intersect_p.h"

#include <cmath>

std::unique_ptr<G_geometry> G_ray::copy() const
{
    return std::make_unique<G_ray>(*this);
}

G_point G_ray::getNearestPoint(const G_point& p) const
{
    const double t = dot(p - start, direction) / direction.squaredLength();
    if (t > 0.0 && std::abs(t) < G_INVALID_COORD)
        return start + direction * t;
    return start;
}

void G_ray::translate(const G_point& vector)
{
    start.translate(vector);
}

void G_ray::rotate(const G_point& centre, double angle)
{
    start.rotate(centre, angle);
    direction.rotate(G_point(0.0, 0.0), angle);
}

void G_ray::reflect(const G_straight& mirror)
{
    G_point a = start;
    G_point b = start + direction;
    a.reflect(mirror);
    b.reflect(mirror);
    start = a;
    direction = (b - a).normalize();
}

void G_ray::scale(const G_point& centre, double factor)
{
    start.scale(centre, factor);
}

bool G_ray::isValid() const
{
    return start.isValid() && (direction.x != 0.0 || direction.y != 0.0);
}

G_point G_ray::getPointOnCurve(double p) const
{
    return start + direction * std::tan(G_RAY_ANGLE * std::pow(p, G_COMPRESSION));
}

double G_ray::getCurveParam(const G_point& p) const
{
    return std::pow(std::atan((p - start).length()) / G_RAY_ANGLE, G_COMPRESSION_POWER);
}

G_point G_ray::getIntersection(const G_curve& other, int which) const
{
    if (!isValid() || !other.isValid())
        return G_point::invalid();
    switch (other.getType()) {
    case G_SEGMENT:
    case G_RAY:
    case G_LINE:
        return G_intersect::straights(*this, static_cast<const G_straight&>(other));
    default:
        return other.getIntersection(*this, which);
    }
}

G_point G_ray::getDirection() const
{
    return direction.unit();
}
