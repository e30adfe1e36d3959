/*
 * Hands the machine description kInfo and the class mi to the entry-point macro.
 */
#include "fm_synth.h"

namespace velk::fm_synth {
extern const pi::MachineInfo kInfo;
}

VELK_MACHINE_ENTRY_POINTS_AND_DELETE(&velk::fm_synth::kInfo, velk::fm_synth::mi)
