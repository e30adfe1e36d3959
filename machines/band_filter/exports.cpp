/*
 * Hands the band filter's kInfo and class mi to the host's entry points.
 */
#include "band_filter.h"

namespace velk::band_filter {
extern const pi::MachineInfo kInfo;
}

VELK_MACHINE_ENTRY_POINTS(&velk::band_filter::kInfo, velk::band_filter::mi)
