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
      case kHighPass:
        return high;
      case kBandPass:
        return band;
      case kNotch:
        return notch;
      default:
        return low;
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

// One stage as svfStep<false>, with two floors (see zeroBelow) so that a
// decaying stage ends in exact zeros and never computes a subnormal:
// - once its low and band are both below `floor` in magnitude, the stage is at
//   rest and both become 0. They go together: zeroing one alone as it crosses
//   zero would feed a resonant stage a little energy every cycle and keep it
//   ringing at the floor for ever;
// - either one below `floor` × kSvfComponentFloor becomes 0 on its own: the
//   band dies away under a steady input while the low holds the input's level.
//   The ringing this could keep up is far below `floor`, so the rest floor
//   still ends it.
constexpr float kSvfComponentFloor = 1e-10f;

inline SvfOutputs svfStepFloored(SvfStage& s, float in, float g, float damping, float floor) {
  SvfOutputs o = svfStep<false>(s, in, g, damping);
  const float least = floor * kSvfComponentFloor;
  o.low = zeroBelow(o.low, least);
  o.band = zeroBelow(o.band, least);
  if (zeroBelow(o.low, floor) == 0.0f && zeroBelow(o.band, floor) == 0.0f) o.low = o.band = 0.0f;
  s.low = o.low;
  s.band = o.band;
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
