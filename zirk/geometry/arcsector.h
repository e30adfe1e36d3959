/*
 * Declares a filled shape described wholly by one arc. Every move and the validity test are passed
 * to that arc, so the sector always matches it.
 */
#pragma once

#include "geometry/arc.h"

// The region between an arc and its two radii.
class G_arcSector final : public G_filled
{
public:
    // Holds the centre, radius and angle that the sector is built from.
    G_arc arc;

    G_arcSector() = default;
    // explicit, so an arc does not turn into a sector unasked.
    explicit G_arcSector(const G_arc& a) : arc(a) { }
    G_arcSector(const G_arcSector&) = default;
    G_arcSector& operator=(const G_arcSector&) = default;

    int getType() const override { return G_ARCSECTOR; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    // p itself when inside the sector, otherwise the centre.
    G_point getNearestPoint(const G_point& p) const override;
    void translate(const G_point& vector) override;
    void rotate(const G_point& centre, double angle) override;
    void reflect(const G_straight& mirror) override;
    void scale(const G_point& centre, double factor) override;
    bool isValid() const override { return arc.isValid(); }

    // r^2 * acos(cosHalf)
    double getArea() const override;
};
