// Small numeric helpers of the framework machines, kept inline because the
// per-sample loops call them. Number hygiene (clearing subnormal and runaway
// values, output samples that never come out subnormal) is dsp/flush.h.
#pragma once

#include <cmath>

namespace velk::helpers {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.1415926535897932384626433832795;

// Brings a phase that ran past 2*pi back: one subtraction covers the usual
// case; a phase still beyond it (a very fast oscillator) takes the remainder.
inline void wrap_phase(double& phase) {
  if (phase >= kTwoPi) {
    phase -= kTwoPi;
    if (phase >= kTwoPi) phase = std::fmod(phase, kTwoPi);
  }
}

}  // namespace velk::helpers
