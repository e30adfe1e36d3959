/*
 * Tests solveDrag, which maps each object it chooses to move onto a matrix. The fixture's drag
 * applies each matrix to the mouse displacement, translates that object by the result, and then
 * updates everything built from the moved objects in topological order. Images made by rotation,
 * dilation, reflection and translation are dragged, and the source's new place is compared with
 * the inverse map computed independently by turned and mirrored. Centres, mirrors and measured
 * angles must stay put. Further cases cover the fallback to rigid moves, points bound to curves,
 * measurements and G_matrix composition.
 */
#include "tests/graph/graph_fixture.h"

#include "graph/g_dragsolver.h"
#include "graph/g_shapeobjects.h"
#include "graph/g_valueobject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// The plane maps, written out independently of the solver's matrices.
G_point turned(const G_point& v, double a)
{
    // Rotation by a in the usual x-right, y-up formula; with y down on screen, a positive a turns
    // clockwise as seen.
    return G_point(std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y);
}

G_point mirrored(const G_point& v, const G_point& axis)
{
    const G_point u = axis / axis.length();
    // Reflection across the line through the origin along axis: 2(v·u)u - v. For v = (1, 0) and
    // axis (3, 4), u is (0.6, 0.8) and the result is (-0.28, 0.96).
    return u * (2 * dot(v, u)) - v;
}

G_point where(const G_ref* r)
{
    return r->object->getPoint();
}

