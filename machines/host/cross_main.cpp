// The machine host built for Windows (machine-host.exe), and the same program
// on Linux (machine-host-cross) so that both sides of a comparison run the
// same code: validate a module, render a fixed stretch of audio to raw
// floats, compare two renders, time Process, and press the command button
// with the system's message boxes.
//
//   validate MODULE [--block-dependent] [--underflow-flags-info] [--rates R,R]
//   render MODULE OUT.raw
//   compare A.raw B.raw
//   bench MODULE [--seconds S] [--voices N] [--set ROW=VALUE,...]
//   command MODULE
#include "driver.h"
#include "machine_module.h"
#include "signals.h"
#include "validation_file.h"
#include "validator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

using namespace velk::host;
namespace pi = velk::plugin_interface;

// Cross-platform renders and timings always run at this rate, so both sides see the same sample
// counts.
constexpr int kRate = 44100;
// 44100 * 3 / 2 = 66150 samples per channel, 1.5 seconds.
constexpr size_t kRenderSamples = kRate * 3 / 2;
// Renders of one machine on two platforms agree to this fraction of the
// larger peak (a few float steps at full scale): room for the C libraries'
// last-bit differences in sin, exp and friends, nothing more.
constexpr double kRenderTolerance = 1e-6;

// Arguments after the subcommand: bare words in order, and --name options in the order given with
// duplicates kept; get returns the first match, so the first of a repeated option wins.
struct Options {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> named;
  bool has(const std::string& n) const {
    return std::any_of(named.begin(), named.end(), [&](const auto& p) { return p.first == n; });
  }
  std::string get(const std::string& n, const std::string& fallback = {}) const {
    for (const auto& p : named)
      if (p.first == n) return p.second;
    return fallback;
  }
};

// Starts at argv[2] because argv[1] is the subcommand. --name=value splits at the first '='; any
// other --name takes the next argument as its value, except the two flag options, which never
// consume one. A --name as the last argument gets an empty value.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0) {
      std::string name = a.substr(2), value;
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      } else if (name != "block-dependent" && name != "underflow-flags-info" && i + 1 < argc) {
        value = argv[++i];
      }
      o.named.emplace_back(name, value);
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

const std::string& need(const Options& o, size_t i, const char* what) {
  // invalid_argument makes main print the usage text and return 2.
  if (o.positional.size() <= i) throw std::invalid_argument(std::string("missing ") + what);
  return o.positional[i];
}

int commandValidate(const Options& o) {
  ValidateOptions v;
  // What the machine's NAME.validate beside the module relaxes, and why.
  applyValidationFile(validationFileFor(need(o, 0, "module")), v);
  // The validation file or the flag can each turn these on; a flag cannot turn off what the file
  // set.
  v.block_dependent = v.block_dependent || o.has("block-dependent");
  v.underflow_flags_info = v.underflow_flags_info || o.has("underflow-flags-info");
  if (o.has("rates")) {
    // --rates replaces the list instead of adding to it: --rates 44100,48000 leaves exactly those
    // two rates.
    v.sample_rates.clear();
    std::stringstream s(o.get("rates"));
    for (std::string r; std::getline(s, r, ',');) v.sample_rates.push_back(std::atoi(r.c_str()));
  }
  ValidateSummary s = validateMachine(need(o, 0, "module"), v, std::cout);
  // 1 when any check failed, main's status for a failure of the work.
  return s.failed ? 1 : 0;
}

// Effects: an impulse, noise, a tone and silence through the default
// settings. Generators: chords started, released and restarted on four tracks.
Stereo renderFixed(const std::string& path) {
  auto module = std::make_shared<MachineModule>(path);
  MachineInstance m(module, true, kRate);
  m.setDefaults();
  Stereo io;
  if (module->isGenerator()) {
    // A generator's input is silence for all 66150 samples; its sound comes from the notes sent by
    // on_line.
    io = signals::silence(kRenderSamples);
  } else {
    // The fixed noise seed 7 keeps the input identical on both platforms; impulse, noise and tone
    // take 11025 + 22050 + 22050 = 55125 samples.
    io = signals::impulse(kRate / 4, 32767.0f);
    io.append(signals::noise(kRate / 2, 16000.0f, 7));
    io.append(signals::sine(kRate / 2, 440.0, kRate, 12000.0f));
    // Pads to kRenderSamples: 66150 - 55125 = 11025 samples of silence for tails to ring out.
    io.append(signals::silence(kRenderSamples - io.size()));
  }
  Driver d(m);
  if (module->isGenerator()) {
    d.on_line = [&m](long line) {
      static const int chord[4] = {48, 52, 55, 60};
      if (line % 16 == 0)
        for (int t = 0; t < 4; ++t) m.trackEvent(t, chord[t] + static_cast<int>(line / 16) * 2);
      else if (line % 16 == 10)
        for (int t = 0; t < 4; ++t) m.trackEvent(t, pi::kNoteOff);
    };
  }
  // Blocks of 256, cut short at line ends, so block boundaries are the same on every platform.
  d.render(io, fixedBlocks(256));
  return io;
}

