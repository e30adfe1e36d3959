/*
 * Turns a machine module and a plot request into PlotData. measurePlot checks the request, builds
 * and prepares one machine instance, writes its non-default settings into the subtitle, and hands
 * the instance to one of four measurers chosen by kind. Each measurer renders audio through a
 * Driver (an impulse into an effect, or a note or sine through play) and analyses it: one FFT for
 * both channels, log-spaced band magnitudes, autocorrelation pitch, or windowed peaks. It fills
 * panels of left/right curve pairs that share one x vector, with axes from dbAxis, linearAxis or
 * fixed values. writePlotCsv flattens the result into one column per curve.
 */
#include "plot_measure.h"

#include "driver.h"
#include "fft.h"
#include "signals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace velk::host {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Every level is divided by this, so 1.0 in amplitude or 0 dB means a full-scale sample.
constexpr double kFullScale = 32767.0;
constexpr float kImpulse = 8192.0f;         // -12 dB of full scale: room for boosts
constexpr float kToneAmplitude = 16384.0f;  // the sine fed to effects, -6 dB
constexpr double kLowestFrequency = 20.0;
// From 20 Hz to 24 kHz (a 48 kHz rate) this gives about 10.2 octaves, so roughly 980 points per
// curve.
constexpr int kPointsPerOctave = 96;
// toDb clamps to this instead of returning minus infinity; measureSpectrum treats a curve peaking
// within 1 dB of it as silence.
constexpr double kFloorDb = -240.0;

// Smallest power of two not below n; transform sizes are padded up to it, e.g. 48000 samples
// become 65536, and n = 0 gives 1.
size_t nextPowerOfTwo(size_t n) {
  size_t m = 1;
  while (m < n) m <<= 1;
  return m;
}

// Example: a magnitude of 0.5 gives about -6.02 dB; zero, negative or very small magnitudes all
// give kFloorDb.
double toDb(double magnitude) { return magnitude > 0 ? std::max(kFloorDb, 20.0 * std::log10(magnitude)) : kFloorDb; }

// Grid steps that read well: 1, 2, 2.5 or 5 times a power of ten.
double niceStep(double span, int lines) {
  // Example: span 1.05 over 4 lines gives raw 0.2625 and unit 0.1; 1, 2 and 2.5 times 0.1 fall
  // short, so the step is 0.5. The 1e-9 slack keeps a raw value of exactly 0.25 from skipping to
  // 0.5 through rounding. raw must be positive for log10, which linearAxis ensures.
  const double raw = span / std::max(1, lines);
  const double unit = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0})
    if (m * unit >= raw * (1 - 1e-9)) return m * unit;
  return 10.0 * unit;
}

// A dB axis over the curves: at least `span` dB, in steps of 3, 6, 12 or 24.
void dbAxis(PlotPanel& p, double least_top, double span, double most_span) {
  // lo and hi start at plus and minus infinity, so the first finite value sets both; with no
  // finite values at all, the next line falls back to 0.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const PlotCurve& c : p.curves)
    for (double v : c.y)
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  if (!std::isfinite(lo)) lo = hi = 0;
  double step = 3;
  // Takes the smallest step that shows the range (depth capped by most_span) in at most 10
  // gridlines; if none does, 24 remains.
  for (double s : {3.0, 6.0, 12.0, 24.0}) {
    step = s;
    if ((std::max(hi, least_top) - std::max(lo, hi - most_span)) / s <= 10) break;
  }
  // Example from measureResponse (least_top 6, span 24, most_span 96) with curves from -30 to +2
  // dB: 36 dB / 3 is more than 10, so the step is 6. top = max(6, ceil(3.5/6)·6) = 6, bottom =
  // floor(-33/6)·6 = -36, which lies between the limits -90 and -18, so the axis runs -36 to 6.
  double top = std::max(least_top, std::ceil((hi + step / 4) / step) * step);
  double bottom = std::floor((lo - step / 2) / step) * step;
  // most_span is applied first and span last, so where the two disagree the minimum span of `span`
  // wins.
  bottom = std::max(bottom, top - most_span);
  bottom = std::min(bottom, top - span);
  p.y_max = top;
  // Snaps the bottom back onto a multiple of the step after the span clamps.
  p.y_min = std::floor(bottom / step) * step;
  p.y_step = step;
}

// A symmetric or positive linear axis with the peak inside.
void linearAxis(PlotPanel& p, bool symmetric) {
  // peak starts at 0 and takes absolute values, so the axis always contains zero.
  double peak = 0;
  for (const PlotCurve& c : p.curves)
    for (double v : c.y)
      if (std::isfinite(v)) peak = std::max(peak, std::fabs(v));
  // 5% headroom above the peak; the 1e-4 floor keeps niceStep away from log10(0) when every curve
  // is zero. Example: peak 0.8 gives want 0.84, step 0.25 and y_max 1.0 (−1.0 when symmetric).
  const double want = std::max(peak * 1.05, 1e-4);
  p.y_step = niceStep(want, 4);
  p.y_max = std::ceil(want / p.y_step) * p.y_step;
  p.y_min = symmetric ? -p.y_max : 0;
}

