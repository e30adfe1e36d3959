#pragma once

#include "geometry/point.h"

// A line through `point` along a unit direction. Parameter 0.5 is the base
// point; the two infinite halves are squeezed into [0, 0.5) and (0.5, 1].
class G_line final : public G_straight
{
public:
    G_point point;
    G_point direction;

    G_line() = default;
    // `dir` is stored as given; callers pass a unit vector.
    G_line(const G_point& through, const G_point& dir) : point(through), direction(dir) { }
    G_line(const G_line&) = default;
    G_line& operator=(const G_line&) = default;

    int getType() const override { return G_LINE; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    // Foot of the perpendicular (the direction is taken as a unit vector).
    G_point getNearestPoint(const G_point& p) const override;
    // Moves the base point only.
    void translate(const G_point& vector) override;
    // Base point about the centre, direction about the origin.
    void rotate(const G_point& centre, double angle) override;
    void reflect(const G_straight& mirror) override;
    // Moves the base point only; the direction is kept, also for a negative factor.
    void scale(const G_point& centre, double factor) override;
    // Base point valid and direction not (0, 0).
    bool isValid() const override;

    G_point getPointOnCurve(double p) const override;
    double getCurveParam(const G_point& p) const override;
    // Computes line-line; hands the rest over.
    G_point getIntersection(const G_curve& other, int which) const override;

    G_point getDirection() const override;
};
