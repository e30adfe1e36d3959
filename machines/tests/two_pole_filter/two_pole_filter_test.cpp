#include "two_pole_filter/two_pole_filter.h"

#include "host/testkit.h"
#include "host/testkit_tails.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

using namespace velk::testkit;
using velk::host::HostContext;
using velk::two_pole_filter::two_pole_filter;

namespace {

constexpr double kRate = 44100.0;

// Positions computed from the rows' documented ranges, independently of the
// framework's scales.
int32_t cutoffPosition(double hertz) {
  return static_cast<int32_t>(std::lround(65535.0 * std::log(hertz / 15.0) / std::log(1470.0)));
}
double cutoffAt(int32_t position) { return 15.0 * std::pow(1470.0, position / 65535.0); }
int32_t unitPosition(double v) { return static_cast<int32_t>(std::lround(v * 65535.0)); }
// "mod. frequency": 2*pi/10000 .. 2*pi*840 radians per line.
int32_t modPosition(double radians_per_line) {
  return static_cast<int32_t>(std::lround(65535.0 * std::log(radians_per_line / (2 * M_PI / 1e4)) / std::log(8.4e6)));
}

TEST(TwoPoleFilter, Description) {
  Rig rig("two_pole_filter");
  const auto* info = rig.machine().info();
  EXPECT_EQ(info->interface_version, 11);
  EXPECT_EQ(info->machine_type, 0);
  EXPECT_STREQ(info->name, "Pellmor 2-Pole Filter");
  EXPECT_STREQ(info->short_name, "2-Pole Filter");
  EXPECT_STREQ(info->command_label, "Help");
  EXPECT_EQ(info->columns, 2);
  struct Row {
    const char* name;
    int32_t max, def;
  };
  const Row rows[] = {{"response", 1, 0},           {"cutoff frequency", 65535, 65535},
                      {"resonance", 65535, 0},      {"mod. frequency", 65535, 0},
                      {"mod. amplitude", 65535, 0}, {"mod. stereodephase", 65535, 0}};
  ASSERT_EQ(info->parameter_count, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(info->parameters[i]->name, rows[i].name);
    EXPECT_STREQ(info->parameters[i]->description, rows[i].name);
    EXPECT_EQ(info->parameters[i]->min_value, 0);
    EXPECT_EQ(info->parameters[i]->max_value, rows[i].max) << rows[i].name;
    EXPECT_EQ(info->parameters[i]->default_value, rows[i].def) << rows[i].name;
    EXPECT_EQ(rig.machine().value(i), rows[i].def);
  }
}

TEST(TwoPoleFilter, HelpText) {
  Rig rig("two_pole_filter");
  rig.machine().machine()->OnCommand();
  ASSERT_EQ(rig.hostContext().messages.size(), 1u);
  EXPECT_EQ(rig.hostContext().messages[0].text,
            "filter in the frequency domain using 2 poles\n"
            "compatible with original velk 1 belvane's 2 poles filter\n"
            "no more sample rate bug like in the original one\n"
            "the cutoff frequency is 'modulated' in an unsusal way via an oscillator (not a sine)\n"
            "(contact belvane if you want to know why the modulation is done like this)\n"
            "\n"
            "commands:\n"
            "0x01 0x00-0xff: cutoff frequency modulation phase\n");
  EXPECT_EQ(rig.hostContext().messages[0].caption, "2-Pole Filter - Help");
  EXPECT_EQ(rig.hostContext().messages[0].style, 0u);
}

TEST(TwoPoleFilter, DescribedValues) {
  struct Case {
    int row;
    int32_t position;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "low"},
      {0, 1, "high"},
      {1, 65535, "22050 hertz"},
      {1, 0, "15 hertz"},
      {2, 65535, "1"},
      {2, 0, "0"},
      {3, 0, "10000 ticks (lines)"},           // 2*pi / (2*pi/10000)
      {3, 65535, "0.00119048 ticks (lines)"},  // 1 / 840
      {4, 65535, "1"},
      {5, 0, "0"},
      {5, 65535, "pi"},
      {5, 32767, "pi / 2.00003"},  // 65535 / 32767
  };
  Rig rig("two_pole_filter");
  for (const Case& c : cases) {
    rig.set(c.row, c.position);
    bool answered = false;
    EXPECT_EQ(rig.machine().describe(c.row, c.position, &answered), c.text) << c.row << " at " << c.position;
    EXPECT_TRUE(answered);
  }
}

