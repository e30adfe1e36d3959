/*
 * Implements an additive synthesizer machine: a table of parameter rows, a setter that turns raw
 * values into derived rates, filter designs and wave tables, per-track note events that set a
 * voice's pitch, and a renderer that sums the voices into one stereo buffer. SetParameter clamps
 * each value to its row, stores it in cells_ and updates the derived state, which resetDerived
 * sets to values matching the row defaults. The eight wave tables start zero-filled until Prepare
 * fills them. Process picks one renderVoice instantiation by organ type and by whether modulation
 * is active, renders in chunks of kScratchSize into a scratch sum and writes the scaled sum to
 * both channels. Each voice's running state is copied into locals for a chunk and written back at
 * its end.
 */
#include "additive_synth.h"

#include "about_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velk::additive_synth {

namespace {

constexpr int32_t kValue = pi::kParameterValue;

// SetParameter clamps incoming values to a row's min_value..max_value, and the constructor copies
// each row's default_value into cells_.
const pi::ParameterInfo kRows[mi::kParameterCount] = {
    {"GlimType", "GlimOrgan Types", 1, 9, kValue, 1},
    {"WaveType1", "Waveform Type", 0, 7, kValue, 0},
    {"WaveType2", "Waveform Type", 0, 7, kValue, 0},
    {"Tuning", "Tuning of Machine (1=Standard,2=Alt,3=Belvane,others are custom)", 1, 65535, kValue, 1},
    {"VCA-Attack", "Amplitude Attack Rate", 1, 65535, kValue, 57000},
    {"VCA-Decay", "Amplitude Decay Rate", 1, 65535, kValue, 1001},
    {"VCA-Release", "Amplitude Release Rate", 1, 8192, kValue, 728},
    {"AntiClick", "Click Remover", 1, 65535, kValue, 65535},
    {"BitSaturate1", "1st Bit Saturate Amount", 1, 255, kValue, 127},
    {"BitSaturate2", "2nd Bit Saturate Amount", 1, 255, kValue, 127},
    {"BitSaturate3", "3rd Bit Saturate Amount", 1, 255, kValue, 127},
    {"BitSaturate4", "4th Bit Saturate Amount", 1, 255, kValue, 127},
    {"BitSaturate5", "5th Bit Saturate Amount", 1, 255, kValue, 127},
    {"BitSaturate6", "6th Bit Saturate Amount", 1, 255, kValue, 127},
    {"BitSaturate7", "7th Bit Saturate Amount", 1, 255, kValue, 127},
    {"BitSaturate8", "8th Bit Saturate Amount", 1, 255, kValue, 127},
    {"OSCM1:Vol", "Modulate OSC Volume", 0, 65534, kValue, 0},
    {"OSCM1:RFreq", "Modulate OSC Relative Frequency", 1, 59500, kValue, 32767},
    {"OSCM1:Type", "Modulate OSC Type", 1, 37, kValue, 1},
    {"OSCM2:Vol", "Modulate OSC Volume", 0, 65534, kValue, 0},
    {"OSCM2:RFreq", "Modulate OSC Relative Frequency", 1, 59500, kValue, 32767},
    {"OSCM2:Type", "Modulate OSC Type", 1, 37, kValue, 1},
    {"AdditionalOSCs", "Additional Oscillators Switch", 0, 9, kValue, 0},
    {"OSCs:WaveType", "Waveform Type for Additional OSCs", 0, 7, kValue, 0},
    {"OSC1:Vol", "OSC1 Volume", 0, 65534, kValue, 0},
    {"OSC2:Vol", "OSC2 Volume", 0, 65534, kValue, 0},
    {"OSC1:RFreq", "OSC1 Relative Frequency", 1, 58000, kValue, 32767},
    {"OSC2:RFreq", "OSC1 Relative Frequency", 1, 58000, kValue, 32767},
    {"Filter:Type", "Filter Type", 1, 7, kValue, 1},
    {"Filter:CutOff", "Filter Cutoff", 1, 44100, kValue, 11025},
    {"Filter:Resonance", "Filter Resonance", 1, 10000, kValue, 1},
    {"Inertia", "Inertia", 1, 65520, kValue, 1},
    {"FNote:Filter", "Note Filter Type", 1, 16, kValue, 1},
    {"FNote:Res", "Note Filter Resonance", 1, 10000, kValue, 200},
    {"AttackVol", "Attack Volume", 0, 254, kValue, 207},
    {"SustainVol", "Sustain Volume", 0, 254, kValue, 0},
};

// Pointers in the same order as kRows, so each index also matches the Row enum below.
const pi::ParameterInfo* const kParameters[mi::kParameterCount] = {
    &kRows[0],  &kRows[1],  &kRows[2],  &kRows[3],  &kRows[4],  &kRows[5],  &kRows[6],  &kRows[7],  &kRows[8],
    &kRows[9],  &kRows[10], &kRows[11], &kRows[12], &kRows[13], &kRows[14], &kRows[15], &kRows[16], &kRows[17],
    &kRows[18], &kRows[19], &kRows[20], &kRows[21], &kRows[22], &kRows[23], &kRows[24], &kRows[25], &kRows[26],
    &kRows[27], &kRows[28], &kRows[29], &kRows[30], &kRows[31], &kRows[32], &kRows[33], &kRows[34], &kRows[35],
};

const pi::MachineInfo kInfo{pi::kInterfaceVersion,
                            pi::kMachineGenerator,
                            mi::kParameterCount,
                            kParameters,
                            "additive_synth",
                            "GlimSynth",
                            "Mirelle",
                            "About",
                            4};

// Indices into kRows; kSaturate1 opens the eight BitSaturate rows 8..15, which have no names of
// their own, so kModVol1 is set to 16 explicitly.
enum Row {
  kGlimType = 0,
  kWaveType1,
  kWaveType2,
  kTuning,
  kAttack,
  kDecay,
  kRelease,
  kAntiClick,
  kSaturate1,
  kModVol1 = 16,
  kModFreq1,
  kModType1,
  kModVol2,
  kModFreq2,
  kModType2,
  kAdditional,
  kAdditionalWave,
  kOscVol1,
  kOscVol2,
  kOscFreq1,
  kOscFreq2,
  kFilterType,
  kFilterCutoff,
  kFilterResonance,
  kInertia,
  kNoteFilter,
  kNoteResonance,
  kAttackVol,
  kSustainVol,
};

// Display names for DescribeParameter, each indexed by the value minus that parameter's first
// value.
const char* const kOrganNames[9] = {"Quick Glim", "Glim I",     "Dark Glim II", "Bright Glim II", "Phat Glim X",
                                    "Glim III A", "Glim III B", "Glim SK 1",    "Glim SK 2"};
const char* const kWaveNames[8] = {"Sine",          "Saws",   "N\\A",      "EvenSine",
                                   "Inv. EvenSine", "Square", "303 Saw 1", "303 Saw 2"};
const char* const kModulationNames[37] = {
    "Off",       "+ All",    "- All",    "* All",    "F. All",    "+ Part 1", "- Part 1", "x Part 1",
    "f. Part 1", "+ Part 2", "- Part 2", "x Part 2", "f. Part 2", "+ AddOSC", "- AddOSC", "x AddOSC",
    "f. AddOSC", "+ 1+2",    "- 1+2",    "x 1+2",    "f. 1+2",    "+ 1+add",  "- 1+add",  "x 1+add",
    "f. 1+add",  "+ 2+add",  "- 2+add",  "x 2+add",  "f. 2+add",  "+ 1 * 2",  "- 1 * 2",  "x 1 * 2",
    "f.1 * 2",   "+ 2 * 1",  "- 2 * 1",  "x 2 * 1",  "f.2 * 1"};
const char* const kAdditionalNames[10] = {"No OSC",      "OSC1 Only", "OSC2 Only", "OSC1 + OSC2", "OSC1 - OSC2",
                                          "OSC1 x OSC2", "N\\A",      "N\\A",      "N\\A",        "N\\A"};
const char* const kFilterNames[7] = {"No Filter", "LP", "LP Moog", "HP", "BP", "BR", "None"};
const char* const kNoteFilterNames[15] = {"No Filter", "Note LP",   "Note LP Moog",   "Note HP",   "Note BP",
                                          "Note BR",   "Notex2 LP", "Notex2 LP Moog", "Notex2 HP", "Notex2 BP",
                                          "Notex2 BR", "N\\A",      "N\\A",           "N\\A",      "N\\A"};

// The organ types: divisors of the partial oscillators P1..Pn.
struct Organ {
  // Number of partials the organ type reads; only the first count divisors are used.
  int count;
  // Each partial's phase step is the voice increment divided by its divisor.
  double divisor[8];
};
// Indexed by organ type minus one. With the standard tuning reference 251.33, about 40 times two
// pi, a divisor of 40 gives a step of pitch times two pi, so note 70 plays that partial at 440 Hz;
// 80 sounds an octave lower and 20 an octave higher.
constexpr Organ kOrgans[9] = {
    {5, {40, 41, 41.1, 42, 40.5}},
    {5, {40, 40.2, 40.4, 40.6, 40.8}},
    {6, {40, 40.2, 40.4, 40.6, 40.8, 22}},
    {6, {40, 40.2, 40.4, 40.6, 40.8, 20}},
    {6, {40, 40.2, 40.4, 40.6, 40.8, 80}},
    {8, {40, 40.2, 40.3, 40.6, 40.8, 80, 80.2, 80.8}},
    {7, {40, 40.4, 40.6, 40.8, 80, 80.2, 80.4}},
    {6, {20.1, 40, 20.6, 40.8, 30, 80}},
    {6, {20.1, 40, 20.6, 40.8, 30, 80}},
};

// Below this envelope level a voice stops rendering unless a fresh note-on is pending; see Process
// and renderVoice.
constexpr float kSilentLevel = 1.5258789e-9f;
// TrackEvent sets a voice's note cutoff as its increment times this; note 70 at the standard
// tuning has an increment of about 2.508, giving a cutoff of about 876.
constexpr double kCutoffPerIncrement = 698.4127 * 0.5;

// Values 1 to 3 pick fixed references; any other value is read in hundredths, so 44000 gives
// 440.0.
double tuningReference(int32_t v) {
  switch (v) {
    case 1:
      return 251.33;
    case 2:
      return 440.0;
    case 3:
      return 247.95;
    default:
      return v * 0.01;
  }
}

// Moves term toward target by at most step and never past it. Process calls it once per call, so
// the glide speed depends on how many blocks pass.
void glide(float& term, float target, float step) {
  if (term < target)
    term = std::min(term + step, target);
  else if (term > target)
    term = std::max(term - step, target);
}

// Writes names[value - first] as text of at most 64 bytes including the terminator; a value
// outside the table returns false and leaves text untouched.
template <size_t N>
bool describeFrom(char* text, const char* const (&names)[N], int32_t value, int32_t first) {
  const int32_t at = value - first;
  if (at < 0 || at >= static_cast<int32_t>(N)) return false;
  std::snprintf(text, 64, "%s", names[at]);
  return true;
}

}  // namespace

