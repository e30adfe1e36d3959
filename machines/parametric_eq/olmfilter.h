// One equaliser band: a biquad in direct form II with single-precision state
// for two channels (0 left, 1 right). Types: 0 none (pass-through), 1
// peaking, 2 high shelf, 3 low shelf. Every setter returns true when it
// accepted a new value and redesigned the band.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace velk::parametric_eq {

class olmfilter final {
 public:
  enum Type : int32_t { kNone = 0, kPeaking = 1, kHighShelf = 2, kLowShelf = 3 };

  olmfilter() { reset(); }
  virtual ~olmfilter() = default;

  // Recomputes the coefficients from type, frequency, gain, bandwidth and slope.
  virtual void design();
  // One sample of `channel` (0 or 1; any other channel gives 0).
  virtual float process_sample(float x, int channel);
  virtual bool set_type(int32_t t);            // 0..3
  virtual bool set_frequency(double f);        // 0..Nyquist (Hz); a jump above 800 Hz clears the state
  virtual bool set_gain(double g);             // 0.125..8 (linear)
  virtual bool set_bandwidth(double bw);       // 0.01..pi/3
  virtual bool set_slope(double s);            // 0.01..1 (shelves)
  virtual bool set_shape(double v);            // 0.7071..0.98 (kept; no type uses it)
  virtual bool set_sample_rate(int32_t rate);  // 11025..192000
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

  // The band's arithmetic with its state widened to doubles, both channels
  // side by side (lane 0 left, lane 1 right), for a block loop that keeps
  // the bands in registers. step() does for both channels exactly what
  // process_sample does for each.
  typedef double Pair __attribute__((vector_size(16)));
  struct Kernel {
    Pair b0, b1, b2, a1, a2;
    Pair z1, z2;
  };
  Kernel kernel() const;
  void keep_state(const Kernel& k);
  static inline Pair step(Kernel& k, Pair x);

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

namespace detail {

typedef float FloatPair __attribute__((vector_size(8)));
typedef long long Mask __attribute__((vector_size(16)));

// Rounds both lanes to single precision; lanes with a magnitude below the
// smallest normal float become 0 first, so the narrowing never makes a
// subnormal (and never raises the underflow flag).
inline olmfilter::Pair to_single(olmfilter::Pair v) {
  const olmfilter::Pair magnitude = (olmfilter::Pair)((Mask)v & (Mask){0x7fffffffffffffffLL, 0x7fffffffffffffffLL});
  const Mask keep = magnitude >= (olmfilter::Pair){FLT_MIN, FLT_MIN};
  const olmfilter::Pair kept = (olmfilter::Pair)((Mask)v & keep);
  return __builtin_convertvector(__builtin_convertvector(kept, FloatPair), olmfilter::Pair);
}

}  // namespace detail

inline olmfilter::Pair olmfilter::step(Kernel& k, Pair x) {
  const Pair w = x - k.a2 * k.z2 - k.a1 * k.z1;  // the older state first: z1 is on the critical path
  const Pair ws = detail::to_single(w);          // zero or subnormal in single precision is stored as 0
  const Pair y = k.b0 * ws + k.b1 * k.z1 + k.b2 * k.z2;
  k.z2 = k.z1;
  k.z1 = ws;
  return detail::to_single(y);
}

}  // namespace velk::parametric_eq
