#include "reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VELK_REVERB_MXCSR 1
#endif

namespace velk::reverb {

namespace {

const pi::ParameterInfo kAmount{"Amount", "Amount", 0, 255, pi::kParameterValue, 127};
const pi::ParameterInfo kDamp{"Damp", "Damp", 0, 255, pi::kParameterValue, 127};
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {&kAmount, &kDamp};

const pi::MachineInfo kInfo{
    pi::kInterfaceVersion, pi::kMachineEffect, mi::kParameterCount, kParameters, "reverb", "reverb",
    "Velk Audio",          "About",            3,
};

constexpr float kInputScale = 0.025f;
constexpr int32_t kSweepInterval = 4096;
// A damping state this small (about 870 dB below full scale) is zero. Near the
// bottom of the float range damping * (y - state) rounds to nothing, so the
// state would stop decaying and hold the combs at a constant forever.
constexpr float kStateFloor = 1e-30f;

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

namespace {
inline bool exponentIsZero(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & 0x7f800000u) == 0;
}
}  // namespace

void mi::flushSubnormals() {
  // Entries whose exponent bits are all zero (subnormals and signed zeros)
  // become zero, so the decaying tail never lingers in the slow range.
  for (DelayLine& line : lines_)
    for (int32_t i = 0; i < line.length; ++i)
      if (exponentIsZero(line.buffer[i])) line.buffer[i] = 0.0f;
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
    s[k] += damping * (y - s[k]);
    if (std::fabs(s[k]) < kStateFloor) s[k] = 0.0f;
    b[k][0] = s[k];
    ++b[k];
    return y;
  };
  auto allpass = [&](int k, float v) {
    const float old = b[k][0];
    b[k][0] = v + ga * old;
    ++b[k];
    return old - v;
  };

  for (int32_t i = 0; i < count; ++i) {
    const float in_l = left[i], in_r = right[i];
    const float x_l = in_l * input_gain * kInputScale;
    const float x_r = in_r * input_gain * kInputScale;
    float sum_l = comb(0, x_l);
    float sum_r = comb(4, x_r);
    sum_l += comb(1, x_l);
    sum_r += comb(5, x_r);
    sum_l += comb(2, x_l);
    sum_r += comb(6, x_r);
    sum_l += comb(3, x_l);
    sum_r += comb(7, x_r);
    const float v_l = allpass(9, allpass(8, sum_l));
    const float v_r = allpass(11, allpass(10, sum_r));
    left[i] = in_l + v_l;
    right[i] = in_r + v_r;
  }

  for (int k = 0; k < kLines; ++k) {
    lines_[k].position += count;
    if (lines_[k].position == lines_[k].length) lines_[k].position = 0;
  }
  for (int k = 0; k < 8; ++k) lines_[k].state = s[k];
}

namespace {
// Results that would be subnormal become zero while the reverb runs: a dying
// comb state or tail otherwise passes through the slow subnormal range (and
// reaches the output) long before the next sweep. Values that are not
// subnormal are computed exactly as without it. The caller's mode is restored.
class FlushToZero {
 public:
#ifdef VELK_REVERB_MXCSR
  FlushToZero() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }  // FTZ and DAZ
  // Only the mode returns; flags raised meanwhile stay for the caller to see.
  ~FlushToZero() { _mm_setcsr((_mm_getcsr() & ~0x8040u) | (saved_ & 0x8040u)); }

 private:
  unsigned saved_;
#endif
};
}  // namespace

void mi::Process(float* left, float* right, int32_t sample_count, int32_t /*track_count*/) {
  if (sample_count <= 0) return;
  FlushToZero ftz;
  // Runs up to the next sweep or the next end of a line, whichever is first.
  for (int32_t done = 0; done < sample_count;) {
    if (counter_ >= kSweepInterval) {
      flushSubnormals();
      counter_ = 0;
    }
    int32_t n = std::min(sample_count - done, kSweepInterval - counter_);
    for (const DelayLine& line : lines_) n = std::min(n, line.length - line.position);
    processRun(left + done, right + done, n);
    counter_ += n;
    done += n;
  }
}

}  // namespace velk::reverb

VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo() { return &velk::reverb::kInfo; }

VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine() { return new velk::reverb::mi; }
