// Test-only machines for the validator: a clean effect (a gain with a one-pole
// smoother) and a clean generator (one sine voice per track), each built
// again with one deliberate fault selected by FAULT, so the validator's tests
// can show that each check catches what it is there for.
#include "framework/machine_interface.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifndef FAULT
#define FAULT 0
#endif
#ifndef GENERATOR
#define GENERATOR 0
#endif

// Faults
#define F_VERSION 1           // interface version 10
#define F_DEFAULT 2           // default outside the range
#define F_ALLOCATES 3         // allocates in Process
#define F_ZERO_COUNT 4        // writes the buffers when handed 0 samples
#define F_NAN_AT_MAX 5        // NaN when the gain is at its maximum
#define F_DESCRIBE 6          // writes the buffer and answers false
#define F_PER_BLOCK 7         // updates its smoother once per block
#define F_SHARED 8            // keeps its state in a global: machines interfere
#define F_SUBNORMAL 9         // lets a decaying state reach the output as subnormals
#define F_HOST_IN_PROCESS 10  // asks the host for the rate inside Process
#define F_EXTRA_EXPORT 11     // exports one more symbol
#define F_NEVER_SILENT 12     // a constant offset in the output forever
#define F_IGNORES_STOP 13     // generator: StopAll does nothing
#define F_VALUES 14           // SetParameter does not keep the value

namespace pi = velk::plugin_interface;

namespace {

const pi::ParameterInfo kHeading{"Tone", "Tone", 0, 0, pi::kParameterHeading, 0};
const pi::ParameterInfo kGain{"Gain", "Gain", 0, 255, pi::kParameterValue, FAULT == F_DEFAULT ? 300 : 128};
const pi::ParameterInfo kSpacer{"", "", 0, 0, pi::kParameterValue, 0};
const pi::ParameterInfo* const kParameters[] = {&kHeading, &kGain, &kSpacer};
const pi::MachineInfo kInfo{FAULT == F_VERSION ? 10 : pi::kInterfaceVersion,
                            GENERATOR ? pi::kMachineGenerator : pi::kMachineEffect,
                            3,
                            kParameters,
                            "Test machine",
                            "Test",
                            "Tests",
                            "About",
                            1};

float g_shared_state = 0.0f;

class mi final : public pi::Machine<mi> {
 public:
  mi() {
    values = cells_;
    cells_[1] = kGain.default_value;
    target_ = cells_[1] / 128.0f;
  }
  void Prepare() override { rate_ = host->SampleRate(); }
  void SetParameter(int32_t index, int32_t value) override {
    if (index != 1) return;
    if (FAULT != F_VALUES) cells_[1] = value;
    target_ = value / 128.0f;
    nan_ = FAULT == F_NAN_AT_MAX && value == 255;
  }
  void Process(float* left, float* right, int32_t count, int32_t) override {
    if (FAULT == F_ZERO_COUNT && count == 0) {
      left[0] = right[0] = 0.0f;
      return;
    }
    if (FAULT == F_ALLOCATES) scratch_.assign(static_cast<size_t>(count), 0.0f);
    if (FAULT == F_HOST_IN_PROCESS) rate_ = host->SampleRate();
    float& gain = FAULT == F_SHARED ? g_shared_state : gain_;
    if (FAULT == F_PER_BLOCK) gain += 0.5f * (target_ - gain);
    for (int32_t i = 0; i < count; ++i) {
      if (FAULT != F_PER_BLOCK) {
        gain += 0.01f * (target_ - gain);
        if (std::fabs(gain - target_) < 1e-6f) gain = target_;
      }
      float l = left[i], r = right[i];
      if (GENERATOR) l = r = voices();
      if (FAULT == F_SUBNORMAL) {
        decay_ = l != 0.0f ? 1e-30f : decay_ * 0.5f;
        l += decay_;
      }
      left[i] = l * gain + (FAULT == F_NEVER_SILENT ? 1e-3f : 0.0f) + (nan_ ? NAN : 0.0f);
      right[i] = r * gain;
    }
  }
  void StopAll() override {
    if (FAULT == F_IGNORES_STOP) return;
    for (Voice& v : voices_) v = Voice{};
  }
  bool DescribeParameter(char* text, int32_t index, int32_t value) override {
    if (index == 1) {
      std::strcpy(text, value > 128 ? "loud" : "soft");
      return true;
    }
    if (FAULT == F_DESCRIBE) text[0] = '?';
    return false;
  }
  void TrackEvent(int32_t track, int32_t note, int32_t, int32_t, int32_t) override {
    if (track < 0 || track >= pi::kTrackCount) return;
    Voice& v = voices_[track];
    if (note == pi::kNoteOff) {
      v.releasing = true;
    } else if (note >= 0 && note < pi::kNoteOff) {
      v.step = 2.0 * M_PI * 440.0 * std::pow(2.0, (note - 57) / 12.0) / (rate_ > 0 ? rate_ : 44100);
      v.phase = 0.0;
      v.level = 1.0f;
      v.releasing = false;
    }
  }

 private:
  struct Voice {
    double phase = 0.0, step = 0.0;
    float level = 0.0f;
    bool releasing = false;
  };
  float voices() {
    float sum = 0.0f;
    for (Voice& v : voices_) {
      if (v.level <= 0.0f) continue;
      sum += 1000.0f * v.level * static_cast<float>(std::sin(v.phase));
      v.phase = std::fmod(v.phase + v.step, 2.0 * M_PI);
      if (v.releasing) v.level = std::max(0.0f, v.level - 0.001f);
    }
    return sum;
  }

  int32_t cells_[3] = {};
  float target_ = 1.0f, gain_ = 1.0f, decay_ = 0.0f;
  bool nan_ = false;
  int32_t rate_ = 0;
  std::vector<float> scratch_;
  Voice voices_[pi::kTrackCount];
};

}  // namespace

VELK_MACHINE_EXPORT const pi::MachineInfo* GetInfo() { return &kInfo; }
VELK_MACHINE_EXPORT pi::CMachineInterface* CreateMachine() { return new mi; }
VELK_MACHINE_EXPORT void DeleteMachine(pi::CMachineInterface* m) {
  if (m) m->Destroy(1);
}
#if FAULT == F_EXTRA_EXPORT
extern "C" __attribute__((visibility("default"))) int TestHelper() { return 1; }
#endif