::testing::AssertionResult samePlace(const char* ea, const char* eb, const G_point& a, const G_point& b)
{
    // The tolerance is an absolute distance of 1e-9.
    if ((a - b).length() <= 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << ea << " is (" << a.x << ", " << a.y << "), " << eb << " is (" << b.x << ", " << b.y << ")";
}

// Wraps samePlace so a failure prints both expressions and their coordinates.
#define EXPECT_POINT_NEAR(a, b) EXPECT_PRED_FORMAT2(samePlace, a, b)

class Drag : public ::testing::Test
{
protected:
    // Moves what the solver chose as the view does during a drag: each object
    // by its matrix applied to the mouse displacement, then the dependants.
    static void drag(const G_dragMap& map, const G_point& d)
    {
        G_refs moved;
        for (auto it = map.begin(); it != map.end(); ++it) {
            // apply gives this object's own displacement: d itself for an identity matrix, or d
            // turned or scaled for a source moved through an inverse map.
            it.key()->object->translate(it.value().apply(d));
            moved.append(it.key());
        }
        G_refs list;
        // Every object is translated before any update, so dependants are recomputed from parents
        // that have already moved.
        list.topologicalSort(moved);
        list.updateAll();
    }
    G_ref* rotatedByAngleMeasure(G_ref* source, G_ref* c, double degrees)
    {
        // The angle A-V-B, measured: B is turned from A by `degrees`
        // counter-clockwise on screen.
        const double a = degrees * pi / 180;
        // The points are A(-150, 300), V(-200, 300) and B. For 60 degrees, B is about (-175,
        // 256.70); sin is subtracted because y points down, which puts B above V.
        G_ref* angle = g.make(G_MEASURE, G_MEASURE_ANGLE,
                              {g.point(-150, 300), g.point(-200, 300),
                               g.point(-200 + 50 * std::cos(a), 300 - 50 * std::sin(a))});
        return g.make(G_POINT, G_ROTATED, {source, c, angle});
    }

    Graph g;
    // The same displacement (7, -3) is used by every test.
    const G_point d{7, -3};
};

TEST_F(Drag, SegmentBetweenFreePointsMovesBothEnds)
{
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(40, 10);
    G_ref* s = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    const G_dragMap map = solveDrag(G_refs{s});
    // Selecting the segment puts its two free endpoints in the map, and each moves by d.
    EXPECT_EQ(map.size(), 2);
    drag(map, d);
    EXPECT_POINT_NEAR(s->object->getSegment().p1, G_point(0, 0) + d);
    EXPECT_POINT_NEAR(s->object->getSegment().p2, G_point(40, 10) + d);
}

TEST_F(Drag, RotatedImageMovesItsSourceBack)
{
    G_ref* source = g.point(100, 0);
    G_ref* c = g.point(0, 0);
    G_ref* image = rotatedByAngleMeasure(source, c, 60);
    ASSERT_TRUE(image->exists);
    const double measured = image->parents.at(2)->object->getValue();
    ASSERT_NEAR(measured, 60, 1e-9);
    const G_point imageWas = where(image);
    const G_point sourceWas = where(source);

    const G_dragMap map = solveDrag(G_refs{image});
    EXPECT_FALSE(map.contains(c));
    for (G_ref* p : image->parents.at(2)->parents)
        EXPECT_FALSE(map.contains(p)) << "the measured angle's points stay";
    drag(map, d);
    EXPECT_POINT_NEAR(where(image), imageWas + d);
    EXPECT_POINT_NEAR(where(c), G_point(0, 0));
    // The image turns by -measured (radians, y down): the source moves by the
    // displacement turned back.
    EXPECT_POINT_NEAR(where(source), sourceWas + turned(d, measured * pi / 180));
    // Dragging the image must not change the angle it was rotated by.
    EXPECT_NEAR(image->parents.at(2)->object->getValue(), 60, 1e-9);
}

TEST_F(Drag, ImageRotatedByThreePointsMovesItsSourceBack)
{
    G_ref* source = g.point(30, 40);
    G_ref* c = g.point(5, 5);
    G_ref* a = g.point(100, 0);
    G_ref* v = g.point(0, 0);
    G_ref* b = g.point(0, 100);
    G_ref* image = g.make(G_POINT, G_ROTATED, {source, c, a, v, b});
    const G_point imageWas = where(image);
    drag(solveDrag(G_refs{image}), d);
    EXPECT_POINT_NEAR(where(image), imageWas + d);
    EXPECT_POINT_NEAR(where(c), G_point(5, 5));
    EXPECT_POINT_NEAR(where(a), G_point(100, 0));
    // The angle from A(100, 0), V, B(0, 100) is undone by turning d by -pi/2, which gives (-3,
    // -7), so the source goes to (27, 33).
    EXPECT_POINT_NEAR(where(source), G_point(30, 40) + turned(d, -pi / 2));
}

TEST_F(Drag, ImageTogetherWithItsCentreMovesRigidly)
{
    for (bool centreFirst : {false, true}) {
        G_ref* source = g.point(100, 0);
        G_ref* c = g.point(0, 0);
        G_ref* image = rotatedByAngleMeasure(source, c, 60);
        const G_point imageWas = where(image);
        // Whichever of the two is listed first, selecting the centre as well makes everything move
        // rigidly by d.
        const G_dragMap map = solveDrag(centreFirst ? G_refs{c, image} : G_refs{image, c});
        drag(map, d);
        EXPECT_POINT_NEAR(where(image), imageWas + d) << centreFirst;
        EXPECT_POINT_NEAR(where(c), G_point(0, 0) + d) << centreFirst;
        EXPECT_POINT_NEAR(where(source), G_point(100, 0) + d) << centreFirst;
    }
}

TEST_F(Drag, DilatedImageMovesItsSourceByTheInverseRatio)
{
    // By a ratio of segment lengths (100 / 50) and by a measured ratio.
    for (bool byValue : {false, true}) {
        G_ref* s1 = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {g.point(0, 200), g.point(50, 200)});
        G_ref* s2 = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {g.point(0, 300), g.point(0, 400)});
        G_ref* source = g.point(20, 10);
        G_ref* c = g.point(-10, -10);
        G_ref* image = byValue
            ? g.make(G_POINT, G_SCALED, {source, c, g.make(G_MEASURE, G_MEASURE_RATIO, {s2, s1})})
            : g.make(G_POINT, G_SCALED, {source, c, s1, s2});
        ASSERT_TRUE(image->exists);
        const G_point imageWas = where(image);
        // The image is c + 2 * (source - c) = (-10, -10) + 2 * (30, 20) = (50, 30).
        EXPECT_POINT_NEAR(imageWas, G_point(-10, -10) + G_point(30, 20) * 2);
        drag(solveDrag(G_refs{image}), d);
        EXPECT_POINT_NEAR(where(image), imageWas + d);
        EXPECT_POINT_NEAR(where(c), G_point(-10, -10));
        // The inverse ratio moves the source by d / 2 = (3.5, -1.5); the tolerance is looser than
        // samePlace's.
        EXPECT_NEAR((where(source) - (G_point(20, 10) + d / 2)).length(), 0, 1e-8);
    }
}

