// What a tick of the overlay display puts on the overlay, and how ticks end.

#include "tests/plugin_fixture.h"

#include <array>
#include <cmath>
#include <cstring>

namespace overlay_test {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGrey = 0xA0A0A0;

int channel(uint32_t c, int shift)
{
    return int((c >> shift) & 0xFF);
}

// The bitmap a tick shows, from the pen model (a pen of width 2 covers the
// pixel before its line and the pixel on it): the outer black line survives
// only on the right and bottom edges, the grey one covers two pixels inside.
uint32_t expectedPixel(const ovl::sim::Image& desktop, int32_t x, int32_t y, int32_t w, int32_t h, int32_t captureLeft,
                       int32_t captureTop, int32_t zoom)
{
    if (x == w - 1 || y == h - 1)
        return kBlack;
    if (x <= 1 || y <= 1 || x >= w - 3 || y >= h - 3)
        return kGrey;
    return desktop.at(captureLeft + x / zoom, captureTop + y / zoom);
}

uint32_t surfacePixel(const ovl::sim::SurfaceView& s, int32_t x, int32_t y)
{
    const uint32_t bytes = s.pixelFormat.bitCount / 8;
    uint32_t v = 0;
    std::memcpy(&v, s.bytes + size_t(y) * size_t(s.pitch) + size_t(x) * bytes, bytes);
    return ovl::sim::decodeRgbPixel(s.pixelFormat, v);
}

class TickTest : public PluginTest
{
};

TEST_F(TickTest, RgbSurfacesShowTheCapturedCentreStretchedAndFramed)
{
    // Entry 0 is the case where the format number alone would pick a YUV drawing mode.
    struct Case {
        int32_t format;
        int tolerance[3];  // red, green, blue: what the surface's bits can hold
    };
    const Case cases[] = {{0, {0, 0, 0}}, {1, {8, 8, 8}}, {2, {8, 4, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        start("overlay_display", card(allFormats()));
        Args a;  // 40 x 30 at (100, 50), zoom 2: capture 20 x 15 from (100 + 5, 50 + 3)
        a.format = c.format;
        ASSERT_EQ(initialize(a), 0);
        ASSERT_EQ(display->runTimers(1), 1);
        ASSERT_TRUE(display->messageBoxes().empty());

        const auto overlay = display->overlay();
        ASSERT_TRUE(overlay.shown);
        EXPECT_EQ(overlay.source.left, 0);
        EXPECT_EQ(overlay.source.top, 0);
        EXPECT_EQ(overlay.source.right, 40);
        EXPECT_EQ(overlay.source.bottom, 30);
        EXPECT_EQ(overlay.dest.left, 100);
        EXPECT_EQ(overlay.dest.top, 50);
        EXPECT_EQ(overlay.dest.right, 140);
        EXPECT_EQ(overlay.dest.bottom, 80);

        const auto surface = display->surface(overlay.surface);
        ASSERT_TRUE(ovl::samePixelFormat(surface.pixelFormat, overlay::kPixelFormats[c.format].format));
        int mismatches = 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const uint32_t want = expectedPixel(display->desktop(), x, y, 40, 30, 105, 53, 2);
                const uint32_t got = surfacePixel(surface, x, y);
                for (int ch = 0; ch < 3; ++ch)
                    if (std::abs(channel(want, 16 - 8 * ch) - channel(got, 16 - 8 * ch)) > c.tolerance[ch])
                        ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(TickTest, ZoomedCaptureSizeRoundsHalvesToEven)
{
    // 40 / 16 = 2.5 gives 2 columns, 24 / 16 = 1.5 gives 2 rows; the capture
    // starts at (left + 2 div 4, top + 2 div 4) = (left, top).
    start("overlay_display", card(allFormats()));
    Args a;
    a.zoom = 16;
    a.width = 40;
    a.height = 24;
    a.format = 0;
    ASSERT_EQ(initialize(a), 0);
    ASSERT_EQ(display->runTimers(1), 1);
    const auto surface = display->surface(display->overlay().surface);
    const auto& desk = display->desktop();
    for (int32_t y = 2; y < 24 - 3; ++y)
        for (int32_t x = 2; x < 40 - 3; ++x)
            ASSERT_EQ(surfacePixel(surface, x, y), desk.at(100 + x / 20, 50 + y / 12)) << x << "," << y;
}

// Converting back: the conversion's weights as a matrix over (red, green,
// blue), inverted, give the source colour from the stored bytes; each stored
// byte was rounded by at most a half, which bounds the error.
struct Inverse {
    double m[3][3];
    double tolerance[3];
};

Inverse invert(const double w[3][3])
{
    const double det = w[0][0] * (w[1][1] * w[2][2] - w[1][2] * w[2][1])
        - w[0][1] * (w[1][0] * w[2][2] - w[1][2] * w[2][0]) + w[0][2] * (w[1][0] * w[2][1] - w[1][1] * w[2][0]);
    Inverse inv{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            inv.m[i][j] = (w[r0][c0] * w[r1][c1] - w[r0][c1] * w[r1][c0]) / det;
        }
    for (int i = 0; i < 3; ++i)
        inv.tolerance[i] = 0.5 * (std::abs(inv.m[i][0]) + std::abs(inv.m[i][1]) + std::abs(inv.m[i][2])) + 1e-9;
    return inv;
}

const double kEvenWeights[3][3] = {{0.29, 0.59, 0.14}, {-0.14, -0.29, 0.43}, {0.36, -0.29, -0.07}};
const double kOddWeights[3][3] = {{0.29, 0.57, 0.14}, {-0.14, -0.29, 0.43}, {0.36, -0.29, -0.07}};

void expectConvertsBack(const Inverse& inv, int y, int u, int v, uint32_t source, int32_t x, int32_t row)
{
    const double in[3] = {double(y), double(u - 128), double(v - 128)};
    for (int ch = 0; ch < 3; ++ch) {
        const double back = inv.m[ch][0] * in[0] + inv.m[ch][1] * in[1] + inv.m[ch][2] * in[2];
        EXPECT_NEAR(back, channel(source, 16 - 8 * ch), inv.tolerance[ch])
            << "channel " << ch << " at pair " << x << " row " << row;
    }
}

TEST_F(TickTest, YuvSurfacesHoldBytesThatConvertBackToTheSourceColours)
{
    // Blocks of saturated and mixed colours, none so bright that a luma byte saturates.
    const std::array<uint32_t, 8> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0x282828,
                                             0x00C8C8, 0xE6B48C, 0x800080, 0xDCDC00};
    ovl::sim::Image desk(400, 300);
    for (int32_t y = 0; y < desk.height; ++y)
        for (int32_t x = 0; x < desk.width; ++x)
            desk.at(x, y) = palette[size_t((y / 3 + x / 4) % 8)];

    struct Case {
        int32_t format;
        std::vector<int> accepted;
        bool uyvy;
    };
    const Case cases[] = {
        {4, {0, 1, 2, 3, 4}, false},
        {3, {0, 1, 2, 3, 4}, true},
        {-1, {4}, false},  // trying all on a card with only YUY2
        {-1, {3, 4}, true},
    };
    const Inverse even = invert(kEvenWeights), odd = invert(kOddWeights);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.uyvy ? " UYVY" : " YUY2"));
        std::vector<ovl::PixelFormat> accepted;
        for (int e : c.accepted)
            accepted.push_back(overlay::kPixelFormats[e].format);
        start("overlay_display", card(accepted), desk);
        Args a;  // zoom 1: capture 40 x 30 from (100 + 10, 50 + 7)
        a.zoom = 1;
        a.format = c.format;
        ASSERT_EQ(initialize(a), 0);
        ASSERT_EQ(display->runTimers(1), 1);
        ASSERT_TRUE(display->messageBoxes().empty());
        const auto surface = display->surface(display->overlay().surface);
        ASSERT_EQ(surface.pixelFormat.kind, uint32_t(ovl::pixelFourCC));

        int pairsChecked = 0;
        for (int32_t row = 0; row < 30; ++row)
            for (int32_t x = 0; x < 40; x += 2) {
                const uint32_t p0 = expectedPixel(desk, x, row, 40, 30, 110, 57, 1);
                const uint32_t p1 = expectedPixel(desk, x + 1, row, 40, 30, 110, 57, 1);
                if (p0 != p1)
                    continue;  // U and V come from different pixels: only a uniform pair converts back
                const uint8_t* q = surface.bytes + size_t(row) * size_t(surface.pitch) + size_t(x) * 2;
                const int y0 = c.uyvy ? q[1] : q[0], u = c.uyvy ? q[0] : q[1];
                const int y1 = c.uyvy ? q[3] : q[2], v = c.uyvy ? q[2] : q[3];
                expectConvertsBack(even, y0, u, v, p0, x, row);
                expectConvertsBack(odd, y1, u, v, p0, x, row);
                ++pairsChecked;
            }
        EXPECT_GT(pairsChecked, 400);  // most of the 600 pairs are uniform
    }
}

TEST_F(TickTest, BrightPixelsSaturateInsteadOfWrapping)
{
    // Weighted 0.29 + 0.59 + 0.14, white's luma comes to 260: it must stay white.
    start("overlay_display", card(allFormats()), ovl::sim::Image(400, 300, 0xFFFFFF));
    Args a;
    a.format = 4;
    ASSERT_EQ(initialize(a), 0);
    ASSERT_EQ(display->runTimers(1), 1);
    const auto surface = display->surface(display->overlay().surface);
    const uint8_t* q = surface.bytes + size_t(10) * size_t(surface.pitch) + 10 * 2;
    EXPECT_EQ(q[0], 255);  // Y0
    EXPECT_EQ(q[1], 128);  // U
    EXPECT_EQ(q[2], 255);  // Y1
    EXPECT_EQ(q[3], 128);  // V
}

TEST_F(TickTest, OddWidthsEndWithTheLastPixelPairedWithItself)
{
    const uint32_t colour = 0x3060C0;
    start("overlay_display", card(allFormats()), ovl::sim::Image(400, 300, colour));
    Args a;
    a.zoom = 1;
    a.width = 21;
    a.height = 10;
    a.format = 3;
    ASSERT_EQ(initialize(a), 0);
    ASSERT_EQ(display->runTimers(2), 2);
    ASSERT_TRUE(display->messageBoxes().empty());
    const auto surface = display->surface(display->overlay().surface);
    // Column 20 is the black frame line, on its own in the last pair.
    const uint8_t* q = surface.bytes + size_t(4) * size_t(surface.pitch) + 20 * 2;
    EXPECT_EQ(q[0], 128);  // U
    EXPECT_EQ(q[1], 0);    // Y0
    EXPECT_EQ(q[2], 128);  // V
    EXPECT_EQ(q[3], 0);    // Y1
}

TEST_F(TickTest, AFailingTickStopsTheTimerForGood)
{
    struct Case {
        int32_t format;
        bool ovl::sim::Faults::*fault;
        const char* message;
    };
    const Case cases[] = {
        {0, &ovl::sim::Faults::surfaceDC, "Drawing the image to the overlays surface failed"},
        {1, &ovl::sim::Faults::surfaceDC, "Drawing the image to the overlays surface failed"},
        {4, &ovl::sim::Faults::lock, "Converting the image from RGB to YUV failed"},
        {3, &ovl::sim::Faults::lock, "Converting the image from RGB to YUV failed"},
        {0, &ovl::sim::Faults::updateOverlay, "Displaying the overlay on screen failed"},
        {4, &ovl::sim::Faults::updateOverlay, "Displaying the overlay on screen failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << ", format " << c.format);
        start("overlay_display", card(allFormats()));
        Args a;
        a.format = c.format;
        ASSERT_EQ(initialize(a), 0);
        ASSERT_EQ(display->runTimers(3), 3);
        EXPECT_EQ(display->now(), 150u);  // every 50 ms
        const size_t held = display->liveObjects();

        display->faults().*c.fault = true;
        display->timersDuringMessageBox = 5;  // the error box's own loop would tick on
        EXPECT_EQ(display->runTimers(10), 1);
        ASSERT_EQ(display->messageBoxes().size(), 1u);
        EXPECT_EQ(display->messageBoxes()[0].caption, "Dynamic Mode error");
        EXPECT_EQ(display->messageBoxes()[0].text, c.message);
        EXPECT_EQ(display->activeTimers(), 0u);

        display->faults().*c.fault = false;
        EXPECT_FALSE(display->deliverNextTimer());
        EXPECT_EQ(display->messageBoxes().size(), 1u);
        EXPECT_EQ(display->liveObjects(), held);  // a tick leaves nothing behind, failing or not
    }
}

TEST_F(TickTest, ArrowKeysMoveTheAreaByTenPixels)
{
    struct Case {
        std::vector<int32_t> keys;
        int32_t dx, dy;
    };
    const Case cases[] = {
        {{37}, -10, 0},
        {{38}, 0, -10},
        {{39}, 10, 0},
        {{40}, 0, 10},
        {{0}, 0, 0},
        {{36}, 0, 0},
        {{41}, 0, 0},
        {{13, 32}, 0, 0},
        {{39, 39, 39, 38}, 30, -10},
        {{37, 39, 40, 38}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first key " << c.keys[0] << ", " << c.keys.size() << " keys");
        start("overlay_display", card(allFormats()));
        ASSERT_NE(plugin->handleMessage, nullptr);
        Args a;
        a.format = 0;
        ASSERT_EQ(initialize(a), 0);
        for (int32_t key : c.keys)
            plugin->handleMessage(key);
        ASSERT_EQ(display->runTimers(1), 1);
        const auto overlay = display->overlay();
        EXPECT_EQ(overlay.dest.left, 100 + c.dx);
        EXPECT_EQ(overlay.dest.top, 50 + c.dy);
        EXPECT_EQ(overlay.dest.right, 140 + c.dx);
        EXPECT_EQ(overlay.dest.bottom, 80 + c.dy);
        // The capture follows the area.
        const auto surface = display->surface(overlay.surface);
        EXPECT_EQ(surfacePixel(surface, 10, 8), display->desktop().at(105 + c.dx + 5, 53 + c.dy + 4));
    }
}

}  // namespace
}  // namespace overlay_test
