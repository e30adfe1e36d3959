// The surround's left channel is 2 * lowpass(left) - left with a
// critically damped low-pass (Q = 1/2); the right channel passes unchanged.
#include <gtest/gtest.h>
#include "host/testkit.h"

#include <cmath>
#include <complex>
#include <numbers>

using namespace velk::testkit;
using cd = std::complex<double>;

namespace {

constexpr double kPi = std::numbers::pi;

// Complex gain of `out` relative to `in` at frequency f over [begin, end):
// the ratio of Hann-windowed DFT bins, exact for a steady sinusoid.
cd gainAt(const std::vector<float>& in, const std::vector<float>& out, double f, double rate, size_t begin,
          size_t end) {
  cd a = 0.0, b = 0.0;
  const double n = static_cast<double>(end - begin);
  for (size_t i = begin; i < end; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i - begin) / n);
    const cd e = std::polar(w, -2.0 * kPi * f * static_cast<double>(i) / rate);
    a += static_cast<double>(out[i]) * e;
    b += static_cast<double>(in[i]) * e;
  }
  return a / b;
}

// The analog prototype 1 / (s + 1)^2 through the bilinear transform with the
// cutoff prewarped: at frequency f the low-pass is 1 / (1 + j t)^2 with
// t = tan(pi f / rate) / tan(pi cutoff / rate), and the left output is twice
// that minus the input.
cd expectedLeftGain(double f, double cutoff, double rate) {
  const double t = std::tan(kPi * f / rate) / std::tan(kPi * cutoff / rate);
  const cd one_jt(1.0, t);
  return 2.0 / (one_jt * one_jt) - 1.0;
}

struct ResponseCase {
  int cutoff;
  double frequency;
};

class SurroundResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(SurroundResponse, LeftIsTwiceTheLowPassMinusTheInput) {
  const auto [cutoff, f] = GetParam();
  const int rate = 44100;
  Rig rig("surround", rate);
  rig.set("Cutoff Frequency", cutoff);
  const Stereo in = signals::sine(rate, f, rate, 12000.0f);
  const Stereo out = rig.run(in);
  const cd got = gainAt(in.left, out.left, f, rate, rate / 2, rate);
  const cd want = expectedLeftGain(f, cutoff, rate);
  EXPECT_NEAR(got.real(), want.real(), 2e-3) << "at " << f << " Hz";
  EXPECT_NEAR(got.imag(), want.imag(), 2e-3) << "at " << f << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Frequencies, SurroundResponse,
                         ::testing::Values(ResponseCase{400, 50.0}, ResponseCase{400, 400.0}, ResponseCase{400, 1000.0},
                                           ResponseCase{400, 8000.0}, ResponseCase{1000, 300.0},
                                           ResponseCase{1000, 1000.0}, ResponseCase{1000, 3000.0},
                                           ResponseCase{40, 200.0}));

TEST(Surround, RightChannelPassesBitExact) {
  for (int mode : {0, 1})
    for (int cutoff : {0, 1, 400, 1000}) {
      Rig rig("surround");
      rig.set("Work Mode", mode);
      rig.set("Cutoff Frequency", cutoff);
      const Stereo in = signals::noise(20000, 32767.0f, 3);
      const Stereo out = rig.run(in, 127);
      EXPECT_EQ(out.right, in.right) << "mode " << mode << ", cutoff " << cutoff;
    }
}

TEST(Surround, UnityAtDcAndInvertedAtNyquist) {
  Rig rig("surround");
  // DC: the low band is everything, the left output equals the input.
  Stereo out = rig.run(signals::dc(44100, 10000.0f));
  for (size_t i = 30000; i < out.size(); ++i) ASSERT_NEAR(out.left[i], 10000.0f, 1e-2) << i;

  // Nyquist: the low-pass passes nothing there, the left output is -input.
  Rig rig2("surround");
  Stereo alternating(44100);
  for (size_t i = 0; i < alternating.size(); ++i) alternating.left[i] = (i & 1) ? -10000.0f : 10000.0f;
  out = rig2.run(alternating);
  for (size_t i = 30000; i < out.size(); ++i) ASSERT_NEAR(out.left[i], -alternating.left[i], 1e-2) << i;
}

