// machine_host pieces: patterns, signals and analysis, WAV round trips and
// the machine-host command line.
#include "host/testkit.h"
#include "host/wav_io.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace velk::testkit;
using velk::host::parseNote;
using velk::host::parsePattern;

namespace {

// parseNote gives 12 × octave + semitone, so C-4 is 48 and A-4 is 48 + 9 = 57, and B-9 is 9 × 12 +
// 11 = 119. The letter may be lower case, and "off" in either case is 120. An unknown letter, a
// wrong sign, a missing octave or empty text gives -1.
TEST(Pattern, Notes) {
  struct {
    const char* text;
    int note;
  } cases[] = {{"C-0", 0},   {"C-4", 48}, {"c#4", 49}, {"A-4", 57}, {"B-9", 119}, {"off", 120},
               {"OFF", 120}, {"H-4", -1}, {"C-", -1},  {"C+4", -1}, {"Cx4", -1},  {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(parseNote(c.text), c.note) << c.text;
}

TEST(Pattern, LinesCellsAndColumns) {
  // Five text lines give four pattern lines, and the two between the first and the last come out
  // with no cells.
  auto lines = parsePattern("C-4 01 0C 40 | E-4\n# comment\n---\n\noff | --- .. 0E 03");
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_EQ(lines[0][0].note, 48);
  EXPECT_EQ(lines[0][0].instrument, 1);
  EXPECT_EQ(lines[0][0].command, 0x0C);
  EXPECT_EQ(lines[0][0].argument, 0x40);
  // Cells after a "|" carry the next track index, so the second cell of a line is track 1.
  EXPECT_EQ(lines[0][1].track, 1);
  EXPECT_EQ(lines[0][1].note, 52);
  EXPECT_TRUE(lines[1].empty());
  EXPECT_TRUE(lines[2].empty());
  ASSERT_EQ(lines[3].size(), 2u);
  EXPECT_EQ(lines[3][0].note, 120);
  EXPECT_EQ(lines[3][1].note, 255);  // a command without a note
  EXPECT_EQ(lines[3][1].command, 0x0E);
  // A semicolon also separates lines; the command-line pattern render passes its pattern this way.
  EXPECT_EQ(parsePattern("C-4;D-4;E-4").size(), 3u);
}

TEST(Pattern, ErrorsNameTheLineAndTrack) {
  // The bad cells are a one-digit instrument, an unknown note letter, one field too many and a
  // non-hex digit.
  for (const char* bad : {"C-4 1", "X-4", "C-4 01 02 03 04", "C-4 0G"}) {
    try {
      parsePattern(std::string("---\n") + bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("line 2, track 0"), std::string::npos) << e.what();
    }
  }
}

TEST(Analysis, ReadsAmplitudeAndPitchOfKnownSignals) {
  const double rate = 44100;
  for (double f : {110.0, 440.0, 3000.0}) {
    // One second of sine at amplitude 5000 for each frequency.
    Stereo s = signals::sine(44100, f, rate, 5000.0f);
    EXPECT_NEAR(analysis::magnitudeAt(s.left, f, rate), 5000.0, 5.0) << f;
    // At 1.5 × f a pure sine must show almost nothing, which checks that magnitudeAt is selective
    // as well as accurate.
    EXPECT_LT(analysis::magnitudeAt(s.left, f * 1.5, rate), 5.0) << f;
    EXPECT_NEAR(analysis::zeroCrossingFrequency(s.left, rate), f, f * 1e-3);
    EXPECT_NEAR(analysis::dominantFrequency(s.left, rate, 50, 5000), f, 0.5);
    // The RMS of a sine is its amplitude over √2, about 3535.5 here.
    EXPECT_NEAR(analysis::rms(s.left), 5000.0 / std::sqrt(2.0), 5.0);
  }
  Stereo n = signals::noise(10000, 100.0f);
  EXPECT_LE(analysis::peak(n.left), 100.0);
  // The two noise channels must differ, not be one stream copied.
  EXPECT_NE(n.left, n.right);
  // An impulse of height 1 at index 37 is the first sample above 0.5.
  EXPECT_EQ(analysis::firstAbove(signals::impulse(100, 1.0f, 37).left, 0.5), 37u);
  // 1e-40 and -1e-39 lie below FLT_MIN (about 1.18e-38) and so are subnormal; 0 and 1 are not,
  // which gives a count of 2.
  EXPECT_EQ(analysis::countSubnormal({1e-40f, 1.0f, 0.0f, -1e-39f}), 2u);
}

// Runs a shell command and returns its combined output, reading in 4096-byte chunks until end of
// stream.
std::string run(const std::string& command, int* status) {
  std::string out;
  // Appending 2>&1 sends stderr into the same pipe, so error messages can be searched.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  char buf[4096];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  int s = p ? pclose(p) : -1;
  *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

TEST(Wav, RoundTripKeepsTheMachineScale) {
  const std::string path = testing::TempDir() + "/round_trip.wav";
  // The sine is made for 44100 Hz but written at 48000, so the rate read back must be the one
  // given to writeWav.
  Stereo s = signals::sine(1000, 440.0, 44100, 20000.0f);
  // -32767 on one sample checks that full-scale negative values come back at the same scale and
  // are not normalised.
  s.right[3] = -32767.0f;
  velk::host::writeWav(path, s, 48000);
  int rate = 0;
  Stereo back = velk::host::readWav(path, &rate);
  EXPECT_EQ(rate, 48000);
  ASSERT_EQ(back.size(), s.size());
  for (size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(back.left[i], s.left[i], 0.01) << i;
  EXPECT_NEAR(back.right[3], -32767.0f, 0.01);
  std::remove(path.c_str());
  // Once the file is removed, readWav must throw instead of returning an empty signal.
  EXPECT_THROW(velk::host::readWav(path, &rate), std::runtime_error);
}

TEST(Wav, AFrameCountBeyondTheDataIsNotTrusted) {
  // Sixteen frames of FLAC whose stream header then claims 2^36 - 1: what is
  // read is what the file holds, not an allocation for the claim.
  const std::string path = testing::TempDir() + "/claims.flac";
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  const short samples[16] = {0, 1000,  2000,  3000,  4000,  3000,  2000,  1000,
                             0, -1000, -2000, -3000, -4000, -3000, -2000, -1000};
  // sf_writef_short returns the number of frames written, so 16 means every frame reached the
  // file.
  ASSERT_EQ(sf_writef_short(f, samples, 16), 16);
  sf_close(f);

  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  char head[26];
  ASSERT_TRUE(file.read(head, sizeof head));
  ASSERT_EQ(std::string(head, 4), "fLaC");
  // The stream information block comes first: bytes 18 to 25 of the file end
  // with its 36-bit total number of frames.
  head[21] = static_cast<char>(head[21] | 0x0F);
  // Bytes 22 to 25 set to 0xFF, with the low nibble of byte 21 set above, make all 36 frame-count
  // bits ones.
  for (int i = 22; i < 26; ++i) head[i] = static_cast<char>(0xFF);
  file.seekp(0);
  file.write(head, sizeof head);
  file.close();

  int rate = 0;
  // The FLAC file goes through the same readWav used for WAV files.
  const Stereo s = velk::host::readWav(path, &rate);
  EXPECT_EQ(rate, 8000);
  ASSERT_EQ(s.size(), 16u);
  EXPECT_NEAR(s.left[4], 4000.0f, 1.0f);
  // A mono file comes back with the same sample on both channels.
  EXPECT_EQ(s.right[4], s.left[4]);
  std::remove(path.c_str());
}

TEST(CommandLine, RenderInfoAndValidate) {
  const std::string exe = MACHINE_HOST_EXE, reverb = machinePath("reverb");
  const std::string wav = testing::TempDir() + "/render.wav";
  int status = 0;
  // An impulse of 16384 through the reverb at Amount 255: the first sample is
  // the dry impulse plus four times the comb input, 16384 * 0.025.
  std::string out = run(exe + " render " + reverb + " -o " + wav +
                            " --signal impulse --seconds 0.5 --tail 0 --set Amount=255 --set 1=127 --block 100",
                        &status);
  ASSERT_EQ(status, 0) << out;
  int rate = 0;
  Stereo s = velk::host::readWav(wav, &rate);
  EXPECT_EQ(rate, 44100);
  // Half a second at 44100 Hz with no tail is 22050 frames.
  EXPECT_EQ(s.size(), 22050u);
  EXPECT_NEAR(s.left[0], 16384.0 * 1.1, 0.05);
  EXPECT_NEAR(s.left[74], -16384.0 * 0.1, 0.05);
  // The same file back in as input, with a tail.
  out = run(exe + " render " + reverb + " -o " + wav + ".2 --input " + wav + " --set Amount=0 --tail 0.5", &status);
  ASSERT_EQ(status, 0) << out;
  Stereo again = velk::host::readWav(wav + ".2", &rate);
  // The 22050 input frames plus a 0.5 s tail of 22050 give 44100.
  EXPECT_EQ(again.size(), 44100u);
  EXPECT_NEAR(again.left[0], s.left[0], 0.01);  // Amount 0: the input unchanged

  out = run(exe + " render " + reverb + " -o " + wav + " --set Amount=256", &status);
  // An out-of-range value exits with status 2, and so does an unknown parameter name; a module
  // that cannot load exits with 1.
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("Amount takes 0..255"), std::string::npos) << out;
  out = run(exe + " render " + reverb + " -o " + wav + " --set Nothing=1", &status);
  EXPECT_EQ(status, 2);
  out = run(exe + " render /nonexistent.so -o " + wav, &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("cannot load"), std::string::npos) << out;

  out = run(exe + " info " + reverb, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("reverb"), std::string::npos);
  EXPECT_NE(out.find("Amount"), std::string::npos);
  EXPECT_NE(out.find("Damp"), std::string::npos);

  out = run(exe + " validate " + machinePath("test_effect_zero_count") + " --rates 44100", &status);
  // validate exits with 1 when any check fails, and prints the failing check as a FAIL line.
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("FAIL sample_count 0"), std::string::npos) << out;

  out = run(exe + " bench " + reverb + " --seconds 1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("ns per stereo sample"), std::string::npos) << out;
  std::remove(wav.c_str());
  std::remove((wav + ".2").c_str());
}

TEST(CommandLine, GeneratorPatternRender) {
  const std::string exe = MACHINE_HOST_EXE, wav = testing::TempDir() + "/pattern.wav";
  int status = 0;
  // A4 on track 0 for two lines, then off: the test generator plays 440 Hz.
  std::string out = run(exe + " render " + machinePath("test_generator_clean") + " -o " + wav +
                            " --signal silence --pattern-text 'A-4;---;off;---' --bpm 120 --lpb 4",
                        &status);
  ASSERT_EQ(status, 0) << out;
  int rate = 0;
  Stereo s = velk::host::readWav(wav, &rate);
  // Samples per pattern line are 44100 × 60 / (120 × 4) = 2646000 / 480, which integer division
  // makes 5512.
  const size_t line = 44100 * 60 / (120 * 4);
  ASSERT_GE(s.size(), 4 * line);
  // Only the first two lines, A-4 and its hold, are measured for pitch.
  EXPECT_NEAR(analysis::zeroCrossingFrequency(s.left, rate, 0, 2 * line), 440.0, 1.0);
  // The window starts 1000 samples into the last line, so it lies wholly after the "off" line.
  EXPECT_EQ(analysis::peak(s.left, 3 * line + 1000, 4 * line), 0.0);  // released after line 2
  std::remove(wav.c_str());
}

}  // namespace
