// The direct painter must put exactly the pixels the toolkit puts: each case
// is drawn both ways on the same background and compared pixel for pixel
// within the rows kept; outside them the image must be left alone.
#include "geometry/directpaint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <random>

namespace {

// The first pixel within kept where the two images differ, as text; empty
// when none does.
std::string firstDifference(const QImage& expected, const QImage& actual, const QRect& kept)
{
    // Rows are scanned top to bottom and each row left to right, so the pixel reported is the
    // topmost, then leftmost, mismatch; the actual value comes first, in hexadecimal right-aligned
    // in eight characters.
    for (int y = kept.top(); y <= kept.bottom(); ++y) {
        for (int x = kept.left(); x <= kept.right(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16)
                    .toStdString();
        }
    }
    // The tests compare this result with "", so a passing case prints nothing and a failing one
    // carries the offending pixel in its message.
    return {};
}

// Whether every pixel outside kept still has the background's value.
bool untouchedOutside(const QImage& image, const QRect& kept, QRgb background)
{
    // The whole image is walked but pixels inside kept are skipped; the comparison is exact, so
    // even a faint antialiased touch just outside the band fails.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!kept.contains(x, y) && image.pixel(x, y) != background)
                return false;
        }
    }
    return true;
}

// One hairline case: the image size, the two ends in logical coordinates (which may lie far
// outside the image), the painter's shift, the cap style and the band of rows to compare.
struct LineCase
{
    const char* name;
    QSize size;
    QPoint a, b;
    QPointF shift; // the painter's translation
    Qt::PenCapStyle cap;
    QRect kept; // null: the whole image
};

// A fixture with no state of its own, present only so the case table can be passed in as a
// parameter.
class Hairlines : public testing::TestWithParam<LineCase>
{
};

TEST_P(Hairlines, PutTheToolkitsPixels)
{
    const LineCase& c = GetParam();
    // Both images start from this colour, and untouchedOutside later checks the actual image
    // against it.
    const QRgb background = qRgb(30, 200, 120);
    QImage expected(c.size, QImage::Format_RGB32);
    expected.fill(background);
    // A copy, so expected and actual begin pixel for pixel the same.
    QImage actual = expected.copy();
    // A default-constructed QRect is null, so most cases compare the whole image; BandOfRows keeps
    // {0, 30, 80, 17}, rows 30 to 46.
    const QRect kept = c.kept.isNull() ? actual.rect() : c.kept;
    // Width 0 makes a cosmetic hairline, with an opaque colour.
    QPen pen(QColor(200, 20, 90), 0);
    pen.setCapStyle(c.cap);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(c.shift);
        p.setPen(pen);
        p.drawLine(c.a, c.b);
    }
    {
        QPainter p(&actual);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(c.shift);
        p.setPen(pen);
        // strokeLine must report true here, that it drew the line; DeclinesWhatItDoesNotDraw shows
        // that false means nothing was drawn.
        G_directPainter direct(p, actual, kept);
        ASSERT_TRUE(direct.strokeLine(c.a, c.b));
    }
    // Both checks run for every case, so a line that misses the band must leave the actual image
    // wholly untouched.
    EXPECT_EQ(firstDifference(expected, actual, kept), "");
    EXPECT_TRUE(untouchedOutside(actual, kept, background));
}