struct Settled {
  double low, high;
};

// DC through the filter at resonance 0: the low-pass gives the input back,
// the high-pass nothing.
TEST(TwoPoleFilter, ConstantInputSettles) {
  for (int32_t response : {0, 1}) {
    Rig rig("two_pole_filter");
    rig.set("response", response);
    rig.set("cutoff frequency", cutoffPosition(1000.0));
    Stereo out = rig.run(signals::dc(22050, 10000.0f));
    const double expected = response == 0 ? 10000.0 : 0.0;
    EXPECT_NEAR(out.left.back(), expected, 0.01) << response;
    EXPECT_NEAR(out.right.back(), expected, 0.01) << response;
  }
}

TEST(TwoPoleFilter, LowPassKeepsLowsAndAttenuatesNearNyquist) {
  Rig rig("two_pole_filter");
  rig.set("cutoff frequency", cutoffPosition(2000.0));
  Stereo low = rig.run(signals::sine(44100, 50.0, kRate, 10000.0f));
  EXPECT_NEAR(analysis::magnitudeAt(low.left, 50.0, kRate, 4410), 10000.0, 200.0);
  Stereo high = rig.run(signals::sine(44100, 20000.0, kRate, 10000.0f));
  EXPECT_LT(analysis::magnitudeAt(high.left, 20000.0, kRate, 4410), 10000.0 * 0.01);  // beyond 40 dB down
  EXPECT_LT(analysis::magnitudeAt(high.right, 20000.0, kRate, 4410), 10000.0 * 0.01);
}

TEST(TwoPoleFilter, HighPassKeepsHighsAndAttenuatesLows) {
  Rig rig("two_pole_filter");
  rig.set("response", 1);
  rig.set("cutoff frequency", cutoffPosition(2000.0));
  Stereo high = rig.run(signals::sine(44100, 15000.0, kRate, 10000.0f));
  EXPECT_NEAR(analysis::magnitudeAt(high.left, 15000.0, kRate, 4410), 10000.0, 300.0);
  // The high-pass is the input less the low-pass: it falls 6 dB per octave.
  Stereo low = rig.run(signals::sine(44100, 20.0, kRate, 10000.0f));
  EXPECT_LT(analysis::magnitudeAt(low.left, 20.0, kRate, 4410), 10000.0 * 0.1);
}

// The coefficient f = sin(pi * cutoff / rate) of two cascaded sections with
// feedback r * (1 / (1 - f) + 1) gives poles at the angle theta with
// cos(theta) = trace / (2 * sqrt(det)) of the section's state matrix, where
// trace = f * r * (2 - f) + 2 * (1 - f) and det = f * r * (2 - f) + (1 - f)^2:
// about f radians per sample, so the resonance sits close to half the
// cutoff the row shows.
TEST(TwoPoleFilter, ResonancePeaksAtThePoleAngle) {
  const double r = 0.95;
  for (double shown : {1000.0, 2000.0, 4000.0}) {
    Rig rig("two_pole_filter");
    const int32_t position = cutoffPosition(shown);
    rig.set("cutoff frequency", position);
    rig.set("resonance", unitPosition(r));
    Stereo out = rig.run(signals::impulse(8192, 10000.0f));
    const double f = std::sin(M_PI * cutoffAt(position) / kRate), g = 1.0 - f;
    const double trace = f * r * (1 + g) + 2 * g, det = f * r * (1 + g) + g * g;
    const double expected = std::acos(trace / (2 * std::sqrt(det))) * kRate / (2 * M_PI);
    const double peak = analysis::dominantFrequency(out.left, kRate, expected / 2, expected * 2, 0, SIZE_MAX, 2.0);
    EXPECT_NEAR(peak, expected, 0.02 * expected) << shown;
    EXPECT_NEAR(peak, shown / 2, 0.05 * shown / 2) << shown;
    // A resonant peak, not a plain low-pass: far above the level below it.
    EXPECT_GT(analysis::magnitudeAt(out.left, peak, kRate), 4.0 * analysis::magnitudeAt(out.left, peak / 4, kRate));
  }
}

