// The subtractive synth as a host plays it: pitch of notes, octaves and
// detune; envelope stages read off a steady level; note-off and StopAll;
// voices summing; the modulation matrix; descriptions.
#include <gtest/gtest.h>
#include "host/testkit.h"

#include "dsp/lfo.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace velk::testkit;

namespace {

constexpr double kRate = 44100.0;
constexpr size_t kLine = 5292;                  // samples per line at the rig's tempo
constexpr double kVoiceScale = 0.03 * 32767.0;  // one voice at level 1

std::string note(int n) {
  static const char* names[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  return std::string(names[n % 12]) + std::to_string(n / 12);
}

double noteHz(int n, int octave = 0, double detune = 0.0) {
  const double a = std::exp2(octave) * 440.0 * std::exp2((n - 69) / 12.0);
  return a + (std::exp2(1.0 / 24.0) * a - a) * detune;
}

// One oscillator, a full sustain, the filter as open as it goes.
void plain(Rig& rig, int waveform) {
  rig.set("OSC1 Waveform", waveform);
  rig.set("VolEnv Sustain", 255);
  rig.set("Filter Cutoff", 255);
}

// A constant level out of the voice: oscillator 1 is a pulse held still (its
// increment driven to 0 by the Velocity source through the matrix), which
// gives −2 + 2w = −1 at DC 127. The low-pass passes it at unity gain, so the
// output is −kVoiceScale × envelope.
void steadyLevel(Rig& rig) {
  rig.set("OSC1 Waveform", 1);
  rig.set("OSC1 DC", 127);
  rig.set("Mod1 Source", 3);  // Velocity (64)
  rig.set("Mod1 Target", 1);  // Osc1Freq
  rig.set("Mod1 Amount", -32767);
}

std::vector<double> envelopeOf(const Stereo& out) {
  std::vector<double> e(out.size());
  const double level = -2.0 + 2.0 * (127 / 255.0 * 0.9921875 + 0.00390625);
  for (size_t i = 0; i < e.size(); ++i) e[i] = out.left[i] / (kVoiceScale * level);
  return e;
}

double stageSamples(int control) { return control * 392.15686 + 32.0; }

struct PitchCase {
  int note, waveform, octave, detune;
};

class SynthPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(SynthPitch, NoteSoundsAtItsTuning) {
  const auto [n, waveform, octave, detune] = GetParam();
  Rig rig("subtractive_synth");
  plain(rig, waveform);
  rig.set("OSC1 Octave", octave);
  rig.set("OSC1 Detune", detune);
  const Stereo out = rig.play(note(n), 44100);
  const double want = noteHz(n, octave, detune / 127.0);
  EXPECT_NEAR(analysis::zeroCrossingFrequency(out.left, kRate, 4000, 44100), want, want * 3e-4);
  EXPECT_NEAR(analysis::dominantFrequency(out.left, kRate, want - 20, want + 20, 4000, 4000 + 16384, 2.0), want, 0.5);
  EXPECT_EQ(out.left, out.right) << "mono, copied to both channels";
}

INSTANTIATE_TEST_SUITE_P(Notes, SynthPitch,
                         ::testing::Values(PitchCase{69, 0, 0, 0}, PitchCase{57, 0, 0, 0}, PitchCase{81, 0, 0, 0},
                                           PitchCase{40, 0, 0, 0}, PitchCase{69, 1, 0, 0}, PitchCase{50, 2, 0, 0},
                                           PitchCase{45, 0, 1, 0}, PitchCase{45, 1, 3, 0}, PitchCase{69, 0, 0, 127},
                                           PitchCase{69, 0, 0, -127}, PitchCase{60, 2, 2, 64}));

TEST(SubtractiveSynth, VolumeEnvelopeStagesLastTheirLengths) {
  const int attack = 10, decay = 20, sustain = 128, release = 15;
  Rig rig("subtractive_synth");
  steadyLevel(rig);
  rig.set("VolEnv Attack", attack);
  rig.set("VolEnv Decay", decay);
  rig.set("VolEnv Sustain", sustain);
  rig.set("VolEnv Release", release);
  const size_t off_line = 4;
  std::string pattern = "C-4";
  for (size_t l = 1; l < off_line; ++l) pattern += ";";
  pattern += ";off";
  const std::vector<double> e = envelopeOf(rig.play(pattern, 6 * kLine));

  const double a = stageSamples(attack), s = sustain / 255.0;
  const double d = (1.0 - s) * stageSamples(decay), r = s * stageSamples(release);
  // Attack: a straight rise to 1.
  EXPECT_NEAR(e[static_cast<size_t>(a / 2)], 0.5, 0.01);
  const size_t peak = std::max_element(e.begin(), e.end()) - e.begin();
  EXPECT_NEAR(static_cast<double>(peak), a, 3.0);
  EXPECT_NEAR(e[peak], 1.0, 1e-3);
  // Decay: a straight fall to the sustain level.
  EXPECT_NEAR(e[static_cast<size_t>(a + d / 2)], (1.0 + s) / 2, 0.01);
  size_t reached = peak;
  while (e[reached] > s + 1e-4) ++reached;
  EXPECT_NEAR(static_cast<double>(reached - peak), d, 3.0);
  // Sustain until the note-off, then a straight release to exact silence.
  const size_t off = off_line * kLine;
  EXPECT_NEAR(e[off - 1], s, 1e-3);
  EXPECT_NEAR(e[off + static_cast<size_t>(r / 2)], s / 2, 0.01);
  size_t silent = off;
  while (e[silent] > 1e-9) ++silent;
  EXPECT_NEAR(static_cast<double>(silent - off), r, 3.0);
  for (size_t i = silent + kLine / 8; i < e.size(); ++i) ASSERT_EQ(e[i], 0.0) << i;
}

TEST(SubtractiveSynth, ZeroSustainEndsTheNoteAfterTheDecay) {
  Rig rig("subtractive_synth");
  steadyLevel(rig);
  rig.set("VolEnv Decay", 5);
  rig.set("VolEnv Sustain", 0);
  const std::vector<double> e = envelopeOf(rig.play("C-4", 6000));
  const double end = stageSamples(0) + stageSamples(5);
  EXPECT_GT(e[static_cast<size_t>(end) - 100], 0.0);
  for (size_t i = static_cast<size_t>(end) + 70; i < e.size(); ++i) ASSERT_EQ(e[i], 0.0) << i;
}

TEST(SubtractiveSynth, NoteOffWithoutNoteIsSilentAndNotesPlayAfterIt) {
  Rig rig("subtractive_synth");
  const Stereo out = rig.play("off | off; C-4", 2 * kLine);
  EXPECT_EQ(analysis::peak(out.left, 0, kLine), 0.0);
  EXPECT_GT(analysis::peak(out.left, kLine), 100.0);
}

TEST(SubtractiveSynth, StopAllSilencesAtOnceAndThenPlaysAsAFreshMachine) {
  Rig played("subtractive_synth");
  played.set("Feedback", 200);
  played.set("Lfo1 Rate", 200);
  played.set("Mod4 Amount", 3000);  // Lfo1 → Osc1DC
  played.set("OSC2 volume", 100);
  played.set("OSC2 Waveform", 3);
  played.play("C-4 | E-4 | G-4 | C-5", 3000, 100);
  played.machine().stopAll();
  const Stereo after = played.play("", 1000, 100);
  EXPECT_EQ(analysis::peak(after.left), 0.0);

  Rig fresh("subtractive_synth");
  fresh.set("Feedback", 200);
  fresh.set("Lfo1 Rate", 200);
  fresh.set("Mod4 Amount", 3000);
  fresh.set("OSC2 volume", 100);
  fresh.set("OSC2 Waveform", 3);
  fresh.play("", 4000, 100);
  // From the next line both play the same phrase; the shared oscillators of
  // the played machine restarted with the stop, those of the fresh one have
  // run for 4000 samples, so they stay unused here.
  const Stereo a = played.play("D-4 | --- | A-3", 3 * kLine);
  const Stereo b = fresh.play("D-4 | --- | A-3", 3 * kLine);
  EXPECT_GT(analysis::peak(a.left), 100.0);
  EXPECT_EQ(a.left, b.left);
}

TEST(SubtractiveSynth, SilentWithAllMixLevelsAtZero) {
  Rig rig("subtractive_synth");
  rig.set("OSC1 volume", 0);
  const Stereo out = rig.play("C-4 | E-5 | G-2", 20000);
  EXPECT_EQ(analysis::peak(out.left), 0.0);
}

TEST(SubtractiveSynth, OnlyTheFirstSixteenTracksPlay) {
  Rig rig("subtractive_synth");
  rig.event(16, 60);
  rig.event(63, 60);
  EXPECT_EQ(analysis::peak(rig.play("", 4000).left), 0.0);
  rig.event(15, 60);
  EXPECT_GT(analysis::peak(rig.play("", 4000).left), 100.0);
}

TEST(SubtractiveSynth, TwoTracksSumIndependently) {
  auto render = [](const std::string& pattern) {
    Rig rig("subtractive_synth");
    rig.set("OSC2 volume", 128);
    rig.set("OSC2 Waveform", 2);
    rig.set("Filter Cutoff", 120);
    rig.set("Filter Resonance", 150);
    return rig.play(pattern, 3 * kLine);
  };
  const Stereo a = render("C-4; ---; off");
  const Stereo b = render("--- | G-5; --- | off");
  const Stereo both = render("C-4 | G-5; --- | off; off");
  ASSERT_GT(analysis::peak(a.left), 100.0);
  ASSERT_GT(analysis::peak(b.left), 100.0);
  for (size_t i = 0; i < both.size(); ++i) ASSERT_NEAR(both.left[i], a.left[i] + b.left[i], 0.02) << i;
}

// A new note on a sounding voice keeps its oscillators' phases: the signs of
// the output follow the same waveform as without the second note.
TEST(SubtractiveSynth, RetriggerKeepsThePhase) {
  auto render = [](const std::string& pattern) {
    Rig rig("subtractive_synth");
    plain(rig, 0);
    rig.set("VolEnv Sustain", 100);
    return rig.play(pattern, 2 * kLine);
  };
  const Stereo once = render("A-4");
  const Stereo twice = render("A-4; A-4");
  for (size_t i = kLine; i < once.size(); ++i)
    if (std::fabs(once.left[i]) > 5.0f) {
      ASSERT_EQ(once.left[i] > 0, twice.left[i] > 0) << i;
    }
  // The retriggered note attacks again from its sustain level.
  EXPECT_GT(analysis::peak(twice.left, kLine + 500, kLine + 2000),
            1.5 * analysis::peak(once.left, kLine + 500, kLine + 2000));
}

// Velocity (always 64) times an amount drives the volume factor 1 + target,
// clamped to 0..2.
TEST(SubtractiveSynth, VolumeTargetScalesTheVoice) {
  auto render = [](int amount) {
    Rig rig("subtractive_synth");
    rig.set("Mod2 Amount", amount);  // Velocity → Volume
    return rig.play("E-4", 8000);
  };
  const Stereo base = render(0);
  const Stereo half_up = render(256);  // 64 × 256/32767 = 0.5
  const Stereo off = render(-600);     // below −1: factor 0
  const Stereo top = render(32767);    // far above 1: factor 2
  ASSERT_GT(analysis::peak(base.left), 100.0);
  for (size_t i = 0; i < base.size(); ++i) {
    ASSERT_NEAR(half_up.left[i], 1.5 * base.left[i] * (256 * 64 * 0.00003051851 / 0.5), 0.05) << i;
    ASSERT_EQ(off.left[i], 0.0f) << i;
    ASSERT_NEAR(top.left[i], 2.0 * base.left[i], 0.05) << i;
  }
}

// A square oscillator 1 on Osc1Freq bends the pitch down for its first half
// cycle and up for the second; the shared one runs from Prepare, a voice's
// own only while the voice plays.
TEST(SubtractiveSynth, OscillatorOnFrequencyAndTheSharedOscillator) {
  const int rate = 89;
  const double lfo_hz = velk::dsp::lfoFrequency(rate);
  const int amount = 33;  // increment ± 0.5 × 33/32767
  const double shift = 0.5 * amount * 0.00003051851 * kRate;
  const double f = noteHz(69);
  auto render = [&](bool global, const std::string& pattern, size_t n, bool kb_track = false) {
    Rig rig("subtractive_synth");
    plain(rig, 0);
    rig.set("Lfo1 kbTrack", kb_track ? 1 : 0);
    rig.set("Lfo1 Waveform", 2);
    rig.set("Lfo1 Rate", rate);
    rig.set("Lfo1 Global", global ? 1 : 0);
    rig.set("Mod4 Target", 1);  // Lfo1 → Osc1Freq
    rig.set("Mod4 Amount", amount);
    return rig.play(pattern, n);
  };
  const size_t half = static_cast<size_t>(kRate / lfo_hz / 2);
  const Stereo own = render(false, "A-5", 2 * half);
  EXPECT_NEAR(analysis::zeroCrossingFrequency(own.left, kRate, 2000, half - 500), f - shift, 0.5);
  EXPECT_NEAR(analysis::zeroCrossingFrequency(own.left, kRate, half + 500, 2 * half - 500), f + shift, 0.5);

  // A note five lines in: the shared oscillator is past its half cycle, the
  // voice's own starts from the beginning.
  ASSERT_GT(5 * kLine, half + 2000);
  const std::string late = ";;;;;A-5";
  const Stereo shared = render(true, late, 5 * kLine + 10000);
  const Stereo mine = render(false, late, 5 * kLine + 10000);
  EXPECT_NEAR(analysis::zeroCrossingFrequency(shared.left, kRate, 5 * kLine + 2000, 5 * kLine + 10000), f + shift, 0.5);
  EXPECT_NEAR(analysis::zeroCrossingFrequency(mine.left, kRate, 5 * kLine + 2000, 5 * kLine + 10000), f - shift, 0.5);

  // A second note five lines after the first: the voice's own oscillator
  // runs on, unless key tracking restarts it.
  const std::string again = "A-5;;;;;A-5";
  const Stereo runs_on = render(false, again, 5 * kLine + 10000);
  const Stereo restarts = render(false, again, 5 * kLine + 10000, true);
  EXPECT_NEAR(analysis::zeroCrossingFrequency(runs_on.left, kRate, 5 * kLine + 2000, 5 * kLine + 10000), f + shift,
              0.5);
  EXPECT_NEAR(analysis::zeroCrossingFrequency(restarts.left, kRate, 5 * kLine + 2000, 5 * kLine + 10000), f - shift,
              0.5);
}

// The first slot's default, ModEnv → Cutoff: with the full negative amount
// the modulation envelope's peak nearly closes the low-pass, and it opens as
// the envelope decays: the pulse's 11th harmonic comes through ever stronger.
TEST(SubtractiveSynth, ModulationEnvelopeSweepsTheCutoff) {
  Rig rig("subtractive_synth");
  rig.set("ModEnv Decay", 40);  // 1 → 0 over about 15700 samples
  rig.set("Mod1 Amount", -32767);
  const Stereo out = rig.play("C-4", 20000);
  const double h11 = 11 * noteHz(48);
  const double early = analysis::magnitudeAt(out.left, h11, kRate, 500, 1500);
  const double middle = analysis::magnitudeAt(out.left, h11, kRate, 8000, 9000);
  const double late = analysis::magnitudeAt(out.left, h11, kRate, 17000, 18000);
  EXPECT_GT(middle, 3.0 * early);
  EXPECT_GT(late, 3.0 * early);
}

TEST(SubtractiveSynth, CutoffZeroClosesTheLowPass) {
  Rig rig("subtractive_synth");
  rig.set("Filter Cutoff", 0);
  EXPECT_EQ(analysis::peak(rig.play("C-4", 4000).left), 0.0);
}

// Full resonance (the second stage at its least damping) and full feedback
// with the volume factor at 2: a loop gain far above 1 that settles into a
// loud howl instead of growing without end.
TEST(SubtractiveSynth, FullResonanceAndFeedbackStayBounded) {
  Rig rig("subtractive_synth");
  rig.set("Filter Resonance", 255);
  rig.set("Filter Cutoff", 40);
  rig.set("Feedback", 255);
  rig.set("OSC2 volume", 255);
  rig.set("OSC3 volume", 255);
  rig.set("Ringmod", 255);
  rig.set("Mod2 Amount", 32767);  // volume factor 2
  std::string chord;
  for (int t = 0; t < 16; ++t) chord += (t ? " | " : "") + note(30 + t);
  const Stereo out = rig.play(chord, 6 * 44100);
  EXPECT_TRUE(analysis::allFinite(out.left));
  const double second = analysis::peak(out.left, 44100, 2 * 44100), last = analysis::peak(out.left, 5 * 44100);
  EXPECT_GT(last, 1000.0);
  EXPECT_LT(last, 2.0 * second);
}

// The slowest decays: a held level that a high-pass or band-pass at top
// resonance filters away (the states fall through the whole float range while
// the note sounds), a cutoff the modulation envelope drives to 0, full
// feedback, and the longest release. No Process call may leave an underflow
// flag set, and once the voice has ended the output is exact zeros.
TEST(SubtractiveSynth, SlowestDecaysRaiseNoUnderflowAndEndInExactZeros) {
  struct Case {
    const char* what;
    bool steady;
    std::vector<std::pair<const char*, int>> rows;
  };
  const Case cases[] = {
      {"high-pass of a held level", true, {{"Filter Type", 1}, {"Filter Cutoff", 40}, {"Filter Resonance", 255}}},
      {"band-pass of a held level", true, {{"Filter Type", 2}, {"Filter Cutoff", 40}, {"Filter Resonance", 255}}},
      {"notch of a held level, full feedback",
       true,
       {{"Filter Type", 3}, {"Filter Cutoff", 3}, {"Filter Resonance", 250}, {"Feedback", 255}}},
      {"cutoff driven to 0 by the modulation envelope",
       false,
       {{"Mod1 Amount", -32767}, {"Filter Resonance", 255}, {"ModEnv Sustain", 255}}},
      {"low cutoff at top resonance", false, {{"Filter Cutoff", 1}, {"Filter Resonance", 255}, {"Feedback", 255}}},
      {"a resonant cutoff the oscillator sweeps",
       false,
       {{"Filter Cutoff", 132},
        {"Filter Resonance", 255},
        {"Mod1 Source", 1},
        {"Mod1 Amount", 32767},
        {"Lfo1 Rate", 200}}},
  };
  const size_t held = 4 * 44100, total = held + 4 * 44100;
  for (const Case& c : cases) {
    Rig rig("subtractive_synth");
    if (c.steady) steadyLevel(rig);
    rig.set("VolEnv Sustain", 255);
    rig.set("VolEnv Release", 255);  // the longest: about 2.3 seconds
    for (const auto& [row, value] : c.rows) rig.set(row, value);
    Stereo out(total);
    velk::host::Driver driver(rig.machine());
    driver.on_line = [&](long line) {
      if (line == 0) rig.event(0, velk::host::parseNote("C-4"));
      if (line == static_cast<long>(held / kLine)) rig.event(0, velk::host::parseNote("off"));
    };
    velk::host::BlockReport report;
    driver.render(out, velk::host::fixedBlocks(256), &report);
    EXPECT_EQ(report.underflow_flags, 0) << c.what << ": " << report.first_problem;
    EXPECT_EQ(report.subnormal_samples, 0) << c.what;
    EXPECT_TRUE(report.valuesOk()) << c.what << ": " << report.first_problem;
    EXPECT_GT(analysis::peak(out.left, 0, held), 1.0) << c.what << ": the note sounds";
    for (size_t k = total - 44100; k < total; ++k) ASSERT_EQ(out.left[k], 0.0f) << c.what << " at " << k;
  }
}

struct DescribeCase {
  int row;
  int value;
  const char* text;
};

TEST(SubtractiveSynth, DescribesNamedRows) {
  const DescribeCase cases[] = {
      {0, 0, "Sine"},          {4, 3, "Whitenoise"},      {8, 4, "Syncnoise"}, {27, 1, "On"},     {32, 0, "Off"},
      {33, 2, "Bandpass"},     {36, 5, "NoteNumber"},     {45, 0, "ModEnv"},   {37, 8, "Cutoff"}, {49, 3, "Osc1FM"},
      {38, 32767, "1.000000"}, {50, -16384, "-0.500015"}, {0, 9, ""},          {33, -1, ""},
  };
  Rig rig("subtractive_synth");
  for (const DescribeCase& c : cases) {
    char text[64];
    std::memset(text, 'x', sizeof text);
    ASSERT_TRUE(rig.machine().machine()->DescribeParameter(text, c.row, c.value)) << c.row;
    EXPECT_STREQ(text, c.text) << "row " << c.row << " value " << c.value;
  }
  for (int row : {1, 2, 3, 12, 15, 17, 26, 34, 35}) {
    char text[8] = "keep";
    EXPECT_FALSE(rig.machine().machine()->DescribeParameter(text, row, 5)) << row;
    EXPECT_STREQ(text, "keep");
  }
}

}  // namespace
