// SoundFont player: a generator that plays a SoundFont file through the
// FluidSynth library with 64 MIDI channels. The pattern's instrument column
// picks the channel of a note; rows 1-5 edit one selected channel (bank,
// program, pitch bend, wheel sensitivity), the other rows the synthesizer's
// polyphony, interpolation, reverb and chorus.
#pragma once

#include <fluidsynth.h>
#include <machine_interface.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace velk::soundfont_player {

namespace pi = velk::plugin_interface;

constexpr int kChannels = 64;
constexpr int kMaxBanks = 129;
constexpr int kPathBytes = 4096;
constexpr int kRowCount = 24;
constexpr uint8_t kNoKey = 255;

// Rows of the parameter table.
enum Row : int32_t {
  kRowChannelHeading = 0,
  kRowChannel = 1,
  kRowBank = 2,
  kRowProgram = 3,
  kRowPitchBend = 4,
  kRowWheelSens = 5,
  kRowPolyphony = 7,
  kRowReverbHeading = 8,
  kRowReverbOn = 9,
  kRowRoom = 10,
  kRowDamp = 11,
  kRowWidth = 12,
  kRowReverbLevel = 13,
  kRowInterpolation = 15,
  kRowChorusHeading = 16,
  kRowChorusOn = 17,
  kRowChorusVoices = 18,
  kRowChorusLevel = 19,
  kRowChorusSpeed = 20,
  kRowChorusDepth = 21,
  kRowChorusMode = 22,
};

struct ChannelRecord {
  int32_t bank;
  int32_t program;
  int32_t bend;         // the row value, -32767..32767, 0 = centre
  int32_t sensitivity;  // semitones
};

// The saved state block, byte for byte (int32 little-endian).
struct State {
  int32_t version;
  char path[kPathBytes];  // NUL-terminated, empty when no SoundFont is loaded
  ChannelRecord channels[kChannels];
  // The raw row values.
  int32_t selected_channel;
  int32_t reverb_on, room, damp, width, reverb_level;
  int32_t chorus_on, chorus_voices, chorus_level, chorus_speed, chorus_depth, chorus_mode;
  int32_t polyphony, interpolation;
};

constexpr int32_t kStateVersion = 2;
static_assert(sizeof(State) == 5180, "the state block is 5180 bytes");
static_assert(offsetof(State, path) == 4 && offsetof(State, channels) == 4100 &&
              offsetof(State, selected_channel) == 5124 && offsetof(State, interpolation) == 5176);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the state block is copied as it lies in memory");

const pi::MachineInfo* machineInfo();

class mi final : public pi::Machine<mi> {
 public:
  mi();
  ~mi();

  void Prepare() override;
  void SetParameter(int32_t index, int32_t value) override;
  void Process(float* left, float* right, int32_t count, int32_t track_count) override;
  void StopAll() override;
  void LoadState(const void* data) override;
  void SaveState(void* data) override;
  int32_t StateSize() override { return static_cast<int32_t>(sizeof(State)); }
  void OnCommand() override;
  bool DescribeParameter(char* text, int32_t index, int32_t value) override;
  void TrackEvent(int32_t track, int32_t note, int32_t instrument, int32_t command, int32_t argument) override;

 private:
  void resetState();
  void applySettings();
  void setPolyphony(int32_t voices);
  void sendReverb();
  void sendChorus();
  void sendChannel(int channel, bool with_program);
  void selectChannel(int32_t channel);
  void rowsFromState();
  void libraryValuesFromState();
  int bankIndex(int32_t bank) const;
  bool loadSoundFont(const std::string& path);
  void unloadSoundFont();
  void showMessage(const std::string& text, const char* caption);

  int32_t cells_[kRowCount + 1];  // one spare cell
  State state_;

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int sfont_id_ = 0;  // 0: no SoundFont

  int32_t banks_[kMaxBanks];
  int32_t first_programs_[kMaxBanks];
  int bank_count_ = 0;

  // Library units of the effect rows.
  double room_ = 0.2, damp_ = 0.0, width_ = 0.5, reverb_level_ = 0.9;
  double chorus_level_ = 2.0, chorus_speed_ = 0.3, chorus_depth_ = 8.0;

  uint8_t keys_[kChannels][pi::kTrackCount];  // key held per channel and track, kNoKey for none
  bool auto_ = true;                          // a load takes every channel's bank and program from the SoundFont

  float scratch_[2][64];  // lets the library retire voices before an unload
};

}  // namespace velk::soundfont_player
