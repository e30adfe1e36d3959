/*
 * Exports the surround machine's entry points, handing the host its description.
 */
#include "surround.h"

namespace velk::surround {
extern const pi::MachineInfo kInfo;
}

VELK_MACHINE_ENTRY_POINTS_AND_DELETE(&velk::surround::kInfo, velk::surround::mi)
