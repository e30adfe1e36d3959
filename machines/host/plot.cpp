/*
 * Rejects a missing or non-.png/.svg picture name before the module is loaded. It then measures
 * once and uses the same PlotData for the picture and for the optional CSV. On success it prints
 * the picture name and title to stderr.
 */
#include "plot.h"

#include "plot_draw.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace velk::host {

int runPlot(const std::string& machine, const std::string& output, const std::string& csv, const PlotRequest& request) {
  if (output.empty()) throw std::invalid_argument("plot needs a picture file: OUT.png or OUT.svg");
  if (!plotFormatKnown(output))
    throw std::invalid_argument("the picture must be a .png or .svg file, not \"" + output + "\"");
  auto module = std::make_shared<MachineModule>(machine);
  const PlotData data = measurePlot(module, request);
  drawPlot(data, output);
  if (csv == "-") {
    writePlotCsv(std::cout, data);
  } else if (!csv.empty()) {
    std::ofstream out(csv);
    if (out) writePlotCsv(out, data);
    // Checked after writing as well, so both a failed open and a failed write throw.
    if (!out) throw std::runtime_error("cannot write " + csv);
  }
  std::fprintf(stderr, "%s: %s\n", output.c_str(), data.title.c_str());
  return 0;
}

}  // namespace velk::host
