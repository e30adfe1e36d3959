// Band filter: a two-pole resonator set by a centre frequency and a width,
// used as a normalised notch (band-stop) or as a band-pass on both channels.
// Two slow oscillators can move the width and the centre once per block. The
// machine works at 44100 samples per second whatever the host's rate.
#pragma once

#include <machine_interface.h>

#include <cstdint>

namespace velk::band_filter {

namespace pi = velk::plugin_interface;

constexpr double kRate = 44100.0;
// The oscillators advance by one nominal block per Process call.
constexpr double kBlockSeconds = 256.0 / kRate;

constexpr int32_t kBandStop = 0;
constexpr int32_t kBandPass = 1;

// Coefficients with a0 = 1 (b2 is 0 for the band-pass).
struct Coefficients {
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};
// The section for a centre and a width in Hz at 44100 samples per second.
Coefficients design(int32_t type, double centre, double width);

// The same section as a normalised lattice, written in state-space form:
//   y = d x + c0 s0 + c1 s1,   s0' = a00 s0 + a01 s1 + b0 x,   s1' = a10 s0 + a11 s1 + b1 x.
// The state update is two plane rotations: whatever the design, it neither
// creates nor destroys energy, only passes it between the input, the states
// and the section's all-pass output. Changing the design between samples
// therefore cannot pump the states up, and under white noise they keep the
// same level for every design, so the output has the level of the fixed
// filter of the current design. The machine glides from one block's design
// to the next over kGlide samples, entry by entry, so that states built up by
// a narrow band are not read at once with the gains of a wide one. Needs
// poles strictly inside the unit circle (a width above 0).
struct Lattice {
  double a00 = 0.0, a01 = 0.0, a10 = 0.0, a11 = 0.0, b0 = 0.0, b1 = 0.0;
  double d = 1.0, c0 = 0.0, c1 = 0.0;
};
Lattice lattice(const Coefficients& c);

// The oscillators never take the width below the row's smallest value: at 0
// the poles sit on the unit circle and the band-pass rings for ever.
constexpr double kSmallestMovedWidth = 1.0;

class mi final : public pi::Machine<mi> {
 public:
  static constexpr int kParameterCount = 7;
  static constexpr int kCentral = 0;             // 1..22050 Hz
  static constexpr int kWidth = 1;               // 1..2048 Hz
  static constexpr int kType = 2;                // 0 band-stop, 1 band-pass
  static constexpr int kFrequencyLfo = 3;        // 0..100 Hz, moves the width
  static constexpr int kWidthLfo = 4;            // 0..100 Hz, moves the centre
  static constexpr int kFrequencyInfluence = 5;  // 0..2000 Hz
  static constexpr int kWidthInfluence = 6;      // 0..500 Hz
  // Filter states smaller than this (at the ±32767 scale) are silence; the
  // decaying histories never reach the subnormal range.
  static constexpr double kSilenceFloor = 1e-20;
  // Samples between two flushes of the moving filter's states.
  static constexpr int32_t kFlushInterval = 256;
  // Samples over which the moving filter glides from one block's design to
  // the next.
  static constexpr int32_t kGlide = 64;

  mi();

  void Prepare() override;
  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;
  void OnCommand() override;
  bool DescribeParameter(char* text, int32_t index, int32_t value) override;

  // The settings of the current design, and the oscillators' time in seconds.
  double centre() const { return centre_; }
  double width() const { return width_; }
  double time() const { return time_; }
  const Coefficients& coefficients() const { return c_; }

 private:
  // Direct form, for settings that only SetParameter changes.
  struct History {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  };
  // Lattice form, while the oscillators move the settings: its states keep
  // their energy when the design changes, where the direct form's past
  // outputs (or a state-variable filter's integrators built up by a narrow
  // band), read with new coefficients, swing to many times full scale.
  struct LatticeStates {
    double s0 = 0.0, s1 = 0.0;
  };
  void clearHistories();
  void redesign(double centre, double width);
  void processDirect(float* left, float* right, int32_t count);
  void processLattice(float* left, float* right, int32_t count);

  int32_t cells_[kParameterCount];
  Coefficients c_;
  History channel_[2];
  LatticeStates moving_[2];
  Lattice applied_;             // the moving filter's design at the end of the last block
  bool applied_valid_ = false;  // false until a moving block ran since the histories were cleared
  double time_ = 0.0;
  double centre_ = 0.0, width_ = 0.0;
};

}  // namespace velk::band_filter
