// The organ's building blocks on their own: waveform tables, table reading,
// the modulation mode, and the filter designs.
#include "additive_synth/modulation.h"
#include "additive_synth/organ_filter.h"
#include "additive_synth/wave_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using namespace velk::additive_synth;

namespace {

// Both tables start with 7.0 in every entry, so entries the builder did not write stay
// recognisable.
struct Tables {
  std::vector<float> s = std::vector<float>(kTableSize, 7.0f), c = std::vector<float>(kTableSize, 7.0f);
};

// Marks the calling test failed when the builder refuses the type, but still returns the tables.
Tables built(int type) {
  Tables t;
  EXPECT_TRUE(buildWaveTable(type, t.s.data(), t.c.data()));
  return t;
}

// Entries at a quarter, half and three quarters of the cycle.
constexpr int kQuarter = 2756, kHalf = 5512, kThreeQuarters = 8269;

// One expected entry from each of the two tables a type fills, the sine-phase table and the
// cosine-phase table.
struct ShapeCase {
  int type;
  int entry;
  float sine_phase;
  float cosine_phase;
};

// Each case builds fresh tables. With 11025 entries, a quarter, half and three quarters of the
// cycle fall at 2756, 5512 and 8269. The saw rises by 1 ÷ 11025 per entry from −0.5 in the sine
// table and falls from 0.5 in the cosine table. The square is 0.5 where the sine is above 0 and
// −0.5 elsewhere.
TEST(WaveTables, EachTypeHasItsShapeAtChosenPhases) {
  const double s = kTwoPi / kTableSize;
  const ShapeCase cases[] = {
      {kSine, 0, 0.0f, 1.0f},
      {kSine, kQuarter, static_cast<float>(std::sin(kQuarter * s)), static_cast<float>(std::cos(kQuarter * s))},
      {kSine, kThreeQuarters, static_cast<float>(std::sin(kThreeQuarters * s)),
       static_cast<float>(std::cos(kThreeQuarters * s))},
      {kSaws, 0, -0.5f, 0.5f},
      {kSaws, kQuarter, kQuarter / 11025.0f - 0.5f, 0.5f - kQuarter / 11025.0f},
      {kSaws, kTableSize - 1, 11024 / 11025.0f - 0.5f, 0.5f - 11024 / 11025.0f},
      {kHalfSine, kQuarter, static_cast<float>(std::sin(kQuarter * s)), static_cast<float>(std::cos(kQuarter * s))},
      {kHalfSine, kThreeQuarters, 0.0f, static_cast<float>(std::cos(kThreeQuarters * s))},
      {kHalfSine, kHalf, static_cast<float>(std::sin(kHalf * s)), 0.0f},
      {kEvenSine, kQuarter, 0.5f, 0.5f},
      {kEvenSine, kThreeQuarters, static_cast<float>(std::sin(kThreeQuarters * s)) + 0.5f, 0.5f},
      {kEvenSine, kHalf, 0.5f, -0.5f + 1e-7f},
      {kInvEvenSine, kQuarter, static_cast<float>(std::sin(kQuarter * s)) - 0.5f,
       static_cast<float>(std::cos(kQuarter * s)) - 0.5f},
      {kInvEvenSine, kThreeQuarters, -0.5f, static_cast<float>(std::cos(kThreeQuarters * s)) - 0.5f},
      {kSquare, 0, -0.5f, 0.5f},  // sin 0 is not above 0
      {kSquare, kQuarter, 0.5f, 0.5f},
      {kSquare, kHalf, 0.5f, -0.5f},
      {kSquare, kThreeQuarters, -0.5f, 0.5f},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", entry " + std::to_string(c.entry));
    Tables t = built(c.type);
    EXPECT_NEAR(t.s[static_cast<size_t>(c.entry)], c.sine_phase, 1e-6);
    EXPECT_NEAR(t.c[static_cast<size_t>(c.entry)], c.cosine_phase, 1e-6);
  }
}