// Clears only the running state; the per-voice settings (note filter type, resonance, cutoff and
// design, attack peak and sustain) survive, so StopAll keeps them.
void mi::Voice::silence() {
  pitch = inc = 0.0;
  note_offset = 0;
  held = released = retrigger = attack = false;
  level = 0.0f;
  std::fill(std::begin(phase), std::end(phase), 0.0);
  mod_phase[0] = mod_phase[1] = add_phase[0] = add_phase[1] = 0.0;
  click_memory = 0.0f;
  note_state = FilterState{};
  global_state = FilterState{};
  dc_x = dc_y = 0.0f;
  saturation = 0;
  reduce_count = 0;
}

// One zero-filled allocation holds the eight tables back to back, each kTableSize floats; values
// points at cells_, which SetParameter keeps current.
mi::mi() : tables_(new float[static_cast<size_t>(8) * kTableSize]()), scratch_(new float[kScratchSize]()) {
  values = cells_;
  for (int i = 0; i < kParameterCount; ++i) cells_[i] = kRows[i].default_value;
  sine_ = tables_.get();
  cosine_ = sine_ + kTableSize;
  wave1_ = cosine_ + kTableSize;
  wave1c_ = wave1_ + kTableSize;
  wave2_ = wave1c_ + kTableSize;
  wave2c_ = wave2_ + kTableSize;
  additional_ = wave2c_ + kTableSize;
  additionalc_ = additional_ + kTableSize;
  resetDerived();
}

