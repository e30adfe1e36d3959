// Shows a magnified part of the screen through an overlay surface, 20 times a
// second: capture the centre of the area, stretch it into a bitmap, frame it,
// copy it into the overlay (converting to YUV for YUV surfaces) and show the
// overlay over the area.

#include "common/display_setup.h"
#include "common/overlay_plugin.h"
#include "common/pixel_formats.h"
#include "overlay_display/yuv.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace overlay;

// 1000 / 50 = 20 ticks a second.
constexpr uint32_t kTickMs = 50;

// All plug-in state lives in the one global g, shared by the exports, the timer callback and the
// unload destructor.
struct State {
    // The twelve arguments.
    int32_t hostValues[4] = {};
    const double* zoomRef = nullptr;
    int32_t left = 0, top = 0;
    const int32_t* heightRef = nullptr;
    const int32_t* widthRef = nullptr;
    int32_t format = kTryAllFormats;
    OverlayTransformProc transform = nullptr;
    void* transformContext = nullptr;

    // Copied from the host's pointers at Initialize; later changes behind those pointers are not
    // read.
    double zoom = 1;
    ovl::Rect area;
    int32_t width = 0, height = 0;
    ovl::Rect transformed;  // kept for the host's sake, not used here
    int32_t transformedWidth = 0, transformedHeight = 0;

    DisplaySet display;
    // Released by releaseAll before the display set.
    ovl::SurfaceHandle overlay;
    ovl::ObjectHandle bitmap;
    const uint8_t* bitmapBits = nullptr;
    // Set from the surface actually created, so drawTick knows whether to blit through a device
    // context or convert into YUV.
    YuvOrder mode = YuvOrder::contextCopy;
    ovl::TimerId timer = 0;
    // Set while a frame is drawn, so a tick arriving during it returns at once.
    bool busy = false;
};

State g;

void stopTimer()
{
    // Zero marks no timer, so calling this again does nothing.
    if (g.timer)
        ovl::killTimer(g.timer);
    g.timer = 0;
}

// Each handle is cleared after release, so this can run any number of times: from Initialize, from
// fail and at unload.
void releaseAll()
{
    stopTimer();
    if (g.bitmap)
        ovl::deleteObject(g.bitmap);
    g.bitmap = {};
    g.bitmapBits = nullptr;
    if (g.overlay)
        ovl::releaseSurface(g.overlay);
    g.overlay = {};
    releaseDisplaySet(&g.display);
}

// Surfaces go first, then the display object, when the library unloads.
struct ReleaseOnUnload {
    // Runs at unload, after Finalize, which leaves the overlay surface and the display set for
    // this to release.
    ~ReleaseOnUnload() { releaseAll(); }
} g_releaseOnUnload;

int32_t roundToEven(double v)
{
    // Example: width 200 at zoom 3 gives 66.67, rounded to 67; a NaN quotient or one above 1e9
    // gives 0, which skips the capture.
    if (!(v >= 0) || v > 1e9)  // a zoom of zero or below, or not a number
        return 0;
    return int32_t(std::nearbyint(v));
}

// The drawing mode follows the surface the card actually gave us: a device-context copy
// for RGB surfaces, the matching byte order for YUV ones.
YuvOrder modeFor(const ovl::PixelFormat& format)
{
    // UYVY gets its own order; any other FourCC is treated as YUY2.
    if (format.kind == ovl::pixelFourCC)
        return format.fourCC == ovl::makeFourCC('U', 'Y', 'V', 'Y') ? YuvOrder::uyvy : YuvOrder::yuy2;
    return YuvOrder::contextCopy;
}

const char* createOverlaySurface()
{
    // formatEntry clamps, so a format of 7 uses the last table entry and -2 tries them all.
    const int entry = formatEntry(g.format);
    if (entry == kTryAllFormats) {
        // Formats are tried in table order and the first the card accepts is kept.
        for (const PixelFormatEntry& e : kPixelFormats)
            if (ovl::createSurface(g.display.display, overlaySurfaceDesc(g.width, g.height, e.format), &g.overlay))
                return nullptr;
        return "None of the tested pixel formats was accepted";
    }
    if (!ovl::createSurface(g.display.display, overlaySurfaceDesc(g.width, g.height, kPixelFormats[entry].format),
                            &g.overlay))
        return "A DirectX function failed";
    return nullptr;
}

bool convertToYuv()
{
    ovl::LockedSurface locked;
    if (!ovl::lockSurface(g.overlay, &locked, ovl::lockWait))
        return false;
    // The target takes the smaller of the bitmap and locked sizes, so the conversion covers only
    // what both share.
    YuvImage target{locked.bits, locked.pitch, std::min(g.width, locked.width), std::min(g.height, locked.height)};
    rgbBitmapToYuv(g.bitmapBits, g.width, g.height, target, g.mode);
    return ovl::unlockSurface(g.overlay);
}

