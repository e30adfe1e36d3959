/*
 * Tests the geometry primitives in three stages: the pixel rectangle each shape reports, whether a
 * shape reaches a fixed 100 by 100 band, and how shapes draw through a QPainter. Shapes are built
 * fresh for each case by small factory functions that return them owned by unique_ptr. Drawing
 * tests share a fixture that takes the default draw style in SetUp and hands it back in TearDown.
 * Some draw into white images and check colours at chosen pixels; others draw into a
 * RecordingDevice and check the logged calls, their kind, points, rectangle, pen, brush and
 * transform, including the cut-off at 5000 and the scaling for printers and windows.
 */
#include "tests/geometry/helpers.h"
#include "tests/geometry/recorder.h"

#include "geometry/paint.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// ---------------------------------------------------------------- extents

struct ExtentsCase
{
    const char* name;
    std::function<std::unique_ptr<G_geometry>()> make;
    // Built with ltrb, so the four numbers are inclusive edges, not a width and height.
    QRect expected; // left, top, right, bottom
};

// QRect from two corners, where right equals left + width - 1; ltrb(5, -10, 16, 1) is 12 by 12.
QRect ltrb(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r, b));
}

// An arc about c of radius r whose middle is at angle `midDegrees` (y down)
// and which spans `halfDegrees` to either side.
G_arc arcAbout(G_point c, double r, double midDegrees, double halfDegrees)
{
    // Degrees become radians; with y pointing down a positive angle turns clockwise on screen.
    // arcAbout({0, 0}, 10, 0, 60) passes the point (10, 0) and cos 60° = 0.5.
    const double m = midDegrees * std::numbers::pi / 180;
    return G_arc(c, c + G_point(std::cos(m), std::sin(m)) * r, std::cos(halfDegrees * std::numbers::pi / 180),
                 false);
}

// Captures the arguments by value, so each call of the returned function builds a new T from the
// same values.
template<class T, class... A> std::function<std::unique_ptr<G_geometry>()> mk(A... args)
{
    return [=] { return std::unique_ptr<G_geometry>(new T(args...)); };
}

class Extents : public ::testing::TestWithParam<ExtentsCase>
{
};

TEST_P(Extents, MatchTheTable)
{
    const ExtentsCase& c = GetParam();
    // Each call of make builds a new shape, so no case shares one with another.
    EXPECT_EQ(c.make()->getExtents(), c.expected) << c.name;
}

// Expected rectangles worked out by hand from the rounding rules: rnd rounds
// halves away from zero, up(x) = trunc(x + 0.5) is one less for negative halves.
INSTANTIATE_TEST_SUITE_P(
    Primitives, Extents,
    ::testing::Values(
        ExtentsCase{"point", mk<G_point>(10.5, -3.5), ltrb(5, -10, 16, 1)},
        ExtentsCase{"segment with negative halves", mk<G_segment>(G_point(-7.5, 2), G_point(3, -1.2)),
                    ltrb(-12, -5, 7, 6)},
        ExtentsCase{"ray anywhere", mk<G_ray>(G_point(-9000, 12345), G_point(0, 1)), ltrb(0, 0, 4999, 4999)},
        ExtentsCase{"line", mk<G_line>(G_point(3, 4), G_point(1, 0)),
                    ltrb(-1000000, -1000000, 999999, 999999)},
        ExtentsCase{"circle", mk<G_circle>(G_point(100, 50), 10.0), ltrb(84, 34, 115, 65)},
        ExtentsCase{"half arc takes its bottom extreme",
                    [] { return std::unique_ptr<G_geometry>(new G_arc(halfArc())); }, ltrb(-10, -5, 11, 11)},
        ExtentsCase{"arc of 120 degrees about +x",
                    [] {
                        // The worked numbers in this table follow the rules above: the point
                        // (10.5, -3.5) rounds to (11, -4) and its rectangle runs 6 below to 5
                        // above that, 12 pixels each way, as does the circle's, 16 below and 15
                        // above a centre of 100 with radius 10. The polygon's (-4, -2, 10, 7) is
                        // just its rounded vertices, with no margin.
                        return std::unique_ptr<G_geometry>(new G_arc(arcAbout({0, 0}, 10, 0, 60)));
                    },
                    ltrb(0, -14, 16, 14)},
        ExtentsCase{"circle interior is its circle's",
                    [] {
                        return std::unique_ptr<G_geometry>(new G_circleInterior(G_circle({100, 50}, 10)));
                    },
                    ltrb(84, 34, 115, 65)},
        ExtentsCase{"arc segment is its arc's",
                    [] {
                        return std::unique_ptr<G_geometry>(new G_arcSegment(arcAbout({0, 0}, 10, 0, 60)));
                    },
                    ltrb(0, -14, 16, 14)},
        ExtentsCase{"arc sector adds its centre",
                    [] {
                        return std::unique_ptr<G_geometry>(new G_arcSector(arcAbout({0, 0}, 10, 0, 30)));
                    },
                    ltrb(0, -10, 15, 11)},
        ExtentsCase{"polygon covers its rounded vertices",
                    [] {
                        return std::unique_ptr<G_geometry>(
                            new G_polygon({G_point(0.5, 0.5), G_point(10, -2.4), G_point(-3.6, 7)}));
                    },
                    ltrb(-4, -2, 10, 7)}),
    [](const ::testing::TestParamInfo<ExtentsCase>& info) { return std::to_string(info.index); });