// Applies the SetParameter formulas at default values, e.g. attack 57000 × 0.005 = 285 per sample
// and cutoff 11025 × 0.49751243 ≈ 5485.07; cells_ is not touched here.
void mi::resetDerived() {
  organ_type_ = 1;
  tuning_ = 251.33;
  attack_rate_ = 57000 * 0.005f;
  decay_rate_ = 1001 * 0.005f;
  release_rate_ = 728 * 0.005f;
  click_limit_ = 65535 * 0.5f;
  std::fill(std::begin(saturation_), std::end(saturation_), 1.0f + 127 / 60.0f);
  mod_type_[0] = mod_type_[1] = 1;
  mod_effect_[0] = mod_effect_[1] = ModulationEffect{};
  mod_volume_[0] = mod_volume_[1] = 0.0f;
  // RFreq 32767 gives (40000 − 32767) × 0.002 ≈ 14.47, so a modulator steps by inc / 54.47;
  // starting term and target equal means no glide at first.
  mod_term_[0] = mod_term_[1] = mod_target_[0] = mod_target_[1] = (40000 - 32767) * 0.002f;
  additional_mode_ = 0;
  additional_volume_[0] = additional_volume_[1] = 0.0f;
  additional_term_[0] = additional_term_[1] = additional_target_[0] = additional_target_[1] = 0.0f;
  global_type_ = 1;
  global_cutoff_ = 11025 * 0.49751243;
  global_q_ = 0.002;
  // The global filter design must follow its type, cutoff and q, so it is rebuilt after they are
  // set.
  design_global_filter();
  inertia_ = (65535 - 1) * 0.000025f;
  deriveModulation();
  // Every voice is silenced and its note settings put back to their defaults.
  for (Voice& v : voices_) {
    v.silence();
    v.note_filter_type = 1;
    v.note_q = 0.002;
    v.note_cutoff = 0.0;
    v.note_design = FilterDesign{};
    v.attack_peak = 79686.27f;
    v.sustain = 0.0f;
  }
}

