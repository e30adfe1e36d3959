/*
 * Runs shared properties over a list of segments, rays, lines, a circle and arcs. Every parameter
 * in [0, 1] must survive getPointOnCurve followed by getCurveParam, and the resulting point must
 * lie on the curve. Further tests fix how each kind maps parameters: linearly on a segment,
 * squeezed into a finite range on a ray or line, and by angle from +x on a circle. Others cover
 * nearest points and validity in tables, unit directions, and copies that keep type and shape.
 */
#include "tests/geometry/helpers.h"

#include <numbers>
#include <string>
#include <vector>

namespace {

struct NamedCurve
{
    std::string name;
    std::shared_ptr<G_curve> curve;
};

std::vector<NamedCurve> allCurves()
{
    // The arcs from arc3 cover a half arc in each direction, a major arc from (5, 0) through (-5,
    // 0) to (0, 5), and one away from the origin.
    return {
        {"segment", seg(1, 2, 7, -6)},
        {"ray", ray(1, 2, 3, 4)},
        {"line", line(-1, 3, -1, 2)},
        {"circle", circ(2, -1, 3)},
        {"arc", arc3({5, 0}, {0, 5}, {-5, 0})},
        {"arc reversed", arc3({-5, 0}, {0, 5}, {5, 0})},
        {"major arc", arc3({5, 0}, {-5, 0}, {0, 5})},
        {"arc off origin", arc3({10, 1}, {13, 5}, {16, 1})},
    };
}

// The same space-to-underscore rule as the arc test, because gtest names may not contain spaces.
std::string curveName(const ::testing::TestParamInfo<NamedCurve>& info)
{
    std::string n = info.param.name;
    for (char& ch : n) {
        if (ch == ' ')
            ch = '_';
    }
    return n;
}

class CurveParamTest : public ::testing::TestWithParam<NamedCurve>
{
};

} // namespace

// Every parameter in [0, 1] maps to a point whose parameter is the same again.
TEST_P(CurveParamTest, ParameterRoundTrip)
{
    const G_curve& c = *GetParam().curve;
    ASSERT_TRUE(c.isValid());
    // Includes values 1e-6 from each end, so the round trip is checked right at both limits.
    for (double p : {0.0, 1e-6, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 0.999999, 1.0}) {
        if (c.getType() == G_CIRCLE && p == 1.0)
            continue; // the circle's parameter wraps to 0
        const G_point q = c.getPointOnCurve(p);
        ASSERT_TRUE(q.isValid()) << p;
        EXPECT_NEAR(c.getCurveParam(q), p, 1e-9) << "p = " << p;
    }
}

