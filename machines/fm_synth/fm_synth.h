// FM synth: one voice per pattern track. A voice is a carrier whose phase is
// bent by up to three modulators in one of four routings; the modulators
// share one waveform and follow the modulation envelope, the carrier's
// loudness follows the amplitude envelope. Times are counted in samples and
// the tuning assumes 44100 samples per second (the host's rate is not asked).
#pragma once

#include <machine_interface.h>

#include <cmath>
#include <cstdint>

namespace velk::fm_synth {

namespace pi = velk::plugin_interface;

// Parameter rows.
enum Row : int32_t {
  kVcaAttack = 0,
  kVcaDecay,
  kVcaSustainLength,
  kVcaSustainLevel,
  kVcaRelease,
  kModAttack,
  kModDecay,
  kModSustainLength,
  kModSustainLevel,
  kModRelease,
  kMod1Depth,
  kMod2Depth,
  kMod3Depth,
  kMod1Env,
  kMod2Env,
  kMod3Env,
  kOscWave,
  kModWave,
  kRouting,
  kFinetune,
  kRowCount
};

// Pattern commands.
constexpr int32_t kCommandVolume = 0x0C;   // argument − 2 is the volume byte
constexpr int32_t kCommandNoteCut = 0x0E;  // release after argument × 32 samples into the line
constexpr int32_t kNoteCutUnit = 32;
constexpr float kVolumeUnit = 0.000976562f;   // one step of the volume byte (1/1024)
constexpr float kLevelUnit = 0.003921569f;    // one step of a sustain level row (1/255)
constexpr float kDepthUnit = 0.002f;          // one step of a modulator depth row
constexpr float kEnvAmountUnit = 0.0019531f;  // one step of a modulator envelope amount row (1/512)
constexpr int32_t kTuningNote = 70;           // the note that sounds at 440 Hz
constexpr float kTuningRate = 44100.0f;

// sin(2πx) for any x of moderate size (|x| below 2^21), in single precision
// without tables or branches: x is brought to the nearest whole cycle (by
// the 1.5 × 2^23 rounding trick), folded into a quarter cycle, and a Taylor
// polynomial of degree 11 gives the value to about 1e-7.
inline float sinCycles(float x) {
  constexpr float kRound = 12582912.0f;  // 1.5 × 2^23: adding it rounds to a whole number
  // (without fast-math the compiler keeps (x + kRound) − kRound as written)
  const float r = x - ((x + kRound) - kRound);  // [-0.5, 0.5]
  const float a = std::fabs(r);
  const float q = std::fmin(a, 0.5f - a);  // sin(2πa) = sin(2π(0.5 − a))
  const float t = q * 6.28318530718f;
  const float t2 = t * t;
  // Terms grouped in pairs (not nested) so they are computed side by side:
  // in the chained routings each modulator waits for the one before. The
  // higher powers take t² no smaller than 1e-3 so they never underflow near
  // a zero crossing; what that adds to the sum stays below 1e-8.
  const float th = std::fmax(t2, 1e-3f), t4 = th * th, t8 = t4 * t4;
  const float p01 = 1.0f - 1.6666667e-1f * t2;
  const float p23 = 8.3333333e-3f - 1.9841270e-4f * th;
  const float p45 = 2.7557319e-6f - 2.5052108e-8f * th;
  return std::copysign(t * (p01 + t4 * p23 + t8 * p45), r);
}

// Waveforms 0 sine, 1 square, 2 rising saw, 3 falling saw, at a phase in
// cycles that may lie outside [0, 1); other numbers give 0. The carrier is
// this times 32768.
inline float wave(int32_t waveform, float x) {
  switch (waveform) {
    case 0:
      return sinCycles(x);
    case 1:
      return sinCycles(x) > 0.0f ? 1.0f : -1.0f;
    case 2:
      return x - 0.5f;
    case 3:
      return 0.5f - x;
    default:
      return 0.0f;
  }
}

// A linear attack, decay, timed sustain and release, plus a short fade-out
// that lets a new note start its attack from zero without a click.
class envelope {
 public:
  enum Stage : int32_t { kAttack = 1, kDecay = 2, kSustain = 3, kRelease = 4, kFade = 5, kIdle = 99 };

