/*
 * Loads an overlay plug-in and runs it against a simulated display. `Plugin` opens the library
 * with dlopen and looks up its three exports. `PluginTest::start` builds a `SimDisplay` from a
 * desktop image and a card, then loads the plug-in. `initialize` calls the plug-in's Initialize
 * with the fields of an `Args`, pointers to the fixture's own height, width and zoom, and
 * `recordTransform` with the fixture's `TransformCall` as context. Both `start` and `TearDown`
 * reset the plug-in before the display, so the library is always unloaded while its display still
 * exists.
 */
#pragma once
// Loads an overlay plug-in by file, as a display host does, against a fresh
// simulated display. The plug-in is unloaded before the display goes away.

#include "common/overlay_plugin.h"
#include "common/pixel_formats.h"
#include "ovl/sim_display.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace overlay_test {

struct Plugin {
    void* handle = nullptr;
    OverlayInitializeProc initialize = nullptr;
    OverlayFinalizeProc finalize = nullptr;
    OverlayHandleMessageProc handleMessage = nullptr;

    explicit Plugin(const std::string& name)
    {
        const std::string path = std::string(OVERLAY_DIR) + "/" + name + ".so";
        // RTLD_NOW resolves every symbol at load, so unresolved imports fail here rather than at
        // the first call.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // On failure all three pointers stay null; `start` asserts on `handle` and prints dlerror.
        if (!handle)
            return;
        initialize = reinterpret_cast<OverlayInitializeProc>(dlsym(handle, "Initialize"));
        finalize = reinterpret_cast<OverlayFinalizeProc>(dlsym(handle, "Finalize"));
        // HandlePluginMessage is optional and may stay null; `start` does not check it.
        handleMessage = reinterpret_cast<OverlayHandleMessageProc>(dlsym(handle, "HandlePluginMessage"));
    }
    ~Plugin()
    {
        if (handle)
            dlclose(handle);
    }
};

// Each entry must be a valid index into `overlay::kPixelFormats`; the output keeps the order of
// `entries`.
inline std::vector<ovl::PixelFormat> formats(std::initializer_list<int> entries)
{
    std::vector<ovl::PixelFormat> out;
    for (int e : entries)
        out.push_back(overlay::kPixelFormats[e].format);
    return out;
}

inline std::vector<ovl::PixelFormat> allFormats()
{
    return formats({0, 1, 2, 3, 4});
}

// The arguments a host passes; the defaults describe a 40 x 30 area at (100, 50), zoom 2.
struct Args {
    int32_t hostValues[4] = {0, 0, 0, 0};
    double zoom = 2;
    int32_t left = 100, top = 50;
    // Height is declared before width, in the order `initialize` passes them.
    int32_t height = 30, width = 40;
    int32_t format = -1;
};

struct TransformCall {
    int calls = 0;
    ovl::Rect area;
    int32_t hostValues[4] = {};
    double zoom = 0;
};

// Reads four host values from `hostValues`. It hands back `area` unchanged, so the plug-in's
// destination equals the area it asked about.
inline void recordTransform(void* context, ovl::Rect* out, const ovl::Rect* area, const int32_t* hostValues,
                            double zoom)
{
    auto* call = static_cast<TransformCall*>(context);
    ++call->calls;
    call->area = *area;
    for (int i = 0; i < 4; ++i)
        call->hostValues[i] = hostValues[i];
    call->zoom = zoom;
    *out = *area;
}

class PluginTest : public ::testing::Test
{
protected:
    // Desktop 400 x 300 where every pixel has its own colour.
    static ovl::sim::Image uniqueDesktop()
    {
        ovl::sim::Image image(400, 300);
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                image.at(x, y) = ovl::makeColour(uint8_t(x), uint8_t(y), uint8_t((x >> 8) | (y >> 8) << 4));
        return image;
    }

    void start(const std::string& name, ovl::sim::Card card, ovl::sim::Image desktop = uniqueDesktop())
    {
        // Resetting first unloads any earlier plug-in while its old display is still installed.
        // Only then does the assignment replace that display.
        plugin.reset();
        display = std::make_unique<ovl::sim::SimDisplay>(std::move(desktop), std::move(card));
        plugin = std::make_unique<Plugin>(name);
        ASSERT_NE(plugin->handle, nullptr) << dlerror();
        ASSERT_NE(plugin->initialize, nullptr);
        ASSERT_NE(plugin->finalize, nullptr);
    }

    int32_t initialize(const Args& a)
    {
        // The plug-in is given pointers to these members, not to `a`, so the pointed-to values
        // stay valid for the whole test.
        height = a.height;
        width = a.width;
        zoom = a.zoom;
        return plugin->initialize(a.hostValues[0], a.hostValues[1], a.hostValues[2], a.hostValues[3], &zoom, a.left,
                                  a.top, &height, &width, a.format, recordTransform, &transform);
    }

    void TearDown() override
    {
        // The plug-in goes first, so its unload can still release objects on its display.
        plugin.reset();
        display.reset();
    }

    static ovl::sim::Card card(std::vector<ovl::PixelFormat> accepted)
    {
        ovl::sim::Card c;
        c.overlayFormats = std::move(accepted);
        return c;
    }

    std::unique_ptr<ovl::sim::SimDisplay> display;
    std::unique_ptr<Plugin> plugin;
    TransformCall transform;
    int32_t height = 0, width = 0;
    double zoom = 0;
};

}  // namespace overlay_test
