/*
 * Implements the simulated backend. Displays, surfaces, device contexts, draw objects and timers
 * live in maps keyed by ids that all come from one counter. A surface is a zero-filled byte buffer
 * whose pitch is rounded up to the card's alignment. A device context resolves through pixelsOf to
 * the desktop, a bitmap or an RGB surface, and stretchBlt and lineTo draw through that view.
 * Timers fire only when the caller drives deliverNextTimer or runTimers, or inside messageBox's
 * simulated modal loop; overlayImage and screenImage decode the shown overlay and lay it over the
 * desktop.
 */
#include "ovl/sim_display.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace ovl::sim {

// A primary surface holds no bytes. locked and dcOut keep locking and device contexts apart:
// lockSurface refuses while a context is out, and getSurfaceDC refuses while the surface is locked
// or another context is out.
struct SimDisplay::Surface {
    bool primary = false;
    int32_t width = 0, height = 0, pitch = 0;
    PixelFormat format;
    std::vector<uint8_t> bytes;
    bool locked = false;
    // 0 means no context is out.
    uint32_t dcOut = 0;  // device context handed out by getSurfaceDC
};

// One struct for both bitmaps and pens, told apart by kind. Stock objects are never erased, and
// selectedInto is never set on them.
struct SimDisplay::DrawObject {
    enum Kind { bitmap, pen } kind = bitmap;
    bool stock = false;
    // bitmap
    int32_t width = 0, height = 0;
    // When true, pixels row 0 is the image's bottom row, and Pixels flips y on every read and
    // write.
    bool bottomUp = false;
    std::vector<uint32_t> pixels;  // rows in storage order, 0x00RRGGBB (blue in the lowest byte)
    // Handle of the memory context this bitmap is selected into, or 0 when it is free; a non-stock
    // bitmap sits in at most one context.
    uint32_t selectedInto = 0;
    // pen
    int32_t penWidth = 1;
    uint32_t colour = 0;
    // How many contexts currently hold this pen; deleteObject refuses while it is above 0.
    int selections = 0;
};

// Screen contexts draw on desktop_, memory contexts on their selected bitmap, and surface contexts
// on their surface's bytes.
struct SimDisplay::Dc {
    enum Kind { screen, memory, onSurface } kind = memory;
    uint32_t bitmap = 0;  // memory contexts
    uint32_t pen = 0;
    uint32_t surface = 0;  // surface contexts
    int32_t x = 0, y = 0;  // current position
};

namespace {

// Handles are unique across displays, so a handle a plug-in kept from an
// earlier display can never name an object of a later one.
uint32_t g_nextHandle = 1;
// Displays, surfaces, contexts, objects and timers all draw ids from this one counter, so ids of
// different kinds never collide either.
uint32_t newHandle()
{
    return g_nextHandle++;
}

constexpr uint32_t kYuy2 = makeFourCC('Y', 'U', 'Y', '2');
constexpr uint32_t kUyvy = makeFourCC('U', 'Y', 'V', 'Y');

// The !(v > 0) test also sends NaN to 0.
uint8_t clampByte(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return uint8_t(std::lround(v));
}

// Scales a masked field to 0..255, rounding to nearest. For mask 0xF800 the shift is 11 and max is
// 31; a field of 31 gives (31*255+15)/31 = 255, and a field of 16 gives (4080+15)/31 = 132.
uint32_t expandChannel(uint32_t value, uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t v = (value & mask) >> shift;
    // 1u << 32 would be undefined, so a full 32-bit mask takes its max directly.
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return uint32_t((uint64_t(v) * 255 + max / 2) / max);
}

// Keeps the top bits of the 8-bit value: for mask 0xF800, 200 >> 3 = 25, which is placed at bit
// 11. For masks wider than 8 bits the value is shifted up, and the new low bits stay 0.
uint32_t packChannel(uint32_t c8, uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t v = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
    return (v << shift) & mask;
}

// Packs a 0x00RRGGBB colour into a surface's masks; decodeRgbPixel undoes it up to the precision
// the masks keep.
uint32_t encodeRgb(const PixelFormat& f, uint32_t colour)
{
    return packChannel((colour >> 16) & 0xFF, f.redMask) | packChannel((colour >> 8) & 0xFF, f.greenMask)
        | packChannel(colour & 0xFF, f.blueMask);
}

// Full-range YCbCr to RGB; each channel is clamped and rounded. For example, y = u = v = 128 gives
// 0x808080.
uint32_t yuvToColour(int y, int u, int v)
{
    const double r = y + 1.402 * (v - 128);
    const double g = y - 0.344136 * (u - 128) - 0.714136 * (v - 128);
    const double b = y + 1.772 * (u - 128);
    return makeColour(clampByte(r), clampByte(g), clampByte(b));
}

// Empty or inverted rectangles fail; {0, 0, 1, 1} is the smallest that passes.
bool validRect(const Rect& r)
{
    return r.right > r.left && r.bottom > r.top;
}

}  // namespace

