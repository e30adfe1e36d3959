/*
 * Implements a line as a base point plus a direction. Moves go through G_moves and intersections
 * through G_intersect. The curve parameter maps the whole infinite line into [0, 1] through a
 * tangent, with 0.5 at the base point.
 */
#include "geometry/line.h"

#include "geometry/intersect_p.h"
#include "geometry/moves_p.h"

#include <cmath>

std::unique_ptr<G_geometry> G_line::copy() const
{
    return std::make_unique<G_line>(*this);
}

G_point G_line::getNearestPoint(const G_point& p) const
{
    // Projection length times direction; this is only the perpendicular foot when the direction
    // has unit length.
    return point + direction * dot(p - point, direction);
}

void G_line::translate(const G_point& vector)
{
    point.translate(vector);
}

void G_line::rotate(const G_point& centre, double angle)
{
    G_moves::rotateAnchored(point, direction, centre, angle);
}

void G_line::reflect(const G_straight& mirror)
{
    G_moves::reflectAnchored(point, direction, mirror);
}

void G_line::scale(const G_point& centre, double factor)
{
    point.scale(centre, factor);
}

bool G_line::isValid() const
{
    return G_moves::anchoredValid(point, direction);
}

G_point G_line::getPointOnCurve(double p) const
{
    // a runs over [-1, 1]. p = 0.5 gives a = 0, a zero sign and tan 0, which is the base point.
    // The distance grows through the tangent as p nears 0 or 1.
    const double a = 2.0 * p - 1.0;
    const double sign = a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0);
    const double along = std::tan(sign * 0.5 * G_LINE_ANGLE * std::pow(std::abs(a), G_COMPRESSION));
    return point + direction * along;
}

double G_line::getCurveParam(const G_point& p) const
{
    const G_point d = p - point;
    // The side of the base point sets the sign. The distance is folded back through atan, the
    // reverse of the tangent used above.
    const double s = dot(d, direction) >= 0.0 ? 1.0 : -1.0;
    const double v = s * std::atan(d.length()) * 2.0 / G_LINE_ANGLE;
    return (std::pow(v, G_COMPRESSION_POWER) + 1.0) / 2.0;
}

G_point G_line::getIntersection(const G_curve& other, int which) const
{
    // Only lines are computed here; segments, rays and circles receive the call instead.
    return G_intersect::straightWith(*this, other, which, G_LINE);
}

G_point G_line::getDirection() const
{
    return direction.unit();
}
