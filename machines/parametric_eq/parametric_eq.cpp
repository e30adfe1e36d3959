#include "parametric_eq.h"

#include <plugin/helpers.h>

#include <cmath>
#include <iomanip>
#include <ostream>

namespace velk::parametric_eq {

using helpers::kPi;

const char* const kAuthor = "Olm";

const pi::MachineInfo* machine_info() {
  static plugin::Declaration<kRowCount> declaration;
  return declaration.build(
      pi::kMachineEffect,
      [](plugin::Parameter* p) {
        plugin::exponential(p[0], "Freq 1", 20.0, 20000.0, 120.0);
        plugin::exponential(p[1], "Freq 2", 20.0, 20000.0, 800.0);
        plugin::exponential(p[2], "Freq 3", 20.0, 20000.0, 2500.0);
        plugin::exponential(p[3], "Freq 4", 20.0, 20000.0, 6000.0);
        plugin::exponential(p[4], "Gain 1", 0.125, 8.0, 1.0);
        plugin::exponential(p[5], "Gain 2", 0.125, 8.0, 1.0);
        plugin::exponential(p[6], "Gain 3", 0.125, 8.0, 1.0);
        plugin::exponential(p[7], "Gain 4", 0.125, 8.0, 1.0);
        plugin::linear(p[8], "Bandwidth 1", 0.0, kPi / 3.0, 0.0);
        plugin::linear(p[9], "Bandwidth 2", 0.01, kPi / 3.0, kPi / 6.0);
        plugin::linear(p[10], "Bandwidth 3", 0.01, kPi / 3.0, kPi / 6.0);
        plugin::linear(p[11], "Bandwidth 4", 0.0, kPi / 3.0, 0.0);
      },
      "Olm eq", "eq", kAuthor, 3);
}

parametric_eq::parametric_eq() : Machine(machine_info()) {
  bands[0].set_type(olmfilter::kLowShelf);
  bands[1].set_type(olmfilter::kPeaking);
  bands[2].set_type(olmfilter::kPeaking);
  bands[3].set_type(olmfilter::kHighShelf);
}

namespace {

// Four bands can stack up to 72 dB of boost at one frequency. The output is
// held within 16 times full scale (24 dB above it, far beyond anything a
// host can play unclipped) so that such a setting, or the transient of an
// abrupt change at high gain, cannot hand the host runaway values.
constexpr float kOutputLimit = 16.0f * 32768.0f;

inline float limit(float v) { return v < -kOutputLimit ? -kOutputLimit : v > kOutputLimit ? kOutputLimit : v; }

}  // namespace

namespace {

// The active bands, all in locals, run skewed: in step i band b works on
// sample i - b, with the output of band b - 1 from the step before. The bands'
// work within a step is then independent and the processor overlaps it;
// each band still sees its samples in order, so the result is the same as
// band after band on every sample.
template <int N>
void run(olmfilter::Kernel (&k)[kBands], float* left, float* right, int32_t count) {
  olmfilter::Pair carry[N] = {};  // carry[b]: band b's next input
  auto step = [&](int32_t i, bool edge) {
    for (int b = N - 1; b >= 0; --b) {
      const int32_t s = i - b;
      if (edge && (s < 0 || s >= count)) continue;
      const olmfilter::Pair in = b == 0 ? olmfilter::Pair{left[s], right[s]} : carry[b];
      const olmfilter::Pair out = olmfilter::step(k[b], in);
      if (b == N - 1) {
        left[s] = limit(static_cast<float>(out[0]));
        right[s] = limit(static_cast<float>(out[1]));
      } else {
        carry[b + 1] = out;
      }
    }
  };
  const int32_t steps = count + N - 1;
  int32_t i = 0;
  for (; i < N - 1 && i < steps; ++i) step(i, true);
  for (; i < count; ++i) step(i, false);
  for (; i < steps; ++i) step(i, true);
}

}  // namespace

void parametric_eq::Process(float* left, float* right, int32_t sample_count, int32_t) {
  if (sample_count <= 0) return;
  olmfilter::Kernel k[kBands];
  olmfilter* used[kBands];
  int n = 0;
  for (int b = 0; b < kBands; ++b)
    if (active[b]) {
      used[n] = &bands[b];
      k[n++] = bands[b].kernel();
    }
  switch (n) {
    case 0:
      return;  // every band at unity: the signal passes untouched
    case 1:
      run<1>(k, left, right, sample_count);
      break;
    case 2:
      run<2>(k, left, right, sample_count);
      break;
    case 3:
      run<3>(k, left, right, sample_count);
      break;
    default:
      run<4>(k, left, right, sample_count);
      break;
  }
  for (int b = 0; b < n; ++b) used[b]->keep_state(k[b]);
}

void parametric_eq::on_parameter(const int& index) {
  const double v = real_values[index];
  if (index < kGainRow) {
    bands[index].set_frequency(v);
  } else if (index < kBandwidthRow) {
    const int band = index - kGainRow;
    // The top position's real value lands a rounding step above 8 (and the
    // bottom one just above 0.125): keep it inside the band's range so the
    // band takes it.
    bands[band].set_gain(v < 0.125 ? 0.125 : v > 8.0 ? 8.0 : v);
    active[band] = std::fabs(v - 1.0) >= 0.001;
  } else if (index == kBandwidthRow + 1 || index == kBandwidthRow + 2) {
    bands[index - kBandwidthRow].set_bandwidth(v);
  } else if (index == kBandwidthRow || index == kBandwidthRow + 3) {
    const int band = index - kBandwidthRow;
    if (v == 0.0) {
      bands[band].set_type(band == 0 ? olmfilter::kLowShelf : olmfilter::kHighShelf);
    } else {
      // Positions below 0.01 would leave a peaking band without bandwidth,
      // a resonator on the unit circle: use the smallest bandwidth instead.
      bands[band].set_bandwidth(v < 0.01 ? 0.01 : v);
      bands[band].set_type(olmfilter::kPeaking);
    }
  }
}

// Bands design for the rate found at Prepare and for the values at hand (the
// defaults unless the host set others), so a fresh machine plays what it shows.
void parametric_eq::on_init() {
  on_sample_rate_changed();
  for (int i = 0; i < kRowCount; ++i) on_parameter(i);
}

void parametric_eq::on_sample_rate_changed() {
  for (olmfilter& band : bands) band.set_sample_rate(static_cast<int32_t>(samples_per_second));
}

void parametric_eq::describe_value(std::ostream& out, const int& index) {
  const double v = real_values[index];
  out << std::fixed << std::setprecision(3);
  if (index < kGainRow) {
    out << std::setw(6) << v << " Hz";
  } else if (index < kBandwidthRow) {
    out << std::setw(6) << 20.0 * std::log10(v) << " dB";
  } else if (v == 0.0 && index == kBandwidthRow) {
    out << "Low Shelf";
  } else if (v == 0.0 && index == kBandwidthRow + 3) {
    out << "Hi Shelf";
  } else {
    out << std::setw(6) << v << " octaves";
  }
}

void parametric_eq::write_help(std::ostream& out) {
  out << "Olm eq v0.1\n"
      << "parametric eq plugin by " << kAuthor << "\n";
}

}  // namespace velk::parametric_eq

VELK_MACHINE_ENTRY_POINTS_AND_DELETE(velk::parametric_eq::machine_info(), velk::parametric_eq::parametric_eq)
