/*
 * Implements circle operations from the centre and radius. Moves go to the centre, and scale also
 * multiplies the radius. Intersections are computed by G_intersect or handed to the other curve.
 */
#include "geometry/circle.h"

#include "geometry/intersect_p.h"

#include <cmath>
#include <numbers>

std::unique_ptr<G_geometry> G_circle::copy() const
{
    return std::make_unique<G_circle>(*this);
}

G_point G_circle::getNearestPoint(const G_point& p) const
{
    // The centre has no direction to project along, so the point at parameter 0 is returned.
    if (p == centre)
        return centre + G_point(radius, 0.0);
    return centre + (p - centre).normalize() * radius;
}

void G_circle::translate(const G_point& vector)
{
    centre.translate(vector);
}

void G_circle::rotate(const G_point& about, double angle)
{
    // Rotation and reflection move only the centre, since they leave the circle's shape unchanged.
    centre.rotate(about, angle);
}

void G_circle::reflect(const G_straight& mirror)
{
    centre.reflect(mirror);
}

void G_circle::scale(const G_point& about, double factor)
{
    centre.scale(about, factor);
    radius *= factor;
}

bool G_circle::isValid() const
{
    return centre.isValid() && radius >= 0.0;
}

G_point G_circle::getPointOnCurve(double p) const
{
    const double a = 2.0 * std::numbers::pi * p;
    return centre + G_point(std::cos(a), std::sin(a)) * radius;
}

double G_circle::getCurveParam(const G_point& p) const
{
    const double a = std::atan2(p.y - centre.y, p.x - centre.x);
    // atan2 gives a value in (-pi, pi]; adding 1 before fmod maps it into [0, 1), so -pi/2 gives
    // -0.25 + 1 = 0.75.
    return std::fmod(a / (2.0 * std::numbers::pi) + 1.0, 1.0);
}

G_point G_circle::getIntersection(const G_curve& other, int which) const
{
    if (!isValid() || !other.isValid())
        return G_point::invalid();
    switch (other.getType()) {
    case G_CIRCLE:
        return G_intersect::circles(*this, static_cast<const G_circle&>(other), which);
    case G_SEGMENT:
    case G_RAY:
    case G_LINE:
        return G_intersect::circleStraight(*this, static_cast<const G_straight&>(other), which);
    default:
        // Arcs, for example, take the circle in their own getIntersection with the same which.
        return other.getIntersection(*this, which);
    }
}
