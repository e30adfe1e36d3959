#include "band_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace velk::band_filter {

namespace {

constexpr int32_t kValue = pi::kParameterValue;
const pi::ParameterInfo kCentralRow{"Central", "Central Frequency", 1, 22050, kValue, 512};
const pi::ParameterInfo kWidthRow{"Width", "Frequency Width", 1, 2048, kValue, 1024};
const pi::ParameterInfo kTypeRow{"Type", "Type Selector", 0, 1, kValue, 0};
const pi::ParameterInfo kFrequencyLfoRow{"Frequency LFO", "Frequency center LFO", 0, 100, kValue, 0};
const pi::ParameterInfo kWidthLfoRow{"Width LFO", "Frequency width LFO", 0, 100, kValue, 0};
const pi::ParameterInfo kFrequencyInfluenceRow{
    "Frequency LFO influence", "Influence of the frequency center LFO", 0, 2000, kValue, 0};
const pi::ParameterInfo kWidthInfluenceRow{
    "Width LFO influence", "Influence of the frequency width LFO", 0, 500, kValue, 0};
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {
    &kCentralRow, &kWidthRow, &kTypeRow, &kFrequencyLfoRow, &kWidthLfoRow, &kFrequencyInfluenceRow, &kWidthInfluenceRow,
};

constexpr double kTwoPi = 2.0 * std::numbers::pi;

inline double quiet(double v) { return std::fabs(v) < mi::kSilenceFloor ? 0.0 : v; }

}  // namespace

extern const pi::MachineInfo kInfo;
const pi::MachineInfo kInfo{
    pi::kInterfaceVersion, pi::kMachineEffect, mi::kParameterCount,
    kParameters,           "Filter",           "Filter",
    "Velk Audio",          "Config",           3,
};

Coefficients design(int32_t type, double centre, double width) {
  const double w = kTwoPi * centre / kRate;
  const double r = 1.0 - width * std::numbers::pi / kRate;
  const double cw = std::cos(w);
  Coefficients c;
  c.a1 = -2.0 * r * cw;
  c.a2 = r * r;
  if (type == kBandPass) {
    const double k = std::sqrt(r) * (1.0 - r);
    c.b0 = 2.0 * k;
    c.b1 = -2.0 * k * cw;
    c.b2 = 0.0;
  } else {
    // Unity gain on the side of the spectrum away from the notch: at DC for
    // a notch in the upper half, at Nyquist for one in the lower half.
    const double g =
        w > std::numbers::pi / 2.0 ? (2.0 - 2.0 * cw) / (1.0 + c.a1 + c.a2) : (2.0 + 2.0 * cw) / (1.0 - c.a1 + c.a2);
    c.b0 = c.b2 = 1.0 / g;
    c.b1 = -2.0 * cw / g;
  }
  return c;
}

Lattice lattice(const Coefficients& c) {
  // Reflection coefficients of 1 + a1 z^-1 + a2 z^-2 and their cosines.
  const double k2 = c.a2, k1 = c.a1 / (1.0 + c.a2);
  const double q2 = std::sqrt(1.0 - k2 * k2), q1 = std::sqrt(1.0 - k1 * k1);
  // Per sample: f1 = q2 x - k2 s1; f0 = q1 f1 - k1 s0; s0' = f0; s1' = k1 f1 + q1 s0.
  Lattice l;
  l.a00 = -k1;
  l.a01 = -q1 * k2;
  l.a10 = q1;
  l.a11 = -k1 * k2;
  l.b0 = q1 * q2;
  l.b1 = k1 * q2;
  // The output matches the section's first three impulse-response samples:
  // h0 = d, h1 = c.b, h2 = c.A b. The system's determinant is q1 q2^2, not 0
  // for poles inside the unit circle.
  const double h0 = c.b0;
  const double h1 = c.b1 - c.a1 * h0;
  const double h2 = c.b2 - c.a1 * h1 - c.a2 * h0;
  const double ab0 = l.a00 * l.b0 + l.a01 * l.b1, ab1 = l.a10 * l.b0 + l.a11 * l.b1;
  const double det = l.b0 * ab1 - l.b1 * ab0;
  l.d = h0;
  l.c0 = (h1 * ab1 - h2 * l.b1) / det;
  l.c1 = (h2 * l.b0 - h1 * ab0) / det;
  return l;
}

mi::mi() {
  values = cells_;
  for (int i = 0; i < kParameterCount; ++i) cells_[i] = kParameters[i]->default_value;
  redesign(cells_[kCentral], cells_[kWidth]);
}

void mi::clearHistories() {
  channel_[0] = channel_[1] = History{};
  moving_[0] = moving_[1] = LatticeStates{};
  applied_valid_ = false;
}

void mi::redesign(double centre, double width) {
  centre_ = centre;
  width_ = width;
  c_ = design(cells_[kType], centre, width);
}

void mi::Prepare() { clearHistories(); }

void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kParameterCount) return;
  clearHistories();
  cells_[index] = value;
  redesign(cells_[kCentral], cells_[kWidth]);
}

