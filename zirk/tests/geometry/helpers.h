/*
 * Shared helpers for the geometry tests: printing G_point for gtest messages, a point comparison
 * that explains its failures, and factories that build curves as shared_ptr<G_curve> so test
 * tables can mix curve types.
 */
#pragma once

#include "geometry/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const G_point& p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

// Each coordinate is checked on its own against tol, so the accepted region is a square rather
// than a disc. Returning AssertionResult makes a failure print both points.
inline ::testing::AssertionResult pointNear(const G_point& actual, const G_point& expected, double tol = 1e-9)
{
    if (std::abs(actual.x - expected.x) <= tol && std::abs(actual.y - expected.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

// Distance from p to the nearest point of a shape: 0 when p is on it.
inline double distanceTo(const G_geometry& shape, const G_point& p)
{
    return (shape.getNearestPoint(p) - p).length();
}

inline std::shared_ptr<G_curve> seg(double x1, double y1, double x2, double y2)
{
    return std::make_shared<G_segment>(G_point(x1, y1), G_point(x2, y2));
}

// The direction is made unit here, so callers may pass any length: (0, 2) becomes (0, 1).
inline std::shared_ptr<G_curve> ray(double x, double y, double dx, double dy)
{
    return std::make_shared<G_ray>(G_point(x, y), G_point(dx, dy).unit());
}

inline std::shared_ptr<G_curve> line(double x, double y, double dx, double dy)
{
    return std::make_shared<G_line>(G_point(x, y), G_point(dx, dy).unit());
}

inline std::shared_ptr<G_curve> circ(double x, double y, double r)
{
    return std::make_shared<G_circle>(G_point(x, y), r);
}

inline std::shared_ptr<G_curve> arc3(G_point a, G_point b, G_point c)
{
    return std::make_shared<G_arc>(G_arc::fromThreePoints(a, b, c));
}

// The upper half (y > 0) of the circle of radius 5 about the origin, from
// (5, 0) through (0, 5) to (-5, 0).
inline G_arc halfArc()
{
    return G_arc::fromThreePoints(G_point(5, 0), G_point(0, 5), G_point(-5, 0));
}