// A machine of `module` at `rate`, prepared, with the request's settings.
std::unique_ptr<MachineInstance> makeMachine(const std::shared_ptr<MachineModule>& module, const PlotRequest& r) {
  // The instance is prepared before apply_settings runs; when apply_settings is unset the machine
  // keeps its defaults.
  auto m = std::make_unique<MachineInstance>(module, false, r.rate);
  m->prepare();
  if (r.apply_settings) r.apply_settings(*m);
  return m;
}

// "defaults", or the rows that differ from their defaults as the machine describes them.
std::string settingsText(MachineInstance& m) {
  const pi::MachineInfo& mi = *m.info();
  std::string text;
  for (int i = 0; i < mi.parameter_count; ++i) {
    const pi::ParameterInfo& p = *mi.parameters[i];
    // Skips rows that are not plain values, rows with an empty range, and (next) rows left at
    // their default.
    if (p.kind != pi::kParameterValue || p.max_value <= p.min_value) continue;
    const int32_t v = m.value(i);
    if (v == p.default_value) continue;
    bool answered = false;
    std::string shown = m.describe(i, v, &answered);
    // Falls back to the raw integer when the machine does not answer or answers with an empty
    // text.
    if (!answered || shown.empty()) shown = std::to_string(v);
    // Machines pad their texts for a fixed-width column; one space is enough here.
    std::string tidy;
    // Drops leading spaces and collapses runs, and the trailing loop trims the end: "  12.5   ms "
    // becomes "12.5 ms".
    for (char c : shown)
      if (c != ' ' || (!tidy.empty() && tidy.back() != ' ')) tidy += c;
    while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    shown = tidy;
    if (!text.empty()) text += ", ";
    text += std::string(p.name) + " " + shown;
  }
  return text.empty() ? "defaults" : text;
}