// A channel whose mask is 0 decodes as 0.
uint32_t decodeRgbPixel(const PixelFormat& format, uint32_t value)
{
    return makeColour(uint8_t(expandChannel(value, format.redMask)), uint8_t(expandChannel(value, format.greenMask)),
                      uint8_t(expandChannel(value, format.blueMask)));
}

// The stock objects exist before the display is installed, so the first context created can
// already point at them.
SimDisplay::SimDisplay(Image desktop, Card card) : desktop_(std::move(desktop)), card_(std::move(card))
{
    // Stock objects every new context starts with: a 1x1 bitmap and a black pen.
    auto bmp = std::make_unique<DrawObject>();
    bmp->kind = DrawObject::bitmap;
    bmp->stock = true;
    bmp->width = bmp->height = 1;
    bmp->pixels.assign(1, 0);
    stockBitmap_ = newHandle();
    objects_[stockBitmap_] = std::move(bmp);
    auto pen = std::make_unique<DrawObject>();
    pen->kind = DrawObject::pen;
    pen->stock = true;
    stockPen_ = newHandle();
    objects_[stockPen_] = std::move(pen);
    // The display is the installed backend from construction on; the one it replaced is kept for
    // the destructor.
    previous_ = installBackend(this);
}

SimDisplay::~SimDisplay()
{
    // If another backend has been installed on top since, that one is left in place.
    if (installedBackend() == this)
        installBackend(previous_);
}

// ---- bookkeeping ----------------------------------------------------------------

SimDisplay::Dc* SimDisplay::dc(DcHandle h)
{
    auto it = dcs_.find(h.id);
    return it == dcs_.end() ? nullptr : it->second.get();
}

SimDisplay::Surface* SimDisplay::surfaceOf(SurfaceHandle h)
{
    auto it = surfaces_.find(h.id);
    return it == surfaces_.end() ? nullptr : it->second.get();
}

// Stock objects are left out, so the count drops to 0 once everything a plug-in created has been
// released. Timers are not counted.
size_t SimDisplay::liveObjects() const
{
    size_t stock = 0;
    for (const auto& [id, o] : objects_)
        stock += o->stock ? 1 : 0;
    return displays_.size() + surfaces_.size() + dcs_.size() + objects_.size() - stock;
}

// createSurface makes only primary and overlay surfaces, so every non-primary surface is an
// overlay; this is the count checked against maxOverlaySurfaces.
int SimDisplay::overlaySurfaces() const
{
    int n = 0;
    for (const auto& [id, s] : surfaces_)
        n += s->primary ? 0 : 1;
    return n;
}

SurfaceView SimDisplay::surface(SurfaceHandle handle) const
{
    SurfaceView view;
    auto it = surfaces_.find(handle.id);
    if (it == surfaces_.end())
        return view;
    const Surface& s = *it->second;
    view.exists = true;
    view.primary = s.primary;
    view.width = s.width;
    view.height = s.height;
    view.pitch = s.pitch;
    view.pixelFormat = s.format;
    // The primary's pixels are desktop_, so it has no byte buffer to show.
    view.bytes = s.primary ? nullptr : s.bytes.data();
    return view;
}

// ---- display object and surfaces ------------------------------------------------

bool SimDisplay::createDisplay(DisplayHandle* out)
{
    if (!out)
        return false;
    *out = {};
    if (faults_.createDisplay)
        return false;
    out->id = newHandle();
    displays_[out->id] = Display{};
    return true;
}

