#include "pan_scaler.h"

namespace velk::pan_scaler {
extern const pi::MachineInfo kInfo;
}

VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo() { return &velk::pan_scaler::kInfo; }

VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine() {
  return new velk::pan_scaler::mi;
}

VELK_MACHINE_EXPORT void DeleteMachine(velk::plugin_interface::CMachineInterface* machine) {
  if (machine) machine->Destroy(1);
}
