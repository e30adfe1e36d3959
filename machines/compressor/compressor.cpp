#include "compressor.h"

#include <dsp/flush.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velk::compressor {

namespace {

const pi::ParameterInfo kInputGainRow{"Input gain", "Input gain", 0, 128, pi::kParameterValue, 0};
const pi::ParameterInfo kThresholdRow{"Threshold", "Threshold", 0, 128, pi::kParameterValue, 64};
const pi::ParameterInfo kRatioRow{"Ratio", "Ratio", 0, 16, pi::kParameterValue, 16};
const pi::ParameterInfo kAttackRow{"Attack", "Attack", 0, 128, pi::kParameterValue, 6};
const pi::ParameterInfo kReleaseRow{"Release", "Release", 0, 128, pi::kParameterValue, 44};
const pi::ParameterInfo kSoftClipRow{"Soft clip", "Soft clip", 0, 1, pi::kParameterValue, 0};
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {&kInputGainRow, &kThresholdRow, &kRatioRow,
                                                                   &kAttackRow,    &kReleaseRow,   &kSoftClipRow};

const pi::MachineInfo kInfo{
    pi::kInterfaceVersion,
    pi::kMachineEffect,
    mi::kParameterCount,
    kParameters,
    "compressor",
    "Compressor",
    "Velk Audio",
    "About",
    1,
};

// tanh(x) = sign(x)·(1 − e)/(1 + e) with e = exp(−2|x|) = 2^(−2|x|·log2 e).
// The power of two is split into an integer part, placed in the exponent
// bits, and a fraction in (−0.5, 0.5], whose 2^f = exp(f·ln 2) comes from its
// Taylor series to the 7th power (remainder below 2e-9). Agrees with the
// library's tanh within a few parts in 10^7 and, being branch-free arithmetic
// without calls, runs over a block in vector registers.
inline float softClip(float x) {
  // |x| limited to 20 (tanh is 1 in float long before) by comparing the bit
  // patterns, which keeps the loop free of float compares; NaN becomes 20 too.
  uint32_t magnitude;
  std::memcpy(&magnitude, &x, sizeof magnitude);
  magnitude = std::min(magnitude & 0x7fffffffu, 0x41a00000u);
  float ax;
  std::memcpy(&ax, &magnitude, sizeof ax);
  const float y = ax * -2.8853900817779268f;         // −2|x|·log2 e, down to −57.7
  const int32_t k = static_cast<int32_t>(y - 0.5f);  // toward zero: f = y − k in (−0.5, 0.5]
  const float f = (y - static_cast<float>(k)) * 0.69314718055994531f;
  float p = 1.0f / 5040.0f;
  p = p * f + 1.0f / 720.0f;
  p = p * f + 1.0f / 120.0f;
  p = p * f + 1.0f / 24.0f;
  p = p * f + 1.0f / 6.0f;
  p = p * f + 0.5f;
  p = p * f + 1.0f;
  p = p * f + 1.0f;
  const uint32_t bits = static_cast<uint32_t>(k + 127) << 23;  // 2^k
  float scale;
  std::memcpy(&scale, &bits, sizeof scale);
  const float e = p * scale;
  return std::copysign((1.0f - e) / (1.0f + e), x);
}

// Inputs below this (at the ±32767 scale, about 390 dB below full scale) and
// gains below kGainFloor are zero. Then every product of a scaled input and a
// gain stays far above the subnormal range, where the processor would flag
// underflow; and a gain falling towards 0 reaches it exactly.
constexpr float kInputFloor = 1e-15f;
constexpr float kGainFloor = 1e-15f;

// std::fmax(|a|, |b|), NaN rules included, written out so that it inlines
// instead of costing a library call (and the spills around it) per sample.
inline float largerMagnitude(float a, float b) {
  const float x = std::fabs(a), y = std::fabs(b);
  return (x < y || x != x) ? y : x;
}

// Smoothing divisors: (time value + 1) milliseconds of 44.1 samples.
inline float smoothing(int32_t time_value) { return static_cast<float>((time_value + 1) * 44.1); }

}  // namespace

