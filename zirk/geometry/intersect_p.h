#pragma once

// Intersection rules shared by the curve classes; not part of the public API.
#include "geometry/point.h"

class G_circle;
class G_straight;

namespace G_intersect {

// Straight with straight, computed along `owner`; `which` does not matter.
G_point straights(const G_straight& owner, const G_straight& other);
// Circle with circle; `which` 1 takes the other side of the centre line.
G_point circles(const G_circle& c1, const G_circle& c2, int which);
// Circle with the straight's supporting line, then kept only if on the
// straight (ray: not behind the start; segment: between its ends).
G_point circleStraight(const G_circle& circle, const G_straight& straight, int which);

// A straight's intersection with another curve: none when either is invalid;
// computed along `self` when the other's type is one of `computed` (type
// bits), else handed over to the other curve.
template<typename Straight>
G_point straightWith(const Straight& self, const G_curve& other, int which, int computed)
{
    if (!self.isValid() || !other.isValid())
        return G_point::invalid();
    if (other.getType() & computed)
        return straights(self, static_cast<const G_straight&>(other));
    return other.getIntersection(self, which);
}

} // namespace G_intersect
