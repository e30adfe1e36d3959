/*
 * Plays SoundFont files as a generator machine: one synthesizer with kChannels MIDI channels,
 * driven by host rows, note events and a load command. Prepare discards any synthesizer and builds
 * a new one at the host's rate; each later call that needs it checks synth_ first, so a failed
 * Prepare leaves a silent machine. SetParameter clamps a row, records it in the state block and
 * forwards it; TrackEvent plays and releases one key per channel and track; Process renders.
 * OnCommand and LoadState both go through loadSoundFont, which rebuilds the bank list, and
 * LoadState checks a saved block whole before adopting it.
 */
#include "soundfont_player.h"

#include "file_dialog.h"

#if defined(_WIN32)
#include "library_win32.h"
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velk::soundfont_player {
namespace {

// A heading has no value: its range is 0..0 like every heading of the contract.
const pi::ParameterInfo kRows[kRowCount] = {
    {"Channel / Instrument", "Channel", 0, 0, pi::kParameterHeading, 0},
    {"No.", "Number", 0, 63, pi::kParameterValue, 0},
    {"Bank", "Bank", 0, 255, pi::kParameterValue, 0},
    {"Program", "Program", 0, 255, pi::kParameterValue, 0},
    {"Pitch bend", "Pitch", -32767, 32767, pi::kParameterValue, 0},
    {"Wheel sens", "Wheel", 0, 127, pi::kParameterValue, 0},
    {"", "", 0, 0, pi::kParameterValue, 0},
    {"Polyphony", "Polyphony", 1, 256, pi::kParameterValue, 128},
    {"Reverb", "Reverb", 0, 0, pi::kParameterHeading, 0},
    {"On/Off", "On/Off", 0, 1, pi::kParameterValue, 0},
    {"Room", "Room", 0, 100, pi::kParameterValue, 20},
    {"Damp", "Damp", 0, 100, pi::kParameterValue, 0},
    {"Width", "Width", 0, 100, pi::kParameterValue, 50},
    {"Level", "Level", 0, 1000, pi::kParameterValue, 900},
    {"", "", 0, 0, pi::kParameterValue, 0},
    {"Interpolation", "Interpolation", 0, 10, pi::kParameterValue, 4},
    {"Chorus", "Chorus", 0, 0, pi::kParameterHeading, 0},
    {"On/Off", "On/Off", 0, 1, pi::kParameterValue, 0},
    {"No", "No", 1, 99, pi::kParameterValue, 3},
    {"Level", "Level", 1, 10000, pi::kParameterValue, 2000},
    {"Speed", "Speed", 3, 50, pi::kParameterValue, 3},
    {"Depth", "Depth", 0, 1000, pi::kParameterValue, 8},
    {"Mode", "Mode", 0, 1, pi::kParameterValue, 0},
    {"", "", 0, 0, pi::kParameterValue, 0},
};

// The machine info takes the rows as an array of pointers in row order, one per kRows element.
const pi::ParameterInfo* const kRowPointers[kRowCount] = {
    &kRows[0],  &kRows[1],  &kRows[2],  &kRows[3],  &kRows[4],  &kRows[5],  &kRows[6],  &kRows[7],
    &kRows[8],  &kRows[9],  &kRows[10], &kRows[11], &kRows[12], &kRows[13], &kRows[14], &kRows[15],
    &kRows[16], &kRows[17], &kRows[18], &kRows[19], &kRows[20], &kRows[21], &kRows[22], &kRows[23],
};

const char kAuthor[] =
    "FluidSynth: Peter Hanappe and others\n"
    "\n"
    "SoundFont(R) is a registered trademark of E-mu Systems, Inc.\n"
    "\n"
    "Usage:\n\nC-4 02 03 0C20\tC4 - note\n\t\t02 - instrument number (required!)\n\t\t03 - machine number\n"
    "\t\t0Cxx - (optional) volume at note on (00-7F)\n\noff 02 03\t\tnote-off (the instrument number is required!)";

// Declares a generator with the kRowCount rows above; the author text also carries the usage help,
// where the instrument column picks the channel and 0Cxx sets the note-on volume as TrackEvent
// reads it.
const pi::MachineInfo kInfo{pi::kInterfaceVersion,
                            pi::kMachineGenerator,
                            kRowCount,
                            kRowPointers,
                            "Fluid Synth SF2 player",
                            "FluidSynth",
                            kAuthor,
                            "Load SoundFont",
                            3};

const char kCaption[] = "FluidSynth";
const char kLoaderCaption[] = "SF2 Loader";
// Shown by LoadState when no block is given or its version is not kStateVersion; nothing is
// changed then.
const char kVersionWarning[] =
    "WARNING!\nThis fileversion does not match current plugin's fileversion.\nYour settings are probably fucked.";
// Shown by LoadState when the saved SoundFont path does not load.
const char kLoadWarning[] = "WARNING!\nSomething wrong...";

// A note event whose command is 0x0C takes its argument 0..127 as velocity, so 0C20 plays at 32;
// any other command, or an argument of 128 or more, plays at 127.
constexpr int32_t kVolumeCommand = 0x0C;
// Saved channel banks above this make LoadState refuse the whole block.
constexpr int kBankLimit = 16383;  // largest MIDI bank number (14 bits)

// Receives the log levels setUpLibrary silences and drops their text.
void quietLog(int, const char*, void*) {}

// Runs once through prepareLibrary, before any synthesizer exists.
void setUpLibrary() {
#if !defined(_WIN32)
  // The library's sample loader leaves worker threads behind, which must
  // never outlive the code they run: keep the library loaded for the rest of
  // the process even when the host unloads this module. (On Windows the
  // library is loaded at run time and never freed.)
  Dl_info where{};
  // dladdr names the shared object that holds new_fluid_synth; reopening it with RTLD_NOLOAD loads
  // nothing new, and RTLD_NODELETE keeps it mapped after every close. If the lookup fails, the
  // step is skipped.
  if (dladdr(reinterpret_cast<void*>(&new_fluid_synth), &where) && where.dli_fname)
    dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
  // The library logs to the console; problems a user must see are shown
  // through the host instead, so keep only its panics.
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, quietLog, nullptr);
}

// Once per process, before the first synthesizer exists; machines on
// different threads may get here together.
void prepareLibrary() {
  // The comma expression runs setUpLibrary during the static's one-time initialisation, which C++
  // makes concurrent callers wait for.
  static const bool done = (setUpLibrary(), true);
  (void)done;
}

// Row 4 covers -32767..32767 with 0 in the middle; the library's bend is
// 0..16383 with 8192 in the middle: four row steps per library step.
int libraryBend(int32_t row_value) { return std::clamp(8192 + row_value / 4, 0, 16383); }

// Whether a stored value fits its row; rows 2 and 3 are not stored.
bool rowValueFits(int row, int32_t value) { return value >= kRows[row].min_value && value <= kRows[row].max_value; }

}  // namespace

