/*
 * Runs the parameterised decay test. Each TailCase sets a machine's rows and feeds the decay
 * probe, or its own input, through renderWatched. The render must set no underflow flags and
 * produce no subnormal samples, and a window near the end must hold exact zeros.
 */
#include "host/testkit_tails.h"

namespace velk::testkit {

std::string describeRows(const TailCase& c) {
  std::string out;
  for (const auto& [row, value] : c.rows) {
    if (!out.empty()) out += ' ';
    out += row + ' ' + std::to_string(value);
  }
  return out;
}

void PrintTo(const TailCase& c, std::ostream* out) { *out << c.machine << ": " << describeRows(c); }

TEST_P(TailEndsInExactZeros, WithoutUnderflow) {
  const TailCase& c = GetParam();
  const size_t rate = 44100;
  Rig rig(c.machine, static_cast<int>(rate));
  for (const auto& [row, value] : c.rows) rig.set(row, value);
  Stereo in = c.input ? c.input(rate) : decayProbe(rate, c.silence_seconds * rate);
  const host::BlockReport report = rig.renderWatched(in);
  const std::string what = describeRows(c);
  EXPECT_EQ(report.underflow_flags, 0) << what << ": " << report.first_problem;
  EXPECT_EQ(report.subnormal_samples, 0) << what;
  if (c.after) c.after(rig, what);
  // With the defaults at 44100 Hz the probe is 970200 samples, so the zero window is samples
  // 926100 to 970199.
  const size_t end = in.size() - c.zero_gap_seconds * rate;
  for (size_t k = end - c.zero_seconds * rate; k < end; ++k) {
    ASSERT_EQ(in.left[k], 0.0f) << what << " at " << k;
    if (c.right_too) {
      ASSERT_EQ(in.right[k], 0.0f) << what << " at " << k;
    }
  }
}

}  // namespace velk::testkit
