// The subcommands info, render, validate, bench and command of machine-host.
#include "host/command.h"

#include "driver.h"
#include "file_open_dialog.h"
#include "machine_module.h"
#include "pattern.h"
#include "signals.h"
#include "validation_file.h"
#include "validator.h"
#include "wav_io.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <strings.h>
#include <unistd.h>

namespace velk::host::cli {
namespace pi = velk::plugin_interface;

void addMachineArgument(CLI::App& sub, std::string& path) {
  // The positional module path that every subcommand here requires.
  sub.add_option("MACHINE", path, "The machine module to load (a .so file).")->required()->type_name("");
}

void addSettingsOption(CLI::App& sub, std::vector<std::string>& settings) {
  // Each --set takes exactly one NAME=VALUE, and the values accumulate in order, so the last
  // setting of a parameter wins.
  sub.add_option("--set", settings,
                 "Set a parameter by row name (case-insensitive) or index, after Prepare; repeatable.")
      ->type_name("NAME=VALUE")
      ->expected(1)
      ->allow_extra_args(false)  // one value per --set: what follows is the next argument
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// Resolves, checks and sets each NAME=VALUE in command-line order; the first bad one throws
// UsageError, while the ones before it stay applied.
void applySettings(const std::vector<std::string>& settings, MachineInstance& m) {
  const pi::MachineInfo& mi = *m.info();
  for (const std::string& s : settings) {
    const size_t eq = s.find('=');
    if (eq == std::string::npos) throw UsageError("--set needs NAME=VALUE, not \"" + s + "\"");
    const std::string name = s.substr(0, eq), value = s.substr(eq + 1);
    int index = -1;
    // Takes the first value row whose name matches; headings with the same name are passed over.
    for (int i = 0; i < mi.parameter_count && index < 0; ++i)
      if (strcasecmp(mi.parameters[i]->name, name.c_str()) == 0 && mi.parameters[i]->kind == pi::kParameterValue)
        index = i;
    // A number is read as an index only when no row has that name. The five-digit limit keeps stoi
    // from overflowing.
    if (index < 0 && !name.empty() && name.size() < 6 && std::all_of(name.begin(), name.end(), ::isdigit))
      index = std::stoi(name);
    // An index that points at a heading is refused in the same way as an unknown name.
    if (index < 0 || index >= mi.parameter_count || mi.parameters[index]->kind != pi::kParameterValue)
      throw UsageError("no parameter \"" + name + "\" in " + mi.name + " (see machine-host info)");
    const pi::ParameterInfo& p = *mi.parameters[index];
    char* end = nullptr;
    errno = 0;
    // Base 0 accepts prefixes: "0x7F" is 127 and "010" is octal 8.
    const long v = std::strtol(value.c_str(), &end, 0);
    // *end rejects trailing text such as "5x", and errno rejects values beyond the range of long.
    if (value.empty() || *end || errno) throw UsageError("--set " + name + ": \"" + value + "\" is not a whole number");
    if (v < p.min_value || v > p.max_value)
      throw UsageError(std::string(p.name) + " takes " + std::to_string(p.min_value) + ".." +
                       std::to_string(p.max_value) + ", not " + value);
    m.setParameter(index, static_cast<int32_t>(v));
  }
}

namespace {

std::string shortNumber(double v) {
  char text[32];
  // %g gives a short form, for example "1e+06" for 1.0e6 and "0.001" for 0.001.
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

CLI::Validator numberFrom(double low, double high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // The negated range test also fails a NaN parsed from "nan".
        if (text.empty() || *end || !(v >= low && v <= high))
          return "takes a number from " + shortNumber(low) + " to " + shortNumber(high) + ", not '" + text + "'";
        // An empty string tells CLI11 the text is accepted.
        return {};
      },
      "");
}

CLI::Validator wholeNumberFrom(long low, long high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(text.c_str(), &end, 10);
        // Base 10 only, unlike --set; errno rejects numbers too large for long.
        if (text.empty() || *end || errno || v < low || v > high)
          return "takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" + text +
                 "'";
        return {};
      },
      "");
}

void CommandButton::add(CLI::App& sub) {
  // These options only record what was asked; apply acts on them after Prepare.
  sub.add_flag("--command", press, "Press the machine's command button after Prepare (before --set).");
  sub.add_option("--open", open,
                 "Answer the machine's file-open dialog with FILE (implies --command); without it a dialog "
                 "asks on the terminal.")
      ->type_name("FILE");
}

