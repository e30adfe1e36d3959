// The reverb judged by what it must sound like: the dry signal at unity, the
// comb reflections at their delays and gains, a tail that decays at the rate
// the gains set, "Amount" 0 feeding nothing new and "Damp" 0 freezing the combs.
#include "host/testkit.h"
#include "host/testkit_tails.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

using namespace velk::testkit;

namespace {

constexpr int kRate = 44100;

// The wet part: what the machine adds to its input.
std::vector<float> wet(const Stereo& out, const Stereo& in, bool right = false) {
  const auto& o = right ? out.right : out.left;
  const auto& i = right ? in.right : in.left;
  std::vector<float> w(o.size());
  for (size_t k = 0; k < o.size(); ++k) w[k] = o[k] - i[k];
  return w;
}

Stereo render(int amount, int damp, const Stereo& in) {
  Rig rig("reverb");
  rig.set("Amount", amount);
  rig.set("Damp", damp);
  return rig.run(in);
}

TEST(Reverb, DescriptionAndBaseBehaviour) {
  Rig rig("reverb");
  const auto* info = rig.machine().info();
  EXPECT_STREQ(info->name, "reverb");
  EXPECT_STREQ(info->short_name, "reverb");
  EXPECT_STREQ(info->command_label, "About");
  EXPECT_EQ(info->machine_type, 0);
  ASSERT_EQ(info->parameter_count, 2);
  EXPECT_EQ(info->columns, 3);
  EXPECT_EQ(rig.machine().module().deleteFunction(), nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_STREQ(info->parameters[i]->name, i == 0 ? "Amount" : "Damp");
    EXPECT_STREQ(info->parameters[i]->description, info->parameters[i]->name);
    EXPECT_EQ(info->parameters[i]->min_value, 0);
    EXPECT_EQ(info->parameters[i]->max_value, 255);
    EXPECT_EQ(info->parameters[i]->default_value, 127);
  }
  bool answered = true;
  rig.machine().describe(0, 100, &answered);
  EXPECT_FALSE(answered);
  rig.machine().machine()->OnCommand();
  EXPECT_TRUE(rig.hostContext().messages.empty());
  rig.set("Amount", 200);
  EXPECT_EQ(rig.machine().value(0), 200);
}

// The wet part is linear in the input gain amount * 0.025, so whatever the
// amount, output - input must be amount/255 times the wet part at 255. A dry
// path at any gain other than exactly 1 breaks this.
TEST(Reverb, DryPathAtUnityForEveryAmount) {
  Stereo in = signals::noise(kRate / 2, 20000.0f, 3);
  in.append(signals::silence(kRate / 2));
  const std::vector<float> full = wet(render(255, 100, in), in);
  const double scale = analysis::peak(full);
  ASSERT_GT(scale, 100.0);
  for (int amount : {0, 1, 64, 127, 254}) {
    SCOPED_TRACE(amount);
    const std::vector<float> w = wet(render(amount, 100, in), in);
    double worst = 0.0;
    for (size_t k = 0; k < w.size(); ++k) worst = std::max(worst, std::fabs(w[k] - amount / 255.0 * full[k]));
    EXPECT_LT(worst, 1e-4 * scale);
  }
  // Amount 0 passes the input through bit for bit.
  Stereo through = render(0, 127, in);
  EXPECT_EQ(through.left, in.left);
  EXPECT_EQ(through.right, in.right);
}

// With "Damp" 0 a fresh machine's combs hold zero forever, so comparing with
// "Damp" 255 (no damping: each comb is a plain feedback delay) isolates the
// comb reflections. Each arrives exactly at its comb's delay with gain times
// the comb input x, passed unchanged through the two all-passes.
TEST(Reverb, FirstReflectionsArriveAtTheCombDelays) {
  const float amplitude = 10000.0f;
  const double x = amplitude * 0.025;  // Amount 255
  Stereo in = signals::impulse(4096, amplitude);
  Stereo open = render(255, 255, in), frozen = render(255, 0, in);
  struct Side {
    bool right;
    int delays[4];
  };
  const double gains[4] = {0.966385, 0.958186, 0.953784, 0.950933};
  for (const Side& side : {Side{false, {1309, 1635, 1811, 1926}}, Side{true, {1327, 1631, 1833, 1901}}}) {
    SCOPED_TRACE(side.right ? "right" : "left");
    const auto& a = side.right ? open.right : open.left;
    const auto& b = side.right ? frozen.right : frozen.left;
    // Nothing from the combs before the shortest delay.
    for (int k = 0; k < side.delays[0]; ++k) ASSERT_EQ(a[k], b[k]) << "sample " << k;
    for (int c = 0; c < 4; ++c) {
      const int d = side.delays[c];
      EXPECT_NEAR(a[d] - b[d], gains[c] * x, 1e-3 * x) << "comb " << c << " at " << d;
    }
  }
  // The direct response: dry plus four times x through both all-passes at
  // once, returned inverted after the second all-pass (74 left, 77 right).
  EXPECT_NEAR(frozen.left[0], amplitude + 4 * x, 1e-3);
  EXPECT_NEAR(frozen.left[74], -4 * x, 1e-3);
  EXPECT_NEAR(frozen.right[77], -4 * x, 1e-3);
}

// Undamped, every comb loses gain^(rate / length) per second: about 10 dB per
// second for all eight combs. The tail's level must fall at that rate.
TEST(Reverb, TailDecaysAtTheRateTheGainsSet) {
  const int32_t lengths[8] = {1309, 1635, 1811, 1926, 1327, 1631, 1833, 1901};
  const double gains[4] = {0.966385, 0.958186, 0.953784, 0.950933};
  double slowest = -1e9, fastest = 1e9;  // dB per second
  for (int c = 0; c < 8; ++c) {
    double db = 20.0 * std::log10(gains[c % 4]) * kRate / lengths[c];
    slowest = std::max(slowest, db);
    fastest = std::min(fastest, db);
  }
  Stereo in = signals::noise(kRate / 10, 20000.0f, 9);
  in.append(signals::silence(5 * kRate));
  Stereo out = render(255, 255, in);
  for (bool right : {false, true}) {
    const std::vector<float> w = wet(out, in, right);
    const double early = analysis::rms(w, kRate, 2 * kRate);
    const double late = analysis::rms(w, 4 * kRate, 5 * kRate);
    const double rate = 20.0 * std::log10(late / early) / 3.0;
    EXPECT_GT(rate, fastest - 0.3) << (right ? "right" : "left");
    EXPECT_LT(rate, slowest + 0.3) << (right ? "right" : "left");
  }
  // Damping (a low-pass in each comb loop) takes the highs out of the tail
  // faster and leaves the lows decaying at the same rate.
  Stereo damped = render(255, 60, in);
  const std::vector<float> open = wet(out, in), w = wet(damped, in);
  const double rate =
      20.0 * std::log10(analysis::rms(w, 4 * kRate, 5 * kRate) / analysis::rms(w, kRate, 2 * kRate)) / 3.0;
  EXPECT_LT(rate, slowest + 0.3);
  const double highs_open = analysis::magnitudeAt(open, 8000.0, kRate, 2 * kRate, 3 * kRate);
  const double highs_damped = analysis::magnitudeAt(w, 8000.0, kRate, 2 * kRate, 3 * kRate);
  EXPECT_LT(highs_damped, highs_open / 100.0);
}

// After "Amount" 0 the input no longer reaches the lines: the wet part is the
// old tail alone, the same whatever is played now, and it still dies away.
TEST(Reverb, AmountZeroFeedsNothingNew) {
  Rig a("reverb"), b("reverb");
  Stereo build = signals::noise(kRate / 2, 20000.0f, 5);
  a.run(build);
  b.run(build);
  a.set("Amount", 0);
  b.set("Amount", 0);
  Stereo loud = signals::sine(2 * kRate, 1000.0, kRate, 30000.0f);
  Stereo quiet = signals::silence(2 * kRate);
  Stereo out_a = a.run(loud), out_b = b.run(quiet);
  const std::vector<float> wa = wet(out_a, loud), wb = wet(out_b, quiet);
  // Equal up to the rounding of (input + tail) - input at the sine's level.
  for (size_t k = 0; k < wa.size(); ++k) ASSERT_NEAR(wa[k], wb[k], 0.01) << k;
  // The tail is there and falls by about 10 dB per second.
  EXPECT_GT(analysis::rms(wb, 0, kRate / 4), 1.0);
  EXPECT_LT(analysis::rms(wb, 3 * kRate / 2, 2 * kRate), analysis::rms(wb, 0, kRate / 2) / 3.0);
}

// "Damp" 0 freezes every comb's damping state: each comb then writes that
// constant back into its line, so once the lines have turned over the combs
// put out a steady value, and new input passes once through without entering
// the feedback.
TEST(Reverb, DampZeroFreezesTheCombStates) {
  Rig a("reverb"), b("reverb");
  Stereo build = signals::noise(kRate / 2, 20000.0f, 11);
  a.run(build);
  b.run(build);
  a.set("Damp", 0);
  b.set("Damp", 0);
  Stereo hit = signals::impulse(kRate, 10000.0f, 0), none = signals::silence(kRate);
  Stereo out_a = a.run(hit), out_b = b.run(none);
  // Steady: after the longest comb and the all-passes have settled.
  const double level = out_b.left[20000];
  EXPECT_GT(std::fabs(level), 1e-3);
  for (size_t k = 20000; k < out_b.size(); k += 97) ASSERT_NEAR(out_b.left[k], level, 1e-4 * std::fabs(level) + 1e-6);
  // What the impulse adds is exactly what it adds to a machine whose combs
  // hold nothing: no reflections at the comb delays.
  Stereo fresh = render(127, 0, hit);
  for (size_t k = 0; k < out_a.size(); ++k) {
    ASSERT_NEAR(out_a.left[k] - out_b.left[k], fresh.left[k], 1e-2) << k;
    ASSERT_NEAR(out_a.right[k] - out_b.right[k], fresh.right[k], 1e-2) << k;
  }
}

// Same output whatever the block size: the delay lines run per sample.
TEST(Reverb, BlockSizeDoesNotMatter) {
  Stereo in = signals::noise(3 * 4096 + 17, 20000.0f, 21);
  Stereo whole = render(200, 90, in);
  for (int block : {1, 3, 255, 4096}) {
    Rig rig("reverb");
    rig.set("Amount", 200);
    rig.set("Damp", 90);
    Stereo out = rig.run(in, block);
    EXPECT_EQ(out.left, whole.left) << block;
    EXPECT_EQ(out.right, whole.right) << block;
  }
}

// However slowly a setting lets the tail die, Process never leaves an underflow
// flag set, and the tail ends in exact zeros on both sides; frozen combs
// (no damping) hold whatever they had, so there only the flags count.
TailCase tail(int amount, int damp) {
  TailCase c{"reverb", {{"Amount", amount}, {"Damp", damp}}, 60, damp == 0 ? 0u : 2u};
  c.right_too = true;
  return c;
}
const TailCase kTails[] = {tail(255, 255), tail(255, 1), tail(1, 255), tail(127, 127), tail(255, 0)};
INSTANTIATE_TEST_SUITE_P(Reverb, TailEndsInExactZeros, ::testing::ValuesIn(kTails));

}  // namespace
