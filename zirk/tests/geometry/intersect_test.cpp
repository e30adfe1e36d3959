/*
 * Parameterised tests check getIntersection over a table of curve pairs. Each row gives a `which`
 * index that picks one of up to two candidate points, and either the expected point or none. A
 * found point must match the expected value, and it must also lie on both curves, measured through
 * getNearestPoint, so a wrong expectation cannot hide a wrong answer. Two further tests check that
 * both calling orders agree, and that the two circle-circle candidates trade places when the
 * circles swap.
 */
#include "tests/geometry/helpers.h"

#include <string>
#include <vector>

namespace {

// A table row. `which` selects the candidate (0 or 1) for curves that can meet twice.
struct Case
{
    std::string name;
    std::shared_ptr<G_curve> a;
    std::shared_ptr<G_curve> b;
    int which;
    std::optional<G_point> expected; // none: no intersection
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

const G_point A5(5, 0), B5(0, 5), C5(-5, 0); // upper half of the radius-5 circle

// Across these rows, `which` 0 between a round curve and a straight is the crossing further along
// the straight's direction: for y = 3 running +x it is (4, 3) and `which` 1 is (-4, 3); for x = 3
// running -y, `which` 0 would be (3, -4).
std::vector<Case> cases()
{
    // The slack lies between 5e-11 and 1e-6: a crossing that far outside a segment's or ray's
    // extent is still accepted or refused.
    const double past = 5e-11;  // within the parameter slack
    const double beyond = 1e-6; // outside it
    // A crossing at x = 1e7 is still found, but one at x = 1e8 is refused, so there is a distance
    // limit between the two. Circles are asked with the origin circle first, where (4, 3) is
    // candidate 0; swapping the circles makes (4, -3) candidate 0. Tangent circles give one point,
    // and only as candidate 0. A tangent line gives none. Concentric and identical circles give
    // none.
    return {
        // Segment with segment: `which` plays no part.
        {"seg-seg crossing", seg(0, 0, 2, 2), seg(0, 2, 2, 0), 0, G_point(1, 1)},
        {"seg-seg crossing which 1", seg(0, 0, 2, 2), seg(0, 2, 2, 0), 1, G_point(1, 1)},
        {"seg-seg shared endpoint", seg(0, 0, 1, 0), seg(1, 0, 1, 1), 0, G_point(1, 0)},
        {"seg-seg shared start", seg(0, 0, 1, 0), seg(0, 0, 0, 1), 0, G_point(0, 0)},
        {"seg-seg just past end", seg(0, 0, 1, 0), seg(1 + past, -1, 1 + past, 1), 0, G_point(1, 0)},
        {"seg-seg just before start", seg(0, 0, 1, 0), seg(-past, -1, -past, 1), 0, G_point(0, 0)},
        {"seg-seg past the slack", seg(0, 0, 1, 0), seg(1 + beyond, -1, 1 + beyond, 1), 0, std::nullopt},
        {"seg-seg other too short", seg(0, 0, 4, 0), seg(2, 1, 2, beyond), 0, std::nullopt},
        {"seg-seg parallel", seg(0, 0, 1, 0), seg(0, 1, 1, 1), 0, std::nullopt},
        {"seg-seg collinear overlap", seg(0, 0, 2, 0), seg(1, 0, 3, 0), 0, std::nullopt},
        // Segment with line.
        {"seg-line", seg(0, 0, 2, 0), line(1, 5, 0, 1), 0, G_point(1, 0)},
        {"line-seg handed over", line(1, 5, 0, 1), seg(0, 0, 2, 0), 0, G_point(1, 0)},
        {"seg-line miss", seg(0, 0, 2, 0), line(3, 5, 0, 1), 0, std::nullopt},
        {"seg-line parallel", seg(0, 0, 2, 0), line(0, 1, 1, 0), 0, std::nullopt},
        // Line with line.
        {"line-line", line(0, 0, 1, 0), line(3, 4, 0, 1), 0, G_point(3, 0)},
        {"line-line oblique", line(0, 0, 1, 1), line(0, 4, 1, -1), 1, G_point(2, 2)},
        {"line-line parallel", line(0, 0, 1, 0), line(0, 1, -1, 0), 0, std::nullopt},
        {"line-line near the far limit", line(0, 0, 1, 0), line(0, 1, 1e7, -1), 0, G_point(1e7, 0)},
        {"line-line beyond the far limit", line(0, 0, 1, 0), line(0, 1, 1e8, -1), 0, std::nullopt},
        // Rays.
        {"ray-ray", ray(0, 0, 1, 0), ray(5, -5, 0, 1), 0, G_point(5, 0)},
        {"ray-ray other points away", ray(0, 0, 1, 0), ray(5, 5, 0, 1), 0, std::nullopt},
        {"ray-ray behind this", ray(6, 0, 1, 0), ray(5, -5, 0, 1), 0, std::nullopt},
        {"ray-ray shared start", ray(2, 2, 1, 0), ray(2, 2, 0, 1), 0, G_point(2, 2)},
        {"ray-seg", ray(0, 0, 1, 0), seg(3, -1, 3, 1), 0, G_point(3, 0)},
        {"seg-ray handed over", seg(3, -1, 3, 1), ray(0, 0, 1, 0), 0, G_point(3, 0)},
        {"ray-seg just behind start", ray(0, 0, 1, 0), seg(-past, -1, -past, 1), 0, G_point(0, 0)},
        {"ray-seg behind start", ray(0, 0, 1, 0), seg(-beyond, -1, -beyond, 1), 0, std::nullopt},
        {"ray-seg segment too short", ray(0, 0, 1, 0), seg(3, 1, 3, 0.5), 0, std::nullopt},
        {"ray-line", ray(0, 0, 1, 0), line(3, 7, 0, 1), 0, G_point(3, 0)},
        {"line-ray handed over", line(3, 7, 0, 1), ray(0, 0, 1, 0), 0, G_point(3, 0)},
        {"ray-line behind", ray(0, 0, 1, 0), line(-3, 7, 0, 1), 0, std::nullopt},
        {"ray-ray parallel", ray(0, 0, 1, 0), ray(0, 1, 1, 0), 0, std::nullopt},
        // Circle with circle.
        {"circles which 0", circ(0, 0, 5), circ(8, 0, 5), 0, G_point(4, 3)},
        {"circles which 1", circ(0, 0, 5), circ(8, 0, 5), 1, G_point(4, -3)},
        {"circles swapped which 0", circ(8, 0, 5), circ(0, 0, 5), 0, G_point(4, -3)},
        {"circles tangent outside", circ(0, 0, 2), circ(5, 0, 3), 0, G_point(2, 0)},
        {"circles tangent outside which 1", circ(0, 0, 2), circ(5, 0, 3), 1, std::nullopt},
        {"circles tangent inside, small first", circ(1, 0, 1), circ(0, 0, 2), 0, G_point(2, 0)},
        {"circles tangent inside, large first", circ(0, 0, 2), circ(1, 0, 1), 0, G_point(2, 0)},
        {"circles concentric", circ(1, 1, 2), circ(1, 1, 3), 0, std::nullopt},
        {"circles identical", circ(1, 1, 2), circ(1, 1, 2), 0, std::nullopt},
        {"circles apart", circ(0, 0, 1), circ(5, 0, 1), 0, std::nullopt},
        {"circle inside circle", circ(0, 0, 5), circ(1, 0, 1), 0, std::nullopt},
        // Circle with straights.
        {"circle-line which 0", circ(0, 0, 5), line(0, 3, 1, 0), 0, G_point(4, 3)},
        {"circle-line which 1", circ(0, 0, 5), line(0, 3, 1, 0), 1, G_point(-4, 3)},
        {"line-circle handed over", line(0, 3, 1, 0), circ(0, 0, 5), 1, G_point(-4, 3)},
        {"circle-line tangent", circ(0, 0, 5), line(0, 5, 1, 0), 0, std::nullopt},
        {"circle-line miss", circ(0, 0, 5), line(0, 6, 1, 0), 0, std::nullopt},
        {"circle-ray ahead", circ(0, 0, 5), ray(0, 3, 1, 0), 0, G_point(4, 3)},
        {"circle-ray behind", circ(0, 0, 5), ray(0, 3, 1, 0), 1, std::nullopt},
        {"ray-circle handed over", ray(0, 3, 1, 0), circ(0, 0, 5), 0, G_point(4, 3)},
        {"circle-ray starting on circle", circ(0, 0, 5), ray(-4, 3, 1, 0), 1, G_point(-4, 3)},
        {"circle-ray just past start", circ(0, 0, 5), ray(-4 + past, 3, 1, 0), 1, G_point(-4 + past, 3)},
        {"circle-ray past the slack", circ(0, 0, 5), ray(-4 + beyond, 3, 1, 0), 1, std::nullopt},
        {"circle-segment", circ(0, 0, 5), seg(0, 3, 10, 3), 0, G_point(4, 3)},
        {"circle-segment other side missing", circ(0, 0, 5), seg(0, 3, 10, 3), 1, std::nullopt},
        {"circle-segment ending on circle", circ(0, 0, 5), seg(-10, 3, -4, 3), 1, G_point(-4, 3)},
        {"circle-segment ending short", circ(0, 0, 5), seg(-10, 3, -4 - beyond, 3), 1, std::nullopt},
        {"segment-circle handed over", seg(0, 3, 10, 3), circ(0, 0, 5), 0, G_point(4, 3)},
        // Arcs: the full-circle candidate, kept only when on the arc.
        {"arc-line both on arc", arc3(A5, B5, C5), line(0, 3, 1, 0), 1, G_point(-4, 3)},
        {"arc-line candidate on arc", arc3(A5, B5, C5), line(3, 0, 0, 1), 0, G_point(3, 4)},
        {"arc-line first candidate off arc", arc3(A5, B5, C5), line(3, 0, 0, -1), 0, std::nullopt},
        {"arc-line second candidate on arc", arc3(A5, B5, C5), line(3, 0, 0, -1), 1, G_point(3, 4)},
        {"line-arc handed over", line(3, 0, 0, -1), arc3(A5, B5, C5), 0, std::nullopt},
        {"arc-line through an end", arc3(A5, B5, C5), line(5, -5, 0, 1), 0, std::nullopt},
        {"arc-segment", arc3(A5, B5, C5), seg(0, 3, 10, 3), 0, G_point(4, 3)},
        {"arc-segment too short", arc3(A5, B5, C5), seg(0, 3, 3, 3), 0, std::nullopt},
        {"arc-ray", arc3(A5, B5, C5), ray(0, 0, 0, 1), 0, G_point(0, 5)},
        {"arc-ray pointing away", arc3(A5, B5, C5), ray(0, 0, 0, -1), 0, std::nullopt},
        {"arc-circle", arc3(A5, B5, C5), circ(8, 0, 5), 0, G_point(4, 3)},
        {"arc-circle off arc", arc3(A5, B5, C5), circ(8, 0, 5), 1, std::nullopt},
        {"circle-arc handed over", circ(8, 0, 5), arc3(A5, B5, C5), 0, G_point(4, 3)},
        {"arc-arc", arc3(A5, B5, C5), arc3({3, 0}, {8, 5}, {13, 0}), 0, G_point(4, 3)},
        {"arc-arc candidate off other arc", arc3(A5, B5, C5), arc3({3, 0}, {8, -5}, {13, 0}), 0,
         std::nullopt},
        {"arc-arc concentric", arc3(A5, B5, C5), arc3({3, 0}, {0, 3}, {-3, 0}), 0, std::nullopt},
        // Invalid shapes meet nothing.
        {"invalid circle", circ(0, 0, -5), line(0, 3, 1, 0), 0, std::nullopt},
        {"collinear arc", arc3({0, 0}, {1, 1}, {2, 2}), line(0, 3, 1, 0), 0, std::nullopt},
    };
}

// An empty fixture whose only job is to bind Case as the parameter type.
class IntersectionTest : public ::testing::TestWithParam<Case>
{
};

// gtest accepts parameter names made only of letters, digits and underscores, so everything else
// becomes '_'. Names must stay unique after this, so rows may not differ only in punctuation.
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string n = info.param.name;
    for (char& ch : n) {
        // The cast avoids undefined behaviour when isalnum gets a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return n;
}

} // namespace

TEST_P(IntersectionTest, MatchesGeometry)
{
    const Case& c = GetParam();
    // Asked of the first curve, so the rows marked "handed over" check the reverse call path.
    const G_point p = c.a->getIntersection(*c.b, c.which);
    if (!c.expected) {
        EXPECT_FALSE(p.isValid()) << p;
        return;
    }
    // This is an ASSERT so the test stops before the optional is dereferenced.
    ASSERT_TRUE(p.isValid());
    // The tolerance grows with the point's size, so the row at x = 1e7 is allowed 0.01.
    EXPECT_TRUE(pointNear(p, *c.expected, 1e-9 * std::max(1.0, c.expected->length())));
    // Independent of the expected value: the point lies on both curves.
    const double tol = 1e-8 * std::max(1.0, p.length());
    // The distance is measured through each curve's getNearestPoint, so this also relies on that
    // method.
    EXPECT_LT(distanceTo(*c.a, p), tol);
    EXPECT_LT(distanceTo(*c.b, p), tol);
}

INSTANTIATE_TEST_SUITE_P(Pairs, IntersectionTest, ::testing::ValuesIn(cases()), caseName);

// Either curve may be asked first: pairs without their own rule hand the
// question over, so both orders agree (circles and arcs keep `which` with the
// round curve, so they agree only when no two circles are involved).
TEST(IntersectionOrderTest, HandOffGivesTheSameAnswer)
{
    // Indices 0 to 2 are straights and 3 to 4 are round curves, which the bothRound test below
    // depends on.
    const std::vector<std::shared_ptr<G_curve>> curves = {
        seg(-6, -1, 6, 2), ray(-6, 4, 1, -0.3),           line(0, -7, 0.2, 1),
        circ(1, 0, 4),     arc3({5, 0}, {1, 4}, {-3, 0}),
    };
    int found = 0;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        for (std::size_t j = 0; j < curves.size(); ++j) {
            const bool bothRound = i >= 3 && j >= 3;
            if (i == j || bothRound)
                continue;
            for (int which : {0, 1}) {
                const G_point ab = curves[i]->getIntersection(*curves[j], which);
                const G_point ba = curves[j]->getIntersection(*curves[i], which);
                // Both orders get the same `which`, so they must agree on whether a point exists
                // and on where it is.
                EXPECT_EQ(ab.isValid(), ba.isValid()) << i << " " << j << " " << which;
                if (ab.isValid() && ba.isValid()) {
                    EXPECT_TRUE(pointNear(ab, ba, 1e-9)) << i << " " << j << " " << which;
                    ++found;
                }
            }
        }
    }
    // The shapes are chosen so that most pairs do meet.
    EXPECT_GE(found, 10);
}

