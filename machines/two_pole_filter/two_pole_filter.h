// A resonant two-pole low-pass or high-pass filter per channel whose
// coefficient (not its cutoff) is swung by an oscillator counted in
// sequencer lines, with a phase offset between the channels.
#pragma once

#include <plugin/plugin.h>

namespace velk::two_pole_filter {

namespace pi = velk::plugin_interface;

// Rows, by index.
enum Row : int { kResponse, kCutoff, kResonance, kModFrequency, kModAmplitude, kStereoDephase, kRowCount };

const pi::MachineInfo* machine_info();

class two_pole_filter final : public plugin::Machine<two_pole_filter> {
 public:
  two_pole_filter();

  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;
  // Command 0x01 sets the modulation phase to argument * 2*pi / 256.
  void TrackEvent(int32_t track, int32_t note, int32_t instrument, int32_t command, int32_t argument) override;

  void on_parameter(const int& index) override;
  void describe_value(std::ostream& out, const int& index) override;
  void on_init() override;
  void on_sample_rate_changed() override;
  void on_tempo_changed() override;
  void write_help(std::ostream& out) override;

  double base = 0.0;                  // sin(real cutoff / samples per second)
  double phase_increment = 0.0;       // modulation phase per sample
  double phase = 0.0;                 // modulation phase in [0, 2*pi)
  double left_state[2] = {0.0, 0.0};  // s0, s1
  double right_state[2] = {0.0, 0.0};
  double left_coefficients[3] = {0.0, 0.0, 0.0};  // f, 1 - f, feedback
  double right_coefficients[3] = {0.0, 0.0, 0.0};

 private:
  void update_coefficients();
};

}  // namespace velk::two_pole_filter
