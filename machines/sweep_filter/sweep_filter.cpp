#include "sweep_filter.h"

#include <dsp/flush.h>

#include <algorithm>
#include <cmath>

namespace velk::sweep_filter {

namespace {

const pi::ParameterInfo kMixRow{"Mix", "Mix", 0, 255, pi::kParameterValue, 127};
const pi::ParameterInfo kCutoffRow{"Cutoff", "Cutoff", 0, 255, pi::kParameterValue, 127};
const pi::ParameterInfo kResonanceRow{"Resonance", "Resonance", 0, 255, pi::kParameterValue, 60};
const pi::ParameterInfo kTypeRow{"Type", "Type", 0, 3, pi::kParameterValue, 0};
const pi::ParameterInfo kWaveformRow{"LFO Waveform", "LFO Waveform", 0, 3, pi::kParameterValue, 0};
const pi::ParameterInfo kRateRow{"LFO Rate", "LFO Rate", 0, 255, pi::kParameterValue, 0};
const pi::ParameterInfo kAmountRow{"LFO Amount", "LFO Amount", 0, 255, pi::kParameterValue, 0};
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {
    &kMixRow, &kCutoffRow, &kResonanceRow, &kTypeRow, &kWaveformRow, &kRateRow, &kAmountRow};

const pi::MachineInfo kInfo{
    pi::kInterfaceVersion,
    pi::kMachineEffect,
    mi::kParameterCount,
    kParameters,
    "sweep_filter",
    "filter",
    "Velk Audio",
    "About",
    3,
};

// Inputs below kFloor (at the ±32767 scale, about 390 dB below full scale)
// and coefficients below kCoefficientFloor (a cutoff of well under 0.01 Hz)
// are zero, and a stage whose states are both below kFloor is at rest (see
// svfStepFloored). What is left is large enough that no product or sum in the
// filter can fall into the subnormal range, where the processor would flag
// underflow even with flush-to-zero on; and a decaying filter ends in exact
// zeros.
constexpr float kFloor = 1e-15f;
constexpr float kCoefficientFloor = 1e-6f;

// One channel over a block, the type fixed so the loop is only arithmetic.
// The coefficient moves linearly from g to the block's end value.
template <int32_t kType>
void filterBlock(FilterChannel& c, float* io, int32_t n, float g, float step) {
  const float m = c.mix;
  const float dry = 1.0f - m;
  const float damping = c.damping;
  dsp::TwoStageSvf svf = c.svf;
  for (int32_t i = 0; i < n; ++i) {
    const float x = dsp::zeroBelow(io[i], kFloor);
    const float y = svf.processFloored(x, dsp::zeroBelow(g, kCoefficientFloor), damping, kType, kFloor);
    io[i] = y * m + dry * x;
    g += step;
  }
  c.svf = svf;
}

}  // namespace

mi::mi() {
  values = cells_;
  for (int i = 0; i < kParameterCount; ++i) cells_[i] = kParameters[i]->default_value;
  SetParameter(kMix, cells_[kMix]);  // every setting follows from all the values
}

void mi::Prepare() { lfo_.reset(); }

void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kParameterCount) return;
  cells_[index] = value;
  for (FilterChannel& c : channels_) {
    c.type = static_cast<uint8_t>(std::clamp(cells_[kType], 0, 3));
    c.cutoff = static_cast<float>(cells_[kCutoff]) / 255.0f;
    c.damping = std::fmax(1.0f - static_cast<float>(cells_[kResonance]) / 255.0f, dsp::kMinSvfDamping);
    c.mix = static_cast<float>(cells_[kMix]) / 255.0f;
  }
  lfo_.setWaveform(cells_[kWaveform]);
  lfo_.setRate(cells_[kRate]);
  depth_ = static_cast<float>(cells_[kAmount]) / 255.0f;
}

void mi::Process(float* left, float* right, int32_t sample_count, int32_t /*track_count*/) {
  if (sample_count <= 0) return;
  dsp::ScopedFlushToZero ftz;
  const int32_t n = sample_count;
  const float start_mod = lfo_.valueAhead(0) * depth_;
  const float end_mod = lfo_.valueAhead(n - 1) * depth_;
  float* const buffers[2] = {left, right};
  for (int side = 0; side < 2; ++side) {
    FilterChannel& c = channels_[side];
    const float g0 = std::clamp(c.cutoff + start_mod, 0.0f, 1.0f);
    const float g1 = std::clamp(c.cutoff + end_mod, 0.0f, 1.0f);
    // A one-sample block has no end to move to.
    const float step = n > 1 ? (g1 - g0) / static_cast<float>(n - 1) : 0.0f;
    switch (c.type) {
      case dsp::kLowPass:
        filterBlock<dsp::kLowPass>(c, buffers[side], n, g0, step);
        break;
      case dsp::kHighPass:
        filterBlock<dsp::kHighPass>(c, buffers[side], n, g0, step);
        break;
      case dsp::kBandPass:
        filterBlock<dsp::kBandPass>(c, buffers[side], n, g0, step);
        break;
      default:
        filterBlock<dsp::kNotch>(c, buffers[side], n, g0, step);
        break;
    }
  }
  lfo_.advance(n);
}

}  // namespace velk::sweep_filter

VELK_MACHINE_ENTRY_POINTS(&velk::sweep_filter::kInfo, velk::sweep_filter::mi)
