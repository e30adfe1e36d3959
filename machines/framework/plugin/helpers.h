// Small numeric helpers of the framework machines, kept inline because the
// per-sample loops call them.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velk::helpers {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.1415926535897932384626433832795;

// True for a double whose biased exponent is below 8 or at least 2040: a
// magnitude below 2^-1015 (zero and the slow denormal range), at or above
// 2^1017, infinity or not a number.
inline bool is_unclean(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t exponent = static_cast<uint32_t>(bits >> 52) & 0x7ffu;
  return exponent < 8u || exponent >= 2040u;
}

// Number hygiene: sets every such value to zero, so that decaying filter
// states never reach the denormal range and a runaway value cannot spread.
inline void clean_numbers(double* values, int count) {
  for (int i = 0; i < count; ++i)
    if (is_unclean(values[i])) values[i] = 0.0;
}

// A double as an output sample: magnitudes below the smallest normal float
// become 0 instead of a subnormal float (the check raises no underflow).
inline float to_sample(double v) { return std::fabs(v) < FLT_MIN ? 0.0f : static_cast<float>(v); }

// Brings a phase that ran past 2*pi back: one subtraction covers the usual
// case; a phase still beyond it (a very fast oscillator) takes the remainder.
inline void wrap_phase(double& phase) {
  if (phase >= kTwoPi) {
    phase -= kTwoPi;
    if (phase >= kTwoPi) phase = std::fmod(phase, kTwoPi);
  }
}

}  // namespace velk::helpers
