/*
 * Turns a filter type, cutoff and quality into a FilterDesign: either biquad coefficients divided
 * by 1 + alpha, or the ladder's p, k and gain. Both public functions clamp the cutoff, pick a
 * Shape from the type and call design. Types out of range set kind to kNone, so runFilter returns
 * its input.
 */
#include "organ_filter.h"

#include <algorithm>

namespace velk::additive_synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum Shape { kLowPass, kLadderLowPass, kHighPass, kBandPass, kBandReject };

// `w` is the angle of the cutoff; `m` the ladder's cutoff as a fraction.
void design(FilterDesign& d, Shape shape, double w, double m, double q) {
  if (shape == kLadderLowPass) {
    // Example: m = 0.25 gives p = 0.25 × 1.6 = 0.4 and k = -0.2.
    const double p = m * (1.0 + 0.8 * (1.0 - m));
    d.kind = FilterKind::kLadder;
    d.p = static_cast<float>(p);
    d.k = static_cast<float>(2.0 * p - 1.0);
    d.gain = static_cast<float>((1.0 + ((1.0 - m) * (5.6 * (1.0 - m) * (1.0 - m) + m)) / 2.0) * q * 0.025);
    return;
  }
  const double sn = std::sin(w), cs = std::cos(w);
  double alpha = sn / (2.0 * q);
  double b0, b1, b2;
  switch (shape) {
    case kLowPass:
      b0 = b2 = (1.0 - cs) / 2.0;
      b1 = 1.0 - cs;
      break;
    case kHighPass:
      b0 = b2 = (1.0 + cs) / 2.0;
      b1 = -(1.0 + cs);
      break;
    default: {
      // The band shapes replace the q-based alpha with one driven by q to the fourth power and by
      // w.
      const double qq = q * 0.0005;
      alpha = sn * std::sinh(qq * qq * qq * qq * 4.0 + 0.1 * w / sn);
      if (shape == kBandPass) {
        b0 = alpha;
        b1 = 0.0;
        b2 = -alpha;
      } else {
        b0 = b2 = 1.0;
        b1 = -2.0 * cs;
      }
      break;
    }
  }
  // Every coefficient is divided by a0 = 1 + alpha, which leaves a0 = 1.
  const double norm = 1.0 + alpha;
  d.kind = FilterKind::kBiquad;
  d.b0 = static_cast<float>(b0 / norm);
  d.b1 = static_cast<float>(b1 / norm);
  d.b2 = static_cast<float>(b2 / norm);
  d.a1 = static_cast<float>(-2.0 * cs / norm);
  d.a2 = static_cast<float>((1.0 - alpha) / norm);
}

}  // namespace

void designNoteFilter(FilterDesign& d, int type, double hz, double q) {
  if (type < 2 || type > 11) {
    d.kind = FilterKind::kNone;
    return;
  }
  const double f = std::clamp(hz, 60.0, 21000.0);
  const bool doubled = type >= 7;
  // Types 2..6 and 7..11 both map to shapes 0..4; type 8 gives 6 % 5 = 1, the ladder.
  const Shape shape = static_cast<Shape>((type - 2) % 5);
  // At twice the cutoff the angle could pass π, where sin w turns negative and
  // the biquad's poles leave the unit circle: keep it just below.
  const double w = doubled ? std::min(kPi * f / 11025.0, 0.98 * kPi) : kPi * f / 22050.0;
  // The ladder's fraction doubles as well: 1000 Hz doubled gives m ≈ 0.045 instead of 0.023.
  const double m = doubled ? f / 22050.0 : f / 44100.0;
  design(d, shape, w, m, q);
}

void designGlobalFilter(FilterDesign& d, int type, double hz, double q) {
  if (type < 2 || type > 6) {
    d.kind = FilterKind::kNone;
    return;
  }
  const double f = std::clamp(hz, 50.0, 22000.0);
  // Type 3 maps to shape 1, the ladder.
  design(d, static_cast<Shape>(type - 2), kPi * f / 22050.0, f / 44100.0, q);
}

}  // namespace velk::additive_synth
