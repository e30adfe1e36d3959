// machine-host: loads a machine module by file and shows, renders, validates
// or times it the way a tracker host drives it.
#include "driver.h"
#include "file_open_dialog.h"
#include "machine_module.h"
#include "pattern.h"
#include "plot.h"
#include "signals.h"
#include "validator.h"
#include "wav_io.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

using namespace velk::host;
namespace pi = velk::plugin_interface;

namespace {

const char* kUsage =
    "usage: machine-host COMMAND MACHINE.so [options]\n"
    "\n"
    "commands:\n"
    "  info      the description record and the parameter table\n"
    "  render    run audio through the machine into a WAV file\n"
    "  validate  check the machine against the contract (PASS/FAIL lines; exit 1 on any FAIL)\n"
    "  bench     nanoseconds per stereo sample in blocks of 256\n"
    "  command   press the machine's command button and print what it shows\n"
    "  plot      draw the machine's response, spectrum, waveform or envelope: plot MACHINE.so OUT.png|OUT.svg\n"
    "\n"
    "render options:\n"
    "  -o, --output FILE        WAV file to write (required)\n"
    "  --input FILE             WAV file to process (its rate is used unless --rate is given)\n"
    "  --signal NAME            silence, impulse, dc, sine, square, noise or sweep (default: impulse)\n"
    "  --frequency HZ           of sine and square (default 440)\n"
    "  --amplitude A            at the ±32767 scale (default 16384)\n"
    "  --seconds S              length of a generated signal (default 2)\n"
    "  --tail S                 seconds of silence appended to the input (default 0)\n"
    "  --rate HZ                sample rate (default 44100)\n"
    "  --bpm N, --lpb N         tempo: beats per minute, lines per beat (default 125, 4)\n"
    "  --block N                samples per Process call (default 256)\n"
    "  --set NAME=VALUE         a parameter by name or index; repeatable\n"
    "  --pattern FILE           a text pattern of notes for generators (see machines/README.md)\n"
    "  --pattern-text TEXT      the same, inline, lines separated by ';'\n"
    "  --tracks N               track_count passed to Process (default 64)\n"
    "  --pcm16                  write 16-bit PCM instead of 32-bit float\n"
    "  --command                press the machine's command button after Prepare (before --set)\n"
    "  --open FILE              answer the machine's file-open dialog with FILE (implies --command);\n"
    "                           without it a dialog asks on the terminal\n"
    "\n"
    "validate options:\n"
    "  --block-dependent        the machine updates per block: skip the block-size invariance check\n"
    "  --underflow-flags-info   report processor underflow flags as information instead of failure\n"
    "  --rates R1,R2,...        sample rates to check (default 22050,44100,48000,96000,31999)\n"
    "  --seed N                 seed of the random values\n"
    "\n"
    "bench options:\n"
    "  --seconds S              seconds of audio to time (default 60)\n"
    "  --block N                block size (default 256)\n"
    "  --rate HZ                sample rate (default 44100)\n"
    "  --voices N               generators: notes held at once, one per track (default 8)\n"
    "  --set NAME=VALUE         as for render\n"
    "  --command, --open FILE   as for render\n";

struct Args {
  std::string command, machine;
  std::map<std::string, std::vector<std::string>> options;
  std::vector<std::string> flags;

  bool has(const std::string& k) const { return options.count(k) || std::count(flags.begin(), flags.end(), k); }
  std::string get(const std::string& k, const std::string& def = {}) const {
    auto it = options.find(k);
    return it == options.end() ? def : it->second.back();
  }
  double number(const std::string& k, double def) const {
    if (!options.count(k)) return def;
    const std::string s = get(k);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end) throw std::invalid_argument("--" + k + " needs a number, not \"" + s + "\"");
    return v;
  }
  int integer(const std::string& k, int def, int lo, int hi) const {
    double v = number(k, def);
    if (v != std::floor(v) || v < lo || v > hi)
      throw std::invalid_argument("--" + k + " must be a whole number from " + std::to_string(lo) + " to " +
                                  std::to_string(hi));
    return static_cast<int>(v);
  }
};

