#include "tables.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velk::subtractive_synth {

double parabolaFrequency(int j) { return 440.0 * std::exp2((j - 69) / 12.0); }

SynthTables::SynthTables() {
  // Parabolas: the Fourier series of x² over one cycle, its n-th term (n the
  // harmonics below 22050 Hz at the table's frequency) faded by a quarter
  // cosine so the top harmonics do not ring.
  std::vector<double> acc(kSize);
  for (int j = 0; j < kParabolas; ++j) {
    const int n = static_cast<int>(22050.0 / parabolaFrequency(j));
    std::fill(acc.begin(), acc.end(), 3.2865336);
    for (int m = 1; m <= n; ++m) {
      const double s = (m % 2 == 0) ? 1.0 : -1.0;
      const double w = std::cos((m - 1) * 1.57 / n);
      const double c = s * 4.0 * w * w / (static_cast<double>(m) * m);
      uint32_t index = 1024;  // (1024 + i·m) mod 4096, stepped by m
      for (int i = 0; i < kSize; ++i, index += static_cast<uint32_t>(m)) acc[i] += c * sine[index];
    }
    for (int i = 0; i < kSize; ++i) parabola[j][i] = static_cast<float>(acc[i]);
  }
  float largest = 0.0f;
  for (int i = 0; i < kSize; ++i) largest = std::max(largest, std::fabs(parabola[0][i]));
  const float half = largest / 2.0f;
  for (auto& table : parabola)
    for (float& v : table) v = v / half - 1.0f;

  // Table j serves the frequency indices up to truncate(2·f(j)); the index is
  // about twice the frequency in Hz.
  int j = 0;
  for (int index = 0; index < kFrequencyIndices; ++index) {
    while (j < kParabolas && index > static_cast<int>(2.0 * parabolaFrequency(j))) ++j;
    select[index] = static_cast<uint8_t>(std::min(j, kParabolas - 1));
  }

  for (int l = 0; l < kSize; ++l) {
    const double x = static_cast<double>(l) / kSize;
    double d = 4.0 * x * (1.0 - x);
    if (d == 0.0) d = 0.00001;
    normalisation[l] = static_cast<float>(1.0 / d);
  }
}

const SynthTables& synthTables() {
  static const SynthTables tables;
  return tables;
}

}  // namespace velk::subtractive_synth
