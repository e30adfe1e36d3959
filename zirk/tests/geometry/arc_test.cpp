/*
 * Checks G_arc::fromThreePoints. For each parameterised triple, the arc must pass through all
 * three points, run from the first to the third with the second strictly between them, and span
 * the expected angle. Further tests cover several points. Degenerate or invalid input gives an arc
 * and a centre that are both invalid. The reversed flag follows the order of the points.
 * Membership depends only on direction from the centre. An arc of zero angle still maps its one
 * point.
 */
#include "tests/geometry/helpers.h"

#include <numbers>

namespace {

// arcAngle is compared with twice halfAngle().
struct Triple
{
    const char* name;
    G_point a, b, c;
    double arcAngle; // expected full angle of the arc in radians
};

class ArcThroughPointsTest : public ::testing::TestWithParam<Triple>
{
};

} // namespace

TEST_P(ArcThroughPointsTest, RunsFromStartThroughMiddleToEnd)
{
    const Triple& t = GetParam();
    const G_arc arc = G_arc::fromThreePoints(t.a, t.b, t.c);
    ASSERT_TRUE(arc.isValid());
    const double r = arc.radius();
    // The tolerance grows with the radius, so large arcs are not held to an absolute 1e-9.
    const double tol = 1e-9 * std::max(1.0, r);

    // All three points on the circle.
    EXPECT_NEAR((t.a - arc.centre).length(), r, tol);
    EXPECT_NEAR((t.b - arc.centre).length(), r, tol);
    EXPECT_NEAR((t.c - arc.centre).length(), r, tol);

    // Start and end in the given order.
    EXPECT_TRUE(pointNear(arc.getPointOnCurve(0.0), t.a, tol));
    EXPECT_TRUE(pointNear(arc.getPointOnCurve(1.0), t.c, tol));

    // The middle point lies on the arc, strictly between its ends.
    EXPECT_TRUE(arc.containsDirection(t.b));
    const double pb = arc.getCurveParam(t.b);
    EXPECT_GT(pb, 0.0);
    EXPECT_LT(pb, 1.0);
    EXPECT_TRUE(pointNear(arc.getPointOnCurve(pb), t.b, tol));

    // The arc covers the expected angle, and the opposite point is not on it.
    EXPECT_NEAR(2.0 * arc.halfAngle(), t.arcAngle, 1e-9);
    // centre*2 - mid reflects the arc's middle through the centre, giving the direction exactly
    // opposite it.
    EXPECT_FALSE(arc.containsDirection(arc.centre * 2.0 - arc.mid));
}

// Worked angles: the off-origin points lie on radius 5 about (1000, 2004-4) = (1000, 2000), at 3
// either side of the top, which gives 2*atan2(3, 4). The flat case uses the sagitta relation: full
// angle = 4*atan(s / half-chord), with s = 0.01 and half-chord 50.
INSTANTIATE_TEST_SUITE_P(
    Triples, ArcThroughPointsTest,
    ::testing::Values(Triple{"upper half", {5, 0}, {0, 5}, {-5, 0}, std::numbers::pi},
                      Triple{"upper half backwards", {-5, 0}, {0, 5}, {5, 0}, std::numbers::pi},
                      Triple{"lower half", {5, 0}, {0, -5}, {-5, 0}, std::numbers::pi},
                      Triple{"quarter", {5, 0}, {3, 4}, {0, 5}, std::numbers::pi / 2},
                      Triple{"quarter backwards", {0, 5}, {3, 4}, {5, 0}, std::numbers::pi / 2},
                      Triple{"three quarters", {5, 0}, {-5, 0}, {0, 5}, 3 * std::numbers::pi / 2},
                      Triple{"three quarters backwards", {0, 5}, {-5, 0}, {5, 0}, 3 * std::numbers::pi / 2},
                      Triple{"off origin", {1003, 2004}, {1000, 2005}, {997, 2004}, 2 * std::atan2(3.0, 4.0)},
                      Triple{"flat and wide", {0, 0}, {50, -0.01}, {100, 0}, 4 * std::atan(0.01 / 50)}),
    [](const ::testing::TestParamInfo<Triple>& info) {
        // gtest parameter names may not contain spaces, so each one becomes an underscore.
        std::string n = info.param.name;
        for (char& ch : n) {
            if (ch == ' ')
                ch = '_';
        }
        return n;
    });

TEST(ArcThroughPointsTest, DegenerateTriplesGiveInvalidArcs)
{
    struct Case
    {
        const char* name;
        G_point a, b, c;
    };
    const Case cases[] = {
        {"collinear", {0, 0}, {1, 1}, {2, 2}},
        {"collinear, middle outside", {0, 0}, {5, 0}, {-3, 0}},
        {"start equals end", {1, 1}, {2, 2}, {1, 1}},
        {"all the same", {3, 3}, {3, 3}, {3, 3}},
        {"invalid start", G_point::invalid(), {0, 5}, {-5, 0}},
        {"invalid middle", {5, 0}, G_point::invalid(), {-5, 0}},
        {"invalid end", {5, 0}, {0, 5}, G_point::invalid()},
    };
    for (const Case& c : cases) {
        // Each degenerate case must invalidate the centre as well as the arc.
        const G_arc arc = G_arc::fromThreePoints(c.a, c.b, c.c);
        EXPECT_FALSE(arc.isValid()) << c.name;
        EXPECT_FALSE(arc.centre.isValid()) << c.name;
    }
}

TEST(ArcThroughPointsTest, DirectionFollowsTheOrderOfThePoints)
{
    // Swapping start and end gives the same point set with the other flag.
    const G_arc forward = G_arc::fromThreePoints({5, 0}, {3, 4}, {0, 5});
    const G_arc backward = G_arc::fromThreePoints({0, 5}, {3, 4}, {5, 0});
    // Reversal swaps start and end but keeps mid and cosHalf, so parameter p going forward equals
    // 1-p going backward.
    EXPECT_NE(forward.reversed, backward.reversed);
    EXPECT_TRUE(pointNear(forward.mid, backward.mid));
    EXPECT_NEAR(forward.cosHalf, backward.cosHalf, 1e-12);
    for (double p : {0.0, 0.3, 0.8}) {
        EXPECT_TRUE(pointNear(forward.getPointOnCurve(p), backward.getPointOnCurve(1.0 - p)));
    }
}

TEST(ArcTest, MembershipIsByDirectionFromTheCentre)
{
    // Only direction from the centre matters: (0, 100) counts although it is far off the circle.
    // The pair around (-1, 0) shows that the end of the arc is a sharp cut.
    const G_arc arc = halfArc();
    EXPECT_TRUE(arc.containsDirection({0, 100}));   // far out, within the angle
    EXPECT_TRUE(arc.containsDirection({-1, 0.01})); // near an end, inside
    EXPECT_FALSE(arc.containsDirection({-1, -0.01}));
    EXPECT_FALSE(arc.containsDirection({0, -1}));
}

TEST(ArcTest, DegenerateAngleHasAMiddleParameter)
{
    // cosHalf of 1 means a half angle of zero. Any point maps to parameter 0.5, and parameter 0
    // returns mid itself.
    const G_arc dot(G_point(0, 0), G_point(0, 2), 1.0, false);
    EXPECT_TRUE(dot.isValid());
    EXPECT_DOUBLE_EQ(dot.getCurveParam({0, 2}), 0.5);
    EXPECT_TRUE(pointNear(dot.getPointOnCurve(0.0), G_point(0, 2)));
}
