#include "fm_synth.h"

namespace velk::fm_synth {
extern const pi::MachineInfo kInfo;
}

VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo() { return &velk::fm_synth::kInfo; }

VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine() { return new velk::fm_synth::mi; }

VELK_MACHINE_EXPORT void DeleteMachine(velk::plugin_interface::CMachineInterface* machine) {
  if (machine) machine->Destroy(1);
}
