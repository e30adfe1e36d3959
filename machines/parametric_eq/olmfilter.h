// One equaliser band: a biquad in direct form II with single-precision state
// for two channels (0 left, 1 right). Types: 0 none (pass-through), 1
// peaking, 2 high shelf, 3 low shelf. Every setter returns true when it
// accepted a new value and redesigned the band.
#pragma once

#include <cstdint>

namespace velk::eq {

class olmfilter final {
 public:
  enum Type : int32_t { kNone = 0, kPeaking = 1, kHighShelf = 2, kLowShelf = 3 };

  olmfilter() { reset(); }
  virtual ~olmfilter() = default;

  // Recomputes the coefficients from type, frequency, gain, bandwidth and slope.
  virtual void design();
  // One sample of `channel` (0 or 1; any other channel gives 0).
  virtual float process_sample(float x, int channel);
  virtual bool set_type(int32_t t);             // 0..3
  virtual bool set_frequency(double f);         // 0..Nyquist (Hz); a jump above 800 Hz clears the state
  virtual bool set_gain(double g);              // 0.125..8 (linear)
  virtual bool set_bandwidth(double bw);        // 0.01..pi/3
  virtual bool set_slope(double s);             // 0.01..1 (shelves)
  virtual bool set_shape(double v);             // 0.7071..0.98 (kept; no type uses it)
  virtual bool set_sample_rate(int32_t rate);   // 11025..192000
  virtual int32_t type() const { return type_; }
  virtual double frequency() const { return frequency_; }
  virtual double gain() const { return gain_; }
  virtual double bandwidth() const { return bandwidth_; }
  virtual double slope() const { return slope_; }
  virtual double shape() const { return shape_; }
  // Everything to zero, then a pass-through: b0 1, gain 1, type 0, slope 1,
  // Nyquist 22050, clear state.
  virtual void reset();
  // Zero, or subnormal in single precision (no exponent bits set).
  virtual bool is_negligible(float v) const;
  virtual void clear_state();

  int32_t nyquist() const { return nyquist_; }

 private:
  int32_t type_;
  double frequency_;
  double gain_;
  double bandwidth_;
  double shape_;
  int32_t nyquist_;
  double b0_, b1_, b2_, a0_, a1_, a2_;
  float w_[2], z1_[2], z2_[2];
  // Intermediate values of the last design.
  double tangent_, cosine_, angle_, sqrt_gain_, beta_, sine_, sqrt_gain_cosine_, beta_sine_;
  double slope_;
};

}  // namespace velk::eq