const pi::MachineInfo* machineInfo() { return &kInfo; }

// values is pointed at cells_, which holds one value per row plus an extra cell set to 0.
mi::mi() {
  values = cells_;
  for (int i = 0; i < kRowCount; ++i) cells_[i] = kRows[i].default_value;
  cells_[kRowCount] = 0;
  resetState();
  std::memset(banks_, 0, sizeof banks_);
  std::memset(first_programs_, 0, sizeof first_programs_);
  // keys_ holds bytes, so a byte-wise fill with kNoKey marks every channel and track as holding no
  // key.
  std::memset(keys_, kNoKey, sizeof keys_);
  std::memset(scratch_, 0, sizeof scratch_);
}

// The synthesizer is deleted before the settings it was created from.
mi::~mi() {
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

// Zeroing first empties every channel record (bank 0, program 0, bend 0, sensitivity 0) and the
// SoundFont path; then the row defaults fill the rest, and the derived library values follow from
// them.
void mi::resetState() {
  std::memset(&state_, 0, sizeof state_);
  state_.version = kStateVersion;
  state_.selected_channel = kRows[kRowChannel].default_value;
  state_.reverb_on = kRows[kRowReverbOn].default_value;
  state_.room = kRows[kRowRoom].default_value;
  state_.damp = kRows[kRowDamp].default_value;
  state_.width = kRows[kRowWidth].default_value;
  state_.reverb_level = kRows[kRowReverbLevel].default_value;
  state_.chorus_on = kRows[kRowChorusOn].default_value;
  state_.chorus_voices = kRows[kRowChorusVoices].default_value;
  state_.chorus_level = kRows[kRowChorusLevel].default_value;
  state_.chorus_speed = kRows[kRowChorusSpeed].default_value;
  state_.chorus_depth = kRows[kRowChorusDepth].default_value;
  state_.chorus_mode = kRows[kRowChorusMode].default_value;
  state_.polyphony = kRows[kRowPolyphony].default_value;
  state_.interpolation = kRows[kRowInterpolation].default_value;
  libraryValuesFromState();
}

// Turns stored row integers into the units the library takes: room 20 becomes 0.2, reverb level
// 900 becomes 0.9, chorus level 2000 becomes 2.0, chorus speed 3 becomes 0.3; chorus depth stays
// as stored, shown in ms.
void mi::libraryValuesFromState() {
  room_ = state_.room * 0.01;
  damp_ = state_.damp * 0.01;
  width_ = state_.width * 0.01;
  reverb_level_ = state_.reverb_level * 0.001;
  chorus_level_ = state_.chorus_level * 0.001;
  chorus_speed_ = state_.chorus_speed * 0.1;
  chorus_depth_ = state_.chorus_depth;
}

// Each call starts from scratch: a loaded SoundFont, the bank list and every row go back to
// defaults before a new synthesizer is made.
void mi::Prepare() {
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
  synth_ = nullptr;
  settings_ = nullptr;
  sfont_id_ = 0;
  bank_count_ = 0;
  resetState();
  for (int i = 0; i < kRowCount; ++i) cells_[i] = kRows[i].default_value;

#if defined(_WIN32)
  // Checked before prepareLibrary, because that already calls into the library.
  if (!synthesisLibraryLoaded()) {
    showMessage(
        std::string("The synthesis library ") + synthesisLibraryName() + " was not found.\nThe machine stays silent.",
        kCaption);
    return;
  }
#endif
  prepareLibrary();
  const int32_t rate = host->SampleRate();
  settings_ = new_fluid_settings();
  if (!settings_) return;
  // Only the sample-rate result is kept; the other settings calls are not checked.
  bool ok = fluid_settings_setnum(settings_, "synth.sample-rate", rate) == FLUID_OK;
  // The starting voice count; applySettings then sets the recorded polyphony.
  fluid_settings_setint(settings_, "synth.polyphony", 128);
  fluid_settings_setint(settings_, "synth.midi-channels", kChannels);
  // The host calls a machine from one thread at a time, and Process must not
  // lock: the library's own API lock is not needed.
  fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
  // On a rejected rate, settings_ is kept but synth_ stays null, so the machine is silent until
  // the next Prepare; the allowed range is read only for the message.
  if (!ok) {
    double lowest = 0, highest = 0;
    fluid_settings_getnum_range(settings_, "synth.sample-rate", &lowest, &highest);
    char text[160];
    std::snprintf(text, sizeof text,
                  "The synthesizer cannot run at %d samples per second (it takes %.0f to %.0f).\n"
                  "The machine stays silent.",
                  rate, lowest, highest);
    showMessage(text, kCaption);
    return;
  }
  synth_ = new_fluid_synth(settings_);
  // A failed creation leaves the same silent state.
  if (!synth_) {
    showMessage("The synthesizer could not be created.\nThe machine stays silent.", kCaption);
    return;
  }
  applySettings();
}

// Forgets every held key first, even without a synthesizer, so later note-offs send nothing for
// them. The -1 arguments address every channel or effect group; effect parameters are sent only
// for an effect that is on.
void mi::applySettings() {
  std::memset(keys_, kNoKey, sizeof keys_);
  if (!synth_) return;
  fluid_synth_set_interp_method(synth_, -1, state_.interpolation);
  setPolyphony(state_.polyphony);
  fluid_synth_reverb_on(synth_, -1, state_.reverb_on ? 1 : 0);
  if (state_.reverb_on) sendReverb();
  fluid_synth_chorus_on(synth_, -1, state_.chorus_on ? 1 : 0);
  if (state_.chorus_on) sendChorus();
}

void mi::setPolyphony(int32_t voices) {
  // The library resizes its voice tables during the next rendering call,
  // which then allocates: only when the number really changes.
  if (synth_ && fluid_synth_get_polyphony(synth_) != voices) fluid_synth_set_polyphony(synth_, voices);
}

void mi::sendReverb() {
  if (!synth_) return;
  fluid_synth_set_reverb_group_roomsize(synth_, -1, room_);
  fluid_synth_set_reverb_group_damp(synth_, -1, damp_);
  fluid_synth_set_reverb_group_width(synth_, -1, width_);
  fluid_synth_set_reverb_group_level(synth_, -1, reverb_level_);
}

// chorus_mode 0 selects sine modulation, any other value triangle.
void mi::sendChorus() {
  if (!synth_) return;
  fluid_synth_set_chorus_group_nr(synth_, -1, state_.chorus_voices);
  fluid_synth_set_chorus_group_level(synth_, -1, chorus_level_);
  fluid_synth_set_chorus_group_speed(synth_, -1, chorus_speed_);
  fluid_synth_set_chorus_group_depth(synth_, -1, chorus_depth_);
  fluid_synth_set_chorus_group_type(synth_, -1, state_.chorus_mode ? FLUID_CHORUS_MOD_TRIANGLE : FLUID_CHORUS_MOD_SINE);
}

// With with_program false, the channel keeps whatever preset the synthesizer has and only bend and
// wheel sensitivity are sent. Bend goes through libraryBend: a row value of 4000 becomes 8192 +
// 1000 = 9192, and -32767 becomes 8192 - 8191 = 1.
void mi::sendChannel(int channel, bool with_program) {
  if (!synth_) return;
  const ChannelRecord& c = state_.channels[channel];
  if (with_program) {
    fluid_synth_bank_select(synth_, channel, c.bank);
    fluid_synth_program_change(synth_, channel, c.program);
  }
  fluid_synth_pitch_bend(synth_, channel, libraryBend(c.bend));
  fluid_synth_pitch_wheel_sens(synth_, channel, c.sensitivity);
}

// Linear search of the banks found by the last load: the bank row's position for a bank number, or
// -1 when the number is not listed.
int mi::bankIndex(int32_t bank) const {
  for (int i = 0; i < bank_count_; ++i)
    if (banks_[i] == bank) return i;
  return -1;
}

// Reads the preset the synthesizer has for the channel now and, once a SoundFont's banks are
// listed, rewrites the channel record to match, so the record follows the synthesizer. Without a
// preset, the program row shows 255, its maximum; with a preset but no bank list, the record and
// the bank and program rows are left as they are.
void mi::selectChannel(int32_t channel) {
  state_.selected_channel = channel;
  cells_[kRowChannel] = channel;
  ChannelRecord& c = state_.channels[channel];
  fluid_preset_t* preset = synth_ ? fluid_synth_get_channel_preset(synth_, channel) : nullptr;
  if (preset) {
    if (bank_count_ > 0) {
      const int index = bankIndex(fluid_preset_get_banknum(preset));
      if (index >= 0) cells_[kRowBank] = index;
      c.bank = fluid_preset_get_banknum(preset);
      c.program = fluid_preset_get_num(preset);
      cells_[kRowProgram] = c.program;
    }
  } else {
    cells_[kRowProgram] = 255;
  }
  cells_[kRowPitchBend] = c.bend;
  cells_[kRowWheelSens] = c.sensitivity;
  sendChannel(channel, false);
}

// channel is the selection before this call; for the channel row, selectChannel works on the new
// value instead.
void mi::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= kRowCount) return;
  // The host keeps values in range; a stray one must not reach an array index.
  value = std::clamp(value, kRows[index].min_value, kRows[index].max_value);
  cells_[index] = value;
  const int channel = state_.selected_channel;
  ChannelRecord& c = state_.channels[channel];
  switch (index) {
    case kRowChannel:
      selectChannel(value);
      break;
    // The bank row is a position in banks_, not a bank number: with banks_ {0, 128}, a row value
    // of 5 is cut to 1 and selects bank 128 with the first program found in it, sent together with
    // a bank select.
    case kRowBank:
      if (bank_count_ == 0) break;
      value = std::min(value, bank_count_ - 1);
      cells_[kRowBank] = value;
      c.bank = banks_[value];
      c.program = first_programs_[value];
      cells_[kRowProgram] = c.program;
      sendChannel(channel, true);
      break;
    // Sends the program without a bank select, so it applies within the channel's current bank.
    case kRowProgram:
      c.program = value;
      if (synth_) fluid_synth_program_change(synth_, channel, value);
      break;
    case kRowPitchBend:
      c.bend = value;
      if (synth_) fluid_synth_pitch_bend(synth_, channel, libraryBend(value));
      break;
    case kRowWheelSens:
      c.sensitivity = value;
      if (synth_) fluid_synth_pitch_wheel_sens(synth_, channel, value);
      break;
    case kRowPolyphony:
      state_.polyphony = value;
      setPolyphony(value);
      break;
    case kRowInterpolation:
      state_.interpolation = value;
      if (synth_) fluid_synth_set_interp_method(synth_, -1, value);
      break;
    // Reverb parameters changed while it was off were only stored; switching it on sends them.
    case kRowReverbOn:
      state_.reverb_on = value;
      if (synth_) fluid_synth_reverb_on(synth_, -1, value);
      if (value) sendReverb();
      break;
    case kRowChorusOn:
      state_.chorus_on = value;
      if (synth_) fluid_synth_chorus_on(synth_, -1, value);
      if (value) sendChorus();
      break;
    // Each of these stores its field, recomputes every derived value and sends the reverb set only
    // while reverb is on.
    case kRowRoom:
    case kRowDamp:
    case kRowWidth:
    case kRowReverbLevel:
      if (index == kRowRoom) state_.room = value;
      if (index == kRowDamp) state_.damp = value;
      if (index == kRowWidth) state_.width = value;
      if (index == kRowReverbLevel) state_.reverb_level = value;
      libraryValuesFromState();
      if (state_.reverb_on) sendReverb();
      break;
    case kRowChorusVoices:
    case kRowChorusLevel:
    case kRowChorusSpeed:
    case kRowChorusDepth:
    case kRowChorusMode:
      if (index == kRowChorusVoices) state_.chorus_voices = value;
      if (index == kRowChorusLevel) state_.chorus_level = value;
      if (index == kRowChorusSpeed) state_.chorus_speed = value;
      if (index == kRowChorusDepth) state_.chorus_depth = value;
      if (index == kRowChorusMode) state_.chorus_mode = value;
      libraryValuesFromState();
      if (state_.chorus_on) sendChorus();
      break;
    default:
      break;
  }
}