std::string number(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string frequencyText(double hz) {
  // Examples: 55 gives "55.0 Hz", 440 gives "440 Hz", 1500 gives "1.50 kHz", 12000 gives "12.0
  // kHz".
  return hz >= 1000 ? number(hz / 1000, hz >= 10000 ? 1 : 2) + " kHz" : number(hz, hz >= 100 ? 0 : 1) + " Hz";
}

// Log-spaced frequencies from 20 Hz up to the Nyquist frequency.
std::vector<double> logFrequencies(double nyquist) {
  std::vector<double> f;
  for (int i = 0;; ++i) {
    // Points lie at 20·2^(i/96); the 1e-9 slack keeps a point that lands on Nyquist by rounding.
    double v = kLowestFrequency * std::pow(2.0, static_cast<double>(i) / kPointsPerOctave);
    if (v > nyquist * (1 + 1e-9)) break;
    f.push_back(v);
  }
  // Appends Nyquist when the last grid point lies more than 0.1% below it, so curves reach the
  // right edge.
  if (f.empty() || f.back() < nyquist * 0.999) f.push_back(nyquist);
  return f;
}

// Both channels through one complex transform: z = l + i·r.
struct Spectra {
  // The left and right spectra, split apart, up to and including the Nyquist bin.
  std::vector<double> lre, lim, rre, rim;  // bins 0..M/2
  size_t size = 0;                         // M
};

// Channels are truncated or zero-padded to m. Left goes into the real part and right into the
// imaginary part, so one fft call gives both spectra.
Spectra transform(const std::vector<double>& l, const std::vector<double>& r, size_t m) {
  std::vector<double> re(m, 0.0), im(m, 0.0);
  std::copy(l.begin(), l.begin() + static_cast<long>(std::min(l.size(), m)), re.begin());
  std::copy(r.begin(), r.begin() + static_cast<long>(std::min(r.size(), m)), im.begin());
  fft(re, im);
  Spectra s;
  s.size = m;
  const size_t half = m / 2;
  s.lre.resize(half + 1), s.lim.resize(half + 1), s.rre.resize(half + 1), s.rim.resize(half + 1);
  for (size_t k = 0; k <= half; ++k) {
    // Mirror index: k = 0 maps to itself, and k = m/2 maps to itself as well, which keeps both DC
    // and Nyquist real.
    const size_t j = (m - k) % m;
    // L = (Z[k] + conj Z[m-k]) / 2, R = (Z[k] - conj Z[m-k]) / 2i
    s.lre[k] = 0.5 * (re[k] + re[j]);
    s.lim[k] = 0.5 * (im[k] - im[j]);
    s.rre[k] = 0.5 * (im[k] + im[j]);
    s.rim[k] = -0.5 * (re[k] - re[j]);
  }
  return s;
}

// Per log point: the power mean of the bins within its 1/96-octave band,
// or, where bins are too sparse for that, the value between the two nearest
// bins. `peak` takes the largest bin instead of the mean (spectra: lines
// stay at their height).
std::vector<double> bandMagnitudes(const std::vector<double>& re, const std::vector<double>& im, double bin_hz,
                                   const std::vector<double>& freqs, bool peak) {
  std::vector<double> out(freqs.size());
  // Band edges lie half a point spacing on each side, a factor of 2^(1/192) ≈ 1.0036. With 65536
  // bins at 48 kHz (0.73 Hz each), the 1 kHz band is about 7.2 Hz wide, roughly 10 bins, and gets
  // averaged. The 20 Hz band is 0.14 Hz wide, holds no bin, and is interpolated.
  const double half_band = std::pow(2.0, 0.5 / kPointsPerOctave);
  // Index of the Nyquist bin; the interpolation below reads a and a+1, so re needs at least two
  // entries.
  const size_t last = re.size() - 1;
  for (size_t i = 0; i < freqs.size(); ++i) {
    const double lo = freqs[i] / half_band, hi = freqs[i] * half_band;
    size_t k0 = static_cast<size_t>(std::ceil(lo / bin_hz)), k1 = static_cast<size_t>(std::floor(hi / bin_hz));
    k1 = std::min(k1, last);
    // Averaging needs a few bins; with one or two the curve would step.
    if (k0 <= k1 && (peak || k1 - k0 >= 2)) {
      double acc = 0;
      for (size_t k = k0; k <= k1; ++k) {
        const double p = re[k] * re[k] + im[k] * im[k];
        acc = peak ? std::max(acc, p) : acc + p;
      }
      // Root of the mean power, i.e. the RMS magnitude across the band, or the largest magnitude
      // in peak mode.
      out[i] = std::sqrt(peak ? acc : acc / static_cast<double>(k1 - k0 + 1));
    } else {
      // pos is clamped to the last bin and a to last-1, so a+1 never passes the end; at pos =
      // last, t becomes 1 and the result is the last bin.
      const double pos = std::min(freqs[i] / bin_hz, static_cast<double>(last));
      const size_t a = std::min(static_cast<size_t>(pos), last - 1);
      const double t = pos - static_cast<double>(a);
      const double ma = std::hypot(re[a], im[a]), mb = std::hypot(re[a + 1], im[a + 1]);
      out[i] = ma + (mb - ma) * t;
    }
  }
  return out;
}

std::vector<double> phasesAt(const std::vector<double>& re, const std::vector<double>& im, double bin_hz,
                             const std::vector<double>& freqs) {
  std::vector<double> out(freqs.size());
  const size_t last = re.size() - 1;
  for (size_t i = 0; i < freqs.size(); ++i) {
    // Between the two nearest bins, so that the curve does not step where
    // points lie closer than bins.
    const double pos = std::min(freqs[i] / bin_hz, static_cast<double>(last));
    const size_t a = std::min(static_cast<size_t>(pos), last - 1);
    const double t = pos - static_cast<double>(a);
    // Real and imaginary parts are interpolated before the angle is taken, so the result is in
    // degrees from -180 to 180.
    const double x = re[a] + (re[a + 1] - re[a]) * t, y = im[a] + (im[a + 1] - im[a]) * t;
    out[i] = std::atan2(y, x) * 180.0 / kPi;
  }
  return out;
}

// Copies count samples from begin, zero-filling wherever the source runs out.
std::vector<double> toDoubles(const std::vector<float>& x, size_t begin, size_t count) {
  std::vector<double> out(count, 0.0);
  for (size_t i = 0; i < count && begin + i < x.size(); ++i) out[i] = x[begin + i];
  return out;
}

// Two curves that are drawn as one when they agree.
void addPair(PlotPanel& p, std::vector<double> left, std::vector<double> right) {
  // The names become CSV column prefixes such as left_db and right_db.
  p.curves.push_back({"left", std::move(left)});
  p.curves.push_back({"right", std::move(right)});
}

double checkedSeconds(const PlotRequest& r, double fallback, double least) {
  // Zero means no --seconds was given: the fallback is returned unchecked.
  if (r.seconds == 0) return fallback;
  // At most a minute, and at most 2^22 samples at high rates: the transforms
  // and buffers stay within a few hundred megabytes.
  const double most = std::min(60.0, std::floor(4194304.0 / r.rate * 100) / 100);
  // Written as a negated range test so that a NaN also fails.
  if (!(r.seconds >= least && r.seconds <= most))
    throw std::invalid_argument("--seconds for a " + std::string(plotKindName(r.kind)) + " must be from " +
                                number(least, 3) + " to " + number(most, 2) + " at " + std::to_string(r.rate) + " Hz");
  return r.seconds;
}

// What the machine plays for `total` samples: generators a note on track 0
// released at `off` (rounded up to the next sequencer line, where track
// events belong); effects a sine from the start until `off`. SIZE_MAX: held.
struct Playing {
  Stereo out;
  // SIZE_MAX when nothing was released; otherwise the sample where the release took effect.
  size_t note_off = SIZE_MAX;  // where the note or tone ended
};

Playing play(MachineInstance& m, const PlotRequest& r, size_t total, size_t off) {
  const bool generator = m.module().isGenerator();
  Driver d(m, pi::kTrackCount);
  Playing p;
  const long line = std::max(1L, std::lround(m.host().samplesPerLine()));
  if (generator) {
    const long off_line = off == SIZE_MAX ? -1 : static_cast<long>((off + static_cast<size_t>(line) - 1) / line);
    if (off_line >= 0) p.note_off = static_cast<size_t>(off_line * line);
    d.on_line = [&m, note = r.note, off_line](long n) {
      if (n == 0) m.trackEvent(0, note);
      if (n == off_line) m.trackEvent(0, pi::kNoteOff);
    };
    p.out = Stereo(total);
  } else {
    // For effects the buffer is both input and output: the sine is rendered over in place, with
    // unfed channels and everything after off zeroed.
    p.out = signals::sine(total, r.frequency, r.rate, kToneAmplitude);
    if (!r.feed_left) std::fill(p.out.left.begin(), p.out.left.end(), 0.0f);
    if (!r.feed_right) std::fill(p.out.right.begin(), p.out.right.end(), 0.0f);
    if (off != SIZE_MAX) {
      p.note_off = std::min(off, total);
      std::fill(p.out.left.begin() + static_cast<long>(p.note_off), p.out.left.end(), 0.0f);
      std::fill(p.out.right.begin() + static_cast<long>(p.note_off), p.out.right.end(), 0.0f);
    }
  }
  // Renders the whole buffer in 256-sample blocks; a generator starts from silence.
  d.render(p.out, fixedBlocks(256));
  if (!analysis::allFinite(p.out.left) || !analysis::allFinite(p.out.right))
    throw std::runtime_error("the machine's output is not finite");
  return p;
}

// " · into the left channel only" where one channel is fed.
std::string feedText(const PlotRequest& r) {
  // Empty when both channels are fed; neither-fed is already rejected in measurePlot.
  if (r.feed_left == r.feed_right) return "";
  return std::string(" · into the ") + (r.feed_left ? "left" : "right") + " channel only";
}

std::string sourceText(MachineInstance& m, const PlotRequest& r) {
  if (m.module().isGenerator()) {
    static const char* const kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    // Example: note 57 gives "note 57 (A-4)", from 57 % 12 = 9 and 57 / 12 = 4.
    return "note " + std::to_string(r.note) + " (" + kNames[r.note % 12] + std::to_string(r.note / 12) + ")";
  }
  return frequencyText(r.frequency) + " sine at -6 dB";
}

PlotData measureResponse(MachineInstance& m, const PlotRequest& r, PlotData d) {
  // Default 1 s. Example: at 48000 Hz that is 48000 samples, padded to 65536, with bins of about
  // 0.73 Hz.
  const double seconds = checkedSeconds(r, 1.0, 0.01);
  const size_t n = static_cast<size_t>(std::lround(seconds * r.rate));
  Driver drv(m, pi::kTrackCount);
  // A moment of silence first, so that parameter smoothing has settled.
  Stereo settle(static_cast<size_t>(r.rate / 10));
  // The same driver and machine carry their state from this silence into the impulse run.
  drv.render(settle, fixedBlocks(256));
  Stereo io(n);
  // A single sample at kImpulse in each fed channel; dividing by kImpulse below makes a machine
  // that passes the impulse unchanged read 0 dB.
  io.left[0] = r.feed_left ? kImpulse : 0.0f;
  io.right[0] = r.feed_right ? kImpulse : 0.0f;
  drv.render(io, fixedBlocks(256));
  if (!analysis::allFinite(io.left) || !analysis::allFinite(io.right))
    throw std::runtime_error("the machine's impulse response is not finite");

  const size_t size = nextPowerOfTwo(n);
  Spectra s = transform(toDoubles(io.left, 0, n), toDoubles(io.right, 0, n), size);
  const double bin_hz = static_cast<double>(r.rate) / static_cast<double>(size);
  d.x = logFrequencies(r.rate / 2.0);
  std::vector<double> ml = bandMagnitudes(s.lre, s.lim, bin_hz, d.x, false);
  std::vector<double> mr = bandMagnitudes(s.rre, s.rim, bin_hz, d.x, false);
  for (double& v : ml) v = toDb(v / kImpulse);
  for (double& v : mr) v = toDb(v / kImpulse);

  PlotPanel mag;
  mag.y_label = "gain (dB)";
  mag.csv_unit = "db";
  addPair(mag, std::move(ml), std::move(mr));
  // Top at least +6 dB, at least 24 dB and at most 96 dB shown.
  dbAxis(mag, 6, 24, 96);
  d.panels.push_back(std::move(mag));
  if (r.phase) {
    PlotPanel ph;
    ph.y_label = "phase (degrees)";
    ph.csv_unit = "degrees";
    addPair(ph, phasesAt(s.lre, s.lim, bin_hz, d.x), phasesAt(s.rre, s.rim, bin_hz, d.x));
    ph.y_min = -180, ph.y_max = 180, ph.y_step = 90;
    d.panels.push_back(std::move(ph));
  }
  d.title = std::string(m.info()->name) + ": " + (r.phase ? "response" : "magnitude response");
  // Appends to the settings text that measurePlot already put into the subtitle.
  d.subtitle += " · " + std::to_string(r.rate) + " Hz · impulse response of " + number(seconds, 2) + " s";
  d.x_label = "frequency (Hz)";
  d.x_csv = "frequency_hz";
  d.log_x = true;
  d.x_min = kLowestFrequency;
  d.x_max = r.rate / 2.0;
  return d;
}

PlotData measureSpectrum(MachineInstance& m, const PlotRequest& r, PlotData d) {
  // Fallback 0 marks "not given", so the window can be chosen from the note below.
  const double asked = checkedSeconds(r, 0.0, 0.01);
  size_t settle = static_cast<size_t>(r.rate / 4);
  size_t n = static_cast<size_t>(std::lround((asked > 0 ? asked : 1.0) * r.rate));
  // The note is held (SIZE_MAX) for the whole render: a 0.25 s settle plus the window.
  Playing p = play(m, r, settle + n, SIZE_MAX);
  if (m.module().isGenerator()) {
    // Notes that fade (plucks, bells) are looked at while they sound: from
    // where the note first comes near its peak (at most 0.25 s in) to where
    // it has fallen by 20 dB, unless --seconds fixes the window.
    const size_t hop = static_cast<size_t>(r.rate / 100), total = p.out.size();
    std::vector<double> level;
    for (size_t at = 0; at + hop <= total; at += hop)
      level.push_back(std::max(analysis::peak(p.out.left, at, at + hop), analysis::peak(p.out.right, at, at + hop)));
    const double top = level.empty() ? 0 : *std::max_element(level.begin(), level.end());
    size_t first = 0, last = 0;
    while (first < level.size() && level[first] < 0.9 * top) ++first;
    for (size_t i = 0; i < level.size(); ++i)
      if (level[i] >= 0.1 * top) last = i + 1;
    // The start can only move earlier than 0.25 s: to the first hop within 90% of the peak.
    settle = std::min(settle, first * hop);
    if (asked == 0 && top > 0)
      n = std::clamp(last * hop - std::min(last * hop, settle), static_cast<size_t>(r.rate / 10), n);
    // Caps the window at what was rendered after the start.
    n = std::min(n, total - settle);
  }
  const double seconds = static_cast<double>(n) / r.rate;
  // A flat-top window: lines read at their true level wherever they fall
  // between bins, and side lobes stay below -90 dB so weak harmonics show.
  std::vector<double> l = toDoubles(p.out.left, settle, n), rr = toDoubles(p.out.right, settle, n);
  // The window's sum is its coherent gain, used to scale line levels back to amplitudes.
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = 2 * kPi * static_cast<double>(i) / static_cast<double>(n);
    const double w = 0.21557895 - 0.41663158 * std::cos(t) + 0.277263158 * std::cos(2 * t) -
                     0.083578947 * std::cos(3 * t) + 0.006947368 * std::cos(4 * t);
    l[i] *= w, rr[i] *= w, sum += w;
  }
  const size_t size = nextPowerOfTwo(n);
  Spectra s = transform(l, rr, size);
  const double bin_hz = static_cast<double>(r.rate) / static_cast<double>(size);
  d.x = logFrequencies(r.rate / 2.0);
  // Peak mode keeps narrow lines at their height instead of averaging them down with the empty
  // bins around them.
  std::vector<double> ml = bandMagnitudes(s.lre, s.lim, bin_hz, d.x, true);
  std::vector<double> mr = bandMagnitudes(s.rre, s.rim, bin_hz, d.x, true);
  // A sine of amplitude A peaks at A·sum(w)/2.
  for (double& v : ml) v = toDb(2 * v / sum / kFullScale);
  for (double& v : mr) v = toDb(2 * v / sum / kFullScale);
  PlotPanel level;
  level.y_label = "level (dB of full scale)";
  level.csv_unit = "db";
  addPair(level, std::move(ml), std::move(mr));
  double hi = -1e9;
  for (const PlotCurve& c : level.curves)
    for (double v : c.y) hi = std::max(hi, v);
  // Every value at or within 1 dB of the floor means nothing came out.
  if (hi <= kFloorDb + 1) throw std::runtime_error("the machine gave silence: nothing to show");
  // Ten-dB grid over 120 dB: a top of -7.3 dB gives an axis from -120 to 0, and +3.2 dB gives one
  // from -110 to 10.
  level.y_max = std::max(0.0, std::ceil(hi / 10) * 10);
  level.y_min = level.y_max - 120;
  level.y_step = 10;
  d.panels.push_back(std::move(level));
  d.title = std::string(m.info()->name) + ": spectrum of " + sourceText(m, r);
  d.subtitle += " · " + std::to_string(r.rate) + " Hz · " + number(seconds, 2) + " s window after " +
                number(static_cast<double>(settle) / r.rate, 2) + " s";
  d.x_label = "frequency (Hz)";
  d.x_csv = "frequency_hz";
  d.log_x = true;
  d.x_min = kLowestFrequency;
  d.x_max = r.rate / 2.0;
  return d;
}

