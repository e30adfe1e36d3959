/*
 * Checks the shapes that Graph::make derives from parent references: straights, bisectors,
 * circles, arcs, derived points, intersections, filled shapes and points bound to curves. Each
 * test builds on the four fixture points, reads the result through the object's getter and
 * compares it with values worked out by hand. Constructions with unsuitable or too few parents are
 * expected to report exists as false. Several tests move a parent with Graph::moveTo and read
 * again, checking that dependants follow.
 */
#include "tests/graph/graph_fixture.h"

#include "graph/g_shapeobjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Both coordinates are compared with an absolute tolerance, because results from divisions and
// square roots may not be exact.
void expectPoint(const G_point& got, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
}

// A small sketch: A(0,0), B(4,0), C(0,3), D(4,3).
class Kinds : public ::testing::Test
{
protected:
    // It is declared before the points so that it is constructed first, since the point
    // initialisers call into it.
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(4, 0);
    G_ref* c = g.point(0, 3);
    G_ref* d = g.point(4, 3);
};

TEST_F(Kinds, Straights)
{
    const G_segment s = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, d})->object->getSegment();
    EXPECT_EQ(s.p1, G_point(0, 0));
    EXPECT_EQ(s.p2, G_point(4, 3));

    const G_ray r = g.make(G_RAY, G_RAY_TWO_POINTS, {b, d})->object->getRay();
    EXPECT_EQ(r.start, G_point(4, 0));
    // B to D is (0, 3), so the direction is that vector scaled to unit length.
    expectPoint(r.direction, 0, 1);

    const G_line l = g.make(G_LINE, G_LINE_TWO_POINTS, {a, d})->object->getLine();
    // A to D is (4, 3), of length 5, which gives the unit direction (0.8, 0.6).
    expectPoint(l.direction, 0.8, 0.6);

    G_ref* ad = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, d});
    const G_line par = g.make(G_LINE, G_LINE_PARALLEL, {b, ad})->object->getLine();
    EXPECT_EQ(par.point, G_point(4, 0));
    expectPoint(par.direction, 0.8, 0.6);
    const G_line perp = g.make(G_LINE, G_LINE_PERPENDICULAR, {b, ad})->object->getLine();
    // The perpendicular direction is the parallel one turned a quarter turn, so (x, y) becomes
    // (-y, x).
    expectPoint(perp.direction, -0.6, 0.8);
}

TEST_F(Kinds, BisectorHalvesTheAngle)
{
    // Arms along +x and +y from A: the bisector points along (1, 1)/sqrt 2.
    G_ref* ray = g.make(G_RAY, G_RAY_BISECTOR, {b, a, c});
    ASSERT_TRUE(ray->exists);
    const G_ray r = ray->object->getRay();
    EXPECT_EQ(r.start, G_point(0, 0));
    expectPoint(r.direction, std::sqrt(0.5), std::sqrt(0.5));

    G_ref* opposite = g.point(-4, 0);
    // Arms in opposite directions make a straight angle, which has no bisector ray; an arm point
    // on the vertex gives none either.
    EXPECT_FALSE(g.make(G_RAY, G_RAY_BISECTOR, {b, a, opposite})->exists);
    EXPECT_FALSE(g.make(G_RAY, G_RAY_BISECTOR, {a, a, c})->exists);
}

TEST_F(Kinds, CirclesAndArcs)
{
    const G_circle c1 = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, d})->object->getCircle();
    EXPECT_EQ(c1.centre, G_point(0, 0));
    // With centre A through D, the radius is the length of (4, 3), which is 5.
    EXPECT_DOUBLE_EQ(c1.radius, 5);

    G_ref* radius = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* c2 = g.make(G_CIRCLE, G_CIRCLE_RADIUS, {d, radius});
    // The centre is D and the radius is the length of A to B, which is 4.
    EXPECT_DOUBLE_EQ(c2->object->getCircle().radius, 4);
    Graph::moveTo(b, 0, 7); // the radius segment gets longer
    EXPECT_DOUBLE_EQ(c2->object->getCircle().radius, 7);

    // The end point of an arc is its third defining point.
    G_ref* arc = g.make(G_ARC, G_ARC_THREE_POINTS, {c, d, b});
    expectPoint(g.make(G_POINT, G_POINT_START, {arc})->object->getPoint(), 0, 3);
    // B was moved to (0, 7) above, so the arc now ends there, while c2 keeps its centre D.
    expectPoint(g.make(G_POINT, G_POINT_END, {arc})->object->getPoint(), 0, 7);
    expectPoint(g.make(G_POINT, G_POINT_CENTRE, {c2})->object->getPoint(), 4, 3);
}

