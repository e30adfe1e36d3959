// The low-frequency oscillator shared by the sweep filter and the subtractive
// synth: a rate curve over the 0..255 control, four waveforms (triangle, saw,
// square, random steps) read from a phase in [0, 1), and a linear
// congruential generator for the random steps (also the synth's noise).
//
// Set-up (setWaveform, setRate) and reset are kept apart from the per-block
// reads (valueAhead, advance), which are plain arithmetic. Everything runs at
// a fixed 44100 samples per second: at another host rate the oscillator runs
// faster or slower by rate ÷ 44100.
#pragma once

#include <cmath>
#include <cstdint>

namespace velk::dsp {

constexpr double kLfoSampleRate = 44100.0;  // samples per second the rate curve assumes
constexpr int32_t kLfoSeed = 514;           // generator seed after reset

// Waveform numbers as the machines' parameters give them (0..3).
enum LfoWaveform : uint8_t { kLfoTriangle = 0, kLfoSaw = 1, kLfoSquare = 2, kLfoRandom = 3 };

// The rate curve x⁶ × 3.6371307e-15 × top + 0.02577319 Hz for a control value
// x in 0..255 (3.6371307e-15 is 1 ÷ 255⁶, so 255 gives top + 0.026 Hz).
inline double rateCurve(int32_t x, double top) {
  const double v = static_cast<double>(x);
  return v * v * v * v * v * v * 3.6371307e-15 * top + 0.02577319;
}

// The oscillator's frequency for rate value 0..255: about 0.026 Hz at 0, 522 Hz at 255.
inline double lfoFrequency(int32_t rate_value) { return rateCurve(rate_value, 523.0); }

// Cycles per sample for rate value 0..255.
inline float lfoIncrement(int32_t rate_value) { return static_cast<float>(lfoFrequency(rate_value) / kLfoSampleRate); }

// The generator: seed ← seed × 214013 + 2531011 (32-bit wrap); its value is
// ((seed >> 16) & 0x7FFF) ÷ 16384 − 1, in [−1, 1).
struct RandomSteps {
  static int32_t nextSeed(int32_t seed) {
    return static_cast<int32_t>(static_cast<uint32_t>(seed) * 214013u + 2531011u);
  }
  static float valueOf(int32_t seed) {
    return static_cast<float>((static_cast<uint32_t>(seed) >> 16) & 0x7FFFu) / 16384.0f - 1.0f;
  }
};

// A waveform's value at phase p in [0, 1); `random_value` is what the random
// steps hold. Waveforms outside 0..3 give 0.
inline float lfoShape(int32_t waveform, float p, float random_value) {
  switch (waveform) {
    case kLfoTriangle:
      if (p < 0.25f) return 4.0f * p;
      if (p < 0.75f) return 1.0f - 4.0f * (p - 0.25f);
      return 4.0f * (p - 0.75f) - 1.0f;
    case kLfoSaw:
      return 2.0f * p - 1.0f;
    case kLfoSquare:
      return p >= 0.5f ? 1.0f : -1.0f;
    case kLfoRandom:
      return random_value;
    default:
      return 0.0f;
  }
}

class Lfo {
 public:
  // Waveform 0..3 (see LfoWaveform).
  void setWaveform(int32_t waveform) { waveform_ = static_cast<uint8_t>(waveform); }
  // Rate value 0..255 through the rate curve.
  void setRate(int32_t rate_value) { increment_ = lfoIncrement(rate_value); }
  // Cycles per sample, for callers with their own curve.
  void setIncrement(float increment) { increment_ = increment; }

  // Phase 0 and seed 514; the waveform, increment and the random value held stay.
  void reset() {
    phase_ = 0.0f;
    seed_ = kLfoSeed;
  }

  // The value k samples ahead; the phase does not move. Past the end of the
  // cycle the random steps show the generator's next value.
  float valueAhead(int32_t k) const {
    float p = phase_ + static_cast<float>(k) * increment_;
    float random = random_;
    if (p >= 1.0f) {
      p = wrapped(p);
      random = RandomSteps::valueOf(RandomSteps::nextSeed(seed_));
    }
    return lfoShape(waveform_, p, random);
  }

  // Moves the phase on by n samples; a wrap takes the generator's next value.
  void advance(int32_t n) {
    phase_ += static_cast<float>(n) * increment_;
    if (phase_ >= 1.0f) {
      phase_ = wrapped(phase_);
      seed_ = RandomSteps::nextSeed(seed_);
      random_ = RandomSteps::valueOf(seed_);
    }
  }

  uint8_t waveform() const { return waveform_; }
  float phase() const { return phase_; }
  float increment() const { return increment_; }
  float randomValue() const { return random_; }
  int32_t seed() const { return seed_; }

 private:
  // p ≥ 1 back into [0, 1). Within one cycle this is p − 1 exactly; a span of
  // several cycles (a fast rate over a long block) also lands in the cycle,
  // so the waveforms never leave their range and the phase never grows.
  static float wrapped(float p) {
    p -= std::floor(p);
    return p < 1.0f ? p : 0.0f;
  }

  uint8_t waveform_ = kLfoTriangle;
  float phase_ = 0.0f;                 // in [0, 1)
  float increment_ = lfoIncrement(0);  // cycles per sample
  float random_ = 0.0f;                // the random steps' current value
  int32_t seed_ = kLfoSeed;
};

}  // namespace velk::dsp
