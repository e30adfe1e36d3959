// The two-stage state-variable filter on its own: exact first samples and the
// notch at the frequency its coefficient sets.
#include "dsp/state_variable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dsp = velk::dsp;

namespace {

TEST(StateVariable, FirstSamplesOfAStepByHand) {
  // Input 1 from rest, g = 0.5, stage 1 undamped (damping 1):
  //   low = 0, high = 1, band = 0.5   then   low = 0.25, high = 0.25, band = 0.625
  dsp::SvfStage s;
  dsp::SvfOutputs a = dsp::svfStep<false>(s, 1.0f, 0.5f, 1.0f);
  EXPECT_EQ(a.low, 0.0f);
  EXPECT_EQ(a.high, 1.0f);
  EXPECT_EQ(a.band, 0.5f);
  EXPECT_EQ(a.notch, 1.0f);
  dsp::SvfOutputs b = dsp::svfStep<false>(s, 1.0f, 0.5f, 1.0f);
  EXPECT_EQ(b.low, 0.25f);
  EXPECT_EQ(b.high, 0.25f);
  EXPECT_EQ(b.band, 0.625f);
  EXPECT_EQ(b.notch, 0.5f);
}

TEST(StateVariable, FlushClearsSubnormalStates) {
  dsp::SvfStage s;
  s.low = 1e-39f;
  s.band = -1e-40f;
  dsp::svfStep<true>(s, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(s.low, 0.0f);
  EXPECT_EQ(s.band, 0.0f);
}

// Floored stages compute what unfloored ones do, except that a stage whose
// low and band are both below the floor in magnitude is set to rest, and a
// single state far below it is cleared on its own.
TEST(StateVariable, FlooredStepRestsBelowTheFloorAndClearsStatesFarBelowIt) {
  const float floor = 1e-15f;
  const float far_below = floor * dsp::kSvfComponentFloor / 2.0f;
  struct Case {
    float low, band;
    bool low_cleared, band_cleared;
  };
  const Case cases[] = {{5e-16f, -5e-16f, true, true},   {-5e-16f, 0.0f, true, true},
                        {5e-16f, 2e-15f, false, false},  {2e-15f, -5e-16f, false, false},
                        {0.25f, -0.25f, false, false},   {-2e-15f, 2e-15f, false, false},
                        {0.25f, far_below, false, true}, {-far_below, 3e-15f, true, false}};
  for (const Case& c : cases) {
    dsp::SvfStage plain, floored;
    plain.low = floored.low = c.low;
    plain.band = floored.band = c.band;
    const dsp::SvfOutputs a = dsp::svfStep<false>(plain, 0.0f, 0.0f, 1.0f);
    const dsp::SvfOutputs b = dsp::svfStepFloored(floored, 0.0f, 0.0f, 1.0f, floor);
    EXPECT_EQ(floored.low, c.low_cleared ? 0.0f : plain.low) << c.low << " " << c.band;
    EXPECT_EQ(floored.band, c.band_cleared ? 0.0f : plain.band) << c.low << " " << c.band;
    EXPECT_EQ(b.low, floored.low) << c.low << " " << c.band;
    EXPECT_EQ(b.band, floored.band) << c.low << " " << c.band;
    EXPECT_EQ(b.high, a.high) << c.low << " " << c.band;
  }
}

// Amplitude of the filter's steady response to a unit sine.
double response(int type, float g, double cycles_per_sample) {
  dsp::TwoStageSvf f;
  double peak = 0.0;
  const int n = 40000;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(std::sin(2.0 * M_PI * cycles_per_sample * i));
    const float y = f.process<false>(x, g, 1.0f, type);
    if (i > n / 2) peak = std::fmax(peak, std::fabs(y));
  }
  return peak;
}

TEST(StateVariable, NotchNullsWhereTheCoefficientSetsIt) {
  // The notch's zeros lie on the unit circle at cos ω = 1 − g²/2.
  for (float g : {0.1f, 0.4f, 0.9f}) {
    const double f0 = 2.0 * std::asin(g / 2.0) / (2.0 * M_PI);
    EXPECT_LT(response(dsp::kNotch, g, f0), 0.01) << "g " << g;
    EXPECT_GT(response(dsp::kNotch, g, f0 / 4.0), 0.8) << "g " << g;
    EXPECT_GT(response(dsp::kLowPass, g, f0 / 20.0), 0.95) << "g " << g;
  }
}

}  // namespace
