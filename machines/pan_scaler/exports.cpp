/*
 * Passes the pan scaler's description and class to the entry-point macro.
 */
#include "pan_scaler.h"

namespace velk::pan_scaler {
// Needs extern, since a namespace-scope const is otherwise local to each file.
extern const pi::MachineInfo kInfo;
}

VELK_MACHINE_ENTRY_POINTS_AND_DELETE(&velk::pan_scaler::kInfo, velk::pan_scaler::mi)
