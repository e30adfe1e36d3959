// The SoundFont player judged against the library it wraps and against what a
// listener hears: the right pitch on the chosen program and channel, the
// velocity of the volume command, a second note releasing the first, the
// state block reproducing a setup, the bank and program rows following the
// SoundFont, and bad files and blocks refused without harm.
#include "host/file_open_dialog.h"
#include "host/testkit.h"

#include "host/alloc_counter.h"
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace velk::testkit;
namespace host = velk::host;

namespace {

const std::string kSoundFont = GM_SOUNDFONT;

// Row numbers, as the host sees them.
enum { kChannel = 1, kBank = 2, kProgram = 3, kBend = 4, kWheel = 5, kPolyphony = 7 };

// State block layout (int32 little-endian).
constexpr size_t kStateSize = 5180, kPathAt = 4, kChannelsAt = 4100, kRowsAt = 5124;

const char kVersionWarning[] =
    "WARNING!\nThis fileversion does not match current plugin's fileversion.\nYour settings are probably fucked.";

int32_t readInt(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                              uint32_t(b[at + 3]) << 24);
}
void writeInt(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

double frequencyOfKey(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

double maxDifference(const Stereo& a, const Stereo& b) {
  double d = a.size() == b.size() ? 0.0 : INFINITY;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    d = std::max({d, std::fabs(double(a.left[i]) - b.left[i]), std::fabs(double(a.right[i]) - b.right[i])});
  return d;
}

double peakOf(const Stereo& s, size_t begin = 0) {
  return std::max(analysis::peak(s.left, begin), analysis::peak(s.right, begin));
}

// Answers the machine's file-open dialogs for one test, as the user would.
class DialogAnswer {
 public:
  explicit DialogAnswer(host::FileOpenAnswerer a) { host::setFileOpenAnswerer(std::move(a)); }
  ~DialogAnswer() { host::setFileOpenAnswerer({}); }
};

// Presses the command button and picks `path` in the dialog.
void loadByCommand(Rig& rig, const std::string& path, bool must_exist = true) {
  DialogAnswer answer(host::answerWith(path, must_exist));
  rig.machine().machine()->OnCommand();
}

// The library on its own, set up the way the machine sets it up by default.
class Library {
 public:
  explicit Library(int rate, bool effects = false) {
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", rate);
    fluid_settings_setint(settings_, "synth.polyphony", 128);
    fluid_settings_setint(settings_, "synth.midi-channels", 64);
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
    synth_ = new_fluid_synth(settings_);
    fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_4THORDER);
    fluid_synth_reverb_on(synth_, -1, effects);
    fluid_synth_chorus_on(synth_, -1, effects);
    sfont_ = fluid_synth_sfload(synth_, kSoundFont.c_str(), 1);
  }
  ~Library() {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }
  fluid_synth_t* synth() { return synth_; }
  std::string presetName(int bank, int program) {
    fluid_preset_t* p = fluid_sfont_get_preset(fluid_synth_get_sfont_by_id(synth_, sfont_), bank, program);
    return p ? fluid_preset_get_name(p) : "";
  }
  Stereo render(size_t n, int block = 256) {
    Stereo s(n);
    for (size_t at = 0; at < n; at += static_cast<size_t>(block)) {
      int len = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), n - at));
      fluid_synth_write_float(synth_, len, s.left.data() + at, 0, 1, s.right.data() + at, 0, 1);
    }
    for (size_t i = 0; i < n; ++i) {
      s.left[i] *= 32767.0f;
      s.right[i] *= 32767.0f;
    }
    return s;
  }

 private:
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int sfont_ = -1;
};

class SoundFontPlayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  }
  void SetUp() override { ASSERT_EQ(access(kSoundFont.c_str(), R_OK), 0) << kSoundFont << " is not installed"; }
};