// Draws a two-pixel black border at the bitmap's edges and a grey one just inside; the old pen is
// selected back before the new pens are deleted.
void drawFrame(ovl::DcHandle dc)
{
    const int32_t w = g.width, h = g.height;
    const ovl::ObjectHandle black = ovl::createPen(ovl::penSolid, 2, ovl::makeColour(0, 0, 0));
    const ovl::ObjectHandle grey = ovl::createPen(ovl::penSolid, 2, ovl::makeColour(0xA0, 0xA0, 0xA0));
    const ovl::ObjectHandle before = ovl::selectObject(dc, black);
    ovl::moveTo(dc, 0, 0);
    ovl::lineTo(dc, w, 0);
    ovl::lineTo(dc, w, h);
    ovl::lineTo(dc, 0, h);
    ovl::lineTo(dc, 0, 0);
    ovl::selectObject(dc, grey);
    ovl::moveTo(dc, 1, 1);
    ovl::lineTo(dc, w - 2, 1);
    ovl::lineTo(dc, w - 2, h - 2);
    ovl::lineTo(dc, 1, h - 2);
    ovl::lineTo(dc, 1, 1);
    ovl::selectObject(dc, before);
    ovl::deleteObject(black);
    ovl::deleteObject(grey);
}

// One frame; returns the message of a failure, or null.
const char* drawTick()
{
    // The area follows the coordinates the arrow keys move.
    const ovl::Rect area{g.left, g.top, g.left + g.width, g.top + g.height};

    const ovl::DcHandle screen = ovl::getScreenDC();
    const ovl::DcHandle memory = ovl::createCompatibleDC(screen);
    const ovl::ObjectHandle memoryBefore = ovl::selectObject(memory, g.bitmap);

    // The capture is the area divided by the zoom: a 200x150 area at zoom 2 takes 100x75 from
    // (left + 25, top + 18) and stretches it back to 200x150.
    const int32_t a = roundToEven(g.width / g.zoom);
    const int32_t b = roundToEven(g.height / g.zoom);
    ovl::DcHandle capture;
    ovl::ObjectHandle captureBitmap, captureBefore;
    // With a zero capture size the bitmap keeps the previous frame's pixels and only the border is
    // redrawn.
    if (a > 0 && b > 0) {
        capture = ovl::createCompatibleDC(screen);
        captureBitmap = ovl::createCompatibleBitmap(screen, a, b);
        captureBefore = ovl::selectObject(capture, captureBitmap);
        ovl::bitBlt(capture, 0, 0, a, b, screen, area.left + a / 4, area.top + b / 4, ovl::ropSourceCopy);
        ovl::stretchBlt(memory, 0, 0, g.width, g.height, capture, 0, 0, a, b, ovl::ropSourceCopy);
    }
    drawFrame(memory);

    const char* failure = nullptr;
    // RGB surfaces get a stretch from the memory DC; the surface DC is released whether or not the
    // blit worked.
    if (g.mode == YuvOrder::contextCopy) {
        ovl::DcHandle surfaceDc;
        bool drawn = ovl::getSurfaceDC(g.overlay, &surfaceDc);
        if (drawn) {
            drawn = ovl::stretchBlt(surfaceDc, 0, 0, g.width, g.height, memory, 0, 0, g.width, g.height,
                                    ovl::ropSourceCopy);
            ovl::releaseSurfaceDC(g.overlay, surfaceDc);
        }
        if (!drawn)
            failure = "Drawing the image to the overlays surface failed";
    } else if (!convertToYuv()) {
        failure = "Converting the image from RGB to YUV failed";
    }

    // The overlay is shown only after a frame was drawn, placed over the area's own screen
    // rectangle.
    if (!failure) {
        ovl::DriverCaps caps;
        ovl::getDriverCaps(g.display.display, &caps);
        const ovl::Rect source{0, 0, g.width, g.height};
        if (!ovl::updateOverlay(g.overlay, &source, g.display.primary, &area, ovl::overlayShow))
            failure = "Displaying the overlay on screen failed";
    }

    // Clean-up runs on every path: the capture DC gets its old object back before deletion, and
    // the screen DC is released last.
    if (capture) {
        ovl::selectObject(capture, captureBefore);
        ovl::deleteDC(capture);
    }
    if (captureBitmap)
        ovl::deleteObject(captureBitmap);
    ovl::selectObject(memory, memoryBefore);
    ovl::deleteDC(memory);
    ovl::releaseScreenDC(screen);
    return failure;
}

