// LFO-swept state-variable filter: per channel two cascaded state-variable
// stages of one type, the cutoff coefficient swept by a low-frequency
// oscillator read at both ends of every block, mixed with the dry signal.
// Runs at a fixed 44100 samples per second (see lfo.h).
#pragma once

#include <dsp/lfo.h>
#include <machine_interface.h>
#include <dsp/state_variable.h>

#include <cstdint>

namespace velk::sweep_filter {

namespace pi = velk::plugin_interface;

// One side's settings and filter state.
struct FilterChannel {
  uint8_t type = dsp::kLowPass;
  float cutoff = 0.0f;   // base coefficient, 0..1
  float damping = 1.0f;  // second stage, 1 − resonance (at least kMinSvfDamping)
  dsp::TwoStageSvf svf;
  float mix = 0.0f;  // wet share
};

class mi final : public pi::Machine<mi> {
 public:
  static constexpr int kParameterCount = 7;
  enum Row { kMix, kCutoff, kResonance, kType, kWaveform, kRate, kAmount };

  mi();

  void Prepare() override;
  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;

  const FilterChannel& channel(int side) const { return channels_[side]; }
  const dsp::Lfo& lfo() const { return lfo_; }
  float depth() const { return depth_; }

 private:
  int32_t cells_[kParameterCount];
  FilterChannel channels_[2];
  dsp::Lfo lfo_;
  float depth_ = 0.0f;  // modulation depth, 0..1
};

}  // namespace velk::sweep_filter