TEST(Extents, EmptyShapesAndFarAwayShapes)
{
    EXPECT_TRUE(G_polygon().getExtents().isEmpty());
    EXPECT_TRUE(G_locus().getExtents().isEmpty());
    // Far-off and invalid shapes give far-off rectangles, not overflow.
    const QRect far = G_point(1e30, -1e30).getExtents();
    EXPECT_GT(far.left(), 100000000);
    EXPECT_LT(far.top(), -100000000);
    EXPECT_EQ(far.width(), 12);
    const QRect invalid = G_circle(G_point::invalid(), 5).getExtents();
    EXPECT_GT(invalid.left(), 100000000);

    G_locus locus;
    locus.append(G_point(0, 0));
    locus.append(G_segment(G_point(20, 30), G_point(40, 10)));
    // The point gives (-6, -6, 5, 5); the segment (20, 30)-(40, 10) gives 4 pixels past each end,
    // (16, 6, 44, 34); the union is the expected rectangle.
    EXPECT_EQ(locus.getExtents(), ltrb(-6, -6, 44, 34));
}

TEST(Extents, Roundings)
{
    // Each row gives an input and its expected G_rnd and G_up; for -2.5, rnd goes away from zero
    // to -3, while up is trunc(-2.0) = -2, and for -2.4, up is trunc(-1.9) = -1.
    struct
    {
        double x;
        int rnd, up;
    } rows[] = {
        {2.5, 3, 3}, {-2.5, -3, -2}, {-2.4, -2, -1}, {-2.6, -3, -2}, {0.49, 0, 0}, {-0.5, -1, 0}, {7.0, 7, 7},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(G_rnd(r.x), r.rnd) << r.x;
        EXPECT_EQ(G_up(r.x), r.up) << r.x;
    }
    // NaN must round to the same value as a huge negative number.
    EXPECT_EQ(G_rnd(std::nan("")), G_rnd(-1e300));
}

// ---------------------------------------------------------------- inRect

struct InRectCase
{
    const char* name;
    std::function<std::unique_ptr<G_geometry>()> make;
    bool expected;
};

class InRect : public ::testing::TestWithParam<InRectCase>
{
};

// The band: left 0, top 0, right 99, bottom 99.
const QRect band(0, 0, 100, 100);

TEST_P(InRect, AgainstTheBand)
{
    const InRectCase& c = GetParam();
    // Each case is checked against the same band.
    EXPECT_EQ(c.make()->inRect(band), c.expected) << c.name;
}

std::function<std::unique_ptr<G_geometry>()> polygon(std::vector<G_point> v)
{
    // The vertex list is copied into the factory, so every call builds the polygon from the same
    // points.
    return [v] { return std::unique_ptr<G_geometry>(new G_polygon(v)); };
}