// Each track holds at most one key per channel in keys_: a new note first releases the key this
// track holds on that channel, and a note-off releases it. Notes above kNoteOff change nothing,
// and held is updated even without a synthesizer.
void mi::TrackEvent(int32_t track, int32_t note, int32_t instrument, int32_t command, int32_t argument) {
  // The instrument column is the MIDI channel; there are 64 of each.
  if (track < 0 || track >= pi::kTrackCount || instrument < 0 || instrument >= kChannels) return;
  uint8_t& held = keys_[instrument][track];
  if (note < pi::kNoteOff) {
    if (held != kNoKey && synth_) fluid_synth_noteoff(synth_, instrument, held);
    const int velocity = (command == kVolumeCommand && argument >= 0 && argument < 128) ? argument : 127;
    if (synth_) fluid_synth_noteon(synth_, instrument, note, velocity);
    held = static_cast<uint8_t>(note);
  } else if (note == pi::kNoteOff) {
    if (held != kNoKey && synth_) fluid_synth_noteoff(synth_, instrument, held);
    held = kNoKey;
  }
}

// Silence also while a synthesizer exists but no SoundFont is loaded (sfont_id_ 0). Otherwise the
// library writes both channels contiguously from offset 0, and the samples are scaled by
// pi::kFullScale in place.
void mi::Process(float* left, float* right, int32_t count, int32_t) {
  if (count <= 0) return;
  if (!synth_ || sfont_id_ == 0) {
    // A generator writes its output: without a SoundFont that is silence.
    std::fill(left, left + count, 0.0f);
    std::fill(right, right + count, 0.0f);
    return;
  }
  fluid_synth_write_float(synth_, count, left, 0, 1, right, 0, 1);
  for (int32_t i = 0; i < count; ++i) {
    left[i] *= pi::kFullScale;
    right[i] *= pi::kFullScale;
  }
}

