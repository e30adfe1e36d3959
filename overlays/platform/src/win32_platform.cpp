// The platform layer on Windows itself: DirectDraw 7 for the display object
// and surfaces, GDI for device contexts, bitmaps, blits and pens, user-
// interface calls for thread timers and message boxes. Each plug-in DLL
// compiles this file in, so it depends on system DLLs only.
//
// The layer's handles are small integers; here they name entries of tables
// that hold the real interface pointers and GDI handles. A stale or unknown
// handle fails cleanly, as the layer promises.

#include "ovl/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <ddraw.h>

#include <cstddef>
#include <cstring>
#include <map>

namespace ovl {

// The records the display host's DirectDraw and GDI read, at their sizes.
static_assert(sizeof(DDPIXELFORMAT) == 32, "pixel format records are 32 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "bitmap headers are 40 bytes");
#if defined(__i386__)
static_assert(sizeof(DDSURFACEDESC2) == 124 && offsetof(DDSURFACEDESC2, ddpfPixelFormat) == 72
                  && offsetof(DDSURFACEDESC2, ddsCaps) == 104,
              "the 32-bit surface description");
#endif

namespace {

// One table per kind of handle; ids count up and are never reused while the
// module is loaded, so a stale id cannot reach a newer object.
template<class T> class Table
{
public:
    // Ids start at 1 because of the pre-increment, so 0 never names an entry and stays free to
    // mean "no handle" here and in findIf.
    uint32_t add(const T& value)
    {
        const uint32_t id = ++last_;
        entries_[id] = value;
        return id;
    }
    // The pointer points into the map, so adding other entries leaves it valid, but removing this
    // id leaves it dangling.
    T* find(uint32_t id)
    {
        const auto it = entries_.find(id);
        return it == entries_.end() ? nullptr : &it->second;
    }
    void remove(uint32_t id) { entries_.erase(id); }
    // Walks the entries in ascending id order and returns the first match, or 0 when nothing
    // matches; that works because no entry has id 0.
    template<class Pred> uint32_t findIf(Pred pred)
    {
        for (auto& [id, value] : entries_)
            if (pred(value))
                return id;
        return 0;
    }

private:
    std::map<uint32_t, T> entries_;
    uint32_t last_ = 0;
};

struct Display {
    IDirectDraw7* object = nullptr;
    uint32_t primary = 0;  // the last primary surface made on it: where a hidden overlay was shown
};

// dc and dcId are set together by getSurfaceDC and cleared together on release, so a surface has
// at most one device context out at a time.
struct Surface {
    IDirectDrawSurface7* surface = nullptr;
    uint32_t display = 0;
    HDC dc = nullptr;  // while the surface's device context is out
    uint32_t dcId = 0;
};

// The kind decides which call may end a context: releaseScreenDC takes only screen, deleteDC only
// memory, and a surface context goes back only through releaseSurfaceDC.
enum class DcKind { screen, memory, surface };

struct Dc {
    HDC dc = nullptr;
    DcKind kind = DcKind::memory;
};

// For an entry whose ours is false, deleteObject drops only the table entry and never calls
// DeleteObject.
struct Object {
    HGDIOBJ object = nullptr;
    bool ours = true;  // false: the context's stock object, handed back by a select
};

Table<Display> g_displays;
Table<Surface> g_surfaces;
Table<Dc> g_dcs;
Table<Object> g_objects;
// Keyed by the id SetTimer returns, which is also the TimerId handed to callers.
std::map<UINT_PTR, TimerProc> g_timers;

// A DirectDraw record cleared, with its own size in dwSize as every call
// that takes one checks.
template<class Record> Record sizedRecord()
{
    // Clearing every byte leaves all flag fields at zero, so callers OR in only the parts they
    // fill.
    Record r;
    std::memset(&r, 0, sizeof r);
    r.dwSize = sizeof r;
    return r;
}

// A FourCC format carries only its code and bit count; any other kind is sent as RGB with its
// three masks.
DDPIXELFORMAT toDirectDraw(const PixelFormat& f)
{
    DDPIXELFORMAT p = sizedRecord<DDPIXELFORMAT>();
    if (f.kind == pixelFourCC) {
        p.dwFlags = DDPF_FOURCC;
        p.dwFourCC = f.fourCC;
        p.dwYUVBitCount = f.bitCount;
    } else {
        p.dwFlags = DDPF_RGB;
        p.dwRGBBitCount = f.bitCount;
        p.dwRBitMask = f.redMask;
        p.dwGBitMask = f.greenMask;
        p.dwBBitMask = f.blueMask;
    }
    return p;
}

// Any format without the FourCC flag is reported as RGB, whatever other flags it carries.
PixelFormat fromDirectDraw(const DDPIXELFORMAT& p)
{
    PixelFormat f;
    if (p.dwFlags & DDPF_FOURCC) {
        f.kind = pixelFourCC;
        f.fourCC = p.dwFourCC;
        f.bitCount = p.dwYUVBitCount;
    } else {
        f.kind = pixelRgb;
        f.bitCount = p.dwRGBBitCount;
        f.redMask = p.dwRBitMask;
        f.greenMask = p.dwGBitMask;
        f.blueMask = p.dwBBitMask;
    }
    return f;
}

RECT toRect(const Rect& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

// An unknown or released id gives a null HDC rather than failing, and each caller decides what
// null means.
HDC dcOf(DcHandle h)
{
    const Dc* d = g_dcs.find(h.id);
    return d ? d->dc : nullptr;
}

// A timer already dropped from g_timers is ignored here, so a message still queued after killTimer
// calls nothing.
void CALLBACK timerTrampoline(HWND, UINT, UINT_PTR id, DWORD time)
{
    const auto it = g_timers.find(id);
    if (it != g_timers.end())
        it->second(TimerId(id), time);
}

}  // namespace

// ---- display object and surfaces -------------------------------------------

bool createDisplay(DisplayHandle* out)
{
    *out = {};
    void* object = nullptr;
    // A null driver GUID asks for the default display driver.
    if (FAILED(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr)) || !object)
        return false;
    // primary starts at 0, meaning no primary surface has been made yet.
    out->id = g_displays.add(Display{static_cast<IDirectDraw7*>(object), 0});
    return true;
}

bool setCooperativeLevel(DisplayHandle display, WindowHandle window, uint32_t level)
{
    Display* d = g_displays.find(display.id);
    // Only the normal level with no window is accepted; anything else fails without calling
    // DirectDraw.
    if (!d || window || level != cooperativeNormal)
        return false;
    return SUCCEEDED(d->object->SetCooperativeLevel(nullptr, DDSCL_NORMAL));
}

bool createSurface(DisplayHandle display, const SurfaceDesc& desc, SurfaceHandle* out)
{
    *out = {};
    Display* d = g_displays.find(display.id);
    if (!d)
        return false;
    DDSURFACEDESC2 dd = sizedRecord<DDSURFACEDESC2>();
    // Each field bit maps to one DirectDraw flag, and a value counts only when its bit is set in
    // desc.fields.
    if (desc.fields & descCaps) {
        dd.dwFlags |= DDSD_CAPS;
        if (desc.caps & capPrimarySurface)
            dd.ddsCaps.dwCaps |= DDSCAPS_PRIMARYSURFACE;
        if (desc.caps & capOverlay)
            dd.ddsCaps.dwCaps |= DDSCAPS_OVERLAY;
        if (desc.caps & capVideoMemory)
            dd.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
    }
    if (desc.fields & descWidth) {
        dd.dwFlags |= DDSD_WIDTH;
        dd.dwWidth = DWORD(desc.width);
    }
    if (desc.fields & descHeight) {
        dd.dwFlags |= DDSD_HEIGHT;
        dd.dwHeight = DWORD(desc.height);
    }
    if (desc.fields & descPixelFormat) {
        dd.dwFlags |= DDSD_PIXELFORMAT;
        dd.ddpfPixelFormat = toDirectDraw(desc.pixelFormat);
    }
    if (desc.fields & descBackBufferCount) {
        dd.dwFlags |= DDSD_BACKBUFFERCOUNT;
        dd.dwBackBufferCount = desc.backBufferCount;
    }
    IDirectDrawSurface7* surface = nullptr;
    if (FAILED(d->object->CreateSurface(&dd, &surface, nullptr)) || !surface)
        return false;
    out->id = g_surfaces.add(Surface{surface, display.id, nullptr, 0});
    // The newest surface asking for primary caps replaces any earlier one as the display's
    // primary, and updateOverlay falls back to it.
    if (desc.caps & capPrimarySurface)
        d->primary = out->id;
    return true;
}

bool getDriverCaps(DisplayHandle display, DriverCaps* out)
{
    *out = {};
    Display* d = g_displays.find(display.id);
    if (!d)
        return false;
    // The DirectX 7 capability record, 380 bytes.
    DDCAPS_DX7 caps = sizedRecord<DDCAPS_DX7>();
    static_assert(sizeof caps == 380);
    // dwSize is already 380, so DirectDraw fills the DirectX 7 layout even though GetCaps is
    // declared with the plain DDCAPS type.
    if (FAILED(d->object->GetCaps(reinterpret_cast<DDCAPS*>(&caps), nullptr)))
        return false;
    if (caps.dwCaps & DDCAPS_OVERLAY)
        out->caps |= driverCapOverlay;
    return true;
}

// Surfaces made on this display are not released here; their records keep the old display id,
// which no longer resolves, so updateOverlay's fallback finds no primary for them.
void releaseDisplay(DisplayHandle display)
{
    Display* d = g_displays.find(display.id);
    if (!d)
        return;
    d->object->Release();
    g_displays.remove(display.id);
}

bool lockSurface(SurfaceHandle surface, LockedSurface* out, uint32_t flags)
{
    *out = {};
    Surface* s = g_surfaces.find(surface.id);
    if (!s)
        return false;
    DDSURFACEDESC2 dd = sizedRecord<DDSURFACEDESC2>();
    // A null rectangle locks the whole surface. Without lockWait, DirectDraw returns at once when
    // the surface is busy instead of waiting. A null pointer from a lock that succeeded still
    // counts as failure.
    if (FAILED(s->surface->Lock(nullptr, &dd, (flags & lockWait) ? DDLOCK_WAIT : 0, nullptr)) || !dd.lpSurface)
        return false;
    out->bits = static_cast<uint8_t*>(dd.lpSurface);
    // Pitch is bytes per row and may exceed width times bytes per pixel; a 640-pixel 32-bit
    // surface can report 2560 or more.
    out->pitch = int32_t(dd.lPitch);
    out->width = int32_t(dd.dwWidth);
    out->height = int32_t(dd.dwHeight);
    out->pixelFormat = fromDirectDraw(dd.ddpfPixelFormat);
    return true;
}

bool unlockSurface(SurfaceHandle surface)
{
    Surface* s = g_surfaces.find(surface.id);
    return s && SUCCEEDED(s->surface->Unlock(nullptr));
}

bool getSurfacePixelFormat(SurfaceHandle surface, PixelFormat* out)
{
    *out = {};
    Surface* s = g_surfaces.find(surface.id);
    if (!s)
        return false;
    DDPIXELFORMAT p = sizedRecord<DDPIXELFORMAT>();
    if (FAILED(s->surface->GetPixelFormat(&p)))
        return false;
    *out = fromDirectDraw(p);
    return true;
}

bool getSurfaceDC(SurfaceHandle surface, DcHandle* out)
{
    *out = {};
    Surface* s = g_surfaces.find(surface.id);
    // Fails while a context from this surface is still out, so a second call must wait for
    // releaseSurfaceDC.
    if (!s || s->dc)
        return false;
    HDC dc = nullptr;
    if (FAILED(s->surface->GetDC(&dc)) || !dc)
        return false;
    s->dc = dc;
    // Registered as a surface kind so releaseScreenDC and deleteDC refuse it.
    s->dcId = g_dcs.add(Dc{dc, DcKind::surface});
    out->id = s->dcId;
    return true;
}

bool releaseSurfaceDC(SurfaceHandle surface, DcHandle dc)
{
    Surface* s = g_surfaces.find(surface.id);
    // The handle must be the exact one this surface handed out, not any context.
    if (!s || !s->dc || s->dcId != dc.id)
        return false;
    const bool ok = SUCCEEDED(s->surface->ReleaseDC(s->dc));
    // The table entry and the surface's record are cleared even when ReleaseDC fails, so the
    // handle is dead either way.
    g_dcs.remove(s->dcId);
    s->dc = nullptr;
    s->dcId = 0;
    return ok;
}

bool updateOverlay(SurfaceHandle overlay, const Rect* source, SurfaceHandle dest, const Rect* destRect, uint32_t flags)
{
    Surface* s = g_surfaces.find(overlay.id);
    if (!s)
        return false;
    // Hiding needs no destination from the caller: the display's primary surface serves.
    Surface* target = g_surfaces.find(dest.id);
    if (!target) {
        const Display* d = g_displays.find(s->display);
        // With no primary made, d->primary is 0, find(0) finds nothing, and the call fails.
        target = d ? g_surfaces.find(d->primary) : nullptr;
    }
    if (!target)
        return false;
    // A rectangle is passed only when the caller gives one; null lets DirectDraw use the whole
    // surface.
    RECT src{}, dst{};
    if (source)
        src = toRect(*source);
    if (destRect)
        dst = toRect(*destRect);
    DWORD how = 0;
    if (flags & overlayShow)
        how |= DDOVER_SHOW;
    if (flags & overlayHide)
        how |= DDOVER_HIDE;
    return SUCCEEDED(
        s->surface->UpdateOverlay(source ? &src : nullptr, target->surface, destRect ? &dst : nullptr, how, nullptr));
}

void releaseSurface(SurfaceHandle surface)
{
    Surface* s = g_surfaces.find(surface.id);
    if (!s)
        return;
    // A context still out is handed back before the surface itself is released.
    if (s->dc) {
        s->surface->ReleaseDC(s->dc);
        g_dcs.remove(s->dcId);
    }
    s->surface->Release();
    g_surfaces.remove(surface.id);
}

// ---- device contexts, bitmaps, pens ------------------------------------------

DcHandle getScreenDC()
{
    // A null window gives a context for the whole screen.
    HDC dc = GetDC(nullptr);
    return dc ? DcHandle{g_dcs.add(Dc{dc, DcKind::screen})} : DcHandle{};
}

bool releaseScreenDC(DcHandle dc)
{
    Dc* d = g_dcs.find(dc.id);
    if (!d || d->kind != DcKind::screen)
        return false;
    // ReleaseDC returns 1 when it released the context; the entry is removed either way.
    const bool ok = ReleaseDC(nullptr, d->dc) == 1;
    g_dcs.remove(dc.id);
    return ok;
}

DcHandle createCompatibleDC(DcHandle dc)
{
    // An unknown handle passes null, which gives a memory context compatible with the screen.
    HDC made = CreateCompatibleDC(dcOf(dc));
    return made ? DcHandle{g_dcs.add(Dc{made, DcKind::memory})} : DcHandle{};
}

bool deleteDC(DcHandle dc)
{
    Dc* d = g_dcs.find(dc.id);
    // Screen and surface contexts are refused here; each has its own release call.
    if (!d || d->kind != DcKind::memory)
        return false;
    const bool ok = DeleteDC(d->dc) != 0;
    g_dcs.remove(dc.id);
    return ok;
}

ObjectHandle createBitmapSection(DcHandle dc, const BitmapInfoHeader& header, void** bits)
{
    if (bits)
        *bits = nullptr;
    BITMAPINFO info;
    // Zeroing clears the header fields the layer does not copy, such as resolution and colour
    // counts. biSize is taken from the caller as given.
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = header.size;
    info.bmiHeader.biWidth = header.width;
    info.bmiHeader.biHeight = header.height;
    info.bmiHeader.biPlanes = header.planes;
    info.bmiHeader.biBitCount = header.bitCount;
    info.bmiHeader.biCompression = header.compression;
    info.bmiHeader.biSizeImage = header.sizeImage;
    void* pixels = nullptr;
    // No file mapping is passed, so the system allocates the pixel memory, and it lives as long as
    // the bitmap.
    HBITMAP bitmap = CreateDIBSection(dcOf(dc), &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap)
        return {};
    if (bits)
        *bits = pixels;
    return ObjectHandle{g_objects.add(Object{bitmap, true})};
}

ObjectHandle createCompatibleBitmap(DcHandle dc, int32_t width, int32_t height)
{
    HBITMAP bitmap = CreateCompatibleBitmap(dcOf(dc), width, height);
    return bitmap ? ObjectHandle{g_objects.add(Object{bitmap, true})} : ObjectHandle{};
}

ObjectHandle createPen(uint32_t style, int32_t width, uint32_t colour)
{
    if (style != penSolid)
        return {};
    // The colour arrives as 0xRRGGBB and COLORREF wants red in the low byte; 0xFF8000 gives red
    // 255, green 128, blue 0, so the result is 0x0080FF.
    const COLORREF rgb = RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    HPEN pen = CreatePen(PS_SOLID, width, rgb);
    return pen ? ObjectHandle{g_objects.add(Object{pen, true})} : ObjectHandle{};
}

ObjectHandle selectObject(DcHandle dc, ObjectHandle object)
{
    HDC d = dcOf(dc);
    Object* o = g_objects.find(object.id);
    if (!d || !o)
        return {};
    // SelectObject hands back the object of the same type that was selected before.
    HGDIOBJ before = SelectObject(d, o->object);
    if (!before || before == HGDI_ERROR)
        return {};
    // A previous object already in the table keeps its handle, so selecting back and forth adds no
    // duplicates. One the layer did not make is recorded once as not ours.
    if (const uint32_t known = g_objects.findIf([before](const Object& x) { return x.object == before; }))
        return ObjectHandle{known};
    return ObjectHandle{g_objects.add(Object{before, false})};
}

bool deleteObject(ObjectHandle object)
{
    Object* o = g_objects.find(object.id);
    if (!o)
        return false;
    // An entry that is not ours reports success after only dropping the entry.
    const bool ok = !o->ours || DeleteObject(o->object) != 0;
    g_objects.remove(object.id);
    return ok;
}

bool bitBlt(DcHandle dest, int32_t x, int32_t y, int32_t width, int32_t height, DcHandle source, int32_t sourceX,
            int32_t sourceY, uint32_t rop)
{
    HDC d = dcOf(dest), s = dcOf(source);
    // Only source copy is accepted; any other raster operation fails without drawing.
    return d && s && rop == ropSourceCopy && BitBlt(d, x, y, width, height, s, sourceX, sourceY, SRCCOPY) != 0;
}

bool stretchBlt(DcHandle dest, int32_t x, int32_t y, int32_t width, int32_t height, DcHandle source, int32_t sourceX,
                int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop)
{
    HDC d = dcOf(dest), s = dcOf(source);
    // Stretching uses whatever stretch mode the destination context already has.
    return d && s && rop == ropSourceCopy
        && StretchBlt(d, x, y, width, height, s, sourceX, sourceY, sourceWidth, sourceHeight, SRCCOPY) != 0;
}

bool moveTo(DcHandle dc, int32_t x, int32_t y)
{
    HDC d = dcOf(dc);
    // The previous position is discarded.
    return d && MoveToEx(d, x, y, nullptr) != 0;
}

bool lineTo(DcHandle dc, int32_t x, int32_t y)
{
    HDC d = dcOf(dc);
    // Draws with the pen now selected in the context and leaves the current position at x, y.
    return d && LineTo(d, x, y) != 0;
}

// ---- timers and message boxes ------------------------------------------------

TimerId setTimer(uint32_t periodMs, TimerProc proc)
{
    if (!proc)
        return 0;
    // With no window, SetTimer picks a fresh id. The timer fires only while the calling thread
    // dispatches messages, and each tick goes through timerTrampoline.
    const UINT_PTR id = SetTimer(nullptr, 0, periodMs, timerTrampoline);
    if (!id)
        return 0;
    g_timers[id] = proc;
    return TimerId(id);
}

bool killTimer(TimerId id)
{
    const auto it = g_timers.find(UINT_PTR(id));
    if (it == g_timers.end())
        return false;
    // The entry is erased before KillTimer, so a tick already queued finds nothing in the
    // trampoline.
    g_timers.erase(it);
    return KillTimer(nullptr, UINT_PTR(id)) != 0;
}

int messageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style)
{
    // Only an ownerless box with a single OK button is supported; it returns 1 only when the box
    // reports IDOK. Null strings are shown as empty.
    if (owner || style != messageBoxOk)
        return 0;
    return MessageBoxA(nullptr, text ? text : "", caption ? caption : "", MB_OK) == IDOK ? 1 : 0;
}

}  // namespace ovl
