#pragma once

#include "geometry/circle.h"

// A circular arc, stored by its centre, its middle point and the cosine of
// half its angle. It runs from `mid` turned by -acos(cosHalf) to `mid` turned
// by +acos(cosHalf) about the centre; `reversed` swaps which end has
// parameter 0.
class G_arc final : public G_curve
{
public:
    G_point centre;
    G_point mid;
    double cosHalf = 0.0;
    bool reversed = false;

    G_arc() = default;
    G_arc(const G_point& c, const G_point& m, double cosineOfHalfAngle, bool isReversed)
        : centre(c), mid(m), cosHalf(cosineOfHalfAngle), reversed(isReversed)
    {
    }
    G_arc(const G_arc&) = default;
    G_arc& operator=(const G_arc&) = default;

    // The arc that starts at a, passes through b and ends at c. Invalid
    // (centre is the invalid point) when a point is invalid or the three are
    // collinear.
    static G_arc fromThreePoints(const G_point& a, const G_point& b, const G_point& c);

    int getType() const override { return G_ARC; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    // Radial projection when p's direction is within the arc, else the end on
    // p's side; the centre's nearest point is `mid`.
    G_point getNearestPoint(const G_point& p) const override;
    void translate(const G_point& vector) override;
    void rotate(const G_point& centre, double angle) override;
    // Also toggles `reversed`, so the image's ends are the images of the ends.
    void reflect(const G_straight& mirror) override;
    void scale(const G_point& centre, double factor) override;
    // Centre and mid valid, cosHalf within [-1, 1].
    bool isValid() const override;

    G_point getPointOnCurve(double p) const override;
    double getCurveParam(const G_point& p) const override;
    // Takes the candidate of the full circle with the same `which`; none
    // unless it lies on this arc (and on the other arc or straight). The other
    // candidate is never tried in its place.
    G_point getIntersection(const G_curve& other, int which) const override;

    double radius() const { return (mid - centre).length(); }
    // acos(cosHalf)
    double halfAngle() const;
    // The membership test of every arc intersection: p's direction from the
    // centre is within the arc.
    bool containsDirection(const G_point& p) const;
    // The full circle the arc lies on.
    G_circle circle() const { return G_circle(centre, radius()); }
};