// Silences every channel and forgets the held keys, so that later note-offs send nothing.
void mi::StopAll() {
  if (synth_) fluid_synth_all_sounds_off(synth_, -1);
  std::memset(keys_, kNoKey, sizeof keys_);
}

// The dialog accepts only an existing file; in the filter, | separates labels and patterns. A
// cancelled dialog changes nothing.
void mi::OnCommand() {
  FileDialog dialog(FileDialog::kFileMustExist | FileDialog::kHideReadOnly, "SF2", "*.sf2",
                    "SF2 (*.sf2)|*.sf2|All Files (*.*)|*.*||");
  if (dialog.run()) loadSoundFont(dialog.path());
}

// scratch_ takes the 64 rendered frames and is never read.
void mi::unloadSoundFont() {
  if (!synth_ || sfont_id_ == 0) return;
  // Voices still holding the font's samples make the library retire it later
  // from a timer thread of its own; end them now and let one short render
  // hand them back, so the unload happens here and then.
  fluid_synth_all_sounds_off(synth_, -1);
  fluid_synth_write_float(synth_, 64, scratch_[0], 0, 1, scratch_[1], 0, 1);
  fluid_synth_sfunload(synth_, sfont_id_, 1);
  sfont_id_ = 0;
}

bool mi::loadSoundFont(const std::string& path) {
  if (!synth_) return false;
  // The length limit keeps room for the terminator in state_.path, which the copy at the end
  // relies on. A rejected path leaves the current SoundFont playing.
  if (path.size() >= static_cast<size_t>(kPathBytes) || !fluid_is_soundfont(path.c_str())) {
    showMessage("It's not a SoundFont file or file " + path + " not found!", kLoaderCaption);
    return false;
  }
  // The old font is unloaded and the synthesizer reset before loading; reset_presets 1 asks the
  // library to reassign channel presets to the new font.
  unloadSoundFont();
  fluid_synth_system_reset(synth_);
  const int id = fluid_synth_sfload(synth_, path.c_str(), 1);
  if (id == FLUID_FAILED) {
    sfont_id_ = 0;
    showMessage("Error loading!", kLoaderCaption);
    return false;
  }
  sfont_id_ = id;
  fluid_synth_system_reset(synth_);
  bank_count_ = 0;
  std::memset(banks_, 0, sizeof banks_);
  std::memset(first_programs_, 0, sizeof first_programs_);

  // The first channel with a preset, selected afterwards when auto_ is set.
  int first_with_preset = -1;
  for (int channel = 0; channel < kChannels; ++channel) {
    fluid_preset_t* preset = fluid_synth_get_channel_preset(synth_, channel);
    if (!preset) continue;
    const int bank = fluid_preset_get_banknum(preset);
    const int program = fluid_preset_get_num(preset);
    // A bank is listed only when it differs from the last listed one, up to kMaxBanks: channels on
    // banks 0, 0, 128 give banks_ {0, 128}, with first_programs_ holding each bank's program from
    // its first channel.
    if ((bank_count_ == 0 || banks_[bank_count_ - 1] != bank) && bank_count_ < kMaxBanks) {
      banks_[bank_count_] = bank;
      first_programs_[bank_count_] = program;
      ++bank_count_;
    }
    // auto_ is true except during LoadState, so an interactive load takes the font's presets into
    // the records, while a state load keeps the saved bank and program, sent later with
    // sendChannel(channel, true).
    if (auto_) {
      state_.channels[channel].bank = bank;
      state_.channels[channel].program = program;
    }
    if (first_with_preset < 0) first_with_preset = channel;
  }
  // The reset put every channel's bend, wheel sensitivity and interpolation
  // back to the library's defaults: give them their recorded values again so
  // that the rows, the state block and the sound agree.
  for (int channel = 0; channel < kChannels; ++channel) sendChannel(channel, false);
  fluid_synth_set_interp_method(synth_, -1, state_.interpolation);
  if (auto_ && first_with_preset >= 0) selectChannel(first_with_preset);

  // Cleared first, so no byte of a longer earlier path stays after the terminator.
  std::memset(state_.path, 0, sizeof state_.path);
  std::memcpy(state_.path, path.c_str(), path.size());
  return true;
}

