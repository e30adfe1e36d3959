// The validator against machines with one known fault each: every fault must
// be caught by the check meant for it, and the clean machines must pass.
#include "host/testkit.h"
#include "host/validator.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace velk::testkit;

namespace {

// One validator run: the machine module to load and the text its report must contain, if any.
struct Case {
  const char* machine;
  const char* expected;  // a FAIL line containing this text; null: no FAIL at all
};

// Validates at two sample rates with a 20 s tail limit and returns the report text; the summary is
// copied out only when a pointer is given.
std::string validate(const std::string& machine, velk::host::ValidateSummary* summary = nullptr) {
  velk::host::ValidateOptions o;
  o.sample_rates = {44100, 31999};
  o.tail_limit_seconds = 20.0;
  std::ostringstream out;
  velk::host::ValidateSummary s = velk::host::validateMachine(machinePath(machine), o, out);
  if (summary) *summary = s;
  return out.str();
}

bool hasFailLine(const std::string& report, const std::string& text) {
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("FAIL ", 0) == 0 && line.find(text) != std::string::npos) return true;
  return false;
}

class ValidatorCatches : public ::testing::TestWithParam<Case> {};

TEST_P(ValidatorCatches, TheFault) {
  const Case& c = GetParam();
  velk::host::ValidateSummary s;
  const std::string report = validate(c.machine, &s);
  // A clean machine must show no failure and more than 20 passed checks, so a run that checks next
  // to nothing does not pass.
  if (!c.expected) {
    EXPECT_EQ(s.failed, 0) << report;
    EXPECT_GT(s.passed, 20) << report;
  } else {
    EXPECT_GT(s.failed, 0) << report;
    EXPECT_TRUE(hasFailLine(report, c.expected)) << "expected a FAIL line with \"" << c.expected << "\"\n" << report;
  }
}

// Each faulty machine is paired with the text of the one check meant to catch it.
INSTANTIATE_TEST_SUITE_P(
    Machines, ValidatorCatches,
    ::testing::Values(Case{"test_effect_clean", nullptr}, Case{"test_generator_clean", nullptr},
                      Case{"test_effect_version", "interface version 10, not 11"},
                      Case{"test_effect_default", "default 300 outside 0..255"},
                      Case{"test_effect_allocates", "allocations"},
                      Case{"test_effect_zero_count", "Process with 0 samples wrote the buffers"},
                      Case{"test_effect_nan_at_max", "non-finite"},
                      Case{"test_effect_describe", "answered false but wrote the buffer"},
                      Case{"test_effect_per_block", "output depends on the block size"},
                      Case{"test_effect_shared", "machines of one module interfere"},
                      Case{"test_effect_subnormal", "subnormal"}, Case{"test_effect_host_in_process", "1 host calls"},
                      Case{"test_effect_extra_export", "TestHelper"},
                      Case{"test_effect_never_silent", "still sounding"}, Case{"test_effect_values", "reads back"},
                      Case{"test_generator_ignores_stop", "still sounding after StopAll"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.machine).substr(5); });

// With block_dependent set, a machine whose output depends on block size passes, and the exemption
// shows up as an INFO line instead of a FAIL.
TEST(Validator, ExemptionsAreReportedAsInformation) {
  velk::host::ValidateOptions o;
  o.sample_rates = {44100};
  o.block_dependent = true;
  std::ostringstream out;
  velk::host::ValidateSummary s = velk::host::validateMachine(machinePath("test_effect_per_block"), o, out);
  EXPECT_EQ(s.failed, 0) << out.str();
  EXPECT_NE(out.str().find("INFO block sizes"), std::string::npos);
}

// A path that cannot be loaded counts as exactly one failure, "FAIL load", and no other checks run
// against it.
TEST(Validator, AModuleThatIsNotAMachineIsOneFail) {
  std::ostringstream out;
  velk::host::ValidateSummary s = velk::host::validateMachine("/nonexistent/nothing.so", {}, out);
  EXPECT_EQ(s.failed, 1);
  EXPECT_NE(out.str().find("FAIL load"), std::string::npos);
}

}  // namespace
