#include "geometry/transform.h"

#include "geometry/segment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double G_rotationFromDegrees(double degrees)
{
    return (360.0 - degrees) * 0.017453292519943295;
}

double G_rotationFromPoints(const G_point& a, const G_point& v, const G_point& b)
{
    const G_point u = a - v;
    const G_point w = b - v;
    double sine = cross(u, w) / (u.length() * w.length());
    // Rounding can push the sine of a right angle just past 1; a zero-length
    // ray gives 0/0, which stays not a number.
    if (!std::isnan(sine))
        sine = std::clamp(sine, -1.0, 1.0);
    double s = std::asin(sine);
    if (dot(u, w) < 0.0)
        s = std::numbers::pi - s;
    return s;
}

double G_dilationFromSegments(const G_segment& s1, const G_segment& s2)
{
    return s2.length() / s1.length();
}
