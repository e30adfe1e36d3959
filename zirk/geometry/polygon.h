#pragma once

#include "geometry/point.h"

#include <vector>

// A closed polygon; the last vertex joins the first.
class G_polygon final : public G_filled
{
public:
    std::vector<G_point> vertices;

    G_polygon() = default;
    explicit G_polygon(std::vector<G_point> v) : vertices(std::move(v)) { }
    G_polygon(const G_polygon&) = default;
    G_polygon& operator=(const G_polygon&) = default;

    int getType() const override { return G_POLYGON; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    // p itself when p, rounded to whole units, lies inside the polygon with
    // rounded vertices (even-odd rule, as the polygon is filled on screen);
    // otherwise the first vertex (the invalid point for no vertices).
    G_point getNearestPoint(const G_point& p) const override;
    void translate(const G_point& vector) override;
    void rotate(const G_point& centre, double angle) override;
    void reflect(const G_straight& mirror) override;
    void scale(const G_point& centre, double factor) override;
    // Every vertex valid and at least three of them.
    bool isValid() const override;

    // Shoelace area, always >= 0; 0 for no vertices.
    double getArea() const override;
};
