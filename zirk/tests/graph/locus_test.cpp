#include "tests/graph/graph_fixture.h"

#include "graph/g_locussampler.h"
#include "graph/g_shapeobjects.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

G_locusObject* locusObject(G_ref* r)
{
    return static_cast<G_locusObject*>(r->object);
}

std::vector<G_segment> segmentsOf(const G_ref* locus)
{
    std::vector<G_segment> out;
    const G_locus l = locus->object->getLocus();
    for (std::size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l.at(i).getType(), G_SEGMENT);
        out.push_back(static_cast<const G_segment&>(l.at(i)));
    }
    return out;
}

// Runs of segments that join end to start.
int pieces(const std::vector<G_segment>& s)
{
    int n = s.empty() ? 0 : 1;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (!(s[i].p1 == s[i - 1].p2))
            ++n;
    }
    return n;
}

// Every end point of the locus satisfies the curve's equation.
template<class Residual>
void expectOnCurve(const std::vector<G_segment>& s, Residual residual, double tolerance)
{
    for (const G_segment& seg : s) {
        EXPECT_NEAR(residual(seg.p1), 0, tolerance) << seg.p1.x << ", " << seg.p1.y;
        EXPECT_NEAR(residual(seg.p2), 0, tolerance) << seg.p2.x << ", " << seg.p2.y;
    }
}

class Loci : public ::testing::Test
{
protected:
    // A driving point on the circle about (0, 0) through (radius, 0).
    G_ref* driverOnCircle(double radius)
    {
        circle = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {centre = g.point(0, 0), g.point(radius, 0)});
        return onCurve(circle, 0.125);
    }
    G_ref* onCurve(G_ref* curve, double param)
    {
        G_ref* d = g.make(G_POINT, G_POINT_ON_CURVE, {curve});
        Graph::pointObject(d)->param = param;
        d->update();
        return d;
    }
    G_ref* locus(G_ref* driver, G_ref* traced, int samples = 150)
    {
        G_ref* l = g.make(G_LOCUS, G_LOCUS_TRACE, {driver, traced});
        locusObject(l)->setSamples(samples);
        l->update();
        return l;
    }

    Graph g;
    G_ref* centre = nullptr;
    G_ref* circle = nullptr;
};

TEST(LocusScore, StraightBentAndBrokenRuns)
{
    const G_point bad = G_point::invalid();
    struct Case
    {
        G_point a, b, c;
        double expected;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {3, 0}, 1.0},                            // straight
        {{-1, 0}, {0, 1}, {1, 0}, 2 - pi / (2 * std::sqrt(2.0))}, // half circle
        {bad, {0, 0}, {30, 40}, 1 - 50 * 0.002},                  // only A undefined
        {{0, 0}, {30, 40}, bad, 1 - 50 * 0.002},                  // only C undefined
        {{0, 0}, bad, {0, 20}, 1 - 20 * 0.001},                   // only B undefined
        {bad, bad, {0, 20}, 1.0},                                 // two undefined
        {{0, 0}, {0, 0}, {1, 0}, 1.0},                            // degenerate arc
    };
    for (const Case& c : cases)
        EXPECT_NEAR(G_locusScore(c.a, c.b, c.c), c.expected, 1e-12);
}

TEST(LocusSampler, InitialGridSize)
{
    struct Case
    {
        int samples, grid;
    };
    // sqrt(samples / 2) rounded down, at least 10, at most the budget.
    for (const Case c : {Case{15, 10}, Case{40000, 141}, Case{150, 10}, Case{1000, 22}, Case{6, 6}}) {
        EXPECT_EQ(G_locusInitialCount(c.samples), c.grid) << c.samples;
        // A straight path needs no refinement: the grid is all that is sampled.
        G_adaptiveSampler s;
        int calls = 0;
        s.run(c.samples, G_driveCurve::Bounded, [&calls](double t) {
            ++calls;
            return G_point(3 * t, 2 * t);
        });
        EXPECT_EQ(calls, c.grid) << c.samples;
        EXPECT_EQ(int(s.records().size()), c.grid) << c.samples;
    }
}

