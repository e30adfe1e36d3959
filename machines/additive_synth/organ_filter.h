// The filters of the organ: a biquad in direct form I (low-pass, high-pass,
// band-pass, band-reject) and a four-stage ladder low-pass, designed by type.
//
// Note filter types (row "FNote:Filter"): 2-6 LP, LP Moog, HP, BP, BR at the
// cutoff; 7-11 the same at twice the cutoff; others pass. Global filter types
// (row "Filter:Type"): 2-6 as the note filter; others pass.
#pragma once

#include <cmath>

namespace velk::additive_synth {

enum class FilterKind { kNone, kBiquad, kLadder };

struct FilterDesign {
  FilterKind kind = FilterKind::kNone;
  float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // biquad, normalised
  float p = 0, k = 0, gain = 0;                  // ladder
};

struct FilterState {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;                                  // biquad
  float in = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, p1 = 0, p2 = 0, p3 = 0;  // ladder
};

// Designs note filter `type` (1..16) at cutoff `hz` (clamped to 60..21000)
// with quality `q`. Types outside 2..11 keep `d`'s coefficients and pass.
void designNoteFilter(FilterDesign& d, int type, double hz, double q);
// Designs global filter `type` (1..7) at `hz` (clamped to 50..22000).
void designGlobalFilter(FilterDesign& d, int type, double hz, double q);

// A state this small (far below anything audible at either scale) is zero, so
// that a filter fed silence decays to exact zero instead of into subnormals.
inline float flushTiny(float v) { return std::fabs(v) < 1e-20f ? 0.0f : v; }

inline float runFilter(const FilterDesign& d, FilterState& s, float x) {
  if (d.kind == FilterKind::kBiquad) {
    // The last output enters last: it is all that waits on the previous sample.
    float y = (d.b0 * x + d.b1 * s.x1 + d.b2 * s.x2 - d.a2 * s.y2) - d.a1 * s.y1;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = flushTiny(y);
    return s.y1;
  }
  if (d.kind == FilterKind::kLadder) {
    x = x < -50000.0f ? -50000.0f : (x > 50000.0f ? 50000.0f : x);
    // Each stage is (input + previous input) × p − k × previous output; the
    // parts known from the previous sample are summed first so that only one
    // multiply and add per stage wait on the stage before.
    const float in = x * (1.0f / 50000.0f) - d.gain * s.s4;
    const float y1 = d.p * in + (d.p * s.in - d.k * s.s1);
    const float y2 = d.p * y1 + (d.p * s.p1 - d.k * s.s2);
    const float y3 = d.p * y2 + (d.p * s.p2 - d.k * s.s3);
    float y4 = d.p * y3 + (d.p * s.p3 - d.k * s.s4);
    // The cube of a state this small would leave the normal float range.
    if (std::fabs(y4) > 1e-12f) y4 -= (y4 * y4) * (y4 * 0.166667f);
    s.in = flushTiny(in);
    s.s1 = s.p1 = flushTiny(y1);
    s.s2 = s.p2 = flushTiny(y2);
    s.s3 = s.p3 = flushTiny(y3);
    s.s4 = std::fabs(y4) < 1e-12f ? 0.0f : y4;
    return s.s4 * d.gain * 50000.0f;
  }
  return x;
}

}  // namespace velk::additive_synth
