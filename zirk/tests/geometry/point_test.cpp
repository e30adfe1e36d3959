/*
 * Unit tests of G_point as a vector (arithmetic, dot and cross products, normalising) and as a
 * geometry object: validity bounds, nearest point, copies, and the in-place transforms rotate,
 * scale and reflect, each checked on worked examples.
 */
#include "tests/geometry/helpers.h"

#include <limits>
#include <numbers>

TEST(PointTest, VectorArithmetic)
{
    const G_point a(1, 2);
    const G_point b(3, -4);
    EXPECT_EQ(a + b, G_point(4, -2));
    EXPECT_EQ(a - b, G_point(-2, 6));
    EXPECT_EQ(a * 2.0, G_point(2, 4));
    EXPECT_EQ(2.0 * a, G_point(2, 4));
    EXPECT_EQ(b / 2.0, G_point(1.5, -2));
    EXPECT_DOUBLE_EQ(dot(a, b), 3 - 8);
    // cross is the z part of the 3D cross product: 1·(-4) - 2·3 = -10.
    EXPECT_DOUBLE_EQ(cross(a, b), 1 * -4 - 2 * 3);
    EXPECT_DOUBLE_EQ(b.length(), 5.0);
    // The perpendicular turns by a right angle and keeps the length.
    EXPECT_DOUBLE_EQ(dot(a, a.perpendicular()), 0.0);
    // The perpendicular maps (x, y) to (-y, x), so (1, 2) becomes (-2, 1).
    EXPECT_EQ(a.perpendicular(), G_point(-2, 1));
}

TEST(PointTest, Normalize)
{
    // A zero vector has no direction, so normalising gives (1, 0) rather than NaN.
    G_point zero(0, 0);
    zero.normalize();
    EXPECT_EQ(zero, G_point(1, 0));

    G_point p(3, 4);
    p.normalize();
    EXPECT_TRUE(pointNear(p, G_point(0.6, 0.8), 1e-15));

    // Exactly unit vectors are not touched, so repeated normalising is stable.
    G_point unit(0, -1);
    unit.normalize();
    EXPECT_EQ(unit, G_point(0, -1));

    // 1e-200 squared underflows a double to zero, yet its unit vector must still be (1, 0).
    const G_point tiny(1e-200, 0);
    EXPECT_TRUE(pointNear(tiny.unit(), G_point(1, 0), 1e-15));
}

TEST(PointTest, Validity)
{
    struct Case
    {
        double x, y;
        bool valid;
    };
    // Coordinates of magnitude 1e37 or more are invalid, while 9.9e36 is still valid. Infinity and
    // NaN are invalid.
    const Case cases[] = {
        {0, 0, true},
        {9.9e36, -9.9e36, true},
        {1e37, 0, false},
        {0, -1e37, false},
        {std::numeric_limits<double>::infinity(), 0, false},
        {std::numeric_limits<double>::quiet_NaN(), 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G_point(c.x, c.y).isValid(), c.valid) << c.x << ", " << c.y;
    EXPECT_FALSE(G_point::invalid().isValid());
    // The invalid point sits at (1e37, 1e37), the first magnitude that counts as invalid.
    EXPECT_EQ(G_point::invalid(), G_point(1e37, 1e37));
}

TEST(PointTest, NearestPointIsItself)
{
    const G_point p(3, 7);
    // A point is its own nearest point, whatever the query.
    EXPECT_EQ(p.getNearestPoint(G_point(100, 100)), p);
    EXPECT_EQ(p.getType(), G_POINT);
    const auto c = p.copy();
    EXPECT_EQ(c->getType(), G_POINT);
    EXPECT_EQ(c->getNearestPoint(G_point()), p);
}

TEST(PointTest, Rotate)
{
    // A positive angle turns +x towards +y, which is clockwise on a y-down screen.
    G_point p(3, 2);
    // (3, 2) is offset (1, 0) from the centre (2, 2). A quarter turn makes the offset (0, 1),
    // which gives (2, 3).
    p.rotate(G_point(2, 2), std::numbers::pi / 2);
    EXPECT_TRUE(pointNear(p, G_point(2, 3)));

    G_point q(1, 1);
    q.rotate(G_point(0, 0), std::numbers::pi);
    EXPECT_TRUE(pointNear(q, G_point(-1, -1)));
}

TEST(PointTest, Scale)
{
    G_point p(3, 4);
    // The offset (2, 3) from (1, 1) doubles to (4, 6), which gives (5, 7). With factor -1 it
    // becomes (-2, -3), which gives (-1, -2).
    p.scale(G_point(1, 1), 2);
    EXPECT_EQ(p, G_point(5, 7));
    // Negative factors map through the centre.
    G_point q(3, 4);
    q.scale(G_point(1, 1), -1);
    EXPECT_EQ(q, G_point(-1, -2));
}

// Reflection uses the infinite line through the mirror, so a segment's or ray's extent does not
// matter.
TEST(PointTest, ReflectUsesWholeSupportingLine)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<G_curve> mirror;
        G_point in, out;
    };
    const Case cases[] = {
        // Feet of the perpendicular beyond the ends of a segment or behind a ray.
        {"segment beyond end", seg(0, 0, 1, 0), {5, 1}, {5, -1}},
        {"segment before start", seg(0, 0, 1, 0), {-7, -2}, {-7, 2}},
        {"ray behind start", ray(0, 0, 1, 0), {-5, 1}, {-5, -1}},
        {"diagonal line", line(0, 0, 1, 1), {3, 0}, {0, 3}},
        {"offset vertical line", line(2, 10, 0, -1), {5, 4}, {-1, 4}},
        {"point on mirror stays", seg(0, 0, 4, 4), {2, 2}, {2, 2}},
    };
    for (const Case& c : cases) {
        G_point p = c.in;
        // reflect takes a straight, and each mirror here is a segment, ray or line built by the
        // helpers.
        p.reflect(static_cast<const G_straight&>(*c.mirror));
        EXPECT_TRUE(pointNear(p, c.out)) << c.name;
    }
}
