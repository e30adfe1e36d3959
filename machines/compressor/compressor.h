// Compressor: input gain, a stereo-linked peak compressor whose gain follows
// its target with attack and release smoothing, an optional tanh soft
// clipper. Its times count samples at a fixed 44100 per second.
#pragma once

#include <machine_interface.h>

#include <cstdint>

namespace velk::compressor {

namespace pi = velk::plugin_interface;

class mi final : public pi::Machine<mi> {
 public:
  static constexpr int kParameterCount = 6;
  enum Row { kInputGain, kThreshold, kRatio, kAttack, kRelease, kSoftClip };

  mi();

  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;
  bool DescribeParameter(char* text, int32_t index, int32_t value) override;
  void OnCommand() override;

  float gain() const { return gain_; }

 private:
  int32_t cells_[kParameterCount];
  float gain_ = 0.0f;  // the compressor's current gain; a fresh machine starts silent
};

}  // namespace velk::compressor
