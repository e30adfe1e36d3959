#include "band_filter.h"

namespace velk::band_filter {
extern const pi::MachineInfo kInfo;
}

VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo() { return &velk::band_filter::kInfo; }

VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine() {
  return new velk::band_filter::mi;
}
