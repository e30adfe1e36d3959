/*
 * Checks transformed images (translated, rotated, scaled and reflected) of every geometric class
 * against plane maps written out in the test itself. sources builds one shape of each class from
 * three free points, and expectImage compares characteristic points of the image with the mapped
 * points of the source. Area is compared too, scaled by the map's area factor. Further tests cover
 * arc ends, measured angles, zero vectors, undefined inputs, segment mirrors, chains of images and
 * loci.
 */
#include "tests/graph/graph_fixture.h"

#include "graph/g_shapeobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double pi = 3.14159265358979323846;

// The plane maps the images stand for, written out independently of the
// kernel's transformation code.
G_point rotated(const G_point& p, const G_point& c, double a)
{
    const G_point d = p - c;
    return c + G_point(std::cos(a) * d.x - std::sin(a) * d.y, std::sin(a) * d.x + std::cos(a) * d.y);
}

class Images : public ::testing::Test
{
protected:
    // Makes measure refs built in these tests carry FixedValue objects, which value depends on.
    void SetUp() override { FixedValue::install(); }
    // A measure ref whose value is v, used as an angle in degrees or as a factor.
    G_ref* value(double v)
    {
        G_ref* r = g.make(G_MEASURE, 0);
        FixedValue::of(r)->value = v;
        return r;
    }

    Graph g;
};

// One source of every geometric class, built from free points.
struct Source
{
    int type;
    std::function<G_ref*(Graph&, const std::vector<G_ref*>&)> make;
};

std::vector<Source> sources()
{
    // Filled shapes are built on a circle or arc made from the same points, so that every class
    // starts from the same three points.
    return {
        {G_POINT, [](Graph&, const std::vector<G_ref*>& p) { return p[0]; }},
        {G_SEGMENT,
         [](Graph& g, const std::vector<G_ref*>& p) {
             return g.make(G_SEGMENT, 4, {p[0], p[1]});
         }},
        {G_RAY,
         [](Graph& g, const std::vector<G_ref*>& p) {
             return g.make(G_RAY, 4, {p[0], p[1]});
         }},
        {G_LINE,
         [](Graph& g, const std::vector<G_ref*>& p) {
             return g.make(G_LINE, 4, {p[0], p[1]});
         }},
        {G_CIRCLE,
         [](Graph& g, const std::vector<G_ref*>& p) {
             return g.make(G_CIRCLE, 4, {p[0], p[1]});
         }},
        {G_ARC,
         [](Graph& g, const std::vector<G_ref*>& p) {
             return g.make(G_ARC, 4, {p[0], p[1], p[2]});
         }},
        {G_POLYGON,
         [](Graph& g, const std::vector<G_ref*>& p) {
             return g.make(G_POLYGON, 4, {p[0], p[1], p[2]});
         }},
        {G_CIRCLEINTERIOR,
         [](Graph& g, const std::vector<G_ref*>& p) {
             return g.make(G_CIRCLEINTERIOR, 4, {g.make(G_CIRCLE, 4, {p[0], p[1]})});
         }},
        {G_ARCSECTOR,
         [](Graph& g, const std::vector<G_ref*>& p) {
             return g.make(G_ARCSECTOR, 4, {g.make(G_ARC, 4, {p[0], p[1], p[2]})});
         }},
        {G_ARCSEGMENT,
         [](Graph& g, const std::vector<G_ref*>& p) {
             return g.make(G_ARCSEGMENT, 4, {g.make(G_ARC, 4, {p[0], p[1], p[2]})});
         }},
    };
}

// The curve that carries a shape: the curve itself, or the circle or arc
// bounding a filled shape.
const G_curve* carrierOf(const G_ref* r)
{
    // Filled shapes hand back their bounding circle or arc; any other type goes to getCurveRef,
    // which may return null, as the assertion in expectImage allows.
    const G_geometry* g = r->object->geometry();
    switch (r->type) {
    case G_CIRCLEINTERIOR:
        return &static_cast<const G_circleInterior*>(g)->circle;
    case G_ARCSECTOR:
        return &static_cast<const G_arcSector*>(g)->arc;
    case G_ARCSEGMENT:
        return &static_cast<const G_arcSegment*>(g)->arc;
    default:
        return r->object->getCurveRef();
    }
}