Args parseArgs(int argc, char** argv) {
  static const std::vector<std::string> switches{"pcm16",   "block-dependent", "underflow-flags-info",
                                                 "verbose", "command", "phase"};
  Args a;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    if (s == "-o") s = "--output";
    if (s == "-h" || s == "--help") {
      a.command = "help";
      return a;
    }
    if (s.rfind("--", 0) == 0) {
      std::string key = s.substr(2), value;
      size_t eq = key.find('=');
      bool inline_value = eq != std::string::npos && key != "set";
      if (key.rfind("set=", 0) == 0) {
        value = key.substr(4);
        key = "set";
        a.options[key].push_back(value);
        continue;
      }
      if (inline_value) {
        value = key.substr(eq + 1);
        key = key.substr(0, eq);
      }
      if (std::count(switches.begin(), switches.end(), key)) {
        a.flags.push_back(key);
        continue;
      }
      if (!inline_value) {
        if (i + 1 >= argc) throw std::invalid_argument(s + " needs a value");
        value = argv[++i];
      }
      a.options[key].push_back(value);
    } else {
      positional.push_back(s);
    }
  }
  if (positional.size() == 3 && positional[0] == "plot") a.options["output"].push_back(positional[2]);
  else if (positional.size() != 2) throw std::invalid_argument("expected a command and a machine file");
  a.command = positional[0];
  a.machine = positional[1];
  return a;
}

std::string rowKind(const pi::ParameterInfo& p) {
  if (p.kind == pi::kParameterHeading) return "heading";
  if (!p.name[0] && !p.description[0] && p.min_value == 0 && p.max_value == 0) return "spacer";
  return "value";
}

int commandInfo(const Args& a) {
  auto module = std::make_shared<MachineModule>(a.machine);
  const pi::MachineInfo& mi = *module->info();
  std::printf("name:              %s\n", mi.name);
  std::printf("short name:        %s\n", mi.short_name);
  std::printf("author:            %s\n", mi.author);
  std::printf("type:              %d (%s)\n", mi.machine_type,
              mi.machine_type == pi::kMachineGenerator ? "generator" : mi.machine_type == 0 ? "effect" : "unknown");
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
      if (!answered) {
        char plain[16];
        std::snprintf(plain, sizeof plain, "(%d)", static_cast<int>(at[k]));
        texts[k] = plain;
      }
    }
    if (p.kind == pi::kParameterValue && p.max_value > p.min_value) m.setParameter(i, p.default_value);
    std::printf("%3d  %-24s %-8s %7d %7d %7d  %-18s %-18s %-18s\n", i, p.name, rowKind(p).c_str(), p.min_value,
                p.max_value, p.default_value, texts[0].c_str(), texts[1].c_str(), texts[2].c_str());
    if (std::strcmp(p.name, p.description) != 0) std::printf("     %s\n", p.description);
  }
  return 0;
}

// --set NAME=VALUE by row name (case-insensitive) or index.
void applySettings(const Args& a, MachineInstance& m) {
  auto it = a.options.find("set");
  if (it == a.options.end()) return;
  const pi::MachineInfo& mi = *m.info();
  for (const std::string& s : it->second) {
    size_t eq = s.find('=');
    if (eq == std::string::npos) throw std::invalid_argument("--set needs NAME=VALUE, not \"" + s + "\"");
    std::string name = s.substr(0, eq), value = s.substr(eq + 1);
    int index = -1;
    for (int i = 0; i < mi.parameter_count && index < 0; ++i)
      if (strcasecmp(mi.parameters[i]->name, name.c_str()) == 0 && mi.parameters[i]->kind == pi::kParameterValue)
        index = i;
    if (index < 0 && !name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) index = std::stoi(name);
    if (index < 0 || index >= mi.parameter_count || mi.parameters[index]->kind != pi::kParameterValue)
      throw std::invalid_argument("no parameter \"" + name + "\" (see machine-host info)");
    const pi::ParameterInfo& p = *mi.parameters[index];
    char* end = nullptr;
    long v = std::strtol(value.c_str(), &end, 0);
    if (value.empty() || *end) throw std::invalid_argument("\"" + value + "\" is not a whole number");
    if (v < p.min_value || v > p.max_value)
      throw std::invalid_argument(std::string(p.name) + " takes " + std::to_string(p.min_value) + ".." +
                                  std::to_string(p.max_value));
    m.setParameter(index, static_cast<int32_t>(v));
  }
}