// Does nothing unless --command or --open was given. The answerer is installed before OnCommand,
// because the machine may open its dialog during that call. An unreadable --open file only prints
// a warning and is still installed.
void CommandButton::apply(MachineInstance& m) const {
  if (!press && open.empty()) return;
  m.host().echo_messages = true;  // what the machine reports about the file
  if (!open.empty()) {
    if (access(open.c_str(), R_OK) != 0)
      std::fprintf(stderr, "machine-host: %s cannot be read: the file-open dialog is cancelled\n", open.c_str());
    setFileOpenAnswerer(answerWith(open));
  } else {
    // The prompt goes to stderr, leaving stdout for the subcommand's own report.
    setFileOpenAnswerer(answerFromTerminal(std::cin, std::cerr));
  }
  m.machine()->OnCommand();
}

namespace {

std::string rowKind(const pi::ParameterInfo& p) {
  if (p.kind == pi::kParameterHeading) return "heading";
  // A value row with no name, no description and a 0..0 range is shown as a spacer; its kind field
  // alone does not mark it.
  if (!p.name[0] && !p.description[0] && p.min_value == 0 && p.max_value == 0) return "spacer";
  return "value";
}

}  // namespace

// ---- info ----------------------------------------------------------------

Runner setupInfo(CLI::App& sub) {
  auto path = std::make_shared<std::string>();
  addMachineArgument(sub, *path);
  // Prints the module's description, then creates one instance to ask for each parameter's text at
  // its minimum, default and maximum.
  return [path] {
    auto module = std::make_shared<MachineModule>(*path);
    const pi::MachineInfo& mi = *module->info();
    std::printf("name:              %s\n", mi.name);
    std::printf("short name:        %s\n", mi.short_name);
    std::printf("author:            %s\n", mi.author);
    // Type 0 is shown as an effect; any value other than 0 and kMachineGenerator is shown as
    // unknown.
    std::printf("type:              %d (%s)\n", mi.machine_type,
                mi.machine_type == pi::kMachineGenerator ? "generator"
                : mi.machine_type == 0                   ? "effect"
                                                         : "unknown");
    std::printf("interface version: %d\n", mi.interface_version);
    std::printf("command label:     %s\n", mi.command_label);
    std::printf("columns:           %d\n", mi.columns);
    std::printf("DeleteMachine:     %s\n", module->deleteFunction() ? "exported" : "not exported");
    std::printf("parameters:        %d\n\n", mi.parameter_count);
    MachineInstance m(module);
    std::printf("%3s  %-24s %-8s %7s %7s %7s  %-18s %-18s %-18s\n", "#", "name", "kind", "min", "max", "default",
                "text at min", "text at default", "text at max");
    for (int i = 0; i < mi.parameter_count; ++i) {
      const pi::ParameterInfo& p = *mi.parameters[i];
      std::string texts[3];
      const int32_t at[3] = {p.min_value, p.default_value, p.max_value};
      for (int k = 0; k < 3; ++k) {
        bool answered = false;
        // Framework machines describe the current value, so set it first.
        if (p.kind == pi::kParameterValue && p.max_value > p.min_value) m.setParameter(i, at[k]);
        texts[k] = m.describe(i, at[k], &answered);
        // A value the machine does not describe is shown as its number, for example "(64)".
        if (!answered) {
          char plain[16];
          std::snprintf(plain, sizeof plain, "(%d)", static_cast<int>(at[k]));
          texts[k] = plain;
        }
      }
      // Puts the parameter back to its default, so the rows after it are described with this one
      // at its default.
      if (p.kind == pi::kParameterValue && p.max_value > p.min_value) m.setParameter(i, p.default_value);
      std::printf("%3d  %-24s %-8s %7d %7d %7d  %-18s %-18s %-18s\n", i, p.name, rowKind(p).c_str(), p.min_value,
                  p.max_value, p.default_value, texts[0].c_str(), texts[1].c_str(), texts[2].c_str());
      // The description gets its own line only when it differs from the name.
      if (std::strcmp(p.name, p.description) != 0) std::printf("     %s\n", p.description);
    }
    return kOk;
  };
}

// ---- render --------------------------------------------------------------

