#pragma once

#include "geometry/point.h"

// The segment from p1 to p2; parameter 0 at p1, 1 at p2.
class G_segment final : public G_straight
{
public:
    G_point p1;
    G_point p2;

    G_segment() = default;
    G_segment(const G_point& a, const G_point& b) : p1(a), p2(b) { }
    G_segment(const G_segment&) = default;
    G_segment& operator=(const G_segment&) = default;

    int getType() const override { return G_SEGMENT; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    G_point getNearestPoint(const G_point& p) const override;
    void translate(const G_point& vector) override;
    void rotate(const G_point& centre, double angle) override;
    void reflect(const G_straight& mirror) override;
    void scale(const G_point& centre, double factor) override;
    // Both ends valid and distinct.
    bool isValid() const override;

    G_point getPointOnCurve(double p) const override;
    // Distance from p1 over the length; never negative.
    double getCurveParam(const G_point& p) const override;
    // Computes segment-segment and segment-line; hands the rest over.
    G_point getIntersection(const G_curve& other, int which) const override;

    G_point getDirection() const override;

    double length() const { return (p2 - p1).length(); }
};
