// What an LV2 host needs to know of a generator that its description record
// does not say: which note number sounds at 440 Hz, how a note's loudness is
// given, and whether the command button loads a file. Keyed by module name;
// a machine not listed gets the plain defaults.
#pragma once

#include <cstdint>
#include <cstring>

namespace velk::lv2 {

enum class Velocity : uint8_t {
  kNone,          // the machine has no per-note volume
  kVolumeByte,    // command 0x0C, argument = volume byte + 2 (up to 255)
  kMidiVelocity,  // command 0x0C, argument = velocity 0..127
};

struct MachineTraits {
  const char* module;
  int note_of_a440 = 69;  // the machine's note number of A above middle C
  Velocity velocity = Velocity::kNone;
  bool command_loads_file = false;  // OnCommand opens a file dialog
  const char* file_label = "";      // the file parameter's label
};

inline constexpr int kVolumeCommand = 0x0C;

inline constexpr MachineTraits kMachineTraits[] = {
    {"fm_synth", 70, Velocity::kVolumeByte},
    {"additive_synth", 70, Velocity::kNone},
    {"subtractive_synth", 69, Velocity::kNone},
    {"soundfont_player", 69, Velocity::kMidiVelocity, true, "SoundFont"},
};

inline MachineTraits traitsOf(const char* module) {
  for (const MachineTraits& t : kMachineTraits)
    if (std::strcmp(t.module, module) == 0) return t;
  return MachineTraits{module};
}

// Voices the adapter spreads MIDI notes over: tracks 0..kVoices-1, a number
// every generator serves (the smallest has 16 voices).
inline constexpr int kVoices = 16;

// Tempo when the host sends none, the tracker's own default.
inline constexpr int kDefaultBeatsPerMinute = 125;
inline constexpr int kLinesPerBeat = 4;

}  // namespace velk::lv2