TEST_F(SoundFontPlayer, LoadsThroughTheCommandButtonDialog) {
  Rig rig("soundfont_player");
  VelkFileOpenRequest seen{};
  std::string filter;
  DialogAnswer answer([&](const VelkFileOpenRequest& r, std::string& path) {
    seen = r;
    filter = r.filter;
    path = kSoundFont;
    return true;
  });
  const long shown = host::fileOpenDialogsShown();
  rig.machine().machine()->OnCommand();
  EXPECT_EQ(host::fileOpenDialogsShown(), shown + 1);
  EXPECT_TRUE(seen.flags & kVelkFileMustExist);
  EXPECT_TRUE(seen.flags & kVelkHideReadOnly);
  EXPECT_STREQ(seen.default_extension, "SF2");
  EXPECT_STREQ(seen.initial_name, "*.sf2");
  EXPECT_EQ(filter, "SF2 (*.sf2)|*.sf2|All Files (*.*)|*.*||");
  EXPECT_TRUE(rig.hostContext().messages.empty());

  // The first channel with a preset is selected and rows 1-3 show it.
  Library lib(44100);
  EXPECT_EQ(rig.machine().value(kChannel), 0);
  EXPECT_EQ(rig.machine().value(kProgram), 0);
  EXPECT_EQ(rig.machine().describe(kProgram, 0), "0: " + lib.presetName(0, 0));
  std::vector<uint8_t> state = rig.machine().saveState();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.data() + kPathAt)), kSoundFont);

  // A cancelled dialog changes nothing.
  {
    DialogAnswer cancel([](const VelkFileOpenRequest&, std::string&) { return false; });
    rig.machine().machine()->OnCommand();
  }
  EXPECT_EQ(rig.machine().saveState(), state);
  rig.event(0, 60);
  EXPECT_GT(peakOf(rig.run(Stereo(4410))), 100.0);
}

struct NoteCase {
  int rate, channel, program, key;
};

class NotePitch : public SoundFontPlayer, public ::testing::WithParamInterface<NoteCase> {};

// The machine renders exactly what the library renders for the same channel,
// program and key, at the pitch of the key.
TEST_P(NotePitch, SoundsTheSelectedProgramAtThePitchOfTheKey) {
  const NoteCase c = GetParam();
  Rig rig("soundfont_player", c.rate);
  loadByCommand(rig, kSoundFont);
  rig.set(kChannel, c.channel);
  rig.set(kProgram, c.program);
  rig.event(3, c.key, c.channel);
  const size_t n = static_cast<size_t>(c.rate) / 2;
  Stereo out = rig.run(Stereo(n));

  Library lib(c.rate);
  fluid_synth_program_change(lib.synth(), c.channel, c.program);
  fluid_synth_noteon(lib.synth(), c.channel, c.key, 127);
  Stereo ref = lib.render(n);
  EXPECT_GT(peakOf(ref), 100.0);
  EXPECT_LE(maxDifference(out, ref), 1e-2);

  const double f = frequencyOfKey(c.key);
  const double measured = analysis::dominantFrequency(out.left, c.rate, f * 0.8, f * 1.25, n / 5, n, 1.0);
  EXPECT_NEAR(measured, f, f * 0.005);
}

INSTANTIATE_TEST_SUITE_P(Programs, NotePitch,
                         ::testing::Values(NoteCase{44100, 0, 73, 69},     // flute, A 440
                                           NoteCase{48000, 5, 73, 57},     // another channel and rate
                                           NoteCase{22050, 12, 0, 64},     // piano
                                           NoteCase{44100, 63, 19, 76}));  // organ on the last channel

// Magnitude of `key`'s fundamental late in a render where that key was
// started on track 0, channel 0, and then `second` happened.
double firstNoteAfter(const std::function<void(Rig&)>& second) {
  Rig rig("soundfont_player");
  loadByCommand(rig, kSoundFont);
  rig.set(kProgram, 73);  // a flute holds its tone while the key is down
  rig.set(kChannel, 1);
  rig.set(kProgram, 73);
  rig.event(0, 60, 0);
  rig.run(Stereo(13230));
  second(rig);
  Stereo out = rig.run(Stereo(44100));
  return analysis::magnitudeAt(out.left, frequencyOfKey(60), 44100, 22050, 44100);
}

TEST_F(SoundFontPlayer, ASecondNoteOnTheSameTrackAndChannelReleasesTheFirst) {
  const double held = firstNoteAfter([](Rig&) {});
  ASSERT_GT(held, 50.0);
  const double same = firstNoteAfter([](Rig& r) { r.event(0, 67, 0); });
  const double other_track = firstNoteAfter([](Rig& r) { r.event(1, 67, 0); });
  const double other_channel = firstNoteAfter([](Rig& r) { r.event(0, 67, 1); });
  const double off = firstNoteAfter([](Rig& r) { r.event(0, 120, 0); });
  EXPECT_LT(same, held * 0.02);
  EXPECT_LT(off, held * 0.02);
  EXPECT_GT(other_track, held * 0.5);
  EXPECT_GT(other_channel, held * 0.5);
}

