#pragma once
// PNG files and the generated desktop for overlay-host and the tests.

#include "ovl/sim_display.h"

#include <string>

namespace overlay_host {

// Empty image when the file cannot be read.
ovl::sim::Image loadPng(const std::string& path);
bool savePng(const ovl::sim::Image& image, const std::string& path);

// Colour ramps with a black grid every 32 pixels and a white diagonal, so a
// magnified part shows where it came from.
ovl::sim::Image testPattern(int32_t width, int32_t height);

}  // namespace overlay_host
