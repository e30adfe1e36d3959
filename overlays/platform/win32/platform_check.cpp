// Exercises the Windows platform layer (win32_platform.cpp) on the system's
// own DirectDraw and GDI, the parts the overlay plug-ins reach only when the
// card offers overlays: an off-screen surface locked, written and read back,
// its device context drawn into with a stretched bitmap and pens, the screen
// captured, a thread timer ticking through the message loop, stale handles
// refused. Prints one line per check; exits 1 when one fails.
#include "ovl/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

int g_failures = 0;
int g_ticks = 0;

void check(bool ok, const char* what)
{
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what);
    if (!ok)
        ++g_failures;
}

void onTick(ovl::TimerId, uint32_t)
{
    ++g_ticks;
}

void pump(DWORD ms)
{
    const DWORD end = GetTickCount() + ms;
    while (int32_t(end - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
}

// Pixel (x, y) of a 32-bit surface, as 0x00RRGGBB.
uint32_t pixel(const ovl::LockedSurface& s, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, s.bits + y * s.pitch + x * 4, 4);
    return v & 0xFFFFFF;
}

}  // namespace

int main()
{
    constexpr int32_t w = 32, h = 24;
    ovl::DisplayHandle display;
    check(ovl::createDisplay(&display) && display, "DirectDraw 7 object for the default device");
    check(ovl::setCooperativeLevel(display, ovl::WindowHandle{}, ovl::cooperativeNormal), "normal cooperative level");
    ovl::SurfaceDesc primaryDesc;
    primaryDesc.fields = ovl::descCaps;
    primaryDesc.caps = ovl::capPrimarySurface;
    ovl::SurfaceHandle primary;
    check(ovl::createSurface(display, primaryDesc, &primary), "primary surface");
    ovl::DriverCaps caps;
    check(ovl::getDriverCaps(display, &caps), "driver capabilities (380-byte record)");
    std::printf("INFO the driver %s overlays\n", (caps.caps & ovl::driverCapOverlay) ? "offers" : "does not offer");

    // A plain 32-bit surface in the format of the first table entry.
    ovl::SurfaceDesc desc;
    desc.fields = ovl::descWidth | ovl::descHeight | ovl::descPixelFormat;
    desc.width = w;
    desc.height = h;
    desc.pixelFormat = {ovl::pixelRgb, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF};
    ovl::SurfaceHandle surface;
    check(ovl::createSurface(display, desc, &surface), "off-screen 32-bit surface");
    ovl::PixelFormat format;
    check(ovl::getSurfacePixelFormat(surface, &format) && ovl::samePixelFormat(format, desc.pixelFormat),
          "the surface reports the pixel format it was made with");

    ovl::LockedSurface locked;
    bool lockOk = ovl::lockSurface(surface, &locked, ovl::lockWait);
    check(lockOk && locked.bits && locked.pitch >= w * 4 && locked.width == w && locked.height == h,
          "lock: memory, pitch and size");
    if (lockOk) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(locked.bits + y * locked.pitch + x * 4, "\x10\x20\x30\x00", 4);
        check(ovl::unlockSurface(surface), "unlock");
    }

    // A bottom-up DIB section, filled blue, stretched into the surface's
    // device context, then a white frame drawn with a pen.
    const ovl::DcHandle screen = ovl::getScreenDC();
    check(bool(screen), "screen device context");
    ovl::BitmapInfoHeader header;
    header.width = w / 2;
    header.height = h / 2;
    header.sizeImage = uint32_t(w / 2 * h / 2 * 4);
    void* bits = nullptr;
    const ovl::ObjectHandle bitmap = ovl::createBitmapSection(screen, header, &bits);
    check(bitmap && bits, "device-independent bitmap section");
    if (bits)
        for (int i = 0; i < w / 2 * h / 2; ++i)
            std::memcpy(static_cast<uint8_t*>(bits) + i * 4, "\xFF\x00\x00\x00", 4);  // blue, green, red, unused
    const ovl::DcHandle memory = ovl::createCompatibleDC(screen);
    const ovl::ObjectHandle before = ovl::selectObject(memory, bitmap);
    check(bool(before), "select the bitmap (the context's own bitmap comes back)");

    ovl::DcHandle surfaceDc;
    check(ovl::getSurfaceDC(surface, &surfaceDc), "surface device context");
    check(ovl::stretchBlt(surfaceDc, 0, 0, w, h, memory, 0, 0, w / 2, h / 2, ovl::ropSourceCopy),
          "stretch the bitmap onto the surface");
    const ovl::ObjectHandle pen = ovl::createPen(ovl::penSolid, 1, ovl::makeColour(0xFF, 0xFF, 0xFF));
    const ovl::ObjectHandle penBefore = ovl::selectObject(surfaceDc, pen);
    ovl::moveTo(surfaceDc, 0, 0);
    check(ovl::lineTo(surfaceDc, w, 0), "a pen line");
    ovl::selectObject(surfaceDc, penBefore);
    ovl::DcHandle second;
    check(!ovl::getSurfaceDC(surface, &second) && !second, "a second device context of the same surface is refused");
    check(ovl::releaseSurfaceDC(surface, surfaceDc), "release the surface's device context");
    check(ovl::deleteObject(pen), "delete the pen");

    lockOk = ovl::lockSurface(surface, &locked, ovl::lockWait);
    if (lockOk) {
        check(pixel(locked, w / 2, h / 2) == 0x0000FF, "the stretched bitmap is on the surface (blue)");
        check(pixel(locked, 3, 0) == 0xFFFFFF, "the pen line is on the surface's top row (white)");
        ovl::unlockSurface(surface);
    } else {
        check(false, "lock again to read back");
    }

    // A capture of the desktop into a compatible bitmap.
    const ovl::DcHandle capture = ovl::createCompatibleDC(screen);
    const ovl::ObjectHandle captureBitmap = ovl::createCompatibleBitmap(screen, 16, 16);
    const ovl::ObjectHandle captureBefore = ovl::selectObject(capture, captureBitmap);
    check(ovl::bitBlt(capture, 0, 0, 16, 16, screen, 10, 10, ovl::ropSourceCopy), "capture part of the desktop");
    ovl::selectObject(capture, captureBefore);
    check(ovl::deleteDC(capture) && ovl::deleteObject(captureBitmap), "free the capture");

    ovl::selectObject(memory, before);
    check(ovl::deleteDC(memory), "delete the memory context");
    check(ovl::deleteObject(bitmap), "delete the bitmap");
    check(ovl::releaseScreenDC(screen), "release the screen context");
    check(!ovl::releaseScreenDC(screen) && !ovl::deleteObject(bitmap), "stale handles are refused");

    // A thread timer ticks through this thread's message loop, and stops.
    const ovl::TimerId timer = ovl::setTimer(20, onTick);
    pump(300);
    check(timer && g_ticks >= 3, "a 20 ms thread timer ticks in the message loop");
    check(ovl::killTimer(timer), "kill the timer");
    const int ticks = g_ticks;
    pump(100);
    check(g_ticks == ticks, "no tick after the timer is killed");
    check(!ovl::killTimer(timer), "a killed timer cannot be killed again");

    ovl::releaseSurface(surface);
    check(!ovl::lockSurface(surface, &locked, 0), "a released surface is refused");
    ovl::releaseSurface(primary);
    ovl::releaseDisplay(display);
    check(!ovl::createSurface(display, desc, &surface), "a released display is refused");

    std::printf("%s\n", g_failures ? "FAILED" : "PASSED");
    return g_failures ? 1 : 0;
}
