// The phaser against the phase of its all-pass chain: notches where six
// sections turn a tone by an odd multiple of π, swept between the notches
// of the set minimum and maximum.
#include <gtest/gtest.h>
#include "host/testkit.h"
#include "host/testkit_tails.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using namespace velk::testkit;

namespace {

constexpr double kRate = 44100.0;

// One section's coefficient for a control value.
double coefficient(int value) {
  const double v = value / 255.0;
  return (1.0 - v) / (1.0 + v);
}

// Phase of one first-order all-pass (z⁻¹ − a)/(1 − a z⁻¹) at ω; falls from 0 to −π.
double sectionPhase(double w, double a) { return w - 2.0 * std::atan2(std::sin(w), std::cos(w) - a); }

// Notch k (0, 1, 2) of x + chain(x): six sections turn the tone by −(2k + 1)π.
double notchHz(double a, int k) {
  const double target = -M_PI * (2 * k + 1) / 6.0;
  double lo = 1e-9, hi = M_PI;
  for (int i = 0; i < 100; ++i) {
    const double mid = (lo + hi) / 2.0;
    (sectionPhase(mid, a) > target ? lo : hi) = mid;
  }
  return lo * kRate / (2.0 * M_PI);
}

// |1 + chain| at f for coefficient a: 2|cos 3θ|.
double combGain(double f, double a) { return 2.0 * std::fabs(std::cos(3.0 * sectionPhase(2.0 * M_PI * f / kRate, a))); }

Rig plainPhaser(int min, int max, int speed) {
  Rig rig("phaser");
  rig.set("Min", min);
  rig.set("Max", max);
  rig.set("Speed", speed);
  rig.set("Feedback", 0);
  rig.set("Depth", 255);
  rig.set("Mix", 255);
  return rig;
}

TEST(Phaser, FixedCoefficientNotchesWhereTheChainTurnsByPi) {
  for (int v : {30, 128, 220}) {
    const double a = coefficient(v);
    for (int k : {0, 1}) {
      const double f = notchHz(a, k);
      Rig rig = plainPhaser(v, v, 255);  // equal bounds: the sweep does not move
      Stereo out = rig.run(signals::sine(22050, f, kRate, 10000.0f));
      EXPECT_LT(analysis::magnitudeAt(out.left, f, kRate, 11025) / 10000.0, 0.01) << "value " << v << " notch " << k;
    }
    // Halfway between the first two notches the chain adds in phase.
    const double f = (notchHz(a, 0) + notchHz(a, 1)) / 2.0;
    Rig rig = plainPhaser(v, v, 255);
    Stereo out = rig.run(signals::sine(22050, f, kRate, 10000.0f));
    EXPECT_NEAR(analysis::magnitudeAt(out.left, f, kRate, 11025) / 10000.0, combGain(f, a), 0.02) << "value " << v;
  }
}

TEST(Phaser, FeedbackRaisesTheDcGain) {
  // The chain passes DC unchanged: u = x + fb·u, output x + u.
  for (int fb : {0, 100, 200}) {
    Rig rig = plainPhaser(128, 128, 30);
    rig.set("Feedback", fb);
    Stereo out = rig.run(signals::dc(20000, 1000.0f));
    const double expected = 1.0 + 1.0 / (1.0 - fb / 255.0);
    EXPECT_NEAR(out.left.back() / 1000.0, expected, 1e-3 * expected) << fb;
  }
}

// Lowest window level (output rms ÷ input rms) of a tone at f over the sweep.
double quietestWindow(int min, int max, double f, size_t n) {
  Rig rig = plainPhaser(min, max, 128);  // about 0.185 Hz: one sweep in 238,000 samples
  Stereo in = signals::sine(n, f, kRate, 10000.0f);
  Stereo out = rig.run(in);
  double lowest = 1e9;
  const size_t window = 1024;
  for (size_t at = 4096; at + window <= n; at += window / 2)
    lowest = std::min(lowest, analysis::rms(out.left, at, at + window) / analysis::rms(in.left, at, at + window));
  return lowest;
}

TEST(Phaser, NotchesSweepBetweenTheMinimumAndMaximum) {
  const int min = 60, max = 200;
  const double a_min = coefficient(min), a_max = coefficient(max);
  const size_t n = 250000;  // a little over one sweep
  // The first notch moves from about 884 Hz (at "Min") to 2908 Hz (at "Max"),
  // the second from 3244 Hz to 9336 Hz.
  ASSERT_LT(notchHz(a_max, 0), notchHz(a_min, 1));
  // A tone inside the first notch's range is wiped out once per pass.
  const double inside = (notchHz(a_min, 0) + notchHz(a_max, 0)) / 2.0;
  EXPECT_LT(quietestWindow(min, max, inside, n), 0.05);
  // Tones below the range and in the gap above it never meet a notch: their
  // quietest moment is at an end of the sweep.
  for (double outside : {notchHz(a_min, 0) / 2.0, (notchHz(a_max, 0) + notchHz(a_min, 1)) / 2.0}) {
    const double expected = std::min(combGain(outside, a_min), combGain(outside, a_max));
    ASSERT_GT(expected, 0.1) << outside;  // well clear of a notch's ~0
    EXPECT_NEAR(quietestWindow(min, max, outside, n), expected, 0.1 * expected) << outside;
  }
}

TEST(Phaser, ChannelsSweepInStepAndChangesRestartTheSweep) {
  Stereo in = signals::sine(30000, 1500.0, kRate, 10000.0f);
  Rig fresh = plainPhaser(60, 200, 200);
  const Stereo a = fresh.run(in);
  EXPECT_EQ(a.left, a.right);

  // Run elsewhere in the sweep, let the chain fall silent, change a value:
  // the sweep starts again from phase 0, as on a fresh machine.
  Rig later = plainPhaser(60, 200, 200);
  later.run(signals::sine(77777, 700.0, kRate, 10000.0f));
  later.run(signals::silence(5000));
  Rig same = plainPhaser(60, 200, 200);
  same.run(signals::sine(77777, 700.0, kRate, 10000.0f));
  same.run(signals::silence(5000));
  later.set("Mix", 255);
  const Stereo b = later.run(in);
  const Stereo c = same.run(in);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(b.left[i], a.left[i], 0.01) << i;
  // Without the change the sweep goes on from where it was.
  double apart = 0.0;
  for (size_t i = 0; i < in.size(); ++i) apart = std::max(apart, std::fabs(static_cast<double>(c.left[i] - a.left[i])));
  EXPECT_GT(apart, 1000.0);
}

TEST(Phaser, MixZeroReturnsTheInput) {
  Rig rig("phaser");
  rig.set("Mix", 0);
  Stereo in = signals::noise(10000, 32767.0f);
  Stereo out = rig.run(in);
  EXPECT_EQ(out.left, in.left);
  EXPECT_EQ(out.right, in.right);
}

TEST(Phaser, TopFeedbackSettles) {
  // A feedback of 1 around a chain of gain 1 would add up DC for ever.
  for (int bound : {0, 255}) {
    Rig rig = plainPhaser(bound, bound, 0);
    rig.set("Feedback", 255);
    Stereo out = rig.run(signals::dc(44100 * 4, 1000.0f));
    ASSERT_TRUE(analysis::allFinite(out.left));
    EXPECT_NEAR(out.left.back(), out.left[44100 * 2], 1e-3 * std::fabs(out.left.back())) << bound;
  }
}

// The slowest tails: top feedback, and a sweep near the top of the range where
// a section's coefficient falls to 3e-8 and a signal shrinks by that much per
// section.
TailCase tail(int min, int max, int feedback, int speed) {
  return {"phaser",
          {{"Min", min}, {"Max", max}, {"Feedback", feedback}, {"Speed", speed}, {"Mix", 255}, {"Depth", 255}}};
}
const TailCase kTails[] = {tail(0, 255, 255, 255), tail(254, 255, 255, 0), tail(255, 255, 0, 30),
                           tail(60, 200, 255, 30)};
INSTANTIATE_TEST_SUITE_P(Phaser, TailEndsInExactZeros, ::testing::ValuesIn(kTails));

}  // namespace
