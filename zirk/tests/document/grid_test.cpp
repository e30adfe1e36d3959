// The rules of the axes and the grid without a view: the step for a zoom,
// the lines in a range, the numbers on the axes, snapping to a crossing,
// and what the painting puts where.
#include "document/zirkgrid.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct StepCase
{
    double zoom;
    int mantissa;
    int exponent;
};

class GridStep : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(GridStep, IsTheSmallestOneTwoFiveStepAtLeastTwentyPixelsWide)
{
    const StepCase c = GetParam();
    const ZirkGridStep s = ZirkGrid::step(c.zoom);
    EXPECT_EQ(s.mantissa, c.mantissa) << c.zoom;
    EXPECT_EQ(s.exponent, c.exponent) << c.zoom;
}

INSTANTIATE_TEST_SUITE_P(Zooms, GridStep,
                         ::testing::Values(StepCase{1, 2, 1},    // 20 units, 20 px
                                           StepCase{0.2, 1, 2},  // 100 units, 20 px on the edge
                                           StepCase{0.19, 2, 2}, // 100 would be 19 px
                                           StepCase{9, 5, 0},    // 2 would be 18 px
                                           StepCase{10, 2, 0},   // 2 units, 20 px
                                           StepCase{39.9, 1, 0}, // 0.5 would be 19.95 px
                                           StepCase{40, 5, -1},  // 0.5 units, 20 px
                                           StepCase{1e-3, 2, 4}, // the smallest zoom
                                           StepCase{1e4, 2, -3}, // the largest zoom
                                           StepCase{0, 2, 1},    // no zoom counts as 1
                                           StepCase{-3, 2, 1}, StepCase{std::nan(""), 2, 1}));

TEST(GridStep, LinesStayTwentyToEightyPixelsApartAtEveryZoom)
{
    for (double zoom = 1e-3; zoom <= 1e4; zoom *= 1.0173) {
        const ZirkGridStep s = ZirkGrid::step(zoom);
        const double pixels = s.size() * zoom;
        ASSERT_GE(pixels, 20 * (1 - 1e-9)) << zoom;
        ASSERT_LE(pixels, 80) << zoom;
        ASSERT_TRUE(s.mantissa == 1 || s.mantissa == 2 || s.mantissa == 5) << zoom;
    }
}

TEST(GridStep, NumbersStandAtLeastFiftyPixelsApartOnWholeLines)
{
    for (double zoom = 1e-3; zoom <= 1e4; zoom *= 1.0173) {
        const ZirkGridStep s = ZirkGrid::step(zoom);
        const int every = ZirkGrid::labelEvery(s, zoom);
        const double pixels = s.size() * zoom;
        ASSERT_GE(every * pixels, 50 * (1 - 1e-9)) << zoom;
        // The next smaller count in the 1-2-5 row would crowd them.
        const int smaller = every % 5 == 0 ? every / 5 * 2 : every / 2;
        if (smaller >= 1) {
            ASSERT_LT(smaller * pixels, 50) << zoom;
        }
    }
}

TEST(GridStep, MultiplesAreTheDecimalValues)
{
    const ZirkGridStep tenth{1, -1};
    EXPECT_EQ(tenth.at(3), 0.3);
    EXPECT_EQ(tenth.at(-7), -0.7);
    const ZirkGridStep twoThousandths{2, -3};
    EXPECT_EQ(twoThousandths.at(35), 0.07);
    EXPECT_EQ(ZirkGridStep({5, 2}).at(-3), -1500);
}

struct LinesCase
{
    ZirkGridStep step;
    double low, high;
    QList<qint64> expected;
};

class GridLines : public ::testing::TestWithParam<LinesCase>
{
};

