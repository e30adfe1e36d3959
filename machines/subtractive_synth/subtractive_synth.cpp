#include "subtractive_synth.h"

#include <dsp/flush.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velk::subtractive_synth {

namespace {

using P = pi::ParameterInfo;
constexpr int32_t V = pi::kParameterValue;

const P kRows[kRowCount] = {
    {"OSC1 Waveform", "OSC1 Waveform", 0, 4, V, 1},
    {"OSC1 DC", "OSC1 DC", 0, 255, V, 127},
    {"OSC1 Octave", "OSC1 Octave", 0, 3, V, 0},
    {"OSC1 Detune", "OSC1 Detune", -127, 127, V, 0},
    {"OSC2 Waveform", "OSC2 Waveform", 0, 4, V, 1},
    {"OSC2 DC", "OSC2 DC", 0, 255, V, 127},
    {"OSC2 Octave", "OSC2 Octave", 0, 3, V, 0},
    {"OSC2 Detune", "OSC2 Detune", -127, 127, V, 0},
    {"OSC3 Waveform", "OSC3 Waveform", 0, 4, V, 1},
    {"OSC3 DC", "OSC3 DC", 0, 255, V, 127},
    {"OSC3 Octave", "OSC3 Octave", 0, 3, V, 0},
    {"OSC3 Detune", "OSC3 Detune", -127, 127, V, 0},
    {"OSC1 volume", "OSC1 volume", 0, 255, V, 255},
    {"OSC2 volume", "OSC2 volume", 0, 255, V, 0},
    {"OSC3 volume", "OSC3 volume", 0, 255, V, 0},
    {"Feedback", "Feedback", 0, 255, V, 0},
    {"Ringmod", "Ringmod", 0, 255, V, 0},
    {"VolEnv Attack", "VolEnv Attack", 0, 255, V, 0},
    {"VolEnv Decay", "VolEnv Decay", 0, 255, V, 10},
    {"VolEnv Sustain", "VolEnv Sustain", 0, 255, V, 230},
    {"VolEnv Release", "VolEnv Release", 0, 255, V, 2},
    {"ModEnv Attack", "ModEnv Attack", 0, 255, V, 0},
    {"ModEnv Decay", "ModEnv Decay", 0, 255, V, 0},
    {"ModEnv Sustain", "ModEnv Sustain", 0, 255, V, 0},
    {"ModEnv Release", "ModEnv Release", 0, 255, V, 0},
    {"Lfo1 Waveform", "LFo1 Waveform", 0, 3, V, 0},
    {"Lfo1 Rate", "LFo1 Rate", 0, 255, V, 0},
    {"Lfo1 kbTrack", "LFo1 kbTrack", 0, 1, V, 0},
    {"Lfo1 Global", "LFo1 Global", 0, 1, V, 0},
    {"Lfo2 Waveform", "LFo2 Waveform", 0, 3, V, 0},
    {"Lfo2 Rate", "LFo2 Rate", 0, 255, V, 0},
    {"Lfo2 kbTrack", "LFo2 kbTrack", 0, 1, V, 0},
    {"Lfo2 Global", "LFo2 Global", 0, 1, V, 0},
    {"Filter Type", "Filter Type", 0, 3, V, 0},
    {"Filter Cutoff", "Filter Cutoff", 0, 255, V, 255},
    {"Filter Resonance", "Filter Resonance", 0, 255, V, 0},
    {"Mod1 Source", "Mod1 Source", 0, 5, V, 0},
    {"Mod1 Target", "Mod1 Target", 0, 8, V, 8},
    {"Mod1 Amount", "Mod1 Amount", -32767, 32767, V, 0},
    {"Mod2 Source", "Mod2 Source", 0, 5, V, 3},
    {"Mod2 Target", "Mod2 Target", 0, 8, V, 0},
    {"Mod2 Amount", "Mod2 Amount", -32767, 32767, V, 0},
    {"Mod3 Source", "Mod3 Source", 0, 5, V, 4},
    {"Mod3 Target", "Mod3 Target", 0, 8, V, 8},
    {"Mod3 Amount", "Mod3 Amount", -32767, 32767, V, 0},
    {"Mod4 Source", "Mod4 Source", 0, 5, V, 1},
    {"Mod4 Target", "Mod4 Target", 0, 8, V, 2},
    {"Mod4 Amount", "Mod4 Amount", -32767, 32767, V, 0},
    {"Mod5 Source", "Mod5 Source", 0, 5, V, 2},
    {"Mod5 Target", "Mod5 Target", 0, 8, V, 7},
    {"Mod5 Amount", "Mod5 Amount", -32767, 32767, V, 0},
};

struct RowPointers {
  const P* rows[kRowCount];
  constexpr RowPointers() : rows{} {
    for (int i = 0; i < kRowCount; ++i) rows[i] = &kRows[i];
  }
};
constexpr RowPointers kPointers;

constexpr float kAmountUnit = 0.00003051851f;  // 1 ÷ 32767
constexpr float kEnvelopeScale = 392.15686f;   // samples per step of an envelope control
constexpr float kEnvelopeMinimum = 32.0f;      // samples of the shortest stage
constexpr float kFeedbackUnit = 0.75f / 255.0f;
constexpr float kShapeScale = 0.9921875f;   // keeps the pulse width and triangle shape
constexpr float kShapeFloor = 0.00390625f;  // off the ends of the cycle
constexpr float kFixedOne = 268435456.0f;   // 2^28: one cycle in 4.28 fixed point
constexpr uint32_t kFixedMask = (1u << 28) - 1;
// The voice output that the feedback path may carry back: well above what
// the oscillators reach (their mix stays within ±4), but finite, so that a
// loop gain above 1 (resonance, a raised volume and full feedback) ends in a
// clipped howl instead of an overflow.
constexpr float kFeedbackLimit = 8.0f;
// Floors that keep every sum and product of a voice out of the subnormal
// range, where the processor flags underflow even with flush-to-zero on (see
// zeroBelow): the filter's input and states below kSignalFloor (about 300 dB
// below a voice at full level) are zero, and a stage whose states are both
// below it is at rest, so a decaying filter ends in exact zeros; the filter
// coefficient below kCoefficientFloor (a cutoff far below 1 Hz) is zero; the
// volume modulation below kGainFloor is zero. What is left multiplies to
// values well inside the normal range.
constexpr float kSignalFloor = 1e-15f;
constexpr float kCoefficientFloor = 1e-6f;
constexpr float kGainFloor = 1e-9f;

const char* const kWaveNames[] = {"Sine", "Pulse", "Triangle", "Whitenoise", "Syncnoise"};
const char* const kSwitchNames[] = {"Off", "On"};
const char* const kFilterNames[] = {"Lowpass", "Highpass", "Bandpass", "Notch"};
const char* const kSourceNames[] = {"ModEnv", "Lfo1", "Lfo2", "Velocity", "Aftertouch", "NoteNumber"};
const char* const kTargetNames[] = {"Volume", "Osc1Freq", "Osc1DC", "Osc1FM", "Osc2Freq",
                                    "Osc2DC", "Osc3Freq", "Osc3DC", "Cutoff"};

float stepFor(int value) { return 1.0f / (static_cast<float>(value) * kEnvelopeScale + kEnvelopeMinimum); }

// Per-sample change that takes `start` to `end` over k samples (none for one sample).
float slope(float start, float end, int k) { return k > 1 ? (end - start) / static_cast<float>(k - 1) : 0.0f; }

const float* tableFor(uint32_t fixed_increment, const SynthTables& t) {
  const uint32_t index = static_cast<uint32_t>((static_cast<uint64_t>(fixed_increment) * 21u) >> 16) & 0x7FFFu;
  return t.parabola[t.select[index]];
}

}  // namespace

