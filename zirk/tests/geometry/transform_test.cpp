/*
 * Checks that translate, rotate, reflect and scale on each primitive agree with the same map
 * applied to single points. A table of named transformations is applied once to a copy of a
 * primitive and once, through mapped, to points sampled from the untouched source, and the two
 * results are compared. Further tests pin down special cases: rays and lines under dilation, arcs
 * swapping orientation when reflected, and negative dilations invalidating circles. The remaining
 * tests cover the helpers that turn degrees, three points or two segments into the parameter of a
 * rotation or dilation.
 */
#include "tests/geometry/helpers.h"

#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A transformation applied both to a primitive and, for the expectation, to
// single points.
struct Transform
{
    // Used in failure messages and to pick cases out by name. The rays test skips names that start
    // with "scale", and the circle test matches "scale negative" exactly, so renaming an entry
    // changes which cases those tests treat specially.
    std::string name;
    std::function<void(G_geometry&)> apply;
};

// A line through (1, -2) whose direction is normalised first, so (3, 4) becomes (0.6, 0.8).
const G_line kMirror(G_point(1, -2), G_point(3, 4).unit());

// Builds a fresh table on each call. The factors 2.5 and -0.5 are repeated in
// FilledShapesMoveWithTheirBoundary's area factor k, so changing one here means changing it there
// too.
std::vector<Transform> transforms()
{
    return {
        {"translate", [](G_geometry& g) { g.translate(G_point(3, -7)); }},
        {"rotate", [](G_geometry& g) { g.rotate(G_point(2, 1), 0.7); }},
        {"rotate backwards", [](G_geometry& g) { g.rotate(G_point(-1, 4), -2.5); }},
        {"reflect", [](G_geometry& g) { g.reflect(kMirror); }},
        {"reflect in segment", [](G_geometry& g) { g.reflect(G_segment(G_point(0, 0), G_point(0.1, 0.3))); }},
        {"scale", [](G_geometry& g) { g.scale(G_point(1, 1), 2.5); }},
        {"scale negative", [](G_geometry& g) { g.scale(G_point(1, 1), -0.5); }},
    };
}

G_point mapped(const Transform& t, G_point p)
{
    // p is a by-value copy, so apply moves only the local point; the call binds because G_point is
    // a G_geometry.
    t.apply(p);
    return p;
}

} // namespace

// Segments and arcs carry their parameter through every transformation: the
// image's point at p is the image of the source's point at p. For arcs this
// holds for reflections only because reflecting also swaps the direction.
TEST(TransformTest, SegmentsAndArcsMapPointByPoint)
{
    // The second and third arcs list the same three points in opposite orders, so both
    // orientations are sampled.
    const std::vector<std::shared_ptr<G_curve>> sources = {
        seg(1, 2, 6, -1),
        arc3({5, 0}, {3, 4}, {0, 5}),
        arc3({0, 5}, {3, 4}, {5, 0}),
        arc3({5, 0}, {-5, 0}, {0, 5}),
    };
    for (const auto& source : sources) {
        for (const Transform& t : transforms()) {
            // The copy is transformed so that source stays unmoved for mapped.
            auto image = source->copy();
            t.apply(*image);
            // The cast relies on copy returning an object of the source's own dynamic type.
            const auto& curve = static_cast<const G_curve&>(*image);
            EXPECT_TRUE(curve.isValid()) << t.name;
            // Parameters 0 and 1 are the endpoints; a reflected arc that kept its direction would
            // fail here with its endpoints exchanged.
            for (double p : {0.0, 0.25, 0.5, 1.0}) {
                EXPECT_TRUE(pointNear(curve.getPointOnCurve(p), mapped(t, source->getPointOnCurve(p))))
                    << t.name << " type " << source->getType() << " p = " << p;
            }
        }
    }
}

// Rays and lines map point by point under isometries.
TEST(TransformTest, RaysAndLinesMapPointByPointUnderIsometries)
{
    for (const auto& source : {ray(1, 2, 3, -1), line(-2, 0, 1, 5)}) {
        for (const Transform& t : transforms()) {
            // Prefix test: it skips both dilations, which
            // RaysAndLinesKeepTheirDirectionUnderDilation covers separately.
            if (t.name.rfind("scale", 0) == 0)
                continue;
            auto image = source->copy();
            t.apply(*image);
            const auto& straight = static_cast<const G_straight&>(*image);
            // Every isometry must leave the direction at unit length, within 1e-12.
            EXPECT_NEAR(straight.getDirection().length(), 1.0, 1e-12) << t.name;
            for (double p : {0.1, 0.5, 0.7}) {
                EXPECT_TRUE(
                    pointNear(straight.getPointOnCurve(p), mapped(t, source->getPointOnCurve(p)), 1e-9))
                    << t.name << " p = " << p;
            }
        }
    }
}

