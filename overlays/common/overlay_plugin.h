#pragma once
// The exports an overlay plug-in offers its display host, with the host's
// transform callback. Both plug-ins take the same twelve arguments.

#include "ovl/platform.h"

#include <cstdint>

extern "C" {

// Fills `out` from the area rectangle; `hostValues` points at the four
// integers the host passed first to Initialize.
typedef void (*OverlayTransformProc)(void* context, ovl::Rect* out, const ovl::Rect* area, const int32_t* hostValues,
                                     double zoom);

// Returns 0 on success, 1 on failure (already reported in a message box).
typedef int32_t (*OverlayInitializeProc)(int32_t hostValue1, int32_t hostValue2, int32_t hostValue3, int32_t hostValue4,
                                         const double* zoom, int32_t left, int32_t top, const int32_t* heightRef,
                                         const int32_t* widthRef, int32_t format, OverlayTransformProc transform,
                                         void* transformContext);
typedef void (*OverlayFinalizeProc)(void);
// `key` is a virtual-key code: 37 left, 38 up, 39 right, 40 down.
typedef void (*OverlayHandleMessageProc)(int32_t key);
}

#if defined(_WIN32)
#define OVERLAY_EXPORT extern "C" __declspec(dllexport)
#else
#define OVERLAY_EXPORT extern "C" __attribute__((visibility("default")))
#endif
