// The 4096-entry sine table of the modulated effects and the synth:
// entry i = sin(i × 6.28 ÷ 4096). The 6.28 (not 2π) is part of how these
// machines sound: the last entries stop a little short of a full cycle.
#pragma once

#include <cmath>
#include <cstdint>

namespace velk::dsp {

class SineTable {
 public:
  static constexpr int kSize = 4096;
  static constexpr uint32_t kMask = kSize - 1;

  SineTable() {
    for (int i = 0; i < kSize; ++i) entries_[i] = static_cast<float>(std::sin(i * 6.28 / kSize));
  }
  // Any index; it wraps modulo 4096.
  float operator[](uint32_t i) const { return entries_[i & kMask]; }
  const float* data() const { return entries_; }

 private:
  float entries_[kSize];
};

}  // namespace velk::dsp