namespace {

struct RenderOptions {
  // tail is kept as text because it also takes "auto"; amplitude uses the ±32767 sample scale.
  std::string machine, output, input, signal = "impulse", tail = "auto", pattern, pattern_text;
  double frequency = 440.0, amplitude = 16384.0, seconds = 2.0;
  int rate = 44100, bpm = 125, lpb = 4, block = 256, tracks = 64;
  bool pcm16 = false;
  std::vector<std::string> settings;
  CommandButton button;
};

// Longest tail `--tail auto` adds, and the stretch of output that must stay
// below one step of 16-bit audio for the tail to count as ended.
constexpr double kAutoTailLimitSeconds = 60.0;
constexpr double kAutoTailQuietSeconds = 0.25;
constexpr double kQuiet = 0.5;  // at the ±32767 scale: rounds to 0 in 16-bit audio

double tailSeconds(const std::string& text) {
  char* end = nullptr;
  // The negated range test also rejects NaN; 0 is a valid fixed tail.
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end || !(v >= 0 && v <= 3600))
    throw UsageError("--tail takes seconds from 0 to 3600 or \"auto\", not \"" + text + "\"");
  return v;
}

// Builds the input from a WAV file or a generated signal plus any fixed tail, and loads an
// optional pattern. It prepares the instance, presses the command button, then applies --set. It
// renders in fixed blocks while the driver's per-line callback plays pattern events. For effects
// under auto tail it renders silence until the output fades, then writes the WAV and reports its
// peak.
int render(const RenderOptions& o, const CLI::App& sub) {
  // -1 marks "auto"; any number, including 0, is a fixed tail.
  const double tail = o.tail == "auto" ? -1.0 : tailSeconds(o.tail);
  auto module = std::make_shared<MachineModule>(o.machine);
  const bool generator = module->isGenerator();
  int rate = o.rate;
  Stereo audio;
  if (!o.input.empty()) {
    int file_rate = 0;
    audio = readWav(o.input, &file_rate);
    // The file's rate is used only when --rate was absent from the command line, even if --rate
    // was given with the default value.
    if (sub.count("--rate") == 0) rate = file_rate;
  } else {
    // Length is seconds × rate, truncated: 2 s at 44100 Hz gives 88200 samples.
    audio = signals::byName(o.signal, static_cast<size_t>(o.seconds * rate), rate, o.frequency,
                            static_cast<float>(o.amplitude));
  }
  // A fixed tail is appended before rendering and processed like the input; the auto tail is
  // rendered later.
  if (tail > 0) audio.append(signals::silence(static_cast<size_t>(tail * rate)));

  std::vector<PatternLine> pattern;
  if (!o.pattern.empty()) {
    std::ifstream in(o.pattern);
    if (!in) throw std::runtime_error("cannot read the pattern file " + o.pattern);
    std::stringstream text;
    text << in.rdbuf();
    try {
      pattern = parsePattern(text.str());
    } catch (const std::invalid_argument& e) {
      throw std::runtime_error(o.pattern + ": " + e.what());
    }
  } else if (!o.pattern_text.empty()) {
    try {
      pattern = parsePattern(o.pattern_text);
    } catch (const std::invalid_argument& e) {
      throw UsageError(std::string("--pattern-text: ") + e.what());
    }
  }

  MachineInstance m(module, false, rate);
  m.host().beats_per_minute = o.bpm;
  m.host().lines_per_beat = o.lpb;
  m.host().echo_messages = true;
  m.prepare();
  o.button.apply(m);
  applySettings(o.settings, m);
  Driver d(m, o.tracks);
  size_t notes = 0;
  d.on_line = [&](long line) {
    // Lines past the end of the pattern play nothing.
    if (line < static_cast<long>(pattern.size()))
      for (const PatternCell& c : pattern[static_cast<size_t>(line)]) {
        m.trackEvent(c.track, c.note, c.instrument, c.command, c.argument);
        // Every cell is sent, but only note values below 120 count toward the "no sound" check.
        if (c.note < 120) ++notes;
      }
  };
  // Extended only for a generated input without --seconds; a WAV input or an explicit length keeps
  // its size, even if that cuts the pattern short.
  if (!pattern.empty() && o.input.empty() && sub.count("--seconds") == 0) {
    // Long enough for the whole pattern and one more line.
    const size_t needed = static_cast<size_t>((pattern.size() + 1) * m.host().samplesPerLine());
    if (audio.size() < needed) audio.append(signals::silence(needed - audio.size()));
  }
  const BlockSizer blocks = fixedBlocks(o.block);
  d.render(audio, blocks);

  // An effect keeps sounding after its input ends (a reverb's tail, a
  // delay's echoes): by default render on until the output dies away.
  double added = tail > 0 ? tail : 0.0;
  if (tail < 0 && !generator) {
    // 0.25 s is 11025 samples at 44100 Hz, and never less than 1 at any rate.
    const size_t step = std::max<size_t>(1, static_cast<size_t>(kAutoTailQuietSeconds * rate));
    const size_t limit = static_cast<size_t>(kAutoTailLimitSeconds * rate);
    size_t extra = 0;
    // If the last step of the main render, measured from audio.size() - step, is already below
    // kQuiet on both channels, no tail is rendered.
    bool quiet = audio.size() >= step && std::max(analysis::peak(audio.left, audio.size() - step),
                                                  analysis::peak(audio.right, audio.size() - step)) < kQuiet;
    // Each round feeds one more step of silence through the same driver, so the machine's state
    // carries on. It stops once a whole step stays quiet, or after 60 s (2,646,000 samples at
    // 44100 Hz).
    while (!quiet && extra < limit) {
      Stereo more = signals::silence(step);
      d.render(more, blocks);
      quiet = std::max(analysis::peak(more.left), analysis::peak(more.right)) < kQuiet;
      audio.append(more);
      extra += step;
    }
    // Trim the silence at the end down to the last audible sample.
    size_t last = audio.size();
    // extra counts only the added tail samples, so trimming never cuts into the main render.
    while (last > 0 && extra > 0 && std::fabs(audio.left[last - 1]) < kQuiet &&
           std::fabs(audio.right[last - 1]) < kQuiet) {
      --last;
      --extra;
    }
    audio.left.resize(last);
    audio.right.resize(last);
    // added becomes the length of tail kept after trimming, in seconds.
    added = static_cast<double>(extra) / rate;
    if (!quiet)
      std::fprintf(stderr, "machine-host render: the output still sounds after a %.0f s tail; cut there\n",
                   kAutoTailLimitSeconds);
  }
  m.stopAll();
  writeWav(o.output, audio, rate, o.pcm16);

  // Peak is relative to 32767: a peak of 16384 gives about 0.500 and -6.0 dBFS, and silence gives
  // -inf.
  const double peak = std::max(analysis::peak(audio.left), analysis::peak(audio.right)) / 32767.0;
  const double dbfs = peak > 0 ? 20.0 * std::log10(peak) : -INFINITY;
  std::printf("%s: %.2f s (%zu samples) at %d Hz", o.output.c_str(), static_cast<double>(audio.size()) / rate,
              audio.size(), rate);
  if (added > 0) std::printf(" including a %.2f s tail", added);
  std::printf(", peak %.3f of full scale (%.1f dBFS)%s\n", peak, dbfs, peak > 1.0 ? ", clipped in 16-bit" : "");
  std::fflush(stdout);

  // A generator that stays silent through notes most often waits for
  // something its command button loads (a SoundFont player without a font).
  if (generator && notes > 0 && peak == 0.0) {
    std::string hint;
    const char* label = module->info()->command_label;
    // The --open hint appears only when the machine has a command label and no --open was given.
    if (label && *label && o.button.open.empty())
      hint = "; its command button is \"" + std::string(label) + "\": try --open FILE";
    // Thrown after the WAV is written, so the silent file is still there to inspect.
    throw std::runtime_error(std::to_string(notes) + " notes played but " + module->info()->name + " made no sound (" +
                             o.output + " is silent)" + hint);
  }
  return kOk;
}

}  // namespace

