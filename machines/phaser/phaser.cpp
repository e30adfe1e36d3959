#include "phaser.h"

#include <flush.h>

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
    pi::kInterfaceVersion, pi::kMachineEffect, mi::kParameterCount, kParameters, "phaser", "phaser",
    "Velk Audio",          "About",            2,
};

constexpr double kRate = 44100.0;
constexpr double kCycle = 268435456.0;  // 2^28 phase steps per oscillator cycle

// One channel over a block. Both channels start from the same phase and
// increment, so they sweep together.
void phaseBlock(PhaserChannel& c, const dsp::SineTable& table, float mix, float* io, int32_t n) {
  const float span = c.max - c.min;
  const float dry = 1.0f - mix;
  float s[PhaserChannel::kSections];
  for (int k = 0; k < PhaserChannel::kSections; ++k) s[k] = c.sections[k].state;
  float a = c.sections[0].coefficient;
  float last = c.last;
  uint32_t phase = c.phase;
  for (int32_t i = 0; i < n; ++i) {
    const float sine = table[phase >> 16];
    phase += c.increment;
    const float v = c.min + (sine + 1.0f) / 2.0f * span;
    a = allPassCoefficient(v);
    const float x = io[i];
    float u = x + c.feedback * last;
    for (int k = 0; k < PhaserChannel::kSections; ++k) {
      const float y = s[k] - a * u;
      s[k] = u + a * y;
      u = y;
    }
    last = u;
    io[i] = mix * (x + u * c.depth) + dry * x;
  }
  for (int k = 0; k < PhaserChannel::kSections; ++k) {
    c.sections[k].state = dsp::flushed(s[k]);
    c.sections[k].coefficient = dsp::flushed(a);
  }
  c.last = last;
  c.phase = phase;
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
  phaseBlock(channels_[0], table_, mix_, left, sample_count);
  phaseBlock(channels_[1], table_, mix_, right, sample_count);
}

}  // namespace velk::phaser

VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo() { return &velk::phaser::kInfo; }

VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine() { return new velk::phaser::mi; }