template<class T> std::function<std::unique_ptr<G_geometry>()> around(G_arc a)
{
    return [a] { return std::unique_ptr<G_geometry>(new T(a)); };
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, InRect,
    ::testing::Values(
        InRectCase{"point inside", mk<G_point>(50.0, 50.0), true},
        InRectCase{"point rounding onto the right edge", mk<G_point>(99.4, 0.0), true},
        InRectCase{"point rounding past the right edge", mk<G_point>(99.6, 50.0), false},
        InRectCase{"point rounding onto the left edge", mk<G_point>(-0.4, 50.0), true},
        InRectCase{"point far away", mk<G_point>(1e9, 1e9), false},

        InRectCase{"segment inside", mk<G_segment>(G_point(10, 10), G_point(20, 20)), true},
        InRectCase{"segment across", mk<G_segment>(G_point(-50, 50), G_point(150, 50)), true},
        InRectCase{"segment beyond the left side", mk<G_segment>(G_point(-10, 0), G_point(-5, 200)), false},
        InRectCase{"segment cutting a corner", mk<G_segment>(G_point(-20, 50), G_point(50, -20)), true},
        InRectCase{"segment passing a corner outside", mk<G_segment>(G_point(90, -20), G_point(120, 10)),
                   false},
        InRectCase{"segment far away", mk<G_segment>(G_point(1e9, 1e9), G_point(2e9, 3e9)), false},

        InRectCase{"ray starting inside", mk<G_ray>(G_point(50, 50), G_point(1, 0)), true},
        InRectCase{"ray pointing away on the left", mk<G_ray>(G_point(-10, 50), G_point(-1, 0)), false},
        InRectCase{"ray pointing in from the left", mk<G_ray>(G_point(-10, 50), G_point(1, 0)), true},
        InRectCase{"ray pointing in from below", mk<G_ray>(G_point(50, 200), G_point(0, -1)), true},
        InRectCase{"ray passing by on the right", mk<G_ray>(G_point(200, 50), G_point(0, 1)), false},

        InRectCase{"line through the middle", mk<G_line>(G_point(50, 50), G_point(0.6, 0.8)), true},
        InRectCase{"line cutting a corner",
                   mk<G_line>(G_point(0, 30), G_point(std::sqrt(0.5), -std::sqrt(0.5))), true},
        InRectCase{"line beside", mk<G_line>(G_point(150, 0), G_point(0, 1)), false},
        InRectCase{"line far away", mk<G_line>(G_point(0, -1e7), G_point(1, 0)), false},

        InRectCase{"small circle inside", mk<G_circle>(G_point(50, 50), 10.0), true},
        InRectCase{"circle around the band", mk<G_circle>(G_point(50, 50), 200.0), false},
        InRectCase{"circle across the left edge", mk<G_circle>(G_point(-10, 50), 20.0), true},
        InRectCase{"circle short of a corner", mk<G_circle>(G_point(-30, -30), 40.0), false},
        InRectCase{"circle far away", mk<G_circle>(G_point(200, 200), 10.0), false},

        InRectCase{"arc inside", around<G_arc>(arcAbout({50, 50}, 30, 0, 60)), true},
        InRectCase{"arc bending around a corner outside", around<G_arc>(arcAbout({130, 130}, 40, 225, 90)),
                   false},
        InRectCase{"arc crossing a corner", around<G_arc>(arcAbout({130, 130}, 45, 225, 90)), true},
        InRectCase{"arc far away", around<G_arc>(arcAbout({5000, 5000}, 45, 225, 90)), false},

        // Unlike the circle, the interior passes when the band lies inside it.
        InRectCase{"circle interior around the band",
                   [] { return std::unique_ptr<G_geometry>(new G_circleInterior(G_circle({50, 50}, 200))); },
                   true},
        InRectCase{"circle interior beside",
                   [] { return std::unique_ptr<G_geometry>(new G_circleInterior(G_circle({-30, -30}, 40))); },
                   false},
        // Only the radii of this sector reach into the band.
        InRectCase{"arc sector by its radii", around<G_arcSector>(arcAbout({50, 50}, 200, 0, 10)), true},
        InRectCase{"arc segment of the same arc", around<G_arcSegment>(arcAbout({50, 50}, 200, 0, 10)),
                   false},
        InRectCase{"arc segment by its chord", around<G_arcSegment>(arcAbout({50, 300}, 250, 270, 80)), true},

        InRectCase{"polygon around the band", polygon({{-500, -500}, {500, -500}, {0, 500}}), true},
        InRectCase{"polygon inside", polygon({{10, 10}, {20, 10}, {15, 20}}), true},
        InRectCase{"polygon beside", polygon({{110, 10}, {120, 10}, {115, 20}}), false},
        InRectCase{"polygon without vertices", polygon({}), false}),
    [](const ::testing::TestParamInfo<InRectCase>& info) { return std::to_string(info.index); });