// --command / --open: the user presses the machine's command button; a
// file-open dialog it opens is answered with --open FILE or on the terminal.
void pressCommand(const Args& a, MachineInstance& m) {
  if (!a.has("command") && !a.has("open")) return;
  m.host().echo_messages = true;  // what the machine reports about the file
  if (a.has("open")) {
    if (access(a.get("open").c_str(), R_OK) != 0)
      std::fprintf(stderr, "machine-host: %s cannot be read: a file-open dialog is cancelled\n", a.get("open").c_str());
    setFileOpenAnswerer(answerWith(a.get("open")));
  } else {
    setFileOpenAnswerer(answerFromTerminal(std::cin, std::cerr));
  }
  m.machine()->OnCommand();
}

int commandRender(const Args& a) {
  const std::string output = a.get("output");
  if (output.empty()) throw std::invalid_argument("render needs -o FILE");
  auto module = std::make_shared<MachineModule>(a.machine);
  int rate = a.integer("rate", 44100, 1000, 768000);
  Stereo audio;
  if (a.has("input")) {
    int file_rate = 0;
    audio = readWav(a.get("input"), &file_rate);
    if (!a.has("rate")) rate = file_rate;
  } else {
    const double seconds = a.number("seconds", 2.0);
    if (seconds <= 0 || seconds > 3600) throw std::invalid_argument("--seconds must be above 0 and at most 3600");
    audio = signals::byName(a.get("signal", "impulse"), static_cast<size_t>(seconds * rate), rate,
                            a.number("frequency", 440.0), static_cast<float>(a.number("amplitude", 16384.0)));
  }
  const double tail = a.number("tail", 0.0);
  if (tail < 0 || tail > 3600) throw std::invalid_argument("--tail must be from 0 to 3600 seconds");
  audio.append(signals::silence(static_cast<size_t>(tail * rate)));

  std::vector<PatternLine> pattern;
  if (a.has("pattern")) {
    std::ifstream in(a.get("pattern"));
    if (!in) throw std::runtime_error("cannot read pattern " + a.get("pattern"));
    std::stringstream text;
    text << in.rdbuf();
    pattern = parsePattern(text.str());
  } else if (a.has("pattern-text")) {
    pattern = parsePattern(a.get("pattern-text"));
  }

  MachineInstance m(module, false, rate);
  m.host().beats_per_minute = a.integer("bpm", 125, 1, 1000);
  m.host().lines_per_beat = a.integer("lpb", 4, 1, 64);
  m.host().echo_messages = true;
  m.prepare();
  pressCommand(a, m);
  applySettings(a, m);
  Driver d(m, a.integer("tracks", 64, 1, 64));
  d.on_line = [&](long line) {
    if (line < static_cast<long>(pattern.size()))
      for (const PatternCell& c : pattern[static_cast<size_t>(line)])
        m.trackEvent(c.track, c.note, c.instrument, c.command, c.argument);
  };
  if (!pattern.empty() && !a.has("input") && !a.has("seconds")) {
    // Long enough for the whole pattern and one more line.
    size_t needed = static_cast<size_t>((pattern.size() + 1) * m.host().samplesPerLine());
    if (audio.size() < needed) audio.append(signals::silence(needed - audio.size()));
  }
  d.render(audio, fixedBlocks(a.integer("block", 256, 1, 1 << 20)));
  m.stopAll();
  writeWav(output, audio, rate, a.has("pcm16"));
  std::fprintf(stderr, "%s: %zu samples at %d Hz, peak %.1f\n", output.c_str(), audio.size(), rate,
               std::max(analysis::peak(audio.left), analysis::peak(audio.right)));
  return 0;
}

// The host's message boxes (and the dialogs machines show through them) as
// text: the caption, then the message.
int commandCommand(const Args& a) {
  auto module = std::make_shared<MachineModule>(a.machine);
  MachineInstance m(module);
  applySettings(a, m);
  m.machine()->OnCommand();
  for (const HostContext::Message& msg : m.host().messages)
    std::printf("[%s]\n%s\n", msg.caption.c_str(), msg.text.c_str());
  if (m.host().messages.empty()) std::printf("(the command showed nothing)\n");
  return 0;
}

