/*
 * Hands the subtractive synth's machine description and class to the plugin entry points.
 */
#include "subtractive_synth.h"

namespace velk::subtractive_synth {
extern const pi::MachineInfo kInfo;
}

VELK_MACHINE_ENTRY_POINTS(&velk::subtractive_synth::kInfo, velk::subtractive_synth::mi)
