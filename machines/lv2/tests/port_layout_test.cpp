// The port layout of a machine description: which rows become ports, and
// symbols that stay unique and valid whatever the row names are.
#include "lv2/port_layout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace {

namespace pi = velk::plugin_interface;
using velk::lv2::layoutOf;

constexpr int32_t H = pi::kParameterHeading;
constexpr int32_t V = pi::kParameterValue;

// Headings, a spacer, a one-value row, names used twice, a name that is
// empty, one that starts with a digit and one that is a fixed port's symbol.
const pi::ParameterInfo kRows[] = {
    {"Reverb", "Reverb", 0, 0, H, 0},   {"On/Off", "On/Off", 0, 1, V, 0},
    {"Level", "Level", 0, 100, V, 50},  {"", "", 0, 0, V, 0},
    {"Chorus", "Chorus", 0, 0, H, 0},   {"On/Off", "On/Off", 0, 1, V, 1},
    {"Level", "Level", 0, 100, V, 500}, {"Fixed", "Fixed", 3, 3, V, 3},
    {"", "Spread", -5, 5, V, 0},        {"3 Band Gain", "", 0, 9, V, 4},
    {"Out L", "", 0, 9, V, 0},          {"Level", "Level", 0, 9, V, 0},
};

pi::MachineInfo infoOf(int32_t type) {
  static const pi::ParameterInfo* rows[std::size(kRows)];
  for (size_t i = 0; i < std::size(kRows); ++i) rows[i] = &kRows[i];
  return pi::MachineInfo{
      pi::kInterfaceVersion, type, static_cast<int32_t>(std::size(kRows)), rows, "Test", "Test", "Author", "About", 1};
}

TEST(PortLayout, ValueRowsBecomeUniqueValidSymbols) {
  const auto layout = layoutOf(infoOf(pi::kMachineEffect));
  std::set<std::string> symbols{"in_l", "in_r", "out_l", "out_r", "events"};
  std::set<uint32_t> indices{layout.audio_in[0], layout.audio_in[1], layout.audio_out[0], layout.audio_out[1],
                             layout.events};
  // A Turtle port symbol: [a-z_][a-z0-9_]* (std::regex would do, but GCC 12
  // warns inside its own header about it).
  const auto valid = [](const std::string& s) {
    if (s.empty() || !(std::islower(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (unsigned char c : s)
      if (!(std::islower(c) || std::isdigit(c) || c == '_')) return false;
    return true;
  };
  for (const auto& port : layout.controls) {
    EXPECT_TRUE(valid(port.symbol)) << port.symbol;
    EXPECT_TRUE(symbols.insert(port.symbol).second) << "duplicate " << port.symbol;
    EXPECT_TRUE(indices.insert(port.index).second) << "duplicate index " << port.index;
    const pi::ParameterInfo& row = kRows[port.row];
    EXPECT_EQ(row.kind, V);
    EXPECT_LT(row.min_value, row.max_value) << "a row without a choice became a port";
    EXPECT_EQ(port.toggled, row.min_value == 0 && row.max_value == 1);
    EXPECT_GE(port.fallback, port.minimum);
    EXPECT_LE(port.fallback, port.maximum);
  }
  EXPECT_EQ(indices.size(), layout.portCount());
}

TEST(PortLayout, SharedNamesTakeTheirHeading) {
  std::set<std::string> symbols;
  for (const auto& port : layoutOf(infoOf(pi::kMachineGenerator)).controls) symbols.insert(port.symbol);
  for (const char* expected : {"reverb_on_off", "chorus_on_off", "reverb_level", "chorus_level", "spread"})
    EXPECT_TRUE(symbols.count(expected)) << expected;
}

TEST(PortLayout, GeneratorsHaveNoAudioInput) {
  const auto generator = layoutOf(infoOf(pi::kMachineGenerator));
  EXPECT_EQ(generator.audio_in[0], velk::lv2::PortLayout::kNone);
  EXPECT_EQ(generator.audio_in[1], velk::lv2::PortLayout::kNone);
  EXPECT_EQ(generator.portCount(), 3 + generator.controls.size());
  const auto effect = layoutOf(infoOf(pi::kMachineEffect));
  EXPECT_NE(effect.audio_in[1], velk::lv2::PortLayout::kNone);
  EXPECT_EQ(effect.portCount(), 5 + effect.controls.size());
}

}  // namespace
