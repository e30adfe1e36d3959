#include "olmfilter.h"

#include <plugin/helpers.h>
#include <dsp/flush.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velk::parametric_eq {

void olmfilter::design() {
  // At the Nyquist frequency every type puts a pole on the unit circle, and
  // above it (the host's rate fell after the frequency was accepted) a shelf
  // puts one outside: bands within 2% of it are designed 2% below it.
  const double top = 0.98 * nyquist_;
  const double f = frequency_ > top ? top : frequency_;
  angle_ = helpers::kPi * f / nyquist_;
  cosine_ = std::cos(angle_);
  const double c = cosine_;
  switch (type_) {
    case kPeaking: {
      tangent_ = std::tan(bandwidth_ / 2.0);
      const double t = tangent_;
      const double e = static_cast<float>(1.0 + t);
      b0_ = (1.0 + t * gain_) / e;
      b1_ = a1_ = -2.0 * c / e;
      b2_ = (1.0 - t * gain_) / e;
      a2_ = (1.0 - t) / e;
      break;
    }
    case kHighShelf:
    case kLowShelf: {
      const double A = std::sqrt(gain_);
      sqrt_gain_ = A;
      beta_ = std::sqrt((A * A + 1.0) / slope_ - (A - 1.0) * (A - 1.0));
      sine_ = std::sin(angle_);
      sqrt_gain_cosine_ = A * c;
      beta_sine_ = beta_ * sine_;
      const double P = A + 1.0, M = A - 1.0, bs = beta_sine_;
      if (type_ == kHighShelf) {
        a0_ = P - M * c + bs;
        b0_ = A * (P + M * c + bs) / a0_;
        b1_ = -2.0 * A * (M + P * c) / a0_;
        b2_ = A * (P + M * c - bs) / a0_;
        a1_ = 2.0 * (M - P * c) / a0_;
        a2_ = (P - M * c - bs) / a0_;
      } else {
        a0_ = P + M * c + bs;
        b0_ = A * (P - M * c + bs) / a0_;
        b1_ = 2.0 * A * (M - P * c) / a0_;
        b2_ = A * (P - M * c - bs) / a0_;
        a1_ = -2.0 * (M + P * c) / a0_;
        a2_ = (P + M * c - bs) / a0_;
      }
      break;
    }
    default:
      break;  // none: the coefficients stay as they are
  }
}

float olmfilter::process_sample(float x, int channel) {
  if (channel != 0 && channel != 1) return 0.0f;
  const double z1 = z1_[channel], z2 = z2_[channel];
  const double w = x - a2_ * z2 - a1_ * z1;
  // Zero or subnormal in single precision is stored as 0 (tested on the
  // double, so the narrowing never makes a subnormal).
  const float ws = std::fabs(w) < FLT_MIN ? 0.0f : static_cast<float>(w);
  const double y = b0_ * ws + b1_ * z1 + b2_ * z2;
  w_[channel] = ws;
  z2_[channel] = z1_[channel];
  z1_[channel] = ws;
  return dsp::toSample(y);
}

olmfilter::Kernel olmfilter::kernel() const {
  Kernel k;
  k.b0 = Pair{b0_, b0_};
  k.b1 = Pair{b1_, b1_};
  k.b2 = Pair{b2_, b2_};
  k.a1 = Pair{a1_, a1_};
  k.a2 = Pair{a2_, a2_};
  k.z1 = Pair{z1_[0], z1_[1]};
  k.z2 = Pair{z2_[0], z2_[1]};
  return k;
}

void olmfilter::keep_state(const Kernel& k) {
  for (int c = 0; c < 2; ++c) {
    // step() keeps single-precision values in the wide state.
    w_[c] = z1_[c] = static_cast<float>(k.z1[c]);
    z2_[c] = static_cast<float>(k.z2[c]);
  }
}

bool olmfilter::set_type(int32_t t) {
  if (t < kNone || t > kLowShelf || t == type_) return false;
  type_ = t;
  design();
  return true;
}

bool olmfilter::set_frequency(double f) {
  if (!(f >= 0.0 && f <= nyquist_) || f == frequency_) return false;
  const double old = frequency_;
  frequency_ = f;
  design();
  // A big jump would ring through the old state.
  if (static_cast<long long>(std::fabs(f - old)) > 800) clear_state();  // long is 32 bits on Windows
  return true;
}

bool olmfilter::set_gain(double g) {
  if (!(g >= 0.125 && g <= 8.0) || g == gain_) return false;
  gain_ = g;
  design();
  return true;
}

bool olmfilter::set_bandwidth(double bw) {
  const float b = static_cast<float>(bw);
  if (!(b >= 0.01f && b <= static_cast<float>(helpers::kPi / 3.0)) || bw == bandwidth_) return false;
  bandwidth_ = bw;
  design();
  return true;
}

bool olmfilter::set_slope(double s) {
  if (!(s >= 0.01 && s <= 1.0) || s == slope_) return false;
  slope_ = s;
  design();
  return true;
}

bool olmfilter::set_shape(double v) {
  if (!(v >= 0.7071 && v <= 0.98) || v == shape_) return false;
  shape_ = v;
  design();
  return true;
}

bool olmfilter::set_sample_rate(int32_t rate) {
  if (rate < 11025 || rate > 192000 || rate / 2 == nyquist_) return false;
  nyquist_ = rate / 2;
  design();
  return true;
}

void olmfilter::reset() {
  type_ = kNone;
  frequency_ = gain_ = bandwidth_ = shape_ = 0.0;
  b0_ = b1_ = b2_ = a0_ = a1_ = a2_ = 0.0;
  tangent_ = cosine_ = angle_ = sqrt_gain_ = beta_ = sine_ = sqrt_gain_cosine_ = beta_sine_ = 0.0;
  b0_ = 1.0;
  gain_ = 1.0;
  slope_ = 1.0;
  nyquist_ = 22050;
  clear_state();
}

bool olmfilter::is_negligible(float v) const {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & 0x7f800000u) == 0;
}

void olmfilter::clear_state() {
  for (int c = 0; c < 2; ++c) w_[c] = z1_[c] = z2_[c] = 0.0f;
}

}  // namespace velk::parametric_eq
