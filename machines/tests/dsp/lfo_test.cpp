// The shared low-frequency oscillator: waveforms over a cycle, its period
// from the rate curve, and the random steps against the generator's formula.
#include "dsp/lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace dsp = velk::dsp;

namespace {

// The generator worked out in 64-bit arithmetic, independent of the block.
struct ReferenceGenerator {
  uint64_t seed = 514;
  double next() {
    seed = (seed * 214013u + 2531011u) % 4294967296u;
    return static_cast<double>((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
  }
};

TEST(Lfo, WaveformsOverOneCycle) {
  // Eighths of a cycle, all exact in single precision.
  const float triangle[8] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f, -0.5f};
  const float saw[8] = {-1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 0.75f};
  const float square[8] = {-1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  const float* expected[3] = {triangle, saw, square};
  for (int w = 0; w < 3; ++w) {
    dsp::Lfo lfo;
    lfo.setWaveform(w);
    lfo.setIncrement(0.125f);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(lfo.valueAhead(k), expected[w][k]) << "waveform " << w << " eighth " << k;
    // Reading ahead leaves the phase alone; advancing moves it.
    EXPECT_EQ(lfo.phase(), 0.0f);
    lfo.advance(3);
    EXPECT_EQ(lfo.valueAhead(0), expected[w][3]);
  }
}

TEST(Lfo, PeriodFollowsTheRateCurve) {
  // 523·(x/255)⁶ + 0.02577319 Hz: about 0.026 Hz at 0 and 523 Hz at 255.
  EXPECT_NEAR(dsp::lfoFrequency(0), 0.02577319, 1e-9);
  EXPECT_NEAR(dsp::lfoFrequency(255), 523.0 + 0.02577319, 0.01);
  for (int x : {120, 180, 230, 255}) {
    const double hz = 523.0 * std::pow(x / 255.0, 6.0) + 0.02577319;
    dsp::Lfo lfo;
    lfo.setRate(x);
    // Count one-sample steps over ten wraps.
    long samples = 0;
    int wraps = 0;
    float before = lfo.phase();
    while (wraps < 10) {
      lfo.advance(1);
      ++samples;
      if (lfo.phase() < before) ++wraps;
      before = lfo.phase();
    }
    const double period = 44100.0 / hz;
    EXPECT_NEAR(samples / 10.0, period, period * 0.002 + 0.2) << "rate " << x;
  }
}

TEST(Lfo, RandomStepsTakeTheGeneratorsNextValueAtEveryWrap) {
  dsp::Lfo lfo;
  lfo.setWaveform(dsp::kLfoRandom);
  lfo.setIncrement(0.25f);
  ReferenceGenerator reference;
  EXPECT_EQ(lfo.valueAhead(0), 0.0f);  // nothing drawn yet
  for (int cycle = 0; cycle < 50; ++cycle) {
    const double next = reference.next();
    // Looking past the end of the cycle shows the next value without drawing it.
    EXPECT_FLOAT_EQ(lfo.valueAhead(4), static_cast<float>(next));
    const int32_t seed = lfo.seed();
    lfo.advance(4);  // one whole cycle: one wrap
    EXPECT_NE(lfo.seed(), seed);
    EXPECT_FLOAT_EQ(lfo.randomValue(), static_cast<float>(next));
    EXPECT_GE(lfo.randomValue(), -1.0f);
    EXPECT_LT(lfo.randomValue(), 1.0f);
    EXPECT_FLOAT_EQ(lfo.valueAhead(3), static_cast<float>(next));  // within the cycle: it holds
  }
}

TEST(Lfo, ResetRestartsPhaseAndSeed) {
  dsp::Lfo lfo;
  lfo.setWaveform(dsp::kLfoRandom);
  lfo.setIncrement(0.6f);
  lfo.advance(5);
  lfo.reset();
  EXPECT_EQ(lfo.phase(), 0.0f);
  EXPECT_EQ(lfo.seed(), dsp::kLfoSeed);
  ReferenceGenerator reference;
  lfo.advance(2);
  EXPECT_FLOAT_EQ(lfo.randomValue(), static_cast<float>(reference.next()));
}

TEST(Lfo, SpansOfSeveralCyclesStayInRange) {
  // A fast rate over a long block passes many cycles between reads.
  dsp::Lfo lfo;
  lfo.setRate(255);
  for (int w = 0; w < 4; ++w) {
    lfo.setWaveform(w);
    for (int k : {0, 100, 1000, 4095}) {
      const float v = lfo.valueAhead(k);
      EXPECT_GE(v, -1.0f);
      EXPECT_LE(v, 1.0f);
    }
  }
  for (int i = 0; i < 100; ++i) {
    lfo.advance(4096);
    ASSERT_GE(lfo.phase(), 0.0f);
    ASSERT_LT(lfo.phase(), 1.0f);
  }
  // 3.25 cycles land a quarter into the cycle.
  dsp::Lfo exact;
  exact.setIncrement(0.25f);
  exact.advance(13);
  EXPECT_EQ(exact.phase(), 0.25f);
}

}  // namespace