extern const pi::MachineInfo kInfo;
const pi::MachineInfo kInfo{
    pi::kInterfaceVersion,
    pi::kMachineGenerator,
    kRowCount,
    kPointers.rows,
    "Rasko synth",
    "synth",
    "Velk Audio",
    "Help",
    5,
};

// ---------------------------------------------------------------- envelope

void Envelope::set(int a, int d, int s, int r) {
  attack_step = stepFor(a);
  decay_step = stepFor(d);
  sustain_level = static_cast<float>(s) / 255.0f;
  release_step = stepFor(r);
}

float Envelope::step() {
  switch (stage) {
    case kAttack:
      level += attack_step;
      if (level > 1.0f) {
        level = 1.0f;
        stage = kDecay;
      }
      break;
    case kDecay:
      level -= decay_step;
      if (level <= sustain_level) {
        level = sustain_level;
        stage = kSustain;
      }
      break;
    case kSustain:
      level = sustain_level;
      if (sustain_level == 0.0f) stage = kIdle;
      break;
    case kRelease:
      level -= release_step;
      if (level <= 0.0f) {
        level = 0.0f;
        stage = kIdle;
      }
      break;
    default:
      break;
  }
  return level;
}

// -------------------------------------------------------------- oscillator

void Oscillator::tune(int note) {
  const double a = std::exp2(octave) * 440.0 * std::exp2((note - 69) / 12.0);
  base_increment = static_cast<float>((a + (std::exp2(1.0 / 24.0) * a - a) * detune) / kTuningRate);
}

