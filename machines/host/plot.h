// machine-host plot MACHINE.so OUT.(png|svg): a picture of what a machine
// does (see plot_measure.h for what is measured), and its numbers as CSV.
//
// The command line arrives already parsed by machine-host: `plotCommand` reads
// the options it needs through the same accessors the other commands use and
// applies --set ROW=VALUE with machine-host's own handling, so every command
// takes settings alike.
#pragma once

#include "machine_module.h"
#include "pattern.h"
#include "plot_measure.h"

#include <string>

namespace velk::host {

extern const char* const kPlotUsage;

// Measures, draws `output` (.png or .svg) and, when `csv` is not empty, writes
// the curve data there ("-" for standard output). Bad arguments throw
// std::invalid_argument (before the machine is loaded where they can be told
// early); a module that cannot be loaded or a file that cannot be written
// throws std::runtime_error.
int runPlot(const std::string& machine, const std::string& output, const std::string& csv,
            const PlotRequest& request);

// `a` offers has(key), get(key), number(key, default) and integer(key,
// default, lo, hi) over the options, `machine`, and the picture's path as the
// "output" option; `apply(a, instance)` applies its --set options (and
// presses the command button where asked, as render does).
template <class Args, class Apply>
int plotCommand(const Args& a, Apply apply) {
  PlotRequest r;
  if (a.has("kind")) {
    r.kind = plotKindByName(a.get("kind"));
    r.kind_given = true;
  }
  r.rate = a.integer("rate", 44100, 8000, 384000);
  if (a.has("note")) {
    const int named = parseNote(a.get("note"));  // C-4, A#3 ... as in patterns
    r.note = named >= 0 && named < 120 ? named : a.integer("note", 57, 0, 119);
  }
  r.seconds = a.number("seconds", 0.0);
  r.frequency = a.number("frequency", 1000.0);
  r.phase = a.has("phase");
  if (a.has("feed")) setPlotFeed(r, a.get("feed"));
  r.apply_settings = [&a, &apply](MachineInstance& m) { apply(a, m); };
  return runPlot(a.machine, a.get("output"), a.get("csv"), r);
}

}  // namespace velk::host

// Where the command line is table-driven (command.h), plot is one more
// subcommand: {"plot", "...", cli::setupPlot} in machine-host's table.
#if __has_include("command.h")
#include "command.h"
namespace velk::host::cli {
Runner setupPlot(CLI::App& sub);
}  // namespace velk::host::cli
#endif
