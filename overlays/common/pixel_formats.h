#pragma once
// The five overlay pixel formats both plug-ins try, in the order they try them.

#include "ovl/platform.h"

namespace overlay {

struct PixelFormatEntry {
    ovl::PixelFormat format;
    const char* reportName;
};

constexpr int kPixelFormatCount = 5;

inline constexpr PixelFormatEntry kPixelFormats[kPixelFormatCount] = {
    {{ovl::pixelRgb, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF}, "RGB 32 bits depth"},
    {{ovl::pixelRgb, 0, 16, 0x7C00, 0x03E0, 0x001F}, "RGB 16 bits depth 5-5-5"},
    {{ovl::pixelRgb, 0, 16, 0xF800, 0x07E0, 0x001F}, "RGB 16 bits depth 5-6-5"},
    {{ovl::pixelFourCC, ovl::makeFourCC('U', 'Y', 'V', 'Y'), 16, 0, 0, 0}, "Generic YUV: UYVY"},
    {{ovl::pixelFourCC, ovl::makeFourCC('Y', 'U', 'Y', '2'), 16, 0, 0, 0}, "Generic YUV: YUY2"},
};

constexpr int kTryAllFormats = -1;

// The table entry a `format` argument names: -1 (and anything lower) tries
// them all, values above the table use its last entry.
constexpr int formatEntry(int format)
{
    if (format <= kTryAllFormats)
        return kTryAllFormats;
    return format < kPixelFormatCount ? format : kPixelFormatCount - 1;
}

// An overlay surface of the given size and format in video memory, no back buffers.
ovl::SurfaceDesc overlaySurfaceDesc(int32_t width, int32_t height, const ovl::PixelFormat& format);

}  // namespace overlay
