#include "overlay_display/yuv.h"

#include <cmath>
#include <cstddef>

namespace overlay {

namespace {

// Rounded to the nearest integer and held to a byte: the even pixel's luma
// weights add up to 1.02, so a bright pixel would otherwise wrap to near black.
uint8_t toByte(double v)
{
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return uint8_t(std::lround(v));
}

}  // namespace

Yuv yuvPair(uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1)
{
    return Yuv{toByte(0.29 * r0 + 0.59 * g0 + 0.14 * b0), toByte(128 - 0.14 * r0 - 0.29 * g0 + 0.43 * b0),
               toByte(0.29 * r1 + 0.57 * g1 + 0.14 * b1), toByte(128 + 0.36 * r1 - 0.29 * g1 - 0.07 * b1)};
}

void rgbBitmapToYuv(const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight, const YuvImage& target,
                    YuvOrder order)
{
    if (!bitmap || !target.bits || order == YuvOrder::contextCopy)
        return;
    const int32_t width = target.width < bitmapWidth ? target.width : bitmapWidth;
    const int32_t height = target.height < bitmapHeight ? target.height : bitmapHeight;
    const size_t stride = size_t(bitmapWidth) * 4;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* row = bitmap + size_t(bitmapHeight - 1 - r) * stride;  // stored bottom-up
        uint8_t* out = target.bits + size_t(r) * size_t(target.pitch);
        for (int32_t x = 0; x < width; x += 2) {
            const uint8_t* p0 = row + size_t(x) * 4;
            const uint8_t* p1 = x + 1 < width ? p0 + 4 : p0;
            // Memory order is blue, green, red: the weights belong to red, green, blue.
            const Yuv c = yuvPair(p0[2], p0[1], p0[0], p1[2], p1[1], p1[0]);
            const uint8_t yuy2[4] = {c.y0, c.u, c.y1, c.v};
            const uint8_t uyvy[4] = {c.u, c.y0, c.v, c.y1};
            const uint8_t* quad = order == YuvOrder::yuy2 ? yuy2 : uyvy;
            const int32_t room = target.pitch - x * 2;
            const int32_t n = room >= 4 ? 4 : (room >= 2 ? 2 : 0);
            for (int32_t i = 0; i < n; ++i)
                *out++ = quad[i];
        }
    }
}

}  // namespace overlay
