/*
 * Declares a filled disc described by one circle. Every move and the validity test are passed to
 * that circle, so the disc and its boundary always agree.
 */
#pragma once

#include "geometry/circle.h"

// The disc bounded by a circle.
class G_circleInterior final : public G_filled
{
public:
    // The centre and radius of the disc; a negative radius makes it invalid.
    G_circle circle;

    G_circleInterior() = default;
    // explicit, so a circle does not convert to a disc unasked.
    explicit G_circleInterior(const G_circle& c) : circle(c) { }
    G_circleInterior(const G_circleInterior&) = default;
    G_circleInterior& operator=(const G_circleInterior&) = default;

    int getType() const override { return G_CIRCLEINTERIOR; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    // p itself strictly inside, else the circle's nearest point.
    G_point getNearestPoint(const G_point& p) const override;
    void translate(const G_point& vector) override;
    void rotate(const G_point& centre, double angle) override;
    void reflect(const G_straight& mirror) override;
    void scale(const G_point& centre, double factor) override;
    bool isValid() const override { return circle.isValid(); }

    // pi * r^2
    double getArea() const override;
};
