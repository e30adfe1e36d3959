#include "reverb.h"

#include <dsp/flush.h>

#include <algorithm>
#include <cmath>

namespace velk::reverb {

namespace {

const pi::ParameterInfo kAmount{"Amount", "Amount", 0, 255, pi::kParameterValue, 127};
const pi::ParameterInfo kDamp{"Damp", "Damp", 0, 255, pi::kParameterValue, 127};
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {&kAmount, &kDamp};

const pi::MachineInfo kInfo{
    pi::kInterfaceVersion,
    pi::kMachineEffect,
    mi::kParameterCount,
    kParameters,
    "reverb",
    "reverb",
    "Velk Audio",
    "About",
    3,
};

constexpr float kInputScale = 0.025f;
// Wet inputs, damping states and all-pass entries this small (about 490 dB
// below full scale) are zero. Whatever the lines hold is then either 0 or
// large enough that no gain, difference or sum of the loop can produce a
// result in the subnormal range, where the processor would flag underflow
// (and, without flushing, slow down). It also ends a dying tail in exact zeros.
constexpr float kFloor = 1e-20f;
inline float floored(float v) { return dsp::zeroBelow(v, kFloor); }

}  // namespace

// Lines 0-3 left combs, 4-7 right combs, 8-9 left all-passes, 10-11 right all-passes.
const int32_t mi::kLengths[kLines] = {1309, 1635, 1811, 1926, 1327, 1631, 1833, 1901, 220, 74, 205, 77};
const float mi::kGains[kLines] = {0.966385f, 0.958186f, 0.953784f, 0.950933f, 0.966385f, 0.958186f,
                                  0.953784f, 0.950933f, 0.5f,      0.5f,      0.5f,      0.5f};

mi::mi() {
  values = cells_;
  int32_t total = 0;
  for (int32_t length : kLengths) total += length;
  storage_ = new float[static_cast<size_t>(total)]();  // cleared at creation
  float* at = storage_;
  for (int i = 0; i < kLines; ++i) {
    lines_[i].buffer = at;
    lines_[i].length = kLengths[i];
    lines_[i].gain = kGains[i];
    at += kLengths[i];
  }
  SetParameter(0, kAmount.default_value);
  SetParameter(1, kDamp.default_value);
}

mi::~mi() { delete[] storage_; }

void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kParameterCount) return;
  cells_[index] = value;
  if (index == 0)
    amount_ = static_cast<float>(value) / 255.0f;
  else
    damping_ = static_cast<float>(value) / 255.0f;
}

void mi::processRun(float* left, float* right, int32_t count) {
  // A run never crosses the end of any line, so the loop indexes every line
  // from its current position without wrapping. Everything the loop touches
  // is local: stores into the lines could otherwise alias the members and
  // force reloads on every sample. Both channels go in one loop so that their
  // independent recursions overlap.
  float* b[kLines];
  for (int k = 0; k < kLines; ++k) b[k] = lines_[k].buffer + lines_[k].position;
  float s[8];
  for (int k = 0; k < 8; ++k) s[k] = lines_[k].state;
  const float g[4] = {lines_[0].gain, lines_[1].gain, lines_[2].gain, lines_[3].gain};
  const float ga = lines_[8].gain;  // every all-pass has the same gain
  const float input_gain = amount_;
  const float damping = damping_;

  auto comb = [&](int k, float x) {
    const float y = g[k & 3] * b[k][0] + x;
    s[k] = floored(s[k] + damping * (y - s[k]));
    b[k][0] = s[k];
    ++b[k];
    return y;
  };
  auto allpass = [&](int k, float v) {
    const float old = b[k][0];
    b[k][0] = floored(v + ga * old);
    ++b[k];
    return old - v;
  };

  // The comb inputs come first, in chunks, in a loop the compiler vectorises.
  constexpr int32_t kChunk = 64;
  float x_l[kChunk], x_r[kChunk];
  for (int32_t at = 0; at < count; at += kChunk) {
    const int32_t n = std::min(kChunk, count - at);
    float* l = left + at;
    float* r = right + at;
    for (int32_t i = 0; i < n; ++i) {
      x_l[i] = floored(l[i]) * input_gain * kInputScale;
      x_r[i] = floored(r[i]) * input_gain * kInputScale;
    }
    for (int32_t i = 0; i < n; ++i) {
      float sum_l = comb(0, x_l[i]);
      float sum_r = comb(4, x_r[i]);
      sum_l += comb(1, x_l[i]);
      sum_r += comb(5, x_r[i]);
      sum_l += comb(2, x_l[i]);
      sum_r += comb(6, x_r[i]);
      sum_l += comb(3, x_l[i]);
      sum_r += comb(7, x_r[i]);
      const float v_l = allpass(9, allpass(8, sum_l));
      const float v_r = allpass(11, allpass(10, sum_r));
      l[i] += v_l;
      r[i] += v_r;
    }
  }

  for (int k = 0; k < kLines; ++k) {
    lines_[k].position += count;
    if (lines_[k].position == lines_[k].length) lines_[k].position = 0;
  }
  for (int k = 0; k < 8; ++k) lines_[k].state = s[k];
}

void mi::Process(float* left, float* right, int32_t sample_count, int32_t /*track_count*/) {
  if (sample_count <= 0) return;
  // Subnormal inputs read as zero (and nothing the floors let through can
  // become subnormal). The caller's mode is restored on return.
  dsp::ScopedFlushToZero ftz;
  // Runs up to the next end of a line.
  for (int32_t done = 0; done < sample_count;) {
    int32_t n = sample_count - done;
    for (const DelayLine& line : lines_) n = std::min(n, line.length - line.position);
    processRun(left + done, right + done, n);
    done += n;
  }
}

}  // namespace velk::reverb

VELK_MACHINE_ENTRY_POINTS(&velk::reverb::kInfo, velk::reverb::mi)
