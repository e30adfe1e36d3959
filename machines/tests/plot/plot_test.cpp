// machine-host plot, read back through --csv: machines with known answers
// (the equaliser's band centre and shelf, the two-pole filter's pass and stop
// bands, unity and fixed gains as flat lines, a generator's strongest line at
// its note, a note's envelope), the pictures written, and bad arguments.
#include "host/fft.h"
#include "host/plot_measure.h"
#include "host/testkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

using velk::testkit::machinePath;

namespace {

const double kPi = 3.14159265358979323846;

std::string run(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  char buf[4096];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  const int s = p ? pclose(p) : -1;
  *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

// CSV columns by header name.
struct Table {
  std::map<std::string, std::vector<double>> column;
  std::vector<std::string> names;
  size_t rows() const { return names.empty() ? 0 : column.at(names[0]).size(); }
  const std::vector<double>& operator[](const std::string& name) const { return column.at(name); }

  // `name` at x by straight-line interpolation between the rows around it
  // (on a log scale for frequencies).
  double at(const std::string& name, double x) const {
    const std::vector<double>& xs = column.at(names[0]);
    const std::vector<double>& ys = column.at(name);
    const bool log = names[0] == "frequency_hz";
    for (size_t i = 1; i < xs.size(); ++i)
      if (xs[i] >= x) {
        const double a = log ? std::log(xs[i - 1]) : xs[i - 1], b = log ? std::log(xs[i]) : xs[i];
        const double t = ((log ? std::log(x) : x) - a) / (b - a);
        return ys[i - 1] + (ys[i] - ys[i - 1]) * t;
      }
    ADD_FAILURE() << x << " beyond the table";
    return NAN;
  }
};

Table readCsv(const std::string& path) {
  Table t;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return t;
  std::stringstream header(line);
  for (std::string name; std::getline(header, name, ',');) t.names.push_back(name);
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::string cell;
    for (const std::string& name : t.names) {
      std::getline(row, cell, ',');
      t.column[name].push_back(std::stod(cell));
    }
  }
  return t;
}

const std::string kExe = MACHINE_HOST_EXE;

// A folder of this run's own, so that test runs side by side never share files.
// The tests remove their files; the folder goes when the program ends.
std::string scratch(const std::string& name) {
  static const struct Folder {
    std::string path;
    Folder() {
      std::string pattern = testing::TempDir() + "/plot_test_XXXXXX";
      path = mkdtemp(pattern.data()) ? pattern : testing::TempDir();
    }
    ~Folder() { rmdir(path.c_str()); }
  } folder;
  return folder.path + "/" + name;
}

// Runs machine-host plot on `machine` with `options`, writing a PNG and the
// CSV, and returns the table (empty on failure, with the output reported).
Table plot(const std::string& machine, const std::string& options) {
  const std::string base = scratch("plot_" + machine);
  int status = 0;
  const std::string out =
      run(kExe + " plot " + machinePath(machine) + " " + base + ".png --csv " + base + ".csv " + options, &status);
  EXPECT_EQ(status, 0) << out;
  Table t = readCsv(base + ".csv");
  EXPECT_GT(t.rows(), 0u) << out;
  std::remove((base + ".csv").c_str());
  std::remove((base + ".png").c_str());
  return t;
}

// Positions of the framework's exponential scale (0..65535) for a real value.
int exponentialPosition(double lo, double hi, double value) {
  return static_cast<int>(std::lround(65535.0 * std::log(value / lo) / std::log(hi / lo)));
}
double exponentialValue(double lo, double hi, int position) { return lo * std::pow(hi / lo, position / 65535.0); }

TEST(PlotResponse, UnityAndFixedGainsAreFlat) {
  // The equaliser with every gain at 1 passes the signal unchanged: 0 dB and
  // no phase shift everywhere, both channels.
  Table eq = plot("parametric_eq", "--phase");
  ASSERT_EQ(eq.names,
            (std::vector<std::string>{"frequency_hz", "left_db", "right_db", "left_degrees", "right_degrees"}));
  EXPECT_NEAR(eq["frequency_hz"].front(), 20.0, 1e-9);
  EXPECT_NEAR(eq["frequency_hz"].back(), 22050.0, 1e-6);
  for (size_t i = 0; i < eq.rows(); ++i) {
    ASSERT_NEAR(eq["left_db"][i], 0.0, 1e-3) << eq["frequency_hz"][i];
    ASSERT_NEAR(eq["right_db"][i], 0.0, 1e-3) << eq["frequency_hz"][i];
    ASSERT_NEAR(eq["left_degrees"][i], 0.0, 0.01) << eq["frequency_hz"][i];
  }
  // A plain gain of 64/128 through --set: -6.02 dB flat, at another rate too;
  // fed into the left channel only, nothing comes out on the right.
  Table half = plot("test_effect_clean", "--set Gain=64 --rate 48000 --feed left");
  EXPECT_NEAR(half["frequency_hz"].back(), 24000.0, 1e-6);
  for (size_t i = 0; i < half.rows(); ++i) {
    ASSERT_NEAR(half["left_db"][i], -6.0206, 0.01) << i;
    ASSERT_LT(half["right_db"][i], -200) << i;
  }
}

// A peaking band of the equaliser: b0 = (1 + t·g) / e, b1 = a1 = -2 cos w / e,
// b2 = (1 - t·g) / e, a2 = (1 - t) / e with t = tan(bandwidth / 2), e = 1 + t.
double peakingDb(double centre, double gain, double bandwidth, double frequency, double rate) {
  const double t = std::tan(bandwidth / 2), e = static_cast<float>(1 + t), c = std::cos(2 * kPi * centre / rate);
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * frequency / rate), z2 = z1 * z1;
  const std::complex<double> h =
      ((1 + t * gain) / e - 2 * c / e * z1 + (1 - t * gain) / e * z2) / (1.0 - 2 * c / e * z1 + (1 - t) / e * z2);
  return 20 * std::log10(std::abs(h));
}