// The sample array stays a heap on score and a list in parameter order.
TEST(LocusSampler, HeapAndParameterOrderSurviveRefinement)
{
    const G_traceFunction traces[] = {
        [](double t) { return G_point(100 * std::cos(9 * t), 100 * std::sin(9 * t)); },
        [](double t) {
            // undefined on a stretch in the middle
            return t > 0.3 && t < 0.55 ? G_point::invalid() : G_point(200 * t, 50 * std::sin(20 * t));
        },
        [](double t) { return G_point(t, 1 / (t - 0.4)); }, // runs off to infinity
    };
    for (const auto& trace : traces) {
        for (int budget : {15, 151, 2000}) {
            G_adaptiveSampler s;
            int calls = 0;
            s.run(budget, G_driveCurve::Bounded, [&](double t) {
                ++calls;
                return trace(t);
            });
            const auto& r = s.records();
            ASSERT_LE(int(r.size()), budget);
            EXPECT_EQ(calls, int(r.size()));
            for (std::size_t i = 1; i < r.size(); ++i)
                EXPECT_LE(r[(i - 1) / 2].score, r[i].score) << "heap broken at " << i;
            int i = s.first();
            int visited = 0;
            double last = -1;
            int prev = -1;
            while (i >= 0 && visited <= int(r.size())) {
                EXPECT_EQ(r[std::size_t(i)].prev, prev);
                EXPECT_GT(r[std::size_t(i)].param, last);
                last = r[std::size_t(i)].param;
                prev = i;
                i = r[std::size_t(i)].next;
                ++visited;
            }
            EXPECT_EQ(visited, int(r.size()));
            EXPECT_EQ(last, 1.0);
        }
    }
}

TEST(LocusSampler, StraightsKeepOffTheirEnds)
{
    struct Case
    {
        G_driveCurve curve;
        double low, high;
    };
    for (const Case c : {Case{G_driveCurve::Line, 0.0005, 0.9995}, Case{G_driveCurve::Ray, 0.001, 1.0}}) {
        std::vector<double> params;
        G_adaptiveSampler s;
        // A winding path, so that refinement reaches towards both ends.
        s.run(3000, c.curve, [&params](double t) {
            params.push_back(t);
            return G_point(std::cos(40 * t), std::sin(40 * t)) * 100;
        });
        ASSERT_GT(params.size(), 500u);
        const auto [lo, hi] = std::minmax_element(params.begin(), params.end());
        EXPECT_NEAR(*lo, c.low, 1e-12);
        EXPECT_NEAR(*hi, c.high, 1e-12);
    }
}

TEST(LocusSampler, GapIsNeverBridged)
{
    // Defined on [0, 0.4] and [0.6, 1]; refinement must not join the pieces.
    G_adaptiveSampler s;
    s.run(400, G_driveCurve::Bounded, [](double t) {
        if (t > 0.4 && t < 0.6)
            return G_point::invalid();
        return G_point(100 * std::cos(2 * pi * t), 100 * std::sin(2 * pi * t));
    });
    G_locus l;
    s.output(l);
    std::vector<G_segment> segs;
    for (std::size_t i = 0; i < l.size(); ++i)
        segs.push_back(static_cast<const G_segment&>(l.at(i)));
    EXPECT_EQ(pieces(segs), 2);
    for (const G_segment& seg : segs) {
        // Grid chords are under 48 long; one across the gap would be 117.
        EXPECT_LT(seg.length(), 60);
    }
}

TEST(LocusSampler, JumpIsBrokenByTheStagnationRule)
{
    // The path jumps at t = 0.5; samples on both sides get ever closer to the
    // jump without making it smaller, so the locus must break there.
    G_adaptiveSampler s;
    s.run(600, G_driveCurve::Bounded,
          [](double t) { return t < 0.5 ? G_point(100 * t, 0) : G_point(100 * t, 300); });
    G_locus l;
    s.output(l);
    std::vector<G_segment> segs;
    for (std::size_t i = 0; i < l.size(); ++i)
        segs.push_back(static_cast<const G_segment&>(l.at(i)));
    ASSERT_FALSE(segs.empty());
    for (const G_segment& seg : segs)
        EXPECT_EQ(seg.p1.y, seg.p2.y) << "a segment bridges the jump";
}

