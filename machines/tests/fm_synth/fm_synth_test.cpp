// The FM synth as a host plays it: pitch of notes and finetune, envelope
// stages read off a square carrier (whose magnitude is the envelope itself),
// note-off, StopAll, the volume and note-cut commands, the retrigger fade,
// the routings' spectra against the Bessel series, and voices summing.
#include <gtest/gtest.h>
#include "host/testkit.h"

#include <cmath>
#include <string>
#include <vector>

using namespace velk::testkit;
namespace pi = velk::plugin_interface;

namespace {

constexpr double kRate = 44100.0;
constexpr double kLine = 44100.0 * 60.0 / (125.0 * 4.0);  // samples per line at the rig's tempo
constexpr double kVolume254 = 254 * 0.000976562;          // the volume of an event without 0x0C

// Modulators off, a steady full sustain: a plain carrier.
void plainCarrier(Rig& rig, int waveform = 0) {
  for (const char* depth : {"MOD1 Depth", "MOD2 Depth", "MOD3 Depth"}) rig.set(depth, 0);
  for (const char* amount : {"MOD1 ENV", "MOD2 ENV", "MOD3 ENV"}) rig.set(amount, 0);
  rig.set("OSC Wave", waveform);
  rig.set("VCA Attack", 16);
  rig.set("VCA Decay", 16);
  rig.set("VCA S Level", 255);
  rig.set("VCA S Length", 65536);
  rig.set("VCA Release", 100);
}

// The amplitude envelope read back from a square carrier: |sample| ÷ (32768 × volume).
std::vector<double> envelopeOf(const std::vector<float>& x, double volume = kVolume254) {
  std::vector<double> e(x.size());
  for (size_t i = 0; i < x.size(); ++i) e[i] = std::fabs(x[i]) / (32768.0 * volume);
  return e;
}

std::string note(int n) {
  static const char* names[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  return std::string(names[n % 12]) + std::to_string(n / 12);
}

struct PitchCase {
  int note;
  int finetune;
};

class FmPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(FmPitch, NoteSoundsAtItsTuning) {
  const auto [n, finetune] = GetParam();
  Rig rig("fm_synth");
  plainCarrier(rig);
  rig.set("Finetune", finetune);
  const Stereo out = rig.play(note(n), 44100);
  const double want = 440.0 * std::exp2((n - 70 + finetune / 128.0) / 12.0);
  EXPECT_NEAR(analysis::zeroCrossingFrequency(out.left, kRate, 2000, 44100), want, want * 2e-4);
  // The DFT bin at the tuning holds the whole sine (a bin is 2.7 Hz wide here).
  EXPECT_NEAR(analysis::magnitudeAt(out.left, want, kRate, 2000, 2000 + 16384), 32768.0 * kVolume254,
              32768.0 * kVolume254 * 0.01);
  EXPECT_NEAR(analysis::dominantFrequency(out.left, kRate, want - 20.0, want + 20.0, 2000, 2000 + 16384, 2.0), want,
              0.5);
  EXPECT_EQ(out.left, out.right);
}

INSTANTIATE_TEST_SUITE_P(Notes, FmPitch,
                         ::testing::Values(PitchCase{70, 0}, PitchCase{58, 0}, PitchCase{82, 0}, PitchCase{45, 0},
                                           PitchCase{100, 0}, PitchCase{70, 128}, PitchCase{70, -128},
                                           PitchCase{70, 64}, PitchCase{33, -40}));

TEST(FmSynth, FinetuneIsReadAtTheNoteStart) {
  Rig rig("fm_synth");
  plainCarrier(rig);
  Stereo out = rig.play("A#5", 8000);
  rig.set("Finetune", 128);  // the sounding note keeps its pitch
  out.append(rig.play("", 8000));
  EXPECT_NEAR(analysis::zeroCrossingFrequency(out.left, kRate, 9000, 16000), 440.0, 0.2);
}

// Attack, decay, sustain and release lengths in samples, read off the output.
TEST(FmSynth, EnvelopeStagesLastTheirLengths) {
  const int attack = 300, decay = 500, hold = 700, release = 900, level = 128;
  Rig rig("fm_synth");
  plainCarrier(rig, 1);
  rig.set("VCA Attack", attack);
  rig.set("VCA Decay", decay);
  rig.set("VCA S Length", hold);
  rig.set("VCA S Level", level);
  rig.set("VCA Release", release);
  const std::vector<double> e = envelopeOf(rig.play("C-3", 4000).left);
  const double sustain = level / 255.0;

  // Attack: a straight rise of 1/attack per sample, peaking after `attack` samples.
  for (int i : {0, attack / 4, attack / 2, attack - 2}) EXPECT_NEAR(e[i], (i + 1.0) / attack, 1e-3) << i;
  const size_t peak = std::max_element(e.begin(), e.end()) - e.begin();
  EXPECT_NEAR(static_cast<double>(peak), attack - 1, 1.0);
  EXPECT_NEAR(e[peak], 1.0, 1.0 / attack);
  // Decay: a straight fall to the sustain level over `decay` samples.
  const int mid = attack + decay / 2;
  EXPECT_NEAR(e[mid], 1.0 - (1.0 - sustain) * (decay / 2.0) / decay, 5e-3);
  size_t reached = peak;
  while (e[reached] > sustain + 1e-6) ++reached;
  EXPECT_NEAR(static_cast<double>(reached - peak), decay, 2.0);
  // Sustain: level held for `hold` samples.
  size_t left_sustain = reached;
  while (std::fabs(e[left_sustain] - sustain) < 1e-6) ++left_sustain;
  EXPECT_NEAR(static_cast<double>(left_sustain - reached), hold, 2.0);
  // Release: a straight fall to silence over `release` samples, then exact zeros.
  size_t silent = left_sustain;
  while (e[silent] > 0.0) ++silent;
  EXPECT_NEAR(static_cast<double>(silent - left_sustain), release, 2.0);
  EXPECT_NEAR(e[left_sustain + release / 2], sustain / 2, 5e-3);
  for (size_t i = silent; i < e.size(); ++i) ASSERT_EQ(e[i], 0.0) << i;
}

TEST(FmSynth, SustainLevelsAtAndAboveFullHoldTheirTime) {
  for (int level : {255, 256}) {
    Rig rig("fm_synth");
    plainCarrier(rig, 1);
    rig.set("VCA S Level", level);
    rig.set("VCA S Length", 1000);
    rig.set("VCA Release", 500);
    const std::vector<double> e = envelopeOf(rig.play("C-3", 4000).left);
    EXPECT_NEAR(e[600], level / 255.0, 1e-4) << level;
    EXPECT_EQ(e[2500], 0.0) << "the sustain ends and releases at level " << level;
  }
}

TEST(FmSynth, NoteOffReleasesFromTheLineStart) {
  Rig rig("fm_synth");
  plainCarrier(rig, 1);
  rig.set("VCA S Level", 200);
  rig.set("VCA Release", 1000);
  const std::vector<double> e = envelopeOf(rig.play("A#5;off", 8000).left);
  const size_t off = static_cast<size_t>(kLine);
  EXPECT_NEAR(e[off - 1], 200 / 255.0, 1e-4);
  EXPECT_NEAR(e[off + 499], 200 / 255.0 / 2, 2e-3);
  EXPECT_GT(e[off + 995], 0.0);
  for (size_t i = off + 1002; i < e.size(); ++i) ASSERT_EQ(e[i], 0.0) << i;
}

TEST(FmSynth, NoteOffWithoutANoteIsSilentAndLaterNotesPlay) {
  Rig rig("fm_synth");
  const Stereo out = rig.play("off | off; A#5 | C-4", 2 * 5292 + 2000);
  EXPECT_EQ(analysis::peak(out.left, 0, 5292), 0.0);
  EXPECT_GT(analysis::peak(out.left, 5292 + 100), 1000.0);
}

TEST(FmSynth, StopAllSilencesAndTheNextNotesSoundAsFromAFreshMachine) {
  Rig played("fm_synth");
  played.play("C-4 | E-4 | G-4 | A#5", 3000, 100);
  played.machine().stopAll();
  const Stereo after_stop = played.play("", 1000);
  EXPECT_EQ(analysis::peak(after_stop.left), 0.0);
  EXPECT_EQ(analysis::peak(after_stop.right), 0.0);

  Rig fresh("fm_synth");
  fresh.play("", 4000);  // the same line clock
  const Stereo a = played.play("C-5 | ---  | D-3", 6000);
  const Stereo b = fresh.play("C-5 | ---  | D-3", 6000);
  EXPECT_EQ(a.left, b.left);
}

// Command 0x0C sets the volume byte to argument − 2, also without a note.
TEST(FmSynth, VolumeCommand) {
  Rig rig("fm_synth");
  plainCarrier(rig, 1);
  const Stereo out = rig.play("A#5 .. 0C 42; --- .. 0C 82; --- .. 0C 01; off", 4 * 5292);
  const size_t l = static_cast<size_t>(kLine);
  EXPECT_NEAR(std::fabs(out.left[l - 1]), 32768.0 * 64 * 0.000976562, 0.1);
  EXPECT_NEAR(std::fabs(out.left[2 * l - 1]), 32768.0 * 128 * 0.000976562, 0.1);
  EXPECT_EQ(out.left[3 * l - 1], 0.0f) << "argument 1 gives volume byte 0";
  // The note-off without 0x0C sets the volume byte 254 as it releases.
  EXPECT_NEAR(std::fabs(out.left[3 * l + 5]), 32768.0 * kVolume254 * (1.0 - 6 / 100.0), 30.0);
}

struct CutCase {
  int argument;
  int block;
};

class FmNoteCut : public ::testing::TestWithParam<CutCase> {};

// A cut of argument × 32 samples counts from the start of the line it was set
// in and releases the voice at the end of the first block that passes it.
TEST_P(FmNoteCut, ReleasesAtTheEndOfTheBlockPassingTheCut) {
  const auto [argument, block] = GetParam();
  Rig rig("fm_synth");
  plainCarrier(rig, 1);
  rig.set("VCA Release", 1);
  char cell[16];
  std::snprintf(cell, sizeof cell, "--- .. 0E %02X", argument);
  const Stereo out = rig.play(std::string("A#5;") + cell, 3 * 5292, block);
  const size_t line = 5292;
  const size_t cut = static_cast<size_t>(argument) * 32;
  const size_t end = (cut / block + 1) * block;  // first block end past the cut
  EXPECT_GT(std::fabs(out.left[line + end - 1]), 1000.0);
  for (size_t i = line + end; i < out.size(); ++i) ASSERT_EQ(out.left[i], 0.0f) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Cuts, FmNoteCut,
                         ::testing::Values(CutCase{0x20, 64}, CutCase{0x20, 256}, CutCase{0x21, 64}, CutCase{0x01, 7},
                                           CutCase{0x80, 100}));

TEST(FmSynth, NoteCutArgumentZeroSetsNoCutAndANewEventClearsTheCut) {
  Rig rig("fm_synth");
  plainCarrier(rig, 1);
  rig.set("VCA Release", 1);
  // Line 0: no cut. Line 1: a cut of 512 samples on a sounding voice. Line 3:
  // a cut set while the voice is idle, cleared by line 4's note.
  const Stereo out = rig.play("A#5 .. 0E 00; --- .. 0E 10; ---; --- .. 0E 10; A#5", 5 * 5292, 64);
  EXPECT_GT(std::fabs(out.left[5291]), 1000.0) << "argument 0 sets no cut";
  EXPECT_EQ(analysis::peak(out.left, 5292 + 576, 4 * 5292), 0.0);
  EXPECT_GT(std::fabs(out.left[4 * 5292 + 5000]), 1000.0) << "the note's event cleared the cut";
}

// A note on a sounding voice fades the old sound out in about 32 samples,
// then attacks from zero; the phase runs on.
TEST(FmSynth, RetriggerFadesOutThenAttacks) {
  Rig rig("fm_synth");
  plainCarrier(rig, 1);
  rig.set("VCA Attack", 200);
  const std::vector<double> e = envelopeOf(rig.play("A#5; A#5", 5292 + 400).left);
  const size_t l = 5292;
  EXPECT_NEAR(e[l - 1], 1.0, 1e-6);
  for (int k = 0; k < 32; ++k) EXPECT_NEAR(e[l + k], 1.0 - (k + 1) / 32.0, 1e-4) << k;
  size_t zero = l;
  while (e[zero] > 0.0) ++zero;
  EXPECT_LE(zero - l, 33u);
  EXPECT_NEAR(e[zero + 100], 100 / 200.0, 1e-2);
}

TEST(FmSynth, PhaseRunsOnAcrossNotes) {
  Rig rig("fm_synth");
  plainCarrier(rig);
  // Sine at 440 Hz from phase 0; the retrigger at line 1 does not reset it.
  const Stereo out = rig.play("A#5; A#5", 5292 + 1000);
  const double inc = 440.0 / kRate, amplitude = 32768.0 * kVolume254;
  for (size_t i = 5292 + 200; i < out.size(); ++i)
    ASSERT_NEAR(out.left[i], amplitude * std::sin(2 * M_PI * inc * static_cast<double>(i)), 50.0) << i;
}

// Harmonic h of a carrier sin(θ + β sin θ) has amplitude |J(h−1, β) + (−1)^h J(h+1, β)|.
double besselHarmonic(int h, double beta) {
  return std::fabs(std::cyl_bessel_j(h - 1, beta) + ((h % 2) ? -1.0 : 1.0) * std::cyl_bessel_j(h + 1, beta));
}

std::vector<double> harmonics(const std::vector<float>& x, double f0, int count, double scale) {
  std::vector<double> h;
  for (int k = 1; k <= count; ++k) h.push_back(analysis::magnitudeAt(x, f0 * k, kRate, 4000, 4000 + 16384) / scale);
  return h;
}

Stereo fmNote(int routing, int d1, int d2, int d3) {
  Rig rig("fm_synth");
  plainCarrier(rig);
  rig.set("MOD1 Depth", d1);
  rig.set("MOD2 Depth", d2);
  rig.set("MOD3 Depth", d3);
  rig.set("FM Rout Mode", routing);
  return rig.play("A#2", 24000);  // 55 Hz: harmonics far below Nyquist
}

TEST(FmSynth, EveryRoutingWithOneModulatorFollowsTheBesselSeries) {
  const double f0 = 55.0, scale = 32768.0 * kVolume254;
  const double beta = 2 * M_PI * 200 * 0.002;
  for (int routing = 0; routing < 4; ++routing) {
    const std::vector<double> h = harmonics(fmNote(routing, 200, 0, 0).left, f0, 8, scale);
    for (int k = 1; k <= 8; ++k)
      EXPECT_NEAR(h[k - 1], besselHarmonic(k, beta), 4e-3) << "routing " << routing << " harmonic " << k;
  }
}

TEST(FmSynth, ParallelRoutingAddsTheDepths) {
  const std::vector<double> h = harmonics(fmNote(2, 100, 150, 50).left, 55.0, 10, 32768.0 * kVolume254);
  const double beta = 2 * M_PI * 300 * 0.002;
  for (int k = 1; k <= 10; ++k) EXPECT_NEAR(h[k - 1], besselHarmonic(k, beta), 4e-3) << k;
}

TEST(FmSynth, RoutingsGiveDifferentSpectra) {
  std::vector<std::vector<double>> spectra;
  for (int routing = 0; routing < 4; ++routing)
    spectra.push_back(harmonics(fmNote(routing, 150, 150, 150).left, 55.0, 12, 32768.0 * kVolume254));
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      double distance = 0.0;
      for (size_t k = 0; k < spectra[a].size(); ++k) distance += std::fabs(spectra[a][k] - spectra[b][k]);
      EXPECT_GT(distance, 0.1) << "routings " << a << " and " << b;
    }
}

// Each routing against a model of it in double precision (modulator waveforms
// sine and the two saws, whose phases may leave [0, 1)), with the phase run
// in single precision as the machine runs it.
TEST(FmSynth, RoutingsMatchTheirSignalFlow) {
  const double d1 = 0.3, d2 = 0.2, d3 = 0.1;
  for (int mw : {0, 2, 3}) {
    auto M = [mw](double x) { return mw == 0 ? std::sin(2 * M_PI * x) : mw == 2 ? x - 0.5 : 0.5 - x; };
    auto model = [&](int routing, double p) {
      switch (routing) {
        case 0:
          return p + M(p + M(p + M(p) * d3) * d2) * d1;
        case 1:
          return p + M(p + M(p) * d3 + M(p) * d2) * d1;
        case 2:
          return p + M(p) * d3 + M(p) * d2 + M(p) * d1;
        default:
          return p + M(p + M(p) * d3) * d2 + M(p) * d1;
      }
    };
    for (int routing = 0; routing < 4; ++routing) {
      Rig rig("fm_synth");
      plainCarrier(rig);
      rig.set("MOD1 Depth", 150);
      rig.set("MOD2 Depth", 100);
      rig.set("MOD3 Depth", 50);
      rig.set("MOD Wave", mw);
      rig.set("FM Rout Mode", routing);
      const Stereo out = rig.play("A#4", 6000);
      const float inc = static_cast<float>(std::exp2(-1.0) * 440.0 / kRate);
      float phase = 0.0f;
      for (size_t i = 0; i < out.size(); ++i) {
        if (i >= 4000) {
          ASSERT_NEAR(out.left[i], 32768.0 * kVolume254 * std::sin(2 * M_PI * model(routing, phase)), 1.0)
              << "routing " << routing << ", modulator waveform " << mw << ", sample " << i;
        }
        phase += inc;
        while (phase >= 1.0f) phase -= 1.0f;
      }
    }
  }
}

// Carrier waveforms against their Fourier series: sine; square 4/(πh) on odd
// h; saws 1/(πh), rising and falling.
TEST(FmSynth, CarrierWaveforms) {
  const double scale = 32768.0 * kVolume254;
  const double expected[4][3] = {{1.0, 0.0, 0.0},
                                 {4 / M_PI, 0.0, 4 / (3 * M_PI)},
                                 {1 / M_PI, 1 / (2 * M_PI), 1 / (3 * M_PI)},
                                 {1 / M_PI, 1 / (2 * M_PI), 1 / (3 * M_PI)}};
  for (int w = 0; w < 4; ++w) {
    Rig rig("fm_synth");
    plainCarrier(rig, w);
    const Stereo out = rig.play("A#2", 24000);
    const std::vector<double> h = harmonics(out.left, 55.0, 3, scale);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(h[k], expected[w][k], 0.01) << "waveform " << w << " harmonic " << k + 1;
    if (w >= 2) {
      int rising = 0;
      for (size_t i = 4001; i < 8000; ++i) rising += out.left[i] > out.left[i - 1] ? 1 : -1;
      EXPECT_EQ(rising > 0, w == 2) << "waveform " << w;
    }
  }
}

TEST(FmSynth, TwoTracksSumIndependently) {
  auto render = [](const std::string& pattern) {
    Rig rig("fm_synth");
    rig.set("FM Rout Mode", 1);
    return rig.play(pattern, 12000);
  };
  const Stereo a = render("C-4 .. 0C 60");
  const Stereo b = render("--- | G-5");
  const Stereo both = render("C-4 .. 0C 60 | G-5");
  ASSERT_GT(analysis::peak(a.left), 1000.0);
  ASSERT_GT(analysis::peak(b.left), 1000.0);
  for (size_t i = 0; i < both.size(); ++i) ASSERT_NEAR(both.left[i], a.left[i] + b.left[i], 0.05) << i;
}

TEST(FmSynth, TracksAtOrBeyondTheTrackCountAreNotRendered) {
  Rig rig("fm_synth");
  rig.event(5, 70);
  std::vector<float> l(512), r(512);
  rig.machine().process(l.data(), r.data(), 512, 5);
  EXPECT_EQ(analysis::peak(l), 0.0);
  rig.machine().process(l.data(), r.data(), 512, 6);
  EXPECT_GT(analysis::peak(l), 100.0);
}

// The machine's own slot after those of the contract clears two buffers.
TEST(FmSynth, SlotAfterTheContractClearsBuffers) {
  Rig rig("fm_synth");
  pi::CMachineInterface* m = rig.object();
  using Clear = void (*)(pi::CMachineInterface*, float*, float*, int32_t);
  Clear clear = reinterpret_cast<Clear>((*reinterpret_cast<void***>(m))[18]);
  std::vector<float> l(100, 5.0f), r(100, -3.0f);
  clear(m, l.data(), r.data(), 60);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(l[i], i < 60 ? 0.0f : 5.0f);
    EXPECT_EQ(r[i], i < 60 ? 0.0f : -3.0f);
  }
}

TEST(FmSynth, ProcessReplacesWhatTheBuffersHeld) {
  Rig rig("fm_synth");
  const Stereo out = rig.run(signals::dc(2048, 12345.0f));
  EXPECT_EQ(analysis::peak(out.left), 0.0);
}

}  // namespace
