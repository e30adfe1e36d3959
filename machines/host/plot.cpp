#include "plot.h"

#include "plot_draw.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace velk::host {

const char* const kPlotUsage =
    "\nplot options (machine-host plot MACHINE.so OUT.png|OUT.svg [options]):\n"
    "  --kind KIND              response (effects' default), spectrum (generators' default),\n"
    "                           waveform or envelope\n"
    "  --rate HZ                sample rate (default 44100)\n"
    "  --set NAME=VALUE         as for render; repeatable\n"
    "  --note N                 generators: the note played, 0..119 or a name like A-4 (default A-4 = 57)\n"
    "  --frequency HZ           effects: the sine fed in for spectrum, waveform, envelope (default 1000)\n"
    "  --seconds S              response: impulse response length (1 s = 1 Hz resolution, the default);\n"
    "                           spectrum: window (default 1); waveform: span (default four cycles);\n"
    "                           envelope: how long the note or tone is held (default 1)\n"
    "  --feed CHANNEL           effects: both (default), left or right gets the impulse or sine\n"
    "  --phase                  response: add the phase below the magnitude\n"
    "  --command, --open FILE   as for render (a SoundFont for the SoundFont player)\n"
    "  --csv FILE               also write the curves as CSV (- for standard output)\n";

int runPlot(const std::string& machine, const std::string& output, const std::string& csv,
            const PlotRequest& request) {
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
    if (!out) throw std::runtime_error("cannot write " + csv);
  }
  std::fprintf(stderr, "%s: %s\n", output.c_str(), data.title.c_str());
  return 0;
}

}  // namespace velk::host
