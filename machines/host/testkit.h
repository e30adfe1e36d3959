// Helpers for machine tests: find a module of the build, create a prepared
// machine, feed it signals and measure what comes out.
//
//   velk::testkit::Rig rig("reverb");          // loads build/machines/reverb.so
//   rig.set("Amount", 255);                     // by name or index
//   velk::host::Stereo out = rig.run(velk::host::signals::impulse(4096));
//   double level = velk::host::analysis::magnitudeAt(out.left, 440, 44100);
#pragma once

#include "driver.h"
#include "machine_module.h"
#include "pattern.h"
#include "signals.h"

#include <memory>
#include <string>

namespace velk::testkit {

using host::Stereo;
namespace signals = host::signals;
namespace analysis = host::analysis;

// The path of machine `name` in this build (machines/ or tests/machines/).
std::string machinePath(const std::string& name);
// Loads a module once per test program and keeps it.
std::shared_ptr<host::MachineModule> loadMachine(const std::string& name);

// The input of a decay test: a full-scale impulse on the left, `rate` samples
// at the bottom of the float range (normal and subnormal), then `silence`
// samples of silence for the tails to die out in.
Stereo decayProbe(size_t rate, size_t silence);

class Rig {
 public:
  explicit Rig(const std::string& name, int sample_rate = 44100);

  host::MachineInstance& machine() { return *machine_; }
  host::HostContext& hostContext() { return machine_->host(); }
  template <class T = plugin_interface::CMachineInterface>
  T* object() {
    return static_cast<T*>(machine_->machine());
  }

  // A parameter by row name or index; throws std::invalid_argument when unknown.
  void set(const std::string& name, int32_t value);
  void set(int index, int32_t value) { machine_->setParameter(index, value); }
  int index(const std::string& name) const;

  // Processes `input` (a copy) in blocks of `block` samples with an OnTick at
  // every sequencer line; `pattern` (text, see pattern.h) sends track events
  // at line starts. Continues the same line clock across calls.
  Stereo run(Stereo input, int block = 256, const std::string& pattern = {});
  // Generators: `samples` of output for a pattern.
  Stereo play(const std::string& pattern, size_t samples, int block = 256) {
    return run(Stereo(samples), block, pattern);
  }
  void event(int track, int note, int instrument = 0, int command = 0, int argument = 0) {
    machine_->trackEvent(track, note, instrument, command, argument);
  }
  int sampleRate() const { return rate_; }

  // Processes `io` in place in blocks of 256 through a driver of its own (no
  // sequencer lines) and returns what the blocks showed about underflow flags
  // and subnormal samples.
  host::BlockReport renderWatched(Stereo& io);

 private:
  std::shared_ptr<host::MachineModule> module_;
  std::unique_ptr<host::MachineInstance> machine_;
  std::unique_ptr<host::Driver> driver_;
  int rate_;
  long lines_done_ = 0;
};

}  // namespace velk::testkit
