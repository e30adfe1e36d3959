#pragma once

#include "geometry/point.h"

#include <cstddef>
#include <memory>
#include <vector>

// An ordered, owning list of primitives: the segments of a traced point's
// path, or copies of a traced shape. Copying copies every element.
class G_locus final : public G_geometry
{
public:
    G_locus() = default;
    G_locus(const G_locus& other);
    G_locus(G_locus&&) noexcept = default;
    G_locus& operator=(const G_locus& other);
    G_locus& operator=(G_locus&&) noexcept = default;

    int getType() const override { return G_LOCUS; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    // The element nearest point closest to p: starts from the first element's
    // answer (the invalid point for an empty list); a later answer replaces
    // it only when valid and strictly closer.
    G_point getNearestPoint(const G_point& p) const override;
    void translate(const G_point& vector) override;
    void rotate(const G_point& centre, double angle) override;
    void reflect(const G_straight& mirror) override;
    void scale(const G_point& centre, double factor) override;
    // True when the list is not empty.
    bool isValid() const override { return !mElements.empty(); }

    void append(std::unique_ptr<G_geometry> element);
    void append(const G_geometry& element) { append(element.copy()); }
    void clear() { mElements.clear(); }
    std::size_t size() const { return mElements.size(); }
    bool isEmpty() const { return mElements.empty(); }
    const G_geometry& at(std::size_t i) const { return *mElements[i]; }
    const std::vector<std::unique_ptr<G_geometry>>& elements() const { return mElements; }

private:
    std::vector<std::unique_ptr<G_geometry>> mElements;
};
