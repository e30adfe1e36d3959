/*
 * Checks the ring modulator in two ways: through the test rig, which sets rows by position, sends
 * commands with rig.event and measures the output, and by building the machine directly to read
 * its phases, increments and glide step. The rig tests cover the declared rows and help text, the
 * text shown for values, the spectrum of a modulated sine, the glide, the frequency swing, the two
 * phase commands and a change of sample rate. Positions come from position(), and hzAt() maps them
 * back, so each expected frequency is the one the rounded position really gives. The internals
 * tests call Prepare before SetParameter, TrackEvent and Process.
 */
#include "ring_mod_effect/ring_mod_effect.h"

#include "host/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace velk::testkit;

namespace {

// The rate the expectations assume; the rate-change test sets the host to 96000 itself.
constexpr double kRate = 44100.0;
// Row indices in the declared order that the Description test checks.
enum { kAm, kGlide, kFm, kBandwidth };

// Every row runs exponentially from 0.0001 Hz to its top (Hz, or Hz per
// second for the glide); positions computed from that, independently of the
// framework's scales.
const double kTop[] = {22050.0, 330750.0, 100.0, 22050.0};
// The fraction of the log span from 0.0001 Hz to the row's top, times 65535, rounded. For example,
// 1000 Hz on the AM row gives ln(1e7)/ln(2.205e8) ≈ 0.839, which is about position 54980.
int32_t position(int row, double hz) {
  return static_cast<int32_t>(std::lround(65535.0 * std::log(hz / 1e-4) / std::log(kTop[row] / 1e-4)));
}
// Rounding means hzAt(position(hz)) differs slightly from hz, so tests that need exact frequencies
// use hzAt of the position they set.
double hzAt(int row, int32_t p) { return 1e-4 * std::pow(kTop[row] / 1e-4, p / 65535.0); }

TEST(RingMod, Description) {
  Rig rig("ring_mod_effect");
  const auto* info = rig.machine().info();
  EXPECT_EQ(info->interface_version, 11);
  EXPECT_EQ(info->machine_type, 0);
  EXPECT_STREQ(info->name, "Pellmor Quasiton AM");
  EXPECT_STREQ(info->short_name, "Quasiton AM");
  EXPECT_STREQ(info->command_label, "Help");
  EXPECT_EQ(info->columns, 2);
  ASSERT_EQ(info->parameter_count, 4);
  const char* names[] = {"am frequency", "am frequency glide", "fm frequency", "fm bandwidth"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(info->parameters[i]->name, names[i]);
    EXPECT_EQ(info->parameters[i]->max_value, 65535);
    // A default of position 0 puts every row at its 0.0001 Hz bottom.
    EXPECT_EQ(info->parameters[i]->default_value, 0);
  }
}

TEST(RingMod, HelpText) {
  Rig rig("ring_mod_effect");
  rig.machine().machine()->OnCommand();
  ASSERT_EQ(rig.hostContext().messages.size(), 1u);
  EXPECT_EQ(rig.hostContext().messages[0].text,
            "ring modulator with frequency modulation of the amplitude modulation\n"
            "compatible with original velk 1 belvane's quasiton\n"
            "but i removed the volume attenuation that followed the am frequency decrease\n"
            "use a high pass frequency filter to achieve the same effect\n"
            "beware: this is a silly machine !\n"
            "\n"
            "commands:\n"
            "0x01 0x00-0xff: am phase\n"
            "0x02 0x00-0xff: fm phase\n");
  // The caption joins the short name and the command label with " - ".
  EXPECT_EQ(rig.hostContext().messages[0].caption, "Quasiton AM - Help");
}

TEST(RingMod, DescribedValues) {
  struct Case {
    int row;
    int32_t position;
    const char* text;
  };
  const Case cases[] = {{kAm, 0, "0.0001 hertz"},           {kAm, 65535, "22050 hertz"},
                        {kGlide, 0, "0.0001 hertz/second"}, {kGlide, 65535, "330750 hertz/second"},
                        {kFm, 65535, "100 hertz"},          {kBandwidth, 0, "0.0001 hertz"}};
  Rig rig("ring_mod_effect");
  for (const Case& c : cases) {
    // Each row is set before it is described, and the same position is passed to describe.
    rig.set(c.row, c.position);
    EXPECT_EQ(rig.machine().describe(c.row, c.position), c.text) << c.row << " at " << c.position;
  }
}

// A sine times the carrier: the sum and difference frequencies at half the
// amplitude each, neither the input nor the carrier itself.
TEST(RingMod, SineInputGivesSumAndDifference) {
  struct Case {
    double input, carrier;
  };
  // One carrier below the input and one above it, so the difference frequency is taken with fabs:
  // 440 and 2000 give 1560.
  for (Case c : {Case{1000.0, 300.0}, Case{5000.0, 1234.0}, Case{440.0, 2000.0}}) {
    Rig rig("ring_mod_effect");
    const int32_t p = position(kAm, c.carrier);
    // The top glide lets the carrier speed reach its target within the skipped first 4410 samples.
    rig.set(kGlide, 65535);
    rig.set(kAm, p);
    const double carrier = hzAt(kAm, p);
    Stereo out = rig.run(signals::sine(44100, c.input, kRate, 10000.0f));
    const size_t from = 4410;  // past the glide to the carrier speed
    for (const auto* channel : {&out.left, &out.right}) {
      // The 10000-amplitude product splits evenly into two components of 5000.
      EXPECT_NEAR(analysis::magnitudeAt(*channel, c.input + carrier, kRate, from), 5000.0, 50.0) << c.input;
      EXPECT_NEAR(analysis::magnitudeAt(*channel, std::fabs(c.input - carrier), kRate, from), 5000.0, 50.0) << c.input;
      EXPECT_LT(analysis::magnitudeAt(*channel, c.input, kRate, from), 20.0) << c.input;
      EXPECT_LT(analysis::magnitudeAt(*channel, carrier, kRate, from), 20.0) << c.input;
    }
  }
}

TEST(RingMod, FreshMachineIsAlmostSilent) {
  Rig rig("ring_mod_effect");
  Stereo out = rig.run(signals::noise(44100, 30000.0f, 8));
  // At 0.0001 Hz the carrier phase moves about 6.3e-4 rad in a second, so the output peak stays
  // near 30000 * 6.3e-4 ≈ 19, under the limit of 30.
  EXPECT_LT(analysis::peak(out.left), 30000.0 * 1e-3);
  EXPECT_EQ(out.left[0], 0.0f);  // sin(0)
}

TEST(RingMod, CarrierPhaseCommandWithStillCarrierPassesTheInput) {
  Rig rig("ring_mod_effect");
  // Phase pi/2 makes the carrier 1. Over 4096 samples it then moves only about 6e-5 rad, so sin
  // stays at 1 to float precision and the output equals the input exactly.
  rig.event(0, 255, 0, 0x01, 0x40);  // pi/2
  const Stereo in = signals::noise(4096, 30000.0f, 6);
  const Stereo out = rig.run(in);
  EXPECT_EQ(out.left, in.left);
  EXPECT_EQ(out.right, in.right);
}

// A glide larger than the target speed arrives in one sample and stays:
// the carrier is sin((n - 1) * speed) from the second sample on.
TEST(RingMod, LargeGlideArrivesInOneSampleWithoutOvershoot) {
  Rig rig("ring_mod_effect");
  const int32_t p = position(kAm, 5.0);
  rig.set(kGlide, 65535);  // 330750 Hz/s: a step of 2*pi*330750/44100^2 per sample
  rig.set(kAm, p);
  const double speed = 2 * M_PI * hzAt(kAm, p) / kRate;
  // At 5 Hz the target speed is about 7.1e-4 rad per sample, under the glide step of about
  // 1.07e-3, so a single step reaches it.
  ASSERT_LT(speed, 2 * M_PI * 330750 / (kRate * kRate));
  Stereo out = rig.run(signals::dc(44100, 10000.0f));
  EXPECT_EQ(out.left[0], 0.0f);
  for (size_t n = 1; n < out.size(); n += 97)
    ASSERT_NEAR(out.left[n], 10000.0 * std::sin((static_cast<double>(n) - 1) * speed), 0.05) << n;
}

// Zero-crossing frequency of the carrier (DC in) over windows of `window`.
std::vector<double> carrierFrequencies(const Stereo& s, size_t from, size_t window, double rate = kRate) {
  std::vector<double> f;
  // The windows do not overlap, and a partial window at the end is dropped.
  for (size_t at = from; at + window <= s.size(); at += window)
    f.push_back(analysis::zeroCrossingFrequency(s.left, rate, at, at + window));
  return f;
}

TEST(RingMod, FrequencyModulationSwingsTheCarrierByTheBandwidth) {
  Rig rig("ring_mod_effect");
  rig.set(kGlide, 65535);
  rig.set(kAm, position(kAm, 1000.0));
  rig.set(kFm, position(kFm, 2.0));
  rig.set(kBandwidth, position(kBandwidth, 200.0));
  // A 1000 Hz carrier swung by 200 Hz at 2 Hz. Windows of 441 samples (10 ms) are short enough to
  // catch the extremes near 800 and 1200.
  Stereo out = rig.run(signals::dc(2 * 44100, 10000.0f));
  const std::vector<double> f = carrierFrequencies(out, 4410, 441);
  EXPECT_NEAR(*std::max_element(f.begin(), f.end()), 1200.0, 30.0);
  EXPECT_NEAR(*std::min_element(f.begin(), f.end()), 800.0, 30.0);
}

TEST(RingMod, ModulatorPhaseCommandSetsTheSwing) {
  for (int argument : {0x40, 0xC0}) {  // pi/2: the top of the swing; 3*pi/2: the bottom
    Rig rig("ring_mod_effect");
    rig.set(kGlide, 65535);
    rig.set(kAm, position(kAm, 1000.0));
    rig.set(kBandwidth, position(kBandwidth, 150.0));  // the modulator itself nearly still
    rig.event(0, 255, 0, 0x02, argument);
    Stereo out = rig.run(signals::dc(22050, 10000.0f));
    // The carrier sits at 1000 Hz plus or minus the 150 Hz bandwidth.
    const double expected = argument == 0x40 ? 1150.0 : 850.0;
    EXPECT_NEAR(analysis::zeroCrossingFrequency(out.left, kRate, 2205), expected, 5.0) << argument;
  }
}

TEST(RingMod, CarrierKeepsItsFrequencyWhenTheRateChanges) {
  Rig rig("ring_mod_effect");
  rig.set(kGlide, 65535);
  rig.set(kAm, position(kAm, 700.0));
  rig.hostContext().sample_rate = 96000;
  Stereo out = rig.run(signals::dc(96000, 10000.0f));
  // Zero crossings are counted at the new rate from 0.1 s on, and the expected frequency is the
  // same as at 44100.
  EXPECT_NEAR(analysis::zeroCrossingFrequency(out.left, 96000.0, 9600), hzAt(kAm, position(kAm, 700.0)), 2.0);
}

TEST(RingModInternals, PhasesStayBelowTwoPi) {
  velk::host::HostContext host;
  velk::ring_mod_effect::ring_mod_effect m;
  m.host = &host;
  m.Prepare();
  // Every row at its top drives both phases as fast as they go, for 50 blocks of 1000 samples.
  m.SetParameter(kGlide, 65535);
  m.SetParameter(kAm, 65535);
  m.SetParameter(kFm, 65535);
  m.SetParameter(kBandwidth, 65535);
  std::vector<float> l(1000, 1.0f), r(1000, 1.0f);
  for (int i = 0; i < 50; ++i) {
    m.Process(l.data(), r.data(), 1000, 1);
    ASSERT_GE(m.am_phase, 0.0);
    ASSERT_LT(m.am_phase, 2 * M_PI);
    ASSERT_GE(m.fm_phase, 0.0);
    ASSERT_LT(m.fm_phase, 2 * M_PI);
  }
  EXPECT_DOUBLE_EQ(m.am_increment, m.am_target);  // the glide arrived and stays
  // The argument is a fraction of a turn: 0x80 is pi and 0x20 is pi/4, the same rule that makes
  // 0x40 pi/2.
  m.TrackEvent(0, 255, 0, 0x01, 0x80);
  m.TrackEvent(0, 255, 0, 0x02, 0x20);
  EXPECT_DOUBLE_EQ(m.am_phase, M_PI);
  EXPECT_DOUBLE_EQ(m.fm_phase, M_PI / 4);
}

// The block loop computes its sines without library calls; it must follow
// the plain per-sample recipe with library sines to well within a float.
TEST(RingModInternals, BlockLoopFollowsThePlainRecipe) {
  // A fixed seed makes the rounds repeatable. The first three rounds draw positions from 30000 and
  // the rest from 50000.
  velk::host::Random random(5);
  for (int round = 0; round < 6; ++round) {
    velk::host::HostContext host;
    velk::ring_mod_effect::ring_mod_effect m;
    m.host = &host;
    m.Prepare();
    for (int row = 0; row < 4; ++row) m.SetParameter(row, random.integer(round < 3 ? 30000 : 50000, 65535));
    m.TrackEvent(0, 255, 0, 0x01, random.integer(0, 255));
    m.TrackEvent(0, 255, 0, 0x02, random.integer(0, 255));
    // Snapshot taken after the commands and before any Process, so the recipe starts from the same
    // state.
    double am = m.am_phase, fm = m.fm_phase, speed = m.am_increment;
    Stereo in = signals::noise(20000, 30000.0f, 30 + round);
    Stereo out = in;
    // Processes the copy in place, in four blocks of 2500 samples.
    for (size_t at = 0; at < in.size(); at += 2500) m.Process(&out.left[at], &out.right[at], 2500, 1);
    double worst = 0.0;
    for (size_t i = 0; i < in.size(); ++i) {
      const double carrier = std::sin(am);
      worst = std::max(worst, std::fabs(out.left[i] - in.left[i] * carrier));
      worst = std::max(worst, std::fabs(out.right[i] - in.right[i] * carrier));
      // Recipe per sample: the output uses the current AM phase, the AM phase then advances by the
      // FM-swung speed, and the speed then steps toward its target by at most glide_step.
      double next = speed;
      if (m.am_target > speed)
        next = std::min(speed + m.glide_step, m.am_target);
      else if (m.am_target < speed)
        next = std::max(speed - m.glide_step, m.am_target);
      am += std::sin(fm) * m.fm_depth + speed;
      fm += m.fm_increment;
      speed = next;
    }
    // The tolerance is one millionth of the 30000 input level: 0.03.
    EXPECT_LT(worst, 30000.0 * 1e-6) << round;
  }
}

}  // namespace