TEST(PlotResponse, EqualiserBandCentreAndShelf) {
  // Band 2 peaking at +18.06 dB (gain 8): the full gain at its centre, and
  // the band's shape around it.
  const int p2 = exponentialPosition(20, 20000, 1000);
  const double centre = exponentialValue(20, 20000, p2);
  Table peak = plot("parametric_eq", "--set 'Gain 2=65535' --set 'Freq 2=" + std::to_string(p2) + "'");
  const double full = 20 * std::log10(8.0);
  EXPECT_NEAR(peak.at("left_db", centre), full, 0.02);
  EXPECT_NEAR(peak.at("right_db", centre), full, 0.02);
  for (double f : {20.0, 100.0, 500.0, 2000.0, 8000.0, 20000.0})
    EXPECT_NEAR(peak.at("left_db", f), peakingDb(centre, 8, kPi / 6, f, 44100), 0.05) << f;

  // Band 1 as a low shelf of gain 8 at 1 kHz: the full boost well below the
  // corner, half of it (in dB) at the corner, nothing far above.
  const int p1 = exponentialPosition(20, 20000, 1000);
  const double corner = exponentialValue(20, 20000, p1);
  Table shelf = plot("parametric_eq", "--set 'Gain 1=65535' --set 'Freq 1=" + std::to_string(p1) + "'");
  EXPECT_NEAR(shelf.at("left_db", 20), full, 0.2);
  EXPECT_NEAR(shelf.at("left_db", corner), full / 2, 0.1);
  EXPECT_NEAR(shelf.at("left_db", 20000), 0.0, 0.1);
}

// The two-pole filter without resonance is two one-pole sections of
// coefficient f = sin(pi * cutoff / rate): low-pass H = (f / (1 - (1 - f) z^-1))^2,
// high-pass 1 - H.
std::complex<double> twoPoleLowPass(double cutoff, double frequency, double rate) {
  const double f = std::sin(kPi * cutoff / rate);
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * frequency / rate);
  const std::complex<double> one = f / (1.0 - (1.0 - f) * z1);
  return one * one;
}

