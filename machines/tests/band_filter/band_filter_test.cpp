// The band filter: a two-pole resonator at a centre frequency with a -3 dB
// width, as a notch normalised to unity on the far side of the spectrum or as
// a band-pass peaking near unity, with two oscillators that move its width and
// centre once per block. It works at 44100 samples per second.
#include <gtest/gtest.h>
#include "host/testkit.h"

#include "band_filter/band_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using namespace velk::testkit;
namespace bf = velk::band_filter;

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
enum Row { kCentral, kWidth, kType, kFrequencyLfo, kWidthLfo, kFrequencyInfluence, kWidthInfluence };

// Steady-state gain at f: the amplitude of a sine after the filter has settled.
double gainAt(int type, int centre, int width, double f) {
  Rig rig("band_filter");
  rig.set(kType, type);
  rig.set(kCentral, centre);
  rig.set(kWidth, width);
  const float amplitude = 10000.0f;
  const Stereo out = rig.run(signals::sine(2 * kRate, f, kRate, amplitude));
  return analysis::magnitudeAt(out.left, f, kRate, kRate, 2 * kRate) / amplitude;
}

struct Band {
  int centre;
  int width;
};

class BandFilterShape : public ::testing::TestWithParam<Band> {};

TEST_P(BandFilterShape, NotchIsDeepAtTheCentreAndHalfPowerAtHalfTheWidth) {
  const auto [c, w] = GetParam();
  EXPECT_LT(gainAt(bf::kBandStop, c, w, c), 1e-3);  // deeper than 60 dB
  EXPECT_NEAR(gainAt(bf::kBandStop, c, w, c - w / 2.0), std::sqrt(0.5), 0.03);
  EXPECT_NEAR(gainAt(bf::kBandStop, c, w, c + w / 2.0), std::sqrt(0.5), 0.03);
  EXPECT_NEAR(gainAt(bf::kBandStop, c, w, c + 8.0 * w), 1.0, 0.03);
}

