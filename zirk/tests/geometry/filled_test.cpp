/*
 * Table-driven tests drive the filled shapes (disc, arc sector, arc segment, polygon) and G_locus
 * through the virtual calls of their base classes: area, nearest point to a query, validity, type
 * tags and copies. Each table holds shared_ptr<G_filled>, so one loop checks every shape the same
 * way against hand-worked values. The nearest-point table shows the rule these shapes keep: a
 * query inside returns itself, while one outside the disc is projected onto its rim and one
 * outside any other shape here returns a fixed point of that shape.
 */
#include "tests/geometry/helpers.h"

#include <numbers>

using std::numbers::pi;

TEST(AreaTest, Table)
{
    // One row: a label printed on failure, the shape seen through its filled base, and the area
    // worked out by hand.
    struct Case
    {
        const char* name;
        std::shared_ptr<G_filled> shape;
        double area;
    };
    // s·s + s·s = 2·0.5·25 = 25, so (s, s) lies on the radius-5 circle at 45°, the middle of the
    // quarter arc from (5, 0) to (0, 5).
    const double s = std::sqrt(0.5) * 5;
    // Radius-5 rows: half is 25π/2 and a quarter 25π/4. The arc from (5, 0) through (-5, 0) to (0,
    // 5) passes (0, -5) and so spans three quarters, 75π/4. The triangle on the two radii is 5·5/2
    // = 12.5. The two squares differ only in winding and must both give 100. The triangle's legs
    // are 4 and 3, so 4·3/2 = 6. An empty polygon gives 0.
    const Case cases[] = {
        {"disc", std::make_shared<G_circleInterior>(G_circle(G_point(3, 3), 2)), 4 * pi},
        {"half-disc sector", std::make_shared<G_arcSector>(halfArc()), 25 * pi / 2},
        {"half-disc segment", std::make_shared<G_arcSegment>(halfArc()), 25 * pi / 2},
        {"quarter sector", std::make_shared<G_arcSector>(G_arc::fromThreePoints({5, 0}, {s, s}, {0, 5})),
         25 * pi / 4},
        // The segment of a quarter lacks the right triangle on the two radii.
        {"quarter segment", std::make_shared<G_arcSegment>(G_arc::fromThreePoints({5, 0}, {s, s}, {0, 5})),
         25 * pi / 4 - 12.5},
        {"three-quarter sector",
         std::make_shared<G_arcSector>(G_arc::fromThreePoints({5, 0}, {-5, 0}, {0, 5})), 75 * pi / 4},
        // Beyond a half the segment gains that triangle.
        {"three-quarter segment",
         std::make_shared<G_arcSegment>(G_arc::fromThreePoints({5, 0}, {-5, 0}, {0, 5})), 75 * pi / 4 + 12.5},
        {"square", std::make_shared<G_polygon>(std::vector<G_point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
         100},
        {"square, other orientation",
         std::make_shared<G_polygon>(std::vector<G_point>{{0, 10}, {10, 10}, {10, 0}, {0, 0}}), 100},
        {"triangle", std::make_shared<G_polygon>(std::vector<G_point>{{1, 1}, {5, 1}, {1, 4}}), 6},
        {"no vertices", std::make_shared<G_polygon>(), 0},
    };
    // The tolerance is absolute, so it holds only while the expected areas stay moderate, as all
    // of them here do.
    for (const Case& c : cases)
        EXPECT_NEAR(c.shape->getArea(), c.area, 1e-9) << c.name;
}

// Rows give a shape, a query and the point expected back. Inside queries come back unchanged.
// Outside ones go to the disc's rim, the sector's centre (0, 0), a segment's arc middle (0, 5) or
// the polygon's first vertex (0, 0).
TEST(FilledNearestTest, Table)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<G_filled> shape;
        G_point query, nearest;
    };
    // Centred at the origin so that "disc outside" (10, 0) projects onto (5, 0) along the x axis.
    const auto disc = std::make_shared<G_circleInterior>(G_circle(G_point(0, 0), 5));
    const auto sector = std::make_shared<G_arcSector>(halfArc());
    const auto halfSegment = std::make_shared<G_arcSegment>(halfArc());
    // The same region with the arc's direction swapped.
    const auto halfSegmentReversed =
        std::make_shared<G_arcSegment>(G_arc::fromThreePoints({-5, 0}, {0, 5}, {5, 0}));
    // A minor arc above the chord y = 3.
    const auto cap = std::make_shared<G_arcSegment>(G_arc::fromThreePoints({4, 3}, {0, 5}, {-4, 3}));
    // The square's edge is x = 10, so (9.4, 5.2) lies inside and (10.6, 5.2) lies outside.
    const auto square = std::make_shared<G_polygon>(std::vector<G_point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The vertex order makes two edges cross at (5, 5), giving lobes against x = 0 and x = 10,
    // with open gaps above and below the crossing.
    const auto bowtie = std::make_shared<G_polygon>(std::vector<G_point>{{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    // (4, 3) and (-4, 3) lie on the radius-5 circle, so the cap's chord is y = 3 and its top is
    // (0, 5).
    const Case cases[] = {
        {"disc inside", disc, {1, 1}, {1, 1}},
        {"disc outside", disc, {10, 0}, {5, 0}},
        {"disc centre", disc, {0, 0}, {0, 0}},
        {"sector inside", sector, {0, 2}, {0, 2}},
        {"sector behind its radii", sector, {0, -2}, {0, 0}},
        {"sector beyond the arc", sector, {0, 6}, {0, 0}},
        {"segment inside", halfSegment, {1, 2}, {1, 2}},
        {"segment wrong side", halfSegment, {1, -2}, {0, 5}},
        {"reversed segment inside", halfSegmentReversed, {1, 2}, {1, 2}},
        {"reversed segment wrong side", halfSegmentReversed, {1, -2}, {0, 5}},
        {"cap inside", cap, {0, 4}, {0, 4}},
        {"cap below the chord", cap, {0, 2}, {0, 5}},
        {"cap outside the circle", cap, {0, 6}, {0, 5}},
        {"polygon inside", square, {5, 5}, {5, 5}},
        {"polygon inside after rounding", square, {9.4, 5.2}, {9.4, 5.2}},
        {"polygon outside after rounding", square, {10.6, 5.2}, {0, 0}},
        {"polygon outside", square, {15, 5}, {0, 0}},
        {"polygon far away", square, {1e30, -1e30}, {0, 0}},
        {"polygon invalid query", square, G_point::invalid(), {0, 0}},
        // Even-odd: the crossing triangles count, the gaps between them do not.
        {"bowtie lobe", bowtie, {2, 5}, {2, 5}},
        {"bowtie gap", bowtie, {5, 2}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(pointNear(c.shape->getNearestPoint(c.query), c.nearest)) << c.name;
    // A polygon with no vertices has no point to give, so it answers the invalid point.
    EXPECT_FALSE(G_polygon().getNearestPoint(G_point(1, 1)).isValid());
}

// Shapes need well-formed parts: a polygon needs at least three valid vertices, a circle a
// positive radius, and an arc three non-collinear points.
TEST(FilledValidityTest, Table)
{
    EXPECT_TRUE(G_polygon({{0, 0}, {1, 0}, {0, 1}}).isValid());
    EXPECT_FALSE(G_polygon({{0, 0}, {1, 0}}).isValid());
    EXPECT_FALSE(G_polygon({{0, 0}, {1, 0}, G_point::invalid()}).isValid());
    EXPECT_TRUE(G_circleInterior(G_circle(G_point(0, 0), 1)).isValid());
    EXPECT_FALSE(G_circleInterior(G_circle(G_point(0, 0), -1)).isValid());
    EXPECT_FALSE(G_arcSector(G_arc::fromThreePoints({0, 0}, {1, 1}, {2, 2})).isValid());
    EXPECT_FALSE(G_arcSegment(G_arc::fromThreePoints({0, 0}, {1, 1}, {2, 2})).isValid());
    EXPECT_TRUE(G_arcSegment(halfArc()).isValid());
}

// copy() returns the base type, so the area check casts back to G_filled. Default-built shapes
// must already carry their own type tags.
TEST(FilledTest, TypesAndCopies)
{
    const G_polygon poly({{0, 0}, {4, 0}, {0, 3}});
    const auto c = poly.copy();
    ASSERT_EQ(c->getType(), G_POLYGON);
    // The right triangle with legs 4 and 3 has area 6, the same as the original's, so the copy
    // kept its vertices.
    EXPECT_DOUBLE_EQ(static_cast<const G_filled&>(*c).getArea(), 6.0);
    EXPECT_EQ(G_circleInterior().getType(), G_CIRCLEINTERIOR);
    EXPECT_EQ(G_arcSector().getType(), G_ARCSECTOR);
    EXPECT_EQ(G_arcSegment().getType(), G_ARCSEGMENT);
    EXPECT_EQ(G_arcSegment(halfArc()).copy()->getType(), G_ARCSEGMENT);
}

// The locus answers with its element closest to the query. An empty locus is invalid and answers
// the invalid point.
TEST(LocusTest, NearestPointIsTheClosestElementAnswer)
{
    G_locus locus;
    EXPECT_FALSE(locus.isValid());
    EXPECT_FALSE(locus.getNearestPoint(G_point(0, 0)).isValid());

    locus.append(G_segment(G_point(0, 0), G_point(10, 0)));
    locus.append(G_segment(G_point(0, 5), G_point(10, 5)));
    locus.append(G_polygon()); // answers the invalid point: never chosen
    EXPECT_TRUE(locus.isValid());
    // (3, 1) is 1 from y = 0 and 4 from y = 5, so the lower segment wins.
    EXPECT_TRUE(pointNear(locus.getNearestPoint(G_point(3, 1)), G_point(3, 0)));
    EXPECT_TRUE(pointNear(locus.getNearestPoint(G_point(3, 4)), G_point(3, 5)));
    // A tie keeps the earlier element.
    EXPECT_TRUE(pointNear(locus.getNearestPoint(G_point(3, 2.5)), G_point(3, 0)));
}

// Copying a locus must clone its elements, so moving the copy leaves the original where it was.
TEST(LocusTest, CopiesAreDeep)
{
    G_locus locus;
    locus.append(G_circle(G_point(1, 1), 2));
    G_locus copy = locus;
    copy.translate(G_point(10, 0));
    EXPECT_EQ(static_cast<const G_circle&>(locus.at(0)).centre, G_point(1, 1));
    EXPECT_EQ(static_cast<const G_circle&>(copy.at(0)).centre, G_point(11, 1));

    // copy() through the base returns a G_locus that still holds its one element.
    const auto viaCopy = locus.copy();
    ASSERT_EQ(viaCopy->getType(), G_LOCUS);
    EXPECT_EQ(static_cast<const G_locus&>(*viaCopy).size(), 1u);

    // Assigning replaces the translated element with a fresh clone of the original, which puts the
    // centre back at (1, 1).
    copy = locus;
    EXPECT_EQ(static_cast<const G_circle&>(copy.at(0)).centre, G_point(1, 1));
}
