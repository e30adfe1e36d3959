#pragma once

#include "geometry/point.h"

// A ray from start along a unit direction. The parameter squeezes the
// infinite ray into [0, 1): every finite distance has a parameter strictly
// inside the range, so a point on a ray keeps its distance from the start.
class G_ray final : public G_straight
{
public:
    G_point start;
    G_point direction;

    G_ray() = default;
    // `dir` is stored as given; callers pass a unit vector.
    G_ray(const G_point& from, const G_point& dir) : start(from), direction(dir) { }
    G_ray(const G_ray&) = default;
    G_ray& operator=(const G_ray&) = default;

    int getType() const override { return G_RAY; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    G_point getNearestPoint(const G_point& p) const override;
    // Moves the start only; the direction is kept.
    void translate(const G_point& vector) override;
    // Start about the centre, direction about the origin.
    void rotate(const G_point& centre, double angle) override;
    void reflect(const G_straight& mirror) override;
    // Moves the start only; the direction is kept, also for a negative factor.
    void scale(const G_point& centre, double factor) override;
    // Start valid and direction not (0, 0).
    bool isValid() const override;

    G_point getPointOnCurve(double p) const override;
    double getCurveParam(const G_point& p) const override;
    // Computes ray-ray, ray-segment and ray-line; hands the rest over.
    G_point getIntersection(const G_curve& other, int which) const override;

    G_point getDirection() const override;
};
