// Test and render signals at the machines' ±32767 scale, and the few
// measurements machine tests need (level, magnitude at a frequency, pitch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velk::host {

// A deterministic generator (xorshift) so that every run feeds the same noise.
class Random {
 public:
  explicit Random(uint64_t seed = 0x9e3779b97f4a7c15ull) : state_(seed ? seed : 1) {}
  uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  double uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int32_t integer(int32_t lo, int32_t hi) {  // inclusive
    return lo + static_cast<int32_t>(next() % static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1));
  }

 private:
  uint64_t state_;
};

struct Stereo {
  std::vector<float> left, right;
  Stereo() = default;
  explicit Stereo(size_t n) : left(n, 0.0f), right(n, 0.0f) {}
  size_t size() const { return left.size(); }
  void append(const Stereo& other);
};

namespace signals {

Stereo silence(size_t n);
Stereo impulse(size_t n, float amplitude = 32767.0f, size_t at = 0);
Stereo dc(size_t n, float value);
// Cycles through magnitudes at and below the smallest normal float, with both
// signs: the input that drives a machine's states toward the subnormal range.
Stereo tinyValues(size_t n);
Stereo sine(size_t n, double frequency, double rate, float amplitude = 16384.0f);
Stereo square(size_t n, double frequency, double rate, float amplitude = 32767.0f);
Stereo noise(size_t n, float amplitude = 32767.0f, uint64_t seed = 1);
// Logarithmic sweep from f0 to f1 over the whole length.
Stereo sweep(size_t n, double f0, double f1, double rate, float amplitude = 16384.0f);
// By name: "silence", "impulse", "sine", "square", "noise", "sweep", "dc"
// (frequency used by sine and square). Throws std::invalid_argument for other names.
Stereo byName(const std::string& name, size_t n, double rate, double frequency = 440.0, float amplitude = 16384.0f);

}  // namespace signals

namespace analysis {

double rms(const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX);
double peak(const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX);
// Amplitude of the sinusoid at `frequency` in x[begin, end) (a single DFT bin
// with a Hann window, scaled so that a sine of amplitude A reads A).
double magnitudeAt(const std::vector<float>& x, double frequency, double rate, size_t begin = 0, size_t end = SIZE_MAX);
// Frequency from the mean period between rising zero crossings (for clean tones).
double zeroCrossingFrequency(const std::vector<float>& x, double rate, size_t begin = 0, size_t end = SIZE_MAX);
// Strongest frequency between lo and hi, scanned in `step` Hz steps and refined.
double dominantFrequency(const std::vector<float>& x, double rate, double lo, double hi, size_t begin = 0,
                         size_t end = SIZE_MAX, double step = 5.0);
// Index of the first sample with |x| > threshold, or SIZE_MAX.
size_t firstAbove(const std::vector<float>& x, double threshold, size_t begin = 0);
bool allFinite(const std::vector<float>& x);
size_t countSubnormal(const std::vector<float>& x);
bool isSubnormal(float v);

}  // namespace analysis

}  // namespace velk::host