bool SimDisplay::setCooperativeLevel(DisplayHandle display, WindowHandle, uint32_t level)
{
    auto it = displays_.find(display.id);
    // Only cooperativeNormal is accepted, and the window is ignored.
    if (it == displays_.end() || faults_.cooperativeLevel || level != cooperativeNormal)
        return false;
    it->second.cooperative = true;
    return true;
}

bool SimDisplay::createSurface(DisplayHandle display, const SurfaceDesc& desc, SurfaceHandle* out)
{
    if (!out)
        return false;
    *out = {};
    auto it = displays_.find(display.id);
    // A surface needs the display's cooperative level set first and descCaps among the flagged
    // fields.
    if (it == displays_.end() || !it->second.cooperative || !(desc.fields & descCaps))
        return false;

    auto s = std::make_unique<Surface>();
    // The primary is refused if a size or format is given, or if the overlay cap is combined with
    // it.
    if (desc.caps & capPrimarySurface) {
        // The primary is the screen itself: its size and format are not the caller's to choose.
        if (faults_.primarySurface || (desc.fields & (descWidth | descHeight | descPixelFormat))
            || (desc.caps & capOverlay))
            return false;
        s->primary = true;
        s->width = desktop_.width;
        s->height = desktop_.height;
        s->format = PixelFormat{pixelRgb, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF};
    } else if (desc.caps & capOverlay) {
        const uint32_t needed = descWidth | descHeight | descPixelFormat;
        if (!card_.overlaySupport || (desc.fields & needed) != needed)
            return false;
        // Back buffers are not simulated: any nonzero count is refused, and a count of 0 is
        // allowed.
        if ((desc.fields & descBackBufferCount) && desc.backBufferCount != 0)
            return false;
        if (desc.width <= 0 || desc.height <= 0 || desc.width > card_.maxSurfaceSide
            || desc.height > card_.maxSurfaceSide)
            return false;
        const bool accepted = std::any_of(card_.overlayFormats.begin(), card_.overlayFormats.end(),
                                          [&](const PixelFormat& f) { return samePixelFormat(f, desc.pixelFormat); });
        // The limit is checked before this surface is added, so with maxOverlaySurfaces = 1 a
        // second overlay fails until the first is released.
        if (!accepted || overlaySurfaces() >= card_.maxOverlaySurfaces)
            return false;
        // A FourCC surface is stored as 16 bits a pixel whatever bitCount the caller gave; an RGB
        // surface must be 16 or 32 bits.
        const uint32_t bits = desc.pixelFormat.kind == pixelFourCC ? 16u : desc.pixelFormat.bitCount;
        if (bits != 16 && bits != 32)
            return false;
        s->width = desc.width;
        s->height = desc.height;
        s->format = desc.pixelFormat;
        s->format.bitCount = bits;
        const int32_t align = std::max<int32_t>(1, card_.pitchAlignment);
        // YUV rows hold whole pixel pairs.
        const int32_t row =
            desc.pixelFormat.kind == pixelFourCC ? (desc.width + 1) / 2 * 4 : desc.width * int32_t(bits / 8);
        // Rounds the row up to the alignment. YUY2 at width 101 gives (102/2)*4 = 204 bytes, so
        // the pitch is 256; 32-bit RGB at width 10 gives 40 bytes, so the pitch is 64.
        s->pitch = (row + align - 1) / align * align;
        s->bytes.assign(size_t(s->pitch) * size_t(s->height), 0);
    } else {
        return false;
    }
    out->id = newHandle();
    surfaces_[out->id] = std::move(s);
    return true;
}

bool SimDisplay::getDriverCaps(DisplayHandle display, DriverCaps* out)
{
    if (!out || !displays_.count(display.id) || faults_.driverCaps)
        return false;
    out->caps = card_.overlaySupport ? uint32_t(driverCapOverlay) : 0u;
    return true;
}

void SimDisplay::releaseDisplay(DisplayHandle display)
{
    // Surfaces created through this display are not freed here; each needs its own releaseSurface.
    displays_.erase(display.id);
}