// All three wave tables are rebuilt as sine and the derived state reset, whatever wave types
// cells_ holds.
void mi::Prepare() {
  fillSineTables(sine_, cosine_);
  buildWaveTable(kSine, wave1_, wave1c_);
  buildWaveTable(kSine, wave2_, wave2c_);
  buildWaveTable(kSine, additional_, additionalc_);
  resetDerived();
}

void mi::deriveModulation() {
  // Type 1 is "Off", so any higher value on either modulator turns on the modulated renderer.
  stage_active_ = mod_type_[0] > 1 || mod_type_[1] > 1;
  mode_ = modulationMode(mod_type_[0], mod_type_[1]);
}

void mi::designNoteFilter(Voice& v) const {
  additive_synth::designNoteFilter(v.note_design, v.note_filter_type, v.note_cutoff, v.note_q);
}

void mi::design_global_filter() { designGlobalFilter(global_design_, global_type_, global_cutoff_, global_q_); }

void mi::build_wave_table_1(int32_t type) { buildWaveTable(type, wave1_, wave1c_); }
void mi::build_wave_table_2(int32_t type) { buildWaveTable(type, wave2_, wave2c_); }
void mi::build_additional_wave_table(int32_t type) { buildWaveTable(type, additional_, additionalc_); }

// Out-of-range indices are ignored; values are clamped before both storage and derivation, so
// cells_ never holds a value outside its row.
void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kParameterCount) return;
  const int32_t v = std::clamp(value, kRows[index].min_value, kRows[index].max_value);
  cells_[index] = v;
  switch (index) {
    case kGlimType:
      organ_type_ = v;
      break;
    case kWaveType1:
      build_wave_table_1(v);
      break;
    case kWaveType2:
      build_wave_table_2(v);
      break;
    case kAdditionalWave:
      build_additional_wave_table(v);
      break;
    case kTuning:
      tuning_ = tuningReference(v);
      break;
    case kAttack:
      attack_rate_ = v * 0.005f;
      break;
    case kDecay:
      decay_rate_ = v * 0.005f;
      break;
    case kRelease:
      release_rate_ = v * 0.005f;
      break;
    case kAntiClick:
      click_limit_ = v * 0.5f;
      break;
    case kModVol1:
      mod_volume_[0] = v / 65535.0f;
      break;
    case kModVol2:
      mod_volume_[1] = v / 65535.0f;
      break;
    case kModFreq1:
      // RFreq 1..59500 maps to 79.998 down to −39, so the modulator divisor 40 + term stays
      // between 1 and about 120 and never reaches zero.
      mod_target_[0] = (40000 - v) * 0.002f;
      break;
    case kModFreq2:
      mod_target_[1] = (40000 - v) * 0.002f;
      break;
    case kModType1:
      mod_type_[0] = v;
      // The effect is derived once here; the type is also kept for deriveModulation.
      mod_effect_[0] = modulationEffect(v);
      break;
    case kModType2:
      mod_type_[1] = v;
      mod_effect_[1] = modulationEffect(v);
      break;
    case kAdditional:
      additional_mode_ = v;
      break;
    case kOscVol1:
      additional_volume_[0] = v / 65535.0f;
      break;
    case kOscVol2:
      additional_volume_[1] = v / 65535.0f;
      break;
    case kOscFreq1:
      // RFreq 1..58000 maps to about 51.20 down to about −39.43, so the divisor 40 + term stays
      // between about 0.57 and 91.2.
      additional_target_[0] = (32767 - v) * 0.0015625f;
      break;
    case kOscFreq2:
      additional_target_[1] = (32767 - v) * 0.0015625f;
      break;
    case kFilterType:
      global_type_ = v;
      design_global_filter();
      break;
    case kFilterCutoff:
      global_cutoff_ = v * 0.49751243;
      design_global_filter();
      break;
    case kFilterResonance:
      global_q_ = v * 0.002;
      design_global_filter();
      break;
    case kInertia:
      // Higher inertia means a smaller glide step: value 1 gives about 1.638 per block, the row
      // maximum 65520 gives 0.000375.
      inertia_ = (65535 - v) * 0.000025f;
      break;
    case kNoteFilter:
      for (Voice& voice : voices_) {
        voice.note_filter_type = v;
        // Each voice's note filter is redesigned at once from its current note cutoff.
        designNoteFilter(voice);
      }
      break;
    case kNoteResonance:
      for (Voice& voice : voices_) {
        voice.note_q = v * 0.002;
        designNoteFilter(voice);
      }
      break;
    case kAttackVol:
      // Value 207 gives a peak of about 64941; the limit 254 gives about 79686.
      for (Voice& voice : voices_) voice.attack_peak = v * 80000.0f / 255.0f;
      break;
    case kSustainVol:
      // Sustain is the level the decay stops at; 254 gives about 64446.
      for (Voice& voice : voices_) voice.sustain = v * 64700.0f / 255.0f;
      break;
    default:
      // Bit saturation value 127 gives a divisor of about 3.117 applied to every eighth output
      // sample.
      if (index >= kSaturate1 && index < kSaturate1 + 8) saturation_[index - kSaturate1] = 1.0f + v / 60.0f;
      break;
  }
  // Covers the modulation type rows 18 and 21; every index up to 24 recomputes, while
  // deriveModulation only reads mod_type_.
  if (index <= kOscVol2) deriveModulation();
}

