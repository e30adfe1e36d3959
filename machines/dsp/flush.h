// Number hygiene for machines: recognising and clearing values in the slow
// subnormal range (float states and the framework machines' double states),
// output samples that never come out subnormal, and a scope that flushes
// subnormal results to zero.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VELK_DSP_HAVE_MXCSR 1
#endif

namespace velk::dsp {

// True for subnormals and signed zeros: the single-precision exponent bits are all 0.
inline bool exponentIsZero(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & 0x7f800000u) == 0;
}

// v, or 0 when its exponent bits are all 0.
inline float flushed(float v) { return exponentIsZero(v) ? 0.0f : v; }

// v, or 0 when |v| is below `floor`. A floor far above the subnormal range
// (and far below hearing) keeps a decaying state, and its products with the
// gains that act on it, out of that range: under flush-to-zero a result that
// would be subnormal still raises the processor's underflow flag.
// Compared as bit patterns (the order of non-negative floats), which compiles
// to a well-predicted branch instead of a select on the filter's critical path.
inline float zeroBelow(float v, float floor) {
  uint32_t bits, floor_bits;
  std::memcpy(&bits, &v, sizeof bits);
  std::memcpy(&floor_bits, &floor, sizeof floor_bits);
  return (bits & 0x7fffffffu) < floor_bits ? 0.0f : v;
}

// True for a double whose biased exponent is below 8 or at least 2040: a
// magnitude below 2^-1015 (zero and the slow denormal range), at or above
// 2^1017, infinity or not a number.
inline bool isUnclean(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t exponent = static_cast<uint32_t>(bits >> 52) & 0x7ffu;
  return exponent < 8u || exponent >= 2040u;
}

// Sets every such value to zero, so that decaying filter
// states never reach the denormal range and a runaway value cannot spread.
inline void cleanNumbers(double* values, int count) {
  for (int i = 0; i < count; ++i)
    if (isUnclean(values[i])) values[i] = 0.0;
}

// A double as an output sample: magnitudes below the smallest normal float
// become 0 instead of a subnormal float (the check raises no underflow).
inline float toSample(double v) { return std::fabs(v) < FLT_MIN ? 0.0f : static_cast<float>(v); }

// While alive, results and operands that would be subnormal are taken as
// zero by the processor (x86 FTZ and DAZ). Values that are not subnormal are
// computed exactly as without it. Only the mode is restored on exit; status
// flags raised meanwhile stay for the caller to see.
class ScopedFlushToZero {
 public:
#ifdef VELK_DSP_HAVE_MXCSR
  ScopedFlushToZero() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kModeBits); }
  ~ScopedFlushToZero() { _mm_setcsr((_mm_getcsr() & ~kModeBits) | (saved_ & kModeBits)); }
  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

 private:
  static constexpr unsigned kModeBits = 0x8040u;  // FTZ (bit 15) and DAZ (bit 6)
  unsigned saved_;
#endif
};

}  // namespace velk::dsp