int commandValidate(const Args& a) {
  ValidateOptions o;
  o.block_dependent = a.has("block-dependent");
  o.underflow_flags_info = a.has("underflow-flags-info");
  o.verbose = a.has("verbose");
  o.seed = static_cast<unsigned long>(a.number("seed", 1));
  if (a.has("rates")) {
    o.sample_rates.clear();
    std::stringstream s(a.get("rates"));
    for (std::string r; std::getline(s, r, ',');) {
      int v = std::atoi(r.c_str());
      if (v < 1000 || v > 768000) throw std::invalid_argument("sample rate \"" + r + "\" out of 1000..768000");
      o.sample_rates.push_back(v);
    }
  }
  ValidateSummary s = validateMachine(a.machine, o, std::cout);
  return s.failed ? 1 : 0;
}

int commandBench(const Args& a) {
  auto module = std::make_shared<MachineModule>(a.machine);
  const int rate = a.integer("rate", 44100, 1000, 768000);
  const int block = a.integer("block", 256, 1, 1 << 16);
  const double seconds = a.number("seconds", 60.0);
  if (seconds <= 0 || seconds > 3600) throw std::invalid_argument("--seconds must be above 0 and at most 3600");
  const int voices = a.integer("voices", 8, 1, 64);
  MachineInstance m(module, true, rate);
  pressCommand(a, m);
  applySettings(a, m);
  const bool generator = module->isGenerator();
  const size_t total = static_cast<size_t>(seconds * rate);
  // One second of full-scale noise, fed round and round.
  Stereo source = signals::noise(static_cast<size_t>(rate), 16384.0f, 12345);
  std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  const long line = std::max(1L, std::lround(m.host().samplesPerLine()));
  double busy_ns = 0.0;
  size_t done = 0, in_line = 0, at = 0;
  long line_no = 0;
  double sink = 0.0;
  while (done < total) {
    if (in_line == 0) {
      m.tick();
      if (generator && line_no++ % 16 == 0)
        for (int t = 0; t < voices; ++t) m.trackEvent(t, 36 + (t * 7 + static_cast<int>(line_no)) % 48);
    }
    size_t n = std::min({static_cast<size_t>(block), total - done, static_cast<size_t>(line) - in_line});
    for (size_t i = 0; i < n; ++i) {
      left[i] = source.left[at];
      right[i] = source.right[at];
      if (++at == source.size()) at = 0;
    }
    auto t0 = std::chrono::steady_clock::now();
    m.process(left.data(), right.data(), static_cast<int>(n));
    auto t1 = std::chrono::steady_clock::now();
    busy_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    sink += left[0];
    done += n;
    in_line += n;
    if (in_line >= static_cast<size_t>(line)) in_line = 0;
  }
  const double per_sample = busy_ns / static_cast<double>(total);
  std::printf("%-20s %10.2f ns per stereo sample (blocks of %d, %.0f s at %d Hz, %.0fx real time)",
              module->info()->short_name, per_sample, block, seconds, rate, 1e9 / (per_sample * rate));
  if (generator) std::printf(", %.2f ns per voice per sample with %d voices", per_sample / voices, voices);
  std::printf("\n");
  if (!std::isfinite(sink)) std::fprintf(stderr, "warning: the machine produced non-finite output\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Args a = parseArgs(argc, argv);
    if (a.command == "help") {
      std::fputs(kUsage, stdout);
      std::fputs(kPlotUsage, stdout);
      return 0;
    }
    if (a.command == "info") return commandInfo(a);
    if (a.command == "render") return commandRender(a);
    if (a.command == "validate") return commandValidate(a);
    if (a.command == "bench") return commandBench(a);
    if (a.command == "command") return commandCommand(a);
    if (a.command == "plot")
      return plotCommand(a, [](const Args& o, MachineInstance& m) { pressCommand(o, m); applySettings(o, m); });
    throw std::invalid_argument("unknown command \"" + a.command + "\"");
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "machine-host: %s\n\n%s", e.what(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "machine-host: %s\n", e.what());
    return 1;
  }
}
