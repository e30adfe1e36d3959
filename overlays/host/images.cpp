/*
 * Moves pixels between PNG files and the simulator's image through Qt, keeping colours as 0xRRGGBB
 * words with no alpha. It also generates the desktop overlay-host uses when no file is given.
 */
#include "host/images.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace overlay_host {

ovl::sim::Image loadPng(const std::string& path)
{
    QImage file;
    if (!file.load(QString::fromStdString(path)))
        return {};
    const QImage rgb = file.convertToFormat(QImage::Format_RGB32);
    ovl::sim::Image image(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            image.at(x, y) = line[x] & 0xFFFFFF;
    }
    return image;
}

bool savePng(const ovl::sim::Image& image, const std::string& path)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.width; ++x)
            line[x] = 0xFF000000u | image.at(x, y);
    }
    return out.save(QString::fromStdString(path), "PNG");
}

ovl::sim::Image testPattern(int32_t width, int32_t height)
{
    ovl::sim::Image image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Red ramps across and green down; at x 399 of 800, red is 399 * 255 / 799 = 127. Blue
            // alternates 200 and 60 in 64-pixel squares.
            uint32_t c =
                ovl::makeColour(uint8_t(x * 255 / std::max(1, width - 1)), uint8_t(y * 255 / std::max(1, height - 1)),
                                uint8_t(((x / 64 + y / 64) % 2) ? 200 : 60));
            if (x % 32 == 0 || y % 32 == 0)
                c = 0;
            // White marks pixels near the corner-to-corner diagonal; for 800x600 the test is |600x
            // - 800y| < 800.
            if (std::abs(x * height - y * width) < std::max(width, height))
                c = 0xFFFFFF;
            image.at(x, y) = c;
        }
    return image;
}

}  // namespace overlay_host