// The table covers both caps, steep and shallow slopes drawn in both directions, a one-pixel line,
// ends thousands of pixels off the image, a line that misses the image, a fractional shift and
// three bands; BandItMisses runs through rows 0 to 10 while only rows 50 to 69 are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hairlines,
    testing::Values(
        LineCase{"Horizontal", {40, 20}, {5, 5}, {30, 5}, {}, Qt::SquareCap, {}},
        LineCase{"HorizontalFlat", {40, 20}, {5, 5}, {30, 5}, {}, Qt::FlatCap, {}},
        LineCase{"Vertical", {20, 40}, {5, 3}, {5, 33}, {}, Qt::SquareCap, {}},
        LineCase{"Diagonal", {40, 40}, {2, 2}, {37, 37}, {}, Qt::SquareCap, {}},
        LineCase{"ShallowBackwards", {60, 30}, {55, 20}, {3, 4}, {}, Qt::SquareCap, {}},
        LineCase{"SteepBackwards", {30, 60}, {20, 55}, {4, 3}, {}, Qt::FlatCap, {}},
        LineCase{"OnePixelLong", {10, 10}, {4, 4}, {5, 4}, {}, Qt::SquareCap, {}},
        LineCase{"HalfOutside", {50, 50}, {-30, 10}, {40, 45}, {}, Qt::SquareCap, {}},
        LineCase{"FarBothWays", {80, 60}, {-5000, -3000}, {5000, 3100}, {}, Qt::SquareCap, {}},
        LineCase{"FarSteep", {80, 60}, {20, -5000}, {60, 5000}, {}, Qt::SquareCap, {}},
        LineCase{"Missing", {80, 60}, {-50, -40}, {-10, -45}, {}, Qt::SquareCap, {}},
        LineCase{"ShiftedByFractions", {60, 60}, {3, 7}, {50, 41}, {0.375, -1.625}, Qt::SquareCap, {}},
        LineCase{"BandOfRows", {80, 90}, {-900, 5}, {950, 80}, {}, Qt::SquareCap, {0, 30, 80, 17}},
        LineCase{"SteepThroughBand", {80, 90}, {10, -900}, {60, 950}, {}, Qt::SquareCap, {0, 40, 80, 9}},
        LineCase{"BandItMisses", {80, 90}, {0, 0}, {79, 10}, {}, Qt::SquareCap, {0, 50, 80, 20}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Many lines of every length and direction, some far off the image, in
// bands and with shifts, each compared with the toolkit's.
TEST(HairlineSweep, PutsTheToolkitsPixelsForAnyLine)
{
    // A fixed seed makes every trial repeatable; the failure message names the trial and its ends.
    std::mt19937 random(20261215);
    auto uniform = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int trial = 0; trial < 1500; ++trial) {
        const QSize size(uniform(10, 160), uniform(10, 160));
        // Trials cycle through three reaches, so one in three can place ends thousands of pixels
        // away and the rest stay near or on the image.
        const int reach = trial % 3 == 0 ? 6000 : trial % 3 == 1 ? 300 : 30;
        const QPoint a(uniform(-reach, reach), uniform(-reach, reach));
        QPoint b(uniform(-reach, reach), uniform(-reach, reach));
        // Equal ends are nudged one pixel apart, so the sweep never draws a zero-length line.
        if (a == b)
            b += QPoint(1, 0);
        // Every fourth trial shifts by a multiple of 1/8 between -2 and 2 in each direction.
        const QPointF shift =
            trial % 4 == 0 ? QPointF(uniform(-16, 16) / 8.0, uniform(-16, 16) / 8.0) : QPointF();
        // The band height is drawn from 1 to height - top, so the band always has at least one row
        // and ends inside the image; with height 10 and top 7 it keeps at most rows 7 to 9.
        const int top = uniform(0, size.height() - 1);
        const QRect kept = trial % 2 ? QRect(QPoint(0, 0), size)
                                     : QRect(0, top, size.width(), uniform(1, size.height() - top));
        // Every fifth trial paints into a premultiplied ARGB image instead of RGB32.
        QImage expected(size, trial % 5 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        expected.fill(qRgb(uniform(0, 255), uniform(0, 255), uniform(0, 255)));
        QImage actual = expected.copy();
        QPen pen(QColor(uniform(0, 255), uniform(0, 255), uniform(0, 255)), 0);
        // Every seventh trial uses a flat cap, the rest a square cap.
        pen.setCapStyle(trial % 7 ? Qt::SquareCap : Qt::FlatCap);
        // Both images go through the same painter setup so their states match, and only the final
        // drawing call differs.
        for (QImage* image : {&expected, &actual}) {
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(shift);
            p.setPen(pen);
            if (image == &expected) {
                p.drawLine(a, b);
            } else {
                G_directPainter direct(p, actual, kept);
                ASSERT_TRUE(direct.strokeLine(a, b));
            }
        }
        // ASSERT stops at the first failing trial, so one bad line does not flood the output.
        ASSERT_EQ(firstDifference(expected, actual, kept), "")
            << "trial " << trial << ": (" << a.x() << ", " << a.y() << ") to (" << b.x() << ", " << b.y()
            << ")";
    }
}

// ---------------------------------------------------------------- pattern fills

using Shape = std::function<void(QPainter&)>;

// One shape for the pattern fills: a name, the callable that draws it, and the rectangle that
// encloses it, which is handed to fillPattern.
struct FillCase
{
    const char* name;
    Shape draw;
    QRect extents;
};

const std::vector<FillCase>& fillCases()
{
    // Built once on first use; the triangle's extents run from x 3 to 95 and y 4 to 90, giving
    // width 93 and height 87.
    static const std::vector<FillCase> cases = {
        {"Disc", [](QPainter& p) { p.drawEllipse(QRect(10, 12, 70, 70)); }, QRect(10, 12, 70, 70)},
        {"DiscPastTheEdge", [](QPainter& p) { p.drawEllipse(QRect(-40, 50, 150, 150)); },
         QRect(-40, 50, 150, 150)},
        {"Pie", [](QPainter& p) { p.drawPie(QRect(5, 5, 90, 90), 30 * 16, 250 * 16); }, QRect(5, 5, 90, 90)},
        {"Chord", [](QPainter& p) { p.drawChord(QRect(0, 20, 100, 60), -40 * 16, 200 * 16); },
         QRect(0, 20, 100, 60)},
        {"Triangle",
         [](QPainter& p) {
             p.drawPolygon(QPolygon({{3, 90}, {95, 60}, {40, 4}}));
         },
         QRect(3, 4, 93, 87)},
        {"SelfCrossing",
         [](QPainter& p) {
             // The edges of this four-point polygon cross at the middle, at (49.5, 49.5).
             p.drawPolygon(QPolygon({{0, 0}, {99, 99}, {99, 0}, {0, 99}}));
         },
         QRect(0, 0, 100, 100)},
    };
    return cases;
}

// One brush state: the pattern style, the painter's translation, the brush origin and the image
// format.
struct FillState
{
    Qt::BrushStyle style;
    QPointF shift;
    QPoint origin;
    QImage::Format format;
};

class PatternFills : public testing::TestWithParam<FillState>
{
};

// Every shape of the table, one after the other on the same image (a mask
// left dirty by one would show in the next), each in a band of rows and whole.
TEST_P(PatternFills, PutTheToolkitsPixels)
{
    const FillState& s = GetParam();
    const QRgb background = qRgb(250, 240, 200);
    // The second band keeps rows 37 to 61, so the shapes must be cut at both the top and the
    // bottom of the band.
    for (const QRect& kept : {QRect(0, 0, 100, 100), QRect(0, 37, 100, 25)}) {
        QImage expected(100, 100, s.format);
        expected.fill(background);
        QImage actual = expected.copy();
        // The brush colour is opaque, and each state supplies only the pattern.
        const QBrush brush(QColor(20, 60, 200), s.style);
        for (QImage* image : {&expected, &actual}) {
            QPainter p(image);
            p.translate(s.shift);
            p.setBrushOrigin(s.origin);
            // With no pen, only the brush pattern reaches the image.
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            if (image == &expected) {
                for (const FillCase& c : fillCases())
                    c.draw(p);
            } else {
                // The same callable draws the shape for the toolkit, while fillPattern also gets
                // its extents; every one of the six shapes must be accepted.
                G_directPainter direct(p, actual, kept);
                for (const FillCase& c : fillCases())
                    ASSERT_TRUE(direct.fillPattern(c.extents, c.draw)) << c.name;
            }
        }
        EXPECT_EQ(firstDifference(expected, actual, kept), "")
            << "rows " << kept.top() << " to " << kept.bottom();
        EXPECT_TRUE(untouchedOutside(actual, kept, background));
    }
}

// The states mix the patterns with whole and fractional shifts, brush origins away from zero, and
// both image formats.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternFills,
    testing::Values(FillState{Qt::Dense1Pattern, {}, {}, QImage::Format_RGB32},
                    FillState{Qt::Dense4Pattern, {}, {}, QImage::Format_RGB32},
                    FillState{Qt::Dense4Pattern, {0.5, 1.25}, {}, QImage::Format_RGB32},
                    FillState{Qt::Dense5Pattern, {}, {3, 1}, QImage::Format_ARGB32_Premultiplied},
                    FillState{Qt::Dense7Pattern, {-2.75, 0}, {5, 6}, QImage::Format_RGB32},
                    FillState{Qt::HorPattern, {}, {}, QImage::Format_RGB32},
                    FillState{Qt::VerPattern, {1, 3}, {}, QImage::Format_ARGB32_Premultiplied},
                    FillState{Qt::CrossPattern, {}, {2, 2}, QImage::Format_RGB32},
                    FillState{Qt::BDiagPattern, {}, {}, QImage::Format_RGB32},
                    FillState{Qt::FDiagPattern, {0.125, 0.875}, {}, QImage::Format_RGB32},
                    FillState{Qt::DiagCrossPattern, {}, {7, 0}, QImage::Format_ARGB32_Premultiplied}));

// ---------------------------------------------------------------- declines

// States whose pixels the direct painter does not promise: it must leave
// them to the toolkit and draw nothing itself.
TEST(DirectPainter, DeclinesWhatItDoesNotDraw)
{
    // One state to refuse: setUp applies a single change after the base setup in the loop, and
    // line picks strokeLine over fillPattern.
    struct Case
    {
        const char* name;
        std::function<void(QPainter&)> setUp;
        bool line; // else a pattern fill
    };
    const std::vector<Case> cases = {
        {"WidePen", [](QPainter& p) { p.setPen(QPen(Qt::black, 2)); }, true},
        {"DashedPen", [](QPainter& p) { p.setPen(QPen(Qt::black, 0, Qt::DashLine)); }, true},
        {"SeeThroughPen", [](QPainter& p) { p.setPen(QPen(QColor(0, 0, 0, 100), 0)); }, true},
        {"Unsmoothed", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, false); }, true},
        {"Clipped", [](QPainter& p) { p.setClipRect(0, 0, 10, 10); }, true},
        {"Scaled", [](QPainter& p) { p.scale(2, 2); }, true},
        {"Faded", [](QPainter& p) { p.setOpacity(0.5); }, true},
        {"Xor", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Xor); }, true},
        {"SolidBrush", [](QPainter& p) { p.setBrush(Qt::black); }, false},
        {"SeeThroughPattern",
         [](QPainter& p) { p.setBrush(QBrush(QColor(0, 0, 0, 100), Qt::Dense4Pattern)); }, false},
        {"SmoothedFill", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }, false},
        {"OpaqueBackground", [](QPainter& p) { p.setBackgroundMode(Qt::OpaqueMode); }, false},
        {"RotatedFill", [](QPainter& p) { p.rotate(10); }, false},
    };
    for (const Case& c : cases) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QImage before = image.copy();
        QPainter p(&image);
        // Line cases start antialiased with a black hairline pen, fill cases unsmoothed with no
        // pen and a black Dense4Pattern brush; Unsmoothed and SmoothedFill flip exactly that hint.
        p.setRenderHint(QPainter::Antialiasing, c.line);
        p.setPen(c.line ? QPen(Qt::black, 0) : QPen(Qt::NoPen));
        p.setBrush(QBrush(Qt::black, Qt::Dense4Pattern));
        c.setUp(p);
        // The whole image is kept, so any pixel drawn would show in the comparison with before.
        G_directPainter direct(p, image, image.rect());
        const bool drawn = c.line ? direct.strokeLine(QPoint(2, 3), QPoint(30, 35))
                                  : direct.fillPattern(QRect(0, 0, 40, 40), [](QPainter& q) {
                                        q.drawEllipse(QRect(2, 2, 30, 30));
                                    });
        // The painter is ended before the comparison, so the image holds every pixel that was
        // painted.
        p.end();
        EXPECT_FALSE(drawn) << c.name;
        // Only the direct painter is asked to draw, so an unchanged image shows that declining put
        // no pixel at all.
        EXPECT_EQ(image, before) << c.name;
    }
}

// A painter on another device than the image given is not served.
TEST(DirectPainter, ServesOnlyItsOwnImage)
{
    QImage image(20, 20, QImage::Format_RGB32), other(20, 20, QImage::Format_RGB32);
    QPainter p(&other);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 0));
    // The painter works on other, while the direct painter is given image.
    G_directPainter direct(p, image, image.rect());
    // The painter is still registered as served by this direct painter; only the drawing call
    // refuses.
    EXPECT_EQ(G_directPainter::serving(p), &direct);
    EXPECT_FALSE(direct.strokeLine(QPoint(0, 0), QPoint(10, 10)));
}

} // namespace
