// What the host shows of the organ: its description, the texts of its
// parameter values and the about dialog of its command button.
#include <gtest/gtest.h>
#include "host/testkit.h"

#include <cstring>
#include <string>
#include <vector>

using namespace velk::testkit;
namespace pi = velk::plugin_interface;

namespace {

// The library loaded by name must report itself as a generator with 36 rows in 4 columns. Rows 3,
// 15 and 27 pin particular names and descriptions.
TEST(Description, NamesRowsAndColumns) {
  const pi::MachineInfo& info = *loadMachine("additive_synth")->info();
  EXPECT_EQ(info.machine_type, pi::kMachineGenerator);
  EXPECT_STREQ(info.name, "additive_synth");
  EXPECT_STREQ(info.short_name, "GlimSynth");
  EXPECT_STREQ(info.command_label, "About");
  EXPECT_EQ(info.parameter_count, 36);
  EXPECT_EQ(info.columns, 4);
  EXPECT_STREQ(info.parameters[3]->description, "Tuning of Machine (1=Standard,2=Alt,3=Belvane,others are custom)");
  EXPECT_STREQ(info.parameters[15]->name, "BitSaturate8");
  EXPECT_STREQ(info.parameters[15]->description, "8th Bit Saturate Amount");
  EXPECT_STREQ(info.parameters[27]->description, "OSC1 Relative Frequency");
}

// One expected text: the row as the host names it, a raw value, and the text DescribeParameter
// must produce for that value.
struct TextCase {
  const char* row;
  int value;
  const char* text;
};

// Looks the row up by name, so the cases do not depend on row order. The answered flag is passed
// through so each case can also require the machine to answer.
std::string describe(Rig& rig, const std::string& row, int value, bool* answered) {
  return rig.machine().describe(rig.index(row), value, answered);
}

// Tuning values 1 to 3 are named, and larger values print as hundredths with two decimals: 25133
// reads 251.33 and 4 reads 0.04. The same waveform list serves both oscillators and the shared
// row.
TEST(DescribeParameter, OrganTypesTuningsAndWaveforms) {
  const TextCase cases[] = {
      {"GlimType", 1, "Quick Glim"},
      {"GlimType", 2, "Glim I"},
      {"GlimType", 3, "Dark Glim II"},
      {"GlimType", 4, "Bright Glim II"},
      {"GlimType", 5, "Phat Glim X"},
      {"GlimType", 6, "Glim III A"},
      {"GlimType", 7, "Glim III B"},
      {"GlimType", 8, "Glim SK 1"},
      {"GlimType", 9, "Glim SK 2"},
      {"Tuning", 1, "Standard"},
      {"Tuning", 2, "Alt-Tune"},
      {"Tuning", 3, "Belvane"},
      {"Tuning", 4, "0.04"},
      {"Tuning", 25133, "251.33"},
      {"Tuning", 65535, "655.35"},
      {"WaveType1", 0, "Sine"},
      {"WaveType1", 1, "Saws"},
      {"WaveType1", 2, "N\\A"},
      {"WaveType1", 3, "EvenSine"},
      {"WaveType1", 4, "Inv. EvenSine"},
      {"WaveType1", 5, "Square"},
      {"WaveType1", 6, "303 Saw 1"},
      {"WaveType1", 7, "303 Saw 2"},
      {"WaveType2", 5, "Square"},
      {"OSCs:WaveType", 7, "303 Saw 2"},
  };
  Rig rig("additive_synth");
  for (const TextCase& c : cases) {
    bool answered = false;
    // Row and value go into any failure message, so the failing case can be found.
    EXPECT_EQ(describe(rig, c.row, c.value, &answered), c.text) << c.row << " " << c.value;
    EXPECT_TRUE(answered);
  }
}

// The numeric rows fix the scalings. RFreq is relative to 32767, so 58000 gives (58000 − 32767) ÷
// 32767 ≈ 77%. BitSaturate subtracts 127, CutOff halves its value, Resonance divides by 100,
// AttackVol divides by 254 (207 gives 81.5%), and AntiClick halves every value except 65535, which
// reads Off.
TEST(DescribeParameter, RoutingFilterAndNumberTexts) {
  const TextCase cases[] = {
      {"OSCM1:Type", 1, "Off"},          {"OSCM1:Type", 2, "+ All"},
      {"OSCM1:Type", 4, "* All"},        {"OSCM1:Type", 5, "F. All"},
      {"OSCM2:Type", 8, "x Part 1"},     {"OSCM2:Type", 17, "f. AddOSC"},
      {"OSCM1:Type", 24, "x 1+add"},     {"OSCM1:Type", 31, "- 1 * 2"},
      {"OSCM1:Type", 33, "f.1 * 2"},     {"OSCM2:Type", 37, "f.2 * 1"},
      {"AdditionalOSCs", 0, "No OSC"},   {"AdditionalOSCs", 5, "OSC1 x OSC2"},
      {"AdditionalOSCs", 9, "N\\A"},     {"Filter:Type", 3, "LP Moog"},
      {"Filter:Type", 7, "None"},        {"FNote:Filter", 8, "Notex2 LP Moog"},
      {"FNote:Filter", 12, "N\\A"},      {"AntiClick", 65535, "Off"},
      {"AntiClick", 65531, "32765.50"},  {"VCA-Attack", 57000, "0.015 secs"},
      {"VCA-Decay", 1001, "0.861 secs"}, {"VCA-Release", 728, "0.296 secs"},
      {"OSCM1:RFreq", 1, "-100%"},       {"OSC2:RFreq", 32767, "0%"},
      {"OSC1:RFreq", 58000, "77%"},      {"OSCM1:Vol", 0, "Off"},
      {"OSC1:Vol", 300, "300%"},         {"BitSaturate3", 127, "0%"},
      {"BitSaturate1", 1, "-126%"},      {"Filter:CutOff", 11025, "5512Hz"},
      {"Filter:Resonance", 1, "0.01%"},  {"FNote:Res", 200, "2.00%"},
      {"Inertia", 65520, "65520%"},      {"AttackVol", 207, "81.5%"},
      {"SustainVol", 254, "100.0%"},
  };
  Rig rig("additive_synth");
  for (const TextCase& c : cases) {
    bool answered = false;
    EXPECT_EQ(describe(rig, c.row, c.value, &answered), c.text) << c.row << " " << c.value;
    EXPECT_TRUE(answered);
  }
}

// The pairs are raw row indices and values that have no listed text. Filling the buffer with 'q'
// and checking every byte proves that a refused value writes nothing, not even a terminator.
TEST(DescribeParameter, ValuesOutsideTheListsLeaveTheBufferAlone) {
  Rig rig("additive_synth");
  const std::pair<int, int> outside[] = {{0, 0}, {0, 10}, {1, 8}, {18, 38}, {22, 10}, {28, 8}, {32, 16}, {36, 1}};
  for (auto [row, value] : outside) {
    char text[64];
    std::memset(text, 'q', sizeof text);
    EXPECT_FALSE(rig.object()->DescribeParameter(text, row, value)) << row << " " << value;
    for (char ch : text) ASSERT_EQ(ch, 'q');
  }
}

// The command button must raise exactly one message with style 0. Its text must start with the
// fixed paragraph and contain the word Version and the author from the machine's own description.
TEST(AboutDialog, CommandButtonShowsTitleTextVersionAndAuthor) {
  Rig rig("additive_synth");
  rig.object()->OnCommand();
  const auto& shown = rig.hostContext().messages;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "About Mirelle GlimSynth");
  EXPECT_EQ(shown[0].style, 0u);
  const std::string text = shown[0].text;
  const std::string main =
      "GlimSynth is a basically a additive based synthetiser with up to 14 oscillators depending on the GlimType "
      "used. For more information about this machine. Click on \"help\" on the machine's parameter window.";
  EXPECT_EQ(text.substr(0, main.size()), main);
  EXPECT_NE(text.find("Version"), std::string::npos);
  EXPECT_NE(text.find(loadMachine("additive_synth")->info()->author), std::string::npos);
}

}  // namespace
