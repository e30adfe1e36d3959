// The swept filter as a host drives it: the four types against the
// frequency its coefficient sets, the oscillator's period through the
// output, and the dry/wet mix.
#include <gtest/gtest.h>
#include "host/testkit.h"
#include "host/testkit_tails.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using namespace velk::testkit;

namespace {

constexpr double kRate = 44100.0;

// The frequency where the notch's zeros lie for cutoff value c: cos ω = 1 − g²/2, g = c/255.
double notchHz(int cutoff) { return kRate * 2.0 * std::asin(cutoff / 255.0 / 2.0) / (2.0 * M_PI); }

Rig fixedFilter(int type, int cutoff) {
  Rig rig("sweep_filter");
  rig.set("Mix", 255);
  rig.set("Cutoff", cutoff);
  rig.set("Resonance", 0);
  rig.set("Type", type);
  rig.set("LFO Amount", 0);
  return rig;
}

// Steady amplitude of the filter's response to a sine of amplitude 10000.
double gainAt(int type, int cutoff, double hz) {
  Rig rig = fixedFilter(type, cutoff);
  const size_t n = 44100;
  Stereo out = rig.run(signals::sine(n, hz, kRate, 10000.0f));
  return analysis::magnitudeAt(out.left, hz, kRate, n / 2, n) / 10000.0;
}

double dcGain(int type, int cutoff) {
  Rig rig = fixedFilter(type, cutoff);
  Stereo out = rig.run(signals::dc(44100, 10000.0f));
  return out.left.back() / 10000.0;
}

constexpr int kCutoff = 64;  // about 1770 Hz

TEST(SweepFilter, LowPassPassesDcAndCutsHigh) {
  EXPECT_NEAR(dcGain(0, kCutoff), 1.0, 1e-3);
  EXPECT_LT(gainAt(0, kCutoff, 8.0 * notchHz(kCutoff)), 0.01);
}

TEST(SweepFilter, HighPassCutsDcAndPassesHigh) {
  EXPECT_NEAR(dcGain(1, kCutoff), 0.0, 1e-3);
  EXPECT_LT(gainAt(1, kCutoff, notchHz(kCutoff) / 8.0), 0.01);
  EXPECT_GT(gainAt(1, kCutoff, 8.0 * notchHz(kCutoff)), 0.7);
}

TEST(SweepFilter, BandPassPeaksAtTheCutoff) {
  const double f0 = notchHz(kCutoff);
  const double at = gainAt(2, kCutoff, f0);
  EXPECT_GT(at, 0.7);
  for (double ratio : {0.25, 0.8, 1.25, 4.0}) EXPECT_LT(gainAt(2, kCutoff, f0 * ratio), at) << ratio;
  EXPECT_NEAR(dcGain(2, kCutoff), 0.0, 1e-3);
}

TEST(SweepFilter, NotchNullsTheCutoff) {
  for (int cutoff : {30, 64, 160}) {
    const double f0 = notchHz(cutoff);
    EXPECT_LT(gainAt(3, cutoff, f0), 0.01) << cutoff;
    EXPECT_GT(gainAt(3, cutoff, f0 / 8.0), 0.9) << cutoff;
    EXPECT_NEAR(dcGain(3, cutoff), 1.0, 1e-3) << cutoff;
  }
}

TEST(SweepFilter, ResonanceRaisesTheBandPassPeak) {
  Rig plain = fixedFilter(2, kCutoff);
  Rig sharp = fixedFilter(2, kCutoff);
  sharp.set("Resonance", 230);  // damping 0.1: Q 10
  const double f0 = notchHz(kCutoff);
  Stereo in = signals::sine(44100, f0, kRate, 1000.0f);
  const double a = analysis::magnitudeAt(plain.run(in).left, f0, kRate, 22050);
  const double b = analysis::magnitudeAt(sharp.run(in).left, f0, kRate, 22050);
  EXPECT_GT(b, 5.0 * a);
}

// A square oscillator at full depth around cutoff 127 switches the coefficient
// between 1 (a high cutoff: the tone passes) and 0 (the filter freezes: the
// output holds still). Processing one sample per block reads the oscillator
// at every sample; the rising edges of "moving" are one period apart.
double measuredPeriod(int rate_value, size_t n) {
  Rig rig("sweep_filter");
  rig.set("Mix", 255);
  rig.set("Cutoff", 127);
  rig.set("Type", 0);
  rig.set("LFO Waveform", 2);
  rig.set("LFO Rate", rate_value);
  rig.set("LFO Amount", 255);
  Stereo out = rig.run(signals::sine(n, 3000.0, kRate, 10000.0f), 1);
  std::vector<size_t> edges;
  bool moving = false;
  for (size_t i = 1; i < n; ++i) {
    const bool now = out.left[i] != out.left[i - 1];
    if (now && !moving) edges.push_back(i);
    moving = now;
  }
  if (edges.size() < 2) return 0.0;
  return static_cast<double>(edges.back() - edges.front()) / static_cast<double>(edges.size() - 1);
}

TEST(SweepFilter, OscillatorPeriodFollowsTheRateCurve) {
  for (int rate_value : {100, 150, 200, 220}) {
    const double hz = 523.0 * std::pow(rate_value / 255.0, 6.0) + 0.02577319;
    const double period = kRate / hz;
    const double measured = measuredPeriod(rate_value, static_cast<size_t>(period * 3.2));
    EXPECT_NEAR(measured, period, period * 0.005 + 1.0) << "rate " << rate_value;
  }
}

TEST(SweepFilter, MixBlendsDryAndWetLinearly) {
  Stereo in = signals::noise(8192, 20000.0f);
  Rig wet("sweep_filter");
  wet.set("Mix", 255);
  wet.set("LFO Amount", 200);
  wet.set("LFO Rate", 180);
  const Stereo w = wet.run(in);
  for (int mix : {0, 51, 127, 204}) {
    Rig rig("sweep_filter");
    rig.set("Mix", mix);
    rig.set("LFO Amount", 200);
    rig.set("LFO Rate", 180);
    const Stereo y = rig.run(in);
    const float m = mix / 255.0f;
    for (size_t i = 0; i < in.size(); ++i) {
      ASSERT_NEAR(y.left[i], m * w.left[i] + (1.0f - m) * in.left[i], 0.05) << "mix " << mix << " at " << i;
      ASSERT_NEAR(y.right[i], m * w.right[i] + (1.0f - m) * in.right[i], 0.05) << "mix " << mix << " at " << i;
    }
    if (mix == 0) {
      EXPECT_EQ(y.left, in.left);
    }
  }
}

TEST(SweepFilter, FullCutoffIgnoresPositiveModulation) {
  // A triangle is at or above 0 for its first half cycle; there the coefficient
  // stays at 1, exactly as without modulation.
  Stereo in = signals::noise(4000, 20000.0f);
  Rig still("sweep_filter");
  Rig swept("sweep_filter");
  for (Rig* r : {&still, &swept}) {
    r->set("Mix", 255);
    r->set("Cutoff", 255);
    r->set("LFO Rate", 150);  // about 21.8 Hz: a half cycle is over 1000 samples
  }
  swept.set("LFO Amount", 255);
  const Stereo a = still.run(in, 1);
  const Stereo b = swept.run(in, 1);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(a.left[i], b.left[i]) << i;
  EXPECT_NE(a.left, b.left);  // the second half cycle dips below 1
}

TEST(SweepFilter, TopResonanceStaysBounded) {
  // A tone at the cutoff with no damping would grow without end.
  Rig rig = fixedFilter(0, kCutoff);
  rig.set("Resonance", 255);
  const double f0 = notchHz(kCutoff);
  Stereo out = rig.run(signals::sine(44100 * 4, f0, kRate, 1000.0f));
  const double early = analysis::peak(out.left, 44100 * 2, 44100 * 3);
  const double late = analysis::peak(out.left, 44100 * 3);
  EXPECT_TRUE(analysis::allFinite(out.left));
  EXPECT_NEAR(late, early, early * 0.01);
}

// The slowest decays: a low cutoff at top resonance, and a cutoff swept
// through 0 by the oscillator, fed an impulse, a steady level (under which
// some states die away while others hold it) and inputs at the bottom of the
// float range.
TailCase decay(int type, int cutoff, int resonance, int amount) {
  TailCase c{"sweep_filter",
             {{"Mix", 255},
              {"Type", type},
              {"Cutoff", cutoff},
              {"Resonance", resonance},
              {"LFO Rate", 255},
              {"LFO Amount", amount}}};
  c.input = [](size_t rate) {
    Stereo in = signals::impulse(rate, 32767.0f, 0);
    in.append(signals::dc(2 * rate, 20000.0f));
    in.append(signals::tinyValues(rate));
    in.append(signals::silence(40 * rate));
    return in;
  };
  return c;
}
const TailCase kTails[] = {decay(0, 1, 255, 0),   decay(2, 1, 255, 0), decay(1, 2, 250, 0),   decay(0, 200, 230, 0),
                           decay(1, 255, 255, 0), decay(3, 3, 200, 0), decay(2, 40, 255, 255)};
INSTANTIATE_TEST_SUITE_P(SweepFilter, TailEndsInExactZeros, ::testing::ValuesIn(kTails));

}  // namespace
