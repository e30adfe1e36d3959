// Comb and all-pass reverb: per channel four damped feedback combs in
// parallel, their sum through two all-passes in series, added to the dry input.
#pragma once

#include <machine_interface.h>

#include <cstdint>

namespace velk::reverb {

namespace pi = velk::plugin_interface;

// One delay line with its own buffer, position, length, gain and (for the
// combs) the state of the damping low-pass.
struct DelayLine {
  float* buffer = nullptr;
  int32_t position = 0;
  int32_t length = 0;
  float gain = 0.0f;
  float state = 0.0f;
};

class mi final : public pi::Machine<mi> {
 public:
  static constexpr int kParameterCount = 2;
  static constexpr int kLines = 12;
  static const int32_t kLengths[kLines];
  static const float kGains[kLines];

  mi();
  ~mi();

  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;

  // For tests and the host: the internal units.
  float amount() const { return amount_; }
  float damping() const { return damping_; }
  const DelayLine& line(int i) const { return lines_[i]; }

 private:
  // Runs `count` samples, none of which crosses the end of a line.
  void processRun(float* left, float* right, int32_t count);

  int32_t cells_[kParameterCount];
  DelayLine lines_[kLines];
  float* storage_ = nullptr;  // one allocation for all twelve buffers
  float amount_ = 0.0f;       // Amount / 255
  float damping_ = 0.0f;      // Damp / 255 (1 = no damping)
};

}  // namespace velk::reverb
