/*
 * Implements the ray: projection for the nearest point, moves that keep the direction anchored,
 * and distances squeezed into parameters below 1.
 */
#include "geometry/ray.h"

#include "geometry/intersect_p.h"
#include "geometry/moves_p.h"

#include <cmath>

std::unique_ptr<G_geometry> G_ray::copy() const
{
    return std::make_unique<G_ray>(*this);
}

G_point G_ray::getNearestPoint(const G_point& p) const
{
    // A zero direction gives NaN, which fails the test, so the start answers, as it does for
    // points behind the start.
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
    G_moves::rotateAnchored(start, direction, centre, angle);
}

void G_ray::reflect(const G_straight& mirror)
{
    G_moves::reflectAnchored(start, direction, mirror);
}

void G_ray::scale(const G_point& centre, double factor)
{
    start.scale(centre, factor);
}

bool G_ray::isValid() const
{
    return G_moves::anchoredValid(start, direction);
}

G_point G_ray::getPointOnCurve(double p) const
{
    // Distance tan(G_RAY_ANGLE * p^(1/81)) along direction: 0 at the start, huge but finite at p =
    // 1.
    return start + direction * std::tan(G_RAY_ANGLE * std::pow(p, G_COMPRESSION));
}

double G_ray::getCurveParam(const G_point& p) const
{
    // Inverts getPointOnCurve from distance alone, which agrees only for a unit direction.
    return std::pow(std::atan((p - start).length()) / G_RAY_ANGLE, G_COMPRESSION_POWER);
}

G_point G_ray::getIntersection(const G_curve& other, int which) const
{
    return G_intersect::straightWith(*this, other, which, G_SEGMENT | G_RAY | G_LINE);
}

G_point G_ray::getDirection() const
{
    return direction.unit();
}
