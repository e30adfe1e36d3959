// The voices' sine against the library's over many cycles, near its zero
// crossings and peaks, and without underflow anywhere.
#include <gtest/gtest.h>

#include "fm_synth/fm_synth.h"

#include <cmath>
#include <xmmintrin.h>

using velk::fm_synth::sinCycles;

TEST(FmSine, MatchesTheLibrarySine) {
  double worst = 0.0;
  for (int i = -400000; i <= 400000; ++i) {
    const float x = static_cast<float>(i) * 2.5e-5f;  // ten cycles either way
    worst = std::max(worst, std::fabs(sinCycles(x) - std::sin(2.0 * M_PI * static_cast<double>(x))));
  }
  EXPECT_LT(worst, 3e-7);
  for (float x : {0.0f, 0.25f, 0.5f, 0.75f, -0.25f, 3.0f, -7.5f})
    EXPECT_NEAR(sinCycles(x), std::sin(2.0 * M_PI * x), 2e-7) << x;
}

TEST(FmSine, TinyArgumentsDoNotUnderflow) {
  _mm_setcsr(_mm_getcsr() & ~0x30u);  // clear the underflow and precision flags
  float sum = 0.0f;
  for (float x : {1e-6f, -3e-9f, 1e-15f, 0.5f + 6e-8f, 1.0f - 6e-8f, 2e-18f}) {
    sum += sinCycles(x);
    EXPECT_NEAR(sinCycles(x), std::sin(2.0 * M_PI * static_cast<double>(x)), 1e-7) << x;
  }
  EXPECT_EQ(_mm_getcsr() & 0x10u, 0u) << "underflow flag";
  EXPECT_TRUE(std::isfinite(sum));
}