// Every characteristic point of the source, mapped, lies on the image: the
// point itself, a polygon's vertices in order, or points of the carrying
// curve (kept to finite parameters for the unbounded straights).
void expectImage(const G_ref* source, const G_ref* image, const std::function<G_point(G_point)>& map,
                 double areaFactor)
{
    const std::string name = G_ref::typeName(image->type).toStdString();
    ASSERT_TRUE(image->exists) << name;
    auto near = [&](const G_point& got, const G_point& want) {
        // The tolerance grows with the size of the expected point. For example, a wanted point
        // (3,4) of length 5 allows 6e-9.
        EXPECT_LT((got - want).length(), 1e-9 * (1 + want.length())) << name;
    };
    if (image->type == G_POINT) {
        near(image->object->getPoint(), map(source->object->getPoint()));
    } else if (image->type == G_POLYGON) {
        const auto& from = static_cast<const G_polygon*>(source->object->geometry())->vertices;
        const auto& to = static_cast<const G_polygon*>(image->object->geometry())->vertices;
        ASSERT_EQ(from.size(), to.size());
        for (size_t i = 0; i < from.size(); ++i)
            near(to[i], map(from[i]));
    } else {
        const G_curve* from = carrierOf(source);
        const G_curve* to = carrierOf(image);
        ASSERT_TRUE(from && to) << name;
        for (double t : {0.0, 0.2, 0.5, 0.7, 1.0}) {
            // A ray skips t = 1 and a line skips both ends, keeping to finite parameters as the
            // comment above says.
            if ((image->type & (G_RAY | G_LINE)) && (t == 1.0 || (t == 0.0 && image->type == G_LINE)))
                continue;
            const G_point m = map(from->getPointOnCurve(t));
            // The nearest point of the image curve equals the mapped point only when that point
            // lies on the curve.
            near(to->getNearestPoint(m), m);
        }
    }
    if (const G_filled* f = image->object->getFilledRef()) {
        // Isometries keep area, so the factor is 1; scaling by k multiplies area by k squared, so
        // 2.5 gives 6.25.
        EXPECT_NEAR(f->getArea(), source->object->getFilledRef()->getArea() * areaFactor, 1e-7) << name;
    }
}

TEST_F(Images, EveryClassUnderEveryTransformation)
{
    for (const Source& s : sources()) {
        Graph& gg = g;
        // Each source gets fresh points, so the sources do not share parents across iterations.
        std::vector<G_ref*> p{gg.point(3, 1), gg.point(7, 2), gg.point(5, 6)};
        G_ref* src = s.make(gg, p);
        ASSERT_TRUE(src->exists);
        ASSERT_EQ(src->type, s.type);
        G_ref* o = gg.point(1, -2);
        G_ref* v1 = gg.point(2, 2);
        G_ref* v2 = gg.point(-1, 6);
        const G_point shift(-3, 4);

        // The vector from v1 (2,2) to v2 (-1,6) is (-3,4), which is the shift.
        expectImage(
            src, gg.make(s.type, G_TRANSLATED, {src, v1, v2}), [&](G_point q) { return q + shift; }, 1);

        // 30 degrees counter-clockwise on screen is -30 in document terms.
        expectImage(
            src, gg.make(s.type, G_ROTATED, {src, o, value(30)}),
            [&](G_point q) { return rotated(q, G_point(1, -2), -pi / 6); }, 1);

        // Angle from VA to VB: a quarter turn, clockwise in document terms.
        G_ref* va = gg.point(5, 0);
        G_ref* vv = gg.point(0, 0);
        G_ref* vb = gg.point(0, 5);
        // The map rotates by +pi/2 about o, using the angle from va (5,0) through vv (0,0) to vb
        // (0,5).
        expectImage(
            src, gg.make(s.type, G_ROTATED, {src, o, va, vv, vb}),
            [&](G_point q) { return rotated(q, G_point(1, -2), pi / 2); }, 1);

        expectImage(
            src, gg.make(s.type, G_SCALED, {src, o, value(2.5)}),
            [&](G_point q) { return G_point(1, -2) + (q - G_point(1, -2)) * 2.5; }, 6.25);

        G_ref* s1 = gg.make(G_SEGMENT, 4, {vv, gg.point(2, 0)});
        G_ref* s2 = gg.make(G_SEGMENT, 4, {vv, gg.point(0, 3)});
        // The ratio of s2 (length 3) to s1 (length 2) gives a factor of 1.5 and an area factor of
        // 2.25.
        expectImage(
            src, gg.make(s.type, G_SCALED, {src, o, s1, s2}),
            [&](G_point q) { return G_point(1, -2) + (q - G_point(1, -2)) * 1.5; }, 2.25);

        // Mirror: the line x = 10 through a short segment.
        G_ref* mirror = gg.make(G_SEGMENT, 4, {gg.point(10, 0), gg.point(10, 1)});
        // Reflection in x = 10 sends x to 20 - x. For example, (3,1) goes to (17,1).
        expectImage(
            src, gg.make(s.type, G_REFLECTED, {src, mirror}),
            [&](G_point q) { return G_point(20 - q.x, q.y); }, 1);
    }
}