TEST_P(BandFilterShape, BandPassPeaksAtTheCentreAndHalfPowerAtHalfTheWidth) {
  const auto [c, w] = GetParam();
  const double r = 1.0 - w * std::numbers::pi / kRate;
  const double peak = gainAt(bf::kBandPass, c, w, c);
  EXPECT_NEAR(peak, std::sqrt(r), 0.02);
  EXPECT_NEAR(gainAt(bf::kBandPass, c, w, c - w / 2.0) / peak, std::sqrt(0.5), 0.03);
  EXPECT_NEAR(gainAt(bf::kBandPass, c, w, c + w / 2.0) / peak, std::sqrt(0.5), 0.03);
  EXPECT_LT(gainAt(bf::kBandPass, c, w, c + 8.0 * w), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Bands, BandFilterShape,
                         ::testing::Values(Band{1000, 50}, Band{5000, 200}, Band{12000, 400}, Band{18000, 100}));

TEST(BandFilter, NotchHasUnityGainOnTheFarSide) {
  // Centre below a quarter of the rate: unity at Nyquist; above: unity at DC.
  Stereo alternating(kRate);
  for (size_t i = 0; i < alternating.size(); ++i) alternating.left[i] = (i & 1) ? -8000.0f : 8000.0f;
  for (int c : {300, 5000, 11000}) {
    Rig rig("band_filter");
    rig.set(kCentral, c);
    rig.set(kWidth, 2048);
    const Stereo out = rig.run(alternating);
    for (size_t i = kRate / 2; i < out.size(); ++i) ASSERT_NEAR(out.left[i], alternating.left[i], 0.05) << c;
  }
  for (int c : {11100, 17000, 21000}) {
    Rig rig("band_filter");
    rig.set(kCentral, c);
    rig.set(kWidth, 2048);
    const Stereo out = rig.run(signals::dc(kRate, 8000.0f));
    for (size_t i = kRate / 2; i < out.size(); ++i) ASSERT_NEAR(out.left[i], 8000.0f, 0.05) << c;
  }
}

TEST(BandFilter, FiltersBothChannelsAlike) {
  Rig rig("band_filter");
  rig.set(kType, bf::kBandPass);
  Stereo in = signals::noise(10000, 20000.0f, 31);
  in.right = in.left;
  const Stereo out = rig.run(in, 100);
  EXPECT_EQ(out.left, out.right);
  EXPECT_NE(out.left, in.left);
}

TEST(BandFilter, AnyParameterChangeClearsTheHistories) {
  Rig rig("band_filter");
  rig.set(kType, bf::kBandPass);
  rig.set(kWidth, 1);  // rings for a long time
  rig.run(signals::sine(10000, 512.0, kRate, 20000.0f));
  Stereo ringing = rig.run(signals::silence(256));
  ASSERT_GT(analysis::peak(ringing.left), 100.0);
  rig.set(kWidth, 1);  // the same value: still a change that clears
  const Stereo after = rig.run(signals::silence(4096));
  EXPECT_EQ(analysis::peak(after.left), 0.0);
  EXPECT_EQ(analysis::peak(after.right), 0.0);
}

TEST(BandFilter, WithoutOscillatorsTheBlockSizeDoesNotMatter) {
  const Stereo in = signals::noise(20000, 20000.0f, 32);
  Rig a("band_filter"), b("band_filter");
  for (Rig* rig : {&a, &b}) {
    rig->set(kType, bf::kBandPass);
    rig->set(kFrequencyLfo, 5);  // an oscillator without influence stays still
    rig->set(kWidthInfluence, 300);
  }
  EXPECT_EQ(a.run(in, 1).left, b.run(in, 1000).left);
}

// The centre and width the oscillators give after `blocks` Process calls.
double movedCentre(long blocks, int rate_hz, int influence, int central) {
  return std::max(0.0, std::sin(blocks * 256.0 / 44100.0 * rate_hz * kTwoPi) * influence + central);
}

TEST(BandFilter, OscillatorsMoveTheSettingsOncePerBlockWhateverItsLength) {
  bf::mi m;
  m.Prepare();
  m.SetParameter(kCentral, 5000);
  m.SetParameter(kWidth, 300);
  m.SetParameter(kWidthLfo, 3);  // moves the centre
  m.SetParameter(kWidthInfluence, 400);
  m.SetParameter(kFrequencyLfo, 7);  // moves the width
  m.SetParameter(kFrequencyInfluence, 250);
  std::vector<float> l(4096, 100.0f), r(4096, 100.0f);
  const int lengths[] = {1, 7, 256, 1000, 4096, 3, 256, 2};
  long blocks = 0;
  for (int round = 0; round < 10; ++round)
    for (int n : lengths) {
      m.Process(l.data(), r.data(), n, 1);
      ++blocks;
      ASSERT_NEAR(m.centre(), movedCentre(blocks, 3, 400, 5000), 1e-9) << "block " << blocks;
      ASSERT_NEAR(m.width(), movedCentre(blocks, 7, 250, 300), 1e-9) << "block " << blocks;
    }
  // A call with no samples is no block.
  m.Process(l.data(), r.data(), 0, 1);
  EXPECT_NEAR(m.centre(), movedCentre(blocks, 3, 400, 5000), 1e-9);
}

TEST(BandFilter, MovedSettingsStopAtZeroCentreAndTheSmallestWidth) {
  bf::mi m;
  m.Prepare();
  m.SetParameter(kCentral, 100);
  m.SetParameter(kWidth, 10);
  m.SetParameter(kWidthLfo, 1);
  m.SetParameter(kWidthInfluence, 500);
  m.SetParameter(kFrequencyLfo, 1);
  m.SetParameter(kFrequencyInfluence, 2000);
  std::vector<float> l(256), r(256);
  double lowest_centre = 1e9, lowest_width = 1e9;
  for (int k = 0; k < 200; ++k) {
    m.Process(l.data(), r.data(), 256, 1);
    lowest_centre = std::min(lowest_centre, m.centre());
    lowest_width = std::min(lowest_width, m.width());
  }
  EXPECT_EQ(lowest_centre, 0.0);
  EXPECT_EQ(lowest_width, bf::kSmallestMovedWidth);
}

TEST(BandFilter, TheBandFollowsTheCentreOscillatorBlockByBlock) {
  // A tone at the top of the centre's swing passes only in the blocks whose
  // centre is near it.
  bf::mi m;
  m.Prepare();
  m.SetParameter(kType, bf::kBandPass);
  m.SetParameter(kCentral, 3000);
  m.SetParameter(kWidth, 60);
  m.SetParameter(kWidthLfo, 1);
  m.SetParameter(kWidthInfluence, 500);
  const double tone = 3500.0;
  const Stereo in = signals::sine(256 * 400, tone, kRate, 10000.0f);
  std::vector<float> l = in.left, r = in.right;
  int near_blocks = 0, far_blocks = 0;
  for (long b = 0; b < 400; ++b) {
    m.Process(&l[b * 256], &r[b * 256], 256, 1);
    const double distance = std::fabs(movedCentre(b + 1, 1, 500, 3000) - tone);
    const double level = analysis::rms(l, b * 256 + 128, b * 256 + 256) / (10000.0 / std::sqrt(2.0));
    if (distance < 5.0) {
      ++near_blocks;
      EXPECT_GT(level, 0.3) << "block " << b << ", centre " << tone - distance;
    } else if (distance > 400.0) {
      ++far_blocks;
      EXPECT_LT(level, 0.1) << "block " << b << ", centre " << movedCentre(b + 1, 1, 500, 3000);
    }
  }
  EXPECT_GT(near_blocks, 0);
  EXPECT_GT(far_blocks, 0);
}

TEST(BandFilter, WithOscillatorsTheBlockSizeMatters) {
  const Stereo in = signals::noise(20000, 20000.0f, 33);
  Rig a("band_filter"), b("band_filter");
  for (Rig* rig : {&a, &b}) {
    rig->set(kWidthLfo, 20);
    rig->set(kWidthInfluence, 300);
  }
  EXPECT_NE(a.run(in, 128).left, b.run(in, 256).left);
}

TEST(BandFilter, SweepingTheCentreToZeroStaysBounded) {
  // A narrow band-pass whose centre swings through 0 Hz: read with the new
  // coefficients, a direct form's past outputs made this explode.
  Rig rig("band_filter");
  rig.set(kType, bf::kBandPass);
  rig.set(kCentral, 1);
  rig.set(kWidth, 1);
  rig.set(kWidthLfo, 100);
  rig.set(kWidthInfluence, 500);
  for (int block : {1, 256, 4096}) {
    const Stereo out = rig.run(signals::noise(10 * kRate, 32767.0f, 34), block);
    EXPECT_TRUE(analysis::allFinite(out.left));
    EXPECT_LT(analysis::peak(out.left), 32.0 * 32767.0) << "blocks of " << block;
  }
}

// The largest magnitude of `in` through a band filter with the given rows,
// in blocks of `block` samples.
double peakThrough(const std::array<int, 7>& rows, const Stereo& in, int block) {
  bf::mi m;
  m.Prepare();
  for (int i = 0; i < 7; ++i) m.SetParameter(i, rows[i]);
  std::vector<float> l = in.left, r = in.right;
  for (size_t at = 0; at < l.size(); at += block) {
    const int n = static_cast<int>(std::min<size_t>(block, l.size() - at));
    m.Process(&l[at], &r[at], n, 1);
  }
  return std::max(analysis::peak(l), analysis::peak(r));
}

// The most a fixed design can give for inputs within ±1: the sum of the
// magnitudes of its impulse response, run until what is left is negligible.
double worstGain(int type, int centre, int width) {
  const bf::Coefficients c = bf::design(type, centre, width);
  const double radius = 1.0 - width * std::numbers::pi / kRate;
  const long n = static_cast<long>(30.0 / (1.0 - radius)) + 100;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0, sum = 0;
  for (long i = 0; i < n; ++i) {
    const double x = i == 0 ? 1.0 : 0.0;
    const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    sum += std::fabs(y);
  }
  return sum;
}

// Every row at one of its bounds, in all combinations that set an oscillator
// going, with full-scale noise and a full-scale square: the moving filter
// gives no output beyond what the fixed filter gives at settings across the
// oscillators' swing. For noise, beyond the largest peak the same noise gets
// through those fixed filters; for the square (whose harmonics a narrow band
// sweeping past them picks up where fixed settings between them would not),
// beyond the most those fixed filters can give for any full-scale input.
// Reading states built up by one design with the gains of another gave brief
// spikes of up to hundreds of times what the fixed filters give (many times
// full scale).
TEST(BandFilter, MovingFilterStaysWithinTheFixedExtremesAtEveryBoundCombination) {
  const std::array<int, 7> low{1, 1, 0, 0, 0, 0, 0}, high{22050, 2048, 1, 100, 100, 2000, 500};
  const Stereo noise = signals::noise(kRate / 2, 32767.0f, 37);
  const Stereo square = signals::square(kRate / 2, 441.0, kRate);
  for (int combination = 0; combination < 128; ++combination) {
    std::array<int, 7> rows;
    for (int i = 0; i < 7; ++i) rows[i] = (combination >> i) & 1 ? high[i] : low[i];
    const bool width_moves = rows[kFrequencyLfo] != 0 && rows[kFrequencyInfluence] != 0;
    const bool centre_moves = rows[kWidthLfo] != 0 && rows[kWidthInfluence] != 0;
    if (!width_moves && !centre_moves) continue;
    // Fixed settings across each swing, its ends included.
    auto across = [](int from, int to) {
      std::vector<int> v;
      for (int k = 0; k <= 8; ++k) v.push_back(from + (to - from) * k / 8);
      return v;
    };
    std::vector<int> centres{rows[kCentral]}, widths{rows[kWidth]};
    if (centre_moves)
      centres = across(std::max(0, rows[kCentral] - rows[kWidthInfluence]), rows[kCentral] + rows[kWidthInfluence]);
    if (width_moves)
      widths = across(std::max(1, rows[kWidth] - rows[kFrequencyInfluence]), rows[kWidth] + rows[kFrequencyInfluence]);
    double fixed_noise = 0.0, fixed_worst = 0.0;
    for (int c : centres)
      for (int w : widths) {
        fixed_noise = std::max(fixed_noise, peakThrough({c, w, rows[kType], 0, 0, 0, 0}, noise, 256));
        fixed_worst = std::max(fixed_worst, worstGain(rows[kType], c, w) * 32767.0);
      }
    for (int block : {256, 61}) {
      const double moving_noise = peakThrough(rows, noise, block), moving_square = peakThrough(rows, square, block);
      EXPECT_LE(moving_noise, fixed_noise * 1.02) << "noise, combination " << combination << ", blocks of " << block;
      // The glide between designs passes through mixes a few per cent off
      // the fixed designs (at most 2% above their sum of magnitudes here).
      EXPECT_LE(moving_square, fixed_worst * 1.05) << "square, combination " << combination << ", blocks of " << block;
    }
  }
}

TEST(BandFilter, MovedSettingsKeepTheSameFilterWithinABlock) {
  // While an oscillator runs, each block filters with the design of the
  // settings it moved to: a fresh machine's first block, however long,
  // equals that design run as a plain two-pole recursion.
  bf::mi m;
  m.Prepare();
  m.SetParameter(kType, bf::kBandPass);
  m.SetParameter(kCentral, 2000);
  m.SetParameter(kWidth, 150);
  m.SetParameter(kWidthLfo, 2);
  m.SetParameter(kWidthInfluence, 500);
  const Stereo in = signals::noise(4096, 20000.0f, 35);
  std::vector<float> l = in.left, r = in.right;
  m.Process(l.data(), r.data(), 4096, 1);
  const double c = movedCentre(1, 2, 500, 2000);
  ASSERT_NEAR(m.centre(), c, 1e-9);
  ASSERT_GT(std::fabs(c - 2000.0), 10.0);
  const double w = std::cos(kTwoPi * c / kRate), radius = 1.0 - 150.0 * std::numbers::pi / kRate;
  const double k = std::sqrt(radius) * (1.0 - radius);
  double x1 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < 4096; ++i) {
    const double x = in.left[i];
    const double y = 2.0 * k * x - 2.0 * k * w * x1 + 2.0 * radius * w * y1 - radius * radius * y2;
    x1 = x;
    y2 = y1;
    y1 = y;
    ASSERT_NEAR(l[i], y, 1e-3 + 1e-6 * std::fabs(y)) << i;
  }
}