bool SimDisplay::lockSurface(SurfaceHandle handle, LockedSurface* out, uint32_t)
{
    Surface* s = surfaceOf(handle);
    // Only one lock at a time, never on the primary, and never while a context is out. The lock
    // flags are ignored.
    if (!out || !s || s->primary || s->locked || s->dcOut || faults_.lock)
        return false;
    s->locked = true;
    // Points into the surface's vector, which is never resized, so the pointer stays valid until
    // the surface is released.
    out->bits = s->bytes.data();
    out->pitch = s->pitch;
    out->width = s->width;
    out->height = s->height;
    out->pixelFormat = s->format;
    return true;
}

bool SimDisplay::unlockSurface(SurfaceHandle handle)
{
    Surface* s = surfaceOf(handle);
    if (!s || !s->locked)
        return false;
    s->locked = false;
    return true;
}

bool SimDisplay::getSurfacePixelFormat(SurfaceHandle handle, PixelFormat* out)
{
    Surface* s = surfaceOf(handle);
    if (!s || !out)
        return false;
    *out = s->format;
    return true;
}

bool SimDisplay::getSurfaceDC(SurfaceHandle handle, DcHandle* out)
{
    Surface* s = surfaceOf(handle);
    if (!out)
        return false;
    *out = {};
    // Like a real card, no device context on a YUV surface.
    if (!s || s->primary || s->locked || s->dcOut || s->format.kind != pixelRgb || faults_.surfaceDC)
        return false;
    auto d = std::make_unique<Dc>();
    d->kind = Dc::onSurface;
    d->surface = handle.id;
    d->pen = stockPen_;
    // A new context starts with the stock pen, so that pen's selection count rises and falls with
    // the context.
    objects_[stockPen_]->selections++;
    out->id = newHandle();
    s->dcOut = out->id;
    dcs_[out->id] = std::move(d);
    return true;
}

bool SimDisplay::releaseSurfaceDC(SurfaceHandle handle, DcHandle dcHandle)
{
    Surface* s = surfaceOf(handle);
    Dc* d = dc(dcHandle);
    if (!s || !d || d->kind != Dc::onSurface || d->surface != handle.id)
        return false;
    // Drops the count of whichever pen the context holds at release, which need not be the stock
    // pen.
    if (auto it = objects_.find(d->pen); it != objects_.end())
        it->second->selections--;
    s->dcOut = 0;
    dcs_.erase(dcHandle.id);
    return true;
}

bool SimDisplay::updateOverlay(SurfaceHandle overlayHandle, const Rect* source, SurfaceHandle dest,
                               const Rect* destRect, uint32_t flags)
{
    Surface* s = surfaceOf(overlayHandle);
    if (!s || s->primary || faults_.updateOverlay)
        return false;
    // Flags must be exactly overlayHide. Hiding a surface that is not the one shown still succeeds
    // and changes nothing; a mix of show and hide fails below.
    if (flags == overlayHide) {
        if (overlay_.surface.id == overlayHandle.id)
            overlay_.shown = false;
        return true;
    }
    if (flags != overlayShow)
        return false;
    Surface* d = surfaceOf(dest);
    if (!d || !d->primary)
        return false;
    // A null source means the whole surface, and a null destination the whole screen. The
    // destination is not checked against the screen; screenImage clips it.
    const Rect src = source ? *source : Rect{0, 0, s->width, s->height};
    const Rect dst = destRect ? *destRect : Rect{0, 0, d->width, d->height};
    if (!validRect(src) || !validRect(dst) || src.left < 0 || src.top < 0 || src.right > s->width
        || src.bottom > s->height)
        return false;
    // Only one overlay state is held: showing a second surface replaces the first.
    overlay_ = OverlayState{true, overlayHandle, src, dst};
    return true;
}

void SimDisplay::releaseSurface(SurfaceHandle handle)
{
    auto it = surfaces_.find(handle.id);
    if (it == surfaces_.end())
        return;
    // An outstanding surface context is erased with the surface, so its handle then fails in every
    // call.
    if (it->second->dcOut)
        dcs_.erase(it->second->dcOut);
    // The overlay is forgotten so overlayImage never reads a released surface.
    if (overlay_.surface.id == handle.id)
        overlay_ = OverlayState{};
    surfaces_.erase(it);
}

