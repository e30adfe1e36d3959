// Surround: widens the stereo image by turning over the phase of the left
// channel's high band. The left output is twice a low-passed left signal minus
// the left input, that is its low band minus its high band; the right channel
// passes unchanged.
#pragma once

#include <machine_interface.h>

#include <cstdint>

namespace velk::surround {

namespace pi = velk::plugin_interface;

// Low-pass coefficients (a0 normalised to 1) for a cutoff in Hz at `rate`.
struct Coefficients {
  double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};
Coefficients lowpass(double cutoff, double rate);

class mi final : public pi::Machine<mi> {
 public:
  static constexpr int kParameterCount = 2;
  static constexpr int kCutoff = 0;    // 0..1000 Hz
  static constexpr int kWorkMode = 1;  // 0 on, 1 off
  // Outputs smaller than this (at the ±32767 scale, far below the smallest
  // step of 16-bit audio) are silence: the anti-denormal offset below keeps
  // the filter ringing at about 1e-20 for ever and would otherwise reach the
  // output.
  static constexpr double kSilenceFloor = 1e-10;

  mi();

  void Prepare() override;
  void OnTick() override;
  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;
  void OnCommand() override;
  bool DescribeParameter(char* text, int32_t index, int32_t value) override;

  const Coefficients& coefficients() const { return c_; }
  int32_t rate() const { return rate_; }
  bool computed() const { return computed_; }

 private:
  void updateCoefficients();

  int32_t cells_[kParameterCount];
  Coefficients c_;
  double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
  int32_t rate_ = 0;       // the host's rate when the coefficients were last updated
  bool computed_ = false;  // coefficients computed at least once
  // Added to the fed-back output with a new sign every sample, so the
  // histories never decay into the slow denormal range. Kept per machine:
  // machines of one module share nothing but their description.
  double offset_ = 1e-20;
};

}  // namespace velk::surround
