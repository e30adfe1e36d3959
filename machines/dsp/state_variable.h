// The two-stage state-variable filter of the sweep filter and the subtractive
// synth. Stage 1 runs without damping and feeds its output of the selected
// type to stage 2, which carries the resonance damping; both stages share the
// coefficient g in [0, 1] (a bigger g is a higher cutoff; the mapping to Hz
// depends on the sample rate).
#pragma once

#include "flush.h"

#include <cstdint>

namespace velk::dsp {

// Filter types as the machines' parameters give them (0..3).
enum FilterType : uint8_t { kLowPass = 0, kHighPass = 1, kBandPass = 2, kNotch = 3 };

// The smallest damping that keeps a stage from ringing forever: at 0 the
// stage is an undamped resonator that accumulates its input at the cutoff
// without bound. 0.02 is a Q of 50; controls that would go below it stop there.
constexpr float kMinSvfDamping = 0.02f;

// One stage's state: its low-pass and band-pass integrators.
struct SvfStage {
  float low = 0.0f;
  float band = 0.0f;
};

// The four outputs of one stage for one sample.
struct SvfOutputs {
  float low, high, band, notch;
  float pick(int32_t type) const {
    switch (type) {
      case kHighPass: return high;
      case kBandPass: return band;
      case kNotch: return notch;
      default: return low;
    }
  }
};

// One stage: low += g·band; high = in − low − damping·band; band += g·high;
// notch = high + low. With kFlush, a low or band whose exponent bits are all
// 0 becomes 0 so a decaying filter never lingers in the subnormal range.
template <bool kFlush>
inline SvfOutputs svfStep(SvfStage& s, float in, float g, float damping) {
  s.low += g * s.band;
  const float high = in - s.low - damping * s.band;
  s.band += g * high;
  const float notch = high + s.low;
  if (kFlush) {
    s.low = flushed(s.low);
    s.band = flushed(s.band);
  }
  return SvfOutputs{s.low, high, s.band, notch};
}

// One stage as svfStep<false>, then a low or band below `floor` in magnitude
// becomes 0 (see zeroBelow): a decaying filter ends in exact zeros.
inline SvfOutputs svfStepFloored(SvfStage& s, float in, float g, float damping, float floor) {
  SvfOutputs o = svfStep<false>(s, in, g, damping);
  s.low = o.low = zeroBelow(o.low, floor);
  s.band = o.band = zeroBelow(o.band, floor);
  return o;
}

// Stage 1 with damping 1, then stage 2 with `damping` on stage 1's output of
// `type`; returns stage 2's output of `type`.
struct TwoStageSvf {
  SvfStage first, second;

  template <bool kFlush>
  float process(float in, float g, float damping, int32_t type) {
    const float mid = svfStep<kFlush>(first, in, g, 1.0f).pick(type);
    return svfStep<kFlush>(second, mid, g, damping).pick(type);
  }
  // The same with svfStepFloored.
  float processFloored(float in, float g, float damping, int32_t type, float floor) {
    const float mid = svfStepFloored(first, in, g, 1.0f, floor).pick(type);
    return svfStepFloored(second, mid, g, damping, floor).pick(type);
  }
  void reset() { first = second = SvfStage{}; }
};

}  // namespace velk::dsp