// Both 303 saws store one cycle, identical in both tables. It starts at exactly 0, peaks at
// 0.99994 about a third of the way in, falls to a trough, then climbs back to 0. No step between
// neighbours, including across the wrap, may exceed 0.002.
TEST(WaveTables, StoredCyclesRiseToTheirPeakAndFallToTheirTrough) {
  struct Case {
    int type;
    double peak_at, trough_at, trough;
  };
  for (const Case& c : {Case{kSaw303a, 0.32, 0.63, -0.45}, Case{kSaw303b, 0.38, 0.68, -0.40}}) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    Tables t = built(c.type);
    EXPECT_EQ(t.s, t.c);  // one cycle in both tables
    const auto top = std::max_element(t.s.begin(), t.s.end());
    const auto bottom = std::min_element(t.s.begin(), t.s.end());
    EXPECT_FLOAT_EQ(*top, 0.99994f);
    EXPECT_NEAR(static_cast<double>(top - t.s.begin()) / kTableSize, c.peak_at, 0.01);
    EXPECT_NEAR(*bottom, c.trough, 0.01);
    EXPECT_NEAR(static_cast<double>(bottom - t.s.begin()) / kTableSize, c.trough_at, 0.01);
    EXPECT_EQ(t.s.front(), 0.0f);
    EXPECT_NEAR(t.s.back(), 0.0f, 1e-6);
    // Smooth: no jumps anywhere, across the wrap included.
    float worst = std::fabs(t.s.front() - t.s.back());
    for (size_t i = 1; i < t.s.size(); ++i) worst = std::max(worst, std::fabs(t.s[i] - t.s[i - 1]));
    EXPECT_LT(worst, 0.002f);
    // Slowly, then steeply: the first half of the rise gains less than a quarter of the peak.
    const size_t half_rise = static_cast<size_t>(top - t.s.begin()) / 2;
    EXPECT_LT(t.s[half_rise], 0.25f);
    // Rising all the way to the peak, falling to the trough, rising back to 0.
    for (auto i = t.s.begin() + 1; i != t.s.end(); ++i) {
      if (i <= top)
        EXPECT_GE(*i, *(i - 1));
      else if (i <= bottom)
        EXPECT_LE(*i, *(i - 1));
      else
        EXPECT_GE(*i, *(i - 1));
    }
  }
}

// Types 8 and above and negative types are refused with false, and every entry keeps its 7.0 fill.
TEST(WaveTables, TypesFromEightOnLeaveTheTablesAlone) {
  Tables t;
  EXPECT_FALSE(buildWaveTable(8, t.s.data(), t.c.data()));
  EXPECT_FALSE(buildWaveTable(-1, t.s.data(), t.c.data()));
  EXPECT_TRUE(std::all_of(t.s.begin(), t.s.end(), [](float v) { return v == 7.0f; }));
  EXPECT_TRUE(std::all_of(t.c.begin(), t.c.end(), [](float v) { return v == 7.0f; }));
}

// Phases are given in entries and converted to radians. Rounding goes to the nearest entry, with
// ties to even (0.5 → 0, 1.5 → 2, 2.5 → 2), and wraps modulo 11025. So 11024.6 rounds to 11025 and
// becomes 0, −1 gives 11024, −11028 gives 11022, and 220501 = 20 × 11025 + 1 gives 1.
TEST(TableIndex, NearestEntryTiesToEvenWrappingBothWays) {
  const double per_entry = kTwoPi / kTableSize;
  struct Case {
    double entries;  // phase in units of one entry
    int index;
  };
  const Case cases[] = {{0.0, 0},
                        {0.49, 0},
                        {0.5, 0},
                        {1.5, 2},
                        {2.5, 2},
                        {11024.4, 11024},
                        {11024.6, 0},
                        {11025.0, 0},
                        {11026.2, 1},
                        {-1.0, 11024},
                        {-11025.0 - 3, 11022},
                        {220501.0, 1}};
  for (const Case& c : cases) EXPECT_EQ(tableIndex(c.entries * per_entry), c.index) << c.entries;
  EXPECT_EQ(tableIndex(kTwoPi), 0);
  EXPECT_EQ(tableIndex(kTwoPi / 4), 2756);  // 2756.25
}