// At full resonance the filter rings without damping; fed at its resonance it
// clips at 16 times full scale instead of running away.
TEST(TwoPoleFilter, FullResonanceStaysBounded) {
  Rig rig("two_pole_filter");
  const int32_t position = cutoffPosition(1000.0);
  rig.set("cutoff frequency", position);
  rig.set("resonance", 65535);
  const double ring = std::sin(M_PI * cutoffAt(position) / kRate) * kRate / (2 * M_PI);
  Stereo out = rig.run(signals::sine(5 * 44100, ring, kRate, 32767.0f));
  EXPECT_TRUE(analysis::allFinite(out.left));
  EXPECT_LE(analysis::peak(out.left), 16.0 * 32768.0);
  EXPECT_GT(analysis::peak(out.left), 4.0 * 32767.0);  // it does resonate
}

// Decays at a low cutoff, with resonance, high-pass, and a swung coefficient:
// besides the output, both channels' states must end exactly at zero.
TailCase decay(int32_t response, int32_t cutoff, int32_t resonance, int32_t amplitude) {
  TailCase c{"two_pole_filter",
             {{"response", response},
              {"cutoff frequency", cutoff},
              {"resonance", resonance},
              {"mod. amplitude", amplitude},
              {"mod. frequency", modPosition(0.5)}}};
  c.after = [](Rig& rig, const std::string& what) {
    const auto* m = rig.object<two_pole_filter>();
    for (double v : {m->left_state[0], m->left_state[1], m->right_state[0], m->right_state[1]})
      EXPECT_EQ(v, 0.0) << what;
  };
  return c;
}
const TailCase kTails[] = {decay(0, 0, 0, 0), decay(0, cutoffPosition(100.0), 45946, 0),
                           decay(1, cutoffPosition(15.0), unitPosition(0.9), 0),
                           decay(0, cutoffPosition(2000.0), unitPosition(0.5), unitPosition(0.5))};
INSTANTIATE_TEST_SUITE_P(TwoPoleFilter, TailEndsInExactZeros, ::testing::ValuesIn(kTails));

// ---------------------------------------------------------------- internals

struct Machine {
  HostContext host;
  two_pole_filter m;
  Machine() {
    m.host = &host;
    m.Prepare();
  }
};

TEST(TwoPoleFilterInternals, CommandOneSetsTheModulationPhase) {
  Machine t;
  t.m.TrackEvent(0, 255, 0, 0x01, 0x40);
  EXPECT_DOUBLE_EQ(t.m.phase, M_PI / 2);
  t.m.TrackEvent(3, 48, 0, 0x02, 0x80);  // another command: ignored
  EXPECT_DOUBLE_EQ(t.m.phase, M_PI / 2);
  t.m.TrackEvent(0, 120, 0, 0x01, 0x00);
  EXPECT_EQ(t.m.phase, 0.0);
}

TEST(TwoPoleFilterInternals, CoefficientsAreClampedAndFeedbackFollowsResonance) {
  Machine t;
  t.m.SetParameter(velk::two_pole_filter::kResonance, 65535);  // cutoff at its top: sin(pi/2) = 1, held at 0.99
  EXPECT_DOUBLE_EQ(t.m.left_coefficients[0], 0.99);
  EXPECT_NEAR(t.m.left_coefficients[1], 0.01, 1e-15);
  EXPECT_NEAR(t.m.left_coefficients[2], 101.0, 1e-9);
  t.m.SetParameter(velk::two_pole_filter::kCutoff, 0);  // sin(15*pi/44100) is about 0.001: held at 0.01
  EXPECT_DOUBLE_EQ(t.m.right_coefficients[0], 0.01);
  EXPECT_NEAR(t.m.right_coefficients[2], 1.0 / 0.99 + 1.0, 1e-12);
}

