// Phaser: per channel six first-order all-pass sections sharing one
// coefficient, swept by a sine oscillator between a minimum and a maximum,
// with feedback from the chain's output to its input; the chain output is
// added to the input and mixed with the dry signal. Runs at a fixed 44100
// samples per second.
#pragma once

#include <machine_interface.h>
#include <dsp/sine_table.h>

#include <cstdint>

namespace velk::phaser {

namespace pi = velk::plugin_interface;

struct AllPass {
  float coefficient = 0.0f;
  float state = 0.0f;
};

struct PhaserChannel {
  static constexpr int kSections = 6;
  float min = 0.0f, max = 0.0f;  // sweep bounds, 0..1
  float speed = 0.0f;            // oscillator frequency, Hz
  float feedback = 0.0f;
  float depth = 0.0f;      // weight of the chain output
  float last = 0.0f;       // the chain's last output
  uint32_t increment = 0;  // oscillator, 2^28 per cycle
  uint32_t phase = 0;
  AllPass sections[kSections];
};

class mi final : public pi::Machine<mi> {
 public:
  static constexpr int kParameterCount = 6;
  enum Row { kMin, kMax, kFeedback, kMix, kSpeed, kDepth };

  mi();

  void Prepare() override;
  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;

  const PhaserChannel& channel(int side) const { return channels_[side]; }
  float mix() const { return mix_; }

 private:
  void restartOscillators();

  int32_t cells_[kParameterCount];
  dsp::SineTable table_;
  float mix_ = 0.0f;
  PhaserChannel channels_[2];
};

// The feedback loop runs the chain's output, whose gain is 1 at every
// frequency, back into its input; at a feedback of 1 it is an undamped
// resonator that accumulates its input without bound. The top of the
// control range stops just short of that.
constexpr float kMaxFeedback = 0.98f;

// The coefficient all six sections take for sweep position v in 0..1.
inline float allPassCoefficient(float v) { return (1.0f - v) / (1.0f + v); }

}  // namespace velk::phaser