// The two intersections of two crossing circles are distinct, both on both
// circles, and swap when the circles are swapped.
TEST(IntersectionOrderTest, CircleCandidatesSwapWithOrder)
{
    // The circles' centres are about 3.6 apart with radii 3 and 2.5, so they cross at two separate
    // points.
    const G_circle c1(G_point(1, 2), 3);
    const G_circle c2(G_point(3, -1), 2.5);
    const G_point p0 = c1.getIntersection(c2, 0);
    const G_point p1 = c1.getIntersection(c2, 1);
    ASSERT_TRUE(p0.isValid());
    ASSERT_TRUE(p1.isValid());
    // The two candidates must be different points, not the same crossing found twice.
    EXPECT_GT((p0 - p1).length(), 1.0);
    for (const G_point& p : {p0, p1}) {
        EXPECT_NEAR((p - c1.centre).length(), c1.radius, 1e-12);
        EXPECT_NEAR((p - c2.centre).length(), c2.radius, 1e-12);
    }
    // Swapping the circles must swap the candidates, matching "circles swapped which 0" in the
    // table.
    EXPECT_TRUE(pointNear(c2.getIntersection(c1, 0), p1, 1e-12));
    EXPECT_TRUE(pointNear(c2.getIntersection(c1, 1), p0, 1e-12));
}
