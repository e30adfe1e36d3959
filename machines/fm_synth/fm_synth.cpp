/*
 * Defines the FM synth's parameter rows and machine description, the voice's note start and
 * per-block rendering, and the machine's host callbacks. A pattern event goes through TrackEvent,
 * which sets the track's pending note cut and a volume byte, to fm_voice::noteOn, which sets the
 * pitch and starts or releases both envelopes. SetParameter stores each row in cells_ and pushes
 * envelope lengths, sustain levels and base depths into every voice. Envelope amounts, waveforms
 * and routing stay on the machine and are handed to render on each block. Process clears both
 * buffers, adds every non-idle voice of the active tracks, and releases a voice once its note-cut
 * point lies behind the samples counted since OnTick.
 */
#include "fm_synth.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace velk::fm_synth {

namespace {

using P = pi::ParameterInfo;
constexpr int32_t V = pi::kParameterValue;

// Rows must stay in Row enum order, since SetParameter and the constructor index them by row
// number; the last number of each row is the default the constructor copies into cells_.
const P kRows[kRowCount] = {
    {"VCA Attack", "VCA Attack in smp", 16, 65535, V, 29},
    {"VCA Decay", "VCA Decay in smp", 16, 65535, V, 46974},
    {"VCA S Length", "VCA Sustain lenght in smp", 16, 65536, V, 944},
    {"VCA S Level", "VCA Sustain level", 1, 256, V, 13},
    {"VCA Release", "VCA Release in smp", 1, 65536, V, 2414},
    {"MOD ENV A", "MOD Envelope attack in smp", 16, 65535, V, 16},
    {"MOD ENV D", "MOD Envelope decay in smp", 16, 65535, V, 15717},
    {"MOD ENV SL", "MOD Envelope sustain lenght in smp", 16, 65536, V, 10967},
    {"MOD ENV S", "MOD Envelope sustain level", 1, 256, V, 8},
    {"MOD ENV R", "MOD Envelope release in smp", 1, 65536, V, 3714},
    {"MOD1 Depth", "Modulator 1 depth", 0, 1000, V, 150},
    {"MOD2 Depth", "Modulator 2 depth", 0, 1000, V, 0},
    {"MOD3 Depth", "Modulator 3 depth", 0, 1000, V, 51},
    {"MOD1 ENV", "Modulator 1 envelope amount", -256, 256, V, 256},
    {"MOD2 ENV", "Modulator 2 envelope amount", -256, 256, V, 94},
    {"MOD3 ENV", "Modulator 3 envelope amount", -256, 256, V, 110},
    {"OSC Wave", "Oscillator waveform", 0, 3, V, 0},
    {"MOD Wave", "Modulator waveform", 0, 3, V, 0},
    {"FM Rout Mode", "Modulator Routing Mode", 0, 3, V, 0},
    {"Finetune", "Pitch finetune", -128, 128, V, 0},
};

const P* const kParameters[kRowCount] = {
    &kRows[0],  &kRows[1],  &kRows[2],  &kRows[3],  &kRows[4],  &kRows[5],  &kRows[6],
    &kRows[7],  &kRows[8],  &kRows[9],  &kRows[10], &kRows[11], &kRows[12], &kRows[13],
    &kRows[14], &kRows[15], &kRows[16], &kRows[17], &kRows[18], &kRows[19],
};

// Lengths divide levels; the rows never go below 1, and neither does this.
int32_t length(int32_t value) { return std::max<int32_t>(1, value); }

// A wave value in [−1, 1] times the voice volume times this gives a sample at the ±32768 scale.
constexpr float kCarrierScale = 32768.0f;

}  // namespace

// The extern declaration gives this namespace-scope const external linkage, so exports.cpp can
// name it.
extern const pi::MachineInfo kInfo;
const pi::MachineInfo kInfo{
    pi::kInterfaceVersion,
    pi::kMachineGenerator,
    kRowCount,
    kParameters,
    "fm_synth (Belvane Remix)",
    "Tornel",
    "Velk Audio",
    "Help",
    2,
};

