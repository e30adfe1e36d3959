// A ring modulator: both channels times one sine carrier whose speed glides
// toward its set value and is itself frequency-modulated by a second sine.
#pragma once

#include <plugin/plugin.h>

namespace velk::ring_mod_effect {

namespace pi = velk::plugin_interface;

enum Row : int { kAmFrequency, kAmGlide, kFmFrequency, kFmBandwidth, kRowCount };

const pi::MachineInfo* machine_info();

class ring_mod_effect final : public plugin::Machine<ring_mod_effect> {
 public:
  ring_mod_effect();

  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;
  // Command 0x01 sets the carrier phase, 0x02 the modulator phase (argument * 2*pi / 256).
  void TrackEvent(int32_t track, int32_t note, int32_t instrument, int32_t command, int32_t argument) override;

  void on_parameter(const int& index) override;
  void describe_value(std::ostream& out, const int& index) override;
  void on_init() override;
  void on_sample_rate_changed() override;
  void write_help(std::ostream& out) override;

  double am_phase = 0.0;
  double fm_phase = 0.0;
  double am_target = 0.0;     // radians per sample
  double fm_increment = 0.0;  // radians per sample
  double glide_step = 0.0;    // radians per sample per sample
  double am_increment = 0.0;  // the current, gliding carrier speed
  double fm_depth = 0.0;      // radians per sample
};

}  // namespace velk::ring_mod_effect