// Planar layout with no header: all left floats, then all right floats, in native byte order;
// compare reads the file back as one array.
void writeRaw(const std::string& file, const Stereo& s) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(s.left.data()), static_cast<std::streamsize>(s.size() * sizeof(float)));
  out.write(reinterpret_cast<const char*>(s.right.data()), static_cast<std::streamsize>(s.size() * sizeof(float)));
  // Checked once after both writes; a failed first write leaves the stream failed, so it is still
  // reported.
  if (!out) throw std::runtime_error("cannot write " + file);
}

std::vector<float> readRaw(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file);
  // Reads the whole file; a trailing partial float is dropped by the integer division below.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> v(bytes.size() / sizeof(float));
  std::memcpy(v.data(), bytes.data(), v.size() * sizeof(float));
  return v;
}

int commandRender(const Options& o) {
  writeRaw(need(o, 1, "output file"), renderFixed(need(o, 0, "module")));
  return 0;
}

int commandCompare(const Options& o) {
  const std::vector<float> a = readRaw(need(o, 0, "first render")), b = readRaw(need(o, 1, "second render"));
  // Two empty files also fail, since comparing nothing would always pass.
  if (a.size() != b.size() || a.empty()) {
    std::printf("FAIL lengths differ: %zu and %zu samples\n", a.size(), b.size());
    return 1;
  }
  double worst = 0, peak = 0;
  size_t where = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!std::isfinite(a[i]) || !std::isfinite(b[i])) {
      std::printf("FAIL sample %zu is not finite\n", i);
      return 1;
    }
    // The peak covers both renders and both channels, because each array holds left and then
    // right.
    peak = std::max({peak, std::fabs(double(a[i])), std::fabs(double(b[i]))});
    const double d = std::fabs(double(a[i]) - double(b[i]));
    if (d > worst) worst = d, where = i;
  }
  // The limit scales with the peak but never drops below 1e-6: a render peaking at 32767 allows
  // about 0.033.
  const double limit = kRenderTolerance * std::max(peak, 1.0);
  std::printf("%s largest difference %.3g at sample %zu (limit %.3g, peak %.1f, %zu samples)\n",
              worst <= limit ? "PASS" : "FAIL", worst, where, limit, peak, a.size());
  // Two silent renders always pass, so this line warns that the PASS says nothing about the sound.
  if (peak == 0) std::printf("INFO both renders are silent\n");
  return worst <= limit ? 0 : 1;
}

int commandBench(const Options& o) {
  const std::string& path = need(o, 0, "module");
  // Defaults are 20 seconds and 16 voices; voices is clamped to 1..64, so --voices 100 runs 64.
  const double seconds = std::atof(o.get("seconds", "20").c_str());
  const int voices = std::clamp(std::atoi(o.get("voices", "16").c_str()), 1, 64);
  auto module = std::make_shared<MachineModule>(path);
  MachineInstance m(module, true, kRate);
  m.setDefaults();
  // --set ROW=VALUE,...: settings that make the machine do its full work
  // (an equaliser band at unity gain is skipped).
  std::stringstream settings(o.get("set"));
  // Each ROW=VALUE item gives a row index, not a name, and an integer clamped to that row's
  // min_value..max_value, so a value out of range is pulled to the nearer end instead of being
  // rejected.
  for (std::string item; std::getline(settings, item, ',');) {
    const size_t eq = item.find('=');
    const int row = std::atoi(item.substr(0, eq).c_str());
    // A missing '=' or a row outside the machine's parameter list is a usage error, status 2.
    if (eq == std::string::npos || row < 0 || row >= module->info()->parameter_count)
      throw std::invalid_argument("--set takes ROW=VALUE,... with rows of the machine");
    const pi::ParameterInfo* p = module->info()->parameters[row];
    m.setParameter(
        row, std::clamp(static_cast<int32_t>(std::atoi(item.substr(eq + 1).c_str())), p->min_value, p->max_value));
  }
  const bool generator = module->isGenerator();
  const int block = 256;
  // The sample count is seconds times 44100, truncated: the default 20 seconds gives 882000
  // samples.
  const ProcessTiming timing = timeProcess(m, static_cast<size_t>(seconds * kRate), block, voices);
  const double per_sample = timing.medianNsPerSample(), mean = timing.meanNsPerSample();
  std::printf("%-20s %8.2f ns per stereo sample (median block of %d; mean %.2f)", module->info()->short_name,
              per_sample, block, mean);
  // The per-voice figure is the median divided by voices: 320 ns with 16 voices prints 20 ns.
  if (generator) std::printf(" (%d voices, %.2f ns per voice per sample)", voices, per_sample / voices);
  std::printf("%s\n", timing.finite ? "" : " [non-finite output]");
  return 0;
}