void Oscillator::render(float* out, int k, float w0, float w1, float inc0, float inc1, const SynthTables& t) {
  if (first_run) {
    phase_offset = 2048 - static_cast<int32_t>(w0 * 2048.0f);
    first_run = false;
  }
  const float dw = slope(w0, w1, k), dinc = slope(inc0, inc1, k);
  float w = w0, inc = inc0;
  switch (waveform) {
    case kSine:
      for (int i = 0; i < k; ++i, w += dw, inc += dinc) {
        out[i] = t.sine[static_cast<uint32_t>(static_cast<int32_t>(phase * 4096.0f + 0.5f))];
        phase += inc;
        if (phase >= 1.0f) phase -= 1.0f;
      }
      break;
    case kPulse:
      // The pulse (−1 below the width, +1 above) averaged over the stretch of
      // phase each sample covers, which takes most of the aliasing off its
      // edges; the average's offset (1 − 2w) is taken away.
      for (int i = 0; i < k; ++i, w += dw, inc += dinc) {
        const float g = previous_phase, h = phase, W = 2.0f * w;
        float v;
        if (g > h) {
          const float o = h + 1.0f - g;
          if (w < h)
            v = (o - W) / o;
          else if (w <= g)
            v = (1.0f - g - h) / o;
          else
            v = (g + 1.0f - h - W) / o;
        } else if (w < g || w >= h) {
          v = w < h ? 1.0f : -1.0f;
        } else {
          v = (g + h - W) / (h - g);
        }
        out[i] = v - 1.0f + W;
        previous_phase = phase;
        phase += inc;
        if (phase >= 1.0f) phase -= 1.0f;
      }
      break;
    case kTriangle: {
      // The difference of two band-limited parabolas a shape apart is a
      // band-limited triangle (a saw at the ends); the normalisation brings
      // its peaks back to ±1.
      if (!table) table = tableFor(static_cast<uint32_t>(inc0 * kFixedOne), t);
      for (int i = 0; i < k; ++i, w += dw, inc += dinc) {
        const uint32_t fixed_inc = static_cast<uint32_t>(inc * kFixedOne);
        const uint32_t shift = static_cast<uint32_t>(w * kFixedOne) >> 16;
        const uint32_t base = (fixed_phase >> 16) + static_cast<uint32_t>(phase_offset);
        out[i] = (table[base & 4095u] - table[(base + shift) & 4095u]) * t.normalisation[shift & 4095u];
        fixed_phase += fixed_inc;
        if (fixed_phase > kFixedMask) {
          fixed_phase &= kFixedMask;
          table = tableFor(fixed_inc, t);
        }
      }
      break;
    }
    case kWhiteNoise:
      for (int i = 0; i < k; ++i) {
        seed = dsp::RandomSteps::nextSeed(seed);
        out[i] = dsp::RandomSteps::valueOf(seed);
      }
      break;
    case kSyncNoise:
      // The generator restarts from the same seed every cycle, so the noise
      // repeats at the oscillator's pitch.
      for (int i = 0; i < k; ++i, w += dw, inc += dinc) {
        seed = dsp::RandomSteps::nextSeed(seed);
        out[i] = dsp::RandomSteps::valueOf(seed);
        phase += inc;
        if (phase >= 1.0f) {
          phase -= 1.0f;
          seed = static_cast<int32_t>(std::lround(w * 512.0f));
        }
      }
      break;
    default:
      std::fill(out, out + k, 0.0f);
      break;
  }
}