struct VelocityCase {
  int command, argument, velocity;
};

class Velocity : public SoundFontPlayer, public ::testing::WithParamInterface<VelocityCase> {};

TEST_P(Velocity, ComesFromTheVolumeCommand) {
  const VelocityCase c = GetParam();
  Rig rig("soundfont_player");
  loadByCommand(rig, kSoundFont);
  rig.event(0, 60, 0, c.command, c.argument);
  Stereo out = rig.run(Stereo(8820));
  Library lib(44100);
  fluid_synth_noteon(lib.synth(), 0, 60, c.velocity);
  EXPECT_LE(maxDifference(out, lib.render(8820)), 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Commands, Velocity,
                         ::testing::Values(VelocityCase{0x0C, 0x20, 32}, VelocityCase{0x0C, 0x80, 127},
                                           VelocityCase{0x0C, 0x7F, 127}, VelocityCase{0x0C, 0xFF, 127},
                                           VelocityCase{0x0C, 0x01, 1}, VelocityCase{0x00, 0x20, 127},
                                           VelocityCase{0x0D, 0x20, 127}));

TEST_F(SoundFontPlayer, SofterVelocityIsQuieter) {
  double level[2];
  for (int i = 0; i < 2; ++i) {
    Rig rig("soundfont_player");
    loadByCommand(rig, kSoundFont);
    rig.event(0, 60, 0, 0x0C, i == 0 ? 0x20 : 0x80);
    level[i] = analysis::rms(rig.run(Stereo(8820)).left);
  }
  EXPECT_GT(level[1], 0.0);
  EXPECT_LT(level[0], level[1] * 0.5);
}

TEST_F(SoundFontPlayer, BendAndSensitivityMoveThePitch) {
  Rig rig("soundfont_player");
  loadByCommand(rig, kSoundFont);
  rig.set(kChannel, 5);
  rig.set(kProgram, 73);
  rig.set(kWheel, 12);
  rig.set(kBend, 12000);  // 12000 of 32767 up, 12 semitones at full bend
  rig.event(0, 69, 5);
  Stereo out = rig.run(Stereo(22050));
  const double expected = 440.0 * std::pow(2.0, 12.0 * (12000 / 4) / 8192.0 / 12.0);
  EXPECT_NEAR(analysis::dominantFrequency(out.left, 44100, 480, 700, 4410, 22050, 1.0), expected, expected * 0.005);
}

// A setup across channels and effects, written to the state block.
void setUp(Rig& rig) {
  loadByCommand(rig, kSoundFont);
  rig.set(kChannel, 3);
  rig.set(kBank, 1);  // the second bank of the list: drums
  rig.set(kChannel, 5);
  rig.set(kProgram, 40);
  rig.set(kBend, 12000);
  rig.set(kWheel, 12);
  rig.set(kPolyphony, 64);
  for (auto [name, value] : std::vector<std::pair<int, int>>{{9, 1},
                                                             {10, 55},
                                                             {11, 30},
                                                             {12, 80},
                                                             {13, 700},
                                                             {15, 7},
                                                             {17, 1},
                                                             {18, 5},
                                                             {19, 3000},
                                                             {20, 20},
                                                             {21, 15},
                                                             {22, 1}})
    rig.set(name, value);
}

Stereo playSetup(Rig& rig) {
  rig.event(0, 38, 3);  // a snare on the drum channel
  rig.event(1, 60, 5);
  rig.event(2, 64, 0);
  return rig.run(Stereo(22050));
}

TEST_F(SoundFontPlayer, StateBlockReproducesTheSetup) {
  Rig a("soundfont_player");
  setUp(a);
  std::vector<uint8_t> saved = a.machine().saveState();
  ASSERT_EQ(saved.size(), kStateSize);
  EXPECT_EQ(readInt(saved, 0), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + kPathAt)), kSoundFont);
  EXPECT_EQ(readInt(saved, kChannelsAt + 3 * 16), 128);  // drum bank
  const int32_t channel5[] = {0, 40, 12000, 12};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(readInt(saved, kChannelsAt + 5 * 16 + 4 * k), channel5[k]) << k;
  const int32_t rows[] = {5, 1, 55, 30, 80, 700, 1, 5, 3000, 20, 15, 1, 64, 7};
  for (int k = 0; k < 14; ++k) EXPECT_EQ(readInt(saved, kRowsAt + 4 * k), rows[k]) << k;

  Rig b("soundfont_player");
  b.machine().loadState(saved);
  EXPECT_TRUE(b.hostContext().messages.empty());
  EXPECT_EQ(b.machine().saveState(), saved);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(b.machine().value(i), a.machine().value(i)) << "row " << i;
  EXPECT_EQ(b.machine().describe(kProgram, 0), a.machine().describe(kProgram, 0));

  Stereo sa = playSetup(a), sb = playSetup(b);
  EXPECT_GT(peakOf(sa), 100.0);
  EXPECT_LE(maxDifference(sa, sb), 1e-2);
  // The setup is audible: a default machine plays the same notes differently.
  Rig c("soundfont_player");
  loadByCommand(c, kSoundFont);
  EXPECT_GT(maxDifference(sa, playSetup(c)), 100.0);
}