Runner setupRender(CLI::App& sub) {
  // The options live behind a shared_ptr, so the values CLI11 writes while parsing are the ones
  // the returned runner later reads.
  auto o = std::make_shared<RenderOptions>();
  addMachineArgument(sub, o->machine);
  sub.add_option("-o,--output", o->output, "WAV file to write (required).")->required()->type_name("FILE");
  sub.add_option("--input", o->input, "WAV file to process; its rate is used unless --rate is given.")
      ->type_name("FILE");
  sub.add_option("--signal", o->signal, "Generated input when there is no --input (default impulse).")
      ->check(CLI::IsMember({"silence", "impulse", "dc", "sine", "square", "noise", "sweep"}))
      ->type_name("NAME");
  sub.add_option("--frequency", o->frequency, "Of sine and square, in Hz (default 440).")
      ->check(numberFrom(0.0, 1.0e6))
      ->type_name("HZ");
  sub.add_option("--amplitude", o->amplitude, "At the ±32767 scale of the machines (default 16384).")
      ->check(numberFrom(0.0, 1.0e6))
      ->type_name("A");
  sub.add_option("--seconds", o->seconds, "Length of a generated signal (default 2).")
      ->check(numberFrom(0.001, 3600.0))
      ->type_name("S");
  sub.add_option("--tail", o->tail,
                 "Seconds of silence after the input, or auto (the default): effects render on until their "
                 "output dies away (at most 60 s); generators add none.")
      ->type_name("S|auto");
  sub.add_option("--rate", o->rate, "Sample rate in Hz (default 44100).")
      ->check(wholeNumberFrom(1000, 768000))
      ->type_name("HZ");
  sub.add_option("--bpm", o->bpm, "Tempo: beats per minute (default 125).")
      ->check(wholeNumberFrom(1, 1000))
      ->type_name("N");
  sub.add_option("--lpb", o->lpb, "Tempo: lines per beat (default 4).")->check(wholeNumberFrom(1, 64))->type_name("N");
  sub.add_option("--block", o->block, "Samples per Process call (default 256).")
      ->check(wholeNumberFrom(1, 1 << 20))
      ->type_name("N");
  addSettingsOption(sub, o->settings);
  auto* pattern =
      sub.add_option("--pattern", o->pattern, "A text pattern of notes for generators (see machines/README.md).")
          ->type_name("FILE");
  // --pattern-text excludes --pattern, so at most one source of notes is given.
  sub.add_option("--pattern-text", o->pattern_text, "The same, inline, lines separated by ';'.")
      ->type_name("TEXT")
      ->excludes(pattern);
  sub.add_option("--tracks", o->tracks, "track_count passed to Process (default 64).")
      ->check(wholeNumberFrom(1, 64))
      ->type_name("N");
  sub.add_flag("--pcm16", o->pcm16, "Write 16-bit PCM instead of 32-bit float.");
  o->button.add(sub);
  // The runner keeps a pointer to the subcommand to ask which options were given, so the App must
  // outlive the runner.
  const CLI::App* self = &sub;
  return [o, self] { return render(*o, *self); };
}