TEST(TwoPoleFilterInternals, StereoDephaseSwingsTheChannelsApart) {
  Machine t;
  t.m.SetParameter(velk::two_pole_filter::kCutoff, cutoffPosition(1000.0));
  const double base = std::sin(M_PI * cutoffAt(cutoffPosition(1000.0)) / kRate);
  EXPECT_NEAR(t.m.base, base, 1e-12);
  t.m.TrackEvent(0, 255, 0, 0x01, 0x40);  // pi/2
  t.m.SetParameter(velk::two_pole_filter::kStereoDephase, 65535);
  t.m.SetParameter(velk::two_pole_filter::kModAmplitude, unitPosition(0.25));
  EXPECT_NEAR(t.m.left_coefficients[0], base + 0.25, 1e-4);
  EXPECT_DOUBLE_EQ(t.m.right_coefficients[0], 0.01);  // base - 0.25 is below the bound
}

TEST(TwoPoleFilterInternals, ModulationAdvancesPerBlockOnlyWithAmplitude) {
  Machine t;
  t.host.beats_per_minute = 120;
  t.host.lines_per_beat = 4;  // 8 lines per second
  t.m.OnTick();
  t.m.SetParameter(velk::two_pole_filter::kModFrequency, modPosition(2 * M_PI / 16));  // a period of 16 lines
  std::vector<float> l(256, 1.0f), r(256, 1.0f);
  t.m.TrackEvent(0, 255, 0, 0x01, 0x20);
  t.m.Process(l.data(), r.data(), 256, 1);
  EXPECT_DOUBLE_EQ(t.m.phase, M_PI / 4);  // amplitude 0: the phase stays
  t.m.SetParameter(velk::two_pole_filter::kModAmplitude, unitPosition(0.5));
  // 16 lines at 8 lines per second: two seconds, one whole period.
  const int samples = 2 * 44100;
  for (int done = 0; done < samples; done += 100) t.m.Process(l.data(), r.data(), 100, 1);
  double moved = std::remainder(t.m.phase - M_PI / 4, 2 * M_PI);
  EXPECT_NEAR(moved, 0.0, 2e-3);
  EXPECT_GE(t.m.phase, 0.0);
  EXPECT_LT(t.m.phase, 2 * M_PI);
  // Half the tempo: half a period in the same time.
  t.host.beats_per_minute = 60;
  t.m.OnTick();
  for (int done = 0; done < samples; done += 100) t.m.Process(l.data(), r.data(), 100, 1);
  moved = std::remainder(t.m.phase - M_PI / 4, 2 * M_PI);
  EXPECT_NEAR(std::fabs(moved), M_PI, 2e-3);
  // StopAll leaves the phase alone.
  const double before = t.m.phase;
  t.m.StopAll();
  EXPECT_EQ(t.m.phase, before);
}

TEST(TwoPoleFilterInternals, RateChangeRedesignsTheCutoff) {
  Machine t;
  const int32_t position = cutoffPosition(3000.0);
  t.m.SetParameter(velk::two_pole_filter::kCutoff, position);
  t.host.sample_rate = 96000;
  t.m.OnTick();
  EXPECT_NEAR(t.m.base, std::sin(M_PI * cutoffAt(position) / 96000.0), 1e-12);
  EXPECT_NEAR(t.m.left_coefficients[0], t.m.base, 1e-15);
}

TEST(TwoPoleFilterInternals, UnknownResponseIsAnImpossibleState) {
  Machine t;
  t.m.values[0] = 2;
  std::ostringstream out;
  EXPECT_THROW(t.m.describe_value(out, 0), velk::plugin::Plugin::Exception);
}

}  // namespace