// The velocity-like trailing arguments are ignored; notes at or above kNoteOff other than kNoteOff
// itself do nothing.
void mi::TrackEvent(int32_t track, int32_t note, int32_t, int32_t, int32_t) {
  if (track < 0 || track >= kVoiceCount) return;
  Voice& v = voices_[track];
  if (note >= 0 && note < pi::kNoteOff) {
    v.held = true;
    v.released = false;
    v.retrigger = true;
    v.note_offset = note - 70;
    // Pitch is relative to the sample rate: note 70 gives 440 / 44100, note 82 twice that.
    v.pitch = std::pow(2.0, (note - 70) / 12.0) * 440.0 / 44100.0;
    // Tuning is read at note-on, so a tuning change affects only later notes.
    v.inc = v.pitch * tuning_;
    v.note_cutoff = v.inc * kCutoffPerIncrement;
    designNoteFilter(v);
  } else if (note == pi::kNoteOff) {
    v.held = false;
    v.released = true;
  }
}

void mi::StopAll() {
  // The host stops playback: every voice falls silent at once and forgets its note.
  for (Voice& v : voices_) v.silence();
}

// Does not return until the host's message box is dismissed.
void mi::OnCommand() { runModal(host, aboutDialog()); }

// The organ type and modulation flag are template arguments so the partial count, the mixing
// formula and the modulation pre-pass are fixed at compile time. Adds the voice's output into sum
// for n samples and writes its running state back to v.
template <int Type, bool Modulated>
void mi::renderVoice(Voice& v, float* __restrict sum, int n) {
  constexpr Organ organ = kOrgans[Type - 1];
  constexpr int count = organ.count;
  double step[count], phase[count];
  for (int j = 0; j < count; ++j) {
    step[j] = v.inc / organ.divisor[j];
    phase[j] = v.phase[j];
  }
  const int add_mode = additional_mode_;
  // Additional mode 1 advances only the first extra oscillator, 2 only the second, 3 to 5 both; 0
  // and 6 to 9 advance none and add nothing.
  const bool advance1 = add_mode == 1 || (add_mode >= 3 && add_mode <= 5);
  const bool advance2 = add_mode >= 2 && add_mode <= 5;
  const double add_step1 = v.inc / (40.0 + additional_term_[0]);
  const double add_step2 = v.inc / (40.0 + additional_term_[1]);
  const double mod_step1 = v.inc / (40.0 + mod_term_[0]);
  const double mod_step2 = v.inc / (40.0 + mod_term_[1]);
  const float vol1 = additional_volume_[0], vol2 = additional_volume_[1];
  const bool use_scale = (mode_ & 1) != 0, use_offset = (mode_ & 2) != 0;
  const ModulationEffect effect[2] = {mod_effect_[0], mod_effect_[1]};
  const float mod_volume[2] = {mod_volume_[0], mod_volume_[1]};
  const float attack = attack_rate_, decay = decay_rate_, release = release_rate_;
  const float attack_peak = v.attack_peak, sustain = v.sustain;
  const float click = click_limit_;
  // AntiClick 65533 or more gives a limit of at least 32766.5 and turns the click remover off,
  // matching "Off" at 65535.
  const bool limit_clicks = click < 32766.0f;
  const float* const A = wave1_;
  const float* const Ac = wave1c_;
  const float* const B = wave2_;
  const float* const Bc = wave2c_;
  const float* const D = additional_;
  const float* const S = sine_;
  const FilterDesign note_design = v.note_design, global_design = global_design_;
  float saturation[8];
  std::copy(std::begin(saturation_), std::end(saturation_), saturation);

  // The voice's running state in locals, written back at the end.
  double mod_phase[2] = {v.mod_phase[0], v.mod_phase[1]};
  double add_phase[2] = {v.add_phase[0], v.add_phase[1]};
  FilterState note_state = v.note_state, global_state = v.global_state;
  float level = v.level, click_memory = v.click_memory, dc_x = v.dc_x, dc_y = v.dc_y;
  bool in_attack = v.attack, retrigger = v.retrigger;
  const bool released = v.released, held = v.held;
  int position = v.saturation, reduce_count = v.reduce_count;

  // The modulation stage runs ahead over short stretches: its table reads
  // then overlap instead of lengthening every sample's chain of reads.
  constexpr int kStretch = Modulated ? 64 : 1 << 30;
  struct Reading {
    double k1, o1, k2, o2, kA, oA;
  };
  Reading reading[Modulated ? kStretch : 1];
  bool silent = false;
  for (int base = 0; base < n && !silent; base += kStretch) {
    const int stretch_end = std::min(n, base + kStretch);
    if constexpr (Modulated) {
      // The pre-pass works on copies of the modulator phases and saturation counters so the main
      // loop can still advance the real ones; it must step and reduce them exactly as the main
      // loop does or the readings drift from the stored phases.
      double mp[2] = {mod_phase[0], mod_phase[1]};
      int pos = position, rc = reduce_count;
      for (int i = base; i < stretch_end; ++i) {
        float k[3] = {1.0f, 1.0f, 1.0f}, o[3] = {0.0f, 0.0f, 0.0f};
        // Each modulator's output is its volume times the sine at its phase.
        const float m[2] = {mod_volume[0] * S[tableIndex(mp[0])], mod_volume[1] * S[tableIndex(mp[1])]};
        for (int osc = 0; osc < 2; ++osc) {
          const ModulationEffect& e = effect[osc];
          const float u = e.sine ? S[tableIndex(m[osc])] : m[osc];
          // Group 0 shifts Part 1, group 1 Part 2 and group 2 the additional oscillators.
          for (int g = 0; g < 3; ++g) {
            o[g] += e.offset[g] * u;
            k[g] += e.scale[g] * u;
          }
        }
        Reading& r = reading[i - base];
        // mode_ bit 0 gates scaling and bit 1 offsetting of the two parts; the additional
        // oscillators always get both.
        r.k1 = use_scale ? k[0] : 1.0;
        r.k2 = use_scale ? k[1] : 1.0;
        r.o1 = use_offset ? o[0] : 0.0;
        r.o2 = use_offset ? o[1] : 0.0;
        r.kA = k[2];
        r.oA = o[2];
        // The same steps and reductions as the stored phases below.
        mp[0] += mod_step1;
        mp[1] += mod_step2;
        pos = (pos + 1) & 7;
        if (pos == 3 && ++rc >= 4) {
          rc = 0;
          for (double& p : mp)
            if (p >= kTwoPi) p -= kTwoPi * std::floor(p / kTwoPi);
        }
      }
    }
    for (int i = base; i < stretch_end; ++i) {
      // A voice falls silent at the sample its level does, not at the end of
      // the block, so that the output does not depend on the block size.
      if (level < kSilentLevel && (released || !retrigger || !held)) {
        silent = true;
        break;
      }
      // Reading positions: Part 1, Part 2 and the additional oscillators.
      double k1 = 1.0, k2 = 1.0, o1 = 0.0, o2 = 0.0, kA = 1.0, oA = 0.0;
      if constexpr (Modulated) {
        const Reading& r = reading[i - base];
        k1 = r.k1, o1 = r.o1, k2 = r.k2, o2 = r.o2, kA = r.kA, oA = r.oA;
      }
      auto a = [&](int j) { return A[tableIndex(Modulated ? k1 * phase[j] + o1 : phase[j])]; };
      auto ac = [&](int j) { return Ac[tableIndex(Modulated ? k1 * phase[j] + o1 : phase[j])]; };
      auto b = [&](int j) { return B[tableIndex(Modulated ? k2 * phase[j] + o2 : phase[j])]; };
      auto bc = [&](int j) { return Bc[tableIndex(Modulated ? k2 * phase[j] + o2 : phase[j])]; };
      float x;
      // Types 8 and 9 share divisors in kOrgans but differ here, type 9 taking the final branch.
      if constexpr (Type == 1 || Type == 2) {
        x = a(0) * a(1) + a(2) * b(3) - bc(4);
      } else if constexpr (Type == 3 || Type == 4) {
        x = a(0) * a(1) + a(2) * b(3) - bc(4) * b(5);
      } else if constexpr (Type == 5 || Type == 8) {
        x = a(0) * a(1) + a(2) * b(3) - bc(4) - 0.7f * bc(5);
      } else if constexpr (Type == 6) {
        x = a(0) * a(1) + a(2) * a(3) - bc(4) - 0.5f * bc(5) * bc(6) * bc(7);
      } else if constexpr (Type == 7) {
        x = a(0) + a(1) * a(2) - ac(3) - 0.6f * bc(4) * bc(5) * bc(6);
      } else {
        x = a(0) * a(1) * a(2) * b(3) - 1.1f * bc(4) * bc(5);
      }
      // Scales the partial mix down by 5/16.
      x *= 0.3125f;

      if (add_mode >= 1 && add_mode <= 5) {
        auto d = [&](int j) { return D[tableIndex(Modulated ? kA * add_phase[j] + oA : add_phase[j])]; };
        switch (add_mode) {
          case 1:
            x += vol1 * d(0);
            break;
          case 2:
            x += vol2 * d(1);
            break;
          case 3:
            x += vol1 * d(0) + vol2 * d(1);
            break;
          case 4:
            x += vol1 * d(0) - vol2 * d(1);
            break;
          default:
            x += (vol1 + vol2) * d(0) * d(1);
            break;
        }
      }

      // Envelope.
      if (retrigger) {
        in_attack = true;
        retrigger = false;
      }
      // Release subtracts its rate while the level is at least 0.8 and clamps at zero; attack adds
      // its rate until it passes the peak, e.g. 285 per sample reaches 79686.27 after about 280
      // samples; decay then subtracts until the level falls below sustain.
      if (released) {
        if (level >= 0.8f) level -= release;
        if (level < 0.0f) level = 0.0f;
      } else if (in_attack) {
        level += attack;
        if (level > attack_peak) in_attack = false;
      } else if (level >= sustain) {
        level -= decay;
      }
      float y = flushTiny(x * (2.0f * level));

      // Click remover.
      if (limit_clicks) y = std::clamp(y, click_memory - click, click_memory + click);
      click_memory = y;

      y = runFilter(note_design, note_state, y);
      y = runFilter(global_design, global_state, y);

      // DC blocker.
      const float dc = flushTiny(0.9912f * dc_y + (y - dc_x));
      dc_x = y;
      dc_y = dc;

      // Saturation cycle.
      position = (position + 1) & 7;
      sum[i] += dc / saturation[position];

      for (int j = 0; j < count; ++j) phase[j] += step[j];
      if constexpr (Modulated) {
        mod_phase[0] += mod_step1;
        mod_phase[1] += mod_step2;
      }
      if (advance1) add_phase[0] += add_step1;
      if (advance2) add_phase[1] += add_step2;

      // About every 32 samples the phases go back into one cycle.
      if (position == 3 && ++reduce_count >= 4) {
        reduce_count = 0;
        auto reduce = [](double& p) {
          if (p >= kTwoPi) p -= kTwoPi * std::floor(p / kTwoPi);
        };
        for (int j = 0; j < count; ++j) reduce(phase[j]);
        if (Modulated) {
          reduce(mod_phase[0]);
          reduce(mod_phase[1]);
        }
        if (add_mode > 0) {
          reduce(add_phase[0]);
          reduce(add_phase[1]);
        }
      }
    }
  }

  // Writing back only at the end lets a voice that falls silent mid-chunk keep the state reached
  // at that sample.
  for (int j = 0; j < count; ++j) v.phase[j] = phase[j];
  v.mod_phase[0] = mod_phase[0];
  v.mod_phase[1] = mod_phase[1];
  v.add_phase[0] = add_phase[0];
  v.add_phase[1] = add_phase[1];
  v.note_state = note_state;
  v.global_state = global_state;
  v.level = level;
  v.click_memory = click_memory;
  v.dc_x = dc_x;
  v.dc_y = dc_y;
  v.attack = in_attack;
  v.retrigger = retrigger;
  v.saturation = position;
  v.reduce_count = reduce_count;
}

