// Declaring a machine: parameter rows with their scales, and the MachineInfo
// record built from them once, on the first GetInfo.
//
//   const pi::MachineInfo* describe() {
//     static plugin::Declaration<2> d;
//     return d.build(pi::kMachineEffect, [](plugin::Parameter* p) {
//       plugin::discrete(p[0], "mode", 1, 0);
//       plugin::exponential(p[1], "frequency", 20.0, 20000.0, 1000.0);
//     }, "Name", "Short", "Author", 2);
//   }
#pragma once

#include "scale.h"

#include <machine_interface.h>

#include <cstdint>
#include <cstddef>

namespace velk::plugin {

namespace pi = velk::plugin_interface;

// The extended parameter record: the contract's six members (all the host
// reads), then the pointer to the row's scale. The scale object itself lives
// in `storage`, so a static array of records needs no heap and no cleanup.
struct Parameter {
  pi::ParameterInfo row;
  const Scale* scale;
  alignas(double) unsigned char storage[32];
};

static_assert(offsetof(Parameter, row) == 0, "the host reads the record through a ParameterInfo pointer");
static_assert(offsetof(Parameter, scale) == sizeof(pi::ParameterInfo), "the scale pointer follows the six members");
#if defined(_WIN32) && defined(__i386__)
static_assert(offsetof(Parameter, scale) == 24, "a 32-bit host's record is 24 bytes, the scale pointer follows");
#endif

// The three declaration routines. Each fills `out` with name = description =
// `name`, min_value 0, kind 2, a scale, and default_value = the default's
// position (apply_inverse truncated toward zero, clamped to 0..max_value; a
// non-positive or undefined result, such as an exponential default of 0, is 0).
// discrete: positions 0..maximum, the real value is the position.
void discrete(Parameter& out, const char* name, int32_t maximum, int32_t default_position);
// linear and exponential: positions 0..65535 over minimum..maximum (reals).
void linear(Parameter& out, const char* name, double minimum, double maximum, double default_value);
void exponential(Parameter& out, const char* name, double minimum, double maximum, double default_value);

constexpr int32_t kContinuousMaximum = 65535;

// Fills `info` with version 11, command label "Help", and `pointers` (count
// entries) pointing into the contiguous `parameters`.
void declare_machine(pi::MachineInfo& info, int32_t type, int32_t count, Parameter* parameters,
                     const pi::ParameterInfo** pointers, const char* name, const char* short_name, const char* author,
                     int32_t columns);

// Static storage of one machine's description, built on first use and reused
// afterwards. Keep one as a function-local static; it is trivially
// destructible, so nothing runs when the module unloads.
template <int N>
class Declaration {
 public:
  const pi::MachineInfo* build(int32_t type, void (*declare_parameters)(Parameter*), const char* name,
                               const char* short_name, const char* author, int32_t columns) {
    if (!parameters_built) {
      declare_parameters(parameters);
      parameters_built = true;
    }
    if (!info_built) {
      declare_machine(info, type, N, parameters, pointers, name, short_name, author, columns);
      info_built = true;
    }
    return &info;
  }

  Parameter parameters[N];
  const pi::ParameterInfo* pointers[N];
  pi::MachineInfo info;
  bool parameters_built = false;
  bool info_built = false;
};

// The record behind one of info->parameters (every framework machine declares
// its rows through the routines above).
inline const Parameter& parameter_of(const pi::MachineInfo* info, int index) {
  return *reinterpret_cast<const Parameter*>(info->parameters[index]);
}

}  // namespace velk::plugin