TEST(PlotResponse, TwoPoleFilterPassAndStopBands) {
  const int position = exponentialPosition(15, 22050, 1000);  // real values are pi times these
  const double cutoff = exponentialValue(15, 22050, position);
  const std::string set = "--set 'cutoff frequency=" + std::to_string(position) + "'";
  Table low = plot("two_pole_filter", set);
  Table high = plot("two_pole_filter", set + " --set response=1");
  EXPECT_NEAR(low.at("left_db", 20), 0.0, 0.05);  // pass band
  EXPECT_LT(low.at("left_db", 16000), -50.0);     // stop band
  EXPECT_LT(high.at("left_db", 20), -20.0);
  EXPECT_NEAR(high.at("left_db", 20000), 0.0, 0.1);
  for (double f : {50.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
    const std::complex<double> h = twoPoleLowPass(cutoff, f, 44100);
    EXPECT_NEAR(low.at("left_db", f), 20 * std::log10(std::abs(h)), 0.05) << f;
    EXPECT_NEAR(high.at("right_db", f), 20 * std::log10(std::abs(1.0 - h)), 0.05) << f;
  }
}

size_t strongestRow(const Table& t, const std::string& column) {
  size_t best = 0;
  for (size_t i = 1; i < t.rows(); ++i)
    if (t[column][i] > t[column][best]) best = i;
  return best;
}

TEST(PlotGenerator, StrongestLineAtTheNote) {
  // The test generator: a sine of amplitude 1000 at 440 Hz for A-4.
  Table a4 = plot("test_generator_clean", "");
  size_t i = strongestRow(a4, "left_db");
  EXPECT_NEAR(a4["frequency_hz"][i], 440.0, 2.0);
  EXPECT_NEAR(a4["left_db"][i], 20 * std::log10(1000.0 / 32767), 0.1);  // its level, read back
  Table e5 = plot("test_generator_clean", "--note E-5 --rate 48000");
  i = strongestRow(e5, "right_db");
  EXPECT_NEAR(e5["frequency_hz"][i], 440.0 * std::pow(2.0, 7 / 12.0), 3.0);
  // The FM synth tunes note 70 to 440 Hz; with its modulators silenced the
  // carrier is a plain sine there.
  Table fm = plot("fm_synth",
                  "--note 70 --set 'MOD1 Depth=0' --set 'MOD3 Depth=0' --set 'MOD1 ENV=0'"
                  " --set 'MOD2 ENV=0' --set 'MOD3 ENV=0'");
  i = strongestRow(fm, "left_db");
  EXPECT_NEAR(fm["frequency_hz"][i], 440.0, 2.0);
}

TEST(PlotEffect, RingModulatorSidebands) {
  // A 1 kHz sine of -6 dB times a 300 Hz carrier (reached at once with the
  // largest glide): two lines of half its amplitude at 700 Hz and 1.3 kHz,
  // nothing left at 1 kHz.
  const int position = 50877;
  const double carrier = 0.0001 * std::pow(22050 / 0.0001, position / 65535.0);
  Table t = plot("ring_mod_effect", "--kind spectrum --set 'am frequency=" + std::to_string(position) +
                                        "' --set 'am frequency glide=65535'");
  const double half = 20 * std::log10(8192.0 / 32767);
  for (double f : {1000 - carrier, 1000 + carrier}) {
    size_t best = 0;
    for (size_t i = 0; i < t.rows(); ++i)
      if (std::fabs(t["frequency_hz"][i] - f) < f * 0.01 && t["left_db"][i] > t["left_db"][best]) best = i;
    EXPECT_NEAR(t["frequency_hz"][best], f, f * 0.005) << f;
    EXPECT_NEAR(t["left_db"][best], half, 0.1) << f;
    EXPECT_NEAR(t["right_db"][best], half, 0.1) << f;
  }
  EXPECT_LT(t.at("left_db", 1000), half - 60);
}

TEST(PlotGenerator, WaveformAndEnvelope) {
  // Four cycles of the 440 Hz sine from a rising zero crossing.
  Table wave = plot("test_generator_clean", "--kind waveform");
  EXPECT_NEAR(wave["time_ms"].back(), 4000.0 / 440, 0.1);
  const double amplitude = 1000.0 / 32767;
  EXPECT_NEAR(wave["left_amplitude"][0], 0.0, amplitude * 0.1);
  EXPECT_GT(wave["left_amplitude"][3], 0.0);
  EXPECT_NEAR(wave.at("left_amplitude", 1000.0 / 440 / 4), amplitude, amplitude * 0.02);

  // Held for 0.5 s (the note-off comes at the next sequencer line, 5292
  // samples each at 125 beats of 4 lines), then released within 1000 samples.
  Table env = plot("test_generator_clean", "--kind envelope --seconds 0.5");
  const double off = 5292.0 * 5 / 44100;
  EXPECT_NEAR(env.at("left_peak", 0.25), amplitude, amplitude * 0.01);
  EXPECT_NEAR(env.at("left_peak", off - 0.015), amplitude, amplitude * 0.01);
  EXPECT_NEAR(env.at("left_peak", off + 0.035), 0.0, 1e-9);
  EXPECT_GE(env["time_s"].back(), off + 0.25);
}

TEST(PlotCommand, WritesPictures) {
  const std::string base = scratch("picture");
  int status = 0;
  std::string out = run(kExe + " plot " + machinePath("parametric_eq") + " " + base + ".PNG --set 'Gain 3=0'", &status);
  ASSERT_EQ(status, 0) << out;
  std::ifstream png(base + ".PNG", std::ios::binary);
  unsigned char head[24] = {};
  png.read(reinterpret_cast<char*>(head), sizeof head);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
  const unsigned width = head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19];
  EXPECT_EQ(width, 960u);

  // No display and an empty platform name, as in a plain terminal session.
  out = run("QT_QPA_PLATFORM= XDG_RUNTIME_DIR= " + kExe + " plot " + machinePath("fm_synth") + " " + base +
                ".svg --kind envelope",
            &status);
  ASSERT_EQ(status, 0) << out;
  std::ifstream svg(base + ".svg");
  std::stringstream text;
  text << svg.rdbuf();
  // The title names the machine and the settings line the rows changed.
  EXPECT_NE(text.str().find("<svg"), std::string::npos);
  EXPECT_NE(text.str().find("fm_synth (Belvane Remix): envelope of note 57 (A-4)"), std::string::npos);
  std::remove((base + ".PNG").c_str());
  std::remove((base + ".svg").c_str());
}