TEST(InRect, LocusPassesWhenAnyElementDoes)
{
    G_locus locus;
    // An empty locus fails, and so does one whose only element lies far outside.
    EXPECT_FALSE(locus.inRect(band));
    locus.append(G_point(500, 500));
    EXPECT_FALSE(locus.inRect(band));
    locus.append(G_segment(G_point(-10, 50), G_point(10, 50)));
    EXPECT_TRUE(locus.inRect(band));
}

// ---------------------------------------------------------------- drawing

class Drawing : public ::testing::Test
{
protected:
    // Every style obtained from defaultStyle or match is handed back with release: here in
    // TearDown, and inside the tests that call match.
    void SetUp() override { style = G_drawstyle::defaultStyle(); }
    void TearDown() override { style->release(); }

    QImage canvas(int w = 100, int h = 100)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    G_drawstyle* withPointStyle(int ps)
    {
        // Same font, pen and brush as the default, only the point style changes; the caller must
        // release the result.
        return G_drawstyle::match(ps, &style->font, &style->pen, &style->brush);
    }

    G_drawstyle* style = nullptr;
    // Outlined selection on white.
    G_paintSettings settings;
};

TEST_F(Drawing, PointCoversItsRadiusAndNoMore)
{
    for (int ps = 1; ps <= 3; ++ps) {
        G_drawstyle* s = withPointStyle(ps);
        QImage image = canvas();
        {
            QPainter p(&image);
            G_point(50, 50).draw(p, *s, false, settings);
        }
        // Radius r = ps + 1; with ps 2, pixels whose centres are within 2 of (50, 50) must be
        // black and those beyond 4 white, and the band in between is not checked.
        const int r = ps + 1;
        for (int y = 40; y < 60; ++y) {
            for (int x = 40; x < 60; ++x) {
                const double d = std::hypot(x + 0.5 - 50, y + 0.5 - 50);
                if (d < r - 1) {
                    EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::black)) << ps << " " << x << "," << y;
                } else if (d > r + 1) {
                    EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << ps << " " << x << "," << y;
                }
            }
        }
        s->release();
    }
}

TEST_F(Drawing, InvalidAndFarPointsDrawNothing)
{
    QImage image = canvas();
    const QImage blank = image;
    {
        QPainter p(&image);
        // An invalid point, selected or not, and a point with a NaN coordinate must leave the
        // image untouched.
        G_point::invalid().draw(p, *style, true, settings);
        G_point(std::nan(""), 5).draw(p, *style, false, settings);
    }
    EXPECT_EQ(image, blank);

    // The cut-off is in device coordinates.
    QImage wide = canvas(5010, 20);
    {
        QPainter p(&wide);
        // The cut-off is tested on either side: x 5001 stays white, x 4995 is drawn.
        G_point(5001, 10).draw(p, *style, false, settings);
        G_point(4995, 10).draw(p, *style, false, settings);
    }
    EXPECT_EQ(wide.pixelColor(5001, 10), QColor(Qt::white));
    EXPECT_EQ(wide.pixelColor(4995, 10), QColor(Qt::black));
    QImage shifted = canvas();
    {
        QPainter p(&shifted);
        // Logical x 6000 maps to device x 50 after the shift, so the point is drawn although its
        // own coordinate is past 5000.
        p.translate(-5950, 0);
        G_point(6000, 50).draw(p, *style, false, settings);
    }
    EXPECT_EQ(shifted.pixelColor(50, 50), QColor(Qt::black));
}