// The period of the sound in samples (normalised autocorrelation), or 0.
double periodOf(const std::vector<double>& x, size_t shortest, size_t longest) {
  // Each lag compares the first `span` samples with the same length shifted by lag, so x must hold
  // at least twice the longest lag.
  if (x.size() < 2 * longest) return 0;
  const size_t span = x.size() - longest;
  std::vector<double> r(longest + 1, 0.0);
  double energy = 0;
  for (size_t i = 0; i < span; ++i) energy += x[i] * x[i];
  if (energy <= 0) return 0;
  for (size_t lag = shortest; lag <= longest; ++lag) {
    double acc = 0, e2 = 0;
    for (size_t i = 0; i < span; ++i) acc += x[i] * x[i + lag], e2 += x[i + lag] * x[i + lag];
    // Normalised by both segments' energies, so 1 means a perfect repeat at that lag; the 1e-30
    // floor avoids dividing by zero on silent tails.
    r[lag] = acc / std::sqrt(energy * std::max(e2, 1e-30));
  }
  double best = 0;
  for (size_t lag = shortest; lag <= longest; ++lag) best = std::max(best, r[lag]);
  // Below 0.5 the sound is treated as not periodic.
  if (best < 0.5) return 0;
  // The first lag that comes near the best: the fundamental, not a multiple
  // of it; refined between samples through the parabola over its neighbours.
  for (size_t lag = shortest + 1; lag < longest; ++lag)
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      const double a = r[lag - 1], b = r[lag], c = r[lag + 1], curve = a - 2 * b + c;
      // Parabolic vertex offset 0.5(a−c)/(a−2b+c). Example: a 0.8, b 0.95, c 0.9 give curve -0.2
      // and lag + 0.25; a non-negative curve keeps the integer lag.
      return static_cast<double>(lag) + (curve < 0 ? 0.5 * (a - c) / curve : 0.0);
    }
  return 0;
}

