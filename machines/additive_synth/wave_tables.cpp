#include "wave_tables.h"

#include <algorithm>

namespace velk::additive_synth {

namespace {

constexpr double kStep = kTwoPi / kTableSize;
constexpr double kPi = kTwoPi / 2.0;

struct CycleShape {
  int peak_at;    // entry of the peak
  int trough_at;  // entry of the trough
  double trough;
};
// Peak at about 32 % and 38 % of the cycle, troughs near 63 % and 68 %.
constexpr CycleShape kShapes[2] = {{3528, 6946, -0.45}, {4190, 7497, -0.40}};
constexpr double kPeak = 0.99994;

}  // namespace

void fillSineTables(float* sine, float* cosine) {
  for (int i = 0; i < kTableSize; ++i) {
    sine[i] = static_cast<float>(std::sin(i * kStep));
    cosine[i] = static_cast<float>(std::cos(i * kStep));
  }
}

float storedCycle(int type, int i) {
  const CycleShape& s = kShapes[type == kSaw303b ? 1 : 0];
  double y;
  if (i <= s.peak_at) {
    // Rise: slow at first, steepest late, level at the peak.
    double u = static_cast<double>(i) / s.peak_at;
    y = kPeak * 0.5 * (1.0 - std::cos(kPi * u * u));
  } else if (i <= s.trough_at) {
    double u = static_cast<double>(i - s.peak_at) / (s.trough_at - s.peak_at);
    y = s.trough + (kPeak - s.trough) * 0.5 * (1.0 + std::cos(kPi * u));
  } else {
    double u = static_cast<double>(i - s.trough_at) / (kTableSize - s.trough_at);
    y = s.trough * 0.5 * (1.0 + std::cos(kPi * u));
  }
  // Entries this close to zero are zero: products of several of them would
  // otherwise sink below the smallest normal float.
  if (std::fabs(y) < 1e-6) y = 0.0;
  return static_cast<float>(y);
}

bool buildWaveTable(int type, float* sp, float* cp) {
  if (type < 0 || type >= kWaveTypeCount) return false;
  for (int i = 0; i < kTableSize; ++i) {
    const double s = std::sin(i * kStep), c = std::cos(i * kStep);
    double a, b;
    switch (type) {
      case kSine:
        a = s;
        b = c;
        break;
      case kSaws:
        a = static_cast<double>(i) / kTableSize - 0.5;
        b = 0.5 - static_cast<double>(i) / kTableSize;
        break;
      case kHalfSine:
        a = std::max(s, 0.0);
        b = std::max(c, 0.0);
        break;
      case kEvenSine:
        a = std::min(s, 0.0) + 0.5;
        b = std::min(c, 0.0) + 0.5;
        break;
      case kInvEvenSine:
        a = std::max(s, 0.0) - 0.5;
        b = std::max(c, 0.0) - 0.5;
        break;
      case kSquare:
        a = s > 0.0 ? 0.5 : -0.5;
        b = c > 0.0 ? 0.5 : -0.5;
        break;
      default:
        a = b = storedCycle(type, i);
        break;
    }
    sp[i] = static_cast<float>(a);
    cp[i] = static_cast<float>(b);
  }
  return true;
}

}  // namespace velk::additive_synth