// Cycles per sample are 440 × 2^((note − 70 + finetune/128)/12) ÷ 44100. For example, note 82 with
// finetune 0 is 12 semitones up, so 880 Hz and an increment of about 0.01995.
void fm_voice::noteOn(int32_t note_number, int32_t volume_byte, int32_t finetune) {
  if (note_number >= 0 && note_number < pi::kNoteOff) {
    note = note_number - kTuningNote;
    const double semitones = static_cast<double>(finetune) / 128.0 + note;
    phase_increment = static_cast<float>(std::exp2(semitones / 12.0) * 440.0 / kTuningRate);
    // start() fades a sounding envelope out before its attack, so a retrigger does not jump from
    // the old level.
    amplitude.start();
    modulation.start();
  } else if (note_number == pi::kNoteOff) {
    // Only kNoteOff releases; any other number outside the note range leaves pitch and envelopes
    // as they are.
    modulation.releaseIfSounding();
    amplitude.releaseIfSounding();
  }
  // 255 keeps the current volume. TrackEvent's default of 254 gives 254/1024, about 0.248.
  if (volume_byte != 255) volume = static_cast<float>(volume_byte) * kVolumeUnit;
}

namespace {

// The modulated phase for one routing; a modulator whose amount is not above
// 0 is off and leaves its input alone.
template <int kRouting>
inline float modulatedPhase(float p, int32_t mw, float d1, float d2, float d3) {
  // A stage whose depth is not above 0 yields p itself rather than the phase it was given, so
  // turning modulator 2 off also removes modulator 3's effect on modulator 1.
  if constexpr (kRouting == 0) {  // 3 → 2 → 1
    const float a = d3 > 0.0f ? p + wave(mw, p) * d3 : p;
    const float b = d2 > 0.0f ? p + wave(mw, a) * d2 : p;
    return d1 > 0.0f ? p + wave(mw, b) * d1 : p;
  } else if constexpr (kRouting == 1) {  // 3 and 2 into 1
    // Modulators 3 and 2 both read the unmodulated phase and their outputs are summed, so with d3
    // off and d2 on the sum is p plus modulator 2's term alone.
    float a = d3 > 0.0f ? p + wave(mw, p) * d3 : p;
    if (d2 > 0.0f) a += wave(mw, p) * d2;
    return d1 > 0.0f ? p + wave(mw, a) * d1 : p;
  } else if constexpr (kRouting == 2) {  // all three in parallel
    // Each active modulator adds its wave at the unmodulated phase to p.
    float m = d3 > 0.0f ? p + wave(mw, p) * d3 : p;
    if (d2 > 0.0f) m += wave(mw, p) * d2;
    if (d1 > 0.0f) m += wave(mw, p) * d1;
    return m;
  } else if constexpr (kRouting == 3) {  // 3 into 2, 1 alone
    // Modulator 1 adds its wave at the unmodulated phase to the result of the 3-into-2 chain.
    const float a = d3 > 0.0f ? p + wave(mw, p) * d3 : p;
    float m = d2 > 0.0f ? p + wave(mw, a) * d2 : p;
    if (d1 > 0.0f) m += wave(mw, p) * d1;
    return m;
  } else {
    // Routings outside 0..3 leave the carrier unmodulated.
    return p;
  }
}

// Templated on the routing so that the routing is chosen once per block rather than once per
// sample.
template <int kRouting>
void renderVoice(fm_voice& v, float* left, float* right, int32_t count, int32_t cw, int32_t mw, const float* amount) {
  // Working copies: the stores into the output buffers could otherwise alias
  // the voice's floats and force them to be reloaded every sample.
  envelope amp = v.amplitude, mod = v.modulation;
  float phase = v.phase;
  const float inc = v.phase_increment;
  const float vol = v.volume * kCarrierScale;
  const float a1 = amount[0], a2 = amount[1], a3 = amount[2];
  const float b1 = v.depth[0], b2 = v.depth[1], b3 = v.depth[2];
  for (int32_t i = 0; i < count; ++i) {
    // The modulation envelope steps on every sample, even when the amplitude envelope is idle, so
    // both envelopes keep their own timing.
    const float e = mod.step();
    // Depth = amount × envelope + base depth. With the amount row at 256 (0.5) and depth row at
    // 150 (0.3), an envelope at 1 gives 0.8; a negative amount can push a depth to 0 or below,
    // which turns that modulator off.
    const float m = modulatedPhase<kRouting>(phase, mw, a1 * e + b1, a2 * e + b2, a3 * e + b3);
    // When the amplitude envelope ends inside a block, the rest of the block adds nothing, but the
    // phase still advances.
    if (!amp.idle()) {
      const float s = wave(cw, m) * amp.step() * vol;
      left[i] += s;
      right[i] += s;
    }
    phase += inc;
    while (phase >= 1.0f) phase -= 1.0f;
  }
  // The working copies are written back so that the next block continues from where this one
  // stopped.
  v.amplitude = amp;
  v.modulation = mod;
  v.phase = phase;
}

}  // namespace

