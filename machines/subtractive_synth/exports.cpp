#include "subtractive_synth.h"

namespace velk::subtractive_synth {
extern const pi::MachineInfo kInfo;
}

VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo() { return &velk::subtractive_synth::kInfo; }

VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine() {
  return new velk::subtractive_synth::mi;
}