TEST_F(Drawing, SelectedPointInBorderModeIsLargerWithAContrastOutline)
{
    QImage image = canvas();
    {
        QPainter p(&image);
        G_point(50, 50).draw(p, *style, true, settings);
    }
    // Radius 4 + 2: the outline lies about 6 pixels out, red on white for black.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::black));
    // Pixels 6 out in both directions are red, and 9 out the image is still white.
    EXPECT_EQ(image.pixelColor(56, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 44), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(59, 50), QColor(Qt::white));
}

TEST_F(Drawing, SelectedSegmentShowsTheContrastColourBesideItsStroke)
{
    QImage image = canvas();
    {
        QPainter p(&image);
        G_segment(G_point(10, 50), G_point(90, 50)).draw(p, *style, true, settings);
    }
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::black));
    // The rows right above and below the one-pixel stroke carry the contrast colour; row 45 is
    // untouched.
    EXPECT_EQ(image.pixelColor(50, 49), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 51), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 45), QColor(Qt::white));

    QImage plain = canvas();
    {
        QPainter p(&plain);
        G_segment(G_point(10, 50), G_point(90, 50)).draw(p, *style, false, settings);
    }
    // Unselected, the same segment has no contrast rows beside it.
    EXPECT_EQ(plain.pixelColor(50, 50), QColor(Qt::black));
    EXPECT_EQ(plain.pixelColor(50, 49), QColor(Qt::white));
}

TEST_F(Drawing, CyclingModeColoursTheStrokeItself)
{
    settings.selectDisplay = G_paintSettings::BlinkingSelect;
    QImage image = canvas();
    {
        QPainter p(&image);
        G_segment(G_point(10, 50), G_point(90, 50)).draw(p, *style, true, settings);
    }
    // In BlinkingSelect the stroke itself takes a fully saturated, full-value colour, and no
    // contrast rows are drawn beside it.
    const QColor c = image.pixelColor(50, 50);
    EXPECT_EQ(c.hsvSaturation(), 255);
    EXPECT_EQ(c.value(), 255);
    EXPECT_EQ(image.pixelColor(50, 49), QColor(Qt::white));
}

TEST_F(Drawing, ContrastColourIsFarthestFromBackgroundAndObject)
{
    // The first argument is the object's colour, the second the background's; the result differs
    // from both.
    EXPECT_EQ(G_contrastColor(Qt::black, Qt::white), QColor(Qt::red));
    EXPECT_EQ(G_contrastColor(Qt::red, Qt::black), QColor(Qt::white));
    EXPECT_EQ(G_contrastColor(Qt::white, Qt::red), QColor(Qt::black));
}

TEST_F(Drawing, HighlightStandsOutFromTheBackgroundItIsGiven)
{
    // Red on a black background: white is farther from both than black or red.
    settings.background = Qt::black;
    QImage image = canvas();
    // The image and settings.background are both black, so the highlight is picked against black.
    image.fill(Qt::black);
    QPen pen(Qt::red);
    pen.setWidth(0);
    // Point style 3 gives radius 4, so with the 2 added for selection the outline is at x 56 for a
    // point at x 50.
    G_drawstyle* red = G_drawstyle::match(3, &style->font, &pen, &style->brush);
    {
        QPainter p(&image);
        G_segment(G_point(10, 50), G_point(90, 50)).draw(p, *red, true, settings);
        G_point(50, 20).draw(p, *red, true, settings);
    }
    red->release();
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 49), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(56, 20), QColor(Qt::white));
}

TEST_F(Drawing, FarSegmentEndsArePulledInTo5000)
{
    RecordingDevice device;
    {
        QPainter p(&device);
        G_segment(G_point(-8000, 100), G_point(8000, 100)).draw(p, *style, false, settings);
        G_segment(G_point(10, 10), G_point(20, 30)).draw(p, *style, false, settings);
    }
    // Exactly one call per segment is recorded.
    ASSERT_EQ(device.calls().size(), 2u);
    EXPECT_EQ(device.calls()[0].points, QPolygonF() << QPointF(-5000, 100) << QPointF(5000, 100));
    EXPECT_EQ(device.calls()[1].points, QPolygonF() << QPointF(10, 10) << QPointF(20, 30));
}