#if defined(_WIN32)
// Reads back what the system's dialogs showed and closes them, standing in
// for the user: a message box is confirmed, any other dialog cancelled.
HHOOK g_hook = nullptr;
// Dialogs already handled, so a window that is activated again is printed and answered only once.
std::vector<HWND> g_seen;

// EnumChildWindows callback: appends the text of each Static child to the std::string passed
// through `out`, one line each; returning TRUE continues the enumeration.
BOOL CALLBACK collectStatic(HWND child, LPARAM out) {
  char cls[32] = "", text[2048] = "";
  GetClassNameA(child, cls, sizeof cls);
  if (lstrcmpiA(cls, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0) {
    auto* s = reinterpret_cast<std::string*>(out);
    if (!s->empty()) *s += "\n";
    *s += text;
  }
  return TRUE;
}

LRESULT CALLBACK watchDialogs(int code, WPARAM wparam, LPARAM lparam) {
  // The CBT hook is told about each window about to be activated; wparam carries its handle.
  if (code == HCBT_ACTIVATE) {
    HWND w = reinterpret_cast<HWND>(wparam);
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") == 0 && std::find(g_seen.begin(), g_seen.end(), w) == g_seen.end()) {
      g_seen.push_back(w);
      char caption[256] = "";
      GetWindowTextA(w, caption, sizeof caption);
      const bool box = GetDlgItem(w, 0xFFFF) != nullptr;
      std::string text;
      if (box) EnumChildWindows(w, collectStatic, reinterpret_cast<LPARAM>(&text));
      std::printf("%s [%s]\n%s%s", box ? "system message box" : "system dialog", caption, text.c_str(),
                  box ? "\n" : "");
      std::fflush(stdout);
      // Posted, not sent, so the answer reaches the dialog through its own message loop once
      // activation completes.
      PostMessageA(w, WM_COMMAND, box ? IDOK : IDCANCEL, 0);
    }
  }
  // Every event is passed on along the hook chain, handled or not.
  return CallNextHookEx(g_hook, code, wparam, lparam);
}
#endif

int commandCommand(const Options& o) {
  auto module = std::make_shared<MachineModule>(need(o, 0, "module"));
  // Unlike render and bench, this instance is created with false and then prepared explicitly
  // below.
  MachineInstance m(module, false, kRate);
#if defined(_WIN32)
  // Watches dialogs on this thread only; watchDialogs prints and closes them so the command never
  // waits for a user.
  g_hook = SetWindowsHookExA(WH_CBT, watchDialogs, nullptr, GetCurrentThreadId());
  // Host messages appear as real message boxes, which the hook then reads back and confirms.
  m.host().on_message = [](const HostContext::Message& msg) {
    MessageBoxA(nullptr, msg.text.c_str(), msg.caption.c_str(), msg.style);
  };
#endif
  m.prepare();
  // The button is pressed only after prepare, the order the command-button convention requires.
  m.machine()->OnCommand();
#if defined(_WIN32)
  if (g_hook) UnhookWindowsHookEx(g_hook);
#endif
  // Lists the messages the host recorded, after the command has returned.
  for (const HostContext::Message& msg : m.host().messages)
    std::printf("host message [%s]\n%s\n", msg.caption.c_str(), msg.text.c_str());
  if (m.host().messages.empty()) std::printf("(the command showed no message)\n");
  return 0;
}

const char kUsage[] =
    "usage: machine-host validate MODULE [--block-dependent] [--underflow-flags-info] [--rates R,R]\n"
    "       machine-host render MODULE OUT.raw\n"
    "       machine-host compare A.raw B.raw\n"
    "       machine-host bench MODULE [--seconds S] [--voices N] [--set ROW=VALUE,...]\n"
    "       machine-host command MODULE\n";

}  // namespace

int main(int argc, char** argv) {
  try {
    // A missing or unknown subcommand is a usage error: status 2, with the usage text.
    if (argc < 2) throw std::invalid_argument("missing command");
    const std::string command = argv[1];
    const Options o = parse(argc, argv);
    if (command == "validate") return commandValidate(o);
    if (command == "render") return commandRender(o);
    if (command == "compare") return commandCompare(o);
    if (command == "bench") return commandBench(o);
    if (command == "command") return commandCommand(o);
    throw std::invalid_argument("unknown command \"" + command + "\"");
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "machine-host: %s\n\n%s", e.what(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "machine-host: %s\n", e.what());
    return 1;
  }
}