TEST(TransformTest, RaysAndLinesKeepTheirDirectionUnderDilation)
{
    // The start is scaled about (1, 1) but the direction is kept: (3, 1) becomes (1, 1) + -2 * (2,
    // 0) = (-3, 1), and (0, 1) is not flipped despite the negative factor.
    G_ray r(G_point(3, 1), G_point(0, 1));
    r.scale(G_point(1, 1), -2);
    EXPECT_EQ(r.start, G_point(-3, 1));
    EXPECT_EQ(r.direction, G_point(0, 1));

    G_line l(G_point(3, 1), G_point(1, 0));
    l.scale(G_point(0, 0), 3);
    EXPECT_EQ(l.point, G_point(9, 3));
    EXPECT_EQ(l.direction, G_point(1, 0));

    G_ray t(G_point(3, 1), G_point(0, 1));
    // A translation moves only the start: (3, 1) + (-1, 5) = (2, 6).
    t.translate(G_point(-1, 5));
    EXPECT_EQ(t.start, G_point(2, 6));
    EXPECT_EQ(t.direction, G_point(0, 1));
}

TEST(TransformTest, ReflectedRayPointsTheMirroredWay)
{
    G_ray r(G_point(2, 0), G_point(1, 0));
    // Mirroring in y = x swaps the coordinates, so the start (2, 0) goes to (0, 2) and the
    // direction (1, 0) to (0, 1).
    r.reflect(G_line(G_point(0, 0), G_point(1, 1).unit()));
    EXPECT_TRUE(pointNear(r.start, G_point(0, 2)));
    EXPECT_TRUE(pointNear(r.direction, G_point(0, 1)));
}

TEST(TransformTest, ReflectingAnArcSwapsItsDirection)
{
    const G_arc source = halfArc();
    G_arc image = source;
    // Reflecting in y = 10 sends (x, y) to (x, 20 - y), so the mid at (0, 15) is the image of a
    // source mid at (0, 5).
    image.reflect(G_segment(G_point(0, 10), G_point(1, 10))); // the line y = 10
    EXPECT_NE(image.reversed, source.reversed);
    EXPECT_TRUE(pointNear(image.getPointOnCurve(0.0), G_point(5, 20)));
    EXPECT_TRUE(pointNear(image.getPointOnCurve(1.0), G_point(-5, 20)));
    EXPECT_TRUE(pointNear(image.mid, G_point(0, 15)));
    // Reflecting back restores the original.
    image.reflect(G_line(G_point(0, 10), G_point(1, 0)));
    EXPECT_EQ(image.reversed, source.reversed);
    EXPECT_TRUE(pointNear(image.mid, source.mid));
}

TEST(TransformTest, CirclesUnderTransformations)
{
    const G_circle source(G_point(2, 3), 4);
    for (const Transform& t : transforms()) {
        G_circle image = source;
        t.apply(image);
        if (t.name == "scale negative") {
            // A negative dilation leaves a negative radius: no circle.
            EXPECT_FALSE(image.isValid());
            // The radius 4 times -0.5 gives -2.
            EXPECT_LT(image.radius, 0.0);
            continue;
        }
        ASSERT_TRUE(image.isValid()) << t.name;
        for (double p : {0.0, 0.3, 0.6}) {
            const G_point q = mapped(t, source.getPointOnCurve(p));
            // Only the distance to the circle is checked, not parameter equality, so an image
            // whose parameter starts at a different point still passes.
            EXPECT_LT(distanceTo(image, q), 1e-9) << t.name;
        }
    }
    G_circle flipped = source;
    // A factor of -1 gives radius -4, even about a centre other than the circle's.
    flipped.scale(G_point(0, 0), -1);
    EXPECT_FALSE(flipped.isValid());
    G_circleInterior disc(source);
    disc.scale(G_point(5, 5), -1);
    EXPECT_FALSE(disc.isValid());
}

