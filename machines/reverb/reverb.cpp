#include "reverb.h"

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

inline float mi::processChannel(float input, DelayLine* combs, DelayLine* allpasses) {
  const float x = input * amount_ * kInputScale;
  float sum = 0.0f;
  for (int c = 0; c < 4; ++c) {
    DelayLine& d = combs[c];
    const float y = d.gain * d.buffer[d.position] + x;
    sum += y;
    d.state += damping_ * (y - d.state);
    if (std::fabs(d.state) < kStateFloor) d.state = 0.0f;
    d.buffer[d.position] = d.state;
    if (++d.position == d.length) d.position = 0;
  }
  float v = sum;
  for (int a = 0; a < 2; ++a) {
    DelayLine& d = allpasses[a];
    const float b = d.buffer[d.position];
    d.buffer[d.position] = v + d.gain * b;
    v = b - v;
    if (++d.position == d.length) d.position = 0;
  }
  return input + v;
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
  for (int32_t i = 0; i < sample_count; ++i) {
    if (counter_ >= kSweepInterval) {
      flushSubnormals();
      counter_ = 0;
    }
    left[i] = processChannel(left[i], &lines_[0], &lines_[8]);
    right[i] = processChannel(right[i], &lines_[4], &lines_[10]);
    ++counter_;
  }
}

}  // namespace velk::reverb

VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo() { return &velk::reverb::kInfo; }

VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine() { return new velk::reverb::mi; }
