// The pan scaler places the left input at position L and the right input at
// position R (0 hard left .. 128 hard right) with a linear, constant-sum law,
// and keeps L and R in the chosen relation when one of them changes.
#include <gtest/gtest.h>
#include "host/testkit.h"

#include <cmath>
#include <cstring>
#include <ostream>

using namespace velk::testkit;

namespace {

// Row indexes the four parameters of the machine; Maintain holds the values of the Maintain row.
enum Row { kLeft = 0, kMaintain = 1, kRight = 2, kAllowFlip = 3 };
enum Maintain { kWidth = 0, kNothing = 1, kCentre = 2 };

// Cells is a snapshot of the four parameter values; the defaulted == compares all four, and
// operator<< lets gtest print both sides on a mismatch.
struct Cells {
  int l, m, r, f;
  bool operator==(const Cells&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Cells& c) {
  return o << "{L " << c.l << ", M " << c.m << ", R " << c.r << ", F " << c.f << "}";
}

// Reads the values array straight from the machine object, so the result shows what the machine
// stored after its own rewriting, not what was set.
Cells cells(Rig& rig) {
  const int32_t* v = rig.object()->values;
  return {v[kLeft], v[kMaintain], v[kRight], v[kAllowFlip]};
}

// Brings a machine to `c` through SetParameter in an order that does not
// couple: free movement first, then the relation, then the flip switch.
void reach(Rig& rig, const Cells& c) {
  rig.set(kAllowFlip, 1);
  rig.set(kMaintain, kNothing);
  rig.set(kLeft, c.l);
  rig.set(kRight, c.r);
  rig.set(kMaintain, c.m);
  rig.set(kAllowFlip, c.f);
  // Choosing the relation can itself move a side (choosing the centre moves R, as the cases below
  // show), so the starting state is confirmed before the move under test.
  ASSERT_EQ(cells(rig), c) << "the starting state is not reachable";
}

// One SetParameter of row to value, from state start, must leave exactly state expected.
struct RelationCase {
  const char* what;
  Cells start;
  int row;
  int value;
  Cells expected;
};

class PanScalerRelations : public ::testing::TestWithParam<RelationCase> {};

TEST_P(PanScalerRelations, RewritesTheOtherCells) {
  const RelationCase& c = GetParam();
  Rig rig("pan_scaler");
  reach(rig, c.start);
  rig.set(c.row, c.value);
  EXPECT_EQ(cells(rig), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanScalerRelations,
    ::testing::Values(
        // Keeping the width: the other side follows; this side stops at the range's end.
        RelationCase{"width, left limited", {20, kWidth, 100, 1}, kLeft, 60, {48, kWidth, 128, 1}},
        RelationCase{"width, left free", {20, kWidth, 100, 1}, kLeft, 10, {10, kWidth, 90, 1}},
        RelationCase{"width, right limited", {20, kWidth, 100, 1}, kRight, 40, {0, kWidth, 80, 1}},
        RelationCase{"width, right free", {20, kWidth, 100, 1}, kRight, 110, {30, kWidth, 110, 1}},
        RelationCase{"width of a flipped image", {100, kWidth, 20, 1}, kLeft, 50, {80, kWidth, 0, 1}},
        RelationCase{"width without flipping", {20, kWidth, 100, 0}, kLeft, 110, {48, kWidth, 128, 0}},
        // Without flipping one side drags the other along; with flipping it passes.
        RelationCase{"left drags right", {20, kNothing, 50, 0}, kLeft, 80, {80, kNothing, 80, 0}},
        RelationCase{"right drags left", {40, kNothing, 50, 0}, kRight, 10, {10, kNothing, 10, 0}},
        RelationCase{"left passes right", {20, kNothing, 50, 1}, kLeft, 80, {80, kNothing, 50, 1}},
        // Keeping the centre: the sides mirror around 64.
        RelationCase{"centre, left moves", {10, kCentre, 118, 1}, kLeft, 30, {30, kCentre, 98, 1}},
        RelationCase{"centre, right moves", {10, kCentre, 118, 1}, kRight, 100, {28, kCentre, 100, 1}},
        RelationCase{"centre, left may not pass", {20, kCentre, 108, 0}, kLeft, 110, {64, kCentre, 64, 0}},
        RelationCase{"centre, right may not pass", {20, kCentre, 108, 0}, kRight, 10, {64, kCentre, 64, 0}},
        RelationCase{"centre chosen, flipping", {30, kNothing, 50, 1}, kMaintain, kCentre, {30, kCentre, 98, 1}},
        RelationCase{
            "centre chosen, right of centre", {10, kNothing, 100, 0}, kMaintain, kCentre, {28, kCentre, 100, 0}},
        RelationCase{"centre chosen, both left", {10, kNothing, 50, 0}, kMaintain, kCentre, {10, kCentre, 118, 0}},
        RelationCase{"centre chosen, both at centre", {64, kNothing, 64, 0}, kMaintain, kCentre, {64, kCentre, 64, 0}},
        // Switching flipping off meets a flipped image in the middle (truncated).
        RelationCase{"flip off un-flips", {100, kNothing, 27, 1}, kAllowFlip, 0, {63, kNothing, 63, 0}},
        RelationCase{"flip off keeps order", {20, kNothing, 27, 1}, kAllowFlip, 0, {20, kNothing, 27, 0}},
        RelationCase{"flip off with the centre kept", {100, kCentre, 28, 1}, kAllowFlip, 0, {100, kCentre, 28, 0}},
        RelationCase{"width chosen moves nothing", {20, kNothing, 100, 1}, kMaintain, kWidth, {20, kWidth, 100, 1}}),
    [](const auto& info) {
      // Non-alphanumeric characters become underscores so that the descriptions are valid gtest
      // parameter names; the cast to unsigned char keeps isalnum defined for every char.
      std::string s = info.param.what;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

// Gains of the linear law: the left input at L goes (1 - L/128) left and
// L/128 right; the same for the right input at R.
void expectPlaced(const Stereo& in, const Stereo& out, int l, int r) {
  // The tolerance scales with the input size, and the added 1e-9 lets samples where both inputs
  // are zero still pass.
  for (size_t i = 0; i < in.size(); ++i) {
    const double xl = in.left[i], xr = in.right[i];
    const double right = xl * l / 128.0 + xr * r / 128.0;
    const double left = xl * (1.0 - l / 128.0) + xr * (1.0 - r / 128.0);
    ASSERT_NEAR(out.right[i], right, 1e-6 * (std::fabs(xl) + std::fabs(xr)) + 1e-9) << i;
    ASSERT_NEAR(out.left[i], left, 1e-6 * (std::fabs(xl) + std::fabs(xr)) + 1e-9) << i;
  }
}

// Both inputs carry the same x, so right is 2x·p/128 and left is 2x·(128 − p)/128; at p 64 each
// side gets x.
TEST(PanScaler, MonoInputAtEachPosition) {
  for (int p : {0, 1, 16, 32, 64, 96, 112, 127, 128}) {
    Rig rig("pan_scaler");
    rig.set(kLeft, p);
    rig.set(kRight, p);
    const Stereo mono = signals::sine(4096, 440.0, 44100, 16000.0f);  // the same on both sides
    const Stereo out = rig.run(mono);
    for (size_t i = 0; i < mono.size(); ++i) {
      const double x = mono.left[i];
      ASSERT_NEAR(out.right[i], 2.0 * x * p / 128.0, 1e-3) << "position " << p;
      ASSERT_NEAR(out.left[i], 2.0 * x * (128 - p) / 128.0, 1e-3) << "position " << p;
    }
  }
}

TEST(PanScaler, EachChannelAtItsOwnPosition) {
  const Stereo in = signals::noise(4096, 32767.0f, 21);
  // The pairs include a flipped image (100, 20), both extremes and a side held at an end.
  for (auto [l, r] : {std::pair{0, 0}, {32, 96}, {64, 64}, {100, 20}, {128, 128}, {10, 128}, {0, 50}}) {
    Rig rig("pan_scaler");
    rig.set(kLeft, l);
    rig.set(kRight, r);
    const Stereo out = rig.run(in, 100);
    expectPlaced(in, out, l, r);
  }
}

// Each input's two gains add up to 1, so the output sum equals the input sum at any positions; 20
// random pairs from seed 5 check this.
TEST(PanScaler, KeepsTheSumOfBothChannels) {
  velk::host::Random random(5);
  const Stereo in = signals::noise(2048, 32767.0f, 22);
  for (int k = 0; k < 20; ++k) {
    Rig rig("pan_scaler");
    rig.set(kLeft, random.integer(0, 128));
    rig.set(kRight, random.integer(0, 128));
    const Stereo out = rig.run(in);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out.left[i] + out.right[i], in.left[i] + in.right[i], 1e-2) << i;
  }
}

// With the default parameters, and with L 128 and R 0, every gain is exactly 0 or 1, so the output
// must be a bit-exact copy or swap.
TEST(PanScaler, DefaultsPassBitExactAndMirrorSwapsBitExact) {
  const Stereo in = signals::noise(5000, 32767.0f, 23);
  Rig rig("pan_scaler");
  Stereo out = rig.run(in, 77);
  EXPECT_EQ(out.left, in.left);
  EXPECT_EQ(out.right, in.right);

  rig.set(kLeft, 128);
  rig.set(kRight, 0);
  out = rig.run(in, 77);
  EXPECT_EQ(out.left, in.right);
  EXPECT_EQ(out.right, in.left);
}

// At 64 every gain is 64/128 = 0.5, so each output is half the sum of both inputs.
TEST(PanScaler, CentreSumsToMonoAtHalfLevel) {
  Rig rig("pan_scaler");
  rig.set(kLeft, 64);
  rig.set(kRight, 64);
  const Stereo in = signals::noise(4096, 32767.0f, 24);
  const Stereo out = rig.run(in);
  for (size_t i = 0; i < in.size(); ++i) {
    const double half = (static_cast<double>(in.left[i]) + in.right[i]) / 2.0;
    ASSERT_NEAR(out.left[i], half, 1e-2);
    ASSERT_NEAR(out.right[i], half, 1e-2);
  }
}

TEST(PanScaler, DescribesMaintainAndAllowFlipOnly) {
  Rig rig("pan_scaler");
  auto& m = rig.machine();
  EXPECT_EQ(m.describe(kMaintain, 0), "current width");
  EXPECT_EQ(m.describe(kMaintain, 1), "nothing");
  EXPECT_EQ(m.describe(kMaintain, 2), "center");
  EXPECT_EQ(m.describe(kAllowFlip, 0), "no");
  EXPECT_EQ(m.describe(kAllowFlip, 1), "yes");
  // Left and Right have no description: DescribeParameter returns false and the buffer filled with
  // 0x5A must be left untouched.
  for (int row : {kLeft, kRight}) {
    char buffer[64];
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_FALSE(rig.object()->DescribeParameter(buffer, row, 10));
    for (char ch : buffer) ASSERT_EQ(ch, 0x5A);
  }
}

// OnCommand posts exactly one message through the host context; only the start of its text is
// checked, using rfind at position 0.
TEST(PanScaler, AboutText) {
  Rig rig("pan_scaler");
  rig.object()->OnCommand();
  ASSERT_EQ(rig.hostContext().messages.size(), 1u);
  const auto& msg = rig.hostContext().messages[0];
  EXPECT_EQ(msg.text.rfind("Spanor v. 0.1b\n\npan scaler for velk\n", 0), 0u) << msg.text;
  EXPECT_EQ(msg.caption.size(), 3u);
  EXPECT_EQ(msg.style, 0u);
}

// The module reports four parameters in two columns and exports a delete function.
TEST(PanScaler, Description) {
  const auto module = loadMachine("pan_scaler");
  const auto* info = module->info();
  EXPECT_STREQ(info->name, "Olm Spanor");
  EXPECT_STREQ(info->short_name, "Spanor");
  EXPECT_EQ(info->parameter_count, 4);
  EXPECT_EQ(info->columns, 2);
  EXPECT_NE(module->deleteFunction(), nullptr);
}

}  // namespace
