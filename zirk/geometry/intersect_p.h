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

} // namespace G_intersect
