// The synth's read-only tables: the sine table, 128 band-limited parabola
// tables from which the variable triangle is made, the map from a frequency
// index to the table that serves it, and the triangle's level correction.
//
// They are the same for every machine and take a moment to compute (each of
// the 128 parabolas sums up to 2695 harmonics over 4096 entries), so they are
// built once, on the first Prepare of any machine of the library, and only
// read afterwards.
#pragma once

#include <dsp/sine_table.h>

#include <cstdint>

namespace velk::subtractive_synth {

struct SynthTables {
  static constexpr int kSize = 4096;      // entries per table
  static constexpr int kParabolas = 128;  // one per note 0..127
  static constexpr int kFrequencyIndices = 32768;

  dsp::SineTable sine;
  float parabola[kParabolas][kSize];
  uint8_t select[kFrequencyIndices];  // frequency index → parabola table
  float normalisation[kSize];         // 1 ÷ (4x(1 − x)) for x = l ÷ 4096

  SynthTables();
};

// The tables, built on the first call (thread-safe) and kept until the library is unloaded.
const SynthTables& synthTables();

// The frequency parabola table j belongs to: 440 × 2^((j − 69) ÷ 12).
double parabolaFrequency(int j);

}  // namespace velk::subtractive_synth
