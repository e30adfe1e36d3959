/*
 * Computes an in-place forward radix-2 transform. A bit-reversal permutation puts the input in
 * butterfly order. Then log2(n) passes combine pairs half a block apart, using one table of n/2
 * twiddles. The split-part overload copies into complex values, transforms them and copies the
 * results back.
 */
#include "fft.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace velk::host {

void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  if (n < 2) return;
  // n & (n - 1) is zero only when n has a single bit set; for n = 12 it is 8, so 12 is refused.
  if (n & (n - 1)) throw std::invalid_argument("fft needs a power-of-two length");
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    // Adds one to j in reversed bit order, clearing set bits from the top down; for n = 8, j runs
    // 0,4,2,6,1,5,3,7.
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Twiddles from a table of the full length, not by repeated multiplication:
  // the error stays at rounding level for long transforms.
  std::vector<std::complex<double>> w(n / 2);
  for (size_t k = 0; k < n / 2; ++k)
    w[k] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
  for (size_t len = 2; len <= n; len <<= 1) {
    const size_t half = len / 2, stride = n / len;
    for (size_t i = 0; i < n; i += len)
      for (size_t k = 0; k < half; ++k) {
        const size_t p = i + k, q = p + half;
        // k * stride / n equals k / len, so w[k * stride] is the twiddle of this pass; with n = 8,
        // len = 4, k = 1 it is w[2] = -i.
        const std::complex<double> t = a[q] * w[k * stride];
        a[q] = a[p] - t;
        a[p] += t;
      }
  }
}

void fft(std::vector<double>& re, std::vector<double>& im) {
  const size_t n = re.size();
  if (im.size() != n) throw std::invalid_argument("fft needs real and imaginary parts of one length");
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) a[i] = {re[i], im[i]};
  fft(a);
  for (size_t i = 0; i < n; ++i) re[i] = a[i].real(), im[i] = a[i].imag();
}

}  // namespace velk::host
