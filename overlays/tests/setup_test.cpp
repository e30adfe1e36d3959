// Set-up of both plug-ins: each failure's message, and nothing left behind.

#include "tests/plugin_fixture.h"

namespace overlay_test {
namespace {

// `arrange` breaks the freshly started display, and `format` becomes `Args::format`.
struct SetupFailure {
    const char* name;
    void (*arrange)(ovl::sim::SimDisplay&);
    int32_t format;
    const char* message;
    bool probeToo;  // failures of the shared set-up, which the probe reports the same way
};

const SetupFailure kFailures[] = {
    {"no display object", [](ovl::sim::SimDisplay& d) { d.faults().createDisplay = true; }, -1,
     "Failed to initialize DirectDraw", true},
    {"cooperative level refused", [](ovl::sim::SimDisplay& d) { d.faults().cooperativeLevel = true; }, -1,
     "Failed to set the Cooperation level on DirectDraw", true},
    {"no primary surface", [](ovl::sim::SimDisplay& d) { d.faults().primarySurface = true; }, -1,
     "Failed to create the primary surface", true},
    {"capabilities unreadable", [](ovl::sim::SimDisplay& d) { d.faults().driverCaps = true; }, -1,
     "A DirectX function failed", true},
    {"card without overlays", [](ovl::sim::SimDisplay& d) { d.card().overlaySupport = false; }, -1,
     "The hardware does not support overlays", true},
    {"no format accepted, trying all", [](ovl::sim::SimDisplay& d) { d.card().overlayFormats.clear(); }, -1,
     "None of the tested pixel formats was accepted", false},
    {"chosen format refused",
     [](ovl::sim::SimDisplay& d) {
         // Entry 2 is left out, so choosing format 2 fails.
         d.card().overlayFormats = formats({0, 1, 3, 4});
     },
     2, "A DirectX function failed", false},
    {"format above the table refused",
     [](ovl::sim::SimDisplay& d) {
         // Entry 4 is left out. Format 7 falls to the table's last entry, as
         // FormatsAboveTheTableUseItsLastEntry shows, and the card refuses it.
         d.card().overlayFormats = formats({0, 1, 2, 3});
     },
     7, "A DirectX function failed", false},
};

class SetupTest : public PluginTest
{
};

TEST_F(SetupTest, EveryDisplaySetupFailureIsReportedAndLeavesNothingRunning)
{
    for (const SetupFailure& f : kFailures) {
        SCOPED_TRACE(f.name);
        // A fresh display and plug-in per case keep one fault from carrying into the next.
        start("overlay_display", card(allFormats()));
        f.arrange(*display);
        Args a;
        a.format = f.format;
        // A return of 1 marks failure; the checks below require that nothing is left running or
        // allocated.
        EXPECT_EQ(initialize(a), 1);
        ASSERT_EQ(display->messageBoxes().size(), 1u);
        const auto& box = display->messageBoxes()[0];
        EXPECT_EQ(box.caption, "Dynamic Mode error");
        EXPECT_EQ(box.text, f.message);
        EXPECT_FALSE(box.hadOwner);
        EXPECT_EQ(box.style, uint32_t(ovl::messageBoxOk));
        EXPECT_EQ(display->activeTimers(), 0u);
        EXPECT_EQ(display->liveObjects(), 0u);
        EXPECT_FALSE(display->deliverNextTimer());
        EXPECT_FALSE(display->overlay().shown);
    }
}

TEST_F(SetupTest, EveryProbeSetupFailureIsReportedWithoutAReport)
{
    for (const SetupFailure& f : kFailures) {
        // The format-choice failures belong to the display plug-in only.
        if (!f.probeToo)
            continue;
        SCOPED_TRACE(f.name);
        start("overlay_probe", card(allFormats()));
        f.arrange(*display);
        EXPECT_EQ(initialize(Args{}), 1);
        ASSERT_EQ(display->messageBoxes().size(), 1u);
        EXPECT_EQ(display->messageBoxes()[0].caption, "Dynamic Mode error");
        EXPECT_EQ(display->messageBoxes()[0].text, f.message);
        EXPECT_EQ(display->activeTimers(), 0u);
        EXPECT_EQ(display->liveObjects(), 0u);
    }
}

TEST_F(SetupTest, TransformIsCalledOnceWithTheAreaHostValuesAndZoom)
{
    start("overlay_display", card(allFormats()));
    Args a;
    a.hostValues[0] = 7;
    a.hostValues[1] = -3;
    a.hostValues[2] = 11;
    a.hostValues[3] = 400000;
    a.zoom = 2.5;
    a.left = 120;
    a.top = 60;
    a.width = 44;
    a.height = 28;
    ASSERT_EQ(initialize(a), 0);
    EXPECT_EQ(transform.calls, 1);
    EXPECT_EQ(transform.area.left, 120);
    EXPECT_EQ(transform.area.top, 60);
    // right = 120 + 44 = 164, and bottom = 60 + 28 = 88.
    EXPECT_EQ(transform.area.right, 164);
    EXPECT_EQ(transform.area.bottom, 88);
    EXPECT_EQ(transform.hostValues[0], 7);
    EXPECT_EQ(transform.hostValues[1], -3);
    EXPECT_EQ(transform.hostValues[2], 11);
    EXPECT_EQ(transform.hostValues[3], 400000);
    EXPECT_EQ(transform.zoom, 2.5);
    // The transform runs only during Initialize; the timer ticks do not call it again.
    display->runTimers(3);
    EXPECT_EQ(transform.calls, 1);
}

struct TryAllCase {
    std::vector<int> accepted;
    int expectedEntry;
};

TEST_F(SetupTest, TryingAllFormatsTakesTheFirstTheCardAccepts)
{
    const TryAllCase cases[] = {
        {{0, 1, 2, 3, 4}, 0}, {{1, 2, 3, 4}, 1}, {{4, 2}, 2}, {{3, 4}, 3}, {{4}, 4},
    };
    for (const TryAllCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "first accepted entry " << c.expectedEntry);
        std::vector<ovl::PixelFormat> accepted;
        for (int e : c.accepted)
            accepted.push_back(overlay::kPixelFormats[e].format);
        start("overlay_display", card(accepted));
        ASSERT_EQ(initialize(Args{}), 0);
        EXPECT_TRUE(display->messageBoxes().empty());
        // The overlay is examined after one delivered tick.
        ASSERT_EQ(display->runTimers(1), 1);
        const auto overlay = display->overlay();
        ASSERT_TRUE(overlay.shown);
        const auto surface = display->surface(overlay.surface);
        EXPECT_TRUE(ovl::samePixelFormat(surface.pixelFormat, overlay::kPixelFormats[c.expectedEntry].format));
        // The surface matches the 40 x 30 default area, not the area scaled by the zoom of 2.
        EXPECT_EQ(surface.width, 40);
        EXPECT_EQ(surface.height, 30);
        EXPECT_TRUE(display->messageBoxes().empty());
    }
}

TEST_F(SetupTest, FormatsAboveTheTableUseItsLastEntry)
{
    // Format 4 is the last entry itself; 5, 7 and 1000 lie above the table.
    for (int32_t format : {4, 5, 7, 1000}) {
        SCOPED_TRACE(format);
        start("overlay_display", card(allFormats()));
        Args a;
        a.format = format;
        ASSERT_EQ(initialize(a), 0);
        ASSERT_EQ(display->runTimers(1), 1);
        const auto surface = display->surface(display->overlay().surface);
        EXPECT_TRUE(ovl::samePixelFormat(surface.pixelFormat, overlay::kPixelFormats[4].format));
        EXPECT_TRUE(display->messageBoxes().empty());
    }
}

TEST_F(SetupTest, FinalizeHidesTheOverlayAndUnloadingReleasesEverything)
{
    start("overlay_display", card(allFormats()));
    ASSERT_EQ(initialize(Args{}), 0);
    ASSERT_EQ(display->runTimers(2), 2);
    ASSERT_TRUE(display->overlay().shown);
    const size_t held = display->liveObjects();  // display object, primary, overlay, bitmap
    EXPECT_EQ(held, 4u);

    plugin->finalize();
    EXPECT_FALSE(display->overlay().shown);
    EXPECT_EQ(display->activeTimers(), 0u);
    // Finalize frees only the bitmap; the display object, primary and overlay stay until the
    // library is unloaded.
    EXPECT_EQ(display->liveObjects(), held - 1);  // the bitmap is gone

    plugin.reset();
    // Unloading the library releases the remaining three objects and the overlay surface.
    EXPECT_EQ(display->liveObjects(), 0u);
    EXPECT_EQ(display->overlaySurfaces(), 0);
}

TEST_F(SetupTest, InitializingAgainReplacesTheFirstSetup)
{
    start("overlay_display", card(allFormats()));  // the card holds one overlay surface at a time
    ASSERT_EQ(initialize(Args{}), 0);
    Args second;
    second.left = 10;
    second.top = 20;
    // The second call comes without a Finalize. Exactly one timer and one overlay surface must
    // remain, placed at the second area's corner.
    ASSERT_EQ(initialize(second), 0);
    EXPECT_TRUE(display->messageBoxes().empty());
    EXPECT_EQ(display->activeTimers(), 1u);
    EXPECT_EQ(display->overlaySurfaces(), 1);
    ASSERT_EQ(display->runTimers(1), 1);
    EXPECT_EQ(display->overlay().dest.left, 10);
    EXPECT_EQ(display->overlay().dest.top, 20);
}

TEST_F(SetupTest, ProbeReportsEachFormat)
{
    struct Case {
        std::vector<int> accepted;
        const char* answers[5];
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4}, {"Yes", "Yes", "Yes", "Yes", "Yes"}},
        {{}, {"No", "No", "No", "No", "No"}},
        {{1, 4}, {"No", "Yes", "No", "No", "Yes"}},
    };
    for (const Case& c : cases) {
        std::vector<ovl::PixelFormat> accepted;
        for (int e : c.accepted)
            accepted.push_back(overlay::kPixelFormats[e].format);
        start("overlay_probe", card(accepted));  // one overlay surface at a time
        // The probe succeeds and reports through a box even when the card accepts no format.
        EXPECT_EQ(initialize(Args{}), 0);
        ASSERT_EQ(display->messageBoxes().size(), 1u);
        const auto& box = display->messageBoxes()[0];
        EXPECT_EQ(box.caption, "Dynamic Mode report");
        EXPECT_FALSE(box.hadOwner);
        // Lines are joined by "\n\r", each starting with a space; the answers follow table order.
        const std::string expected = std::string("The following color modes are supported by your video card: \n\r")
            + " RGB 32 bits depth: " + c.answers[0] + "\n\r" + " RGB 16 bits depth 5-5-5: " + c.answers[1] + "\n\r"
            + " RGB 16 bits depth 5-6-5: " + c.answers[2] + "\n\r" + " Generic YUV: UYVY: " + c.answers[3] + "\n\r"
            + " Generic YUV: YUY2: " + c.answers[4];
        EXPECT_EQ(box.text, expected);
        // The probe holds no timer or object even before Finalize.
        EXPECT_EQ(display->activeTimers(), 0u);
        EXPECT_EQ(display->liveObjects(), 0u);
        // Finalize runs before the next `start` unloads this plug-in.
        plugin->finalize();
    }
}

}  // namespace
}  // namespace overlay_test
