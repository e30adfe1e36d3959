#pragma once

#include "geometry/point.h"

// A circle; parameter p is the angle 2*pi*p from the +x axis (clockwise on
// screen, as y points down).
class G_circle final : public G_curve
{
public:
    G_point centre;
    double radius = 0.0;

    G_circle() = default;
    G_circle(const G_point& c, double r) : centre(c), radius(r) { }
    G_circle(const G_circle&) = default;
    G_circle& operator=(const G_circle&) = default;

    int getType() const override { return G_CIRCLE; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    // The centre's nearest point is centre + (radius, 0).
    G_point getNearestPoint(const G_point& p) const override;
    void translate(const G_point& vector) override;
    void rotate(const G_point& centre, double angle) override;
    void reflect(const G_straight& mirror) override;
    // Multiplies the radius too: a negative factor leaves an invalid circle.
    void scale(const G_point& centre, double factor) override;
    // Centre valid and radius >= 0.
    bool isValid() const override;

    G_point getPointOnCurve(double p) const override;
    double getCurveParam(const G_point& p) const override;
    // Computes circle-circle, circle-line, circle-ray and circle-segment;
    // hands arcs over.
    G_point getIntersection(const G_curve& other, int which) const override;
};