// The midpoint of a segment whose end runs on a circle draws a circle of
// half the radius about the midpoint of the centre and the fixed end.
TEST_F(Loci, MidpointOfSegmentToCircleIsClosedCircle)
{
    G_ref* d = driverOnCircle(100);
    G_ref* q = g.point(300, 50);
    G_ref* m = g.make(G_POINT, G_POINT_MIDPOINT, {g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {d, q})});
    G_ref* l = locus(d, m);
    ASSERT_TRUE(l->exists);
    const auto s = segmentsOf(l);
    ASSERT_GE(s.size(), 9u);
    EXPECT_LE(s.size(), 149u);
    EXPECT_EQ(pieces(s), 1);
    const G_point c(150, 25);
    expectOnCurve(
        s, [&c](const G_point& p) { return (p - c).length() - 50; }, 1e-9);
    // Closed: parameters 0 and 1 are the same point of the circle.
    EXPECT_NEAR((s.front().p1 - s.back().p2).length(), 0, 1e-9);
    // Round: no chord spans much of the circle.
    for (const G_segment& seg : s)
        EXPECT_LT(seg.length(), 50 * 0.2);
}

// The midpoint of a point on a circle and its foot on a line is an ellipse.
TEST_F(Loci, MidpointOfPointAndItsFootIsEllipse)
{
    G_ref* d = driverOnCircle(100);
    G_ref* axis = g.make(G_LINE, G_LINE_TWO_POINTS, {g.point(0, -200), g.point(1, -200)});
    G_ref* perpendicular = g.make(G_LINE, G_LINE_PERPENDICULAR, {d, axis});
    G_ref* foot = g.make(G_POINT, G_POINT_INTERSECTION1, {perpendicular, axis});
    G_ref* m = g.make(G_POINT, G_POINT_MIDPOINT, {g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {d, foot})});
    G_ref* l = locus(d, m, 500);
    ASSERT_TRUE(l->exists);
    const auto s = segmentsOf(l);
    EXPECT_EQ(pieces(s), 1);
    expectOnCurve(
        s,
        [](const G_point& p) {
            const double u = p.x / 100, v = (p.y + 100) / 50;
            return u * u + v * v - 1;
        },
        1e-9);
}

// The point equidistant from a focus and a line driven along that line runs
// on a parabola.
TEST_F(Loci, EquidistantPointIsParabola)
{
    const G_point focus(0, -100);
    G_ref* f = g.point(focus.x, focus.y);
    G_ref* directrix = g.make(G_LINE, G_LINE_TWO_POINTS, {g.point(0, 100), g.point(1, 100)});
    G_ref* d = onCurve(directrix, 0.5);
    G_ref* normal = g.make(G_LINE, G_LINE_PERPENDICULAR, {d, directrix});
    G_ref* fd = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {f, d});
    G_ref* mid = g.make(G_POINT, G_POINT_MIDPOINT, {fd});
    G_ref* bisector = g.make(G_LINE, G_LINE_PERPENDICULAR, {mid, fd});
    G_ref* p = g.make(G_POINT, G_POINT_INTERSECTION1, {normal, bisector});
    G_ref* l = locus(d, p, 2000);
    ASSERT_TRUE(l->exists);
    const auto s = segmentsOf(l);
    ASSERT_GT(s.size(), 20u);
    // |P - F| = distance of P from y = 100, relative to the size of P.
    expectOnCurve(
        s,
        [&focus](const G_point& q) {
            return ((q - focus).length() - std::fabs(q.y - 100)) / std::max(1.0, q.length());
        },
        1e-9);
    // The vertex region is covered.
    const bool nearVertex = std::any_of(
        s.begin(), s.end(), [](const G_segment& seg) { return (seg.p1 - G_point(0, 0)).length() < 5; });
    EXPECT_TRUE(nearVertex);
}

TEST_F(Loci, StraightDriversStartInsideTheirEnds)
{
    struct Case
    {
        int type;
        double low, high;
    };
    for (const Case c : {Case{G_LINE, 0.0005, 0.9995}, Case{G_RAY, 0.001, 1.0}}) {
        G_ref* straight = g.make(c.type, 4, {g.point(10, 20), g.point(13, 24)});
        G_ref* d = onCurve(straight, 0.7);
        // The driver traces itself: the path is the straight.
        G_ref* l = locus(d, d, 15);
        const auto s = segmentsOf(l);
        ASSERT_GE(s.size(), 9u);
        const G_curve* curve = straight->object->getCurveRef();
        const G_point first = curve->getPointOnCurve(c.low);
        const G_point last = curve->getPointOnCurve(c.high);
        EXPECT_NEAR((s.front().p1 - first).length(), 0, 1e-6 * first.length());
        EXPECT_NEAR((s.back().p2 - last).length(), 0, 1e-6 * last.length());
        EXPECT_NEAR(Graph::pointObject(d)->param, 0.7, 0);
    }
}

