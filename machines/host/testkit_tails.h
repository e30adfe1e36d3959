// The decay test every effect with a tail passes, as one parameterised test:
// a machine set up for its slowest decay is fed an impulse and inputs at the
// bottom of the float range (normal and subnormal), and no Process call may
// leave an underflow flag set or put out a subnormal sample, and the output
// must end in exact zeros.
//
//   const velk::testkit::TailCase cases[] = {{"reverb", {{"Amount", 255}, {"Damp", 1}}, 60}};
//   INSTANTIATE_TEST_SUITE_P(Reverb, TailEndsInExactZeros, ::testing::ValuesIn(cases));
//
// Link machine_testkit_tails (it holds the test itself).
#pragma once

#include "host/testkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace velk::testkit {

struct TailCase {
  TailCase(std::string machine_name, std::vector<std::pair<std::string, int32_t>> row_values, size_t silence = 20,
           size_t zeros = 1)
      : machine(std::move(machine_name)), rows(std::move(row_values)), silence_seconds(silence), zero_seconds(zeros) {}

  std::string machine;
  // Rows set before rendering, by name.
  std::vector<std::pair<std::string, int32_t>> rows;
  // Seconds of silence after the probe (decayProbe) for the tail to die in.
  size_t silence_seconds = 20;
  // Seconds at the end of the output that must be exact zeros; 0 checks only
  // the flags (a setting that holds its tail for ever).
  size_t zero_seconds = 1;
  // Also the right channel must end in zeros.
  bool right_too = false;
  // Another input instead of the probe, and where in it the zeros must be:
  // the `zero_seconds` ending `zero_gap_seconds` before its end.
  std::function<Stereo(size_t rate)> input;
  size_t zero_gap_seconds = 0;
  // Checks of the machine's own state after the render.
  std::function<void(Rig&, const std::string& what)> after;
};

// "Amount 255 Damp 1": the rows of a case, for messages and test names.
std::string describeRows(const TailCase& c);
void PrintTo(const TailCase& c, std::ostream* out);

class TailEndsInExactZeros : public ::testing::TestWithParam<TailCase> {};

}  // namespace velk::testkit
