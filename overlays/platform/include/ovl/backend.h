#pragma once
// What a backend of the platform layer implements. The free functions of
// platform.h forward to the backend installed here; a plug-in never sees it.
// Install one backend per process, before a plug-in is loaded, and uninstall
// it after the plug-ins are gone.

#include "ovl/platform.h"

namespace ovl {

class OVL_API Backend
{
public:
    virtual ~Backend();

    virtual bool createDisplay(DisplayHandle* out) = 0;
    virtual bool setCooperativeLevel(DisplayHandle display, WindowHandle window, uint32_t level) = 0;
    virtual bool createSurface(DisplayHandle display, const SurfaceDesc& desc, SurfaceHandle* out) = 0;
    virtual bool getDriverCaps(DisplayHandle display, DriverCaps* out) = 0;
    virtual void releaseDisplay(DisplayHandle display) = 0;

    virtual bool lockSurface(SurfaceHandle surface, LockedSurface* out, uint32_t flags) = 0;
    virtual bool unlockSurface(SurfaceHandle surface) = 0;
    virtual bool getSurfacePixelFormat(SurfaceHandle surface, PixelFormat* out) = 0;
    virtual bool getSurfaceDC(SurfaceHandle surface, DcHandle* out) = 0;
    virtual bool releaseSurfaceDC(SurfaceHandle surface, DcHandle dc) = 0;
    virtual bool updateOverlay(SurfaceHandle overlay, const Rect* source, SurfaceHandle dest, const Rect* destRect,
                               uint32_t flags) = 0;
    virtual void releaseSurface(SurfaceHandle surface) = 0;

    virtual DcHandle getScreenDC() = 0;
    virtual bool releaseScreenDC(DcHandle dc) = 0;
    virtual DcHandle createCompatibleDC(DcHandle dc) = 0;
    virtual bool deleteDC(DcHandle dc) = 0;
    virtual ObjectHandle createBitmapSection(DcHandle dc, const BitmapInfoHeader& header, void** bits) = 0;
    virtual ObjectHandle createCompatibleBitmap(DcHandle dc, int32_t width, int32_t height) = 0;
    virtual ObjectHandle createPen(uint32_t style, int32_t width, uint32_t colour) = 0;
    virtual ObjectHandle selectObject(DcHandle dc, ObjectHandle object) = 0;
    virtual bool deleteObject(ObjectHandle object) = 0;
    virtual bool stretchBlt(DcHandle dest, int32_t x, int32_t y, int32_t width, int32_t height, DcHandle source,
                            int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                            uint32_t rop) = 0;
    virtual bool moveTo(DcHandle dc, int32_t x, int32_t y) = 0;
    virtual bool lineTo(DcHandle dc, int32_t x, int32_t y) = 0;

    virtual TimerId setTimer(uint32_t periodMs, TimerProc proc) = 0;
    virtual bool killTimer(TimerId id) = 0;

    virtual int messageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style) = 0;
};

// Installs `backend` (null uninstalls). Returns the one installed before.
OVL_API Backend* installBackend(Backend* backend);
OVL_API Backend* installedBackend();

}  // namespace ovl
