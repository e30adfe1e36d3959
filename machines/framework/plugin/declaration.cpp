/*
 * Builds parameter records. Each declaration routine constructs its scale inside the record's own
 * storage with placement new, then fills the host-visible row, deriving the default position
 * through the scale's inverse. declare_machine points the MachineInfo table at each record's row,
 * which sits first in the record, so the host reads plain rows while the framework can cast back
 * to the full record.
 */
#include "declaration.h"

#include <cmath>
#include <new>

namespace velk::plugin {

namespace {

// Scales are placement-constructed into Parameter::storage and never destroyed, so each type must
// fit its 32 bytes. Storage is aligned as double, hence the alignment check.
static_assert(sizeof(Discrete) <= sizeof(Parameter::storage) && sizeof(Linear) <= sizeof(Parameter::storage) &&
              sizeof(Exponential) <= sizeof(Parameter::storage));
static_assert(alignof(Exponential) <= alignof(double) && alignof(Linear) <= alignof(double));

int32_t default_position(const Scale& scale, double default_value, int32_t max_value) {
  const double position = std::trunc(scale.apply_inverse(default_value));
  if (!(position > 0.0)) return 0;  // also -infinity and NaN
  if (position >= max_value) return max_value;
  return static_cast<int32_t>(position);
}

void fill(Parameter& out, const char* name, int32_t max_value, double default_value) {
  out.row.name = name;
  out.row.description = name;
  out.row.min_value = 0;
  out.row.max_value = max_value;
  out.row.kind = pi::kParameterValue;
  // Needs out.scale already set; each routine below places its scale before calling fill.
  out.row.default_value = default_position(*out.scale, default_value, max_value);
}

}  // namespace

void discrete(Parameter& out, const char* name, int32_t maximum, int32_t default_position) {
  out.scale = new (out.storage) Discrete(maximum);
  fill(out, name, maximum, default_position);
}

void linear(Parameter& out, const char* name, double minimum, double maximum, double default_value) {
  out.scale = new (out.storage) Linear(minimum, maximum, kContinuousMaximum);
  fill(out, name, kContinuousMaximum, default_value);
}

void exponential(Parameter& out, const char* name, double minimum, double maximum, double default_value) {
  out.scale = new (out.storage) Exponential(minimum, maximum, kContinuousMaximum);
  fill(out, name, kContinuousMaximum, default_value);
}

void declare_machine(pi::MachineInfo& info, int32_t type, int32_t count, Parameter* parameters,
                     const pi::ParameterInfo** pointers, const char* name, const char* short_name, const char* author,
                     int32_t columns) {
  // pointers must hold count slots. Each one points at the row at offset 0 of its record.
  for (int32_t i = 0; i < count; ++i) pointers[i] = &parameters[i].row;
  info.interface_version = pi::kInterfaceVersion;
  info.machine_type = type;
  info.parameter_count = count;
  info.parameters = pointers;
  info.name = name;
  info.short_name = short_name;
  info.author = author;
  info.command_label = "Help";
  info.columns = columns;
}

}  // namespace velk::plugin
