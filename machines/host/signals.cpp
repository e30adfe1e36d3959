/*
 * Builds stereo test signals at the machines' sample scale and measures single channels of a
 * render. Each generator returns a fresh Stereo of n samples with both channels equal, except
 * noise. Noise draws left and then right from one deterministic xorshift stream at each sample, so
 * a seed always gives the same pair. The analysis functions read a half-open range [begin, end) of
 * one channel and clamp end to the vector's size. They sum in doubles so that float samples near
 * ±32767 keep their precision.
 */
#include "signals.h"

#include <cfloat>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velk::host {

void Stereo::append(const Stereo& other) {
  left.insert(left.end(), other.left.begin(), other.left.end());
  right.insert(right.end(), other.right.begin(), other.right.end());
}

namespace signals {

Stereo silence(size_t n) { return Stereo(n); }

// An `at` beyond the length gives plain silence instead of an out-of-range write.
Stereo impulse(size_t n, float amplitude, size_t at) {
  Stereo s(n);
  if (at < n) s.left[at] = s.right[at] = amplitude;
  return s;
}

Stereo tinyValues(size_t n) {
  static const float tiny[] = {FLT_MIN, -2.5f * FLT_MIN, 1e-38f, -1e-37f, 3e-36f, 1e-30f};
  Stereo s(n);
  // k % 6 repeats the six-value cycle over any length, with the same value on both channels.
  for (size_t k = 0; k < n; ++k) s.left[k] = s.right[k] = tiny[k % 6];
  return s;
}

Stereo dc(size_t n, float value) {
  Stereo s(n);
  std::fill(s.left.begin(), s.left.end(), value);
  std::fill(s.right.begin(), s.right.end(), value);
  return s;
}

Stereo sine(size_t n, double frequency, double rate, float amplitude) {
  Stereo s(n);
  for (size_t i = 0; i < n; ++i)
    s.left[i] = s.right[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * i / rate));
  return s;
}

Stereo square(size_t n, double frequency, double rate, float amplitude) {
  Stereo s(n);
  for (size_t i = 0; i < n; ++i) {
    // fmod keeps only the position within the current cycle, and the first half of each cycle is
    // positive. At 441 Hz and a 44100 Hz rate a cycle is 100 samples, so samples 0–49 are high and
    // 50–99 are low.
    double phase = std::fmod(frequency * i / rate, 1.0);
    s.left[i] = s.right[i] = phase < 0.5 ? amplitude : -amplitude;
  }
  return s;
}

Stereo noise(size_t n, float amplitude, uint64_t seed) {
  Stereo s(n);
  Random r(seed);
  for (size_t i = 0; i < n; ++i) {
    s.left[i] = static_cast<float>(r.between(-amplitude, amplitude));
    s.right[i] = static_cast<float>(r.between(-amplitude, amplitude));
  }
  return s;
}

Stereo sweep(size_t n, double f0, double f1, double rate, float amplitude) {
  Stereo s(n);
  const double duration = n / rate;
  const double k = std::log(f1 / f0);
  for (size_t i = 0; i < n; ++i) {
    double t = i / rate;
    // This phase is the integral of the instantaneous frequency f0·exp(t/duration·k), which runs
    // from f0 at t = 0 to f0·exp(k) = f1 at the end. Equal time spans therefore cover equal
    // frequency ratios.
    double phase = 2.0 * M_PI * f0 * duration / k * (std::exp(t / duration * k) - 1.0);
    s.left[i] = s.right[i] = static_cast<float>(amplitude * std::sin(phase));
  }
  return s;
}

Stereo byName(const std::string& name, size_t n, double rate, double frequency, float amplitude) {
  if (name == "silence") return silence(n);
  if (name == "impulse") return impulse(n, amplitude);
  if (name == "dc") return dc(n, amplitude);
  if (name == "sine") return sine(n, frequency, rate, amplitude);
  if (name == "square") return square(n, frequency, rate, amplitude);
  if (name == "noise") return noise(n, amplitude);
  // The sweep stops at 45% of the rate or at 20 kHz, whichever is lower. At 44100 Hz that is 19845
  // Hz, below the 22050 Hz Nyquist limit.
  if (name == "sweep") return sweep(n, 20.0, std::min(20000.0, rate * 0.45), rate, amplitude);
  throw std::invalid_argument("unknown signal \"" + name + "\" (silence, impulse, dc, sine, square, noise, sweep)");
}

}  // namespace signals

