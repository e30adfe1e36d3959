// The modulated delay: an impulse returns after the set time, echoes decay by
// the feedback, and the right channel's sweep runs ahead by the stereo phase.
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

// A plain delay of (1 + Lo·10/255) ms at 44.1 samples per ms when "Hi" is 0.
int plainDelay(int lo) { return static_cast<int>((1.0 + lo * 10.0 / 255.0) * 44.1); }

Rig delay(int lo, int hi, int feedback) {
  Rig rig("modulated_delay");
  rig.set("Lo", lo);
  rig.set("Hi", hi);
  rig.set("Feedback", feedback);
  rig.set("Mix", 255);
  return rig;
}

TEST(ModulatedDelay, ImpulseReturnsAfterTheSetDelay) {
  for (int lo : {0, 50, 128, 255}) {
    Rig rig = delay(lo, 0, 0);
    Stereo out = rig.run(signals::impulse(2000, 30000.0f, 10));
    const size_t at = 10 + static_cast<size_t>(plainDelay(lo));
    EXPECT_EQ(out.left[at], 30000.0f) << "Lo " << lo;
    EXPECT_EQ(out.right[at], 30000.0f) << "Lo " << lo;
    EXPECT_EQ(analysis::peak(out.left, 0, at), 0.0) << "Lo " << lo;
    EXPECT_EQ(analysis::peak(out.left, at + 1), 0.0) << "Lo " << lo;
  }
}

TEST(ModulatedDelay, EchoesDecayByTheFeedback) {
  for (int fb : {64, 128, 230}) {
    const int lo = 100;
    const size_t d = static_cast<size_t>(plainDelay(lo));
    Rig rig = delay(lo, 0, fb);
    Stereo out = rig.run(signals::impulse(d * 8, 30000.0f));
    const double g = fb / 255.0;
    for (size_t k = 1; k < 7; ++k) {
      EXPECT_NEAR(out.left[k * d], 30000.0 * std::pow(g, static_cast<double>(k - 1)), 0.05) << fb << " echo " << k;
      EXPECT_EQ(out.left[k * d + d / 2], 0.0f);
    }
  }
}

// The delay each channel applied, read back from a ramp input: a tap d
// samples behind reads ramp(n − d), so d = n − output.
struct Delays {
  std::vector<double> left, right;
};
Delays sweptDelays(int stereo_phase, size_t n) {
  Rig rig = delay(0, 255, 0);
  rig.set("Speed", 255);  // about 10 Hz: 4399 samples a cycle
  rig.set("Stereo Phase", stereo_phase);
  Stereo ramp(n);
  for (size_t i = 0; i < n; ++i) ramp.left[i] = ramp.right[i] = static_cast<float>(i);
  Stereo out = rig.run(ramp);
  Delays d;
  for (size_t i = 0; i < n; ++i) {
    d.left.push_back(static_cast<double>(i) - out.left[i]);
    d.right.push_back(static_cast<double>(i) - out.right[i]);
  }
  return d;
}

// Below one sample of delay the taps straddle the write position and read the
// oldest entry of the line, so the ramp shows the whole line length there;
// those samples say nothing about the sweep.
bool sweeping(double d, double depth) { return d <= depth + 1.0; }

// Sample positions where d rises through `level`, linearly interpolated.
// Jumps of the straddling taps are skipped; the sweep itself moves d by about
// one sample per sample, plus a step of about 3 where the table's cycle
// (6.28, not 2π) closes.
std::vector<double> risingThrough(const std::vector<double>& d, double level, size_t from) {
  std::vector<double> at;
  for (size_t i = from + 1; i < d.size(); ++i)
    if (d[i - 1] < level && d[i] >= level && d[i] - d[i - 1] < 10.0)
      at.push_back(static_cast<double>(i - 1) + (level - d[i - 1]) / (d[i] - d[i - 1]));
  return at;
}

TEST(ModulatedDelay, SweepStaysWithinTheSetDepth) {
  const Delays d = sweptDelays(0, 20000);
  const double depth = 30.0 * 44.1;  // "Hi" 255: 30 ms
  double lo = 1e9, hi = -1e9;
  size_t outside = 0;
  for (size_t i = 3000; i < d.left.size(); ++i) {
    if (!sweeping(d.left[i], depth)) {
      ++outside;
      continue;
    }
    lo = std::min(lo, d.left[i]);
    hi = std::max(hi, d.left[i]);
  }
  EXPECT_LT(lo, 2.0);
  EXPECT_NEAR(hi, depth, 1.0);
  EXPECT_LT(outside, d.left.size() / 20);  // only around the bottom of each sweep
  const double hz = std::pow(255.0, 6.0) * 3.6371307e-15 * 10.0 + 0.02577319;
  const std::vector<double> up = risingThrough(d.left, depth / 2.0, 3000);
  ASSERT_GE(up.size(), 3u);
  EXPECT_NEAR((up.back() - up.front()) / static_cast<double>(up.size() - 1), kRate / hz, 2.0);
}

TEST(ModulatedDelay, RightChannelRunsAheadByTheStereoPhase) {
  const size_t n = 20000;
  const double depth = 30.0 * 44.1;
  const double hz = std::pow(255.0, 6.0) * 3.6371307e-15 * 10.0 + 0.02577319;
  const double period = kRate / hz;
  for (int phase : {0, 64, 128, 200}) {
    const Delays d = sweptDelays(phase, n);
    if (phase == 0) {
      EXPECT_EQ(d.left, d.right);
      continue;
    }
    const std::vector<double> left = risingThrough(d.left, depth / 2.0, 3000);
    const std::vector<double> right = risingThrough(d.right, depth / 2.0, 3000);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    // The right crossing that precedes the left one, by a fraction phase/255 of a cycle.
    const double expected = phase / 255.0 * period;
    double lead = std::fmod(left[1] - right[0] + 10.0 * period, period);
    EXPECT_NEAR(lead, expected, 3.0) << "phase " << phase;
  }
}

TEST(ModulatedDelay, MixZeroReturnsTheInputWhileTheLinesFill) {
  Rig rig("modulated_delay");
  rig.set("Mix", 0);
  Stereo in = signals::noise(5000, 32767.0f);
  Stereo out = rig.run(in);
  EXPECT_EQ(out.left, in.left);
  EXPECT_EQ(out.right, in.right);
  // The lines filled meanwhile: turning the mix up plays them.
  rig.set("Mix", 255);
  Stereo tail = rig.run(signals::silence(2000));
  EXPECT_GT(analysis::peak(tail.left), 1000.0);
}

TEST(ModulatedDelay, TopFeedbackDecays) {
  // A feedback of 1 would repeat for ever; the top of the range still dies away.
  Rig rig = delay(0, 0, 255);
  Stereo out = rig.run(signals::impulse(44100 * 10, 30000.0f));
  EXPECT_LT(analysis::peak(out.left, 44100 * 9), 0.01 * 30000.0);
  EXPECT_GT(analysis::peak(out.left, 44100, 44100 * 2), 0.0);
}

// Echoes that circulate longest: top feedback in the shortest line, and the
// longest, most swept line.
TailCase echo(int lo, int hi, int feedback, int speed) {
  return {"modulated_delay", {{"Lo", lo}, {"Hi", hi}, {"Feedback", feedback}, {"Speed", speed}, {"Mix", 255}}};
}
const TailCase kTails[] = {echo(0, 0, 255, 64), echo(255, 255, 200, 255), echo(50, 230, 100, 64)};
INSTANTIATE_TEST_SUITE_P(ModulatedDelay, TailEndsInExactZeros, ::testing::ValuesIn(kTails));

}  // namespace