TEST_F(Kinds, ArcThroughCollinearPointsDoesNotExist)
{
    G_ref* e = g.point(8, 6);
    // A, D and (8, 6) all lie on y = 3x/4, so no circle passes through them.
    EXPECT_FALSE(g.make(G_ARC, G_ARC_THREE_POINTS, {a, d, e})->exists);
}

TEST_F(Kinds, PointsFromCurves)
{
    G_ref* ab = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    expectPoint(g.make(G_POINT, G_POINT_MIDPOINT, {ab})->object->getPoint(), 2, 0);
    G_ref* ray = g.make(G_RAY, G_RAY_TWO_POINTS, {c, d});
    // The start point of a ray is the ray's start.
    expectPoint(g.make(G_POINT, G_POINT_START, {ray})->object->getPoint(), 0, 3);
    // A ray has no end point, a line no start point.
    EXPECT_FALSE(g.make(G_POINT, G_POINT_END, {ray})->exists);
    G_ref* line = g.make(G_LINE, G_LINE_TWO_POINTS, {a, c});
    EXPECT_FALSE(g.make(G_POINT, G_POINT_START, {line})->exists);
    // A midpoint of anything but a segment does not exist.
    EXPECT_FALSE(g.make(G_POINT, G_POINT_MIDPOINT, {ray})->exists);
}

TEST_F(Kinds, Intersections)
{
    G_ref* circle = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, b}); // radius 4
    G_ref* cd = g.make(G_LINE, G_LINE_TWO_POINTS, {c, d});         // y = 3
    G_ref* x0 = g.make(G_POINT, G_POINT_INTERSECTION1, {circle, cd});
    G_ref* x1 = g.make(G_POINT, G_POINT_INTERSECTION2, {circle, cd});
    ASSERT_TRUE(x0->exists);
    ASSERT_TRUE(x1->exists);
    const G_point p0 = x0->object->getPoint();
    const G_point p1 = x1->object->getPoint();
    EXPECT_NEAR(p0.y, 3, 1e-9);
    // On y = 3, the radius-4 circle about A gives x squared = 16 - 9, so x = ±sqrt 7. The test
    // does not assume which intersection gets which sign.
    EXPECT_NEAR(std::fabs(p0.x), std::sqrt(7.0), 1e-9);
    EXPECT_NEAR(p0.x, -p1.x, 1e-9);

    // Moving the line to y = 4 makes it a tangent: neither point exists.
    Graph::moveTo(c, 0, 4);
    Graph::moveTo(d, 4, 4);
    // The intersections follow the moved line, and a single touching point counts as neither of
    // them.
    EXPECT_FALSE(x0->exists);
    EXPECT_FALSE(x1->exists);
}

