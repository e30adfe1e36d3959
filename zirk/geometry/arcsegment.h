#pragma once

#include "geometry/arc.h"

// The region between an arc and its chord.
class G_arcSegment final : public G_filled
{
public:
    G_arc arc;

    G_arcSegment() = default;
    explicit G_arcSegment(const G_arc& a) : arc(a) { }
    G_arcSegment(const G_arcSegment&) = default;
    G_arcSegment& operator=(const G_arcSegment&) = default;

    int getType() const override { return G_ARCSEGMENT; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    // p itself when inside the region, otherwise the arc's mid point.
    G_point getNearestPoint(const G_point& p) const override;
    void translate(const G_point& vector) override;
    void rotate(const G_point& centre, double angle) override;
    void reflect(const G_straight& mirror) override;
    void scale(const G_point& centre, double factor) override;
    bool isValid() const override { return arc.isValid(); }

    // Sector area minus the triangle: r^2 * (theta - sin(theta)) / 2.
    double getArea() const override;
};