// ---- validate ------------------------------------------------------------

Runner setupValidate(CLI::App& sub) {
  struct Options {
    std::string machine;
    ValidateOptions v;
    std::string rates_text;
    bool no_exemptions = false;
  };
  auto o = std::make_shared<Options>();
  addMachineArgument(sub, o->machine);
  sub.add_flag("--block-dependent", o->v.block_dependent,
               "The machine updates once per block: skip the block-size invariance check.");
  sub.add_flag("--underflow-flags-info", o->v.underflow_flags_info,
               "Report the processor's underflow flags as information instead of failure.");
  sub.add_flag("--no-exemptions", o->no_exemptions,
               "Ignore the exemptions the machine's .validate file beside the module declares.");
  sub.add_option("--rates", o->rates_text, "Sample rates to check (default 22050,44100,48000,96000,31999).")
      ->type_name("R1,R2,...");
  sub.add_option("--seed", o->v.seed, "Seed of the random values (default 1).")
      ->check(wholeNumberFrom(0, 2147483647))
      ->type_name("N");
  sub.add_flag("--verbose", o->v.verbose, "Print more detail for each check.");
  sub.footer(
      "A machine may declare what the validator relaxes for it, and why, in NAME.validate beside NAME.so\n"
      "(its source folder holds it; the build copies it). Each line is an exemption (block-dependent or\n"
      "underflow-flags-info), a colon and the reason; validate prints the reason as an INFO line.");
  return [o] {
    // A --rates list replaces the default rates. Each comma-separated item must be a whole number
    // from 1000 to 768000, so an empty item, as in "44100,,48000", is refused.
    if (!o->rates_text.empty()) {
      o->v.sample_rates.clear();
      std::stringstream list(o->rates_text);
      for (std::string r; std::getline(list, r, ',');) {
        char* end = nullptr;
        const long v = std::strtol(r.c_str(), &end, 10);
        if (r.empty() || *end || v < 1000 || v > 768000)
          throw UsageError("--rates: takes whole numbers from 1000 to 768000, not '" + r + "'");
        o->v.sample_rates.push_back(static_cast<int>(v));
      }
    }
    // The .validate file beside the module is applied after the command-line flags have been set.
    if (!o->no_exemptions) applyValidationFile(validationFileFor(o->machine), o->v);
    ValidateSummary s = validateMachine(o->machine, o->v, std::cout);
    // Any failed check gives kFailed.
    return s.failed ? kFailed : kOk;
  };
}