// ---- device contexts --------------------------------------------------------------

DcHandle SimDisplay::getScreenDC()
{
    // Each call makes a new screen context that draws directly into desktop_.
    auto d = std::make_unique<Dc>();
    d->kind = Dc::screen;
    d->pen = stockPen_;
    objects_[stockPen_]->selections++;
    const uint32_t id = newHandle();
    dcs_[id] = std::move(d);
    return DcHandle{id};
}

bool SimDisplay::releaseScreenDC(DcHandle h)
{
    Dc* d = dc(h);
    if (!d || d->kind != Dc::screen)
        return false;
    if (auto it = objects_.find(d->pen); it != objects_.end())
        it->second->selections--;
    dcs_.erase(h.id);
    return true;
}

DcHandle SimDisplay::createCompatibleDC(DcHandle h)
{
    // A zero handle is accepted; any other handle must name a live context.
    if (h.id && !dc(h))
        return {};
    auto d = std::make_unique<Dc>();
    d->kind = Dc::memory;
    // A new memory context starts with the 1x1 stock bitmap.
    d->bitmap = stockBitmap_;
    d->pen = stockPen_;
    objects_[stockPen_]->selections++;
    const uint32_t id = newHandle();
    dcs_[id] = std::move(d);
    return DcHandle{id};
}

bool SimDisplay::deleteDC(DcHandle h)
{
    Dc* d = dc(h);
    // Only memory contexts are deleted here; screen and surface contexts have their own release
    // calls. The selected bitmap is freed for selection elsewhere, not deleted.
    if (!d || d->kind != Dc::memory)
        return false;
    if (auto it = objects_.find(d->bitmap); it != objects_.end() && !it->second->stock)
        it->second->selectedInto = 0;
    if (auto it = objects_.find(d->pen); it != objects_.end())
        it->second->selections--;
    dcs_.erase(h.id);
    return true;
}

ObjectHandle SimDisplay::createBitmapSection(DcHandle h, const BitmapInfoHeader& header, void** bits)
{
    if (h.id && !dc(h))
        return {};
    // Only 32-bit uncompressed headers are accepted; a negative height means top-down rows, a
    // positive one bottom-up.
    if (header.size != 40 || header.planes != 1 || header.bitCount != 32 || header.compression != 0 || header.width <= 0
        || header.height == 0 || header.width > card_.maxSurfaceSide || std::abs(header.height) > card_.maxSurfaceSide)
        return {};
    auto b = std::make_unique<DrawObject>();
    b->kind = DrawObject::bitmap;
    b->width = header.width;
    b->height = std::abs(header.height);
    b->bottomUp = header.height > 0;
    b->pixels.assign(size_t(b->width) * size_t(b->height), 0);
    // Points into the bitmap's vector, which is never resized, so the pointer stays valid until
    // deleteObject erases the bitmap.
    if (bits)
        *bits = b->pixels.data();
    const uint32_t id = newHandle();
    objects_[id] = std::move(b);
    return ObjectHandle{id};
}

ObjectHandle SimDisplay::createCompatibleBitmap(DcHandle h, int32_t width, int32_t height)
{
    // Unlike createBitmapSection, this needs a live context. The result is always top-down and
    // zero-filled.
    if (!dc(h) || width <= 0 || height <= 0 || width > card_.maxSurfaceSide || height > card_.maxSurfaceSide)
        return {};
    auto b = std::make_unique<DrawObject>();
    b->kind = DrawObject::bitmap;
    b->width = width;
    b->height = height;
    b->pixels.assign(size_t(width) * size_t(height), 0);
    const uint32_t id = newHandle();
    objects_[id] = std::move(b);
    return ObjectHandle{id};
}

ObjectHandle SimDisplay::createPen(uint32_t style, int32_t width, uint32_t colour)
{
    if (style != penSolid || width < 0)
        return {};
    auto p = std::make_unique<DrawObject>();
    p->kind = DrawObject::pen;
    // A width of 0 gives a one-pixel pen.
    p->penWidth = std::max(1, width);
    p->colour = colour & 0xFFFFFF;
    const uint32_t id = newHandle();
    objects_[id] = std::move(p);
    return ObjectHandle{id};
}