PlotData measureWaveform(MachineInstance& m, const PlotRequest& r, PlotData d) {
  const size_t settle = static_cast<size_t>(r.rate / 4);
  // The analysis window is rate/5 samples; the lags searched run from rate/5000 (5 kHz) to rate/20
  // (20 Hz). At 48000 Hz that is 9 to 2400 samples over 9600, which meets periodOf's 2·longest
  // need.
  const size_t look = static_cast<size_t>(r.rate / 5);  // 0.2 s: four cycles of 20 Hz
  size_t length = 0;
  std::string what;
  if (r.seconds != 0) {
    length = static_cast<size_t>(std::lround(checkedSeconds(r, 0, 0.001) * r.rate));
    what = number(r.seconds * 1000, 1) + " ms";
  }
  // Renders twice the longest needed span past settle, leaving room for the zero-crossing shift of
  // up to one period before the shown length.
  Playing p = play(m, r, settle + std::max(look, length) * 2 + 1, SIZE_MAX);
  std::vector<double> mono(look);
  for (size_t i = 0; i < look; ++i) mono[i] = p.out.left[settle + i] + p.out.right[settle + i];
  const double period =
      periodOf(mono, std::max<size_t>(2, static_cast<size_t>(r.rate / 5000)), static_cast<size_t>(r.rate / 20));
  if (length == 0) {
    // Default four periods, or 20 ms without a pitch. Example: a 440 Hz tone at 48000 Hz has a
    // period of about 109.09, so length 436 and "four cycles of 440 Hz".
    length = period > 0 ? static_cast<size_t>(std::lround(4 * period)) : static_cast<size_t>(r.rate / 50);
    what = period > 0 ? "four cycles of " + frequencyText(r.rate / period)
                      : number(1000.0 * static_cast<double>(length) / r.rate, 1) + " ms";
  }
  // Start at a rising zero crossing so that the picture stands still.
  size_t start = settle;
  // Searches one period after settle for a negative-to-non-negative step in the channel sum;
  // without a crossing (or with period 0) the start stays at settle.
  for (size_t i = settle + 1; i < settle + static_cast<size_t>(period) + 2 && i < p.out.size(); ++i) {
    const double a = p.out.left[i - 1] + p.out.right[i - 1], b = p.out.left[i] + p.out.right[i];
    if (a < 0 && b >= 0) {
      start = i;
      break;
    }
  }
  d.x.resize(length);
  std::vector<double> l(length), rr(length);
  for (size_t i = 0; i < length; ++i) {
    // x is in milliseconds from the chosen start.
    d.x[i] = 1000.0 * static_cast<double>(i) / r.rate;
    l[i] = p.out.left[start + i] / kFullScale;
    rr[i] = p.out.right[start + i] / kFullScale;
  }
  if (std::all_of(l.begin(), l.end(), [](double v) { return v == 0; }) &&
      std::all_of(rr.begin(), rr.end(), [](double v) { return v == 0; }))
    throw std::runtime_error("the machine gave silence: nothing to show");
  PlotPanel wave;
  wave.y_label = "amplitude (full scale = 1)";
  wave.csv_unit = "amplitude";
  addPair(wave, std::move(l), std::move(rr));
  linearAxis(wave, true);
  d.panels.push_back(std::move(wave));
  d.title = std::string(m.info()->name) + ": waveform of " + sourceText(m, r);
  d.subtitle += " · " + std::to_string(r.rate) + " Hz · " + what + " after " +
                number(static_cast<double>(start) / r.rate, 2) + " s";
  d.x_label = "time (ms)";
  d.x_csv = "time_ms";
  d.x_min = 0;
  // x_max is the shown length in ms; an empty x falls back to 1.
  d.x_max = d.x.empty() ? 1 : 1000.0 * static_cast<double>(length) / r.rate;
  return d;
}

