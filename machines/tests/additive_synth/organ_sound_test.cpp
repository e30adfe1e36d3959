// The organ as the host hears it: spectra of the organ types, pitch of the
// tunings, the envelope, the click remover, the DC blocker, the saturation
// cycle, the additional and modulation oscillators, and the track count.
#include "tests/additive_synth/fft_peaks.h"

#include <gtest/gtest.h>
#include "host/testkit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace velk::testkit;
using organ_test::dcBlockerGain;
using organ_test::Spectrum;

namespace {

constexpr double kRate = 44100.0;
constexpr int kSustainVol = 254;
// A sustained voice's level sits just below the sustain volume; one voice
// comes out as 0.6 × 0.3125 × 2 × level ÷ 3.1166667 per unit of the formula.
const double kSustainLevel = kSustainVol * 64700.0 / 255.0;
const double kFormulaGain = 0.6 * 0.3125 * 2.0 * kSustainLevel / (1.0 + 127.0 / 60.0);

// Frequency of an oscillator with divisor d for `note` at tuning reference `ref`.
double partialHz(double d, int note = 70, double ref = 251.33) {
  return std::pow(2.0, (note - 70) / 12.0) * 440.0 / 44100.0 * ref / d / (2.0 * M_PI) * kRate;
}

// One voice held on track 0 at full sustain.
Stereo sustainedNote(Rig& rig, int note, size_t samples) {
  rig.set("SustainVol", kSustainVol);
  rig.event(0, note);
  return rig.run(Stereo(samples));
}

// The organ formulas with sine tables: each term a coefficient times a
// product of sines (A, B) and cosines (Ac, Bc) of the partials.
struct Factor {
  int partial;  // 0-based
  bool cosine;
};
struct Term {
  double coefficient;
  std::vector<Factor> factors;
};
struct OrganCase {
  int type;
  std::vector<double> divisors;
  std::vector<Term> terms;
};

const std::vector<Term> kTwoProductsMinusOne = {
    {1, {{0, false}, {1, false}}}, {1, {{2, false}, {3, false}}}, {-1, {{4, true}}}};
const std::vector<Term> kDarkBright = {
    {1, {{0, false}, {1, false}}}, {1, {{2, false}, {3, false}}}, {-1, {{4, true}, {5, false}}}};
const std::vector<Term> kPhat = {
    {1, {{0, false}, {1, false}}}, {1, {{2, false}, {3, false}}}, {-1, {{4, true}}}, {-0.7, {{5, true}}}};

const OrganCase kOrganCases[] = {
    {1, {40, 41, 41.1, 42, 40.5}, kTwoProductsMinusOne},
    {2, {40, 40.2, 40.4, 40.6, 40.8}, kTwoProductsMinusOne},
    {3, {40, 40.2, 40.4, 40.6, 40.8, 22}, kDarkBright},
    {4, {40, 40.2, 40.4, 40.6, 40.8, 20}, kDarkBright},
    {5, {40, 40.2, 40.4, 40.6, 40.8, 80}, kPhat},
    {6,
     {40, 40.2, 40.3, 40.6, 40.8, 80, 80.2, 80.8},
     {{1, {{0, false}, {1, false}}},
      {1, {{2, false}, {3, false}}},
      {-1, {{4, true}}},
      {-0.5, {{5, true}, {6, true}, {7, true}}}}},
    {7,
     {40, 40.4, 40.6, 40.8, 80, 80.2, 80.4},
     {{1, {{0, false}}}, {1, {{1, false}, {2, false}}}, {-1, {{3, true}}}, {-0.6, {{4, true}, {5, true}, {6, true}}}}},
    {8, {20.1, 40, 20.6, 40.8, 30, 80}, kPhat},
    {9,
     {20.1, 40, 20.6, 40.8, 30, 80},
     {{1, {{0, false}, {1, false}, {2, false}, {3, false}}}, {-1.1, {{4, true}, {5, true}}}}},
};

struct Line {
  double hz;
  double amplitude;  // in units of the formula
};

// A product of k unit sinusoids is 2^(k-1) sinusoids of amplitude 2^-(k-1)
// at every sum and difference of their frequencies.
std::vector<Line> expectedLines(const OrganCase& c) {
  std::vector<Line> lines;
  for (const Term& t : c.terms) {
    const size_t k = t.factors.size();
    for (unsigned signs = 0; signs < (1u << (k - 1)); ++signs) {
      double hz = partialHz(c.divisors[static_cast<size_t>(t.factors[0].partial)]);
      for (size_t j = 1; j < k; ++j)
        hz += ((signs >> (j - 1)) & 1 ? -1.0 : 1.0) * partialHz(c.divisors[static_cast<size_t>(t.factors[j].partial)]);
      lines.push_back({std::fabs(hz), std::fabs(t.coefficient) / static_cast<double>(1u << (k - 1))});
    }
  }
  return lines;
}

class OrganTypes : public ::testing::TestWithParam<OrganCase> {};

TEST_P(OrganTypes, SpectrumHasTheLinesOfItsPartials) {
  const OrganCase& c = GetParam();
  Rig rig("additive_synth");
  rig.set("GlimType", c.type);
  Stereo out = sustainedNote(rig, 70, 44100 / 4 + (1u << 17));
  const Spectrum spectrum(out.left, 44100 / 4, 1u << 17, kRate);  // about 3 s of the held note

  const std::vector<Line> lines = expectedLines(c);
  int checked = 0;
  for (const Line& line : lines) {
    bool isolated = line.hz > 100.0;
    for (const Line& other : lines)
      if (&other != &line && std::fabs(other.hz - line.hz) < 3.0) isolated = false;
    if (!isolated) continue;
    ++checked;
    SCOPED_TRACE("line at " + std::to_string(line.hz) + " Hz");
    const double at = spectrum.peak(line.hz, 0.6);
    EXPECT_NEAR(at, line.hz, 0.02);
    const double expected = kFormulaGain * line.amplitude * dcBlockerGain(line.hz, kRate);
    EXPECT_NEAR(spectrum.amplitude(line.hz), expected, 0.03 * expected);
  }
  EXPECT_GE(checked, 3) << "too few isolated lines to judge type " << c.type;

  // Every strong peak of the spectrum is one of the expected lines.
  double weakest = 1.0;
  for (const Line& line : lines) weakest = std::min(weakest, line.amplitude);
  for (const Spectrum::Peak& p : spectrum.peaks(100.0, 5000.0, 0.5 * weakest * kFormulaGain)) {
    double nearest = 1e9;
    for (const Line& line : lines) nearest = std::min(nearest, std::fabs(line.hz - p.hz));
    EXPECT_LT(nearest, 1.0) << "unexpected peak at " << p.hz << " Hz, amplitude " << p.amplitude;
  }
}

INSTANTIATE_TEST_SUITE_P(AllNine, OrganTypes, ::testing::ValuesIn(kOrganCases),
                         [](const ::testing::TestParamInfo<OrganCase>& i) {
                           return "Type" + std::to_string(i.param.type);
                         });

struct TuningCase {
  int tuning;
  double reference;
  int note;
};

TEST(Tuning, ReferenceGivesThePitchOfTheDivisor40Partial) {
  const TuningCase cases[] = {{1, 251.33, 70},    {2, 440.0, 70},  {3, 247.95, 70},
                              {30000, 300.0, 70}, {1, 251.33, 58}, {1, 251.33, 82}};
  for (const TuningCase& c : cases) {
    SCOPED_TRACE("tuning " + std::to_string(c.tuning) + ", note " + std::to_string(c.note));
    Rig rig("additive_synth");
    rig.set("GlimType", 7);  // A(P1) at divisor 40 stands alone
    rig.set("Tuning", c.tuning);
    Stereo out = sustainedNote(rig, c.note, 44100 / 4 + 88200);
    const Spectrum spectrum(out.left, 44100 / 4, 88200, kRate);
    const double expected = std::pow(2.0, (c.note - 70) / 12.0) * 440.0 * c.reference / (80.0 * M_PI);
    EXPECT_NEAR(spectrum.peak(expected, 1.0), expected, 0.01);
  }
}

TEST(Tuning, StandardNote70IsConcertA) {
  Rig rig("additive_synth");
  rig.set("GlimType", 7);
  Stereo out = sustainedNote(rig, 70, 44100 / 4 + 88200);
  EXPECT_NEAR(Spectrum(out.left, 44100 / 4, 88200, kRate).peak(440.0, 1.0), 440.0, 0.01);
}

TEST(Tuning, AltTuneRaisesEveryPartialByTheRatioOfReferences) {
  std::vector<double> found[2];
  for (int tuning : {1, 2}) {
    Rig rig("additive_synth");
    rig.set("Tuning", tuning);
    Stereo out = sustainedNote(rig, 64, 44100 / 4 + 88200);
    const Spectrum s(out.left, 44100 / 4, 88200, kRate);
    const double scale = tuning == 1 ? 1.0 : 440.0 / 251.33;
    // Quick Glim's lone partial (divisor 40.5) and its sum line of P1 and P2.
    found[tuning - 1] = {s.peak(partialHz(40.5, 64) * scale, 1.0),
                         s.peak((partialHz(40, 64) + partialHz(41, 64)) * scale, 1.0)};
    if (tuning == 1) continue;
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(found[1][i] / found[0][i], 440.0 / 251.33, 1e-4);
  }
}

// The envelope level over windows of `w` samples, read against a machine
// that plays the same note at a constant level: attack volume 0 ends the
// attack after one step, and a sustain volume above that step holds the level
// at the attack rate (285 by default) for good.
std::vector<double> levels(const std::vector<float>& x, size_t w) {
  Rig reference("additive_synth");
  reference.set("GlimType", 7);
  reference.set("AttackVol", 0);
  reference.set("SustainVol", kSustainVol);
  reference.event(0, 70);
  const std::vector<float> r = reference.run(Stereo(x.size())).left;
  std::vector<double> e;
  for (size_t at = 0; at + w <= x.size(); at += w)
    e.push_back(285.0 * analysis::rms(x, at, at + w) / analysis::rms(r, at, at + w));
  return e;
}

TEST(Envelope, AttackRisesAtTheAttackRateToTheAttackVolumeThenDecays) {
  Rig rig("additive_synth");
  rig.set("GlimType", 7);
  rig.set("VCA-Attack", 1000);  // 5 per sample
  rig.set("VCA-Decay", 2000);   // 10 per sample
  rig.set("AttackVol", 254);
  rig.event(0, 70);
  Stereo out = rig.run(Stereo(44100));
  const double peak = 254 * 80000.0 / 255.0;
  const double attack_samples = peak / 5.0;  // about 15937
  const size_t w = 256;
  std::vector<double> e = levels(out.left, w);
  const size_t top = static_cast<size_t>(std::max_element(e.begin(), e.end()) - e.begin());
  EXPECT_NEAR((top + 0.5) * w, attack_samples, 1.5 * w);
  for (size_t k : {4u, 20u, 40u, 60u}) {
    const double t = (k + 0.5) * w;
    EXPECT_NEAR(e[k], 5.0 * t, 0.01 * 5.0 * t) << "attack at sample " << t;
  }
  for (double t : {attack_samples + 2000.0, attack_samples + 5000.0}) {
    const size_t k = static_cast<size_t>(t / w);
    const double expected = peak - 10.0 * ((k + 0.5) * w - attack_samples);
    EXPECT_NEAR(e[k], expected, 0.01 * peak) << "decay at sample " << t;
  }
  // Sustain volume 0: silent once the decay has run out.
  EXPECT_EQ(analysis::peak(out.left, static_cast<size_t>(1.5 * attack_samples) + w), 0.0);
}

TEST(Envelope, ReleaseFallsAtTheReleaseRate) {
  Rig rig("additive_synth");
  rig.set("GlimType", 7);
  rig.set("VCA-Release", 500);  // 2.5 per sample
  Stereo out = sustainedNote(rig, 70, 22050);
  rig.event(0, 120);
  out.append(rig.run(Stereo(44100)));
  const size_t w = 441;
  std::vector<double> e = levels(out.left, w);
  const double release_samples = kSustainLevel / 2.5;  // about 25778
  EXPECT_NEAR(e[40], kSustainLevel, 0.005 * kSustainLevel);
  for (double part : {0.25, 0.5, 0.75}) {
    const size_t k = static_cast<size_t>((22050 + part * release_samples) / w);
    const double expected = kSustainLevel - 2.5 * ((k + 0.5) * w - 22050);
    EXPECT_NEAR(e[k], expected, 0.01 * kSustainLevel) << part << " of the release";
  }
  // At most the last step below 0.8 is left of the level after the release time.
  const size_t after = 22050 + static_cast<size_t>(release_samples) + w;
  EXPECT_LT(analysis::rms(out.left, after), 1e-4 * analysis::rms(out.left, 11025, 22050));
}

TEST(DcBlocker, LeavesNoDcInALongNote) {
  Rig rig("additive_synth");
  rig.set("GlimType", 7);
  rig.set("WaveType1", 3);  // EvenSine: min(sin, 0) + 0.5, mean 0.5 − 1/π
  rig.set("WaveType2", 3);
  Stereo out = sustainedNote(rig, 70, 44100 * 6);
  // Unblocked, A(P1) and Ac(P4) cancel in DC but A(P2)·A(P3) and
  // 0.6·Bc(P5)·Bc(P6)·Bc(P7) leave mean² − 0.6·mean³.
  const double mean_table = 0.5 - 1.0 / M_PI;
  const double unblocked = kFormulaGain * (mean_table * mean_table - 0.6 * std::pow(mean_table, 3));
  ASSERT_GT(unblocked, 100.0);
  const size_t begin = 44100 * 2, end = 44100 * 6;
  double mean = 0.0;
  for (size_t i = begin; i < end; ++i) mean += out.left[i];
  mean /= static_cast<double>(end - begin);
  EXPECT_LT(std::fabs(mean), 0.02 * unblocked);
  EXPECT_GT(analysis::rms(out.left, begin, end), 1000.0);
}

TEST(Saturation, EightStepsDivideBySuccessiveAmounts) {
  const int amounts[8] = {1, 30, 60, 90, 127, 180, 220, 255};
  Rig plain("additive_synth"), cycled("additive_synth");
  for (int i = 0; i < 8; ++i) cycled.set("BitSaturate" + std::to_string(i + 1), amounts[i]);
  Stereo a = sustainedNote(plain, 70, 4096), b = sustainedNote(cycled, 70, 4096);
  int compared = 0;
  for (size_t n = 0; n < a.size(); ++n) {
    if (std::fabs(a.left[n]) < 1.0f) continue;
    // The first sample is at position 1 of the cycle.
    const double factor = 1.0 + amounts[(n + 1) % 8] / 60.0;
    EXPECT_NEAR(b.left[n] / a.left[n], (1.0 + 127.0 / 60.0) / factor, 1e-5) << "sample " << n;
    ++compared;
  }
  EXPECT_GT(compared, 3000);
}

TEST(ClickRemover, LimitsTheChangePerSample) {
  // After the limiter only the DC blocker and the division by 3.1166667 (and
  // the 0.6 of the mix) remain: out − 0.9912·out' = 0.6 (y − y') ÷ 3.1166667.
  const double to_output = 0.6 / (1.0 + 127.0 / 60.0);
  auto worst_step = [&](int anticlick) {
    Rig rig("additive_synth");
    rig.set("AntiClick", anticlick);
    Stereo out = sustainedNote(rig, 82, 8192);
    double worst = 0.0;
    for (size_t n = 1; n < out.size(); ++n)
      worst = std::max(worst, std::fabs(out.left[n] - 0.9912 * out.left[n - 1]) / to_output);
    return worst;
  };
  EXPECT_LE(worst_step(200), 100.0 + 0.05);  // limit v × 0.5
  EXPECT_LE(worst_step(2000), 1000.0 + 0.5);
  EXPECT_GT(worst_step(65535), 1000.0);  // "Off": a fresh note jumps freely
}

struct AdditionalCase {
  int mode;
  std::vector<std::pair<double, double>> lines;  // Hz and amplitude in formula units
  std::vector<double> absent;
};

TEST(AdditionalOscillators, SwitchChoosesWhichJoinTheSum) {
  // OSC1 at divisor 40 + 10, OSC2 at 40 + 20; volumes a half and a quarter.
  const int v1 = 32768, v2 = 16384;
  const double a1 = v1 / 65535.0, a2 = v2 / 65535.0;
  const double f1 = partialHz(50), f2 = partialHz(60);
  const AdditionalCase cases[] = {
      {1, {{f1, a1}}, {f2}},
      {2, {{f2, a2}}, {f1}},
      {3, {{f1, a1}, {f2, a2}}, {}},
      {4, {{f1, a1}, {f2, a2}}, {}},
      {5, {{f1 + f2, (a1 + a2) / 2}, {f1 - f2, (a1 + a2) / 2}}, {f1, f2}},
      {7, {}, {f1, f2}},
  };
  for (const AdditionalCase& c : cases) {
    SCOPED_TRACE("AdditionalOSCs " + std::to_string(c.mode));
    Rig rig("additive_synth");
    rig.set("GlimType", 7);
    rig.set("AdditionalOSCs", c.mode);
    rig.set("OSC1:Vol", v1);
    rig.set("OSC2:Vol", v2);
    rig.set("OSC1:RFreq", 32767 - 6400);   // term 10
    rig.set("OSC2:RFreq", 32767 - 12800);  // term 20
    Stereo out = sustainedNote(rig, 70, 44100 / 4 + 88200);
    const Spectrum s(out.left, 44100 / 4, 88200, kRate);
    for (auto [hz, amplitude] : c.lines) {
      hz = std::fabs(hz);
      // The additional oscillators join after the formula's 0.3125.
      const double expected = kFormulaGain / 0.3125 * amplitude * dcBlockerGain(hz, kRate);
      EXPECT_NEAR(s.amplitude(hz), expected, 0.03 * expected) << hz << " Hz";
    }
    for (double hz : c.absent) EXPECT_LT(s.amplitude(hz), 1e-3 * kFormulaGain) << hz << " Hz";
  }
}

// Output of a held note with some rows set.
std::vector<float> render(const std::vector<std::pair<std::string, int>>& rows, size_t samples = 8192,
                          int block = 256) {
  Rig rig("additive_synth");
  for (const auto& [name, value] : rows) rig.set(name, value);
  rig.set("SustainVol", kSustainVol);
  rig.event(0, 70);
  rig.event(1, 77);
  return rig.run(Stereo(samples), block).left;
}

TEST(Modulation, SubtractingOnOneGroupAddsLikeAddingButOnAllItSubtracts) {
  const std::vector<std::pair<std::string, int>> on = {
      {"OSCM1:Vol", 30000}, {"OSCM2:Vol", 20000}, {"AdditionalOSCs", 3}, {"OSC1:Vol", 20000}, {"OSC2:Vol", 20000}};
  auto with = [&](int type1, int type2) {
    auto rows = on;
    rows.push_back({"OSCM1:Type", type1});
    rows.push_back({"OSCM2:Type", type2});
    return render(rows);
  };
  for (auto [plus, minus] : {std::pair{6, 7}, {10, 11}, {14, 15}}) {
    SCOPED_TRACE("types " + std::to_string(plus) + " and " + std::to_string(minus));
    EXPECT_EQ(with(plus, 1), with(minus, 1));
    EXPECT_EQ(with(1, plus), with(1, minus));
  }
  const std::vector<float> unmodulated = render(on);
  const std::vector<float> add_all = with(2, 1), subtract_all = with(3, 1);
  EXPECT_NE(add_all, unmodulated);
  EXPECT_NE(subtract_all, unmodulated);
  EXPECT_NE(add_all, subtract_all);
}

TEST(Modulation, BothTypesOffLeaveTheModulationOscillatorsOut) {
  const std::vector<float> plain = render({});
  EXPECT_EQ(render({{"OSCM1:Vol", 65534}, {"OSCM2:Vol", 65534}, {"OSCM1:RFreq", 1}}), plain);
  EXPECT_NE(render({{"OSCM1:Vol", 65534}, {"OSCM1:Type", 4}}), plain);
}

TEST(Output, IndependentOfBlockSizeWhileNothingGlides) {
  // Modulation, additional oscillators and both filters on, at their own
  // default relative frequencies so that no term glides.
  const std::vector<std::pair<std::string, int>> rows = {
      {"GlimType", 6},     {"OSCM1:Vol", 30000},  {"OSCM1:Type", 5},      {"OSCM2:Vol", 9000},
      {"OSCM2:Type", 31},  {"AdditionalOSCs", 5}, {"OSC1:Vol", 40000},    {"OSC2:Vol", 30000},
      {"FNote:Filter", 3}, {"Filter:Type", 2},    {"Filter:CutOff", 4000}};
  const std::vector<float> reference = render(rows, 20000, 2048);
  for (int block : {1, 3, 31, 256, 4096}) EXPECT_EQ(render(rows, 20000, block), reference) << "blocks of " << block;
}

TEST(Output, OnlyTracksBelowTheTrackCountAreRenderedAndBothChannelsAgree) {
  Rig rig("additive_synth");
  rig.set("SustainVol", kSustainVol);
  rig.event(5, 70);
  std::vector<float> left(1024), right(1024, 1.0f);
  rig.machine().process(left.data(), right.data(), 1024, 5);
  EXPECT_EQ(analysis::peak(left), 0.0);
  EXPECT_EQ(analysis::peak(right), 0.0);  // overwritten, not added to
  rig.machine().process(left.data(), right.data(), 1024, 6);
  EXPECT_GT(analysis::peak(left), 1000.0);
  EXPECT_EQ(left, right);
}

TEST(Output, StopAllSilencesAtOnce) {
  Rig rig("additive_synth");
  rig.set("SustainVol", kSustainVol);
  for (int t = 0; t < 64; ++t) rig.event(t, 30 + t);
  EXPECT_GT(analysis::peak(rig.run(Stereo(4096)).left), 1000.0);
  rig.machine().stopAll();
  EXPECT_EQ(analysis::peak(rig.run(Stereo(256)).left), 0.0);
}

}  // namespace
