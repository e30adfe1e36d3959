// The platform layer fails cleanly where a late or careless caller could
// otherwise touch freed memory.

#include "ovl/sim_display.h"

#include <gtest/gtest.h>

namespace {

TEST(Platform, CallsWithoutABackendFail)
{
    // This is a precondition: no `SimDisplay` is alive, so every call below finds no backend.
    ASSERT_EQ(ovl::installedBackend(), nullptr);
    ovl::DisplayHandle display{1};
    EXPECT_FALSE(ovl::createDisplay(&display));
    EXPECT_FALSE(ovl::getScreenDC());
    // A timer id of 0 means no timer was made.
    EXPECT_EQ(ovl::setTimer(50, [](ovl::TimerId, uint32_t) {}), 0u);
    EXPECT_EQ(ovl::messageBox({}, "text", "caption", ovl::messageBoxOk), 0);
    ovl::releaseSurface(ovl::SurfaceHandle{5});  // must simply do nothing
}

TEST(Platform, HandlesOfAnEarlierDisplayNameNothingInALaterOne)
{
    // These are declared outside the block so the handles outlive the first `SimDisplay`.
    ovl::SurfaceHandle overlay;
    ovl::DcHandle screen;
    {
        ovl::sim::Card card;
        card.overlayFormats = {ovl::PixelFormat{ovl::pixelRgb, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF}};
        ovl::sim::SimDisplay first(ovl::sim::Image(64, 64), card);
        ovl::DisplayHandle display;
        ASSERT_TRUE(ovl::createDisplay(&display));
        ASSERT_TRUE(ovl::setCooperativeLevel(display, {}, ovl::cooperativeNormal));
        ovl::SurfaceDesc desc;
        desc.fields = ovl::descCaps | ovl::descWidth | ovl::descHeight | ovl::descPixelFormat;
        desc.caps = ovl::capOverlay;
        desc.width = desc.height = 8;
        desc.pixelFormat = card.overlayFormats[0];
        ASSERT_TRUE(ovl::createSurface(display, desc, &overlay));
        screen = ovl::getScreenDC();
        ASSERT_TRUE(screen);
    }
    // Destroying the `SimDisplay` uninstalls it as the backend.
    EXPECT_EQ(ovl::installedBackend(), nullptr);

    ovl::sim::SimDisplay second(ovl::sim::Image(64, 64));
    ovl::DcHandle surfaceDc;
    ovl::LockedSurface locked;
    // The second display must resolve none of the first display's handles, even where their
    // numbers coincide. Releasing the stale overlay must leave the second display holding no
    // objects.
    EXPECT_FALSE(ovl::getSurfaceDC(overlay, &surfaceDc));
    EXPECT_FALSE(ovl::lockSurface(overlay, &locked, ovl::lockWait));
    EXPECT_FALSE(ovl::releaseScreenDC(screen));
    ovl::releaseSurface(overlay);
    EXPECT_EQ(second.liveObjects(), 0u);
}

}  // namespace