PlotData measureEnvelope(MachineInstance& m, const PlotRequest& r, PlotData d) {
  const double hold = checkedSeconds(r, 1.0, 0.01);
  // Release lasts at least 2 s, or as long as the hold if that is longer.
  const double release = std::max(2.0, hold);
  const size_t off = static_cast<size_t>(std::lround(hold * r.rate));
  // The +1 makes the last sample land exactly at hold + release.
  const size_t total = static_cast<size_t>(std::lround((hold + release) * r.rate)) + 1;
  Playing p = play(m, r, total, off);
  // The peak over 20 ms around every 5 ms step: smooth for notes down to 50 Hz.
  const size_t hop = std::max<size_t>(1, static_cast<size_t>(r.rate / 200));
  const size_t reach = static_cast<size_t>(r.rate / 100);
  const size_t n = p.out.size();
  std::vector<double> l, rr;
  for (size_t at = 0; at < n; at += hop) {
    // The window is clipped at both buffer ends, so the first and last points see shorter spans.
    const size_t b = at > reach ? at - reach : 0, e = std::min(n, at + reach);
    d.x.push_back(static_cast<double>(at) / r.rate);
    l.push_back(analysis::peak(p.out.left, b, e) / kFullScale);
    rr.push_back(analysis::peak(p.out.right, b, e) / kFullScale);
  }
  // End a while after the sound has died away (-60 dB of its peak).
  double top = 0;
  for (size_t i = 0; i < l.size(); ++i) top = std::max({top, l[i], rr[i]});
  if (top <= 0) throw std::runtime_error("the machine gave silence: nothing to show");
  size_t last = 0;
  for (size_t i = 0; i < l.size(); ++i)
    if (std::max(l[i], rr[i]) > top * 1e-3) last = i;
  const double off_s = static_cast<double>(p.note_off) / r.rate;
  // Example: last at 1.5 s and note off at 1.0 s give max(1.75, 1.25) = 1.75 s.
  double end = std::max(d.x[last] * 1.1 + 0.1, off_s + 0.25);
  size_t keep = d.x.size();
  while (keep > 1 && d.x[keep - 2] >= end) --keep;
  d.x.resize(keep), l.resize(keep), rr.resize(keep);

  PlotPanel env;
  env.y_label = "peak amplitude (full scale = 1)";
  env.csv_unit = "peak";
  addPair(env, std::move(l), std::move(rr));
  linearAxis(env, false);
  d.panels.push_back(std::move(env));
  const bool generator = m.module().isGenerator();
  d.markers.push_back({0.0, generator ? "note on" : "tone on"});
  // The off marker uses the note_off that play returns, which for generators is rounded up to a
  // line.
  d.markers.push_back({off_s, generator ? "note off" : "tone off"});
  d.title = std::string(m.info()->name) + ": envelope of " + sourceText(m, r);
  d.subtitle += " · " + std::to_string(r.rate) + " Hz · held " + number(off_s, 2) + " s";
  d.x_label = "time (s)";
  d.x_csv = "time_s";
  d.x_min = 0;
  d.x_max = d.x.back();
  return d;
}

}  // namespace

