// Precise spectral measurements for the organ tests: a Hann-windowed stretch
// of output, its amplitude at any frequency (a single DFT bin, scaled so a
// sine of amplitude A reads A), the frequency of a peak to a thousandth of a
// hertz, and the list of local peaks from an FFT.
#pragma once

#include "host/fft.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace organ_test {

class Spectrum {
 public:
  Spectrum(const std::vector<float>& x, size_t begin, size_t length, double rate) : rate_(rate) {
    data_.resize(length);
    for (size_t i = 0; i < length; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(length));
      data_[i] = x[begin + i] * w;
      window_sum_ += w;
    }
  }

  double amplitude(double hz) const {
    // A rotating phasor, renormalised now and then, instead of cos and sin per sample.
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * hz / rate_);
    std::complex<double> rot(1.0, 0.0), acc(0.0, 0.0);
    for (size_t i = 0; i < data_.size(); ++i) {
      acc += data_[i] * rot;
      rot *= step;
      if ((i & 1023) == 1023) rot /= std::abs(rot);
    }
    return 2.0 * std::abs(acc) / window_sum_;
  }

  // The frequency of the largest amplitude within hz ± half_width.
  double peak(double hz, double half_width) const {
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = hz - half_width, b = hz + half_width;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = amplitude(c), fd = amplitude(d);
    while (b - a > 1e-4) {
      if (fc > fd) {
        b = d, d = c, fd = fc;
        c = b - g * (b - a), fc = amplitude(c);
      } else {
        a = c, c = d, fc = fd;
        d = a + g * (b - a), fd = amplitude(d);
      }
    }
    return (a + b) / 2.0;
  }

  struct Peak {
    double hz;
    double amplitude;  // of the FFT bin, within Hann's scalloping loss
  };
  // Local maxima of the FFT magnitude between lo and hi above `threshold`.
  std::vector<Peak> peaks(double lo, double hi, double threshold) const {
    size_t n = 1;
    while (n < data_.size()) n <<= 1;
    std::vector<std::complex<double>> f(n);
    for (size_t i = 0; i < data_.size(); ++i) f[i] = data_[i];
    velk::host::fft(f);
    std::vector<double> mag(n / 2);
    for (size_t k = 0; k < n / 2; ++k) mag[k] = 2.0 * std::abs(f[k]) / window_sum_;
    std::vector<Peak> out;
    const double bin = rate_ / static_cast<double>(n);
    for (size_t k = 1; k + 1 < n / 2; ++k) {
      const double hz = k * bin;
      if (hz < lo || hz > hi) continue;
      if (mag[k] > threshold && mag[k] >= mag[k - 1] && mag[k] > mag[k + 1]) out.push_back({hz, mag[k]});
    }
    return out;
  }

 private:
  std::vector<double> data_;
  double window_sum_ = 0.0;
  double rate_;
};

// Gain of the organ's DC blocker y = 0.9912 y' + x − x' at `hz`.
inline double dcBlockerGain(double hz, double rate) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / rate);
  return std::abs((1.0 - z1) / (1.0 - 0.9912 * z1));
}

}  // namespace organ_test
