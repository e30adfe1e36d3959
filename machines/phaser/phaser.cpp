#include "phaser.h"

#include <dsp/flush.h>

#include <cmath>

namespace velk::phaser {

namespace {

const pi::ParameterInfo kMinRow{"Min", "Min", 0, 255, pi::kParameterValue, 60};
const pi::ParameterInfo kMaxRow{"Max", "Max", 0, 255, pi::kParameterValue, 200};
const pi::ParameterInfo kFeedbackRow{"Feedback", "Feedback", 0, 255, pi::kParameterValue, 100};
const pi::ParameterInfo kMixRow{"Mix", "Mix", 0, 255, pi::kParameterValue, 179};
const pi::ParameterInfo kSpeedRow{"Speed", "Speed", 0, 255, pi::kParameterValue, 30};
const pi::ParameterInfo kDepthRow{"Depth", "Depth", 0, 255, pi::kParameterValue, 127};
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {&kMinRow, &kMaxRow,   &kFeedbackRow,
                                                                   &kMixRow, &kSpeedRow, &kDepthRow};

const pi::MachineInfo kInfo{
    pi::kInterfaceVersion,
    pi::kMachineEffect,
    mi::kParameterCount,
    kParameters,
    "phaser",
    "phaser",
    "Velk Audio",
    "About",
    2,
};

constexpr double kRate = 44100.0;
constexpr double kCycle = 268435456.0;  // 2^28 phase steps per oscillator cycle
// Inputs and section outputs below this (at the ±32767 scale, about 390 dB
// below full scale) are zero. A section's coefficient can be as small as 3e-8,
// so a signal that passed the chain unfloored could shrink into the subnormal
// range, where the processor flags underflow even with flush-to-zero on. With
// every section's input floored, neither its output nor its state can get
// there; and a dying sweep ends in exact zeros.
constexpr float kFloor = 1e-15f;

// Both channels over a block in one loop: each channel's chain is a long
// serial dependency, and running the two side by side lets the processor
// overlap them. Both channels start from the same phase and increment and
// take the same bounds, so they always sweep in step and share one
// coefficient per sample.
void phaseBlock(PhaserChannel& l, PhaserChannel& r, const dsp::SineTable& table, float mix, float* left, float* right,
                int32_t n) {
  constexpr int kSections = PhaserChannel::kSections;
  const float min = l.min;
  const float span = l.max - l.min;
  const float dry = 1.0f - mix;
  float sl[kSections], sr[kSections];
  for (int k = 0; k < kSections; ++k) {
    sl[k] = l.sections[k].state;
    sr[k] = r.sections[k].state;
  }
  float a = l.sections[0].coefficient;
  float last_l = l.last, last_r = r.last;
  uint32_t phase = l.phase;
  for (int32_t i = 0; i < n; ++i) {
    a = allPassCoefficient(min + (table[phase >> 16] + 1.0f) / 2.0f * span);
    phase += l.increment;
    const float xl = dsp::zeroBelow(left[i], kFloor), xr = dsp::zeroBelow(right[i], kFloor);
    float ul = xl + l.feedback * last_l;
    float ur = xr + r.feedback * last_r;
    for (int k = 0; k < kSections; ++k) {
      const float yl = dsp::zeroBelow(sl[k] - a * ul, kFloor);
      const float yr = dsp::zeroBelow(sr[k] - a * ur, kFloor);
      sl[k] = ul + a * yl;
      sr[k] = ur + a * yr;
      ul = yl;
      ur = yr;
    }
    last_l = ul;
    last_r = ur;
    left[i] = mix * (xl + ul * l.depth) + dry * xl;
    right[i] = mix * (xr + ur * r.depth) + dry * xr;
  }
  for (int k = 0; k < kSections; ++k) {
    l.sections[k].state = sl[k];
    r.sections[k].state = sr[k];
    l.sections[k].coefficient = r.sections[k].coefficient = dsp::flushed(a);
  }
  l.last = last_l;
  r.last = last_r;
  l.phase = r.phase = phase;
}

}  // namespace

mi::mi() {
  values = cells_;
  for (int i = 0; i < kParameterCount; ++i) cells_[i] = kParameters[i]->default_value;
  SetParameter(kMin, cells_[kMin]);
}

void mi::restartOscillators() {
  for (PhaserChannel& c : channels_) {
    c.increment = static_cast<uint32_t>(static_cast<double>(c.speed) / kRate * kCycle);
    c.phase = 0;
  }
}

void mi::Prepare() {
  restartOscillators();
  for (PhaserChannel& c : channels_) {
    c.last = 0.0f;
    for (AllPass& s : c.sections) s = AllPass{};
  }
}

void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kParameterCount) return;
  cells_[index] = value;
  mix_ = static_cast<float>(cells_[kMix]) / 255.0f;
  const double speed_position = cells_[kSpeed] / 255.0;
  for (PhaserChannel& c : channels_) {
    c.min = static_cast<float>(cells_[kMin]) / 255.0f;
    c.max = static_cast<float>(cells_[kMax]) / 255.0f;
    c.feedback = std::fmin(static_cast<float>(cells_[kFeedback]) / 255.0f, kMaxFeedback);
    c.depth = static_cast<float>(cells_[kDepth]) / 255.0f;
    c.speed = static_cast<float>(std::pow(speed_position, 6.0) * 10.0 + 0.02577319);
  }
  restartOscillators();  // any change starts the sweep again, both sides in step
}

void mi::Process(float* left, float* right, int32_t sample_count, int32_t /*track_count*/) {
  if (sample_count <= 0) return;
  dsp::ScopedFlushToZero ftz;
  phaseBlock(channels_[0], channels_[1], table_, mix_, left, right, sample_count);
}

}  // namespace velk::phaser

VELK_MACHINE_ENTRY_POINTS(&velk::phaser::kInfo, velk::phaser::mi)