TEST_F(Drawing, RaysAndLinesAreCutTo5000)
{
    RecordingDevice device; // window 1600 x 1200, centre (800, 600)
    {
        QPainter p(&device);
        G_ray(G_point(100, 200), G_point(1, 0)).draw(p, *style, false, settings);
        G_line(G_point(0, 600), G_point(1, 0)).draw(p, *style, false, settings);
        // More than 5000 from the window's centre: nothing.
        G_line(G_point(0, 7000), G_point(1, 0)).draw(p, *style, false, settings);
    }
    ASSERT_EQ(device.calls().size(), 2u);
    // The ray runs 5000 from its start, from x 100 to 5100. The line through (0, 600) starts at
    // (800, 600), the point nearest the centre, reaches to -4200 and 5800, and the second end is
    // pulled to 5000. The line at y 7000 is 6400 from the centre and records nothing.
    EXPECT_EQ(device.calls()[0].points, QPolygonF() << QPointF(100, 200) << QPointF(5100, 200));
    // The line runs 5000 each way from the point nearest the window's centre,
    // then the far end is pulled in like a segment's.
    EXPECT_EQ(device.calls()[1].points, QPolygonF() << QPointF(-4200, 600) << QPointF(5000, 600));
}

TEST_F(Drawing, LargeCirclesAndArcsBecomeChains)
{
    RecordingDevice device;
    {
        QPainter p(&device);
        G_circle(G_point(800, 3500), 3000).draw(p, *style, false, settings);
        G_circle(G_point(800, 3000), 2500).draw(p, *style, false, settings);
        G_arc(arcAbout({800, 3600}, 3000, 270, 20)).draw(p, *style, false, settings);
    }
    ASSERT_EQ(device.calls().size(), 3u);
    EXPECT_EQ(device.calls()[0].what, QStringLiteral("polyline"));
    // The circle of radius 3000 about (800, 3500) is logged as a closed polyline whose first and
    // last points match.
    EXPECT_EQ(device.calls()[0].points.size(), 601); // 600 chords
    EXPECT_EQ(device.calls()[0].points.first(), device.calls()[0].points.last());
    EXPECT_EQ(device.calls()[1].what, QStringLiteral("ellipse"));
    // The circle of radius 2500 stays a single ellipse; its rectangle is the centre minus the
    // radius, (800 - 2500, 3000 - 2500), with side 5000.
    EXPECT_EQ(device.calls()[1].rect, QRectF(-1700, 500, 5000, 5000));
    // Step max(0.001, 2 / L) with L = 2 r a: 2/L below 0.001, so 1001 points.
    const G_arc big = arcAbout({800, 3600}, 3000, 270, 20);
    ASSERT_EQ(device.calls()[2].what, QStringLiteral("polyline"));
    EXPECT_EQ(device.calls()[2].points.size(), 1001);
    // The chain starts at the arc's rounded point at parameter 0.
    EXPECT_EQ(device.calls()[2].points.first(), QPointF(G_rndPoint(big.getPointOnCurve(0))));
}

TEST_F(Drawing, ArcStartsAndEndsAtItsEnds)
{
    RecordingDevice device;
    const G_arc a = arcAbout({300, 300}, 100, 30, 50);
    {
        QPainter p(&device);
        a.draw(p, *style, false, settings);
    }
    ASSERT_EQ(device.calls().size(), 1u);
    const QPolygonF& path = device.calls()[0].points;
    ASSERT_GE(path.size(), 2);
    const G_point first(path.first().x(), path.first().y()), last(path.last().x(), path.last().y());
    const G_point e0 = a.getPointOnCurve(0), e1 = a.getPointOnCurve(1);
    // The toolkit's arc runs one way or the other; both ends must match.
    const bool forward = (first - e0).length() < 1.5 && (last - e1).length() < 1.5;
    const bool backward = (first - e1).length() < 1.5 && (last - e0).length() < 1.5;
    EXPECT_TRUE(forward || backward) << first << " " << last << " vs " << e0 << " " << e1;
}