// The whole block is copied raw; the host's buffer must hold sizeof state_ bytes.
void mi::SaveState(void* data) {
  if (data) std::memcpy(data, &state_, sizeof state_);
}

// Reads into a local copy, so a missing, foreign or damaged block leaves the machine as it was.
void mi::LoadState(const void* data) {
  State in;
  if (data) std::memcpy(&in, data, sizeof in);
  if (!data || in.version != kStateVersion) {
    showMessage(kVersionWarning, kCaption);
    return;
  }
  // Refuse a damaged block whole, before anything changes.
  std::string damage;
  // A path with no terminator in its array would run past it when read as a string.
  if (!std::memchr(in.path, '\0', sizeof in.path)) damage = "the SoundFont path has no end";
  const struct {
    int row;
    int32_t value;
  } stored[] = {{kRowChannel, in.selected_channel},
                {kRowReverbOn, in.reverb_on},
                {kRowRoom, in.room},
                {kRowDamp, in.damp},
                {kRowWidth, in.width},
                {kRowReverbLevel, in.reverb_level},
                {kRowChorusOn, in.chorus_on},
                {kRowChorusVoices, in.chorus_voices},
                {kRowChorusLevel, in.chorus_level},
                {kRowChorusSpeed, in.chorus_speed},
                {kRowChorusDepth, in.chorus_depth},
                {kRowChorusMode, in.chorus_mode},
                {kRowPolyphony, in.polyphony},
                {kRowInterpolation, in.interpolation}};
  // Only the first failure is reported.
  for (const auto& s : stored)
    if (damage.empty() && !rowValueFits(s.row, s.value))
      damage = std::string(kRows[s.row].description) + " " + std::to_string(s.value) + " is out of range";
  // Banks are checked against 0..16383 rather than a row, since the bank row holds positions in
  // banks_; program, bend and sensitivity are checked against their rows.
  for (int channel = 0; channel < kChannels && damage.empty(); ++channel) {
    const ChannelRecord& c = in.channels[channel];
    if (c.bank < 0 || c.bank > kBankLimit || !rowValueFits(kRowProgram, c.program) ||
        !rowValueFits(kRowPitchBend, c.bend) || !rowValueFits(kRowWheelSens, c.sensitivity))
      damage = "channel " + std::to_string(channel) + " is out of range";
  }
  if (!damage.empty()) {
    showMessage("WARNING!\nThe saved settings are damaged (" + damage + ").\nThey were not loaded.", kCaption);
    return;
  }

  state_ = in;
  auto_ = false;
  if (state_.path[0]) {
    const std::string path = state_.path;
    // loadSoundFont also fails without a synthesizer; the warning is shown either way.
    if (!loadSoundFont(path)) {
      // Silent until a SoundFont loads, not playing the one loaded before
      // under these settings; the path stays in the state so that saving
      // again keeps it.
      unloadSoundFont();
      showMessage(kLoadWarning, kCaption);
    }
  } else {
    unloadSoundFont();
  }
  // Sends every channel's saved bank and program now that the font, if any, is in place.
  for (int channel = 0; channel < kChannels; ++channel) sendChannel(channel, true);
  rowsFromState();
  // Runs after rowsFromState, so the effects get the derived values it has just computed.
  applySettings();
  // From here on, interactive loads take the font's presets again.
  auto_ = true;
}