TEST_F(Images, ReflectedArcKeepsItsEnds)
{
    G_ref* arc = g.make(G_ARC, 4, {g.point(3, 1), g.point(7, 2), g.point(5, 6)});
    G_ref* mirror = g.make(G_LINE, 4, {g.point(0, 0), g.point(1, 1)}); // y = x
    // Reflection in y = x swaps coordinates, so the first point (3,1) goes to (1,3) and the third
    // point (5,6) goes to (6,5), and those must stay the arc's ends at parameters 0 and 1.
    G_ref* image = g.make(G_ARC, G_REFLECTED, {arc, mirror});
    const G_arc a = image->object->getArc();
    EXPECT_NEAR((a.getPointOnCurve(0) - G_point(1, 3)).length(), 0, 1e-9);
    EXPECT_NEAR((a.getPointOnCurve(1) - G_point(6, 5)).length(), 0, 1e-9);
}

TEST_F(Images, MeasuredQuarterTurn)
{
    G_ref* p = g.point(1, 0);
    // A measured 90 sends (1,0) to (0,-1), which is rotated with -pi/2, the same sign change as in
    // the test above.
    G_ref* image = g.make(G_POINT, G_ROTATED, {p, g.point(0, 0), value(90)});
    const G_point q = image->object->getPoint();
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.y, -1, 1e-12);
}

TEST_F(Images, TranslationByCoincidentPointsIsACopy)
{
    G_ref* a = g.point(2, 3);
    G_ref* b = g.point(6, 1);
    G_ref* s = g.make(G_SEGMENT, 4, {a, b});
    // Translating from a to a is a zero vector, so the image's ends must equal the segment's.
    G_ref* image = g.make(G_SEGMENT, G_TRANSLATED, {s, a, a});
    EXPECT_EQ(image->object->getSegment().p1, G_point(2, 3));
    EXPECT_EQ(image->object->getSegment().p2, G_point(6, 1));
}

TEST_F(Images, UndefinedTransformationsGiveNoImage)
{
    G_ref* c = g.point(0, 0);
    G_ref* p = g.point(1, 2);
    G_ref* circle = g.make(G_CIRCLE, 4, {c, p});
    // Zero-length arm of the angle.
    EXPECT_FALSE(g.make(G_POINT, G_ROTATED, {p, c, c, c, p})->exists);
    // Ratio to a zero-length segment: also for a circle, whose radius would
    // otherwise become infinite yet non-negative.
    G_ref* zero = g.make(G_SEGMENT, 4, {c, g.point(0, 0)});
    ASSERT_FALSE(zero->exists);
    G_ref* unit = g.make(G_SEGMENT, 4, {c, g.point(1, 0)});
    // The zero segment does not exist, so the images do not either; force the
    // computation past that to check the transformation itself.
    zero->exists = true;
    G_ref* img1 = g.make(G_POINT, G_SCALED, {p, c, zero, unit});
    G_ref* img2 = g.make(G_CIRCLE, G_SCALED, {circle, c, zero, unit});
    EXPECT_FALSE(img1->exists);
    EXPECT_FALSE(img2->exists);
    // Undefined values (1e38) and a negative factor on a circle.
    EXPECT_FALSE(g.make(G_POINT, G_ROTATED, {p, c, value(1e38)})->exists);
    EXPECT_FALSE(g.make(G_POINT, G_SCALED, {p, c, value(-1e38)})->exists);
    EXPECT_FALSE(g.make(G_CIRCLE, G_SCALED, {circle, c, value(-1)})->exists);
    // On a point a factor of -1 is a half turn about c: (1,2) goes to (-1,-2), while the same
    // factor on a circle is refused.
    G_ref* through = g.make(G_POINT, G_SCALED, {p, c, value(-1)});
    EXPECT_EQ(through->object->getPoint(), G_point(-1, -2));
}

