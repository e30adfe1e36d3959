// A four-band parametric equaliser: bands 1 and 4 are shelves unless given a
// bandwidth, bands 2 and 3 are peaking; a band at unity gain is skipped.
#pragma once

#include "olmfilter.h"

#include <plugin/plugin.h>

namespace velk::parametric_eq {

namespace pi = velk::plugin_interface;

constexpr int kBands = 4;
// Rows: Freq 1..4, Gain 1..4, Bandwidth 1..4.
constexpr int kFrequencyRow = 0;
constexpr int kGainRow = 4;
constexpr int kBandwidthRow = 8;
constexpr int kRowCount = 12;

extern const char* const kAuthor;

const pi::MachineInfo* machine_info();

class parametric_eq final : public plugin::Machine<parametric_eq> {
 public:
  parametric_eq();

  void Process(float* left, float* right, int32_t sample_count, int32_t track_count) override;

  void on_parameter(const int& index) override;
  void describe_value(std::ostream& out, const int& index) override;
  void on_init() override;
  void on_sample_rate_changed() override;
  void write_help(std::ostream& out) override;

  olmfilter bands[kBands];
  bool active[kBands] = {false, false, false, false};
};

}  // namespace velk::parametric_eq
