// machine-host: loads a machine module by file and shows, renders, validates
// or times it the way a tracker host drives it. Each subcommand adds its own
// options (see command.h); this file lists them and runs the one asked for.
#include "host/command.h"
#include "plot.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <iostream>
#include <string>

using namespace velk::host;

namespace {

// The subcommands, in the order machine-host --help lists them. A new command
// is a setup function in its own file and one line here.
const cli::Command kCommands[] = {
    {"info", "Show the description record and the parameter table.", cli::setupInfo},
    {"render", "Run audio or a pattern of notes through the machine into a WAV file.", cli::setupRender},
    {"validate", "Check the machine against the contract (PASS/FAIL/INFO lines; status 1 on any FAIL).",
     cli::setupValidate},
    {"bench", "Time the machine: nanoseconds per stereo sample.", cli::setupBench},
    {"command", "Press the machine's command button and print what it shows.", cli::setupCommand},
    {"plot", "Draw the machine's response, spectrum, waveform or envelope as PNG or SVG.", cli::setupPlot},
};

const char* kFooter =
    "Exit status: 0 done, 1 the work failed (a module that does not load, a file that cannot be read\n"
    "or written, a FAIL from validate), 2 the command line is wrong.\n"
    "Run 'machine-host COMMAND --help' for the options of a command; see machines/README.md.";

// The failing command's name for messages, or the program's.
std::string who(const CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands()) return "machine-host " + sub->get_name();
  return "machine-host";
}

// The parser lists every extra argument at once and last first; name the
// first one the user typed, as an unknown option or a stray argument.
std::string firstExtra(const CLI::App& app, int argc, char** argv) {
  for (const CLI::App* sub : app.get_subcommands()) {
    bool after = false;
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if (!after) {
        after = a == sub->get_name();
        continue;
      }
      if (a.rfind("-", 0) != 0 || a == "-") continue;
      const std::string name = a.substr(0, a.find('='));
      if (!sub->get_option_no_throw(name)) return "unknown option '" + name + "'";
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Loads a machine module (MACHINE.so) and drives it as a tracker host does.", "machine-host");
  app.set_version_flag("--version", std::string("machine-host ") + VELK_VERSION, "Show the version and exit.");
  app.set_help_flag("-h,--help", "Show this help and exit.");
  app.require_subcommand(1);
  app.footer(kFooter);
  app.get_formatter()->column_width(28);

  cli::Runner runner;
  for (const cli::Command& c : kCommands) {
    CLI::App* sub = app.add_subcommand(c.name, c.summary);
    sub->footer("Run 'machine-host --help' for the other commands and the exit status.");
    cli::Runner r = c.setup(*sub);
    sub->callback([&runner, r] { runner = r; });
  }

  if (argc >= 2 && argv[1][0] != '-') {
    bool known = false;
    for (const cli::Command& c : kCommands) known = known || std::string(argv[1]) == c.name;
    if (!known) {
      std::fprintf(stderr, "machine-host: unknown command '%s' (try 'machine-host --help')\n", argv[1]);
      return cli::kUsage;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    const std::string help = app.help();
    std::cout << help << (help.empty() || help.back() != '\n' ? "\n" : "");
    return cli::kOk;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return cli::kOk;
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    if (argc < 2) what = "no command given";
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
      const std::string extra = firstExtra(app, argc, argv);
      if (!extra.empty()) what = extra;
    }
    std::fprintf(stderr, "%s: %s (try '%s --help')\n", who(app).c_str(), what.c_str(), who(app).c_str());
    return cli::kUsage;
  }

  try {
    return runner ? runner() : cli::kUsage;
  } catch (const std::invalid_argument& e) {  // cli::UsageError, and bad values found by the commands' helpers
    std::fprintf(stderr, "%s: %s (try '%s --help')\n", who(app).c_str(), e.what(), who(app).c_str());
    return cli::kUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", who(app).c_str(), e.what());
    return cli::kFailed;
  }
}
