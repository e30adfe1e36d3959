// Reports which of the five overlay pixel formats the video card accepts.

#include "common/display_setup.h"
#include "common/overlay_plugin.h"
#include "common/pixel_formats.h"

#include <string>

namespace {

using namespace overlay;

// Every argument Initialize receives, stored as given; for the pointer arguments the pointers are
// kept, not the values they point to.
struct Arguments {
    int32_t hostValues[4] = {};
    const double* zoom = nullptr;
    int32_t left = 0, top = 0;
    const int32_t* heightRef = nullptr;
    const int32_t* widthRef = nullptr;
    int32_t format = 0;
    OverlayTransformProc transform = nullptr;
    void* transformContext = nullptr;
};

// The single copy, overwritten by each call to Initialize.
Arguments g;

}  // namespace

OVERLAY_EXPORT int32_t Initialize(int32_t hostValue1, int32_t hostValue2, int32_t hostValue3, int32_t hostValue4,
                                  const double* zoom, int32_t left, int32_t top, const int32_t* heightRef,
                                  const int32_t* widthRef, int32_t format, OverlayTransformProc transform,
                                  void* transformContext)
{
    // Stored before the display is set up, so the copy is made even when setup fails and
    // Initialize returns 1.
    g = Arguments{{hostValue1, hostValue2, hostValue3, hostValue4},
                  zoom,
                  left,
                  top,
                  heightRef,
                  widthRef,
                  format,
                  transform,
                  transformContext};

    DisplaySet display;
    // A non-null result is the failure text. It is shown, and Initialize returns 1 without trying
    // any format.
    if (const char* failure = setUpDisplay(&display)) {
        showError(failure);
        return 1;
    }

    // The probe surface takes its width from the eighth argument and its height from the ninth.
    const int32_t width = heightRef ? *heightRef : 0;
    // A null size pointer gives 0 for that side.
    const int32_t height = widthRef ? *widthRef : 0;
    // One flag per entry of kPixelFormats, in the same order. All start false, so a format reads
    // "No" unless createSurface succeeds for it.
    bool accepted[kPixelFormatCount] = {};
    ovl::SurfaceHandle surface;
    for (int i = 0; i < kPixelFormatCount; ++i) {
        // Many cards hold one overlay surface at a time: free the last attempt first.
        if (surface)
            ovl::releaseSurface(surface);
        // The handle is cleared before each attempt, so after a failed attempt both the next pass
        // and the final release skip it.
        surface = {};
        accepted[i] =
            ovl::createSurface(display.display, overlaySurfaceDesc(width, height, kPixelFormats[i].format), &surface);
    }
    // The surface from the last accepted attempt is still held after the loop.
    if (surface)
        ovl::releaseSurface(surface);
    // The surfaces and the display are all released before the report is shown.
    releaseDisplaySet(&display);

    // One line per format follows, in table order, each of the form " name: Yes" or " name: No".
    std::string report = "The following color modes are supported by your video card: ";
    for (int i = 0; i < kPixelFormatCount; ++i) {
        report += "\n\r ";
        report += kPixelFormats[i].reportName;
        report += ": ";
        report += accepted[i] ? "Yes" : "No";
    }
    // A modal box with no owner window. Initialize returns 0 once it closes, whatever the results
    // for each format.
    ovl::messageBox(ovl::WindowHandle{}, report.c_str(), "Dynamic Mode report", ovl::messageBoxOk);
    return 0;
}

// Nothing to release here, because Initialize frees everything it creates before it returns.
OVERLAY_EXPORT void Finalize()
{
}