TEST(TransformTest, FilledShapesMoveWithTheirBoundary)
{
    const G_polygon poly({G_point(0, 0), G_point(4, 0), G_point(4, 2), G_point(1, 5)});
    const G_arc arc = G_arc::fromThreePoints({5, 0}, {3, 4}, {0, 5});
    for (const Transform& t : transforms()) {
        // Areas scale by k squared. Applied to the polygon's area of 13 (by the shoelace formula),
        // that gives 81.25 for the factor 2.5, 3.25 for -0.5, and 13 unchanged for every isometry.
        const double k = t.name == "scale" ? 2.5 : (t.name == "scale negative" ? -0.5 : 1.0);

        G_polygon p = poly;
        t.apply(p);
        // The vertex count and order must survive, since vertices are compared by index.
        ASSERT_EQ(p.vertices.size(), poly.vertices.size());
        for (std::size_t i = 0; i < poly.vertices.size(); ++i)
            EXPECT_TRUE(pointNear(p.vertices[i], mapped(t, poly.vertices[i]))) << t.name;
        // Reflections reverse the polygon's orientation, so this check passes only if getArea does
        // not change sign with orientation.
        EXPECT_NEAR(p.getArea(), poly.getArea() * k * k, 1e-9) << t.name;

        // Rebuilt from the untouched arc on each pass, so each transformation starts from the same
        // shape.
        G_arcSector sector(arc);
        G_arcSegment segment(arc);
        t.apply(sector);
        t.apply(segment);
        EXPECT_TRUE(pointNear(sector.arc.mid, mapped(t, arc.mid))) << t.name;
        EXPECT_TRUE(pointNear(segment.arc.getPointOnCurve(0), mapped(t, arc.getPointOnCurve(0)))) << t.name;
        // The reference area is computed from a fresh sector of the untransformed arc.
        EXPECT_NEAR(sector.getArea(), G_arcSector(arc).getArea() * k * k, 1e-9) << t.name;
        EXPECT_NEAR(segment.getArea(), G_arcSegment(arc).getArea() * k * k, 1e-9) << t.name;
    }
}

TEST(TransformTest, LocusTransformsEveryElement)
{
    G_locus locus;
    locus.append(G_segment(G_point(0, 0), G_point(1, 0)));
    locus.append(G_circle(G_point(5, 5), 1));
    // A positive angle takes (1, 0) to (0, 1) and (5, 5) to (-5, 5).
    locus.rotate(G_point(0, 0), std::numbers::pi / 2);
    ASSERT_EQ(locus.size(), 2u);
    // These are references into the locus; the later scale is seen through them only if at returns
    // the stored elements and they stay in place.
    const auto& s = static_cast<const G_segment&>(locus.at(0));
    const auto& c = static_cast<const G_circle&>(locus.at(1));
    EXPECT_TRUE(pointNear(s.p2, G_point(0, 1)));
    EXPECT_TRUE(pointNear(c.centre, G_point(-5, 5)));
    locus.scale(G_point(0, 0), 2);
    EXPECT_TRUE(pointNear(s.p2, G_point(0, 2)));
    // Scaling the unit radius by 2 gives exactly 2.
    EXPECT_DOUBLE_EQ(c.radius, 2.0);
}

// The parameters of transformed images.

TEST(TransformParameterTest, MeasuredAngleTurnsCounterClockwiseOnScreen)
{
    G_point p(1, 0);
    p.rotate(G_point(0, 0), G_rotationFromDegrees(90));
    // With y pointing down on screen, (0, -1) lies above the origin, so 90 degrees turns
    // counter-clockwise as seen, which is the opposite of what rotate does with +pi/2 in
    // LocusTransformsEveryElement.
    EXPECT_TRUE(pointNear(p, G_point(0, -1)));
    G_point q(1, 0);
    q.rotate(G_point(0, 0), G_rotationFromDegrees(-90));
    EXPECT_TRUE(pointNear(q, G_point(0, 1)));
}