// A point that exists only while the driver is near a line gives two
// separate pieces, one on each side.
TEST_F(Loci, UndefinedStretchesSplitTheLocus)
{
    G_ref* d = driverOnCircle(100);
    G_ref* radius = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {g.point(500, 500), g.point(530, 500)});
    G_ref* around = g.make(G_CIRCLE, G_CIRCLE_RADIUS, {d, radius});
    G_ref* line = g.make(G_LINE, G_LINE_TWO_POINTS, {g.point(50, 0), g.point(50, 1)});
    G_ref* hit = g.make(G_POINT, G_POINT_INTERSECTION1, {around, line});
    // Right now the driver is at 45 degrees (x about 70.7): the point exists.
    Graph::pointObject(d)->param = 0.9;
    d->update();
    G_refs all;
    all.topologicalSort(G_refs{d});
    all.updateAll();
    EXPECT_FALSE(hit->exists);
    G_ref* l = locus(d, hit, 800);
    ASSERT_TRUE(l->exists) << "the traced point may be undefined at the driver's position";
    const auto s = segmentsOf(l);
    EXPECT_EQ(pieces(s), 2);
    for (const G_segment& seg : s) {
        EXPECT_NEAR(seg.p1.x, 50, 1e-9);
        EXPECT_NEAR(seg.p2.x, 50, 1e-9);
        EXPECT_GT(seg.p1.y * seg.p2.y, 0) << "a segment crosses from one piece to the other";
    }
    EXPECT_FALSE(hit->exists) << "the traced point is back where the driver is";
}

TEST_F(Loci, NeverDefinedTracedPointGivesNoLocus)
{
    G_ref* d = driverOnCircle(100);
    G_ref* far = g.make(G_LINE, G_LINE_TWO_POINTS, {g.point(500, 0), g.point(500, 1)});
    G_ref* other = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {d, g.point(0, 150)});
    G_ref* hit = g.make(G_POINT, G_POINT_INTERSECTION1, {other, far});
    G_ref* l = locus(d, hit);
    EXPECT_FALSE(l->exists);
    EXPECT_TRUE(l->object->getLocus().isEmpty());
}

TEST_F(Loci, FamilyOfSegments)
{
    G_ref* d = driverOnCircle(100);
    G_ref* q = g.point(300, 50);
    G_ref* seg = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {d, q});
    G_ref* l = locus(d, seg, 15);
    ASSERT_TRUE(l->exists);
    const G_locus family = l->object->getLocus();
    ASSERT_EQ(family.size(), 15u);
    const G_circle c(G_point(0, 0), 100);
    for (std::size_t i = 0; i < family.size(); ++i) {
        ASSERT_EQ(family.at(i).getType(), G_SEGMENT);
        const auto& s = static_cast<const G_segment&>(family.at(i));
        EXPECT_NEAR((s.p1 - c.getPointOnCurve(double(i) / 14)).length(), 0, 1e-9);
        EXPECT_EQ(s.p2, G_point(300, 50));
    }
}

TEST_F(Loci, FamilyLeavesOutPositionsWhereTheShapeIsUndefined)
{
    G_ref* d = driverOnCircle(100);
    // A segment from the driver to the intersection of the circle about the
    // driver with a line: defined only near the line.
    G_ref* radius = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {g.point(500, 500), g.point(530, 500)});
    G_ref* around = g.make(G_CIRCLE, G_CIRCLE_RADIUS, {d, radius});
    G_ref* line = g.make(G_LINE, G_LINE_TWO_POINTS, {g.point(50, 0), g.point(50, 1)});
    G_ref* hit = g.make(G_POINT, G_POINT_INTERSECTION1, {around, line});
    G_ref* seg = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {d, hit});
    G_ref* l = locus(d, seg, 15);
    const G_locus family = l->object->getLocus();
    EXPECT_GT(family.size(), 0u);
    EXPECT_LT(family.size(), 15u);
    for (std::size_t i = 0; i < family.size(); ++i) {
        const auto& s = static_cast<const G_segment&>(family.at(i));
        EXPECT_NEAR(s.p2.x, 50, 1e-9);
        EXPECT_NEAR(s.length(), 30, 1e-9);
    }
}