TEST(PlotCommand, BadArgumentsAreClearErrors) {
  const std::string eq = machinePath("parametric_eq"), gen = machinePath("test_generator_clean");
  const std::string png = " " + scratch("never.png");
  struct {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"plot " + eq + png + " --set Nothing=1", 2, "no parameter \"Nothing\""},
      {"plot " + eq + png + " --set 'Gain 1=70000'", 2, "Gain 1 takes 0..65535"},
      {"plot " + eq + png + " --set 'Gain 1=loud'", 2, "is not a whole number"},
      {"plot " + eq + png + " --kind spectra", 2, "--kind takes response, spectrum, waveform or envelope"},
      {"plot " + eq + png + " --rate 100", 2, "--rate must be"},
      {"plot " + eq + png + " --seconds 0.001", 2, "--seconds for a response must be from 0.010 to 60.00"},
      {"plot " + eq + png + " --seconds 20 --rate 384000", 2, "must be from 0.010 to 10.92 at 384000 Hz"},
      {"plot " + eq + png + " --kind spectrum --frequency 30000", 2, "--frequency"},
      {"plot " + gen + png + " --kind response", 2, "a generator has no response"},
      {"plot " + gen + png + " --note 130", 2, "--note must be"},
      {"plot " + gen + png + " --feed left", 2, "--feed is for effects"},
      {"plot " + eq + png + " --feed middle", 2, "--feed takes both, left or right"},
      {"plot " + eq + " " + scratch("never.gif"), 2, "must be a .png or .svg"},
      {"plot " + eq, 2, "plot needs a picture file"},
      {"plot /nonexistent/machine.so" + png, 1, "cannot load"},
      {"plot " + eq + " /nonexistent/dir/out.png", 1, "cannot write /nonexistent/dir/out.png"},
      {"plot " + eq + " /nonexistent/dir/out.svg", 1, "cannot write /nonexistent/dir/out.svg"},
      {"plot " + eq + png + " --csv /nonexistent/dir/out.csv", 1, "cannot write /nonexistent/dir/out.csv"},
      {"plot " + machinePath("test_effect_nan_at_max") + png + " --set Gain=255", 1, "not finite"},
      {"plot " + machinePath("soundfont_player") + png, 1, "the machine gave silence"},  // no SoundFont
      {"plot " + gen + png + " --set Gain=0 --kind waveform", 1, "the machine gave silence"},
  };
  for (const auto& c : cases) {
    int status = 0;
    const std::string out = run(kExe + " " + c.args, &status);
    EXPECT_EQ(status, c.status) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
  std::remove(scratch("never.png").c_str());
}

TEST(PlotFft, MatchesTheDefiningSum) {
  // A few lengths against the plain DFT of a mixed signal.
  for (size_t n : {2u, 8u, 64u, 1024u}) {
    std::vector<double> re(n), im(n);
    for (size_t i = 0; i < n; ++i) {
      re[i] = std::sin(0.3 * static_cast<double>(i)) + (i == 1 ? 1.0 : 0.0);
      im[i] = std::cos(1.7 * static_cast<double>(i * i % 13));
    }
    std::vector<double> fr = re, fi = im;
    velk::host::fft(fr, fi);
    for (size_t k = 0; k < n; ++k) {
      std::complex<double> sum;
      for (size_t i = 0; i < n; ++i)
        sum += std::complex<double>(re[i], im[i]) * std::polar(1.0, -2 * kPi * double(k * i % n) / double(n));
      ASSERT_NEAR(fr[k], sum.real(), 1e-9 * double(n)) << n << " " << k;
      ASSERT_NEAR(fi[k], sum.imag(), 1e-9 * double(n)) << n << " " << k;
    }
  }
  std::vector<double> odd(6), odd_im(6);
  EXPECT_THROW(velk::host::fft(odd, odd_im), std::invalid_argument);
}

}  // namespace