ObjectHandle SimDisplay::selectObject(DcHandle h, ObjectHandle object)
{
    Dc* d = dc(h);
    auto it = objects_.find(object.id);
    if (!d || it == objects_.end())
        return {};
    DrawObject& o = *it->second;
    if (o.kind == DrawObject::bitmap) {
        // A bitmap goes only into memory contexts, and a non-stock bitmap into only one context at
        // a time; selecting it again into the same context is allowed.
        if (d->kind != Dc::memory || (!o.stock && o.selectedInto && o.selectedInto != h.id))
            return {};
        const uint32_t before = d->bitmap;
        if (auto old = objects_.find(before); old != objects_.end() && !old->second->stock)
            old->second->selectedInto = 0;
        if (!o.stock)
            o.selectedInto = h.id;
        d->bitmap = object.id;
        // Returns the previous bitmap, so the caller can put it back before deleting its own.
        return ObjectHandle{before};
    }
    // Pens go into any kind of context. Selecting the pen a context already holds takes its count
    // down and up again, a net change of zero.
    const uint32_t before = d->pen;
    if (auto old = objects_.find(before); old != objects_.end())
        old->second->selections--;
    o.selections++;
    d->pen = object.id;
    return ObjectHandle{before};
}

bool SimDisplay::deleteObject(ObjectHandle object)
{
    auto it = objects_.find(object.id);
    if (it == objects_.end())
        return false;
    const DrawObject& o = *it->second;
    // Deleting a stock object reports success but keeps it.
    if (o.stock)
        return true;
    if (o.selectedInto || o.selections > 0)
        return false;
    objects_.erase(it);
    return true;
}

// Where a context draws, resolved once per call: the desktop, a bitmap or a surface.
struct SimDisplay::Pixels {
    int32_t width = 0, height = 0;
    uint32_t* words = nullptr;  // desktop or bitmap, one word a pixel
    bool bottomUp = false;
    uint8_t* bytes = nullptr;  // RGB surface
    int32_t pitch = 0;
    PixelFormat format;

    // Callers clip to width and height first.
    uint32_t read(int32_t x, int32_t y) const
    {
        if (words)
            return words[size_t(bottomUp ? height - 1 - y : y) * size_t(width) + size_t(x)];
        uint32_t v = 0;
        // Copies bitCount/8 bytes (2 or 4) of the pixel into v before decoding.
        std::memcpy(&v, bytes + size_t(y) * size_t(pitch) + size_t(x) * (format.bitCount / 8), format.bitCount / 8);
        return decodeRgbPixel(format, v);
    }
    void write(int32_t x, int32_t y, uint32_t colour) const
    {
        if (words) {
            words[size_t(bottomUp ? height - 1 - y : y) * size_t(width) + size_t(x)] = colour;
            return;
        }
        const uint32_t v = encodeRgb(format, colour);
        std::memcpy(bytes + size_t(y) * size_t(pitch) + size_t(x) * (format.bitCount / 8), &v, format.bitCount / 8);
    }
};

// Fails when a memory context's bitmap or a surface context's surface no longer exists.
bool SimDisplay::pixelsOf(const Dc& d, Pixels* out)
{
    *out = {};
    switch (d.kind) {
    case Dc::screen:
        out->width = desktop_.width;
        out->height = desktop_.height;
        out->words = desktop_.pixels.data();
        return true;
    case Dc::memory: {
        auto it = objects_.find(d.bitmap);
        if (it == objects_.end())
            return false;
        DrawObject& b = *it->second;
        out->width = b.width;
        out->height = b.height;
        out->words = b.pixels.data();
        out->bottomUp = b.bottomUp;
        return true;
    }
    case Dc::onSurface: {
        auto it = surfaces_.find(d.surface);
        if (it == surfaces_.end())
            return false;
        Surface& s = *it->second;
        out->width = s.width;
        out->height = s.height;
        out->bytes = s.bytes.data();
        out->pitch = s.pitch;
        out->format = s.format;
        return true;
    }
    }
    return false;
}

