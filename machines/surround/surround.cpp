/*
 * Implements the surround effect. Each parameter change, Prepare, and any tick that finds the
 * host's rate changed recompute a low-pass biquad. Process then rewrites only the left buffer as
 * twice the filtered signal minus the input, carrying two input histories, two output histories
 * and a sign-flipping offset from block to block. Work mode 1 leaves the buffer as it is.
 */
#include "surround.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace velk::surround {

namespace {

const pi::ParameterInfo kCutoffRow{"Cutoff Frequency", "Cutoff for HighPass Filter", 0, 1000, pi::kParameterValue, 400};
const pi::ParameterInfo kWorkModeRow{"Work Mode", "Working model for the surround", 0, 1, pi::kParameterValue, 0};
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {&kCutoffRow, &kWorkModeRow};

}  // namespace

// Declared extern because a namespace-scope const object would otherwise have internal linkage,
// and exports.cpp must reach it.
extern const pi::MachineInfo kInfo;
const pi::MachineInfo kInfo{
    pi::kInterfaceVersion,
    pi::kMachineEffect,
    mi::kParameterCount,
    kParameters,
    "surroundv1.2",
    "Surround",
    "Velk Audio",
    "About",
    2,
};

// Every coefficient is divided by a0 = 1 + sin w. The b's sum to 2k(1 − c) and 1 + a1 + a2 is also
// k(2 − 2c), so the DC gain is exactly 1. b0 − b1 + b2 is 0, so the Nyquist gain is 0. For
// example, 400 Hz at 44100 gives w ≈ 0.057, a1 ≈ −1.889 and a2 ≈ 0.892.
Coefficients lowpass(double cutoff, double rate) {
  const double w = 2.0 * std::numbers::pi * cutoff / rate;
  const double s = std::sin(w), c = std::cos(w);
  const double k = 1.0 / (1.0 + s);
  Coefficients r;
  r.b0 = r.b2 = k * (1.0 - c) / 2.0;
  r.b1 = k * (1.0 - c);
  r.a1 = k * (-2.0 * c);
  r.a2 = k * (1.0 - s);
  return r;
}

mi::mi() {
  values = cells_;
  cells_[kCutoff] = kCutoffRow.default_value;
  cells_[kWorkMode] = kWorkModeRow.default_value;
}

// The rate is recorded before the work-mode check, so in mode 1 OnTick does not keep retrying. The
// histories are zeroed only on the first computation, so later cutoff changes keep the running
// filter state.
void mi::updateCoefficients() {
  if (!host) return;
  rate_ = host->SampleRate();
  if (cells_[kWorkMode] == 1) return;
  // A host without a rate cannot place the cutoff; keep what we have.
  if (rate_ <= 0) return;
  c_ = lowpass(cells_[kCutoff], rate_);
  if (!computed_) {
    x1_ = x2_ = y1_ = y2_ = 0.0;
    computed_ = true;
  }
}

void mi::Prepare() { updateCoefficients(); }

void mi::OnTick() {
  if (host && host->SampleRate() != rate_) updateCoefficients();
}

void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kParameterCount) return;
  cells_[index] = value;
  updateCoefficients();
}

void mi::Process(float* left, float* /*right*/, int32_t sample_count, int32_t /*track_count*/) {
  if (sample_count <= 0 || cells_[kWorkMode] == 1) return;
  if (!computed_) {
    // Only a host that skipped Prepare gets here.
    updateCoefficients();
    if (!computed_) return;
  }
  const Coefficients c = c_;
  double x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_, offset = offset_;
  for (int32_t i = 0; i < sample_count; ++i) {
    const double x = left[i];
    const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    // The offset flips sign every sample and is added only to the fed-back y1, never to out.
    offset = -offset;
    y1 = y + offset;
    // At DC y ≈ x, so out ≈ x; near Nyquist y ≈ 0, so out ≈ −x.
    const double out = 2.0 * y - x;
    left[i] = std::fabs(out) < kSilenceFloor ? 0.0f : static_cast<float>(out);
  }
  x1_ = x1;
  x2_ = x2;
  y1_ = y1;
  y2_ = y2;
  offset_ = offset;
}

void mi::OnCommand() {
  if (!host) return;
  host->ShowMessage(
      "Surround v1.2\n\n"
      "Widens the stereo image by turning over the phase of the left channel's high band.\n\n"
      "Written by the Velk Audio team.",
      "-=Vedrin=- [Surround]", 0);
}

bool mi::DescribeParameter(char* text, int32_t index, int32_t value) {
  switch (index) {
    case kCutoff:
      std::snprintf(text, 32, "%i Hz", static_cast<int>(value));
      return true;
    case kWorkMode:
      std::snprintf(text, 32, "%s", value == 0 ? "On" : "Off");
      return true;
    default:
      return false;
  }
}

}  // namespace velk::surround
