// machine-host plot MACHINE.so OUT.(png|svg): a picture of what a machine
// does (see plot_measure.h for what is measured), and its numbers as CSV.
//
// The subcommand (`cli::setupPlot`) takes --set ROW=VALUE with machine-host's
// own handling, so every command takes settings alike.
#pragma once

#include "machine_module.h"
#include "pattern.h"
#include "plot_measure.h"

#include <string>

namespace velk::host {

// Measures, draws `output` (.png or .svg) and, when `csv` is not empty, writes
// the curve data there ("-" for standard output). Bad arguments throw
// std::invalid_argument (before the machine is loaded where they can be told
// early); a module that cannot be loaded or a file that cannot be written
// throws std::runtime_error.
int runPlot(const std::string& machine, const std::string& output, const std::string& csv, const PlotRequest& request);

}  // namespace velk::host

// plot as one of machine-host's subcommands (command.h).
#include "host/command.h"
namespace velk::host::cli {
Runner setupPlot(CLI::App& sub);
}  // namespace velk::host::cli