  virtual ~envelope() = default;

  // One sample: the stages are tested in order, so a stage that ends hands
  // over to the next within the same sample.
  float step() {
    if (stage == kIdle) return 0.0f;
    if (stage == kAttack) {
      level += increment;
      if (level > 1.0f) {
        level = 1.0f;
        stage = kDecay;
        increment = (1.0f - sustain_level) / static_cast<float>(decay);
      }
    }
    if (stage == kDecay) {
      level -= increment;
      // A sustain level of 1 or above leaves nothing (or less than nothing)
      // to decay; the level then settles at once instead of never arriving.
      if (level < sustain_level || increment <= 0.0f) {
        level = sustain_level;
        stage = kSustain;
        sustain_counter = 0;
      }
    }
    if (stage == kSustain) {
      ++sustain_counter;
      if (sustain < sustain_counter) enterRelease();
    }
    if (stage == kRelease) {
      level -= increment;
      // A release from level 0 has nothing to take away and ends at once.
      if (level < 0.0f || increment <= 0.0f) {
        level = 0.0f;
        stage = kIdle;
      }
    }
    if (stage == kFade) {
      level -= increment;
      if (level < 0.0f || increment <= 0.0f) {
        level = 0.0f;
        stage = kAttack;
        increment = 1.0f / static_cast<float>(attack);
      }
    }
    return level;
  }

  // A note start: attack from idle, otherwise fade out in about 32 samples first.
  void start() {
    if (stage == kIdle) {
      stage = kAttack;
      increment = 1.0f / static_cast<float>(attack);
    } else {
      stage = kFade;
      increment = level * 0.03125f;
    }
  }
  void enterRelease() {
    stage = kRelease;
    increment = level / static_cast<float>(release);
  }
  // Release unless idle (note-off and note cut).
  void releaseIfSounding() {
    if (stage != kIdle) enterRelease();
  }
  void silence() {
    stage = kIdle;
    level = 0.0f;
  }
  bool idle() const { return stage == kIdle; }

  int32_t attack = 1000, decay = 1000, sustain = 1000, release = 1000;  // lengths in samples
  int32_t stage = kIdle;
  float level = 0.0f;
  float sustain_level = 0.5f;
  float increment = 0.0f;
  int32_t sustain_counter = 0;
};

class mi;

struct fm_voice {
  mi* machine = nullptr;
  float volume = 0.0f;
  int32_t note = 0;              // relative to the tuning note; kept, not read again
  float phase_increment = 0.0f;  // cycles per sample
  float phase = 0.0f;            // cycles, in [0, 1)
  envelope amplitude;
  envelope modulation;
  float depth[3] = {0.0f, 0.0f, 0.0f};

  // Note 0..119 starts, 120 releases, others change nothing; then a volume
  // byte other than 255 sets the volume.
  void noteOn(int32_t note_number, int32_t volume_byte, int32_t finetune);
  // Adds `count` samples of this voice to both buffers.
  void render(float* left, float* right, int32_t count, int32_t carrier_wave, int32_t modulator_wave, int32_t routing,
              const float* env_amount);
};

class mi final : public pi::Machine<mi> {
 public:
  static constexpr int kVoices = pi::kTrackCount;

  mi();

  void Prepare() override;
  void OnTick() override;
  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;
  void StopAll() override;
  void TrackEvent(int32_t track, int32_t note, int32_t instrument, int32_t command, int32_t argument) override;

  // The machine's own slot after those of the contract: both buffers to 0.0.
  virtual void ClearBuffers(float* left, float* right, int32_t count);

  const fm_voice& voice(int track) const { return voices_[track]; }
  int32_t noteCut(int track) const { return note_cut_[track]; }
  int32_t lineSamples() const { return line_samples_; }

 private:
  uint8_t carrier_wave_ = 0;
  uint8_t modulator_wave_ = 0;
  fm_voice voices_[kVoices];
  uint8_t routing_ = 0;
  int32_t env_amount_[3] = {0, 0, 0};
  int32_t note_cut_[kVoices] = {};  // samples into the line; 0 = none
  int32_t line_samples_ = 0;        // samples since the last OnTick
  int32_t cells_[kRowCount];
};

}  // namespace velk::fm_synth