TEST_F(Kinds, FilledShapes)
{
    G_ref* poly = g.make(G_POLYGON, G_POLYGON_VERTICES, {a, b, d, c});
    ASSERT_TRUE(poly->exists);
    // The vertices A, B, D, C go round the 4 by 3 rectangle, so the area is 12.
    EXPECT_DOUBLE_EQ(poly->object->getFilledRef()->getArea(), 12);
    EXPECT_FALSE(g.make(G_POLYGON, G_POLYGON_VERTICES, {a, b})->exists);

    G_ref* circle = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, b});
    G_ref* disc = g.make(G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {circle});
    // A radius of 4 gives an area of 16 pi.
    EXPECT_NEAR(disc->object->getFilledRef()->getArea(), M_PI * 16, 1e-9);

    // A half circle from B through (0, 4) to (-4, 0).
    G_ref* top = g.point(0, 4);
    G_ref* left = g.point(-4, 0);
    G_ref* arc = g.make(G_ARC, G_ARC_THREE_POINTS, {b, top, left});
    G_ref* sector = g.make(G_ARCSECTOR, G_FILLED_FROM_CURVE, {arc});
    G_ref* segment = g.make(G_ARCSEGMENT, G_FILLED_FROM_CURVE, {arc});
    EXPECT_NEAR(sector->object->getFilledRef()->getArea(), M_PI * 8, 1e-9);
    // The chord from B to (-4, 0) passes through the centre A, so the sector and the segment are
    // the same half disc.
    EXPECT_NEAR(segment->object->getFilledRef()->getArea(), M_PI * 8, 1e-9);
    // An interior of an arc is not a thing.
    EXPECT_FALSE(g.make(G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {arc})->exists);
}

TEST_F(Kinds, PointOnSegmentKeepsItsFraction)
{
    G_ref* ab = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* p = g.make(G_POINT, G_POINT_ON_CURVE, {ab});
    // The creating command leaves a position; the first update projects it.
    Graph::pointObject(p)->point = G_point(1, 5);
    Graph::pointObject(p)->param = G_INVALID_COORD;
    // (1, 5) projects onto A to B at (1, 0), a quarter of the way along, so param is 0.25.
    p->update();
    expectPoint(p->object->getPoint(), 1, 0);
    EXPECT_DOUBLE_EQ(Graph::pointObject(p)->param, 0.25);
    Graph::moveTo(b, 8, 8);
    // With B at (8, 8), the same fraction 0.25 lands at (2, 2).
    expectPoint(p->object->getPoint(), 2, 2);
}

TEST_F(Kinds, PointOnRayKeepsItsDistanceFromTheStart)
{
    G_ref* ray = g.make(G_RAY, G_RAY_TWO_POINTS, {a, b});
    G_ref* p = g.make(G_POINT, G_POINT_ON_CURVE, {ray});
    Graph::pointObject(p)->point = G_point(30, 1);
    Graph::pointObject(p)->param = G_INVALID_COORD;
    p->update();
    expectPoint(p->object->getPoint(), 30, 0, 1e-6);
    Graph::moveTo(b, 0, 1); // the ray now points down
    // The point keeps its distance of 30 from A and turns with the ray.
    expectPoint(p->object->getPoint(), 0, 30, 1e-6);
}

TEST_F(Kinds, DraggingAPointOnACircleSnapsAndFollows)
{
    G_ref* circle = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, b});
    G_ref* p = g.make(G_POINT, G_POINT_ON_CURVE, {circle});
    Graph::pointObject(p)->point = G_point(4, 0);
    p->update();
    // Drag: a translation followed by an update.
    p->object->translate(G_point(-4, 10));
    // After the translation, param is flagged as at or above G_INVALID_COORD, so the next update
    // projects the new position instead of reusing the old parameter.
    EXPECT_GE(Graph::pointObject(p)->param, G_INVALID_COORD);
    p->update();
    // (4, 0) moved by (-4, 10) is (0, 10), which snaps to (0, 4). That is a quarter turn from (4,
    // 0), so param is 0.25.
    expectPoint(p->object->getPoint(), 0, 4);
    EXPECT_NEAR(Graph::pointObject(p)->param, 0.25, 1e-12);
}

TEST_F(Kinds, MissingParentsMeanNoObject)
{
    // A two-point segment with only one parent does not exist.
    EXPECT_FALSE(g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a})->exists);
    EXPECT_FALSE(g.make(G_LINE, G_LINE_PARALLEL, {a, b})->exists); // b is no straight
    EXPECT_FALSE(g.make(G_SEGMENT, 9, {a, b})->exists);            // no such kind
}

} // namespace