// Copies the state into the rows; the bank row keeps its previous value when the saved bank is not
// in the current list.
void mi::rowsFromState() {
  const ChannelRecord& c = state_.channels[state_.selected_channel];
  cells_[kRowChannel] = state_.selected_channel;
  const int index = bankIndex(c.bank);
  if (index >= 0) cells_[kRowBank] = index;
  cells_[kRowProgram] = c.program;
  cells_[kRowPitchBend] = c.bend;
  cells_[kRowWheelSens] = c.sensitivity;
  cells_[kRowPolyphony] = state_.polyphony;
  cells_[kRowReverbOn] = state_.reverb_on;
  cells_[kRowRoom] = state_.room;
  cells_[kRowDamp] = state_.damp;
  cells_[kRowWidth] = state_.width;
  cells_[kRowReverbLevel] = state_.reverb_level;
  cells_[kRowInterpolation] = state_.interpolation;
  cells_[kRowChorusOn] = state_.chorus_on;
  cells_[kRowChorusVoices] = state_.chorus_voices;
  cells_[kRowChorusLevel] = state_.chorus_level;
  cells_[kRowChorusSpeed] = state_.chorus_speed;
  cells_[kRowChorusDepth] = state_.chorus_depth;
  cells_[kRowChorusMode] = state_.chorus_mode;
  libraryValuesFromState();
}