void setPlotFeed(PlotRequest& r, const std::string& name) {
  if (name != "both" && name != "left" && name != "right")
    throw std::invalid_argument("--feed takes both, left or right, not \"" + name + "\"");
  // "both" sets both flags, "left" only feed_left, "right" only feed_right.
  r.feed_left = name != "right";
  r.feed_right = name != "left";
}

PlotKind plotKindByName(const std::string& name) {
  // Matches against plotKindName, so each kind's name is kept in one place.
  for (PlotKind k : {PlotKind::Response, PlotKind::Spectrum, PlotKind::Waveform, PlotKind::Envelope})
    if (name == plotKindName(k)) return k;
  throw std::invalid_argument("--kind takes response, spectrum, waveform or envelope, not \"" + name + "\"");
}

const char* plotKindName(PlotKind kind) {
  switch (kind) {
    case PlotKind::Response:
      return "response";
    case PlotKind::Spectrum:
      return "spectrum";
    case PlotKind::Waveform:
      return "waveform";
    case PlotKind::Envelope:
      return "envelope";
  }
  // Reached only for a value outside the four listed kinds.
  return "?";
}

PlotData measurePlot(const std::shared_ptr<MachineModule>& module, const PlotRequest& request) {
  // Works on a copy so that the default kind can be filled in: a spectrum for generators, a
  // response for effects.
  PlotRequest r = request;
  const bool generator = module->isGenerator();
  if (!r.kind_given) r.kind = generator ? PlotKind::Spectrum : PlotKind::Response;
  if (r.rate < 8000 || r.rate > 384000) throw std::invalid_argument("--rate must be from 8000 to 384000");
  if (generator && r.kind == PlotKind::Response)
    throw std::invalid_argument("a generator has no response: use --kind spectrum, waveform or envelope");
  if (r.note < 0 || r.note > 119) throw std::invalid_argument("--note must be from 0 to 119");
  if (!r.feed_left && !r.feed_right) throw std::invalid_argument("--feed must leave a channel to feed");
  // A generator must keep the default feed of both channels.
  if (generator && !(r.feed_left && r.feed_right))
    throw std::invalid_argument("--feed is for effects: a generator takes no input");
  // Example: at 48000 Hz the frequency must lie strictly between 0 and 24000.
  if (!(r.frequency > 0 && r.frequency < r.rate / 2.0))
    throw std::invalid_argument("--frequency must be above 0 and below half the rate");
  auto m = makeMachine(module, r);
  PlotData d;
  d.kind = r.kind;
  // The subtitle starts as the settings text; each measurer appends its " · " parts to it.
  d.subtitle = settingsText(*m);
  switch (r.kind) {
    case PlotKind::Response:
      d = measureResponse(*m, r, std::move(d));
      break;
    case PlotKind::Spectrum:
      d = measureSpectrum(*m, r, std::move(d));
      break;
    case PlotKind::Waveform:
      d = measureWaveform(*m, r, std::move(d));
      break;
    case PlotKind::Envelope:
      d = measureEnvelope(*m, r, std::move(d));
      break;
  }
  if (!generator) d.subtitle += feedText(r);
  // Stops the machine once the measurement is done.
  m->stopAll();
  return d;
}

void writePlotCsv(std::ostream& out, const PlotData& d) {
  // Header example for a response with phase:
  // frequency_hz,left_db,right_db,left_degrees,right_degrees.
  out << d.x_csv;
  for (const PlotPanel& p : d.panels)
    for (const PlotCurve& c : p.curves) out << ',' << c.name << '_' << p.csv_unit;
  out << '\n';
  char buf[40];
  // One row per x value, holding every curve's y at the same index, so each curve must be at least
  // as long as x.
  for (size_t i = 0; i < d.x.size(); ++i) {
    // %.10g keeps ten significant digits and switches to exponent form for very large or small
    // values.
    std::snprintf(buf, sizeof buf, "%.10g", d.x[i]);
    out << buf;
    for (const PlotPanel& p : d.panels)
      for (const PlotCurve& c : p.curves) {
        std::snprintf(buf, sizeof buf, ",%.10g", c.y[i]);
        out << buf;
      }
    out << '\n';
  }
}

}  // namespace velk::host