TEST_F(Images, ReflectionUsesTheWholeLineOfASegment)
{
    G_ref* mirror = g.make(G_SEGMENT, 4, {g.point(0, 0), g.point(1, 0)});
    G_ref* p = g.point(5, 3); // foot (5, 0) lies beyond the segment
    const G_point q = g.make(G_POINT, G_REFLECTED, {p, mirror})->object->getPoint();
    EXPECT_NEAR(q.x, 5, 1e-12);
    EXPECT_NEAR(q.y, -3, 1e-12);
}

TEST_F(Images, ImageOfAnImageFollowsBoth)
{
    G_ref* centre1 = g.point(0, 0);
    G_ref* centre2 = g.point(4, 1);
    G_ref* src = g.point(3, 0);
    G_ref* once = g.make(G_POINT, G_ROTATED, {src, centre1, value(90)});
    G_ref* twice = g.make(G_POINT, G_ROTATED, {once, centre2, value(45)});
    G_ref* seg = g.make(G_SEGMENT, 4, {src, centre2});
    G_ref* segOnce = g.make(G_SEGMENT, G_ROTATED, {seg, centre1, value(90)});
    G_ref* segTwice = g.make(G_SEGMENT, G_ROTATED, {segOnce, centre2, value(45)});

    auto expected = [&](G_point q) {
        // The first rotation uses a measured 90, so -pi/2, and the second a measured 45, so -pi/4.
        return rotated(rotated(q, G_point(0, 0), -pi / 2), G_point(4, 1), -pi / 4);
    };
    for (G_point to : {G_point(3, 0), G_point(-2, 5), G_point(7.5, -1)}) {
        // Each move of the source must reach both the point and the segment through both images.
        Graph::moveTo(src, to.x, to.y);
        EXPECT_NEAR((twice->object->getPoint() - expected(to)).length(), 0, 1e-9);
        EXPECT_NEAR((segTwice->object->getSegment().p1 - expected(to)).length(), 0, 1e-9);
    }
    // Changing the first angle moves the second image too.
    FixedValue::of(once->parents.at(2))->value = 180;
    G_refs list;
    list.topologicalSort(G_refs{once->parents.at(2)});
    list.updateAll();
    const G_point last(7.5, -1);
    // After the last loop pass the source sits at (7.5,-1), and the first angle is now 180, so pi.
    EXPECT_NEAR(
        (twice->object->getPoint() - rotated(rotated(last, G_point(0, 0), pi), G_point(4, 1), -pi / 4))
            .length(),
        0, 1e-9);
}

TEST_F(Images, LocusImagesTransformEveryElement)
{
    // A locus holding two segments stands in for a sampled one.
    G_ref* locus = g.make(G_LOCUS, G_LOCUS_TRACE);
    auto* lo = static_cast<G_locusObject*>(locus->object);
    lo->shape.append(G_segment(G_point(0, 0), G_point(1, 0)));
    lo->shape.append(G_segment(G_point(1, 0), G_point(1, 1)));
    // The hand-built shape is not computed, so exists is set directly.
    locus->exists = true;
    // The vector from (0,0) to (2,3) sends the second segment (1,0)-(1,1) to (3,3)-(3,4).
    G_ref* image = g.make(G_LOCUS, G_TRANSLATED, {locus, g.point(0, 0), g.point(2, 3)});
    ASSERT_TRUE(image->exists);
    const G_locus l = image->object->getLocus();
    ASSERT_EQ(l.size(), 2u);
    const auto& second = static_cast<const G_segment&>(l.at(1));
    EXPECT_EQ(second.p1, G_point(3, 3));
    EXPECT_EQ(second.p2, G_point(3, 4));
}

} // namespace