// Sampling recomputes only what lies between the driver and the traced
// object, value objects on the way only compute, and afterwards everything
// is where the driver really is.
TEST_F(Loci, OnlyThePathIsRecomputedAndAllIsRestored)
{
    FixedValue::install();
    G_ref* d = driverOnCircle(100);
    G_ref* pivot = g.point(200, 0);
    G_ref* angle = g.make(G_MEASURE, 0, {d}); // on the way: the image turns by it
    FixedValue::of(angle)->value = 90;
    G_ref* image = g.make(G_POINT, G_ROTATED, {d, pivot, angle});
    G_ref* aside = g.make(G_MEASURE, 0, {d}); // depends on the driver only
    G_ref* asideSegment = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {d, g.point(-50, -50)});
    G_ref* l = g.make(G_LOCUS, G_LOCUS_TRACE, {d, image});
    G_ref::setObjectMaker(G_MEASURE, nullptr);

    const double param = Graph::pointObject(d)->param;
    const G_point where = Graph::pointObject(d)->point;
    const G_point imageWas = image->object->getPoint();
    FixedValue* onPath = FixedValue::of(angle);
    FixedValue* offPath = FixedValue::of(aside);
    onPath->calculations = onPath->updates = 0;
    offPath->calculations = offPath->updates = 0;
    // Park the aside segment somewhere wrong: sampling must not touch it.
    static_cast<G_segmentObject*>(asideSegment->object)->shape = G_segment(G_point(1, 1), G_point(2, 2));

    l->update();
    ASSERT_TRUE(l->exists);
    EXPECT_GT(onPath->calculations, 10);
    EXPECT_EQ(onPath->updates, 0);
    EXPECT_EQ(offPath->calculations + offPath->updates, 0);
    EXPECT_EQ(asideSegment->object->getSegment().p1, G_point(1, 1));
    EXPECT_EQ(Graph::pointObject(d)->param, param);
    EXPECT_EQ(Graph::pointObject(d)->point, where);
    EXPECT_EQ(image->object->getPoint(), imageWas);
    // The image of the circle under a quarter turn about the pivot.
    expectOnCurve(
        segmentsOf(l), [](const G_point& p) { return (p - G_point(200, 200)).length() - 100; }, 1e-9);

    // Moving the circle's centre updates everything in order; the objects off
    // the path show the driver's real position afterwards.
    Graph::moveTo(centre, 40, 30);
    EXPECT_EQ(Graph::pointObject(d)->param, param);
    const G_circle moved = circle->object->getCircle();
    const G_point now = Graph::pointObject(d)->point;
    EXPECT_NEAR(
        (now - (G_point(40, 30) + G_point(std::cos(2 * pi * param), std::sin(2 * pi * param)) * moved.radius))
            .length(),
        0, 1e-9);
    EXPECT_EQ(asideSegment->object->getSegment().p1, now);
    EXPECT_GT(offPath->updates, 0);
    // A quarter turn about the pivot takes the new centre to (230, 160).
    expectOnCurve(
        segmentsOf(l), [&moved](const G_point& p) { return (p - G_point(230, 160)).length() - moved.radius; },
        1e-9);
}

TEST_F(Loci, DriverMustExistButTracedObjectNeedNot)
{
    G_ref* d = driverOnCircle(100);
    G_ref* q = g.point(300, 50);
    G_ref* m = g.make(G_POINT, G_POINT_MIDPOINT, {g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {d, q})});
    G_ref* l = locus(d, m);
    ASSERT_TRUE(l->exists);
    // An undefined centre leaves the circle, and so the driver, undefined.
    Graph::moveTo(centre, G_INVALID_COORD, 0);
    EXPECT_FALSE(d->exists);
    EXPECT_FALSE(l->exists);
    Graph::moveTo(centre, 0, 0);
    EXPECT_TRUE(l->exists);
}

TEST_F(Loci, SampleCountFromFileIsKeptInRange)
{
    struct Case
    {
        qint32 stored, loaded;
    };
    for (const Case c :
         {Case{-3, 15}, Case{0, 15}, Case{1, 15}, Case{150, 150}, Case{40000, 40000}, Case{1 << 30, 40000}}) {
        QByteArray bytes;
        {
            QBuffer b(&bytes);
            b.open(QIODevice::WriteOnly);
            QDataStream out(&b);
            out << c.stored;
        }
        G_ref* l = g.make(G_LOCUS, G_LOCUS_TRACE);
        QBuffer b(&bytes);
        b.open(QIODevice::ReadOnly);
        QDataStream in(&b);
        l->object->load(in);
        EXPECT_EQ(locusObject(l)->getSamples(), c.loaded) << c.stored;
    }
}

} // namespace
