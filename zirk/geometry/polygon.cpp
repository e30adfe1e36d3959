/*
 * Applies each move to every vertex, tests hits against the polygon as it is filled on screen, and
 * gives validity and the shoelace area.
 */
#include "geometry/polygon.h"

#include <QPolygon>

#include <cmath>

namespace {

// Coordinates that round to a screen integer without overflow.
bool fitsInt(const G_point& p)
{
    // Just below the largest int, so qRound of any accepted coordinate stays in range.
    constexpr double limit = 2147483000.0;
    return std::abs(p.x) < limit && std::abs(p.y) < limit;
}

} // namespace

std::unique_ptr<G_geometry> G_polygon::copy() const
{
    return std::make_unique<G_polygon>(*this);
}

G_point G_polygon::getNearestPoint(const G_point& p) const
{
    if (vertices.empty())
        return G_point::invalid();
    // Hit testing agrees with the filled shape on screen: whole units and the
    // even-odd rule.
    if (fitsInt(p)) {
        QPolygon rounded;
        rounded.reserve(static_cast<qsizetype>(vertices.size()));
        bool fits = true;
        for (const G_point& v : vertices) {
            // A vertex too far to round makes the rounded polygon meaningless, so the test is
            // skipped.
            if (!fitsInt(v)) {
                fits = false;
                break;
            }
            rounded << QPoint(qRound(v.x), qRound(v.y));
        }
        if (fits && rounded.containsPoint(QPoint(qRound(p.x), qRound(p.y)), Qt::OddEvenFill))
            return p;
    }
    // Outside, or when rounding is impossible, the answer is the first vertex rather than a point
    // of the border.
    return vertices.front();
}

void G_polygon::translate(const G_point& vector)
{
    for (G_point& v : vertices)
        v.translate(vector);
}

void G_polygon::rotate(const G_point& centre, double angle)
{
    for (G_point& v : vertices)
        v.rotate(centre, angle);
}

void G_polygon::reflect(const G_straight& mirror)
{
    for (G_point& v : vertices)
        v.reflect(mirror);
}

void G_polygon::scale(const G_point& centre, double factor)
{
    for (G_point& v : vertices)
        v.scale(centre, factor);
}

bool G_polygon::isValid() const
{
    if (vertices.size() < 3)
        return false;
    for (const G_point& v : vertices) {
        if (!v.isValid())
            return false;
    }
    return true;
}

double G_polygon::getArea() const
{
    const std::size_t n = vertices.size();
    double sum = 0.0;
    // With no vertices the loop never runs, so % n never divides by zero.
    for (std::size_t i = 0; i < n; ++i) {
        const G_point& a = vertices[i];
        const G_point& b = vertices[(i + 1) % n];
        // Each edge's cross term, the last edge closing back to vertex 0; the unit square (0, 0),
        // (1, 0), (1, 1), (0, 1) sums to 2, area 1.
        sum += a.x * b.y - b.x * a.y;
    }
    return std::abs(sum) / 2.0;
}
