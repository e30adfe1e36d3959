// The organ's waveform tables: 11025 entries over one cycle, read by the
// nearest entry. Every oscillator keeps its phase in radians.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace velk::additive_synth {

constexpr int kTableSize = 11025;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kEntriesPerRadian = kTableSize / kTwoPi;

// Waveform types of rows "WaveType1", "WaveType2" and "OSCs:WaveType".
enum WaveType { kSine = 0, kSaws, kHalfSine, kEvenSine, kInvEvenSine, kSquare, kSaw303a, kSaw303b };
constexpr int kWaveTypeCount = 8;

// The entry read at `phase`: phase × 11025 ÷ 2π to the nearest integer (ties
// to even), modulo 11025, negative indices counting back from the end.
inline int tableIndex(double phase) {
  const double t = phase * kEntriesPerRadian;
  // Reading positions stay within a few thousand radians (phases go back
  // into one cycle every 32 samples), far inside 32 bits; a position beyond
  // converts to INT32_MIN and still lands on a valid entry.
#if defined(__SSE2__) || defined(__x86_64__)
  int32_t i = _mm_cvtsd_si32(_mm_set_sd(t));  // rounds to nearest even
#else
  int32_t i = static_cast<int32_t>(std::clamp(std::nearbyint(t), -2147483648.0, 2147483647.0));
#endif
  // Without branches: modulated reading positions wander over several cycles
  // and either side of zero, which no branch predictor follows.
  i %= kTableSize;
  i += (i >> 31) & kTableSize;
  return i;
}

// The shared sine and cosine tables (angle step 2π ÷ 11025).
void fillSineTables(float* sine, float* cosine);

// Fills a sine-phase and a cosine-phase table of `type` (0..7). Returns false
// and leaves both tables alone for any other type.
bool buildWaveTable(int type, float* sine_phase, float* cosine_phase);

// The two stored single-cycle waveforms of types 6 and 7 at entry i (0..11024):
// smooth, starting and ending at 0, a slow then steep rise to 0.99994, a fall
// to a trough, and a gradual return.
float storedCycle(int type, int i);

}  // namespace velk::additive_synth