// Rows are organ types 1 to 9, columns unmodulated then modulated.
const mi::Renderer mi::kRenderers[9][2] = {
    {&mi::renderVoice<1, false>, &mi::renderVoice<1, true>}, {&mi::renderVoice<2, false>, &mi::renderVoice<2, true>},
    {&mi::renderVoice<3, false>, &mi::renderVoice<3, true>}, {&mi::renderVoice<4, false>, &mi::renderVoice<4, true>},
    {&mi::renderVoice<5, false>, &mi::renderVoice<5, true>}, {&mi::renderVoice<6, false>, &mi::renderVoice<6, true>},
    {&mi::renderVoice<7, false>, &mi::renderVoice<7, true>}, {&mi::renderVoice<8, false>, &mi::renderVoice<8, true>},
    {&mi::renderVoice<9, false>, &mi::renderVoice<9, true>},
};

void mi::Process(float* left, float* right, int32_t sample_count, int32_t track_count) {
  if (sample_count <= 0 || !left || !right) return;
  // Modulator terms glide only while modulation is active; additional oscillator terms always
  // glide.
  if (stage_active_) {
    glide(mod_term_[0], mod_target_[0], inertia_);
    glide(mod_term_[1], mod_target_[1], inertia_);
  }
  glide(additional_term_[0], additional_target_[0], inertia_);
  glide(additional_term_[1], additional_target_[1], inertia_);

  // Only the first track_count voices are rendered, up to kVoiceCount.
  const int tracks = std::clamp(track_count, 0, kVoiceCount);
  // The renderer is chosen once per call, so changes to organ type or modulation take effect on
  // the next block.
  const Renderer render = kRenderers[std::clamp(organ_type_, 1, 9) - 1][stage_active_ ? 1 : 0];
  float* sum = scratch_.get();
  // Chunks keep each render within the scratch buffer; a voice's state carries over from one chunk
  // to the next.
  for (int32_t at = 0; at < sample_count; at += kScratchSize) {
    const int n = std::min(kScratchSize, sample_count - at);
    std::fill(sum, sum + n, 0.0f);
    for (int t = 0; t < tracks; ++t) {
      Voice& v = voices_[t];
      if (v.level < kSilentLevel && (v.released || !v.retrigger || !v.held)) continue;
      (this->*render)(v, sum, n);
    }
    // The same mix, scaled by 0.6, overwrites both channels.
    for (int i = 0; i < n; ++i) left[at + i] = right[at + i] = sum[i] * 0.6f;
  }
}