bool SimDisplay::stretchBlt(DcHandle destHandle, int32_t x, int32_t y, int32_t width, int32_t height,
                            DcHandle sourceHandle, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                            int32_t sourceHeight, uint32_t rop)
{
    Dc* dest = dc(destHandle);
    Dc* source = dc(sourceHandle);
    Pixels to, from;
    // Every size must be positive, so negative widths or heights fail rather than mirror.
    if (!dest || !source || rop != ropSourceCopy || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0
        || !pixelsOf(*dest, &to) || !pixelsOf(*source, &from))
        return false;
    const int32_t dw = to.width, dh = to.height, sw = from.width, sh = from.height;
    // Nearest pixel, sampled at each destination pixel's centre; outside the
    // source reads black. Read everything first so overlapping blits work.
    std::vector<uint32_t> block(size_t(width) * size_t(height));
    for (int32_t j = 0; j < height; ++j) {
        // Maps the centre of destination row j to a source row. Shrinking 4 rows to 2 reads rows 1
        // and 3 (4/4 and 12/4); stretching 2 rows to 4 reads 0, 0, 1, 1 (2/8, 6/8, 10/8, 14/8).
        const int32_t syy = sourceY + int32_t((int64_t(2 * j + 1) * sourceHeight) / (2 * int64_t(height)));
        for (int32_t i = 0; i < width; ++i) {
            const int32_t sxx = sourceX + int32_t((int64_t(2 * i + 1) * sourceWidth) / (2 * int64_t(width)));
            const bool inside = sxx >= 0 && syy >= 0 && sxx < sw && syy < sh;
            block[size_t(j) * size_t(width) + size_t(i)] = inside ? from.read(sxx, syy) : 0;
        }
    }
    // The destination is clipped pixel by pixel; the call succeeds even if nothing lands inside.
    for (int32_t j = 0; j < height; ++j) {
        const int32_t ty = y + j;
        if (ty < 0 || ty >= dh)
            continue;
        for (int32_t i = 0; i < width; ++i) {
            const int32_t tx = x + i;
            if (tx >= 0 && tx < dw)
                to.write(tx, ty, block[size_t(j) * size_t(width) + size_t(i)]);
        }
    }
    return true;
}

bool SimDisplay::moveTo(DcHandle h, int32_t x, int32_t y)
{
    Dc* d = dc(h);
    if (!d)
        return false;
    d->x = x;
    d->y = y;
    return true;
}

bool SimDisplay::lineTo(DcHandle h, int32_t x, int32_t y)
{
    Dc* d = dc(h);
    Pixels to;
    if (!d || !pixelsOf(*d, &to))
        return false;
    const int32_t dw = to.width, dh = to.height;
    auto penIt = objects_.find(d->pen);
    // With its pen gone, a context draws one-pixel black lines.
    const int32_t w = penIt == objects_.end() ? 1 : penIt->second->penWidth;
    const uint32_t colour = penIt == objects_.end() ? 0 : penIt->second->colour;
    // Fills a w by w square. For w = 3 that is p-1 to p+1; for w = 2 it is p-1 to p.
    auto stamp = [&](int32_t px, int32_t py) {
        for (int32_t yy = py - w / 2; yy < py - w / 2 + w; ++yy)
            for (int32_t xx = px - w / 2; xx < px - w / 2 + w; ++xx)
                if (xx >= 0 && yy >= 0 && xx < dw && yy < dh)
                    to.write(xx, yy, colour);
    };
    // Bresenham from the current position, the end point excluded.
    int32_t cx = d->x, cy = d->y;
    const int32_t ax = std::abs(x - cx), ay = -std::abs(y - cy);
    const int32_t stepX = cx < x ? 1 : -1, stepY = cy < y ? 1 : -1;
    // ay is stored negative, as the error form of the algorithm needs. err is 64 bits so that 2 *
    // err cannot overflow for far-apart points.
    int64_t err = int64_t(ax) + ay;
    // A line to the current position draws nothing and still succeeds.
    while (cx != x || cy != y) {
        stamp(cx, cy);
        const int64_t e2 = 2 * err;
        if (e2 >= ay) {
            err += ay;
            cx += stepX;
        }
        if (e2 <= ax) {
            err += ax;
            cy += stepY;
        }
    }
    d->x = x;
    d->y = y;
    return true;
}

// ---- timers and message boxes -------------------------------------------------------