// Writes at most kLimit bytes including the terminator, and returns false for rows it has no text
// for and for a bank position outside the list. The program row ignores value and names the
// selected channel's current preset.
bool mi::DescribeParameter(char* text, int32_t index, int32_t value) {
  // Texts stay well under the host's buffer.
  constexpr size_t kLimit = 64;
  switch (index) {
    case kRowChannel:
      // A value of 10 gives "10 (hex A)".
      std::snprintf(text, kLimit, "%i (hex %X)", value, static_cast<unsigned>(value));
      return true;
    case kRowBank:
      if (value < 0 || value >= bank_count_) return false;
      std::snprintf(text, kLimit, "%i", banks_[value]);
      return true;
    case kRowProgram: {
      fluid_preset_t* preset = synth_ ? fluid_synth_get_channel_preset(synth_, state_.selected_channel) : nullptr;
      if (preset) {
        const char* name = fluid_preset_get_name(preset);
        std::snprintf(text, kLimit, "%d: %s", fluid_preset_get_num(preset), name ? name : "");
      } else
        std::snprintf(text, kLimit, "(none)");
      return true;
    }
    case kRowPolyphony:
    case kRowChorusVoices:
      std::snprintf(text, kLimit, "%i", value);
      return true;
    case kRowReverbOn:
    case kRowChorusOn:
      std::snprintf(text, kLimit, "%s", value ? "On" : "Off");
      return true;
    // Room 20 shows as 0.20, reverb level 900 as 0.900 and chorus speed 3 as 0.3.
    case kRowRoom:
    case kRowDamp:
    case kRowWidth:
      std::snprintf(text, kLimit, "%.2f", value * 0.01);
      return true;
    case kRowChorusLevel:
      std::snprintf(text, kLimit, "%.2f", value * 0.001);
      return true;
    case kRowReverbLevel:
      std::snprintf(text, kLimit, "%.3f", value * 0.001);
      return true;
    case kRowChorusSpeed:
      std::snprintf(text, kLimit, "%.1f", value * 0.1);
      return true;
    case kRowChorusDepth:
      std::snprintf(text, kLimit, "%i ms", value);
      return true;
    case kRowChorusMode:
      std::snprintf(text, kLimit, "%s", value ? "Triangle" : "Sine");
      return true;
    // Values 0 to 10 that match none of these library constants show as a plain number.
    case kRowInterpolation:
      switch (value) {
        case FLUID_INTERP_NONE:
          std::snprintf(text, kLimit, "None");
          break;
        case FLUID_INTERP_LINEAR:
          std::snprintf(text, kLimit, "Linear");
          break;
        case FLUID_INTERP_4THORDER:
          std::snprintf(text, kLimit, "4th order");
          break;
        case FLUID_INTERP_7THORDER:
          std::snprintf(text, kLimit, "7th order");
          break;
        default:
          std::snprintf(text, kLimit, "%i", value);
          break;
      }
      return true;
    default:
      return false;
  }
}

// Does nothing when no host is attached.
void mi::showMessage(const std::string& text, const char* caption) {
  if (host) host->ShowMessage(text.c_str(), caption, 0);
}

}  // namespace velk::soundfont_player

VELK_MACHINE_ENTRY_POINTS_AND_DELETE(velk::soundfont_player::machineInfo(), velk::soundfont_player::mi)