TEST_F(Drag, ReflectedImageMovesItsSourceMirrored)
{
    G_ref* m1 = g.point(0, 0);
    G_ref* m2 = g.point(30, 40);
    G_ref* mirror = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {m1, m2});
    G_ref* source = g.point(50, -20);
    G_ref* image = g.make(G_POINT, G_REFLECTED, {source, mirror});
    const G_point imageWas = where(image);
    drag(solveDrag(G_refs{image}), d);
    EXPECT_POINT_NEAR(where(image), imageWas + d);
    EXPECT_POINT_NEAR(where(m1), G_point(0, 0));
    EXPECT_POINT_NEAR(where(m2), G_point(30, 40));
    // With u = (0.6, 0.8), d·u = 1.8, so mirrored(d) is (-4.84, 5.88) and the source goes to
    // (45.16, -14.12).
    EXPECT_POINT_NEAR(where(source), G_point(50, -20) + mirrored(d, G_point(30, 40)));
}

TEST_F(Drag, TranslatedImageMovesItsSourceAndKeepsTheVector)
{
    G_ref* p1 = g.point(0, 0);
    G_ref* p2 = g.point(10, 5);
    G_ref* source = g.point(3, 3);
    G_ref* image = g.make(G_POINT, G_TRANSLATED, {source, p1, p2});
    const G_dragMap map = solveDrag(G_refs{image});
    // Only the source is moved; the vector's points stay, and the image starts at (3, 3) + (10, 5)
    // = (13, 8).
    EXPECT_EQ(map.size(), 1);
    drag(map, d);
    EXPECT_POINT_NEAR(where(image), G_point(13, 8) + d);
    EXPECT_POINT_NEAR(where(p2), G_point(10, 5));
}

// An image of an image whose first source is dragged along: the sources
// cannot be moved through both inverse turns and stay where the selection
// is, so the search has to go back and choose the rigid move.
TEST_F(Drag, ConflictingChoicesAreTakenBack)
{
    G_ref* source = g.point(100, 0);
    G_ref* first = rotatedByAngleMeasure(source, g.point(0, 0), 60);
    G_ref* second = rotatedByAngleMeasure(first, g.point(50, 50), 25);
    const G_point secondWas = where(second);
    drag(solveDrag(G_refs{second, source}), d);
    EXPECT_POINT_NEAR(where(second), secondWas + d);
    // Only the rigid result is checked: both the selected image and the selected source move by
    // exactly d.
    EXPECT_POINT_NEAR(where(source), G_point(100, 0) + d);
}

TEST_F(Drag, ChainOfImagesMovesTheFirstSourceThroughEveryInverse)
{
    G_ref* source = g.point(100, 0);
    G_ref* first = rotatedByAngleMeasure(source, g.point(0, 0), 60);
    G_ref* second = g.make(G_POINT, G_SCALED,
                           {first, g.point(50, 50),
                            g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {g.point(0, 500), g.point(10, 500)}),
                            g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {g.point(0, 600), g.point(40, 600)})});
    const G_point secondWas = where(second);
    drag(solveDrag(G_refs{second}), d);
    EXPECT_POINT_NEAR(where(second), secondWas + d);
    // The segments are 10 and 40 long, so the dilation is by 4. The source moves by d / 4, then
    // turned back by 60 degrees, undoing the two steps in reverse order.
    EXPECT_NEAR((where(source) - (G_point(100, 0) + turned(d / 4, 60 * pi / 180))).length(), 0, 1e-8);
}

