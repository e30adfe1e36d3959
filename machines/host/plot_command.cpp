// `machine-host plot` as a subcommand of the table-driven command line
// (command.h): the same options and the same work as runPlot in plot.h,
// with usage faults reported the way the other subcommands report them.

#include "host/command.h"
#include "plot.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <memory>

namespace velk::host::cli {

// Binds every option to a field of one Options object and returns the Runner that turns those
// fields into a PlotRequest.
Runner setupPlot(CLI::App& sub) {
  struct Options {
    std::string machine, output, csv, kind, note, feed;
    int rate = 44100;
    double seconds = 0, frequency = 1000;
    bool phase = false;
    CommandButton button;
    std::vector<std::string> settings;
  };
  // CLI11 writes parsed values into these fields after setupPlot has returned. The returned lambda
  // keeps a shared pointer to them, which keeps them alive until it runs.
  auto o = std::make_shared<Options>();
  addMachineArgument(sub, o->machine);
  // Not marked required: plot's own check names what is missing.
  sub.add_option("OUT", o->output, "The picture to write: a .png or .svg file.")->type_name("");
  sub.add_option("--kind", o->kind,
                 "response (effects' default), spectrum (generators' default), waveform or envelope.")
      ->type_name("KIND");
  sub.add_option("--rate", o->rate, "Sample rate in Hz (default 44100).")->type_name("HZ");
  addSettingsOption(sub, o->settings);
  sub.add_option("--note", o->note, "Generators: the note played, 0..119 or a name like A-4 (default A-4).")
      ->type_name("N");
  sub.add_option("--frequency", o->frequency,
                 "Effects: the sine fed in for spectrum, waveform and envelope, in Hz (default 1000).")
      ->type_name("HZ");
  sub.add_option("--seconds", o->seconds,
                 "Response length (default 1: 1 Hz resolution), spectrum window, waveform span or envelope hold.")
      ->type_name("S");
  sub.add_option("--feed", o->feed, "Effects: both (default), left or right gets the impulse or sine.")
      ->type_name("CHANNEL");
  sub.add_flag("--phase", o->phase, "Response: add the phase below the magnitude.");
  o->button.add(sub);
  sub.add_option("--csv", o->csv, "Also write the curves as CSV (- for standard output).")->type_name("FILE");
  return [o] {
    try {
      PlotRequest r;
      if (!o->kind.empty()) {
        r.kind = plotKindByName(o->kind);
        // kind_given records that the kind was typed, so the measuring code can tell an explicit
        // choice from the default value.
        r.kind_given = true;
      }
      r.rate = o->rate;
      if (!o->note.empty()) {
        // A name is tried first ("A-4" gives 57). Otherwise the whole text must be a decimal
        // number from 0 to 119: "60" is read as 60, but "60x" leaves `end` on 'x' and fails. "off"
        // parses to 120, so it fails both checks and is refused.
        const int named = parseNote(o->note);
        char* end = nullptr;
        const long number = std::strtol(o->note.c_str(), &end, 10);
        if (named >= 0 && named < 120)
          r.note = named;
        else if (*end == 0 && number >= 0 && number <= 119)
          r.note = static_cast<int>(number);
        else
          throw UsageError("--note must be from 0 to 119 or a name like A-4, not \"" + o->note + "\"");
      }
      r.seconds = o->seconds;
      r.frequency = o->frequency;
      r.phase = o->phase;
      if (!o->feed.empty()) setPlotFeed(r, o->feed);
      // The command button is applied before the --set rows. Both run on whatever MachineInstance
      // the measuring code passes in.
      r.apply_settings = [o](MachineInstance& m) {
        o->button.apply(m);
        applySettings(o->settings, m);
      };
      return runPlot(o->machine, o->output, o->csv, r);
    } catch (const UsageError&) {
      throw;
    } catch (const std::invalid_argument& e) {
      throw UsageError(e.what());  // plot's own checks of what was typed
    }
  };
}

}  // namespace velk::host::cli