// ------------------------------------------------------------------- voice

void Voice::render(float* out, int k, bool add, const float global_lfo[2][2], const SynthTables& t) {
  float mod_levels[kChunk], vol_levels[kChunk], wave[3][kChunk];

  // Sources at the start and the end of the chunk.
  mod_env.run(mod_levels, k);
  float src[kSourceCount][2];
  src[kSrcModEnv][0] = mod_levels[0];
  src[kSrcModEnv][1] = mod_levels[k - 1];
  for (int l = 0; l < 2; ++l) {
    if (global[l]) {
      src[kSrcLfo1 + l][0] = global_lfo[l][0];
      src[kSrcLfo1 + l][1] = global_lfo[l][1];
    } else {
      src[kSrcLfo1 + l][0] = lfo[l].valueAhead(0);
      src[kSrcLfo1 + l][1] = lfo[l].valueAhead(k - 1);
    }
  }
  src[kSrcVelocity][0] = src[kSrcVelocity][1] = velocity;
  src[kSrcAftertouch][0] = src[kSrcAftertouch][1] = 0.0f;
  src[kSrcNoteNumber][0] = src[kSrcNoteNumber][1] = static_cast<float>(note) / 64.0f - 1.0f;

  float tgt[kTargetCount][2] = {};
  for (const MatrixSlot& slot : matrix) {
    if (slot.source < 0 || slot.source >= kSourceCount || slot.target < 0 || slot.target >= kTargetCount) continue;
    tgt[slot.target][0] += slot.amount * src[slot.source][0];
    tgt[slot.target][1] += slot.amount * src[slot.source][1];
  }

  static constexpr int kFreqTarget[3] = {kTgtOsc1Freq, kTgtOsc2Freq, kTgtOsc3Freq};
  static constexpr int kShapeTarget[3] = {kTgtOsc1DC, kTgtOsc2DC, kTgtOsc3DC};
  for (int n = 0; n < 3; ++n) {
    Oscillator& os = osc[n];
    auto shape = [&](float target) { return std::clamp(target + os.dc, 0.0f, 1.0f) * kShapeScale + kShapeFloor; };
    auto increment = [&](float target) { return std::clamp(target * 0.5f + os.base_increment, 0.0f, 0.5f); };
    os.render(wave[n], k, shape(tgt[kShapeTarget[n]][0]), shape(tgt[kShapeTarget[n]][1]),
              increment(tgt[kFreqTarget[n]][0]), increment(tgt[kFreqTarget[n]][1]), t);
  }

  volume_env.run(vol_levels, k);
  const float g0 = std::clamp(cutoff + tgt[kTgtCutoff][0], 0.0f, 1.0f);
  const float dg = slope(g0, std::clamp(cutoff + tgt[kTgtCutoff][1], 0.0f, 1.0f), k);
  const float v0 = std::clamp(tgt[kTgtVolume][0], -1.0f, 1.0f) + 1.0f;
  const float dv = slope(v0, std::clamp(tgt[kTgtVolume][1], -1.0f, 1.0f) + 1.0f, k);
  const float vol1 = osc_volume[0], vol2 = osc_volume[1], vol3 = osc_volume[2];
  float g = g0, v = v0;
  for (int i = 0; i < k; ++i, g += dg, v += dv) {
    const float a = wave[0][i], b = wave[1][i], c = wave[2][i];
    const float mix = c * vol3 + a * vol1 + b * vol2 + a * b * ringmod + feedback * feedback_buffer[i];
    const float filtered = filter.processFloored(
        dsp::zeroBelow(mix, kSignalFloor), dsp::zeroBelow(g, kCoefficientFloor), damping, filter_type, kSignalFloor);
    // The envelope's level is 0 or above about 1e-12 (a linear step's last
    // remainder), so the gain is 0 or above about 1e-21.
    const float gain = dsp::zeroBelow(v, kGainFloor) * vol_levels[i];
    const float sample = dsp::zeroBelow(gain * dsp::zeroBelow(filtered, kSignalFloor), kSignalFloor);
    feedback_buffer[i] = std::clamp(sample, -kFeedbackLimit, kFeedbackLimit);
    if (add)
      out[i] += sample * kOutputLevel;
    else
      out[i] = sample * kOutputLevel;
  }

  lfo[0].advance(k);
  lfo[1].advance(k);
}

