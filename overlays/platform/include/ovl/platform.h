#pragma once
// The narrow window-system layer the overlay plug-ins are written against:
// a display object with overlay surfaces, device contexts with bitmaps, blits
// and pens, thread timers delivered by the caller's message loop, and message
// boxes. Only what the plug-ins use is here.
//
// Every object is a small integer handle owned by the installed backend. A
// call with a stale or null handle, or with no backend installed, fails
// cleanly (false / null handle) instead of touching freed memory, so a plug-in
// that is unloaded late can still release what it holds without harm.

#include <cstdint>

#if defined(OVL_PLATFORM_BUILD)
#define OVL_API __attribute__((visibility("default")))
#else
#define OVL_API
#endif

namespace ovl {

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Handles. Zero is "none".
struct DisplayHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct SurfaceHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct DcHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct ObjectHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};  // bitmap or pen
struct WindowHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
using TimerId = uint32_t;  // 0 = no timer

// ---- display object and surfaces -------------------------------------------

enum PixelKind : uint32_t { pixelRgb = 1, pixelFourCC = 2 };

struct PixelFormat {
    uint32_t kind = 0;                                  // pixelRgb or pixelFourCC
    uint32_t fourCC = 0;                                // pixelFourCC: four characters, first in the lowest byte
    uint32_t bitCount = 0;                              // bits per pixel
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;  // pixelRgb
};

constexpr uint32_t makeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// The same format as far as a surface is concerned: FourCC formats by their
// code alone, RGB formats by their depth and masks.
inline bool samePixelFormat(const PixelFormat& a, const PixelFormat& b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == pixelFourCC)
        return a.fourCC == b.fourCC;
    return a.bitCount == b.bitCount && a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask;
}

// Which members of a SurfaceDesc the caller has set.
enum SurfaceDescField : uint32_t {
    descCaps = 1u << 0,
    descWidth = 1u << 1,
    descHeight = 1u << 2,
    descPixelFormat = 1u << 3,
    descBackBufferCount = 1u << 4,
};

enum SurfaceCap : uint32_t {
    capPrimarySurface = 1u << 0,
    capOverlay = 1u << 1,
    capVideoMemory = 1u << 2,
};

struct SurfaceDesc {
    uint32_t fields = 0;
    uint32_t caps = 0;
    int32_t width = 0, height = 0;
    uint32_t backBufferCount = 0;
    PixelFormat pixelFormat;
};

enum DriverCap : uint32_t { driverCapOverlay = 1u << 0 };

struct DriverCaps {
    uint32_t caps = 0;
};

enum CooperativeLevel : uint32_t { cooperativeNormal = 1 };

enum LockFlag : uint32_t { lockWait = 1u << 0 };

struct LockedSurface {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;  // bytes from one row to the next
    int32_t width = 0, height = 0;
    PixelFormat pixelFormat;
};

enum OverlayFlag : uint32_t { overlayShow = 1u << 0, overlayHide = 1u << 1 };

OVL_API bool createDisplay(DisplayHandle* out);  // the default device
OVL_API bool setCooperativeLevel(DisplayHandle display, WindowHandle window, uint32_t level);
OVL_API bool createSurface(DisplayHandle display, const SurfaceDesc& desc, SurfaceHandle* out);
OVL_API bool getDriverCaps(DisplayHandle display, DriverCaps* out);
OVL_API void releaseDisplay(DisplayHandle display);

OVL_API bool lockSurface(SurfaceHandle surface, LockedSurface* out, uint32_t flags);
OVL_API bool unlockSurface(SurfaceHandle surface);
OVL_API bool getSurfacePixelFormat(SurfaceHandle surface, PixelFormat* out);
OVL_API bool getSurfaceDC(SurfaceHandle surface, DcHandle* out);
OVL_API bool releaseSurfaceDC(SurfaceHandle surface, DcHandle dc);
// Shows, moves or hides an overlay surface over `dest` (a primary surface).
// Null rectangles mean the whole surface; hiding needs no rectangles.
OVL_API bool updateOverlay(SurfaceHandle overlay, const Rect* source, SurfaceHandle dest, const Rect* destRect,
                           uint32_t flags);
OVL_API void releaseSurface(SurfaceHandle surface);

// ---- device contexts, bitmaps, pens ------------------------------------------

// Colours are 0x00RRGGBB.
constexpr uint32_t makeColour(uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// A device-independent bitmap: 32 bits a pixel, stored bottom-up when height
// is positive; each pixel is the bytes blue, green, red, unused in memory.
struct BitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 32;
    uint32_t compression = 0;  // uncompressed
    uint32_t sizeImage = 0;
};

enum RasterOp : uint32_t { ropSourceCopy = 1 };
enum PenStyle : uint32_t { penSolid = 0 };

OVL_API DcHandle getScreenDC();
OVL_API bool releaseScreenDC(DcHandle dc);
OVL_API DcHandle createCompatibleDC(DcHandle dc);
OVL_API bool deleteDC(DcHandle dc);
OVL_API ObjectHandle createBitmapSection(DcHandle dc, const BitmapInfoHeader& header, void** bits);
OVL_API ObjectHandle createCompatibleBitmap(DcHandle dc, int32_t width, int32_t height);
// A pen of `width` pixels covers, around each point p of its line, the pixels
// from p - width/2 to p - width/2 + width - 1 in both directions.
OVL_API ObjectHandle createPen(uint32_t style, int32_t width, uint32_t colour);
// Returns the object the context held before (null on failure).
OVL_API ObjectHandle selectObject(DcHandle dc, ObjectHandle object);
// Fails while the object is selected into a context.
OVL_API bool deleteObject(ObjectHandle object);
OVL_API bool bitBlt(DcHandle dest, int32_t x, int32_t y, int32_t width, int32_t height, DcHandle source,
                    int32_t sourceX, int32_t sourceY, uint32_t rop);
OVL_API bool stretchBlt(DcHandle dest, int32_t x, int32_t y, int32_t width, int32_t height, DcHandle source,
                        int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop);
OVL_API bool moveTo(DcHandle dc, int32_t x, int32_t y);
// Draws from the current position to (x, y), the end point excluded, and
// makes (x, y) the current position.
OVL_API bool lineTo(DcHandle dc, int32_t x, int32_t y);

// ---- timers and message boxes ------------------------------------------------

using TimerProc = void (*)(TimerId id, uint32_t timeMs);

// A timer of the calling thread: the thread's message loop calls `proc` every
// `periodMs`. Returns 0 on failure.
OVL_API TimerId setTimer(uint32_t periodMs, TimerProc proc);
OVL_API bool killTimer(TimerId id);

enum MessageBoxStyle : uint32_t { messageBoxOk = 0 };
// Modal; returns once the user closes it (1 = OK, 0 = could not be shown).
OVL_API int messageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style);

}  // namespace ovl
