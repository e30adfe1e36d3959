// How a machine's description becomes LV2 ports. The Turtle writer and the
// adapter both read the layout from here, so the index a host connects is the
// index the adapter serves.
#pragma once

#include <machine_interface.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velk::lv2 {

namespace pi = velk::plugin_interface;

// One value row of the machine as an integer control input.
struct ControlPort {
  int row = 0;         // parameter index in the machine
  uint32_t index = 0;  // LV2 port index
  std::string symbol;  // stable, unique, derived from the row's name
  std::string name;    // label shown by hosts
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t fallback = 0;  // the row's default, inside the range
  bool toggled = false;  // a 0..1 switch
};

struct PortLayout {
  bool generator = false;
  // Effects: audio in left/right, audio out left/right, then an event input
  // a host may leave unconnected (its tempo). Generators: the event input
  // (MIDI, tempo, file parameter), audio out left/right.
  static constexpr uint32_t kNone = 0xffffffffu;
  uint32_t audio_in[2] = {kNone, kNone};
  uint32_t audio_out[2] = {kNone, kNone};
  uint32_t events = kNone;
  std::vector<ControlPort> controls;
  uint32_t portCount() const;
};

// A row that carries a value a user can change (headings, spacers and rows
// with a one-value range are left out).
bool isValueRow(const pi::ParameterInfo& row);

// Lower case letters, digits and single underscores; never starting with a digit.
std::string symbolFrom(const std::string& text);

PortLayout layoutOf(const pi::MachineInfo& info);

// Symbols of the fixed ports, never given to a control.
inline constexpr const char* kInLeft = "in_l";
inline constexpr const char* kInRight = "in_r";
inline constexpr const char* kOutLeft = "out_l";
inline constexpr const char* kOutRight = "out_r";
inline constexpr const char* kEvents = "events";

// URIs of the plug-ins: one per machine, named by its module.
inline constexpr const char* kUriBase = "urn:zirk-suite:lv2:";
std::string pluginUri(const std::string& machine);
// The file parameter of a machine whose command button loads a file.
std::string fileParameterUri(const std::string& machine);
// State keys: the machine's SaveState block and the loaded file.
inline constexpr const char* kStateBlockUri = "urn:zirk-suite:lv2:state#block";
inline constexpr const char* kStateFileUri = "urn:zirk-suite:lv2:state#file";

}  // namespace velk::lv2
