// overlay-host end to end: load a plug-in by file, run it, read the PNG back.

#include "images.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct HostRun {
    int status = -1;
    std::string out;
};

HostRun runHost(const std::string& args)
{
    HostRun r;
    const std::string command = std::string(HOST_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        r.out.append(buffer, n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string plugin(const char* name) { return std::string(OVERLAY_DIR) + "/" + name + ".so"; }

TEST(OverlayHost, WritesWhatTheOverlayShows)
{
    const std::string png = testing::TempDir() + "overlay_host_out.png";
    std::filesystem::remove(png);
    const HostRun r = runHost(plugin("overlay_display") +
                          " --pattern 400x300 --left 100 --top 80 --width 60 --height 40 --zoom 2 --ticks 2 --out " + png);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("overlay shown: 60x40 RGB 32 bits depth at (100, 80)-(160, 120)"), std::string::npos) << r.out;

    const ovl::sim::Image shown = overlay_host::loadPng(png);
    ASSERT_EQ(shown.width, 60);
    ASSERT_EQ(shown.height, 40);
    const ovl::sim::Image desktop = overlay_host::testPattern(400, 300);
    // 30 x 20 captured from (100 + 30 div 4, 80 + 20 div 4), each pixel doubled.
    for (int32_t y = 2; y < 40 - 3; ++y)
        for (int32_t x = 2; x < 60 - 3; ++x)
            ASSERT_EQ(shown.at(x, y), desktop.at(107 + x / 2, 85 + y / 2)) << x << "," << y;
    EXPECT_EQ(shown.at(59, 0), 0x000000u);
    EXPECT_EQ(shown.at(0, 0), 0xA0A0A0u);
}

TEST(OverlayHost, ReportsPlugInFailuresAndBadArguments)
{
    const std::string png = testing::TempDir() + "overlay_host_none.png";
    std::filesystem::remove(png);
    HostRun r = runHost(plugin("overlay_display") + " --card none --out " + png);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Initialize returned 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Dynamic Mode error]\nNone of the tested pixel formats was accepted"), std::string::npos)
        << r.out;
    EXPECT_FALSE(std::filesystem::exists(png));

    r = runHost(plugin("overlay_probe") + " --card 3");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" Generic YUV: UYVY: Yes\n Generic YUV: YUY2: No"), std::string::npos) << r.out;

    for (const char* bad : {"", "--zoom", "--ticks -1", "--card 9", "--width x", "/no/such/plugin.so"}) {
        SCOPED_TRACE(bad);
        const std::string args = std::string(bad).find(".so") != std::string::npos
                                     ? bad
                                     : (std::string(bad).empty() ? "" : plugin("overlay_display") + " " + bad);
        r = runHost(args);
        EXPECT_EQ(r.status, 2) << r.out;
    }
}

}  // namespace