// ----------------------------------------------------------------- machine

mi::mi() {
  values = cells_;
  for (int i = 0; i < kRowCount; ++i) {
    cells_[i] = kRows[i].default_value;
    bytes_[i] = static_cast<uint8_t>(cells_[i]);
  }
}

void mi::Prepare() {
  tables_ = &synthTables();
  for (Voice& v : voices_) v = Voice{};
  for (dsp::Lfo& l : global_lfo_) l = dsp::Lfo{};
  queued_ = 0;
  applySettings();
}

void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kRowCount) return;
  cells_[index] = value;
  bytes_[index] = static_cast<uint8_t>(value);
}

void mi::applySettings() {
  for (int l = 0; l < 2; ++l) {
    const int row = l == 0 ? kLfo1 : kLfo2;
    global_lfo_[l].setWaveform(bytes_[row]);
    global_lfo_[l].setRate(bytes_[row + 1]);
  }
  for (Voice& v : voices_) {
    for (int n = 0; n < 3; ++n) {
      Oscillator& o = v.osc[n];
      o.waveform = bytes_[kOscRows + 4 * n];
      o.dc = static_cast<float>(bytes_[kOscRows + 4 * n + 1]) / 255.0f;
      o.octave = bytes_[kOscRows + 4 * n + 2];
      o.detune = static_cast<float>(static_cast<int8_t>(bytes_[kOscRows + 4 * n + 3])) / 127.0f;
      v.osc_volume[n] = static_cast<float>(bytes_[kOscVolume + n]) / 255.0f;
    }
    v.feedback = static_cast<float>(bytes_[kFeedback]) * kFeedbackUnit;
    v.ringmod = static_cast<float>(bytes_[kRingmod]) / 255.0f;
    v.volume_env.set(bytes_[kVolEnv], bytes_[kVolEnv + 1], bytes_[kVolEnv + 2], bytes_[kVolEnv + 3]);
    v.mod_env.set(bytes_[kModEnv], bytes_[kModEnv + 1], bytes_[kModEnv + 2], bytes_[kModEnv + 3]);
    for (int l = 0; l < 2; ++l) {
      const int row = l == 0 ? kLfo1 : kLfo2;
      v.lfo[l].setWaveform(bytes_[row]);
      v.lfo[l].setRate(bytes_[row + 1]);
      v.kb_track[l] = bytes_[row + 2] != 0;
      v.global[l] = bytes_[row + 3] != 0;
    }
    v.filter_type = bytes_[kFilterType];
    v.cutoff = static_cast<float>(bytes_[kFilterCutoff]) / 255.0f;
    // Full resonance would leave the second stage undamped, ringing and
    // growing without end; it stops at the shared filter's least damping.
    v.damping = std::max(1.0f - static_cast<float>(bytes_[kFilterResonance]) / 255.0f, dsp::kMinSvfDamping);
    for (int s = 0; s < kMatrixSlots; ++s) {
      v.matrix[s].source = bytes_[kMatrix + 3 * s];
      v.matrix[s].target = bytes_[kMatrix + 3 * s + 1];
      v.matrix[s].amount = static_cast<float>(cells_[kMatrix + 3 * s + 2]) * kAmountUnit;
    }
  }
}

