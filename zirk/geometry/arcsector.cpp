/*
 * Implements a sector through its arc: moves go to the arc, and the nearest point and the area
 * come from the arc's centre, radius and half angle.
 */
#include "geometry/arcsector.h"

std::unique_ptr<G_geometry> G_arcSector::copy() const
{
    return std::make_unique<G_arcSector>(*this);
}

G_point G_arcSector::getNearestPoint(const G_point& p) const
{
    if ((p - arc.centre).length() <= arc.radius() && arc.containsDirection(p))
        return p;
    return arc.centre;
}

void G_arcSector::translate(const G_point& vector)
{
    arc.translate(vector);
}
void G_arcSector::rotate(const G_point& centre, double angle)
{
    arc.rotate(centre, angle);
}
void G_arcSector::reflect(const G_straight& mirror)
{
    arc.reflect(mirror);
}
void G_arcSector::scale(const G_point& centre, double factor)
{
    arc.scale(centre, factor);
}

double G_arcSector::getArea() const
{
    const double r = arc.radius();
    // With theta = 2 * half this is r^2 * theta / 2: a half disc of radius 1 has area pi / 2.
    return r * r * arc.halfAngle();
}
