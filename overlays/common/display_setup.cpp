/*
 * Builds what both overlay plug-ins start from: an overlay surface description from a size and
 * pixel format, and a display set made in a fixed order that stops at the first failing step. A
 * failed set-up releases whatever it made and returns the message that showError displays.
 */
#include "common/display_setup.h"
#include "common/pixel_formats.h"

namespace overlay {

ovl::SurfaceDesc overlaySurfaceDesc(int32_t width, int32_t height, const ovl::PixelFormat& format)
{
    ovl::SurfaceDesc desc;
    // The field flags mark which members surface creation reads; the back-buffer count is among
    // them, so its zero takes effect.
    desc.fields = ovl::descCaps | ovl::descHeight | ovl::descWidth | ovl::descPixelFormat | ovl::descBackBufferCount;
    desc.caps = ovl::capOverlay | ovl::capVideoMemory;
    desc.width = width;
    desc.height = height;
    desc.backBufferCount = 0;
    desc.pixelFormat = format;
    return desc;
}

const char* setUpDisplay(DisplaySet* out)
{
    *out = {};
    if (!ovl::createDisplay(&out->display))
        return "Failed to initialize DirectDraw";

    const char* failure = nullptr;
    ovl::SurfaceDesc primary;
    primary.fields = ovl::descCaps;
    primary.caps = ovl::capPrimarySurface;
    ovl::DriverCaps caps;
    // Each step runs only after the one before succeeded, so failure holds the first failing
    // step's message.
    if (!out->display || !ovl::setCooperativeLevel(out->display, ovl::WindowHandle{}, ovl::cooperativeNormal))
        failure = "Failed to set the Cooperation level on DirectDraw";
    else if (!ovl::createSurface(out->display, primary, &out->primary))
        failure = "Failed to create the primary surface";
    else if (!ovl::getDriverCaps(out->display, &caps))
        failure = "A DirectX function failed";
    else if (!(caps.caps & ovl::driverCapOverlay))
        failure = "The hardware does not support overlays";

    // On failure the set is released and zeroed, so nothing stays allocated.
    if (failure)
        releaseDisplaySet(out);
    return failure;
}

void releaseDisplaySet(DisplaySet* set)
{
    if (set->primary)
        ovl::releaseSurface(set->primary);
    if (set->display)
        ovl::releaseDisplay(set->display);
    *set = {};
}

void showError(const char* message)
{
    ovl::messageBox(ovl::WindowHandle{}, message, kErrorCaption, ovl::messageBoxOk);
}

}  // namespace overlay
