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
    processDirect(left, sample_count, channel_[0]);
    processDirect(right, sample_count, channel_[1]);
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
  processStateVariable(left, sample_count, moving_[0]);
  processStateVariable(right, sample_count, moving_[1]);
}

void mi::processDirect(float* io, int32_t count, History& state) const {
  const Coefficients k = c_;
  History h = state;
  // b2 is 0 for the band-pass, so one loop serves both types.
  for (int32_t i = 0; i < count; ++i) {
    const double x = io[i];
    const double y = quiet(k.b0 * x + k.b1 * h.x1 + k.b2 * h.x2 - k.a1 * h.y1 - k.a2 * h.y2);
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    io[i] = static_cast<float>(y);
  }
  state = h;
}

void mi::processStateVariable(float* io, int32_t count, Integrators& state) const {
  const StateVariable f = stateVariable(c_);
  const double m1 = 1.0 / (1.0 + f.g * (f.g + f.k));
  const double m2 = f.g * m1;
  const double m3 = f.g * m2;
  double band_state = state.band, low_state = state.low;
  for (int32_t i = 0; i < count; ++i) {
    const double x = io[i];
    const double v3 = x - low_state;
    const double band = m1 * band_state + m2 * v3;
    const double low = low_state + m2 * band_state + m3 * v3;
    band_state = quiet(2.0 * band - band_state);
    low_state = quiet(2.0 * low - low_state);
    io[i] = static_cast<float>(quiet(f.input * x + f.band * band + f.low * low));
  }
  state.band = band_state;
  state.low = low_state;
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