TEST_F(Drawing, FilledShapesAndTheirHatchHighlight)
{
    RecordingDevice device;
    {
        QPainter p(&device);
        G_circleInterior(G_circle({100, 100}, 20)).draw(p, *style, true, settings);
        G_circleInterior(G_circle({100, 100}, 2600)).draw(p, *style, false, settings);
        G_polygon({G_point(10.4, 10.6), G_point(50, 10), G_point(30, 40)}).draw(p, *style, false, settings);
    }
    // The three calls are the small disc, its hatch and the polygon; the disc of radius 2600 adds
    // none.
    ASSERT_EQ(device.calls().size(), 3u);
    EXPECT_EQ(device.calls()[0].brush, style->brush);
    EXPECT_EQ(device.calls()[0].pen.style(), Qt::NoPen);
    EXPECT_EQ(device.calls()[1].brush, QBrush(Qt::red, Qt::BDiagPattern));
    // The hatch covers the same rectangle as the fill, in red diagonal lines.
    EXPECT_EQ(device.calls()[1].rect, device.calls()[0].rect);
    EXPECT_EQ(device.calls()[2].what, QStringLiteral("polygon"));
    // (10.4, 10.6) is rounded to (10, 11) before the polygon is drawn.
    EXPECT_EQ(device.calls()[2].points.first(), QPointF(10, 11));
}

TEST_F(Drawing, NothingIsDrawnOutsideThePaintersWindow)
{
    // A 100 by 100 raster device, so all three shapes lie fully outside its window.
    RecordingDevice device(QInternal::CustomRaster, 100, 100);
    {
        QPainter p(&device);
        G_segment(G_point(200, 10), G_point(300, 10)).draw(p, *style, false, settings);
        G_circle(G_point(-100, -100), 30).draw(p, *style, false, settings);
        G_polygon({G_point(200, 200), G_point(300, 200), G_point(250, 300)}).draw(p, *style, false, settings);
    }
    EXPECT_TRUE(device.calls().empty());
}

TEST_F(Drawing, PrintersGetEighthsAndNoHighlight)
{
    RecordingDevice printer(QInternal::Printer);
    {
        QPainter p(&printer);
        G_segment(G_point(10.25, 20.5), G_point(30, 40)).draw(p, *style, true, settings);
        EXPECT_EQ(p.transform(), QTransform()); // scaled back afterwards
    }
    ASSERT_EQ(printer.calls().size(), 1u);
    const PaintCall& c = printer.calls()[0];
    // On a printer coordinates are multiplied by 8 and rounded: 10.25 becomes 82, 20.5 becomes
    // 164, 30 becomes 240 and 40 becomes 320, drawn under a 1/8 scale.
    EXPECT_EQ(c.points, QPolygonF() << QPointF(82, 164) << QPointF(240, 320));
    EXPECT_EQ(c.pen.width(), 2);
    // The segment was selected, yet the printer gets the plain black stroke and a single call.
    EXPECT_EQ(c.pen.color(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(c.transform.m11(), 1.0 / 8);

    // A window on a screen device scales too, with the screen's pen width.
    RecordingDevice screen;
    {
        QPainter p(&screen);
        p.setWindow(0, 0, 800, 600);
        G_segment(G_point(1, 2), G_point(3, 4)).draw(p, *style, true, settings);
        G_point(5, 5).draw(p, *style, true, settings);
    }
    ASSERT_EQ(screen.calls().size(), 2u);
    // With the window set to 800 by 600 the same eightfold scaling applies: (1, 2) becomes (8,
    // 16), and the pen is 4 wide.
    EXPECT_EQ(screen.calls()[0].points, QPolygonF() << QPointF(8, 16) << QPointF(24, 32));
    EXPECT_EQ(screen.calls()[0].pen.width(), 4);
    // Points keep their highlight: radius 4 + 2, scaled by 8.
    EXPECT_EQ(screen.calls()[1].rect, QRectF(40 - 48, 40 - 48, 96, 96));
    EXPECT_EQ(screen.calls()[1].pen.color(), QColor(Qt::red));
}

TEST_F(Drawing, PicturesAreExternalDevices)
{
    QPicture picture;
    QPainter p(&picture);
    // A painter on a QPicture counts as both external and scaled, while one on a QImage is not
    // scaled.
    EXPECT_TRUE(G_externalDevice(p));
    EXPECT_TRUE(G_scaledDevice(p));
    QImage image = canvas();
    QPainter q(&image);
    EXPECT_FALSE(G_scaledDevice(q));
}

} // namespace
