// Stereo modulated delay: each channel's delay time is swept by a sine
// oscillator, read with linear interpolation between two taps, fed back into
// its line and mixed with the dry signal; the right channel reads the
// oscillator's table at an adjustable offset. Times count samples at a fixed
// 44100 per second.
#pragma once

#include <machine_interface.h>
#include <dsp/sine_table.h>

#include <cstdint>

namespace velk::modulated_delay {

namespace pi = velk::plugin_interface;

// At a feedback of 1 the line is a lossless loop that adds every new input to
// everything it holds and grows without bound; the top of the control range
// stops just short of that.
constexpr float kMaxFeedback = 0.99f;

class mi final : public pi::Machine<mi> {
 public:
  static constexpr int kParameterCount = 6;
  static constexpr int32_t kLineSize = 4410;  // 100 ms at 44100 samples per second
  enum Row { kLo, kHi, kFeedback, kMix, kSpeed, kStereoPhase };

  mi();
  ~mi();

  void Prepare() override;
  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;

  int32_t activeLength() const { return length_; }
  float depth() const { return depth_; }
  int32_t offset() const { return offset_; }
  uint32_t increment() const { return increment_; }

 private:
  int32_t cells_[kParameterCount];
  float* lines_[2] = {nullptr, nullptr};
  float* storage_ = nullptr;  // both lines in one allocation
  int32_t length_ = 0;        // active line length, samples
  float depth_ = 0.0f;        // sweep depth, samples
  float feedback_ = 0.0f;
  float mix_ = 0.0f;
  int32_t offset_ = 0;      // right channel's table offset, entries
  int32_t write_ = 0;       // write position
  uint32_t increment_ = 0;  // oscillator, 2^16 per table entry
  uint32_t phase_ = 0;
  dsp::SineTable table_;
};

}  // namespace velk::modulated_delay
