/*
 * Loads machine modules for tests and drives one prepared instance through a Rig. A module is
 * found in the build's machine directories, cached per name for the whole test program, and shared
 * by every Rig of that name. Rig::run feeds a signal through the Rig's own driver, while a
 * callback maps pattern lines onto a line clock that continues across calls. renderWatched uses a
 * separate driver so that it can collect a block report.
 */
#include "testkit.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace velk::testkit {

std::string machinePath(const std::string& name) {
  // The build's machine directory is tried before the test machine directory. When neither holds a
  // readable file, the first path is returned so that the load error names it.
  for (const char* dir : {VELK_MACHINE_DIR, VELK_TEST_MACHINE_DIR}) {
    std::string p = std::string(dir) + "/" + name + ".so";
    if (access(p.c_str(), R_OK) == 0) return p;
  }
  return std::string(VELK_MACHINE_DIR) + "/" + name + ".so";
}

std::shared_ptr<host::MachineModule> loadMachine(const std::string& name) {
  static std::map<std::string, std::shared_ptr<host::MachineModule>> loaded;
  // operator[] inserts an empty pointer for a new name, which the next line fills; later calls
  // reuse the loaded module.
  auto& m = loaded[name];
  if (!m) m = std::make_shared<host::MachineModule>(machinePath(name));
  return m;
}

Rig::Rig(const std::string& name, int sample_rate) : module_(loadMachine(name)), rate_(sample_rate) {
  machine_ = std::make_unique<host::MachineInstance>(module_, true, sample_rate);
  driver_ = std::make_unique<host::Driver>(*machine_);
}

int Rig::index(const std::string& name) const {
  const auto* info = module_->info();
  for (int i = 0; i < info->parameter_count; ++i)
    if (std::strcmp(info->parameters[i]->name, name.c_str()) == 0) return i;
  throw std::invalid_argument("no parameter \"" + name + "\"");
}

void Rig::set(const std::string& name, int32_t value) { machine_->setParameter(index(name), value); }

Stereo Rig::run(Stereo input, int block, const std::string& pattern) {
  std::vector<host::PatternLine> lines = host::parsePattern(pattern);
  const long first = lines_done_;
  driver_->on_line = [&](long line) {
    lines_done_ = line + 1;
    long k = line - first;
    if (k >= 0 && k < static_cast<long>(lines.size()))
      for (const auto& c : lines[static_cast<size_t>(k)])
        machine_->trackEvent(c.track, c.note, c.instrument, c.command, c.argument);
  };
  driver_->render(input, host::fixedBlocks(block));
  // The callback holds the local pattern by reference, so it is cleared before that pattern goes
  // out of scope.
  driver_->on_line = {};
  return input;
}

host::BlockReport Rig::renderWatched(Stereo& io) {
  // A driver of its own keeps this render off the Rig's line clock and sends no pattern events.
  host::Driver driver(*machine_);
  host::BlockReport report;
  driver.render(io, host::fixedBlocks(256), &report);
  return report;
}

Stereo decayProbe(size_t rate, size_t silence) {
  // The probe is 2·rate + silence samples long, e.g. 22·44100 samples for a 44100 rate and 20 s of
  // silence.
  Stereo in = signals::impulse(rate, 32767.0f, 0);
  in.append(signals::tinyValues(rate));
  in.append(signals::silence(silence));
  return in;
}

}  // namespace velk::testkit
