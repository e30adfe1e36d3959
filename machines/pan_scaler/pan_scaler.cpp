#include "pan_scaler.h"

#include <algorithm>
#include <cstdio>

namespace velk::pan_scaler {

namespace {

const pi::ParameterInfo kLeftRow{"Left", "Left pan extent", 0, 128, pi::kParameterValue, 0};
const pi::ParameterInfo kMaintainRow{"Maintain", "Maintain", 0, 2, pi::kParameterValue, 1};
const pi::ParameterInfo kRightRow{"Right", "Right pan extent", 0, 128, pi::kParameterValue, 128};
const pi::ParameterInfo kAllowFlipRow{"Allow Flip", "Allow channel flipping", 0, 1, pi::kParameterValue, 1};
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {&kLeftRow, &kMaintainRow, &kRightRow,
                                                                   &kAllowFlipRow};

constexpr int32_t kMaintainWidth = 0;
constexpr int32_t kMaintainCenter = 2;

}  // namespace

extern const pi::MachineInfo kInfo;
const pi::MachineInfo kInfo{
    pi::kInterfaceVersion,
    pi::kMachineEffect,
    mi::kParameterCount,
    kParameters,
    "Olm Spanor",
    "Spanor",
    "Velk Audio",
    "About",
    2,
};

mi::mi() {
  values = cells_;
  cells_[kLeft] = kLeftRow.default_value;
  cells_[kMaintain] = kMaintainRow.default_value;
  cells_[kRight] = kRightRow.default_value;
  cells_[kAllowFlip] = kAllowFlipRow.default_value;
}

void mi::SetParameter(int32_t index, int32_t a) {
  if (index < 0 || index >= kParameterCount) return;
  int32_t& l = cells_[kLeft];
  int32_t& r = cells_[kRight];
  const int32_t m = cells_[kMaintain];
  const int32_t f = cells_[kAllowFlip];
  const int32_t width = r - l;

  // Without flipping, one position may not pass the other: it either snaps to
  // the centre (when keeping the centre) or drags the other along.
  if (f == 0) {
    if (index == kLeft && a > r) {
      if (m == kMaintainCenter)
        a = kCenter;
      else
        r = a;
    } else if (index == kRight && a < l) {
      if (m == kMaintainCenter)
        a = kCenter;
      else
        l = a;
    }
  }
  // Switching flipping off un-flips a flipped image by meeting in the middle.
  if (index == kAllowFlip && a == 0 && m != kMaintainCenter && l > r) l = r = (l + r) / 2;

  // Keep the image centred: the positions mirror each other around 64.
  if (m == kMaintainCenter || (index == kMaintain && a == kMaintainCenter)) {
    if (index == kLeft) {
      r = kHardRight - a;
    } else if (index == kRight) {
      l = kHardRight - a;
    } else if (f == 0) {
      if (r > kCenter)
        l = kHardRight - r;
      else if (l < kCenter)
        r = kHardRight - l;
      else
        l = r = kCenter;
    } else if (index == kMaintain && a == kMaintainCenter) {
      r = kHardRight - l;
    }
  }

  // Keep the width: the other position follows, and this one stops where the
  // other would leave the range.
  if (m == kMaintainWidth) {
    if (index == kLeft) {
      a = std::clamp(a, kHardLeft - width, kHardRight - width);
      r = width + a;
    } else if (index == kRight) {
      a = std::clamp(a, kHardLeft + width, kHardRight + width);
      l = a - width;
    }
  }

  cells_[index] = a;
}

void mi::Process(float* left, float* right, int32_t sample_count, int32_t /*track_count*/) {
  if (sample_count <= 0) return;
  const int32_t l = cells_[kLeft], r = cells_[kRight];
  if (l == kHardLeft && r == kHardRight) return;
  // Positions over 128 are exact binary fractions, so these gains are exact.
  const float l_to_right = static_cast<float>(l) / 128.0f;
  const float l_to_left = 1.0f - l_to_right;
  const float r_to_right = static_cast<float>(r) / 128.0f;
  const float r_to_left = 1.0f - r_to_right;
  for (int32_t i = 0; i < sample_count; ++i) {
    const float xl = left[i], xr = right[i];
    right[i] = xr * r_to_right + xl * l_to_right;
    left[i] = xl * l_to_left + xr * r_to_left;
  }
}

void mi::OnCommand() {
  if (!host) return;
  host->ShowMessage("Spanor v. 0.1b\n\npan scaler for velk\nwritten by Velk Audio", "Olm", 0);
}

bool mi::DescribeParameter(char* text, int32_t index, int32_t value) {
  const char* s = nullptr;
  if (index == kMaintain)
    s = value == 0 ? "current width" : value == 1 ? "nothing" : "center";
  else if (index == kAllowFlip)
    s = value == 0 ? "no" : "yes";
  if (!s) return false;
  std::snprintf(text, 32, "%s", s);
  return true;
}

}  // namespace velk::pan_scaler
