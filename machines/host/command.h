// machine-host's subcommands and the conventions they share: --help on
// standard output with status 0, usage faults as one line on standard error
// with status 2, failures of the work with status 1.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace velk::host {

class MachineInstance;

namespace cli {

enum Status { kOk = 0, kFailed = 1, kUsage = 2 };

// A fault in what the user typed that the parser cannot see (a parameter
// name the machine does not have, a value out of its row's range): one line,
// status 2. So is any std::invalid_argument a command throws; any other
// exception is a failure of the work (a module that does not load, a file
// that cannot be read): status 1.
struct UsageError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The work of a subcommand, run once its options are parsed.
using Runner = std::function<int()>;

// One subcommand: setup adds its options and arguments to `sub` (bound to
// variables the returned runner owns) and returns the runner.
struct Command {
  const char* name;
  const char* summary;  // one line for machine-host --help
  Runner (*setup)(CLI::App& sub);
};

// The subcommands in machine-host's own files.
Runner setupInfo(CLI::App& sub);
Runner setupRender(CLI::App& sub);
Runner setupValidate(CLI::App& sub);
Runner setupBench(CLI::App& sub);
Runner setupCommand(CLI::App& sub);

// Checks for option values with messages that name the range:
// "--rate: takes a whole number from 1000 to 768000, not 'x'".
CLI::Validator numberFrom(double low, double high);
CLI::Validator wholeNumberFrom(long low, long high);

// MACHINE.so as the first positional argument.
void addMachineArgument(CLI::App& sub, std::string& path);
// --set NAME=VALUE, repeatable.
void addSettingsOption(CLI::App& sub, std::vector<std::string>& settings);
// Applies --set values by row name (case-insensitive) or index; throws
// UsageError naming the row and its range.
void applySettings(const std::vector<std::string>& settings, MachineInstance& machine);

// --command / --open: the user presses the machine's command button; a
// file-open dialog it opens is answered with --open FILE or on the terminal.
struct CommandButton {
  bool press = false;
  std::string open;

  // Adds --command and --open to `sub`, bound to this object.
  void add(CLI::App& sub);
  // Presses the button if either option was given; call after Prepare and
  // before applySettings.
  void apply(MachineInstance& m) const;
};

}  // namespace cli
}  // namespace velk::host