TEST(BandFilter, DescribesEveryRow) {
  Rig rig("band_filter");
  auto& m = rig.machine();
  EXPECT_EQ(m.describe(kType, 0), "BandStop");
  EXPECT_EQ(m.describe(kType, 1), "BandPass");
  EXPECT_EQ(m.describe(kCentral, 512), "512 Hz");
  EXPECT_EQ(m.describe(kWidth, 2048), "2048 Hz");
  EXPECT_EQ(m.describe(kFrequencyLfo, 0), "0 Hz");
  EXPECT_EQ(m.describe(kWidthInfluence, 500), "500 Hz");
}

TEST(BandFilter, ConfigShowsTheAuthor) {
  Rig rig("band_filter");
  rig.object()->OnCommand();
  ASSERT_EQ(rig.hostContext().messages.size(), 1u);
  const auto& msg = rig.hostContext().messages[0];
  const auto* info = loadMachine("band_filter")->info();
  EXPECT_NE(msg.text.find(info->author), std::string::npos);
  EXPECT_FALSE(msg.caption.empty());
  EXPECT_EQ(msg.style, 0u);
  EXPECT_STREQ(info->command_label, "Config");
  EXPECT_STREQ(info->name, "Filter");
  EXPECT_EQ(info->parameter_count, 7);
  EXPECT_EQ(info->columns, 3);
}

TEST(BandFilter, NeverAsksTheHostForItsRate) {
  Rig rig("band_filter", 96000);
  rig.run(signals::noise(10000, 1000.0f, 36));
  EXPECT_EQ(rig.hostContext().sample_rate_calls, 0);
}

}  // namespace
