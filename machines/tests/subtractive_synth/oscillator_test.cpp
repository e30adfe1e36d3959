// The synth's oscillators on their own: the averaged pulse against a naive
// one at high notes, the band-limited triangle, noise and sync noise, and
// the tables they read.
#include <gtest/gtest.h>

#include "subtractive_synth/subtractive_synth.h"

#include "host/fft.h"

#include <cmath>
#include <complex>
#include <vector>

using namespace velk::subtractive_synth;

namespace {

constexpr double kRate = 44100.0;

// Power (DC aside) away from the harmonics of f0 and below `below` Hz, as a
// share of the power at the harmonics: what aliasing puts between them.
double inharmonicShare(const std::vector<float>& x, double f0, double below = 1e9) {
  const size_t n = x.size();
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) a[i] = x[i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / n));
  velk::host::fft(a);
  const double bin = kRate / n;
  double harmonic = 0.0, other = 0.0;
  for (size_t b = 3; b < n / 2; ++b) {
    const double f = b * bin;
    const double k = std::round(f / f0);
    const bool near = k >= 1 && std::fabs(f - k * f0) <= 4 * bin;
    if (near)
      harmonic += std::norm(a[b]);
    else if (f < below)
      other += std::norm(a[b]);
  }
  return other / harmonic;
}

std::vector<float> render(Oscillator& o, size_t n, float w, float inc) {
  const SynthTables& t = synthTables();
  std::vector<float> out(n);
  for (size_t at = 0; at < n; at += kChunk) o.render(out.data() + at, kChunk, w, w, inc, inc, t);
  return out;
}

Oscillator oscillator(int waveform) {
  Oscillator o;
  o.waveform = waveform;
  o.reset();
  return o;
}

// A pulse of the same width and pitch that jumps at sample boundaries.
std::vector<float> naivePulse(size_t n, float w, float inc) {
  std::vector<float> out(n);
  float phase = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    out[i] = (phase < w ? -1.0f : 1.0f) - 1.0f + 2.0f * w;
    phase += inc;
    if (phase >= 1.0f) phase -= 1.0f;
  }
  return out;
}

class PulseAliasing : public ::testing::TestWithParam<int> {};

TEST_P(PulseAliasing, FarBelowANaivePulse) {
  const int note = GetParam();
  const double f0 = 440.0 * std::exp2((note - 69) / 12.0);
  const float inc = static_cast<float>(f0 / kRate);
  for (float w : {0.5f, 0.25f}) {
    Oscillator o = oscillator(kPulse);
    const std::vector<float> x = render(o, 1 << 15, w, inc);
    const std::vector<float> y = naivePulse(1 << 15, w, inc);
    // Below 5 kHz, where folded partials are heard most, at least 15 dB less
    // power between the harmonics; over the whole band (near Nyquist the
    // averaging helps least) at least 6 dB less.
    const double low = inharmonicShare(x, f0, 5000.0), low_naive = inharmonicShare(y, f0, 5000.0);
    EXPECT_LT(low, low_naive * 0.0316) << "note " << note << ", width " << w << ": " << 10 * std::log10(low)
                                       << " dB against " << 10 * std::log10(low_naive) << " dB";
    const double all = inharmonicShare(x, f0), all_naive = inharmonicShare(y, f0);
    EXPECT_LT(all, all_naive * 0.25) << "note " << note << ", width " << w << ": " << 10 * std::log10(all)
                                     << " dB against " << 10 * std::log10(all_naive) << " dB";
  }
}

INSTANTIATE_TEST_SUITE_P(HighNotes, PulseAliasing, ::testing::Values(93, 100, 105, 110));

TEST(Oscillators, PulseHasItsWidthAndNoOffset) {
  for (float w : {0.5f, 0.25f, 0.8f}) {
    Oscillator o = oscillator(kPulse);
    const float inc = 1.0f / 200.0f;  // 200 samples a cycle
    const std::vector<float> x = render(o, 4096, w, inc);
    double mean = 0.0;
    int low = 0;
    for (size_t i = 400; i < 2400; ++i) {
      mean += x[i];
      low += x[i] < 0.0f ? 1 : 0;
    }
    EXPECT_NEAR(mean / 2000, 0.0, 0.02) << w;
    EXPECT_NEAR(low / 2000.0, w, 0.01) << "share of the cycle below the width " << w;
    // −1 below the width and +1 above, less the mean 1 − 2w.
    EXPECT_NEAR(*std::max_element(x.begin() + 400, x.end()), 2.0f * w, 1e-5);
    EXPECT_NEAR(*std::min_element(x.begin() + 400, x.end()), 2.0f * w - 2.0f, 1e-5);
  }
}