TEST_F(Drag, OutOfTimeEveryImageMovesRigidly)
{
    G_ref* source = g.point(100, 0);
    G_ref* c = g.point(0, 0);
    G_ref* image = rotatedByAngleMeasure(source, c, 60);
    const G_point imageWas = where(image);
    // With 0 as the second argument, the test expects no inverse moves at all: source, centre and
    // image all shift by d.
    drag(solveDrag(G_refs{image}, 0), d);
    EXPECT_POINT_NEAR(where(image), imageWas + d);
    EXPECT_POINT_NEAR(where(c), G_point(0, 0) + d);
    EXPECT_POINT_NEAR(where(source), G_point(100, 0) + d);
}

TEST_F(Drag, PointOnCircleAloneSnapsBackOntoTheCircle)
{
    G_ref* o = g.point(0, 0);
    G_ref* circle = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {o, g.point(100, 0)});
    G_ref* p = g.make(G_POINT, G_POINT_ON_CURVE, {circle});
    Graph::pointObject(p)->param = 0.25;
    p->update();
    const G_point was = where(p);
    const G_dragMap map = solveDrag(G_refs{p});
    ASSERT_EQ(map.size(), 1);
    ASSERT_TRUE(map.contains(p));
    // The matrix is the identity, so the point is first moved freely by the raw displacement.
    EXPECT_EQ(map.value(p).apply(d), d);
    const G_point big(40, -20);
    drag(map, big);
    // The update projects the moved point radially back onto the circle of radius 100 about the
    // origin.
    EXPECT_POINT_NEAR(where(p), (was + big) * (100 / (was + big).length()));
    EXPECT_POINT_NEAR(where(o), G_point(0, 0));
}

TEST_F(Drag, MeasurementAloneMovesItsText)
{
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(30, 40);
    G_ref* m = g.make(G_MEASURE, G_MEASURE_DISTANCE, {a, b});
    auto* value = static_cast<G_valueObject*>(m->object);
    value->position = G_point(200, 100);
    const G_dragMap map = solveDrag(G_refs{m});
    ASSERT_EQ(map.size(), 1);
    drag(map, d);
    EXPECT_POINT_NEAR(value->position, G_point(200, 100) + d);
    EXPECT_POINT_NEAR(where(b), G_point(30, 40));
    // The text moves but the measured points stay, so the distance is still 50 from the 30-40-50
    // triangle.
    EXPECT_NEAR(value->getValue(), 50, 1e-9);
}

TEST_F(Drag, EmptySelectionMovesNothing)
{
    EXPECT_TRUE(solveDrag(G_refs{}).isEmpty());
}

TEST(Matrix, CompositionAppliesTheRightHandSideFirst)
{
    const G_matrix r = G_matrix::rotation(0.3);
    const G_matrix t = G_matrix::translation(2, -1);
    const G_point v(5, 7);
    // The right-hand factor acts first: t * r turns and then shifts, while r * t shifts and then
    // turns.
    EXPECT_POINT_NEAR((t * r).apply(v), turned(v, 0.3) + G_point(2, -1));
    EXPECT_POINT_NEAR((r * t).apply(v), turned(v + G_point(2, -1), 0.3));
    EXPECT_POINT_NEAR(G_matrix::reflection(G_point(0.6, 0.8)).apply(v), mirrored(v, G_point(3, 4)));
    // Scaling by 2 after 0.5 must give back v.
    EXPECT_POINT_NEAR((G_matrix::scale(2) * G_matrix::scale(0.5)).apply(v), v);
    EXPECT_TRUE(r.hasZeroTranslation());
    EXPECT_FALSE(t.hasZeroTranslation());
}

} // namespace