void tick(ovl::TimerId, uint32_t)
{
    if (g.busy)
        return;
    g.busy = true;
    if (const char* failure = drawTick()) {
        // Stop for good before the box opens, so its modal loop cannot tick again.
        stopTimer();
        showError(failure);
    }
    g.busy = false;
}

// Reports the failure, releases everything made so far and returns Initialize's failure status.
int32_t fail(const char* message)
{
    showError(message);
    releaseAll();
    return 1;
}

}  // namespace

OVERLAY_EXPORT int32_t Initialize(int32_t hostValue1, int32_t hostValue2, int32_t hostValue3, int32_t hostValue4,
                                  const double* zoom, int32_t left, int32_t top, const int32_t* heightRef,
                                  const int32_t* widthRef, int32_t format, OverlayTransformProc transform,
                                  void* transformContext)
{
    // One instance per process: a second Initialize starts afresh.
    releaseAll();

    g.hostValues[0] = hostValue1;
    g.hostValues[1] = hostValue2;
    g.hostValues[2] = hostValue3;
    g.hostValues[3] = hostValue4;
    g.zoomRef = zoom;
    g.left = left;
    g.top = top;
    g.heightRef = heightRef;
    g.widthRef = widthRef;
    g.format = format;
    g.transform = transform;
    g.transformContext = transformContext;
    g.busy = false;

    // Null pointers fall back to zoom 1 and a zero-size area.
    g.zoom = zoom ? *zoom : 1.0;
    g.width = widthRef ? *widthRef : 0;
    g.height = heightRef ? *heightRef : 0;
    g.area = ovl::Rect{left, top, left + g.width, top + g.height};
    g.transformed = {};
    // The host transform runs once, before any display object exists.
    if (transform)
        transform(transformContext, &g.transformed, &g.area, g.hostValues, g.zoom);
    g.transformedWidth = g.transformed.right - g.transformed.left;
    g.transformedHeight = g.transformed.bottom - g.transformed.top;

    // The display set comes first because the overlay surface is created from its display object.
    if (const char* failure = setUpDisplay(&g.display))
        return fail(failure);
    if (const char* failure = createOverlaySurface())
        return fail(failure);

    ovl::BitmapInfoHeader header;
    // A 40-byte header for a 32-bit uncompressed bitmap; for 200x150, sizeImage is 200 * 150 * 4 =
    // 120000 bytes.
    header.size = 40;
    header.width = g.width;
    header.height = g.height;  // positive: stored bottom-up
    header.planes = 1;
    header.bitCount = 32;
    header.compression = 0;
    header.sizeImage = uint32_t(g.width) * uint32_t(g.height) * 4;
    const ovl::DcHandle screen = ovl::getScreenDC();
    void* bits = nullptr;
    // bits receives the pixel memory that the YUV conversion later reads through g.bitmapBits.
    g.bitmap = ovl::createBitmapSection(screen, header, &bits);
    ovl::releaseScreenDC(screen);
    g.bitmapBits = static_cast<const uint8_t*>(bits);
    if (!g.bitmap || !bits)
        return fail("A DirectX function failed");

    // The mode follows the created surface's format, which under -1 is the first table entry the
    // card accepted.
    ovl::PixelFormat created;
    if (!ovl::getSurfacePixelFormat(g.overlay, &created))
        return fail("A DirectX function failed");
    g.mode = modeFor(created);

    // Starting the timer is the last step; from then on each tick draws one frame until a failure
    // or Finalize stops it.
    g.timer = ovl::setTimer(kTickMs, tick);
    if (!g.timer)
        return fail("A DirectX function failed");
    return 0;
}

OVERLAY_EXPORT void Finalize()
{
    // Hides the overlay and frees the bitmap; the surface and display set stay until the library
    // unloads or Initialize runs again.
    stopTimer();
    if (g.overlay)
        ovl::updateOverlay(g.overlay, nullptr, ovl::SurfaceHandle{}, nullptr, ovl::overlayHide);
    if (g.bitmap)
        ovl::deleteObject(g.bitmap);
    g.bitmap = {};
    g.bitmapBits = nullptr;
}

OVERLAY_EXPORT void HandlePluginMessage(int32_t key)
{
    // Each arrow moves the area 10 pixels and other codes are ignored; only left and top change,
    // so the next tick shows the moved area at the same size.
    switch (key) {
    case 37:
        g.left -= 10;
        break;  // left arrow
    case 38:
        g.top -= 10;
        break;  // up
    case 39:
        g.left += 10;
        break;  // right
    case 40:
        g.top += 10;
        break;  // down
    default:
        break;
    }
}
