// Three-oscillator subtractive synth: one voice for each of the first 16
// tracks. A voice mixes three oscillators (sine, anti-aliased pulse,
// band-limited variable triangle, white noise, pitched sync noise) with ring
// modulation and feedback, runs the mix through the two-stage state-variable
// filter and a volume envelope, and has a modulation envelope, two
// low-frequency oscillators of its own (or the two shared ones) and a
// five-slot modulation matrix. Mono, copied to both channels; 44100 samples
// per second assumed.
#pragma once

#include "tables.h"

#include <dsp/lfo.h>
#include <machine_interface.h>
#include <dsp/state_variable.h>

#include <cstdint>

namespace velk::subtractive_synth {

namespace pi = velk::plugin_interface;

constexpr int kVoices = 16;
constexpr int kChunk = 64;          // samples rendered at a time; modulation is linear across one
constexpr int kQueueLength = 1000;  // events kept per block; later ones in the same block are dropped
constexpr int kMatrixSlots = 5;
constexpr float kTuningRate = 44100.0f;
constexpr int32_t kNoiseSeed = 543;
constexpr float kOutputLevel = 0.03f;  // each voice's share before the ±32767 scale

// Parameter rows.
enum Row : int32_t {
  kOscRows = 0,     // 4 per oscillator: waveform, DC, octave, detune
  kOscVolume = 12,  // 12, 13, 14
  kFeedback = 15,
  kRingmod = 16,
  kVolEnv = 17,  // attack, decay, sustain, release
  kModEnv = 21,
  kLfo1 = 25,  // waveform, rate, kbTrack, global
  kLfo2 = 29,
  kFilterType = 33,
  kFilterCutoff = 34,
  kFilterResonance = 35,
  kMatrix = 36,  // 3 per slot: source, target, amount
  kRowCount = 51
};

enum Waveform : int32_t { kSine = 0, kPulse = 1, kTriangle = 2, kWhiteNoise = 3, kSyncNoise = 4 };
enum Source : int32_t {
  kSrcModEnv = 0,
  kSrcLfo1,
  kSrcLfo2,
  kSrcVelocity,
  kSrcAftertouch,
  kSrcNoteNumber,
  kSourceCount
};
enum Target : int32_t {
  kTgtVolume = 0,
  kTgtOsc1Freq,
  kTgtOsc1DC,
  kTgtOsc1FM,  // summed like the others; nothing reads it
  kTgtOsc2Freq,
  kTgtOsc2DC,
  kTgtOsc3Freq,
  kTgtOsc3DC,
  kTgtCutoff,
  kTargetCount
};

// Linear envelope; times in 392.15686-sample steps of the 0..255 controls plus 32 samples.
struct Envelope {
  enum Stage : int32_t { kIdle = 0, kAttack, kDecay, kSustain, kRelease };

  int32_t stage = kIdle;
  float level = 0.0f;
  float attack_step = 0.0f, decay_step = 0.0f, sustain_level = 0.0f, release_step = 0.0f;

  void set(int a, int d, int s, int r);
  float step();
  void run(float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = step();
  }
  void clear() {
    stage = kIdle;
    level = 0.0f;
  }
};

struct Oscillator {
  int32_t waveform = kPulse;
  float level = 0.0f;           // level after modulation; kept, not read
  float base_increment = 0.0f;  // cycles per sample
  float detune = 0.0f;          // −1..1, a quarter tone either way
  int32_t octave = 0;
  float dc = 127.0f / 255.0f;  // pulse width or triangle shape before modulation
  float phase = 0.0f;          // [0, 1)
  float previous_phase = 0.0f;
  uint32_t fixed_phase = 0;  // the triangle's phase, 4.28 fixed point
  int32_t phase_offset = 0;
  bool first_run = true;
  int32_t seed = kNoiseSeed;
  const float* table = nullptr;  // the triangle's parabola table for the current frequency

  void reset() {
    phase = previous_phase = 0.0f;
    fixed_phase = 0;
    first_run = true;
  }
  // Base increment for a note with the current octave and detune.
  void tune(int note);
  // k samples into out; shape w and increment move linearly from start to end.
  void render(float* out, int k, float w0, float w1, float inc0, float inc1, const SynthTables& t);
};

struct MatrixSlot {
  int32_t source = 0;
  int32_t target = 0;
  float amount = 0.0f;
};

struct Voice {
  Oscillator osc[3];
  Envelope volume_env, mod_env;
  dsp::Lfo lfo[2];
  dsp::TwoStageSvf filter;
  float osc_volume[3] = {1.0f, 0.0f, 0.0f};
  float ringmod = 0.0f;
  float feedback = 0.0f;
  int32_t filter_type = 0;
  float cutoff = 1.0f;
  float damping = 1.0f;
  bool kb_track[2] = {false, false};
  bool global[2] = {false, false};
  MatrixSlot matrix[kMatrixSlots];
  int32_t note = 0;
  float velocity = 0.0f;
  float feedback_buffer[kChunk] = {};

  bool active() const { return volume_env.stage != Envelope::kIdle; }
  // Renders k samples into out, writing or adding.
  void render(float* out, int k, bool add, const float global_lfo[2][2], const SynthTables& t);
};

class mi final : public pi::Machine<mi> {
 public:
  mi();

  void Prepare() override;
  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;
  void StopAll() override;
  bool DescribeParameter(char* text, int32_t index, int32_t value) override;
  void TrackEvent(int32_t track, int32_t note, int32_t instrument, int32_t command, int32_t argument) override;

  const Voice& voice(int i) const { return voices_[i]; }

 private:
  struct Event {
    int32_t note;
    int32_t track;
  };

  void applySettings();
  void playQueue();
  void startNote(Voice& v, int note);

  int32_t cells_[kRowCount];
  uint8_t bytes_[kRowCount];  // each value's low byte, from which the voices are set
  Voice voices_[kVoices];
  dsp::Lfo global_lfo_[2];
  Event queue_[kQueueLength];
  int32_t queued_ = 0;
  const SynthTables* tables_ = nullptr;
};

}  // namespace velk::subtractive_synth