TEST_P(GridLines, AreTheMultiplesWithinTheRange)
{
    const LinesCase c = GetParam();
    EXPECT_EQ(ZirkGrid::lines(c.step, c.low, c.high), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, GridLines,
    ::testing::Values(LinesCase{{2, 1}, -30, 45, {-1, 0, 1, 2}},
                      LinesCase{{2, 1}, 20, 40, {1, 2}},          // ends on lines count
                      LinesCase{{1, -1}, 0.3, 0.6, {3, 4, 5, 6}}, // decimal ends, inexact in binary
                      LinesCase{{5, 0}, 1, 4, {}},                // between two lines
                      LinesCase{{1, 0}, 5, -5, {}},               // an empty range
                      LinesCase{{1, 0}, -1e9, 1e9, {}},           // more lines than anyone draws
                      LinesCase{{1, 0}, 0, std::numeric_limits<double>::infinity(), {}}));

struct TextCase
{
    ZirkGridStep step;
    qint64 index;
    const char* x;
    const char* y;
};

class AxisText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(AxisText, ShowsTheValueWithYUpward)
{
    const TextCase c = GetParam();
    EXPECT_EQ(ZirkGrid::xText(c.step, c.index), QString::fromLatin1(c.x));
    EXPECT_EQ(ZirkGrid::yText(c.step, c.index), QString::fromLatin1(c.y));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, AxisText,
    ::testing::Values(TextCase{{2, 1}, 3, "60", "-60"},    // below the origin on screen
                      TextCase{{2, 1}, -2, "-40", "40"},   // above it
                      TextCase{{1, -1}, 3, "0.3", "-0.3"}, //
                      TextCase{{5, -3}, 1, "0.005", "-0.005"},
                      TextCase{{2, -1}, 5, "1.0", "-1.0"}, // one decimal for a step of 0.2
                      TextCase{{1, 0}, 0, "0", "0"},       // never "-0"
                      TextCase{{1, -2}, 0, "0", "0"}, TextCase{{2, 4}, 7, "140000", "-140000"}));

struct SnapCase
{
    G_point point;
    ZirkGridStep step;
    G_point expected;
};

class GridSnap : public ::testing::TestWithParam<SnapCase>
{
};

TEST_P(GridSnap, GoesToTheNearestCrossing)
{
    const SnapCase c = GetParam();
    const G_point got = ZirkGrid::snap(c.point, c.step);
    if (std::isnan(c.expected.x)) {
        EXPECT_TRUE(std::isnan(got.x));
        return;
    }
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Points, GridSnap,
    ::testing::Values(SnapCase{{0.26, -0.74}, {1, -1}, {0.3, -0.7}}, // exactly the decimals
                      SnapCase{{14, 9.9}, {2, 1}, {20, 0}}, SnapCase{{-14, -31}, {2, 1}, {-20, -40}},
                      SnapCase{{40, 60}, {2, 1}, {40, 60}}, // already on one
                      SnapCase{{1e300, 5}, {1, -3}, {1e300, 5}},
                      SnapCase{{std::nan(""), 5}, {1, 0}, {std::nan(""), 5}}));

// The painting: a 200 x 200 picture at zoom 2 with the origin at (60, 140),
// so that the step is 10 units, 20 pixels.
struct Painted
{
    QImage image{200, 200, QImage::Format_RGB32};
    const ZirkTransform t{30, 70, 2};

    explicit Painted(const ZirkGridShown& shown)
    {
        image.fill(Qt::white);
        QPainter p(&image);
        zirkPaintGrid(p, t, QRectF(image.rect()), shown);
    }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
};

bool isWhite(const QColor& c)
{
    return c == QColor(Qt::white);
}

TEST(GridPainting, NothingWhenNothingIsShown)
{
    const Painted p(ZirkGridShown{});
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_TRUE(isWhite(p.at(x, y))) << x << "," << y;
}

TEST(GridPainting, GridLinesAreLightAndOnTheSteps)
{
    const Painted p(ZirkGridShown{false, true});
    // Columns at x = 0, 20, ..., rows likewise; between them nothing.
    for (int x : {0, 20, 60, 180}) {
        const QColor c = p.at(x, 51);
        EXPECT_FALSE(isWhite(c)) << x;
        EXPECT_GT(c.lightness(), 180) << x;
    }
    for (int x : {10, 31, 59, 61}) {
        EXPECT_TRUE(isWhite(p.at(x, 51))) << x;
        EXPECT_TRUE(isWhite(p.at(51, x))) << x;
    }
    EXPECT_FALSE(isWhite(p.at(51, 140)));
}

TEST(GridPainting, AxesGoThroughTheOriginWithTicksAndNumbers)
{
    const Painted p(ZirkGridShown{true, false});
    // The x axis along y = 140 and the y axis along x = 60, darker than grid.
    EXPECT_LT(p.at(5, 140).lightness(), 150);
    EXPECT_LT(p.at(60, 5).lightness(), 150);
    // A tick crosses the x axis at the line 20 pixels right of the origin,
    // none halfway.
    EXPECT_FALSE(isWhite(p.at(80, 142)));
    EXPECT_TRUE(isWhite(p.at(70, 142)));
    // Numbers every fifth line (100 pixels) at zoom 2: "50" under x = 160,
    // and "-50" to the left of the y axis at y = 240 (off the picture), "50"
    // at y = 40.
    auto inked = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += p.at(x, y).lightness() < 200;
        return n;
    };
    EXPECT_GT(inked(QRect(150, 146, 21, 12)), 5); // "50" below the x axis
    EXPECT_EQ(inked(QRect(95, 146, 30, 12)), 0);  // no number at x = 20
    EXPECT_GT(inked(QRect(30, 34, 26, 12)), 5);   // "50" left of the y axis, y upward
    EXPECT_EQ(inked(QRect(30, 114, 26, 12)), 0);  // nothing at y = 10 up
}

} // namespace