// ---- bench ---------------------------------------------------------------

Runner setupBench(CLI::App& sub) {
  struct Options {
    std::string machine;
    double seconds = 60.0;
    int block = 256, rate = 44100, voices = 8;
    std::vector<std::string> settings;
    CommandButton button;
  };
  auto o = std::make_shared<Options>();
  addMachineArgument(sub, o->machine);
  sub.add_option("--seconds", o->seconds, "Seconds of audio to time (default 60).")
      ->check(numberFrom(0.001, 3600.0))
      ->type_name("S");
  sub.add_option("--block", o->block, "Block size (default 256).")->check(wholeNumberFrom(1, 1 << 16))->type_name("N");
  sub.add_option("--rate", o->rate, "Sample rate in Hz (default 44100).")
      ->check(wholeNumberFrom(1000, 768000))
      ->type_name("HZ");
  sub.add_option("--voices", o->voices, "Generators: notes held at once, one per track (default 8).")
      ->check(wholeNumberFrom(1, 64))
      ->type_name("N");
  addSettingsOption(sub, o->settings);
  o->button.add(sub);
  return [o] {
    auto module = std::make_shared<MachineModule>(o->machine);
    const int rate = o->rate, block = o->block, voices = o->voices;
    // The instance is prepared at construction; then the button and --set follow, in the same
    // order as render.
    MachineInstance m(module, true, rate);
    o->button.apply(m);
    applySettings(o->settings, m);
    const bool generator = module->isGenerator();
    // Times seconds × rate samples: 60 s at 44100 Hz is 2,646,000 samples.
    const ProcessTiming timing = timeProcess(m, static_cast<size_t>(o->seconds * rate), block, voices);
    const double per_sample = timing.meanNsPerSample();
    // The real-time factor is 1e9 / (ns per sample × rate): 100 ns at 44100 Hz gives about 227x.
    std::printf("%-20s %10.2f ns per stereo sample (blocks of %d, %g s at %d Hz, %.0fx real time)",
                module->info()->short_name, per_sample, block, o->seconds, rate, 1e9 / (per_sample * rate));
    // Divides evenly by the voice count: 400 ns with 8 voices gives 50 ns per voice.
    if (generator) std::printf(", %.2f ns per voice per sample with %d voices", per_sample / voices, voices);
    std::printf("\n");
    // The timing line is printed before a non-finite result is reported as an error.
    if (!timing.finite) throw std::runtime_error("the machine produced non-finite output");
    return kOk;
  };
}

// ---- command -------------------------------------------------------------

Runner setupCommand(CLI::App& sub) {
  struct Options {
    std::string machine;
    std::vector<std::string> settings;
  };
  auto o = std::make_shared<Options>();
  addMachineArgument(sub, o->machine);
  addSettingsOption(sub, o->settings);
  // The host's message boxes (and the dialogs machines show through them) as
  // text: the caption, then the message.
  return [o] {
    auto module = std::make_shared<MachineModule>(o->machine);
    // No answerer is installed here, so a dialog the command opens goes to whatever answerer is
    // set; with none, it is cancelled.
    MachineInstance m(module);
    applySettings(o->settings, m);
    m.machine()->OnCommand();
    for (const HostContext::Message& msg : m.host().messages)
      std::printf("[%s]\n%s\n", msg.caption.c_str(), msg.text.c_str());
    // An empty message list is reported, so a command that showed nothing still prints a line.
    if (m.host().messages.empty()) std::printf("(the command showed nothing)\n");
    return kOk;
  };
}

}  // namespace velk::host::cli
