#include "modulated_delay.h"

#include <dsp/flush.h>

#include <cmath>

namespace velk::modulated_delay {

namespace {

const pi::ParameterInfo kLoRow{"Lo", "Lo", 0, 255, pi::kParameterValue, 50};
const pi::ParameterInfo kHiRow{"Hi", "Hi", 0, 255, pi::kParameterValue, 230};
const pi::ParameterInfo kFeedbackRow{"Feedback", "Feedback", 0, 255, pi::kParameterValue, 100};
const pi::ParameterInfo kMixRow{"Mix", "Mix", 0, 255, pi::kParameterValue, 127};
const pi::ParameterInfo kSpeedRow{"Speed", "Speed", 0, 255, pi::kParameterValue, 64};
const pi::ParameterInfo kStereoPhaseRow{"Stereo Phase", "Stereo Phase", 0, 255, pi::kParameterValue, 64};
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {&kLoRow,  &kHiRow,    &kFeedbackRow,
                                                                   &kMixRow, &kSpeedRow, &kStereoPhaseRow};

const pi::MachineInfo kInfo{
    pi::kInterfaceVersion,
    pi::kMachineEffect,
    mi::kParameterCount,
    kParameters,
    "modulated_delay",
    "delay",
    "Velk Audio",
    "About",
    2,
};

constexpr double kRate = 44100.0;
constexpr double kSamplesPerMs = 44.1;
// Inputs and line entries below this (at the ±32767 scale, about 390 dB
// below full scale) are zero. What is left is large enough that no product or
// sum here can fall into the subnormal range, where the processor flags
// underflow even with flush-to-zero on; and a dying echo ends in exact zeros.
constexpr float kFloor = 1e-15f;
// A select: cheaper here than the branch dsp::zeroBelow compiles to.
inline float floored(float v) { return std::fabs(v) < kFloor ? 0.0f : v; }

}  // namespace

mi::mi() {
  values = cells_;
  for (int i = 0; i < kParameterCount; ++i) cells_[i] = kParameters[i]->default_value;
  storage_ = new float[2 * kLineSize]();  // cleared at creation
  lines_[0] = storage_;
  lines_[1] = storage_ + kLineSize;
  SetParameter(kLo, cells_[kLo]);
}

mi::~mi() { delete[] storage_; }

void mi::Prepare() {
  for (int32_t i = 0; i < 2 * kLineSize; ++i) storage_[i] = 0.0f;
  write_ = 0;
}

void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kParameterCount) return;
  cells_[index] = value;
  const double lo_ms = cells_[kLo] * 10.0 / 255.0;
  const double hi_ms = cells_[kHi] * 30.0 / 255.0;
  length_ = static_cast<int32_t>((1.0 + lo_ms + hi_ms) * kSamplesPerMs);
  depth_ = static_cast<float>(hi_ms * kSamplesPerMs);
  feedback_ = std::fmin(static_cast<float>(cells_[kFeedback]) / 255.0f, kMaxFeedback);
  mix_ = static_cast<float>(cells_[kMix]) / 255.0f;
  offset_ = static_cast<int32_t>(cells_[kStereoPhase] * 16.062746);
  const double x = cells_[kSpeed];
  const double frequency = x * x * x * x * x * x * 3.6371307e-15 * 10.0 + 0.02577319;
  increment_ = static_cast<uint32_t>(frequency * 4096.0 * 65536.0 / kRate);
}

namespace {

// The interpolated tap `d` samples behind write position w (d < length).
inline float readTap(const float* line, int32_t w, int32_t length, float d) {
  int32_t i = w - static_cast<int32_t>(d);
  int32_t j = i - 1;
  if (i < 0) i += length;
  if (j < 0) j += length;
  const float t = d - std::floor(d);
  return (1.0f - t) * line[i] + t * line[j];
}

}  // namespace

void mi::Process(float* left, float* right, int32_t sample_count, int32_t /*track_count*/) {
  if (sample_count <= 0) return;
  dsp::ScopedFlushToZero ftz;
  float* const line_l = lines_[0];
  float* const line_r = lines_[1];
  const float dry = 1.0f - mix_;
  const uint32_t offset = static_cast<uint32_t>(offset_);
  for (int32_t n = 0; n < sample_count; ++n) {
    if (write_ >= length_) write_ = 0;
    const uint32_t entry = phase_ >> 16;
    const float s_l = table_[entry];
    const float s_r = table_[entry + offset];
    phase_ += increment_;

    const float d_l = (s_l + 1.0f) / 2.0f * depth_;
    const float d_r = (s_r + 1.0f) / 2.0f * depth_;
    const float tap_l = readTap(line_l, write_, length_, d_l);
    const float tap_r = readTap(line_r, write_, length_, d_r);

    const float x_l = floored(left[n]);
    const float x_r = floored(right[n]);
    line_l[write_] = floored(x_l + feedback_ * tap_l);
    line_r[write_] = floored(x_r + feedback_ * tap_r);
    left[n] = x_l * dry + tap_l * mix_;
    right[n] = x_r * dry + tap_r * mix_;
    ++write_;
  }
}

}  // namespace velk::modulated_delay

VELK_MACHINE_ENTRY_POINTS(&velk::modulated_delay::kInfo, velk::modulated_delay::mi)