TEST(Surround, CutoffZeroAlmostInvertsTheLeftChannel) {
  Rig rig("surround");
  rig.set("Cutoff Frequency", 0);
  const Stereo in = signals::noise(44100, 32767.0f, 5);
  const Stereo out = rig.run(in);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out.left[i], -in.left[i], 1e-3) << i;
}

TEST(Surround, WorkModeOneLeavesBothChannelsUntouched) {
  Rig rig("surround");
  rig.set("Work Mode", 1);
  const Stereo in = signals::noise(10000, 32767.0f, 7);
  const Stereo out = rig.run(in, 100);
  EXPECT_EQ(out.left, in.left);
  EXPECT_EQ(out.right, in.right);
  // Switching back on filters again.
  rig.set("Work Mode", 0);
  const Stereo again = rig.run(in, 100);
  EXPECT_NE(again.left, in.left);
}

TEST(Surround, SampleRateChangeIsPickedUpAtTheNextTick) {
  Rig rig("surround", 44100);
  rig.set("Cutoff Frequency", 1000);
  rig.run(signals::noise(1000, 1000.0f, 9));
  rig.hostContext().sample_rate = 22050;
  const double f = 1000.0;
  const Stereo in = signals::sine(22050, f, 22050, 12000.0f);
  const Stereo out = rig.run(in);  // ticks at every line, the first within 5292 samples
  const cd got = gainAt(in.left, out.left, f, 22050, 11025, 22050);
  const cd at_new = expectedLeftGain(f, 1000, 22050);
  // Coefficients left at the old rate would see the tone at twice its frequency.
  const cd at_old = expectedLeftGain(2.0 * f, 1000, 44100);
  ASSERT_GT(std::abs(at_new - at_old), 0.05);  // the two rates are told apart
  EXPECT_NEAR(std::abs(got - at_new), 0.0, 2e-3);
}

TEST(Surround, SilenceStaysExactSilence) {
  Rig rig("surround");
  Stereo out = rig.run(signals::silence(44100));
  EXPECT_EQ(analysis::peak(out.left), 0.0);
  // After sound the tail dies to exact zeros, without subnormals on the way.
  out = rig.run(signals::noise(4410, 32767.0f, 11));
  out = rig.run(signals::silence(44100 * 2));
  EXPECT_EQ(analysis::countSubnormal(out.left), 0u);
  EXPECT_EQ(analysis::peak(out.left, 44100), 0.0);
}

TEST(Surround, DescribesCutoffAndWorkMode) {
  Rig rig("surround");
  EXPECT_EQ(rig.machine().describe(0, 400), "400 Hz");
  EXPECT_EQ(rig.machine().describe(0, 0), "0 Hz");
  EXPECT_EQ(rig.machine().describe(1, 0), "On");
  EXPECT_EQ(rig.machine().describe(1, 1), "Off");
  bool answered = true;
  rig.machine().describe(2, 0, &answered);
  EXPECT_FALSE(answered);
}

TEST(Surround, AboutNamesTheVersion) {
  Rig rig("surround");
  rig.machine().machine()->OnCommand();
  ASSERT_EQ(rig.hostContext().messages.size(), 1u);
  const auto& m = rig.hostContext().messages[0];
  EXPECT_EQ(m.caption, "-=Vedrin=- [Surround]");
  EXPECT_NE(m.text.find("1.2"), std::string::npos);
  EXPECT_EQ(m.style, 0u);
}

TEST(Surround, Description) {
  const auto* info = loadMachine("surround")->info();
  EXPECT_STREQ(info->name, "surroundv1.2");
  EXPECT_STREQ(info->short_name, "Surround");
  EXPECT_STREQ(info->command_label, "About");
  EXPECT_EQ(info->parameter_count, 2);
  EXPECT_EQ(info->columns, 2);
  EXPECT_NE(loadMachine("surround")->deleteFunction(), nullptr);
}

}  // namespace
