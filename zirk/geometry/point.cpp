/*
 * Carries out a point's own geometry: copies, moves about a centre or across a mirror, the
 * validity test, length and normalization.
 */
#include "geometry/point.h"

#include "geometry/line.h"

#include <cmath>

std::unique_ptr<G_geometry> G_point::copy() const
{
    return std::make_unique<G_point>(*this);
}

G_point G_point::getNearestPoint(const G_point&) const
{
    return *this;
}

void G_point::translate(const G_point& vector)
{
    *this += vector;
}

void G_point::rotate(const G_point& centre, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = x - centre.x;
    const double dy = y - centre.y;
    // The offset from the centre turned by angle; with y down, (1, 0) about the origin by pi/2
    // becomes (0, 1), a clockwise turn on screen.
    x = centre.x + c * dx - s * dy;
    y = centre.y + s * dx + c * dy;
}

void G_point::reflect(const G_straight& mirror)
{
    // The mirror's nearest point is some point of its supporting line; the foot
    // of the perpendicular on that whole line is what a segment or ray needs.
    const G_line line(mirror.getNearestPoint(*this), mirror.getDirection());
    // The image is twice the foot minus the point: (3, 4) across the x-axis has foot (3, 0) and
    // becomes (3, -4).
    const G_point foot = line.getNearestPoint(*this);
    *this = foot * 2.0 - *this;
}

void G_point::scale(const G_point& centre, double factor)
{
    *this = centre + (*this - centre) * factor;
}

bool G_point::isValid() const
{
    return std::abs(x) < G_INVALID_COORD && std::abs(y) < G_INVALID_COORD;
}

double G_point::length() const
{
    return std::sqrt(x * x + y * y);
}

G_point& G_point::normalize()
{
    const double sq = squaredLength();
    // A zero vector has no direction, so it becomes (1, 0) rather than being divided by zero.
    if (sq == 0.0) {
        x = 1.0;
        y = 0.0;
    } else if (sq != 1.0) {
        const double len = std::sqrt(sq);
        x /= len;
        y /= len;
    }
    return *this;
}

G_point G_point::unit() const
{
    G_point u(*this);
    return u.normalize();
}
