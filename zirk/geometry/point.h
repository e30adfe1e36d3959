#pragma once

#include "geometry/geometry.h"

// A point of the plane, also used as a vector. Document coordinates, y down.
class G_point final : public G_geometry
{
public:
    double x = 0.0;
    double y = 0.0;

    G_point() = default;
    G_point(double px, double py) : x(px), y(py) { }
    G_point(const G_point&) = default;
    G_point& operator=(const G_point&) = default;

    // The undefined point: both coordinates 1e37.
    static G_point invalid() { return G_point(G_INVALID_COORD, G_INVALID_COORD); }

    int getType() const override { return G_POINT; }
    std::unique_ptr<G_geometry> copy() const override;
    void draw(QPainter& painter, const G_drawstyle& style, bool selected,
              const G_paintSettings& settings) const override;
    QRect getExtents() const override;
    bool inRect(const QRect& r) const override;
    // A point is its own nearest point.
    G_point getNearestPoint(const G_point& p) const override;
    void translate(const G_point& vector) override;
    void rotate(const G_point& centre, double angle) override;
    void reflect(const G_straight& mirror) override;
    void scale(const G_point& centre, double factor) override;
    // Both coordinates below 1e37 in magnitude (NaN is invalid too).
    bool isValid() const override;

    double length() const;
    double squaredLength() const { return x * x + y * y; }
    // In place: (0, 0) becomes (1, 0); a vector of squared length exactly 1
    // is left alone; otherwise both components are divided by the length.
    G_point& normalize();
    // A normalized copy.
    G_point unit() const;
    // (-y, x)
    G_point perpendicular() const { return G_point(-y, x); }

    G_point& operator+=(const G_point& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    G_point& operator-=(const G_point& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    G_point& operator*=(double k)
    {
        x *= k;
        y *= k;
        return *this;
    }
    G_point& operator/=(double k)
    {
        x /= k;
        y /= k;
        return *this;
    }
};

inline G_point operator+(const G_point& a, const G_point& b)
{
    return G_point(a.x + b.x, a.y + b.y);
}
inline G_point operator-(const G_point& a, const G_point& b)
{
    return G_point(a.x - b.x, a.y - b.y);
}
inline G_point operator-(const G_point& a)
{
    return G_point(-a.x, -a.y);
}
inline G_point operator*(const G_point& a, double k)
{
    return G_point(a.x * k, a.y * k);
}
inline G_point operator*(double k, const G_point& a)
{
    return G_point(a.x * k, a.y * k);
}
inline G_point operator/(const G_point& a, double k)
{
    return G_point(a.x / k, a.y / k);
}
// Exact comparison of both coordinates.
inline bool operator==(const G_point& a, const G_point& b)
{
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(const G_point& a, const G_point& b)
{
    return !(a == b);
}

inline double dot(const G_point& a, const G_point& b)
{
    return a.x * b.x + a.y * b.y;
}
inline double cross(const G_point& a, const G_point& b)
{
    return a.x * b.y - a.y * b.x;
}
// Equality within the squared distance tolerance.
inline bool samePoint(const G_point& a, const G_point& b)
{
    return (a - b).squaredLength() < G_POINT_EPSILON2;
}
