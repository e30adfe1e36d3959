#pragma once
// RGB to packed YUV for the overlay display's YUV surfaces.

#include <cstdint>

namespace overlay {

enum class YuvOrder {
    yuy2 = 0,         // Y0 U Y1 V
    uyvy = 1,         // U Y0 V Y1
    contextCopy = 2,  // not YUV: the surface takes a device-context copy
};

struct YuvImage {
    uint8_t* bits;
    int32_t pitch;   // bytes from one row to the next
    int32_t width;   // pixels to write per row
    int32_t height;  // rows to write
};

// The weights: U from the even pixel of each pair, V from the odd one, and
// the odd pixel's luma with green weighted 0.57.
struct Yuv {
    uint8_t y0, u, y1, v;
};
Yuv yuvPair(uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1);

// Converts a bottom-up 32-bit bitmap of `bitmapWidth` x `bitmapHeight`
// (bytes blue, green, red, unused) into `target`, top row first. A row of odd
// width ends with its last pixel paired with itself; a pair is cut to its
// first two bytes when the surface row has no room for all four.
void rgbBitmapToYuv(const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight, const YuvImage& target,
                    YuvOrder order);

}  // namespace overlay
