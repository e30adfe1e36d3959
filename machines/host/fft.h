// The one FFT of the machine tools: the plots' spectra and the machine tests'
// measurements both use it.
#pragma once

#include <complex>
#include <vector>

namespace velk::host {

// In-place radix-2 FFT (forward, unscaled). The length must be a power of
// two; lengths 0 and 1 are left as they are, others throw std::invalid_argument.
void fft(std::vector<std::complex<double>>& a);
// The same on separate real and imaginary parts (re and im the same size).
void fft(std::vector<double>& re, std::vector<double>& im);

}  // namespace velk::host