namespace analysis {

namespace {
size_t clampEnd(const std::vector<float>& x, size_t end) { return std::min(end, x.size()); }
}  // namespace

double rms(const std::vector<float>& x, size_t begin, size_t end) {
  end = clampEnd(x, end);
  if (begin >= end) return 0.0;
  double sum = 0.0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(end - begin));
}

double peak(const std::vector<float>& x, size_t begin, size_t end) {
  end = clampEnd(x, end);
  double p = 0.0;
  for (size_t i = begin; i < end; ++i) p = std::max(p, std::fabs(static_cast<double>(x[i])));
  return p;
}

double magnitudeAt(const std::vector<float>& x, double frequency, double rate, size_t begin, size_t end) {
  end = clampEnd(x, end);
  if (begin >= end) return 0.0;
  const size_t n = end - begin;
  double re = 0.0, im = 0.0, window_sum = 0.0;
  const double w = 2.0 * M_PI * frequency / rate;
  for (size_t i = 0; i < n; ++i) {
    // A one-sample range would make the Hann formula divide by zero, so its window is 1.
    double hann = n > 1 ? 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)) : 1.0;
    double v = x[begin + i] * hann;
    re += v * std::cos(w * i);
    im -= v * std::sin(w * i);
    window_sum += hann;
  }
  // For a sine of amplitude A, the windowed bin sum is about A/2 times the window sum, so doubling
  // it and dividing by window_sum reads back A.
  return 2.0 * std::sqrt(re * re + im * im) / window_sum;
}

double zeroCrossingFrequency(const std::vector<float>& x, double rate, size_t begin, size_t end) {
  end = clampEnd(x, end);
  double first = -1.0, last = -1.0;
  long crossings = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      // Linear interpolation of the crossing instant.
      double frac = x[i - 1] / (static_cast<double>(x[i - 1]) - x[i]);
      double at = static_cast<double>(i - 1) + frac;
      // The first rising crossing only starts the clock, and each later one completes a period.
      // For a 441 Hz tone at 44100 Hz with crossings 100 samples apart, ten periods span 1000
      // samples and give 44100·10/1000 = 441 Hz.
      if (first < 0.0)
        first = at;
      else
        ++crossings;
      last = at;
    }
  }
  // With fewer than two rising crossings there is no full period, and that is reported as 0.
  if (crossings == 0) return 0.0;
  return rate * crossings / (last - first);
}

double dominantFrequency(const std::vector<float>& x, double rate, double lo, double hi, size_t begin, size_t end,
                         double step) {
  double best = lo, best_mag = -1.0;
  for (double f = lo; f <= hi; f += step) {
    double m = magnitudeAt(x, f, rate, begin, end);
    if (m > best_mag) best_mag = m, best = f;
  }
  // Refine around the best coarse bin.
  for (double s = step / 2; s > 0.01; s /= 2) {
    double up = magnitudeAt(x, best + s, rate, begin, end);
    double down = magnitudeAt(x, best - s, rate, begin, end);
    if (up > best_mag && up >= down)
      best += s, best_mag = up;
    else if (down > best_mag)
      best -= s, best_mag = down;
  }
  return best;
}

size_t firstAbove(const std::vector<float>& x, double threshold, size_t begin) {
  for (size_t i = begin; i < x.size(); ++i)
    if (std::fabs(static_cast<double>(x[i])) > threshold) return i;
  // SIZE_MAX also results when begin is already past the end.
  return SIZE_MAX;
}

bool allFinite(const std::vector<float>& x) {
  return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

bool isSubnormal(float v) { return std::fpclassify(v) == FP_SUBNORMAL; }

size_t countSubnormal(const std::vector<float>& x) {
  return static_cast<size_t>(std::count_if(x.begin(), x.end(), isSubnormal));
}

}  // namespace analysis

}  // namespace velk::host