bool mi::DescribeParameter(char* text, int32_t index, int32_t v) {
  if (!text) return false;
  switch (index) {
    case kGlimType:
      return describeFrom(text, kOrganNames, v, 1);
    case kWaveType1:
    case kWaveType2:
    case kAdditionalWave:
      return describeFrom(text, kWaveNames, v, 0);
    case kTuning:
      if (v >= 1 && v <= 3) {
        static const char* const kTunings[3] = {"Standard", "Alt-Tune", "Belvane"};
        std::snprintf(text, 64, "%s", kTunings[v - 1]);
      } else {
        std::snprintf(text, 64, "%.2f", v * 0.01);
      }
      return true;
    case kAttack:
    case kDecay:
      if (v <= 0) return false;
      // Attack 57000 shows 38000 / (57000 × 0.001 × 44100) ≈ 0.015 secs; release uses 0.004 in
      // place of 0.001, showing a quarter of that time.
      std::snprintf(text, 64, "%.3f secs", 38000.0 / (v * 0.001 * 44100.0));
      return true;
    case kRelease:
      if (v <= 0) return false;
      std::snprintf(text, 64, "%.3f secs", 38000.0 / (v * 0.004 * 44100.0));
      return true;
    case kAntiClick:
      if (v == 65535)
        std::snprintf(text, 64, "Off");
      else
        std::snprintf(text, 64, "%.2f", v * 0.5);
      return true;
    case kModVol1:
    case kModVol2:
    case kOscVol1:
    case kOscVol2:
      if (v == 0)
        std::snprintf(text, 64, "Off");
      else
        std::snprintf(text, 64, "%i%%", v);
      return true;
    case kModFreq1:
    case kModFreq2:
    case kOscFreq1:
    case kOscFreq2:
      // Integer division makes 59500 show (59500 − 32767) / 327 = 81%, and 32767 show 0%.
      std::snprintf(text, 64, "%i%%", (v - 32767) / 327);
      return true;
    case kModType1:
    case kModType2:
      return describeFrom(text, kModulationNames, v, 1);
    case kAdditional:
      return describeFrom(text, kAdditionalNames, v, 0);
    case kFilterType:
      return describeFrom(text, kFilterNames, v, 1);
    case kFilterCutoff:
      // Cutoff 11025 shows 5512Hz, the half truncated.
      std::snprintf(text, 64, "%iHz", static_cast<int>(v * 0.5));
      return true;
    case kFilterResonance:
    case kNoteResonance:
      std::snprintf(text, 64, "%.2f%%", v * 0.01);
      return true;
    case kInertia:
      std::snprintf(text, 64, "%i%%", v);
      return true;
    case kNoteFilter:
      return describeFrom(text, kNoteFilterNames, v, 1);
    case kAttackVol:
    case kSustainVol:
      // Values 0..254 map to 0..100%, e.g. 207 shows 81.5%.
      std::snprintf(text, 64, "%.1f%%", v * 0.39370078);
      return true;
    default:
      if (index >= kSaturate1 && index < kSaturate1 + 8) {
        // The default 127 shows 0%.
        std::snprintf(text, 64, "%i%%", v - 127);
        return true;
      }
      return false;
  }
}

}  // namespace velk::additive_synth

VELK_MACHINE_ENTRY_POINTS(&velk::additive_synth::kInfo, velk::additive_synth::mi)