// The parabolas span −1..1, so their difference half a cycle apart is a
// triangle of ±2, whose odd harmonics fall as 16 ÷ (π²k²); nothing between them.
TEST(Oscillators, TriangleIsBandLimited) {
  const double f0 = 440.0 * std::exp2((57 - 69) / 12.0);  // 220 Hz
  Oscillator o = oscillator(kTriangle);
  const std::vector<float> x = render(o, 1 << 15, 0.5f * 0.9921875f + 0.00390625f, static_cast<float>(f0 / kRate));
  double peak = 0.0;
  for (size_t i = 1000; i < x.size(); ++i) peak = std::max(peak, std::fabs(static_cast<double>(x[i])));
  EXPECT_NEAR(peak, 2.0, 0.04);
  auto amplitude = [&](double f) {
    double re = 0, im = 0, ws = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      const double h = 0.5 - 0.5 * std::cos(2 * M_PI * i / x.size());
      re += x[i] * h * std::cos(2 * M_PI * f * i / kRate);
      im -= x[i] * h * std::sin(2 * M_PI * f * i / kRate);
      ws += h;
    }
    return 2 * std::hypot(re, im) / ws;
  };
  for (int k : {1, 3, 5, 7}) EXPECT_NEAR(amplitude(k * f0), 16.0 / (M_PI * M_PI * k * k), 0.01) << k;
  for (int k : {2, 4}) EXPECT_LT(amplitude(k * f0), 0.01) << k;

  // Near the top the parabola tables hold few harmonics, so little folds back.
  const double high = 440.0 * std::exp2((100 - 69) / 12.0);
  Oscillator top = oscillator(kTriangle);
  EXPECT_LT(inharmonicShare(render(top, 1 << 15, 0.5f, static_cast<float>(high / kRate)), high), 1e-3);
}

TEST(Oscillators, WhiteNoiseIsTheGeneratorFromItsSeed) {
  Oscillator o = oscillator(kWhiteNoise);
  const std::vector<float> x = render(o, 256, 0.5f, 0.01f);
  int32_t seed = kNoiseSeed;
  for (float v : x) {
    seed = static_cast<int32_t>(static_cast<uint32_t>(seed) * 214013u + 2531011u);
    ASSERT_EQ(v, static_cast<float>((static_cast<uint32_t>(seed) >> 16) & 0x7FFF) / 16384.0f - 1.0f);
  }
}

TEST(Oscillators, SyncNoiseRepeatsEveryCycle) {
  Oscillator o = oscillator(kSyncNoise);
  const std::vector<float> x = render(o, 64 * 40, 0.3f, 1.0f / 64.0f);  // exactly 64 samples a cycle
  for (size_t i = 64; i + 64 < x.size(); ++i) ASSERT_EQ(x[i], x[i + 64]) << i;
  // ...and is noise within the cycle.
  double mean = 0.0, square = 0.0;
  for (size_t i = 64; i < 128; ++i) mean += x[i], square += x[i] * x[i];
  EXPECT_GT(square / 64 - (mean / 64) * (mean / 64), 0.1);
}

TEST(Oscillators, TablesSelectTheTableAtOrAboveTheFrequency) {
  const SynthTables& t = synthTables();
  for (int j : {0, 40, 69, 100, 126}) {
    const int top = static_cast<int>(2.0 * parabolaFrequency(j));
    EXPECT_EQ(t.select[top], j);
    EXPECT_EQ(t.select[top + 1], j + 1);
  }
  EXPECT_EQ(t.select[32767], 127);
  EXPECT_FLOAT_EQ(t.normalisation[2048], 1.0f);
  EXPECT_FLOAT_EQ(t.normalisation[0], 100000.0f);
  // The parabolas span about −1..1.
  for (int j : {0, 40}) {
    const float* p = t.parabola[j];
    EXPECT_NEAR(*std::max_element(p, p + 4096), 1.0, 0.05) << j;
    EXPECT_NEAR(*std::min_element(p, p + 4096), -1.0, 0.05) << j;
  }
}

}  // namespace