mi::mi() {
  values = cells_;
  for (int i = 0; i < kParameterCount; ++i) cells_[i] = kParameters[i]->default_value;
}

void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kParameterCount) return;
  cells_[index] = value;  // read by Process at the start of every block
}

void mi::Process(float* left, float* right, int32_t sample_count, int32_t /*track_count*/) {
  if (sample_count <= 0) return;
  dsp::ScopedFlushToZero ftz;
  const int32_t n = sample_count;
  const float in_scale = (1.0f + static_cast<float>(cells_[kInputGain]) / 64.0f) / 32768.0f;
  for (int32_t i = 0; i < n; ++i) {
    // Chosen first, multiplied after: a select of values vectorises.
    const float l = std::fabs(left[i]) < kInputFloor ? 0.0f : left[i];
    const float r = std::fabs(right[i]) < kInputFloor ? 0.0f : right[i];
    left[i] = l * in_scale;
    right[i] = r * in_scale;
  }

  const int32_t ratio = cells_[kRatio];
  if (ratio != 0) {
    const float threshold = static_cast<float>(cells_[kThreshold]) / 128.0f;
    const float slope = ratio >= 16 ? 0.0f : 1.0f / static_cast<float>(ratio + 1);
    const float attack = smoothing(cells_[kAttack]);
    const float release = smoothing(cells_[kRelease]);
    float gain = gain_;
    for (int32_t i = 0; i < n; ++i) {
      const float peak = largerMagnitude(left[i], right[i]);
      // Above the threshold the level grows by `slope` per unit of input.
      const float target = peak > threshold ? (threshold + slope * (peak - threshold)) / peak : 1.0f;
      gain += (target - gain) / (target >= gain ? release : attack);
      if (__builtin_expect(gain < kGainFloor, 0)) gain = 0.0f;
      left[i] *= gain;
      right[i] *= gain;
    }
    gain_ = gain;
  }

  if (cells_[kSoftClip] == 1) {
    for (int32_t i = 0; i < n; ++i) left[i] = softClip(left[i]);
    for (int32_t i = 0; i < n; ++i) right[i] = softClip(right[i]);
  }

  for (int32_t i = 0; i < n; ++i) {
    left[i] *= 32768.0f;
    right[i] *= 32768.0f;
  }
}

bool mi::DescribeParameter(char* text, int32_t index, int32_t value) {
  constexpr size_t kRoom = 32;  // the host's buffer is larger; every text here is shorter
  switch (index) {
    case kInputGain:
      std::snprintf(text, kRoom, "+%.1f dB", 20.0 * std::log10(1.0 + value / 64.0));
      return true;
    case kThreshold:
      if (value == 0)
        std::snprintf(text, kRoom, "-inf. dB");
      else
        std::snprintf(text, kRoom, "%.1f dB", 20.0 * std::log10(value / 128.0));
      return true;
    case kRatio:
      if (value == 0)
        std::snprintf(text, kRoom, "1:1 (Bypass)");
      else if (value > 15)
        std::snprintf(text, kRoom, "Limiter");
      else
        std::snprintf(text, kRoom, "1:%d", static_cast<int>(value + 1));
      return true;
    case kAttack:
    case kRelease:
      std::snprintf(text, kRoom, "%d ms.", static_cast<int>(value));
      return true;
    case kSoftClip:
      std::snprintf(text, kRoom, "%s", value == 0 ? "Off" : "On");
      return true;
    default:
      return false;
  }
}

void mi::OnCommand() { host->ShowMessage("Compressor\nwritten by Velk Audio", "compressor", 0); }

}  // namespace velk::compressor

VELK_MACHINE_ENTRY_POINTS(&velk::compressor::kInfo, velk::compressor::mi)