TEST_F(SoundFontPlayer, BankAndProgramRowsFollowTheSoundFont) {
  Rig rig("soundfont_player");
  loadByCommand(rig, kSoundFont);
  // The bank list: the banks of the channels' presets, in channel order, a
  // new entry whenever the bank changes from one channel to the next.
  Library lib(44100);
  std::vector<int> banks, firsts;
  for (int ch = 0; ch < 64; ++ch) {
    fluid_preset_t* p = fluid_synth_get_channel_preset(lib.synth(), ch);
    if (p && (banks.empty() || banks.back() != fluid_preset_get_banknum(p))) {
      banks.push_back(fluid_preset_get_banknum(p));
      firsts.push_back(fluid_preset_get_num(p));
    }
  }
  ASSERT_GE(banks.size(), 2u);
  bool answered = true;
  for (size_t i = 0; i < banks.size(); ++i)
    EXPECT_EQ(rig.machine().describe(kBank, static_cast<int>(i)), std::to_string(banks[i])) << i;
  rig.machine().describe(kBank, static_cast<int>(banks.size()), &answered);
  EXPECT_FALSE(answered);

  rig.set(kChannel, 7);
  for (size_t i = 0; i < banks.size(); ++i) {
    rig.set(kBank, static_cast<int>(i));
    EXPECT_EQ(rig.machine().value(kProgram), firsts[i]);
    EXPECT_EQ(rig.machine().describe(kProgram, 0),
              std::to_string(firsts[i]) + ": " + lib.presetName(banks[i], firsts[i]));
  }
  rig.set(kBank, 255);  // beyond the list: the last entry
  EXPECT_EQ(rig.machine().value(kBank), static_cast<int>(banks.size()) - 1);
  rig.set(kBank, 1);
  rig.set(kProgram, 0);
  rig.set(kChannel, 0);
  rig.set(kProgram, 40);
  EXPECT_EQ(rig.machine().describe(kProgram, 0), "40: " + lib.presetName(0, 40));
  // Selecting a channel shows its bank and program again.
  rig.set(kChannel, 7);
  EXPECT_EQ(rig.machine().value(kBank), 1);
  EXPECT_EQ(rig.machine().value(kProgram), firsts[1]);
  rig.set(kChannel, 0);
  EXPECT_EQ(rig.machine().value(kProgram), 40);

  // Channel 7 now plays the second bank's first preset.
  rig.event(0, 38, 7);
  Stereo out = rig.run(Stereo(8820));
  fluid_synth_bank_select(lib.synth(), 7, banks[1]);
  fluid_synth_program_change(lib.synth(), 7, firsts[1]);
  fluid_synth_noteon(lib.synth(), 7, 38, 127);
  EXPECT_LE(maxDifference(out, lib.render(8820)), 1e-2);
}