void mi::startNote(Voice& v, int note) {
  if (!v.active()) {
    for (Oscillator& o : v.osc) o.reset();
    v.mod_env.clear();
  }
  for (int l = 0; l < 2; ++l)
    if (v.kb_track[l]) v.lfo[l].reset();
  for (Oscillator& o : v.osc) o.tune(note);
  v.volume_env.stage = Envelope::kAttack;
  v.mod_env.stage = Envelope::kAttack;
  v.note = note;
  v.velocity = 64.0f;
}

void mi::playQueue() {
  for (int32_t e = 0; e < queued_; ++e) {
    const Event& ev = queue_[e];
    Voice& v = voices_[ev.track];
    if (ev.note < pi::kNoteOff) {
      startNote(v, ev.note);
    } else {
      v.volume_env.stage = Envelope::kRelease;
      v.mod_env.stage = Envelope::kRelease;
    }
  }
  queued_ = 0;
}

void mi::TrackEvent(int32_t track, int32_t note, int32_t, int32_t, int32_t) {
  // Only notes and note-offs for the first 16 tracks matter; they wait for
  // the next block.
  if (track < 0 || track >= kVoices || note < 0 || note > pi::kNoteOff) return;
  if (queued_ >= kQueueLength) return;
  queue_[queued_++] = Event{note, track};
}

void mi::StopAll() {
  // Every voice silent at once, and as it was after Prepare, so that what
  // plays next sounds as from a fresh machine; events not yet played are
  // dropped.
  queued_ = 0;
  for (Voice& v : voices_) v = Voice{};
  for (dsp::Lfo& l : global_lfo_) l = dsp::Lfo{};
  applySettings();
}

void mi::Process(float* left, float* right, int32_t sample_count, int32_t /*track_count*/) {
  if (sample_count <= 0) return;
  if (!tables_) {  // never prepared: nothing to play with
    std::fill(left, left + sample_count, 0.0f);
    std::fill(right, right + sample_count, 0.0f);
    return;
  }
  dsp::ScopedFlushToZero ftz;
  // Settings first, so a note on the same line as a change of octave, detune
  // or key tracking already plays with it.
  applySettings();
  playQueue();

  for (int32_t start = 0; start < sample_count; start += kChunk) {
    const int k = static_cast<int>(std::min<int32_t>(kChunk, sample_count - start));
    const float global[2][2] = {{global_lfo_[0].valueAhead(0), global_lfo_[0].valueAhead(k - 1)},
                                {global_lfo_[1].valueAhead(0), global_lfo_[1].valueAhead(k - 1)}};
    float* out = left + start;
    bool any = false;
    for (Voice& v : voices_) {
      if (!v.active()) continue;
      v.render(out, k, any, global, *tables_);
      any = true;
    }
    if (!any) std::fill(out, out + k, 0.0f);
    global_lfo_[0].advance(k);
    global_lfo_[1].advance(k);
  }
  for (int32_t i = 0; i < sample_count; ++i) {
    left[i] *= pi::kFullScale;
    right[i] = left[i];
  }
}

bool mi::DescribeParameter(char* text, int32_t index, int32_t value) {
  auto name = [&](const char* const* names, int count) {
    if (value >= 0 && value < count)
      std::snprintf(text, 64, "%s", names[value]);
    else
      text[0] = '\0';  // a value without a name shows as nothing
    return true;
  };
  if (index == 0 || index == 4 || index == 8) return name(kWaveNames, 5);
  if (index == kLfo1 + 2 || index == kLfo1 + 3 || index == kLfo2 + 2 || index == kLfo2 + 3)
    return name(kSwitchNames, 2);
  if (index == kFilterType) return name(kFilterNames, 4);
  if (index >= kMatrix && index < kRowCount) {
    switch ((index - kMatrix) % 3) {
      case 0:
        return name(kSourceNames, kSourceCount);
      case 1:
        return name(kTargetNames, kTargetCount);
      default:
        std::snprintf(text, 64, "%f", static_cast<double>(static_cast<float>(value) * kAmountUnit));
        return true;
    }
  }
  return false;
}

}  // namespace velk::subtractive_synth
