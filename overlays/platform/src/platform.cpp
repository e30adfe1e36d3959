/*
 * Forwards each free function of the platform layer to one process-wide backend pointer.
 * installBackend swaps that pointer and returns the old one, so a backend can put its predecessor
 * back when it goes away. While no backend is installed, every forwarder returns a fixed failure
 * value: false, a zero handle or 0. bitBlt has no backend method of its own and is passed on as a
 * stretch whose source size equals its destination size.
 */
#include "ovl/backend.h"

namespace ovl {

namespace {
// Null until installBackend is first called; it is the only state in this file.
Backend* g_backend = nullptr;
}

Backend::~Backend() = default;

// No checks are made: installing the backend already installed returns that same backend, and
// installing null makes every forwarder fail.
Backend* installBackend(Backend* backend)
{
    Backend* before = g_backend;
    g_backend = backend;
    return before;
}

Backend* installedBackend()
{
    return g_backend;
}

// Each call fails cleanly when no backend is installed.
#define OVL_FORWARD(fail, call) return g_backend ? g_backend->call : fail

bool createDisplay(DisplayHandle* out)
{
    OVL_FORWARD(false, createDisplay(out));
}
bool setCooperativeLevel(DisplayHandle d, WindowHandle w, uint32_t level)
{
    OVL_FORWARD(false, setCooperativeLevel(d, w, level));
}
bool createSurface(DisplayHandle d, const SurfaceDesc& desc, SurfaceHandle* out)
{
    OVL_FORWARD(false, createSurface(d, desc, out));
}
bool getDriverCaps(DisplayHandle d, DriverCaps* out)
{
    OVL_FORWARD(false, getDriverCaps(d, out));
}
// releaseDisplay and releaseSurface return nothing, so with no backend installed they do nothing.
void releaseDisplay(DisplayHandle d)
{
    if (g_backend)
        g_backend->releaseDisplay(d);
}

bool lockSurface(SurfaceHandle s, LockedSurface* out, uint32_t flags)
{
    OVL_FORWARD(false, lockSurface(s, out, flags));
}
bool unlockSurface(SurfaceHandle s)
{
    OVL_FORWARD(false, unlockSurface(s));
}
bool getSurfacePixelFormat(SurfaceHandle s, PixelFormat* out)
{
    OVL_FORWARD(false, getSurfacePixelFormat(s, out));
}
bool getSurfaceDC(SurfaceHandle s, DcHandle* out)
{
    OVL_FORWARD(false, getSurfaceDC(s, out));
}
bool releaseSurfaceDC(SurfaceHandle s, DcHandle dc)
{
    OVL_FORWARD(false, releaseSurfaceDC(s, dc));
}
bool updateOverlay(SurfaceHandle o, const Rect* src, SurfaceHandle dest, const Rect* destRect, uint32_t flags)
{
    OVL_FORWARD(false, updateOverlay(o, src, dest, destRect, flags));
}
void releaseSurface(SurfaceHandle s)
{
    if (g_backend)
        g_backend->releaseSurface(s);
}

DcHandle getScreenDC()
{
    OVL_FORWARD(DcHandle{}, getScreenDC());
}
bool releaseScreenDC(DcHandle dc)
{
    OVL_FORWARD(false, releaseScreenDC(dc));
}
DcHandle createCompatibleDC(DcHandle dc)
{
    OVL_FORWARD(DcHandle{}, createCompatibleDC(dc));
}
bool deleteDC(DcHandle dc)
{
    OVL_FORWARD(false, deleteDC(dc));
}
// *bits is cleared first, so the caller sees null when no backend is installed or when the backend
// fails without writing it.
ObjectHandle createBitmapSection(DcHandle dc, const BitmapInfoHeader& header, void** bits)
{
    if (bits)
        *bits = nullptr;
    OVL_FORWARD(ObjectHandle{}, createBitmapSection(dc, header, bits));
}
ObjectHandle createCompatibleBitmap(DcHandle dc, int32_t w, int32_t h)
{
    OVL_FORWARD(ObjectHandle{}, createCompatibleBitmap(dc, w, h));
}
ObjectHandle createPen(uint32_t style, int32_t width, uint32_t colour)
{
    OVL_FORWARD(ObjectHandle{}, createPen(style, width, colour));
}
ObjectHandle selectObject(DcHandle dc, ObjectHandle object)
{
    OVL_FORWARD(ObjectHandle{}, selectObject(dc, object));
}
bool deleteObject(ObjectHandle object)
{
    OVL_FORWARD(false, deleteObject(object));
}
bool bitBlt(DcHandle dest, int32_t x, int32_t y, int32_t w, int32_t h, DcHandle src, int32_t sx, int32_t sy,
            uint32_t rop)
{
    // The source size is the destination size, so bitBlt(d, 0, 0, 8, 4, s, 2, 2, rop) becomes
    // stretchBlt(d, 0, 0, 8, 4, s, 2, 2, 8, 4, rop), a one-to-one copy.
    OVL_FORWARD(false, stretchBlt(dest, x, y, w, h, src, sx, sy, w, h, rop));
}
bool stretchBlt(DcHandle dest, int32_t x, int32_t y, int32_t w, int32_t h, DcHandle src, int32_t sx, int32_t sy,
                int32_t sw, int32_t sh, uint32_t rop)
{
    OVL_FORWARD(false, stretchBlt(dest, x, y, w, h, src, sx, sy, sw, sh, rop));
}
bool moveTo(DcHandle dc, int32_t x, int32_t y)
{
    OVL_FORWARD(false, moveTo(dc, x, y));
}
bool lineTo(DcHandle dc, int32_t x, int32_t y)
{
    OVL_FORWARD(false, lineTo(dc, x, y));
}

TimerId setTimer(uint32_t periodMs, TimerProc proc)
{
    // TimerId 0 is the "no timer" value that callers test for.
    OVL_FORWARD(TimerId{0}, setTimer(periodMs, proc));
}
bool killTimer(TimerId id)
{
    OVL_FORWARD(false, killTimer(id));
}

int messageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style)
{
    // A null text or caption reaches the backend as an empty string, so a backend can build
    // strings from both without testing for null.
    OVL_FORWARD(0, messageBox(owner, text ? text : "", caption ? caption : "", style));
}

#undef OVL_FORWARD

}  // namespace ovl