// Bad files and blocks: each is reported with its message, the machine stays
// silent, and it loads a good SoundFont afterwards.
class BadInput : public SoundFontPlayer {
 protected:
  void SetUp() override {
    SoundFontPlayer::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("sfplayer_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::vector<uint8_t> goodState() {
    Rig rig("soundfont_player");
    loadByCommand(rig, kSoundFont);
    return rig.machine().saveState();
  }
  static void expectSilentThenUsable(Rig& rig) {
    const size_t messages = rig.hostContext().messages.size();
    rig.event(0, 60, 0);
    EXPECT_EQ(peakOf(rig.run(Stereo(4410))), 0.0);
    loadByCommand(rig, kSoundFont);
    rig.event(0, 62, 0);
    EXPECT_GT(peakOf(rig.run(Stereo(4410))), 100.0);
    EXPECT_EQ(rig.hostContext().messages.size(), messages);
  }
  std::filesystem::path dir_;
};

using Messages = std::vector<std::pair<std::string, std::string>>;  // text, caption

Messages messagesOf(Rig& rig) {
  Messages m;
  for (const auto& x : rig.hostContext().messages) m.emplace_back(x.text, x.caption);
  return m;
}

TEST_F(BadInput, NotASoundFontFile) {
  const std::string path = dir_ / "notes.sf2";
  std::ofstream(path) << "RIFF? no, just text\n";
  Rig rig("soundfont_player");
  loadByCommand(rig, path);
  EXPECT_EQ(messagesOf(rig), (Messages{{"It's not a SoundFont file or file " + path + " not found!", "SF2 Loader"}}));
  expectSilentThenUsable(rig);
}

TEST_F(BadInput, MissingFile) {
  // The dialog shows existing files only; this one vanished after the choice.
  const std::string path = dir_ / "gone.sf2";
  Rig rig("soundfont_player");
  loadByCommand(rig, path, false);
  EXPECT_EQ(messagesOf(rig), (Messages{{"It's not a SoundFont file or file " + path + " not found!", "SF2 Loader"}}));
  expectSilentThenUsable(rig);
}

TEST_F(BadInput, StateOfAnotherVersionChangesNothing) {
  std::vector<uint8_t> block = goodState();
  Rig rig("soundfont_player");
  rig.set(kPolyphony, 99);
  const std::vector<uint8_t> before = rig.machine().saveState();
  for (int32_t version : {1, 3, 0, -2}) {
    writeInt(block, 0, version);
    rig.hostContext().messages.clear();
    rig.machine().loadState(block);
    EXPECT_EQ(messagesOf(rig), (Messages{{kVersionWarning, "FluidSynth"}})) << version;
  }
  EXPECT_EQ(rig.machine().saveState(), before);
  EXPECT_EQ(rig.machine().value(kPolyphony), 99);
  expectSilentThenUsable(rig);
}

TEST_F(BadInput, StateWithDamagedPathOrValuesIsRefused) {
  std::vector<uint8_t> good = goodState();
  std::vector<std::vector<uint8_t>> damaged;
  damaged.push_back(good);
  std::memset(damaged.back().data() + kPathAt, 'a', 4096);  // no end within 4096 bytes
  damaged.push_back(good);
  writeInt(damaged.back(), kRowsAt + 12 * 4, 0);  // polyphony 0
  damaged.push_back(good);
  writeInt(damaged.back(), kRowsAt, 64);  // channel 64 of 0..63
  damaged.push_back(good);
  writeInt(damaged.back(), kChannelsAt + 9 * 16 + 12, -1);  // wheel sensitivity -1
  damaged.emplace_back(good.begin(), good.begin() + 8);     // cut short: the host fills it up with zeros
  for (size_t i = 0; i < damaged.size(); ++i) {
    Rig rig("soundfont_player");
    const std::vector<uint8_t> before = rig.machine().saveState();
    rig.machine().loadState(damaged[i]);
    ASSERT_EQ(rig.hostContext().messages.size(), 1u) << i;
    EXPECT_EQ(rig.hostContext().messages[0].caption, "FluidSynth");
    EXPECT_EQ(rig.hostContext().messages[0].text.rfind("WARNING!\nThe saved settings are damaged", 0), 0u)
        << rig.hostContext().messages[0].text;
    EXPECT_EQ(rig.machine().saveState(), before) << i;
    expectSilentThenUsable(rig);
  }
  Rig rig("soundfont_player");
  rig.machine().loadState(damaged[0]);
  EXPECT_NE(rig.hostContext().messages[0].text.find("path"), std::string::npos);
}

TEST_F(BadInput, StateNamingAFileThatNoLongerExists) {
  const std::string copy = dir_ / "copy.sf2";
  std::filesystem::copy_file(kSoundFont, copy);
  std::vector<uint8_t> block;
  {
    Rig rig("soundfont_player");
    loadByCommand(rig, copy);
    ASSERT_TRUE(rig.hostContext().messages.empty());
    block = rig.machine().saveState();
  }
  std::filesystem::remove(copy);
  const Messages expected{{"It's not a SoundFont file or file " + copy + " not found!", "SF2 Loader"},
                          {"WARNING!\nSomething wrong...", "FluidSynth"}};
  // Into a fresh machine, and into one that was playing another SoundFont.
  for (bool loaded_before : {false, true}) {
    Rig rig("soundfont_player");
    if (loaded_before) loadByCommand(rig, kSoundFont);
    rig.machine().loadState(block);
    EXPECT_EQ(messagesOf(rig), expected);
    // Nothing lost: saving again keeps the missing file's path.
    EXPECT_EQ(rig.machine().saveState(), block);
    expectSilentThenUsable(rig);
  }
}

TEST_F(BadInput, SampleRateTheLibraryCannotRun) {
  for (int rate : {4000, 192000}) {
    Rig rig("soundfont_player", rate);
    ASSERT_EQ(rig.hostContext().messages.size(), 1u) << rate;
    EXPECT_EQ(rig.hostContext().messages[0].caption, "FluidSynth");
    EXPECT_NE(rig.hostContext().messages[0].text.find(std::to_string(rate)), std::string::npos);
    loadByCommand(rig, kSoundFont);
    rig.event(0, 60, 0);
    EXPECT_EQ(peakOf(rig.run(Stereo(4096))), 0.0) << rate;
  }
}

// The host's side of the dialog: how machine-host answers it.
TEST_F(BadInput, HostAnswersTheDialogFromTheTerminalOrAGivenPath) {
  const std::string font = dir_ / "font.sf2";
  std::ofstream(font) << "x";
  const VelkFileOpenRequest request{kVelkFileMustExist, "SF2", "*.sf2", "SF2 (*.sf2)|*.sf2||"};
  char path[4097] = "untouched";
  auto ask = [&](host::FileOpenAnswerer a) {
    DialogAnswer answer(std::move(a));
    return VelkShowFileOpenDialog(&request, path, sizeof path);
  };
  // Typed without the extension after a name that does not exist: asked again.
  std::istringstream typed((dir_ / "missing").string() + "\n" + (dir_ / "font").string() + "\n");
  std::ostringstream prompt;
  EXPECT_EQ(ask(host::answerFromTerminal(typed, prompt)), 1);
  EXPECT_EQ(std::string(path), font);
  EXPECT_NE(prompt.str().find("no such file"), std::string::npos);
  // An empty line or the end of input cancels and leaves the buffer alone.
  std::strcpy(path, "untouched");
  for (const char* input : {"\n", ""}) {
    std::istringstream in(input);
    EXPECT_EQ(ask(host::answerFromTerminal(in, prompt)), 0);
    EXPECT_STREQ(path, "untouched");
  }
  // A given path must exist when the dialog asks for an existing file.
  EXPECT_EQ(ask(host::answerWith((dir_ / "missing.sf2").string())), 0);
  EXPECT_EQ(ask(host::answerWith(font)), 1);
  EXPECT_EQ(std::string(path), font);
  // No answerer: every dialog is cancelled.
  EXPECT_EQ(ask({}), 0);
  // A path that does not fit the machine's buffer is not cut short.
  char small[8] = "same";
  DialogAnswer answer(host::answerWith(font));
  EXPECT_EQ(VelkShowFileOpenDialog(&request, small, sizeof small), 0);
  EXPECT_STREQ(small, "same");
}

TEST_F(SoundFontPlayer, StopAllSilencesEveryChannel) {
  Rig rig("soundfont_player");
  loadByCommand(rig, kSoundFont);
  for (int ch = 0; ch < 4; ++ch) {
    rig.set(kChannel, ch);
    rig.set(kProgram, 73);
    rig.event(ch, 60 + ch, ch);
  }
  ASSERT_GT(peakOf(rig.run(Stereo(8820))), 100.0);
  rig.machine().stopAll();
  // What the library rendered ahead before the stop (under one of its
  // 64-sample blocks) may still come out; nothing after it.
  EXPECT_EQ(peakOf(rig.run(Stereo(8820)), 64), 0.0);
  rig.event(0, 120, 0);
  EXPECT_EQ(peakOf(rig.run(Stereo(4410))), 0.0);
}

TEST_F(SoundFontPlayer, ProcessMakesNoAllocationLockOrHostCallWithEffectsOff) {
  Rig rig("soundfont_player");
  loadByCommand(rig, kSoundFont);
  for (int t = 0; t < 16; ++t) rig.event(t, 40 + 3 * t, t % 4);
  host::Driver driver(rig.machine());
  Stereo io(44100);
  host::BlockReport report;
  driver.render(io, host::randomBlocks(7, 1000), &report);
  EXPECT_GT(peakOf(io), 100.0);
  EXPECT_TRUE(report.realtimeOk()) << report.allocations << " allocations, " << report.locks << " locks, "
                                   << report.host_calls << " host calls; " << report.first_problem;
  EXPECT_TRUE(report.valuesOk()) << report.first_problem;
  EXPECT_TRUE(report.subnormalsOk()) << report.first_problem;
}

// With reverb or chorus on, the library's own rendering call allocates (its
// effects run in a parallel region of the threading runtime, which allocates
// and frees its team on every call). The machine adds nothing to that.
TEST_F(SoundFontPlayer, WithEffectsOnProcessAllocatesNoMoreThanTheLibraryItself) {
  Library lib(44100, true);
  for (int t = 0; t < 16; ++t) fluid_synth_noteon(lib.synth(), t % 4, 40 + 3 * t, 127);
  std::vector<float> l(256), r(256);
  fluid_synth_write_float(lib.synth(), 256, l.data(), 0, 1, r.data(), 0, 1);
  const int calls = 200;
  host::startCountingAllocations();
  for (int i = 0; i < calls; ++i) fluid_synth_write_float(lib.synth(), 256, l.data(), 0, 1, r.data(), 0, 1);
  const host::AllocationCounts library = host::stopCountingAllocations();

  Rig rig("soundfont_player");
  loadByCommand(rig, kSoundFont);
  rig.set(9, 1);
  rig.set(17, 1);
  for (int t = 0; t < 16; ++t) rig.event(t, 40 + 3 * t, t % 4);
  rig.run(Stereo(256));
  host::startCountingAllocations();
  for (int i = 0; i < calls; ++i) rig.machine().process(l.data(), r.data(), 256);
  const host::AllocationCounts machine = host::stopCountingAllocations();
  std::printf("per Process call with effects on: %.2f allocations and frees (the library alone: %.2f)\n",
              double(machine.allocations + machine.deallocations) / calls,
              double(library.allocations + library.deallocations) / calls);
  EXPECT_LE(machine.allocations + machine.deallocations, library.allocations + library.deallocations);
  EXPECT_EQ(machine.locks, 0);
}

TEST_F(SoundFontPlayer, DescribesTheRows) {
  Rig rig("soundfont_player");
  struct Case {
    int row, value;
    const char* text;
  } cases[] = {{1, 26, "26 (hex 1A)"}, {7, 128, "128"},      {9, 0, "Off"},      {9, 1, "On"},    {10, 20, "0.20"},
               {11, 7, "0.07"},        {12, 100, "1.00"},    {13, 900, "0.900"}, {15, 0, "None"}, {15, 1, "Linear"},
               {15, 4, "4th order"},   {15, 7, "7th order"}, {15, 5, "5"},       {17, 1, "On"},   {18, 3, "3"},
               {19, 2000, "2.00"},     {20, 3, "0.3"},       {21, 8, "8 ms"},    {22, 0, "Sine"}, {22, 1, "Triangle"},
               {3, 0, "(none)"}};
  for (const Case& c : cases) EXPECT_EQ(rig.machine().describe(c.row, c.value), c.text) << "row " << c.row;
  for (int row : {0, 2, 4, 5, 6, 8, 14, 16, 23}) {
    bool answered = true;
    rig.machine().describe(row, 0, &answered);
    EXPECT_FALSE(answered) << "row " << row;
  }
}

}  // namespace
