/*
 * Exercises the four-band equaliser machine through the test rig, and its single-band filter class
 * directly. The machine tests cover the descriptor, the described values and bit-exact
 * pass-through at unity. They read gains at a band's centre and on shelf plateaus from impulse
 * responses, and check stability at or above Nyquist. Parameter positions are computed by the
 * test's own maps, and responses are compared with the value that position stands for (gainAt,
 * freqAt), not the value requested, so position rounding is never counted as error. The last test
 * copies the bands before a block and runs the copies sample by sample to match Process exactly.
 */
#include "parametric_eq/olmfilter.h"
#include "parametric_eq/parametric_eq.h"

#include "host/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <string>

using namespace velk::testkit;
using velk::parametric_eq::olmfilter;

namespace {

// Rows come in groups of four: band b reads kFreq + b, kGain + b and kBandwidth + b.
constexpr double kRate = 44100.0;
constexpr int kFreq = 0, kGain = 4, kBandwidth = 8;

// Positions and the real values they stand for, from the rows' documented
// ranges (independent of the framework's scales).
int32_t freqPosition(double hz) {
  // Log map from 20 Hz to 20 kHz: 1000 Hz gives 65535 × ln 50 / ln 1000 ≈ 37114.
  return static_cast<int32_t>(std::lround(65535.0 * std::log(hz / 20.0) / std::log(1000.0)));
}
double freqAt(int32_t p) { return 20.0 * std::pow(1000.0, p / 65535.0); }
// Log map from 0.125 to 8: unity falls at 65535 × ln 8 / ln 64 = 32767.5, so position 32767 lies
// just below unity.
int32_t gainPosition(double g) {
  return static_cast<int32_t>(std::lround(65535.0 * std::log(g / 0.125) / std::log(64.0)));
}
// The min pins the top position at exactly 8, with no floating-point overshoot.
double gainAt(int32_t p) { return std::min(8.0, 0.125 * std::pow(64.0, p / 65535.0)); }
// Linear from minimum to π/3; with minimum 0, π/6 gives 32767.5, which rounds to 32768.
int32_t bandwidthPosition(double bw, double minimum) {
  return static_cast<int32_t>(std::lround(65535.0 * (bw - minimum) / (M_PI / 3 - minimum)));
}

// |H| at `hz` from an impulse response (a plain DFT of the whole response).
double response(const std::vector<float>& h, double amplitude, double hz, double rate = kRate) {
  // The DFT is taken at one frequency only: at 0 Hz it is the plain sum (the DC gain), and at
  // rate/2 the samples alternate in sign.
  std::complex<double> sum = 0;
  const double w = 2 * M_PI * hz / rate;
  for (size_t n = 0; n < h.size(); ++n) sum += static_cast<double>(h[n]) * std::polar(1.0, -w * static_cast<double>(n));
  // Dividing by the impulse amplitude turns the sum into a gain.
  return std::abs(sum) / amplitude;
}

TEST(ParametricEq, Description) {
  Rig rig("parametric_eq");
  const auto* info = rig.machine().info();
  EXPECT_EQ(info->interface_version, 11);
  EXPECT_EQ(info->machine_type, 0);
  EXPECT_STREQ(info->name, "Olm eq");
  EXPECT_STREQ(info->short_name, "eq");
  EXPECT_STREQ(info->command_label, "Help");
  EXPECT_EQ(info->columns, 3);
  ASSERT_EQ(info->parameter_count, 12);
  const char* names[] = {"Freq 1", "Freq 2", "Freq 3",      "Freq 4",      "Gain 1",      "Gain 2",
                         "Gain 3", "Gain 4", "Bandwidth 1", "Bandwidth 2", "Bandwidth 3", "Bandwidth 4"};
  // Defaults: the position just at or below the default value.
  auto floorPos = [](double v) { return static_cast<int32_t>(std::floor(v + 1e-9)); };
  // The four frequency defaults stand for 120, 800, 2500 and 6000 Hz. The gains sit just below
  // unity, bands 1 and 4 have bandwidth 0, which reads as a shelf, and bands 2 and 3 have π/6.
  // floorPos adds 1e-9 so a value that is a whole number in exact arithmetic does not drop one
  // position.
  const int32_t defaults[] = {floorPos(65535.0 * std::log(6.0) / std::log(1000.0)),
                              floorPos(65535.0 * std::log(40.0) / std::log(1000.0)),
                              floorPos(65535.0 * std::log(125.0) / std::log(1000.0)),
                              floorPos(65535.0 * std::log(300.0) / std::log(1000.0)),
                              32767,
                              32767,
                              32767,
                              32767,
                              0,
                              floorPos(65535.0 * (M_PI / 6 - 0.01) / (M_PI / 3 - 0.01)),
                              floorPos(65535.0 * (M_PI / 6 - 0.01) / (M_PI / 3 - 0.01)),
                              0};
  for (int i = 0; i < 12; ++i) {
    EXPECT_STREQ(info->parameters[i]->name, names[i]);
    EXPECT_EQ(info->parameters[i]->max_value, 65535);
    EXPECT_EQ(info->parameters[i]->default_value, defaults[i]) << names[i];
  }
}

TEST(ParametricEq, HelpText) {
  Rig rig("parametric_eq");
  rig.machine().machine()->OnCommand();
  ASSERT_EQ(rig.hostContext().messages.size(), 1u);
  EXPECT_EQ(rig.hostContext().messages[0].text,
            std::string("Olm eq v0.1\nparametric eq plugin by ") + rig.machine().info()->author + "\n");
  EXPECT_EQ(rig.hostContext().messages[0].caption, "eq - Help");
}

TEST(ParametricEq, DescribedValues) {
  struct Case {
    int row;
    int32_t position;
    const char* text;
  };
  // 8 is 20·log10 8 ≈ 18.062 dB, and 32767 shows as -0.000 dB because it is just below unity.
  // Bandwidth 65535 is π/3 ≈ 1.047, and bandwidth 0 shows a shelf name on bands 1 and 4 but 0.010
  // on band 2.
  const Case cases[] = {
      {kGain, 65535, "18.062 dB"},     {kGain + 2, 0, "-18.062 dB"},          {kGain + 1, 32767, "-0.000 dB"},
      {kFreq, 0, "20.000 Hz"},         {kFreq + 3, 65535, "20000.000 Hz"},    {kBandwidth, 0, "Low Shelf"},
      {kBandwidth + 3, 0, "Hi Shelf"}, {kBandwidth, 65535, " 1.047 octaves"}, {kBandwidth + 1, 0, " 0.010 octaves"},
  };
  Rig rig("parametric_eq");
  for (const Case& c : cases) {
    rig.set(c.row, c.position);
    EXPECT_EQ(rig.machine().describe(c.row, c.position), c.text) << c.row << " at " << c.position;
  }
}

TEST(ParametricEq, UnityGainsPassTheSignalBitExact) {
  Rig rig("parametric_eq");
  velk::host::Random random(3);
  // Every gain stays at its default, so random frequencies and bandwidths must still give
  // bit-exact output: a band at unity is skipped, not filtered.
  for (int row = kFreq; row < kGain; ++row) rig.set(row, random.integer(0, 65535));
  for (int row = kBandwidth; row < 12; ++row) rig.set(row, random.integer(0, 65535));
  const Stereo in = signals::noise(8192, 30000.0f, 9);
  const Stereo out = rig.run(in, 100);
  EXPECT_EQ(out.left, in.left);
  EXPECT_EQ(out.right, in.right);
}

// A band at unity is skipped: its frequency and bandwidth change nothing
// while the other bands work.
TEST(ParametricEq, BandAtUnityIsSkipped) {
  const Stereo in = signals::noise(8192, 20000.0f, 4);
  Stereo out[2];
  for (int k = 0; k < 2; ++k) {
    Rig rig("parametric_eq");
    rig.set(kGain + 0, gainPosition(2.0));
    rig.set(kGain + 1, gainPosition(0.5));
    rig.set(kGain + 3, gainPosition(3.0));
    // Only band 3's frequency and bandwidth differ between the two runs, and its gain stays at the
    // default.
    rig.set(kFreq + 2, k == 0 ? freqPosition(1000.0) : freqPosition(7000.0));
    rig.set(kBandwidth + 2, k == 0 ? 100 : 60000);
    out[k] = rig.run(in);
  }
  EXPECT_EQ(out[0].left, out[1].left);
  EXPECT_EQ(out[0].right, out[1].right);
  // The other bands are active, so equal outputs are not two copies of the input.
  EXPECT_NE(out[0].left, in.left);
}

// One band set to peak at hz; a gain_position of -1 means the position is taken from gain.
struct PeakCase {
  int band;  // 0..3
  double hz, gain;
  int32_t gain_position;  // -1: from `gain`
};

class ParametricEqPeak : public ::testing::TestWithParam<PeakCase> {};

// Gain at the band centre equals the set gain; far away (DC) the band is flat.
TEST_P(ParametricEqPeak, GainAtTheCentre) {
  const PeakCase c = GetParam();
  Rig rig("parametric_eq");
  const int32_t fp = freqPosition(c.hz);
  const int32_t gp = c.gain_position >= 0 ? c.gain_position : gainPosition(c.gain);
  rig.set(kFreq + c.band, fp);
  // Bands 1 and 4 are shelves at bandwidth 0, so a bandwidth of π/6 makes them peaking before they
  // are measured.
  if (c.band == 0 || c.band == 3) rig.set(kBandwidth + c.band, bandwidthPosition(M_PI / 6, 0.0));  // peaking
  rig.set(kGain + c.band, gp);
  const double amplitude = 1000.0;
  Stereo h = rig.run(signals::impulse(32768, static_cast<float>(amplitude)));
  // 32768 samples at amplitude 1000 must match the position's gain to within 0.5 %.
  EXPECT_NEAR(response(h.left, amplitude, freqAt(fp)), gainAt(gp), 0.005 * gainAt(gp));
  EXPECT_NEAR(response(h.right, amplitude, freqAt(fp)), gainAt(gp), 0.005 * gainAt(gp));
  EXPECT_NEAR(response(h.left, amplitude, 0.0), 1.0, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Bands, ParametricEqPeak,
                         ::testing::Values(PeakCase{1, 1000.0, 4.0, -1}, PeakCase{2, 5000.0, 0.25, -1},
                                           PeakCase{1, 300.0, 8.0, 65535},  // the top position
                                           PeakCase{2, 12000.0, 0.125, 0}, PeakCase{0, 200.0, 2.0, -1},
                                           PeakCase{3, 9000.0, 0.5, -1}));

TEST(ParametricEq, SineAtTheCentreComesOutAtTheSetGain) {
  Rig rig("parametric_eq");
  const int32_t fp = freqPosition(1000.0), gp = gainPosition(4.0);
  rig.set(kFreq + 1, fp);
  rig.set(kGain + 1, gp);
  Stereo out = rig.run(signals::sine(44100, freqAt(fp), kRate, 2000.0f));
  EXPECT_NEAR(analysis::magnitudeAt(out.left, freqAt(fp), kRate, 4410), 2000.0 * gainAt(gp),
              0.01 * 2000.0 * gainAt(gp));
}

// Shelves: the set gain on the plateau (DC for the low shelf, Nyquist for the
// high shelf), unity on the other side.
TEST(ParametricEq, ShelfPlateaus) {
  struct Case {
    int band;
    double hz, gain, at_dc, at_nyquist;
  };
  for (Case c : {Case{0, 500.0, 4.0, 4.0, 1.0}, Case{0, 150.0, 0.25, 0.25, 1.0}, Case{3, 2000.0, 0.25, 1.0, 0.25},
                 Case{3, 8000.0, 6.0, 1.0, 6.0}}) {
    Rig rig("parametric_eq");
    const int32_t gp = gainPosition(c.gain);
    const double g = gainAt(gp);
    rig.set(kFreq + c.band, freqPosition(c.hz));
    rig.set(kGain + c.band, gp);
    const double amplitude = 1000.0;
    Stereo h = rig.run(signals::impulse(32768, static_cast<float>(amplitude)));
    // The expected plateau is unity or the set gain; both tolerances are relative to the value
    // expected.
    const double dc = c.at_dc == 1.0 ? 1.0 : g, ny = c.at_nyquist == 1.0 ? 1.0 : g;
    EXPECT_NEAR(response(h.left, amplitude, 0.0), dc, 0.005 * dc) << c.band << " " << c.hz;
    EXPECT_NEAR(response(h.left, amplitude, kRate / 2), ny, 0.005 * ny) << c.band << " " << c.hz;
  }
}

// A band at the Nyquist frequency, or above it after the host's rate fell,
// stays stable: bounded, and silent once its ring has died.
TEST(ParametricEq, BandsAtOrAboveNyquistStayStable) {
  struct Case {
    int rate, later_rate;
  };
  // The first case sets 20 kHz at 48000 Hz and then drops the host rate to 22050, putting the band
  // above the new Nyquist of 11025. The second puts 20 kHz exactly at Nyquist for 40000 Hz.
  for (Case c : {Case{48000, 22050}, Case{40000, 40000}}) {
    Rig rig("parametric_eq", c.rate);
    for (int band : {1, 3}) {
      rig.set(kFreq + band, 65535);  // 20 kHz
      rig.set(kGain + band, 65535);
    }
    // The rate changes after the parameters are set, so the machine must handle a rate it was not
    // configured for.
    rig.hostContext().sample_rate = c.later_rate;
    Stereo out = rig.run(signals::noise(c.later_rate, 10000.0f, 2));
    EXPECT_TRUE(analysis::allFinite(out.left)) << c.rate;
    // The bound is the input peak × 64 × 2 = 1 280 000.
    EXPECT_LT(analysis::peak(out.left), 10000.0 * 64 * 2) << c.rate;
    Stereo tail = rig.run(signals::silence(3 * static_cast<size_t>(c.later_rate)));
    // The last of the three seconds of silence must be exactly zero.
    EXPECT_EQ(analysis::peak(tail.left, 2 * static_cast<size_t>(c.later_rate)), 0.0) << c.rate;
  }
}

// A band-1 bandwidth below the smallest one a band takes gives the narrowest
// band, which still dies away.
TEST(ParametricEq, TinyBandwidthStillDecays) {
  Rig rig("parametric_eq");
  // Position 1 is 1/65535 of the span, below the 0.01 that set_bandwidth accepts.
  rig.set(kBandwidth, 1);
  rig.set(kGain, gainPosition(4.0));
  Stereo out = rig.run(signals::impulse(3 * 44100, 10000.0f));
  EXPECT_TRUE(analysis::allFinite(out.left));
  EXPECT_LT(analysis::peak(out.left, 2 * 44100), 1e-3);
}

// ---------------------------------------------------------------- the band itself

TEST(Olmfilter, FreshBandPassesThrough) {
  olmfilter band;
  // A fresh band starts with type 0, unity gain and slope 1 at 44100 Hz, which gives a Nyquist of
  // 22050.
  EXPECT_EQ(band.type(), 0);
  EXPECT_EQ(band.gain(), 1.0);
  EXPECT_EQ(band.slope(), 1.0);
  EXPECT_EQ(band.nyquist(), 22050);
  for (float x : {1.0f, -32767.0f, 0.25f, 12345.678f}) {
    EXPECT_EQ(band.process_sample(x, 0), x);
    EXPECT_EQ(band.process_sample(x, 1), x);
  }
  // Only channels 0 and 1 exist, and any other index returns 0.
  EXPECT_EQ(band.process_sample(5.0f, 2), 0.0f);
  EXPECT_EQ(band.process_sample(5.0f, -1), 0.0f);
}

TEST(Olmfilter, SettersAcceptOnlyNewValuesInRange) {
  olmfilter band;
  struct Case {
    const char* what;
    bool (olmfilter::*set)(double);
    double value;
    bool accepted;
  };
  // Setters return true only for a value that is in range and differs from the current one, so the
  // cases run in order on one band and each depends on those before it. The accepted ranges are
  // 0.125 to 8 for gain, 0.01 to π/3 for bandwidth (1.05 is just above π/3 ≈ 1.0472) and 0 to
  // Nyquist for frequency.
  const Case cases[] = {
      {"gain below", &olmfilter::set_gain, 0.124, false},
      {"gain top", &olmfilter::set_gain, 8.0, true},
      {"gain again", &olmfilter::set_gain, 8.0, false},
      {"gain above", &olmfilter::set_gain, 8.01, false},
      {"gain bottom", &olmfilter::set_gain, 0.125, true},
      {"bandwidth below", &olmfilter::set_bandwidth, 0.0099, false},
      {"bandwidth bottom", &olmfilter::set_bandwidth, 0.01, true},
      {"bandwidth top", &olmfilter::set_bandwidth, M_PI / 3, true},
      {"bandwidth above", &olmfilter::set_bandwidth, 1.05, false},
      {"slope below", &olmfilter::set_slope, 0.0, false},
      {"slope", &olmfilter::set_slope, 0.5, true},
      {"slope above", &olmfilter::set_slope, 1.5, false},
      {"shape below", &olmfilter::set_shape, 0.7, false},
      {"shape", &olmfilter::set_shape, 0.8, true},
      {"shape above", &olmfilter::set_shape, 0.99, false},
      {"frequency", &olmfilter::set_frequency, 1000.0, true},
      {"frequency again", &olmfilter::set_frequency, 1000.0, false},
      {"frequency above Nyquist", &olmfilter::set_frequency, 22051.0, false},
      {"frequency negative", &olmfilter::set_frequency, -1.0, false},
  };
  for (const Case& c : cases) EXPECT_EQ((band.*c.set)(c.value), c.accepted) << c.what;
  EXPECT_EQ(band.shape(), 0.8);
  EXPECT_EQ(band.slope(), 0.5);
  // Types 4 and -1 are refused; type 1 is taken once and refused when repeated.
  EXPECT_FALSE(band.set_type(4));
  EXPECT_FALSE(band.set_type(-1));
  EXPECT_TRUE(band.set_type(1));
  EXPECT_FALSE(band.set_type(1));
}

TEST(Olmfilter, SampleRateBounds) {
  struct Case {
    int32_t rate;
    bool accepted;
    int32_t nyquist;
  };
  olmfilter band;
  // Cases run in order on one band. 11024 and 192001 fall outside the range, 44101 is refused,
  // 11025 gives an integer Nyquist of 5512, and a repeated 192000 is refused as unchanged.
  for (Case c : {Case{11024, false, 22050}, Case{192001, false, 22050}, Case{44101, false, 22050},
                 Case{11025, true, 5512}, Case{192000, true, 96000}, Case{192000, false, 96000}}) {
    EXPECT_EQ(band.set_sample_rate(c.rate), c.accepted) << c.rate;
    EXPECT_EQ(band.nyquist(), c.nyquist) << c.rate;
  }
}

// A jump of more than 800 Hz clears the band's state; a smaller one keeps it.
TEST(Olmfilter, BigFrequencyJumpsClearTheState) {
  for (double to : {2000.0, 1500.0}) {
    olmfilter band;
    band.set_type(olmfilter::kPeaking);
    band.set_bandwidth(M_PI / 6);
    band.set_gain(4.0);
    band.set_frequency(800.0);
    for (int i = 0; i < 100; ++i) band.process_sample(10000.0f * std::sin(i * 0.1), 0);
    band.set_frequency(to);
    // With the input at 0, only stored state can give output: 2000 − 800 = 1200 Hz clears it,
    // while 1500 − 800 = 700 Hz does not.
    const float next = band.process_sample(0.0f, 0);
    if (to == 2000.0)
      EXPECT_EQ(next, 0.0f);
    else
      EXPECT_NE(next, 0.0f);
  }
}

TEST(Olmfilter, NegligibleMeansNoExponentBits) {
  olmfilter band;
  // Zero of either sign and subnormals such as FLT_MIN/4 and FLT_TRUE_MIN count as negligible;
  // FLT_MIN and larger do not.
  EXPECT_TRUE(band.is_negligible(0.0f));
  EXPECT_TRUE(band.is_negligible(-0.0f));
  EXPECT_TRUE(band.is_negligible(FLT_MIN / 4));
  EXPECT_TRUE(band.is_negligible(-FLT_TRUE_MIN));
  EXPECT_FALSE(band.is_negligible(FLT_MIN));
  EXPECT_FALSE(band.is_negligible(1.0f));
}

TEST(Olmfilter, DecayNeverLeavesSubnormalsBehind) {
  olmfilter band;
  band.set_type(olmfilter::kLowShelf);
  band.set_frequency(100.0);
  band.set_gain(8.0);
  // A single 1e-30 input followed by zeros makes the state decay through the subnormal range
  // unless it is flushed.
  band.process_sample(1e-30f, 0);
  float y = 1.0f;
  for (int i = 0; i < 200000; ++i) {
    y = band.process_sample(0.0f, 0);
    ASSERT_FALSE(analysis::isSubnormal(y)) << i;
  }
  // The decay must end at exactly zero, not at a tiny value that lingers.
  EXPECT_EQ(y, 0.0f);
}

// The block loop keeps the bands in locals; it must give exactly what the
// bands' own process_sample gives, sample by sample, band after band.
TEST(ParametricEqInternals, BlockLoopMatchesTheBandsSampleBySample) {
  // The machine is built directly and given a HostContext, and Prepare runs before any parameter
  // is set.
  velk::host::HostContext host;
  velk::parametric_eq::parametric_eq m;
  m.host = &host;
  m.Prepare();
  velk::host::Random random(11);
  for (int round = 0; round < 4; ++round) {
    for (int row = 0; row < 12; ++row) m.SetParameter(row, random.integer(0, 65535));
    // Setting band 3 to 32767 in the last round makes one band inactive, so skipping a band is
    // compared too.
    if (round == 3) m.SetParameter(kGain + 2, 32767);  // one band at unity
    // The bands are copied before processing, so the reference starts from the same state and
    // coefficients as Process does.
    olmfilter reference[4] = {m.bands[0], m.bands[1], m.bands[2], m.bands[3]};
    Stereo in = signals::noise(3000, 30000.0f, 20 + round);
    Stereo out = in;
    for (size_t at = 0; at < in.size(); at += 1000) m.Process(&out.left[at], &out.right[at], 1000, 1);
    for (size_t i = 0; i < in.size(); ++i) {
      float l = in.left[i], r = in.right[i];
      for (int b = 0; b < 4; ++b)
        if (m.active[b]) l = reference[b].process_sample(l, 0), r = reference[b].process_sample(r, 1);
      // Both sides are clamped to ±16 × 32768 = ±524288 before the exact comparison.
      const float limit = 16.0f * 32768.0f;
      l = std::clamp(l, -limit, limit);
      r = std::clamp(r, -limit, limit);
      ASSERT_EQ(out.left[i], l) << round << " " << i;
      ASSERT_EQ(out.right[i], r) << round << " " << i;
    }
  }
}

}  // namespace
