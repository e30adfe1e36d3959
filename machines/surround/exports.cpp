#include "surround.h"

namespace velk::surround {
extern const pi::MachineInfo kInfo;
}

VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo() { return &velk::surround::kInfo; }

VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine() { return new velk::surround::mi; }

VELK_MACHINE_EXPORT void DeleteMachine(velk::plugin_interface::CMachineInterface* machine) {
  if (machine) machine->Destroy(1);
}
