/*
 * Implements a disc through its circle: moves go to the circle, the area is pi r^2, and a point
 * outside the disc is sent to the boundary.
 */
#include "geometry/circleinterior.h"

#include <numbers>

std::unique_ptr<G_geometry> G_circleInterior::copy() const
{
    return std::make_unique<G_circleInterior>(*this);
}

G_point G_circleInterior::getNearestPoint(const G_point& p) const
{
    // A strict test, so a point on the boundary goes to the circle's nearest point.
    if ((p - circle.centre).length() < circle.radius)
        return p;
    return circle.getNearestPoint(p);
}

void G_circleInterior::translate(const G_point& vector)
{
    circle.translate(vector);
}
void G_circleInterior::rotate(const G_point& centre, double angle)
{
    circle.rotate(centre, angle);
}
void G_circleInterior::reflect(const G_straight& mirror)
{
    circle.reflect(mirror);
}
void G_circleInterior::scale(const G_point& centre, double factor)
{
    circle.scale(centre, factor);
}

double G_circleInterior::getArea() const
{
    return std::numbers::pi * circle.radius * circle.radius;
}
