// The additive organ synth: per voice five to eight partial oscillators whose
// divisors and combination the organ type fixes, two additional oscillators,
// two modulation oscillators that bend the reading positions, and per voice an
// envelope, click limiter, note filter, global filter, DC blocker and an
// eight-step saturation cycle. One voice per track. Tuned for 44100 Hz.
#pragma once

#include "modulation.h"
#include "organ_filter.h"
#include "wave_tables.h"

#include <machine_interface.h>

#include <memory>

namespace velk::additive_synth {

namespace pi = velk::plugin_interface;

class mi final : public pi::Machine<mi> {
 public:
  static constexpr int kParameterCount = 36;
  static constexpr int kVoiceCount = pi::kTrackCount;
  static constexpr int kScratchSize = 2048;

  mi();

  void Prepare() override;
  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;
  void StopAll() override;
  void OnCommand() override;
  bool DescribeParameter(char* text, int32_t index, int32_t value) override;
  void TrackEvent(int32_t track, int32_t note, int32_t instrument, int32_t command, int32_t argument) override;

  // The machine's own operations after the contract's slots.
  virtual void design_global_filter();
  virtual void build_wave_table_1(int32_t type);
  virtual void build_wave_table_2(int32_t type);
  virtual void build_additional_wave_table(int32_t type);

 private:
  struct Voice {
    double pitch = 0.0;   // cycles per sample
    double inc = 0.0;     // pitch × tuning reference: radians per sample at divisor 1
    int note_offset = 0;  // note − 70
    bool held = false, released = false, retrigger = false, attack = false;
    float level = 0.0f;
    float attack_peak = 79686.27f, sustain = 0.0f;
    double phase[8] = {};
    double mod_phase[2] = {};
    double add_phase[2] = {};
    float click_memory = 0.0f;
    int note_filter_type = 1;
    double note_q = 0.002, note_cutoff = 0.0;
    FilterDesign note_design;
    FilterState note_state;
    FilterState global_state;
    float dc_x = 0.0f, dc_y = 0.0f;
    int saturation = 0;    // 0..7
    int reduce_count = 0;  // passes through saturation position 3 since the last phase reduction

    // Back to silence with everything a note leaves behind cleared; the
    // settings that come from parameter rows stay.
    void silence();
  };

  using Renderer = void (mi::*)(Voice&, float*, int);
  template <int Type, bool Modulated>
  void renderVoice(Voice& v, float* __restrict sum, int n);
  static const Renderer kRenderers[9][2];

  void resetDerived();
  void deriveModulation();
  void designNoteFilter(Voice& v) const;

  int32_t cells_[kParameterCount + 4] = {};

  std::unique_ptr<float[]> tables_;
  float* sine_;         // shared sine table
  float* cosine_;       // shared cosine table
  float* wave1_;        // A: waveform 1, sine phase
  float* wave1c_;       // Ac
  float* wave2_;        // B
  float* wave2c_;       // Bc
  float* additional_;   // D
  float* additionalc_;  // its cosine phase (built, not read)
  std::unique_ptr<float[]> scratch_;

  int organ_type_ = 1;
  double tuning_ = 251.33;
  float attack_rate_ = 285.0f, decay_rate_ = 5.005f, release_rate_ = 3.64f;
  float click_limit_ = 32767.5f;
  float saturation_[8] = {};
  int mod_type_[2] = {1, 1};
  float mod_volume_[2] = {0.0f, 0.0f};
  float mod_term_[2] = {14.466f, 14.466f}, mod_target_[2] = {14.466f, 14.466f};
  ModulationEffect mod_effect_[2];
  bool stage_active_ = false;
  int mode_ = 0;
  int additional_mode_ = 0;
  float additional_volume_[2] = {0.0f, 0.0f};
  float additional_term_[2] = {0.0f, 0.0f}, additional_target_[2] = {0.0f, 0.0f};
  int global_type_ = 1;
  double global_cutoff_ = 5485.07, global_q_ = 0.002;
  FilterDesign global_design_;
  float inertia_ = 1.63835f;

  Voice voices_[kVoiceCount];
};

}  // namespace velk::additive_synth
