// Pan scaler: places the left input channel at one pan position and the right
// input channel at another, so the stereo image can be narrowed, moved or
// mirrored. Positions run from 0 (hard left) to 128 (hard right). Changing one
// position can move the other to keep the chosen relation ("Maintain"), so
// SetParameter rewrites other rows' cells in `values`.
#pragma once

#include <machine_interface.h>

#include <cstdint>

namespace velk::pan_scaler {

namespace pi = velk::plugin_interface;

class mi final : public pi::Machine<mi> {
 public:
  static constexpr int kParameterCount = 4;
  static constexpr int kCells = 16;     // cells allocated for `values`
  static constexpr int kLeft = 0;       // 0..128, where the left input goes
  static constexpr int kMaintain = 1;   // 0 current width, 1 nothing, 2 center
  static constexpr int kRight = 2;      // 0..128, where the right input goes
  static constexpr int kAllowFlip = 3;  // 0 no, 1 yes
  static constexpr int32_t kHardLeft = 0;
  static constexpr int32_t kCenter = 64;
  static constexpr int32_t kHardRight = 128;

  mi();

  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;
  void OnCommand() override;
  bool DescribeParameter(char* text, int32_t index, int32_t value) override;

 private:
  int32_t cells_[kCells] = {};
};

}  // namespace velk::pan_scaler
