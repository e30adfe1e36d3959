// `machine-host validate`: the gate every machine module passes. Each check
// prints one line starting with PASS, FAIL or INFO and its reason.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace velk::host {

struct ValidateOptions {
  // The machine updates per block on purpose: skip the block-invariance check
  // and say so.
  bool block_dependent = false;
  // Report the processor's denormal/underflow flags as information rather
  // than failure (for a machine whose own algorithm briefly makes subnormal
  // intermediates and flushes them itself). Subnormal output still fails.
  bool underflow_flags_info = false;
  // Why, in the machine's own words (from its .validate file); printed with
  // the INFO line of the relaxed check.
  std::string block_dependent_reason, underflow_flags_reason;
  std::vector<int> sample_rates{22050, 44100, 48000, 96000, 31999};
  unsigned long seed = 1;
  // Longest silence, in seconds of audio, an effect's tail may take to die away.
  double tail_limit_seconds = 300.0;
  bool verbose = false;
};

struct ValidateSummary {
  int passed = 0;
  int failed = 0;
  int info = 0;
};

// Never throws: a module that cannot be loaded is one FAIL line.
ValidateSummary validateMachine(const std::string& path, const ValidateOptions& options, std::ostream& out);

}  // namespace velk::host