// Read as a table, the expected modes work like this. If the second type is off, the first type's
// kind decides: off 0, offset 2, multiplier 1, mixed 3. Otherwise the second type's kind decides
// with the same coding, except that a multiplier first turns an offset or multiplier second into
// 3.
TEST(Modulation, ModeFollowsTheKindsOfBothTypes) {
  struct Case {
    int first, second, mode;
  };
  // 2 offset, 4 multiplier, 30 mixed; 1 off.
  const Case cases[] = {
      {1, 1, 0}, {2, 1, 2}, {4, 1, 1},  {30, 1, 3}, {1, 2, 2},  {1, 4, 1},   {1, 30, 3},  {2, 2, 2},   {2, 4, 1},
      {4, 2, 3}, {4, 4, 3}, {2, 30, 3}, {30, 2, 2}, {30, 4, 1}, {35, 36, 1}, {27, 28, 1}, {29, 26, 3}, {37, 34, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(modulationMode(c.first, c.second), c.mode) << c.first << ", " << c.second;
}

TEST(Modulation, KindsOfAllTypes) {
  // Offsets come as pairs of consecutive types every four from 2. Types 30, 31, 34 and 35 are
  // mixed, and every other type from 2 to 37 must be a multiplier.
  const std::vector<int> offsets = {2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23, 26, 27};
  const std::vector<int> mixed = {30, 31, 34, 35};
  EXPECT_EQ(modulationKind(1), ModulationKind::kOff);
  for (int t = 2; t <= 37; ++t) {
    const ModulationKind expected = std::count(offsets.begin(), offsets.end(), t) ? ModulationKind::kOffset
                                    : std::count(mixed.begin(), mixed.end(), t)   ? ModulationKind::kMixed
                                                                                  : ModulationKind::kMultiplier;
    EXPECT_EQ(modulationKind(t), expected) << t;
  }
}

// Each row gives one type's expected offsets and scales for the three slots, plus whether it sets
// sine. Comparisons are exact, so the values must come out as exact 0, 1 or −1.
TEST(Modulation, EffectsOfTheRoutingTypes) {
  struct Case {
    int type;
    float o1, o2, oA, k1, k2, kA;
    bool sine;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0, 0, 0, false},    {2, 1, 1, 1, 0, 0, 0, false},    {3, -1, -1, -1, 0, 0, 0, false},
      {4, 0, 0, 0, 1, 1, 1, false},    {5, 0, 0, 0, 1, 1, 1, true},     {7, 1, 0, 0, 0, 0, 0, false},
      {9, 0, 0, 0, 1, 0, 0, true},     {11, 0, 1, 0, 0, 0, 0, false},   {12, 0, 0, 0, 0, 1, 0, false},
      {15, 0, 0, 1, 0, 0, 0, false},   {16, 0, 0, 0, 0, 0, 1, false},   {19, -1, -1, 0, 0, 0, 0, false},
      {21, 0, 0, 0, 1, 1, 0, true},    {23, -1, 0, -1, 0, 0, 0, false}, {24, 0, 0, 0, 1, 0, 1, false},
      {26, 0, 1, 1, 0, 0, 0, false},   {29, 0, 0, 0, 0, 1, 1, true},    {30, 1, 0, 0, 0, 1, 0, false},
      {31, -1, 0, 0, 0, -1, 0, false}, {33, 0, 0, 0, 1, 1, 0, true},    {34, 0, 1, 0, 1, 0, 0, false},
      {35, 0, -1, 0, -1, 0, 0, false}, {36, 0, 0, 0, 1, 1, 0, false},   {37, 0, 0, 0, 1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    const ModulationEffect e = modulationEffect(c.type);
    EXPECT_EQ(e.offset[0], c.o1);
    EXPECT_EQ(e.offset[1], c.o2);
    EXPECT_EQ(e.offset[2], c.oA);
    EXPECT_EQ(e.scale[0], c.k1);
    EXPECT_EQ(e.scale[1], c.k2);
    EXPECT_EQ(e.scale[2], c.kA);
    EXPECT_EQ(e.sine, c.sine);
  }
}

// Gain of a biquad design at `hz` (44100 samples per second).
double biquadGain(const FilterDesign& d, double hz) {
  // Evaluates (b0 + b1 z⁻¹ + b2 z⁻²) ÷ (1 + a1 z⁻¹ + a2 z⁻²) on the unit circle, which treats each
  // design as having a0 already divided out.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / 44100.0), z2 = z1 * z1;
  const double b0 = d.b0, b1 = d.b1, b2 = d.b2, a1 = d.a1, a2 = d.a2;
  return std::abs((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
}

// The inequalities are strict, so a pole exactly on the circle counts as unstable.
bool stable(const FilterDesign& d) {
  // Both poles inside the unit circle (the stability triangle).
  return std::fabs(d.a2) < 1.0f && std::fabs(d.a1) < 1.0f + d.a2;
}

// Gains are read from the designs without running them. LP is 1 at DC and about 0.7071 at the
// cutoff, and HP mirrors it. BP is 1 at the centre and BR is near 0 there. Type 3 yields a ladder,
// and types 1, 12 and 16 yield no filter.
TEST(Filters, NoteFilterShapesAtTheirCutoff) {
  FilterDesign d;
  designNoteFilter(d, 2, 1000.0, 0.7071);  // LP
  EXPECT_NEAR(biquadGain(d, 0.0), 1.0, 1e-4);
  EXPECT_NEAR(biquadGain(d, 1000.0), 0.7071, 0.01);
  EXPECT_LT(biquadGain(d, 8000.0), 0.02);
  designNoteFilter(d, 7, 1000.0, 0.7071);  // LP at twice the cutoff
  EXPECT_NEAR(biquadGain(d, 2000.0), 0.7071, 0.01);
  designNoteFilter(d, 4, 1000.0, 0.7071);  // HP
  EXPECT_NEAR(biquadGain(d, 0.0), 0.0, 1e-6);
  EXPECT_NEAR(biquadGain(d, 1000.0), 0.7071, 0.01);
  EXPECT_NEAR(biquadGain(d, 22050.0), 1.0, 1e-3);
  designNoteFilter(d, 5, 1000.0, 0.4);  // BP
  EXPECT_NEAR(biquadGain(d, 1000.0), 1.0, 1e-3);
  EXPECT_LT(biquadGain(d, 100.0), 0.2);
  designNoteFilter(d, 6, 1000.0, 0.4);  // BR
  EXPECT_LT(biquadGain(d, 1000.0), 1e-3);
  EXPECT_NEAR(biquadGain(d, 0.0), 1.0, 1e-4);
  designNoteFilter(d, 3, 1000.0, 0.4);
  EXPECT_EQ(d.kind, FilterKind::kLadder);
  for (int type : {1, 12, 16}) {
    designNoteFilter(d, type, 1000.0, 0.4);
    EXPECT_EQ(d.kind, FilterKind::kNone) << type;
  }
}

// Cutoffs go above the 22050 Hz Nyquist limit and Q spans 0.002 to 20, and every design must still
// stay inside the triangle. Global types 5 and up may also sit with |a2| exactly 1.
TEST(Filters, EveryDesignStaysStableUpToTheHighestCutoff) {
  for (int type : {2, 4, 5, 6, 7, 9, 10, 11})
    for (double hz : {60.0, 1000.0, 10000.0, 11025.0, 15000.0, 21000.0, 40000.0})
      for (double q : {0.002, 0.4, 20.0}) {
        FilterDesign d;
        designNoteFilter(d, type, hz, q);
        EXPECT_TRUE(stable(d)) << "note type " << type << " at " << hz << " Hz, Q " << q;
        EXPECT_TRUE(std::isfinite(d.b0) && std::isfinite(d.b1) && std::isfinite(d.b2));
      }
  for (int type : {2, 4, 5, 6})
    for (double hz : {1.0, 50.0, 5000.0, 22000.0, 30000.0})
      for (double q : {0.002, 20.0}) {
        FilterDesign d;
        designGlobalFilter(d, type, hz, q);
        EXPECT_TRUE(stable(d) || (type >= 5 && std::fabs(d.a2) <= 1.0f)) << "global type " << type << " at " << hz;
      }
}

// A constant 1000 is fed for 20000 samples to settle, then 200000 zeros. The expected level works
// out to 1000 × gain ÷ (1 + gain), within 1%. The decay must end in an exact 0, both in the output
// and in the last stage.
TEST(Filters, LadderPassesDcAtItsGainAndDecaysToExactZero) {
  FilterDesign d;
  designGlobalFilter(d, 3, 2000.0, 20.0);
  FilterState s;
  float y = 0.0f;
  for (int i = 0; i < 20000; ++i) y = runFilter(d, s, 1000.0f);
  // Unity stages: y4 = in ÷ (1 + gain), bent a little by the cubic.
  const double y4 = 1000.0 / 50000.0 / (1.0 + d.gain);
  EXPECT_NEAR(y, y4 * d.gain * 50000.0, 0.01 * y);
  for (int i = 0; i < 200000; ++i) y = runFilter(d, s, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(s.s4, 0.0f);
}

}  // namespace