TimerId SimDisplay::setTimer(uint32_t periodMs, TimerProc proc)
{
    if (!proc)
        return 0;
    // A shorter period is raised to 10.
    const uint32_t period = std::max<uint32_t>(periodMs, 10);  // the shortest a thread timer can tick
    const TimerId id = newHandle();
    // The first tick is due one period after the current clock.
    timers_[id] = Timer{period, now_ + period, proc};
    return id;
}

bool SimDisplay::killTimer(TimerId id)
{
    return timers_.erase(id) > 0;
}

bool SimDisplay::deliverNextTimer()
{
    if (timers_.empty())
        return false;
    // Picks the earliest due timer; on a tie the lowest id wins, because only a strictly earlier
    // due time replaces the choice.
    auto next = timers_.begin();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second.due < next->second.due)
            next = it;
    const TimerId id = next->first;
    const TimerProc proc = next->second.proc;
    // id and proc are copied and the next due time is set before proc runs, so proc may kill its
    // own timer or add others.
    now_ = next->second.due;
    next->second.due += next->second.period;
    proc(id, now_);
    return true;
}

int SimDisplay::runTimers(int count)
{
    int delivered = 0;
    // Stops early once no timer is running.
    while (delivered < count && deliverNextTimer())
        ++delivered;
    return delivered;
}

int SimDisplay::messageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style)
{
    // Recorded before the loop, so a box opened from a timer inside that loop is recorded too but
    // runs no timers of its own.
    boxes_.push_back(MessageBoxRecord{caption, text, bool(owner), style});
    // The box's own modal loop keeps delivering timer messages; one level deep only.
    static thread_local int depth = 0;
    if (depth == 0) {
        ++depth;
        runTimers(timersDuringMessageBox);
        --depth;
    }
    // Always reports OK.
    return 1;
}

// ---- what the user sees -----------------------------------------------------------

Image SimDisplay::overlayImage() const
{
    if (!overlay_.shown)
        return {};
    auto it = surfaces_.find(overlay_.surface.id);
    if (it == surfaces_.end())
        return {};
    const Surface& s = *it->second;
    const Rect& r = overlay_.source;
    Image out(r.right - r.left, r.bottom - r.top);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = s.bytes.data() + size_t(y) * size_t(s.pitch);
        for (int32_t x = r.left; x < r.right; ++x) {
            uint32_t colour = 0;
            if (s.format.kind == pixelRgb) {
                uint32_t v = 0;
                std::memcpy(&v, row + size_t(x) * (s.format.bitCount / 8), s.format.bitCount / 8);
                colour = decodeRgbPixel(s.format, v);
            } else {
                // Each 4-byte group holds two pixels that share U and V; x = 5 reads group 2
                // (bytes 8 to 11) and takes its second luma.
                const uint8_t* pair = row + size_t(x / 2) * 4;
                const bool second = x % 2 == 1;
                if (s.format.fourCC == kYuy2)
                    colour = yuvToColour(second ? pair[2] : pair[0], pair[1], pair[3]);
                else if (s.format.fourCC == kUyvy)
                    colour = yuvToColour(second ? pair[3] : pair[1], pair[0], pair[2]);
            }
            out.at(x - r.left, y - r.top) = colour;
        }
    }
    return out;
}

Image SimDisplay::screenImage() const
{
    Image screen = desktop_;
    const Image shown = overlayImage();
    if (shown.width == 0)
        return screen;
    const Rect& d = overlay_.dest;
    const int32_t dw = d.right - d.left, dh = d.bottom - d.top;
    for (int32_t y = std::max(0, d.top); y < std::min(screen.height, d.bottom); ++y)
        for (int32_t x = std::max(0, d.left); x < std::min(screen.width, d.right); ++x) {
            // Nearest pixel by truncation, with no centre offset as in stretchBlt. For a 200-wide
            // destination showing 100 columns, x - left = 3 reads column 1. The loop bounds clip
            // the parts that fall off the screen.
            const int32_t sx = int32_t(int64_t(x - d.left) * shown.width / dw);
            const int32_t sy = int32_t(int64_t(y - d.top) * shown.height / dh);
            screen.at(x, y) = shown.at(sx, sy);
        }
    return screen;
}

}  // namespace ovl::sim
