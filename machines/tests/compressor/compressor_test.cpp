// The compressor against its static curve, its attack and release on a step,
// the soft clipper's bound, and its descriptions.
#include <gtest/gtest.h>
#include "host/testkit.h"
#include "host/testkit_tails.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using namespace velk::testkit;

namespace {

constexpr double kScale = 32768.0;

// Output level after the gain has settled on a DC input at `level` (±1 scale).
struct CurveCase {
  int threshold, ratio, input_gain;
  double level, expected;  // ±1 scale
};

TEST(Compressor, StaticCurveFollowsTheRatioAboveTheThreshold) {
  // Above threshold t the output is t + (p − t)/(ratio value + 1), a limiter
  // holds t, below it the signal passes; input gain g multiplies by 1 + g/64.
  const CurveCase cases[] = {
      {64, 1, 0, 0.8, 0.5 + 0.3 / 2},    // 1:2
      {64, 3, 0, 0.8, 0.5 + 0.3 / 4},    // 1:4
      {64, 15, 0, 0.9, 0.5 + 0.4 / 16},  // 1:16
      {64, 16, 0, 0.9, 0.5},             // limiter
      {32, 7, 0, 0.75, 0.25 + 0.5 / 8},  // 1:8 at -12 dB
      {64, 1, 0, 0.3, 0.3},              // below the threshold
      {64, 1, 64, 0.3, 0.5 + 0.1 / 2},   // +6 dB lifts it to 0.6
      {128, 16, 0, 0.99, 0.99},          // threshold at full scale
      {0, 1, 0, 0.4, 0.2},               // threshold 0: the slope itself
      {0, 16, 0, 0.4, 0.0},              //   and silence for a limiter
  };
  for (const CurveCase& c : cases) {
    Rig rig("compressor");
    rig.set("Threshold", c.threshold);
    rig.set("Ratio", c.ratio);
    rig.set("Input gain", c.input_gain);
    rig.set("Attack", 0);
    rig.set("Release", 0);
    Stereo out = rig.run(signals::dc(20000, static_cast<float>(c.level * kScale)));
    const std::string what = "threshold " + std::to_string(c.threshold) + " ratio " + std::to_string(c.ratio) +
                             " level " + std::to_string(c.level);
    EXPECT_NEAR(out.left.back() / kScale, c.expected, 1e-4) << what;
    EXPECT_EQ(out.left.back(), out.right.back()) << what;
  }
}

TEST(Compressor, TheLouderChannelSetsTheGainOfBoth) {
  Rig rig("compressor");
  rig.set("Threshold", 64);
  rig.set("Ratio", 16);
  rig.set("Attack", 0);
  rig.set("Release", 0);
  Stereo in(20000);
  for (size_t i = 0; i < in.size(); ++i) {
    in.left[i] = static_cast<float>(0.2 * kScale);
    in.right[i] = static_cast<float>(-0.8 * kScale);
  }
  Stereo out = rig.run(in);
  EXPECT_NEAR(out.right.back() / kScale, -0.5, 1e-4);
  EXPECT_NEAR(out.left.back() / kScale, 0.2 * 0.5 / 0.8, 1e-4);
}

// Samples until the gain (output ÷ input) has covered 1 − 1/e of its way
// from `from` to `to`, counting from `start`.
size_t timeConstant(const Stereo& in, const Stereo& out, size_t start, double from, double to) {
  const double mark = from + (to - from) * (1.0 - std::exp(-1.0));
  for (size_t i = start; i < out.size(); ++i) {
    const double g = out.left[i] / in.left[i];
    if ((to < from && g <= mark) || (to > from && g >= mark)) return i - start + 1;
  }
  return SIZE_MAX;
}

TEST(Compressor, AttackAndReleaseTimesOnAStep) {
  // A limiter at -6 dB: a step from 0.25 to 1.0 pulls the gain from 1 to 0.5
  // with the attack time, the step back lets it return with the release time.
  // The gain moves 1/k of the way per sample, k = (time + 1) × 44.1, so it
  // covers 1 − 1/e of the way in about k samples.
  struct Times {
    int attack, release;
  };
  for (Times t : {Times{0, 44}, Times{10, 100}, Times{128, 5}}) {
    Rig rig("compressor");
    rig.set("Threshold", 64);
    rig.set("Ratio", 16);
    rig.set("Attack", t.attack);
    rig.set("Release", t.release);
    const size_t settle = 60000, hold = 80000;
    Stereo in = signals::dc(settle, static_cast<float>(0.25 * kScale));
    in.append(signals::dc(hold, static_cast<float>(1.0 * kScale)));
    in.append(signals::dc(hold, static_cast<float>(0.25 * kScale)));
    Stereo out = rig.run(in);
    // Single-precision steps stop short of 1 once (1 − gain)/k is below half a unit in the last place.
    ASSERT_NEAR(out.left[settle - 1] / in.left[settle - 1], 1.0, 1e-3);
    const double k_attack = (t.attack + 1) * 44.1, k_release = (t.release + 1) * 44.1;
    const double attack = static_cast<double>(timeConstant(in, out, settle, 1.0, 0.5));
    const double release = static_cast<double>(timeConstant(in, out, settle + hold, 0.5, 1.0));
    EXPECT_NEAR(attack, k_attack, 0.01 * k_attack + 1.0) << "attack " << t.attack;
    EXPECT_NEAR(release, k_release, 0.01 * k_release + 1.0) << "release " << t.release;
    // Attack and release times in milliseconds, at 44.1 samples per ms.
    EXPECT_NEAR(attack / 44.1, t.attack + 1, 0.02 * (t.attack + 1) + 0.05);
  }
}

TEST(Compressor, FreshMachineRisesFromSilenceAtTheReleaseSpeed) {
  Rig rig("compressor");
  rig.set("Ratio", 1);
  rig.set("Release", 9);                             // k = 441
  const float x = static_cast<float>(0.1 * kScale);  // below the threshold: target 1
  Stereo out = rig.run(signals::dc(2000, x));
  for (size_t n : {0, 10, 440, 1999}) {
    const double expected = x * (1.0 - std::pow(1.0 - 1.0 / 441.0, static_cast<double>(n + 1)));
    EXPECT_NEAR(out.left[n], expected, 1e-3 * x) << n;
  }
}

TEST(Compressor, SoftClipperBoundsTheOutput) {
  // Ratio 0 leaves the gain alone: the output is 32768 · tanh(input · 3 / 32768).
  Rig rig("compressor");
  rig.set("Ratio", 0);
  rig.set("Input gain", 128);
  rig.set("Soft clip", 1);
  Stereo in = signals::noise(20000, 32767.0f);
  Stereo out = rig.run(in);
  for (size_t i = 0; i < in.size(); ++i) {
    ASSERT_LE(std::fabs(out.left[i]), kScale);
    const double expected = kScale * std::tanh(in.left[i] * 3.0 / kScale);
    ASSERT_NEAR(out.left[i], expected, 1e-6 * kScale) << i;
  }
  EXPECT_GT(analysis::peak(out.left), kScale * std::tanh(2.9));
}

TEST(Compressor, BypassReturnsTheInputUnchanged) {
  Rig rig("compressor");
  rig.set("Ratio", 0);
  Stereo in = signals::noise(10000, 32767.0f);
  Stereo out = rig.run(in);
  EXPECT_EQ(out.left, in.left);
  EXPECT_EQ(out.right, in.right);
}

TEST(Compressor, DescribesItsValues) {
  struct Text {
    int index, value;
    const char* text;
  };
  const Text texts[] = {
      {0, 0, "+0.0 dB"},  {0, 64, "+6.0 dB"},     {0, 128, "+9.5 dB"}, {1, 0, "-inf. dB"}, {1, 64, "-6.0 dB"},
      {1, 128, "0.0 dB"}, {2, 0, "1:1 (Bypass)"}, {2, 1, "1:2"},       {2, 15, "1:16"},    {2, 16, "Limiter"},
      {3, 6, "6 ms."},    {4, 128, "128 ms."},    {5, 0, "Off"},       {5, 1, "On"},
  };
  Rig rig("compressor");
  for (const Text& t : texts) {
    bool answered = false;
    EXPECT_EQ(rig.machine().describe(t.index, t.value, &answered), t.text) << t.index << " " << t.value;
    EXPECT_TRUE(answered);
  }
  bool answered = true;
  rig.machine().describe(6, 0, &answered);
  EXPECT_FALSE(answered);
}

TEST(Compressor, AboutNamesTheAuthor) {
  Rig rig("compressor");
  rig.machine().machine()->OnCommand();
  ASSERT_EQ(rig.hostContext().messages.size(), 1u);
  const auto& m = rig.hostContext().messages[0];
  EXPECT_EQ(m.caption, "compressor");
  EXPECT_NE(m.text.find(rig.machine().info()->author), std::string::npos);
  EXPECT_EQ(m.style, 0u);
}

// At a threshold of -inf dB the limiter's target gain is 0, so the gain decays
// geometrically for as long as the input lasts; it must reach exactly 0, with
// no Process call leaving an underflow flag set on the way: the last second
// of the loud input comes out as exact silence. Inputs at the bottom of the
// float range, normal or subnormal, must not flag either.
TailCase closing(int attack, int input_gain, int soft_clip) {
  TailCase c{
      "compressor",
      {{"Threshold", 0}, {"Ratio", 16}, {"Attack", attack}, {"Input gain", input_gain}, {"Soft clip", soft_clip}}};
  c.input = [](size_t rate) {
    Stereo in = signals::silence(rate);  // target 1: the gain opens
    in.append(signals::dc(8 * rate, 30000.0f));
    in.append(signals::tinyValues(rate));
    return in;
  };
  c.zero_gap_seconds = 1;
  return c;
}
const TailCase kClosing[] = {closing(0, 0, 0), closing(128, 0, 0), closing(6, 128, 1), closing(128, 128, 1)};
INSTANTIATE_TEST_SUITE_P(Compressor, TailEndsInExactZeros, ::testing::ValuesIn(kClosing));

}  // namespace