void mi::Process(float* left, float* right, int32_t sample_count, int32_t /*track_count*/) {
  if (sample_count <= 0) return;
  const bool width_moves = cells_[kFrequencyLfo] != 0 && cells_[kFrequencyInfluence] != 0;
  const bool centre_moves = cells_[kWidthLfo] != 0 && cells_[kWidthInfluence] != 0;
  if (!width_moves && !centre_moves) {
    processDirect(left, right, sample_count);
    return;
  }
  // Once per block, whatever its length. The oscillator of rows 3 and 5
  // moves the width, the one of rows 4 and 6 the centre.
  time_ += kBlockSeconds;
  const double w =
      std::max(kSmallestMovedWidth,
               std::sin(time_ * cells_[kFrequencyLfo] * kTwoPi) * cells_[kFrequencyInfluence] + cells_[kWidth]);
  const double c =
      std::max(0.0, std::sin(time_ * cells_[kWidthLfo] * kTwoPi) * cells_[kWidthInfluence] + cells_[kCentral]);
  redesign(c, w);
  processLattice(left, right, sample_count);
}

// Both channels in one pass: their two recursions are independent, so the
// processor overlaps them.
void mi::processDirect(float* left, float* right, int32_t count) {
  const Coefficients k = c_;
  History l = channel_[0], r = channel_[1];
  // b2 is 0 for the band-pass, so one loop serves both types.
  for (int32_t i = 0; i < count; ++i) {
    const double xl = left[i], xr = right[i];
    const double yl = quiet(k.b0 * xl + k.b1 * l.x1 + k.b2 * l.x2 - k.a1 * l.y1 - k.a2 * l.y2);
    const double yr = quiet(k.b0 * xr + k.b1 * r.x1 + k.b2 * r.x2 - k.a1 * r.y1 - k.a2 * r.y2);
    l.x2 = l.x1;
    l.x1 = xl;
    l.y2 = l.y1;
    l.y1 = yl;
    r.x2 = r.x1;
    r.x1 = xr;
    r.y2 = r.y1;
    r.y1 = yr;
    left[i] = static_cast<float>(yl);
    right[i] = static_cast<float>(yr);
  }
  channel_[0] = l;
  channel_[1] = r;
}

void mi::processLattice(float* left, float* right, int32_t count) {
  const Lattice to = lattice(c_);
  const Lattice from = applied_valid_ ? applied_ : to;
  const int32_t glide = std::min(count, kGlide);
  LatticeStates l = moving_[0], r = moving_[1];
  for (int32_t done = 0; done < count;) {
    // States are flushed between short stretches rather than every sample;
    // no stretch is long enough for them to decay from the floor into the
    // subnormal range.
    const int32_t end = done + std::min<int32_t>(count - done, kFlushInterval);
    for (int32_t i = done; i < end; ++i) {
      // Every entry moves in a straight line from the last design to this
      // one: a mix of two lossless updates is itself lossless or lossy,
      // never a gain.
      Lattice f = to;
      if (i < glide - 1) {
        const double t = static_cast<double>(i + 1) / glide, u = 1.0 - t;
        f.a00 = u * from.a00 + t * to.a00;
        f.a01 = u * from.a01 + t * to.a01;
        f.a10 = u * from.a10 + t * to.a10;
        f.a11 = u * from.a11 + t * to.a11;
        f.b0 = u * from.b0 + t * to.b0;
        f.b1 = u * from.b1 + t * to.b1;
        f.d = u * from.d + t * to.d;
        f.c0 = u * from.c0 + t * to.c0;
        f.c1 = u * from.c1 + t * to.c1;
      }
      const double xl = left[i], xr = right[i];
      const double yl = f.d * xl + f.c0 * l.s0 + f.c1 * l.s1;
      const double yr = f.d * xr + f.c0 * r.s0 + f.c1 * r.s1;
      const double s0l = f.a00 * l.s0 + f.a01 * l.s1 + f.b0 * xl;
      l.s1 = f.a10 * l.s0 + f.a11 * l.s1 + f.b1 * xl;
      l.s0 = s0l;
      const double s0r = f.a00 * r.s0 + f.a01 * r.s1 + f.b0 * xr;
      r.s1 = f.a10 * r.s0 + f.a11 * r.s1 + f.b1 * xr;
      r.s0 = s0r;
      left[i] = static_cast<float>(quiet(yl));
      right[i] = static_cast<float>(quiet(yr));
    }
    for (LatticeStates* s : {&l, &r}) {
      s->s0 = quiet(s->s0);
      s->s1 = quiet(s->s1);
    }
    done = end;
  }
  moving_[0] = l;
  moving_[1] = r;
  applied_ = to;
  applied_valid_ = true;
}

void mi::OnCommand() {
  if (!host) return;
  host->ShowMessage(
      "Filter\n\n"
      "Band-stop and band-pass filter with two slow oscillators.\n\n"
      "Written by Velk Audio.",
      "~=[ Filter ]=~", 0);
}

bool mi::DescribeParameter(char* text, int32_t index, int32_t value) {
  if (index < 0 || index >= kParameterCount) return false;
  if (index == kType)
    std::snprintf(text, 32, "%s", value == kBandStop ? "BandStop" : "BandPass");
  else
    std::snprintf(text, 32, "%i Hz", static_cast<int>(value));
  return true;
}

}  // namespace velk::band_filter