void fm_voice::render(float* left, float* right, int32_t count, int32_t carrier_wave, int32_t modulator_wave,
                      int32_t routing, const float* env_amount) {
  // Unknown routing values render through the unmodulated branch.
  switch (routing) {
    case 0:
      renderVoice<0>(*this, left, right, count, carrier_wave, modulator_wave, env_amount);
      break;
    case 1:
      renderVoice<1>(*this, left, right, count, carrier_wave, modulator_wave, env_amount);
      break;
    case 2:
      renderVoice<2>(*this, left, right, count, carrier_wave, modulator_wave, env_amount);
      break;
    case 3:
      renderVoice<3>(*this, left, right, count, carrier_wave, modulator_wave, env_amount);
      break;
    default:
      renderVoice<-1>(*this, left, right, count, carrier_wave, modulator_wave, env_amount);
      break;
  }
}

// values points at cells_, so the stored row values start at the defaults of kRows.
mi::mi() {
  values = cells_;
  for (int i = 0; i < kRowCount; ++i) cells_[i] = kRows[i].default_value;
}

void mi::Prepare() {
  // Envelopes start idle with neutral lengths; the host's parameter values
  // arrive through SetParameter. (Starting them here would make every voice
  // run a silent note whose fade or release turns audible with the first
  // event on its track, and a note-off before any sound would leave the
  // envelope waiting at level 0 for ever.)
  for (fm_voice& v : voices_) {
    // Each voice gets a pointer back to this machine.
    v.machine = this;
    for (envelope* e : {&v.amplitude, &v.modulation}) {
      e->silence();
      e->attack = e->decay = e->sustain = e->release = 1000;
      e->sustain_level = 0.5f;
      e->increment = 0.0f;
      e->sustain_counter = 0;
    }
    v.volume = 0.0f;
    v.depth[0] = v.depth[1] = v.depth[2] = 0.0f;
    v.phase = 0.0f;
    v.phase_increment = 0.0f;
  }
  // No note cut is pending after Prepare.
  std::fill(std::begin(note_cut_), std::end(note_cut_), 0);
  line_samples_ = 0;
  // The voices take the values the machine holds, so that it plays as its
  // parameter window shows even before the host sends any value.
  for (int i = 0; i < kRowCount; ++i) SetParameter(i, cells_[i]);
}

// Note-cut points are counted from here, so each tick starts a new line.
void mi::OnTick() { line_samples_ = 0; }

