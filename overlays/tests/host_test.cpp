// overlay-host end to end: load a plug-in by file, run it, read the PNG back.

#include "host/images.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// `status` stays -1 when popen fails or the host does not exit normally; `out` is whatever the
// pipe delivered.
struct HostRun {
    int status = -1;
    std::string out;
};

// Standard error joins standard output unless args redirect it.
HostRun runHost(const std::string& args)
{
    HostRun r;
    // " 2>&1" is added only when args holds no " 2>" of its own. For example, "--help 2>/tmp/e"
    // keeps standard error in that file, and `out` then holds standard output alone.
    const std::string command =
        std::string(HOST_PATH) + " " + args + (args.find(" 2>") == std::string::npos ? " 2>&1" : "");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        r.out.append(buffer, n);
    const int raw = pclose(pipe);
    // WEXITSTATUS is read only after WIFEXITED. A host killed by a signal maps to -1, which fails
    // every status check.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string plugin(const char* name)
{
    // OVERLAY_DIR is a build-time definition; `name` is given without the ".so" suffix.
    return std::string(OVERLAY_DIR) + "/" + name + ".so";
}

TEST(OverlayHost, WritesWhatTheOverlayShows)
{
    const std::string png = testing::TempDir() + "overlay_host_out.png";
    // Removing the file first keeps a PNG from an earlier run from satisfying the checks below.
    std::filesystem::remove(png);
    const HostRun r =
        runHost(plugin("overlay_display")
                + " --pattern 400x300 --left 100 --top 80 --width 60 --height 40 --zoom 2 --ticks 2 --out " + png);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("overlay shown: 60x40 RGB 32 bits depth at (100, 80)-(160, 120)"), std::string::npos) << r.out;

    const ovl::sim::Image shown = overlay_host::loadPng(png);
    ASSERT_EQ(shown.width, 60);
    ASSERT_EQ(shown.height, 40);
    // The comparison leaves out two pixels at the top and left and three at the bottom and right.
    // `x / 2` and `y / 2` map each pair of output pixels to one captured pixel; for example, x =
    // 10 reads desktop column 112.
    const ovl::sim::Image desktop = overlay_host::testPattern(400, 300);
    // 30 x 20 captured from (100 + 30 div 4, 80 + 20 div 4), each pixel doubled.
    for (int32_t y = 2; y < 40 - 3; ++y)
        for (int32_t x = 2; x < 60 - 3; ++x)
            ASSERT_EQ(shown.at(x, y), desktop.at(107 + x / 2, 85 + y / 2)) << x << "," << y;
    // The corners are not desktop pixels: the top-right one is expected black and the top-left one
    // grey 0xA0A0A0.
    EXPECT_EQ(shown.at(59, 0), 0x000000u);
    EXPECT_EQ(shown.at(0, 0), 0xA0A0A0u);
}

TEST(OverlayHost, ReportsPlugInFailuresAndBadArguments)
{
    const std::string png = testing::TempDir() + "overlay_host_none.png";
    std::filesystem::remove(png);
    // With `--card none` the card accepts no format. The host exits with 1, prints the box caption
    // in brackets above its text, and writes no PNG.
    HostRun r = runHost(plugin("overlay_display") + " --card none --out " + png);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Initialize returned 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Dynamic Mode error]\nNone of the tested pixel formats was accepted"), std::string::npos)
        << r.out;
    EXPECT_FALSE(std::filesystem::exists(png));

    // `--card 3` accepts only table entry 3. The probe's "\n\r" separators reach the host's output
    // as plain newlines.
    r = runHost(plugin("overlay_probe") + " --card 3");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" Generic YUV: UYVY: Yes\n Generic YUV: YUY2: No"), std::string::npos) << r.out;
}