// Points of the curve lie on it: their nearest point is themselves.
TEST_P(CurveParamTest, PointsLieOnCurve)
{
    const G_curve& c = *GetParam().curve;
    for (double p : {0.0, 0.2, 0.5, 0.8, 1.0}) {
        const G_point q = c.getPointOnCurve(p);
        // The tolerance is relative to the point's distance from the origin, with a floor of 1.
        const double scale = std::max(1.0, q.length());
        EXPECT_LT(distanceTo(c, q), 1e-12 * scale) << "p = " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveParamTest, ::testing::ValuesIn(allCurves()), curveName);

TEST(CurveParamTest, SegmentIsLinear)
{
    // The segment has length 10, so parameter 0.3 lands exactly on x = 3.
    const G_segment s(G_point(0, 0), G_point(10, 0));
    EXPECT_EQ(s.getPointOnCurve(0.3), G_point(3, 0));
    // A point off the segment gets its distance ratio, never a negative one.
    EXPECT_DOUBLE_EQ(s.getCurveParam(G_point(-5, 0)), 0.5);
}

TEST(CurveParamTest, RayCompression)
{
    // Starts at (1, 1) heading along +y; parameter 0 is the start point itself.
    const G_ray r(G_point(1, 1), G_point(0, 1));
    EXPECT_EQ(r.getPointOnCurve(0.0), G_point(1, 1));
    // Parameter 0.5 sits about 74.71 units from the start.
    EXPECT_NEAR((r.getPointOnCurve(0.5) - r.start).length(), 74.71, 0.01);
    // The far end is finite, far beyond any view.
    const G_point far = r.getPointOnCurve(1.0);
    EXPECT_TRUE(far.isValid());
    EXPECT_GT(far.y, 1e9);
    // Every finite distance lands strictly inside the range.
    for (double d : {1e-3, 1.0, 1e3, 1e6}) {
        const double p = r.getCurveParam(G_point(1, 1 + d));
        EXPECT_GT(p, 0.0);
        EXPECT_LT(p, 1.0);
    }
}

TEST(CurveParamTest, LineCompression)
{
    // A line through (2, 3) along +x, with its anchor at parameter 0.5.
    const G_line l(G_point(2, 3), G_point(1, 0));
    EXPECT_TRUE(pointNear(l.getPointOnCurve(0.5), G_point(2, 3)));
    // Below 0.5 runs against the direction, above it along it, symmetrically.
    const G_point before = l.getPointOnCurve(0.3);
    const G_point after = l.getPointOnCurve(0.7);
    EXPECT_LT(before.x, 2.0);
    EXPECT_GT(after.x, 2.0);
    EXPECT_NEAR(before.x - 2.0, -(after.x - 2.0), 1e-9);
    // (-100, 3) and (104, 3) are both 102 from x = 2, so their parameters mirror each other about
    // 0.5.
    EXPECT_NEAR(l.getCurveParam(G_point(-100, 3)), 1.0 - l.getCurveParam(G_point(104, 3)), 1e-12);
    EXPECT_TRUE(l.getPointOnCurve(0.0).isValid());
    EXPECT_TRUE(l.getPointOnCurve(1.0).isValid());
}

TEST(CurveParamTest, CircleStartsOnPositiveX)
{
    // Radius 2 about (1, 1). Parameter 0 is at (3, 1). (1, -5) lies towards -y from the centre,
    // three quarters of the way round.
    const G_circle c(G_point(1, 1), 2);
    EXPECT_TRUE(pointNear(c.getPointOnCurve(0.0), G_point(3, 1)));
    // A quarter turn goes towards +y (down on screen).
    EXPECT_TRUE(pointNear(c.getPointOnCurve(0.25), G_point(1, 3)));
    EXPECT_NEAR(c.getCurveParam(G_point(1, -5)), 0.75, 1e-12);
}

TEST(CurveNearestTest, Table)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<G_curve> curve;
        G_point query, nearest;
    };
    const G_arc half = halfArc();
    // At a circle's centre every point is equally near, and the table expects (6, 1), the +x
    // point. A query off an arc beyond one end snaps to that end, and the arc's centre maps to (0,
    // 5).
    const Case cases[] = {
        {"segment inside", seg(0, 0, 10, 0), {5, 3}, {5, 0}},
        {"segment before p1", seg(0, 0, 10, 0), {-3, 3}, {0, 0}},
        {"segment after p2", seg(0, 0, 10, 0), {13, -3}, {10, 0}},
        {"segment of one point", seg(2, 2, 2, 2), {7, 7}, {2, 2}},
        {"ray ahead", ray(0, 0, 1, 0), {5, 3}, {5, 0}},
        {"ray behind", ray(0, 0, 1, 0), {-5, 3}, {0, 0}},
        {"line both ways", line(0, 0, 1, 0), {-5, 3}, {-5, 0}},
        {"oblique line", line(0, 0, 1, 1), {2, 0}, {1, 1}},
        {"circle outside", circ(0, 0, 5), {0, 10}, {0, 5}},
        {"circle inside", circ(0, 0, 5), {0, -1}, {0, -5}},
        {"circle centre", circ(1, 1, 5), {1, 1}, {6, 1}},
        {"arc within", std::make_shared<G_arc>(half), {0, 10}, {0, 5}},
        {"arc off, start side", std::make_shared<G_arc>(half), {4, -1}, {5, 0}},
        {"arc off, end side", std::make_shared<G_arc>(half), {-4, -1}, {-5, 0}},
        {"arc centre", std::make_shared<G_arc>(half), {0, 0}, {0, 5}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(pointNear(c.curve->getNearestPoint(c.query), c.nearest)) << c.name;
}

TEST(CurveValidityTest, Table)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<G_geometry> shape;
        bool valid;
    };
    const G_point bad = G_point::invalid();
    // A zero-radius circle is valid and a negative one is not. An arc is valid only for cosHalf in
    // [-1, 1], where -1 makes a full circle.
    const Case cases[] = {
        {"segment", seg(0, 0, 1, 0), true},
        {"segment of one point", seg(1, 1, 1, 1), false},
        {"segment with invalid end", std::make_shared<G_segment>(G_point(0, 0), bad), false},
        {"ray", ray(0, 0, 1, 0), true},
        {"ray without direction", std::make_shared<G_ray>(G_point(0, 0), G_point(0, 0)), false},
        {"ray from invalid start", std::make_shared<G_ray>(bad, G_point(1, 0)), false},
        {"line without direction", std::make_shared<G_line>(G_point(0, 0), G_point(0, 0)), false},
        {"circle of radius 0", circ(0, 0, 0), true},
        {"circle of negative radius", circ(0, 0, -1), false},
        {"circle about invalid centre", std::make_shared<G_circle>(bad, 1), false},
        {"arc", std::make_shared<G_arc>(halfArc()), true},
        {"arc with cosHalf beyond 1", std::make_shared<G_arc>(G_point(0, 0), G_point(0, 1), 1.5, false),
         false},
        {"arc with cosHalf below -1", std::make_shared<G_arc>(G_point(0, 0), G_point(0, 1), -1.01, false),
         false},
        {"full-circle arc", std::make_shared<G_arc>(G_point(0, 0), G_point(0, 1), -1, false), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shape->isValid(), c.valid) << c.name;
}

TEST(CurveDirectionTest, StraightsGiveUnitDirections)
{
    // (3, 4) divided by its length 5 gives (0.6, 0.8); each kind must return its direction at unit
    // length.
    EXPECT_TRUE(pointNear(G_segment(G_point(1, 1), G_point(4, 5)).getDirection(), G_point(0.6, 0.8)));
    EXPECT_TRUE(pointNear(G_ray(G_point(1, 1), G_point(0, -1)).getDirection(), G_point(0, -1)));
    EXPECT_TRUE(pointNear(G_line(G_point(1, 1), G_point(-1, 0)).getDirection(), G_point(-1, 0)));
}

TEST(CurveCopyTest, CopiesKeepClassAndShape)
{
    for (const auto& named : allCurves()) {
        const auto c = named.curve->copy();
        ASSERT_EQ(c->getType(), named.curve->getType()) << named.name;
        // The static_cast depends on the copy's type matching the original's, which the assertion
        // just above checks.
        const auto& copied = static_cast<const G_curve&>(*c);
        EXPECT_EQ(copied.getPointOnCurve(0.3), named.curve->getPointOnCurve(0.3)) << named.name;
    }
}
