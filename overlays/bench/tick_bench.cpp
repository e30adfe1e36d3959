// Cost of one overlay display tick (20 a second leaves 50 ms) on the
// simulated display, and of the YUV conversion alone.

#include "common/overlay_plugin.h"
#include "ovl/sim_display.h"
#include "common/pixel_formats.h"
#include "overlay_display/yuv.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

void tick(benchmark::State& state, int32_t format)
{
    // Width and height come from each Args pair, so the 320x240 and 640x480 runs share this body.
    const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
    ovl::sim::Image desktop(1920, 1080);
    // The multiply spreads varied 24-bit colours over the desktop and the mask clears the top
    // byte.
    for (size_t i = 0; i < desktop.pixels.size(); ++i)
        desktop.pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    ovl::sim::Card card;
    // The card offers every format in the table, so whichever format is captured is one it can
    // show.
    for (const auto& e : overlay::kPixelFormats)
        card.overlayFormats.push_back(e.format);
    ovl::sim::SimDisplay display(std::move(desktop), card);
    void* module = dlopen(OVERLAY_DISPLAY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        state.SkipWithError("cannot load overlay_display");
        return;
    }
    auto initialize = reinterpret_cast<OverlayInitializeProc>(dlsym(module, "Initialize"));
    auto finalize = reinterpret_cast<OverlayFinalizeProc>(dlsym(module, "Finalize"));
    double zoom = 2;
    // A nonzero return from Initialize skips the run without timing anything; the module is closed
    // on both paths.
    if (initialize(0, 0, 0, 0, &zoom, 400, 300, &height, &width, format, nullptr, nullptr) != 0) {
        state.SkipWithError("Initialize failed");
    } else {
        // Each iteration is one timer delivery, that is, one display tick.
        for (auto _ : state)
            display.deliverNextTimer();
        state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
        // Finalize must run before dlclose, since it lives in the loaded module.
        finalize();
    }
    dlclose(module);
}

void convert(benchmark::State& state)
{
    const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
    // Four bytes per source pixel, against two per pixel in the YUY2 surface, whose row stride is
    // width * 2.
    std::vector<uint8_t> bitmap(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < bitmap.size(); ++i)
        bitmap[i] = uint8_t(i * 131);
    std::vector<uint8_t> surface(size_t(width) * 2 * size_t(height));
    const overlay::YuvImage target{surface.data(), width * 2, width, height};
    for (auto _ : state) {
        overlay::rgbBitmapToYuv(bitmap.data(), width, height, target, overlay::YuvOrder::yuy2);
        // DoNotOptimize keeps the conversion's writes from being dropped.
        benchmark::DoNotOptimize(surface.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

}  // namespace

BENCHMARK_CAPTURE(tick, rgb32_context_copy, 0)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tick, yuy2, 4)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMillisecond);
BENCHMARK(convert)->Args({640, 480})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