// The command-line conventions: help and version on standard output with
// status 0, usage faults as one line on standard error with status 2, failures
// of the work with status 1.
TEST(OverlayHost, StatusAndFirstLine)
{
    const std::string display = plugin("overlay_display"), png = testing::TempDir() + "overlay_host_table.png";
    struct Case {
        std::string args;
        int status;
        // `onStdout` picks the stream whose first line must contain `first`.
        bool onStdout;
        std::string first;
    };
    const Case cases[] = {
        {"--help", 0, true, "Usage: overlay-host PLUGIN [options]"},
        {"-h", 0, true, "Usage: overlay-host PLUGIN [options]"},
        {"--version", 0, true, "overlay-host 1."},
        {"", 2, false, "overlay-host: No plug-in given. Try 'overlay-host --help'."},
        {display + " --frobnicate", 2, false, "Unknown option 'frobnicate'"},
        {display + " --zoom", 2, false, "Missing value after '--zoom'"},
        {display + " --zoom 0", 2, false, "--zoom takes a number above 0 and at most 64, not '0'."},
        {display + " --format 99", 2, false, "--format takes a whole number from -1 to 4, not '99'."},
        {display + " --width 0", 2, false, "--width takes a whole number from 1 to 4096, not '0'."},
        {display + " --width x", 2, false, "--width takes a whole number"},
        {display + " --ticks -1", 2, false, "--ticks takes a whole number from 0"},
        {display + " --card 9", 2, false, "--card takes all, none or indices"},
        {display + " --key SPACE", 2, false, "--key takes LEFT, UP, RIGHT, DOWN or a virtual-key code"},
        {display + " --pattern 10x10", 2, false,
         "the area (300, 200)-(500, 350) does not lie within the 10x10 desktop"},
        {display + " " + display, 2, false, "More than one plug-in given"},
        {"/no/such/plugin.so", 1, false, "overlay-host: cannot load /no/such/plugin.so"},
        {display + " --desktop /no/such/desktop.png", 1, false, "cannot read the desktop image /no/such/desktop.png"},
        {display + " --out /no/such/folder/out.png", 1, false, "cannot write /no/such/folder/out.png"},
        {display + " --card none", 1, true, "Initialize returned 1"},
        {display + " --ticks 2 --out " + png, 0, true, "Initialize returned 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The same file serves every case; the shell's redirection truncates it, so `err` holds
        // only this run's standard error.
        const std::string errPath = testing::TempDir() + "overlay_host_stderr.txt";
        // Because `args` now contains " 2>", `runHost` adds no " 2>&1", and `r.out` is standard
        // output alone.
        const HostRun r = runHost(c.args + " 2>" + errPath);
        std::string err;
        // If the file cannot be opened, `err` stays empty.
        if (FILE* f = std::fopen(errPath.c_str(), "r")) {
            char buffer[512];
            while (size_t n = std::fread(buffer, 1, sizeof buffer, f))
                err.append(buffer, n);
            std::fclose(f);
        }
        EXPECT_EQ(r.status, c.status) << r.out << err;
        const std::string& text = c.onStdout ? r.out : err;
        // Only the first line is searched; with no newline, `find` gives npos and `substr` keeps
        // the whole text.
        EXPECT_NE(text.substr(0, text.find('\n')).find(c.first), std::string::npos) << text;
        if (c.status == 0) {
            EXPECT_EQ(err, "");
        }
        if (c.status == 2) {
            // A usage fault must be exactly one line on standard error.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
    // Only the last case writes this PNG, so it checks that `--out` works after a successful
    // Initialize.
    EXPECT_TRUE(std::filesystem::exists(png));
    std::filesystem::remove(png);

    // Keys by name, as by code: the area moves 10 pixels left and 10 up.
    for (const char* keys : {"--key LEFT --key up", "--key 37 --key 38"}) {
        const HostRun r = runHost(display + " " + keys + " --ticks 2");
        EXPECT_EQ(r.status, 0) << r.out;
        // The default area is (300, 200)-(500, 350), as the `--pattern 10x10` message shows. LEFT
        // and UP each move it 10 pixels, giving (290, 190)-(490, 340).
        EXPECT_NE(r.out.find("at (290, 190)-(490, 340)"), std::string::npos) << keys << "\n" << r.out;
    }
}

}  // namespace
