#pragma once
// The first backend: a simulated display for tests and overlay-host. It holds
// a desktop image, a video card whose capabilities and accepted overlay pixel
// formats the caller chooses, surfaces in memory, a message loop the caller
// drives tick by tick, and message boxes recorded instead of shown.

#include "ovl/backend.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ovl::sim {

// Top-down 32-bit image, pixels 0x00RRGGBB.
struct Image {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int32_t w, int32_t h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) { }
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t& at(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

struct Card {
    bool overlaySupport = true;               // the overlay bit of the driver capabilities
    std::vector<PixelFormat> overlayFormats;  // pixel formats an overlay surface may have
    int maxOverlaySurfaces = 1;               // overlay surfaces alive at once
    int32_t maxSurfaceSide = 4096;
    int32_t pitchAlignment = 64;  // surface rows start at multiples of this
};

// Calls the simulated platform refuses, for testing failure paths.
struct Faults {
    bool createDisplay = false;
    bool cooperativeLevel = false;
    bool primarySurface = false;
    bool driverCaps = false;
    bool surfaceDC = false;
    bool lock = false;
    bool updateOverlay = false;
};

struct MessageBoxRecord {
    std::string caption;
    std::string text;
    bool hadOwner = false;
    uint32_t style = 0;
};

struct OverlayState {
    bool shown = false;
    SurfaceHandle surface;
    Rect source;
    Rect dest;
};

struct SurfaceView {
    bool exists = false;
    bool primary = false;
    int32_t width = 0, height = 0, pitch = 0;
    PixelFormat pixelFormat;
    const uint8_t* bytes = nullptr;  // pitch * height bytes (null for the primary)
};

class OVL_API SimDisplay final : public Backend
{
public:
    explicit SimDisplay(Image desktop, Card card = {});
    ~SimDisplay() override;
    SimDisplay(const SimDisplay&) = delete;
    SimDisplay& operator=(const SimDisplay&) = delete;

    Card& card() { return card_; }
    Faults& faults() { return faults_; }
    const Image& desktop() const { return desktop_; }

    // Message loop: advance the clock to the next due timer and deliver it.
    // Returns false when no timer is running.
    bool deliverNextTimer();
    // Delivers up to `count` timer messages; returns how many were delivered.
    int runTimers(int count);
    size_t activeTimers() const { return timers_.size(); }
    uint32_t now() const { return now_; }
    // Timer messages delivered while a message box is open (its modal loop), per box.
    int timersDuringMessageBox = 0;

    const std::vector<MessageBoxRecord>& messageBoxes() const { return boxes_; }
    void clearMessageBoxes() { boxes_.clear(); }

    OverlayState overlay() const { return overlay_; }
    SurfaceView surface(SurfaceHandle handle) const;
    // What the overlay shows: its source rectangle decoded to colours (an
    // empty image while hidden). YUV surfaces are decoded as full-range
    // YCbCr with the 0.299/0.587/0.114 luma weights.
    Image overlayImage() const;
    // The screen as the user sees it: the desktop with the overlay scaled
    // into its destination rectangle.
    Image screenImage() const;

    // Objects alive in the backend: displays, surfaces, device contexts, pens and bitmaps.
    size_t liveObjects() const;
    int overlaySurfaces() const;

    // Backend
    bool createDisplay(DisplayHandle* out) override;
    bool setCooperativeLevel(DisplayHandle display, WindowHandle window, uint32_t level) override;
    bool createSurface(DisplayHandle display, const SurfaceDesc& desc, SurfaceHandle* out) override;
    bool getDriverCaps(DisplayHandle display, DriverCaps* out) override;
    void releaseDisplay(DisplayHandle display) override;
    bool lockSurface(SurfaceHandle surface, LockedSurface* out, uint32_t flags) override;
    bool unlockSurface(SurfaceHandle surface) override;
    bool getSurfacePixelFormat(SurfaceHandle surface, PixelFormat* out) override;
    bool getSurfaceDC(SurfaceHandle surface, DcHandle* out) override;
    bool releaseSurfaceDC(SurfaceHandle surface, DcHandle dc) override;
    bool updateOverlay(SurfaceHandle overlay, const Rect* source, SurfaceHandle dest, const Rect* destRect,
                       uint32_t flags) override;
    void releaseSurface(SurfaceHandle surface) override;
    DcHandle getScreenDC() override;
    bool releaseScreenDC(DcHandle dc) override;
    DcHandle createCompatibleDC(DcHandle dc) override;
    bool deleteDC(DcHandle dc) override;
    ObjectHandle createBitmapSection(DcHandle dc, const BitmapInfoHeader& header, void** bits) override;
    ObjectHandle createCompatibleBitmap(DcHandle dc, int32_t width, int32_t height) override;
    ObjectHandle createPen(uint32_t style, int32_t width, uint32_t colour) override;
    ObjectHandle selectObject(DcHandle dc, ObjectHandle object) override;
    bool deleteObject(ObjectHandle object) override;
    bool stretchBlt(DcHandle dest, int32_t x, int32_t y, int32_t width, int32_t height, DcHandle source,
                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) override;
    bool moveTo(DcHandle dc, int32_t x, int32_t y) override;
    bool lineTo(DcHandle dc, int32_t x, int32_t y) override;
    TimerId setTimer(uint32_t periodMs, TimerProc proc) override;
    bool killTimer(TimerId id) override;
    int messageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style) override;

    struct Surface;
    struct Dc;
    struct DrawObject;

private:
    struct Display {
        bool cooperative = false;
    };
    struct Timer {
        uint32_t period;
        uint32_t due;
        TimerProc proc;
    };

    Dc* dc(DcHandle h);
    Surface* surfaceOf(SurfaceHandle h);
    struct Pixels;
    bool pixelsOf(const Dc& dc, Pixels* out);

    Image desktop_;
    Card card_;
    Faults faults_;
    uint32_t stockBitmap_ = 0, stockPen_ = 0;
    uint32_t now_ = 0;
    std::map<uint32_t, Display> displays_;
    std::map<uint32_t, std::unique_ptr<Surface>> surfaces_;
    std::map<uint32_t, std::unique_ptr<Dc>> dcs_;
    std::map<uint32_t, std::unique_ptr<DrawObject>> objects_;
    std::map<uint32_t, Timer> timers_;
    std::vector<MessageBoxRecord> boxes_;
    OverlayState overlay_;
    Backend* previous_ = nullptr;
};

// Pixel decoding shared by overlayImage and tests of what a surface holds.
OVL_API uint32_t decodeRgbPixel(const PixelFormat& format, uint32_t value);

}  // namespace ovl::sim