void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kRowCount) return;
  cells_[index] = value;
  // Applies set to either the amplitude or the modulation envelope of every voice.
  auto eachEnvelope = [this](bool amp, auto&& set) {
    for (fm_voice& v : voices_) set(amp ? v.amplitude : v.modulation);
  };
  // Rows 0..4 belong to the amplitude envelope and rows 5..9 to the modulation envelope, so each
  // pair of cases serves both.
  const bool amp = index <= kVcaRelease;
  switch (index) {
    case kVcaAttack:
    case kModAttack:
      eachEnvelope(amp, [&](envelope& e) { e.attack = length(value); });
      break;
    case kVcaDecay:
    case kModDecay:
      eachEnvelope(amp, [&](envelope& e) { e.decay = length(value); });
      break;
    case kVcaSustainLength:
    case kModSustainLength:
      // The sustain length is only compared against a counter and never divides, so it is stored
      // without the floor of 1.
      eachEnvelope(amp, [&](envelope& e) { e.sustain = value; });
      break;
    case kVcaSustainLevel:
    case kModSustainLevel:
      // For example, row value 13 gives a sustain level of about 0.051.
      eachEnvelope(amp, [&](envelope& e) { e.sustain_level = static_cast<float>(value) * kLevelUnit; });
      break;
    case kVcaRelease:
    case kModRelease:
      eachEnvelope(amp, [&](envelope& e) { e.release = length(value); });
      break;
    case kMod1Depth:
    case kMod2Depth:
    case kMod3Depth:
      // For example, row value 150 gives a base depth of 0.3.
      for (fm_voice& v : voices_) v.depth[index - kMod1Depth] = static_cast<float>(value) * kDepthUnit;
      break;
    case kMod1Env:
    case kMod2Env:
    case kMod3Env:
      // Kept as raw row values; Process scales them by 1/512 at the start of every block.
      env_amount_[index - kMod1Env] = value;
      break;
    case kOscWave:
      carrier_wave_ = static_cast<uint8_t>(value);
      break;
    case kModWave:
      modulator_wave_ = static_cast<uint8_t>(value);
      break;
    case kRouting:
      routing_ = static_cast<uint8_t>(value);
      break;
    default:
      break;  // Finetune is read at each note start
  }
}

void mi::ClearBuffers(float* left, float* right, int32_t count) {
  for (int32_t i = 0; i < count; ++i) left[i] = right[i] = 0.0f;
}

void mi::Process(float* left, float* right, int32_t sample_count, int32_t track_count) {
  if (sample_count <= 0) return;
  ClearBuffers(left, right, sample_count);
  // The count is advanced before the voices render, so the note-cut test below compares against
  // the end of this block.
  line_samples_ += sample_count;
  const float amount[3] = {static_cast<float>(env_amount_[0]) * kEnvAmountUnit,
                           static_cast<float>(env_amount_[1]) * kEnvAmountUnit,
                           static_cast<float>(env_amount_[2]) * kEnvAmountUnit};
  // Voices beyond track_count are neither rendered nor advanced and keep their state until they
  // are in range again.
  const int32_t tracks = std::clamp<int32_t>(track_count, 0, kVoices);
  for (int32_t t = 0; t < tracks; ++t) {
    fm_voice& v = voices_[t];
    if (v.amplitude.idle()) continue;
    v.render(left, right, sample_count, carrier_wave_, modulator_wave_, routing_, amount);
    // The cut is tested after the block is rendered, so the release begins at a block boundary.
    // For example, argument 4 is 128 samples, so with 256-sample blocks the release starts after
    // the first block of the line.
    if (note_cut_[t] != 0 && note_cut_[t] < line_samples_) {
      v.amplitude.releaseIfSounding();
      v.modulation.releaseIfSounding();
    }
  }
}

void mi::StopAll() {
  // Silence, and forget where each voice's phase stood, so that playing
  // after a stop sounds as from a fresh machine.
  for (fm_voice& v : voices_) {
    // Both envelopes drop straight to idle at level 0, with no release.
    v.amplitude.silence();
    v.modulation.silence();
    v.phase = 0.0f;
  }
  std::fill(std::begin(note_cut_), std::end(note_cut_), 0);
}

void mi::TrackEvent(int32_t track, int32_t note, int32_t /*instrument*/, int32_t command, int32_t argument) {
  if (track < 0 || track >= kVoices) return;
  // Every event on a track clears that track's pending cut before the command is read.
  note_cut_[track] = 0;
  int32_t volume_byte = 254;
  if (command == kCommandVolume) {
    // Arguments below 2 are floored to a volume byte of 0, which silences the voice.
    volume_byte = std::max<int32_t>(argument - 2, 0);
  } else if (command == kCommandNoteCut) {
    // For example, argument 16 cuts the note at 512 samples into the line.
    note_cut_[track] = argument * kNoteCutUnit;
  }
  // Finetune is read only here, so changing it affects the next note start and not a sounding
  // note.
  voices_[track].noteOn(note, volume_byte, cells_[kFinetune]);
}

}  // namespace velk::fm_synth
