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
const pi::ParameterInfo kFrequencyInfluenceRow{"Frequency LFO influence", "Influence of the frequency center LFO",
                                               0, 2000, kValue, 0};
const pi::ParameterInfo kWidthInfluenceRow{"Width LFO influence", "Influence of the frequency width LFO", 0, 500,
                                           kValue, 0};
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {
    &kCentralRow,  &kWidthRow, &kTypeRow, &kFrequencyLfoRow, &kWidthLfoRow, &kFrequencyInfluenceRow,
    &kWidthInfluenceRow,
};

constexpr double kTwoPi = 2.0 * std::numbers::pi;

inline double quiet(double v) { return std::fabs(v) < mi::kSilenceFloor ? 0.0 : v; }

}  // namespace

extern const pi::MachineInfo kInfo;
const pi::MachineInfo kInfo{
    pi::kInterfaceVersion, pi::kMachineEffect, mi::kParameterCount, kParameters, "Filter", "Filter",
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
    const double g = w > std::numbers::pi / 2.0 ? (2.0 - 2.0 * cw) / (1.0 + c.a1 + c.a2)
                                                : (2.0 + 2.0 * cw) / (1.0 - c.a1 + c.a2);
    c.b0 = c.b2 = 1.0 / g;
    c.b1 = -2.0 * cw / g;
  }
  return c;
}

StateVariable stateVariable(const Coefficients& c) {
  // Bilinear-transform pairing of 1 + a1 z^-1 + a2 z^-2 with a trapezoidal
  // state-variable filter; the mix is solved at z = 1, z = -1 and z^-2.
  const double at_dc = 1.0 + c.a1 + c.a2;       // denominator at z = 1
  const double at_nyquist = 1.0 - c.a1 + c.a2;  // and at z = -1
  StateVariable s;
  s.g = std::sqrt(at_dc / at_nyquist);
  s.k = 2.0 * (1.0 - c.a2) / (at_nyquist * s.g);
  const double scale = 4.0 / at_nyquist;
  const double low = (c.b0 + c.b1 + c.b2) / at_dc;
  const double high = (c.b0 - c.b1 + c.b2) / at_nyquist;
  const double band = (high + low * s.g * s.g - scale * c.b2) / s.g;
  // high-pass = input - k * band - low
  s.input = high;
  s.band = band - s.k * high;
  s.low = low - high;
  return s;
}

mi::mi() {
  values = cells_;
  for (int i = 0; i < kParameterCount; ++i) cells_[i] = kParameters[i]->default_value;
  redesign(cells_[kCentral], cells_[kWidth]);
}

void mi::clearHistories() {
  channel_[0] = channel_[1] = History{};
  moving_[0] = moving_[1] = Integrators{};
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
  const double w = std::max(
      kSmallestMovedWidth,
      std::sin(time_ * cells_[kFrequencyLfo] * kTwoPi) * cells_[kFrequencyInfluence] + cells_[kWidth]);
  const double c =
      std::max(0.0, std::sin(time_ * cells_[kWidthLfo] * kTwoPi) * cells_[kWidthInfluence] + cells_[kCentral]);
  redesign(c, w);
  processStateVariable(left, right, sample_count);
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

void mi::processStateVariable(float* left, float* right, int32_t count) {
  // The trapezoidal integrators written out as one 2x2 update of their two
  // states (band s1, low s2), which keeps the per-sample dependency short:
  //   s1' = a11 s1 + a12 s2 + b1 x,   s2' = a21 s1 + a22 s2 + b2 x,
  //   y = d x + c1 s1 + c2 s2.
  const StateVariable f = stateVariable(c_);
  const double m1 = 1.0 / (1.0 + f.g * (f.g + f.k));
  const double m2 = f.g * m1;
  const double m3 = f.g * m2;
  const double a11 = 2.0 * m1 - 1.0, a12 = -2.0 * m2, b1 = 2.0 * m2;
  const double a21 = 2.0 * m2, a22 = 1.0 - 2.0 * m3, b2 = 2.0 * m3;
  const double d = f.input + f.band * m2 + f.low * m3;
  const double c1 = f.band * m1 + f.low * m2;
  const double c2 = -f.band * m2 + f.low * (1.0 - m3);
  Integrators l = moving_[0], r = moving_[1];
  for (int32_t done = 0; done < count;) {
    // States are flushed between short stretches rather than every sample;
    // no stretch is long enough for them to decay from the floor into the
    // subnormal range.
    const int32_t end = done + std::min<int32_t>(count - done, kFlushInterval);
    for (int32_t i = done; i < end; ++i) {
      const double xl = left[i], xr = right[i];
      const double yl = d * xl + c1 * l.band + c2 * l.low;
      const double yr = d * xr + c1 * r.band + c2 * r.low;
      const double band_l = a11 * l.band + a12 * l.low + b1 * xl;
      l.low = a21 * l.band + a22 * l.low + b2 * xl;
      l.band = band_l;
      const double band_r = a11 * r.band + a12 * r.low + b1 * xr;
      r.low = a21 * r.band + a22 * r.low + b2 * xr;
      r.band = band_r;
      left[i] = static_cast<float>(quiet(yl));
      right[i] = static_cast<float>(quiet(yr));
    }
    for (Integrators* s : {&l, &r}) {
      s->band = quiet(s->band);
      s->low = quiet(s->low);
    }
    done = end;
  }
  moving_[0] = l;
  moving_[1] = r;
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