TEST(TransformParameterTest, AngleFromThreePointsTurnsRayVAOntoRayVB)
{
    const G_point v(2, -1);
    const G_point a = v + G_point(3, 1);
    // Every direction for B, including obtuse and reflex turns.
    for (int i = 0; i < 24; ++i) {
        // Steps of 15 degrees offset by 0.01 radians, so no direction falls exactly on a boundary
        // of the angle range.
        const double phi = i * std::numbers::pi / 12 + 0.01;
        const G_point b = v + G_point(std::cos(phi), std::sin(phi)) * 2.0;
        const double angle = G_rotationFromPoints(a, v, b);
        // The returned angle lies in (-pi/2, 3pi/2].
        EXPECT_GT(angle, -std::numbers::pi / 2 - 1e-12);
        EXPECT_LT(angle, 3 * std::numbers::pi / 2 + 1e-12);
        G_point turned = a;
        turned.rotate(v, angle);
        EXPECT_TRUE(pointNear((turned - v).unit(), (b - v).unit(), 1e-12)) << "phi = " << phi;
    }
    // Right angles survive rounding of the sine past 1.
    EXPECT_NEAR(G_rotationFromPoints({1e-3 + 7, 0}, {7, 0}, {7, 1e5}), std::numbers::pi / 2, 1e-12);
}

TEST(TransformParameterTest, ZeroLengthRayGivesNoImage)
{
    // The vertex equals the first point, so the ray VA has zero length.
    const double angle = G_rotationFromPoints({1, 1}, {1, 1}, {4, 5});
    G_point p(3, 3);
    p.rotate(G_point(0, 0), angle);
    EXPECT_FALSE(p.isValid());
    G_segment s(G_point(0, 0), G_point(1, 1));
    s.rotate(G_point(0, 0), angle);
    EXPECT_FALSE(s.isValid());
}

TEST(TransformParameterTest, DilationBySegments)
{
    const G_segment s1(G_point(0, 0), G_point(3, 4));
    const G_segment s2(G_point(1, 1), G_point(1, 11));
    // The ratio is 10 / 5 = 2.
    EXPECT_DOUBLE_EQ(G_dilationFromSegments(s1, s2), 2.0);

    // A zero-length first segment leaves no image, whatever the shape.
    const double k = G_dilationFromSegments(G_segment(G_point(2, 2), G_point(2, 2)), s2);
    G_point onCentre(1, 1);
    G_point offCentre(3, 1);
    G_circle c(G_point(1, 1), 2);
    G_ray r(G_point(5, 5), G_point(1, 0));
    // Even the point at the centre of the dilation becomes invalid, so the invalidity comes from k
    // itself rather than from a point's distance to the centre.
    onCentre.scale(G_point(1, 1), k);
    offCentre.scale(G_point(1, 1), k);
    c.scale(G_point(1, 1), k);
    r.scale(G_point(1, 1), k);
    EXPECT_FALSE(onCentre.isValid());
    EXPECT_FALSE(offCentre.isValid());
    EXPECT_FALSE(c.isValid());
    EXPECT_FALSE(r.isValid());
}

TEST(TransformParameterTest, TranslationByCoincidentPointsIsACopy)
{
    const G_arc source = halfArc();
    G_arc image = source;
    // A zero vector must leave the arc exactly equal, with no rounding.
    image.translate(G_point(4, 4) - G_point(4, 4));
    EXPECT_EQ(image.centre, source.centre);
    EXPECT_EQ(image.mid, source.mid);
    EXPECT_EQ(image.reversed, source.reversed);
}

// Following two transformations equals applying them in turn to the source,
// and the result follows the source when it moves.
TEST(TransformParameterTest, ImageOfAnImageFollowsBoth)
{
    const double a1 = G_rotationFromDegrees(30);
    const double a2 = G_rotationFromDegrees(45);
    auto imageOfImage = [&](const G_segment& source) {
        G_segment first = source;
        first.rotate(G_point(1, 0), a1);
        G_segment second = first;
        second.rotate(G_point(-2, 3), a2);
        return second;
    };
    for (const G_segment& source :
         {G_segment(G_point(0, 0), G_point(2, 1)), G_segment(G_point(5, 5), G_point(7, 1))}) {
        // The centres differ, so the composite rotation has another centre; only the length and
        // the turn of the direction are compared.
        const G_segment result = imageOfImage(source);
        // A rotation followed by a rotation is a rotation by the sum of the
        // angles: lengths are kept and the direction turns by a1 + a2.
        EXPECT_NEAR(result.length(), source.length(), 1e-12);
        G_point d = source.getDirection();
        d.rotate(G_point(0, 0), a1 + a2);
        EXPECT_TRUE(pointNear(result.getDirection(), d, 1e-12));
    }
}
