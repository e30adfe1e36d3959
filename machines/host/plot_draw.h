// Draws measured plot data (plot_measure.h) as a picture: PNG through an
// image, SVG through the SVG generator, with the same painting for both.
#pragma once

#include "plot_measure.h"

#include <string>

namespace velk::host {

// Writes `data` to `path`; the suffix (.png or .svg, any case) chooses the
// format. Throws std::invalid_argument for another suffix and
// std::runtime_error when the file cannot be written.
void drawPlot(const PlotData& data, const std::string& path);

// True when `path` ends in .png or .svg (any case).
bool plotFormatKnown(const std::string& path);

}  // namespace velk::host
