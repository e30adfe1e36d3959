#include "geometry/arc.h"

#include "geometry/intersect_p.h"
#include "geometry/moves_p.h"

#include <algorithm>
#include <cmath>

namespace {

// acos that tolerates a cosine a rounding step beyond [-1, 1].
double safeAcos(double c)
{
    return std::acos(std::clamp(c, -1.0, 1.0));
}

} // namespace

G_arc G_arc::fromThreePoints(const G_point& a, const G_point& b, const G_point& c)
{
    G_arc arc;
    arc.centre = G_point::invalid();
    arc.mid = b;
    arc.cosHalf = 1.0;
    if (!a.isValid() || !b.isValid() || !c.isValid())
        return arc;
    const double d = 2.0 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    if (!(std::abs(d) >= G_DET_EPSILON)) // collinear
        return arc;

    // Circumcentre, relative to a.
    const G_point ab = b - a;
    const G_point ac = c - a;
    const double abSq = ab.squaredLength();
    const double acSq = ac.squaredLength();
    arc.centre = a + G_point((ac.y * abSq - ab.y * acSq) / d, (ab.x * acSq - ac.x * abSq) / d);

    G_point dir = (a + c) / 2.0 - arc.centre;
    if (dir.squaredLength() < G_POINT_EPSILON2) // a and c are opposite
        dir = (a - arc.centre).perpendicular();
    dir.normalize();
    const G_point toA = (a - arc.centre).unit();
    const double r = (a - arc.centre).length();
    arc.cosHalf = dot(dir, toA);
    arc.mid = arc.centre + dir * r;
    if (!arc.containsDirection(b)) {
        // b is on the other side: the arc is the complement.
        dir = -dir;
        arc.cosHalf = dot(dir, toA);
        arc.mid = arc.centre + dir * r;
    }
    arc.reversed = cross(a - b, c - b) > 0.0;
    return arc;
}

std::unique_ptr<G_geometry> G_arc::copy() const
{
    return std::make_unique<G_arc>(*this);
}

G_point G_arc::getNearestPoint(const G_point& p) const
{
    if (p == centre)
        return mid;
    if (containsDirection(p))
        return centre + (p - centre).normalize() * radius();
    G_point end = mid;
    end.rotate(centre, cross(mid - centre, p - centre) >= 0.0 ? halfAngle() : -halfAngle());
    return end;
}

void G_arc::translate(const G_point& vector)
{
    G_moves::translate(centre, mid, vector);
}

void G_arc::rotate(const G_point& about, double angle)
{
    G_moves::rotate(centre, mid, about, angle);
}

void G_arc::reflect(const G_straight& mirror)
{
    G_moves::reflect(centre, mid, mirror);
    // A reflection turns the sense of rotation around; swapping the ends keeps
    // the image's start at the image of the start.
    reversed = !reversed;
}

void G_arc::scale(const G_point& about, double factor)
{
    G_moves::scale(centre, mid, about, factor);
}

bool G_arc::isValid() const
{
    return centre.isValid() && mid.isValid() && cosHalf >= -1.0 && cosHalf <= 1.0;
}

G_point G_arc::getPointOnCurve(double p) const
{
    const double q = reversed ? 1.0 - p : p;
    G_point result = mid;
    result.rotate(centre, halfAngle() * (q - 0.5) * 2.0);
    return result;
}

double G_arc::getCurveParam(const G_point& p) const
{
    const double half = halfAngle();
    double t = 0.5;
    if (half > 0.0) {
        // The angle between p's direction and mid's: acos of the dot product of
        // the unit vectors, taken through atan2 so that it keeps its precision
        // next to mid, where acos is flat.
        const G_point up = (p - centre).unit();
        const G_point um = (mid - centre).unit();
        const double angle = std::atan2(std::abs(cross(um, up)), dot(um, up));
        const double s = cross(mid - centre, p - centre) >= 0.0 ? 1.0 : -1.0;
        t = angle / half * 0.5 * s + 0.5;
    }
    return reversed ? 1.0 - t : t;
}

G_point G_arc::getIntersection(const G_curve& other, int which) const
{
    if (!isValid() || !other.isValid())
        return G_point::invalid();
    G_point candidate;
    switch (other.getType()) {
    case G_ARC: {
        const auto& arc = static_cast<const G_arc&>(other);
        candidate = G_intersect::circles(circle(), arc.circle(), which);
        if (!candidate.isValid() || !arc.containsDirection(candidate))
            return G_point::invalid();
        break;
    }
    case G_CIRCLE:
        candidate = G_intersect::circles(circle(), static_cast<const G_circle&>(other), which);
        break;
    case G_SEGMENT:
    case G_RAY:
    case G_LINE:
        candidate = G_intersect::circleStraight(circle(), static_cast<const G_straight&>(other), which);
        break;
    default:
        return G_point::invalid();
    }
    if (!candidate.isValid() || !containsDirection(candidate))
        return G_point::invalid();
    return candidate;
}

double G_arc::halfAngle() const
{
    return safeAcos(cosHalf);
}

bool G_arc::containsDirection(const G_point& p) const
{
    return dot((p - centre).unit(), (mid - centre).unit()) >= cosHalf;
}
