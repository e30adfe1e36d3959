#include "two_pole_filter.h"

#include <dsp/flush.h>
#include <plugin/helpers.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace velk::two_pole_filter {

using helpers::kPi;
using helpers::kTwoPi;

const pi::MachineInfo* machine_info() {
  static plugin::Declaration<kRowCount> declaration;
  return declaration.build(
      pi::kMachineEffect,
      [](plugin::Parameter* p) {
        plugin::discrete(p[kResponse], "response", 1, 0);
        plugin::exponential(p[kCutoff], "cutoff frequency", 15.0 * kPi, 22050.0 * kPi, 22050.0 * kPi);
        plugin::linear(p[kResonance], "resonance", 0.0, 1.0, 0.0);
        plugin::exponential(p[kModFrequency], "mod. frequency", kTwoPi / 10000.0, kTwoPi * 840.0, 0.0);
        plugin::linear(p[kModAmplitude], "mod. amplitude", 0.0, 1.0, 0.0);
        plugin::linear(p[kStereoDephase], "mod. stereodephase", 0.0, kPi, 0.0);
      },
      "Pellmor 2-Pole Filter", "2-Pole Filter", "Pellmor", 2);
}

two_pole_filter::two_pole_filter() : Machine(machine_info()) {}

namespace {

// At the top of the resonance range the filter rings without damping, and
// abrupt coefficient changes at high resonance pump its state by up to the
// feedback factor (about 100). The state is held within 16 times full scale
// so that such a ring clips instead of running away; a stable filter fed
// full-scale audio stays far inside.
constexpr double kStateLimit = 16.0 * 32768.0;

inline double limit(double v) { return v < -kStateLimit ? -kStateLimit : v > kStateLimit ? kStateLimit : v; }

// Number hygiene for the states: a value at or above 2^1017, infinity or not
// a number becomes 0, so a runaway value cannot spread; and once both states
// are below 1e-20 (some 490 dB below full scale) the filter is at rest and
// both become exactly 0. Then the states, their difference and its products
// with the coefficients stay far above the subnormal range of doubles, where
// the processor would flag underflow. Both states go together: zeroing one
// alone as it crosses zero would feed a resonant filter a little energy every
// cycle and keep it ringing at the floor for ever.
constexpr double kRestLevel = 1e-20;

inline bool runaway(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (static_cast<uint32_t>(bits >> 52) & 0x7ffu) >= 2040u;
}

// One sample through one channel: state s0, s1 and the triple f, 1 - f, feedback.
inline double filter(double x, double* s, const double* c) {
  const double s0 = s[0], s1 = s[1];
  double n[2];
  n[0] = limit(((s0 - s1) * c[2] + x) * c[0] + c[1] * s0);
  n[1] = limit(c[0] * n[0] + c[1] * s1);
  if (runaway(n[0])) n[0] = 0.0;
  if (runaway(n[1])) n[1] = 0.0;
  if (std::fabs(n[0]) < kRestLevel && std::fabs(n[1]) < kRestLevel) n[0] = n[1] = 0.0;
  s[0] = n[0];
  s[1] = n[1];
  return n[1];
}

void set_triple(double* c, double v, double resonance) {
  const double f = v < 0.01 ? 0.01 : v > 0.99 ? 0.99 : v;
  c[0] = f;
  c[1] = 1.0 - f;
  c[2] = (1.0 / (1.0 - f) + 1.0) * resonance;
  dsp::cleanNumbers(c, 3);
}

}  // namespace

void two_pole_filter::Process(float* left, float* right, int32_t sample_count, int32_t) {
  if (sample_count <= 0) return;
  // The response cell cannot change while Process runs, so one read serves every sample.
  const bool high = values[kResponse] != 0;
  double ls[2] = {left_state[0], left_state[1]}, rs[2] = {right_state[0], right_state[1]};
  const double* lc = left_coefficients;
  const double* rc = right_coefficients;
  for (int32_t i = 0; i < sample_count; ++i) {
    // A subnormal input read as 0: widening it would flag a denormal operand.
    const double xl = dsp::flushed(left[i]), xr = dsp::flushed(right[i]);
    const double yl = filter(xl, ls, lc), yr = filter(xr, rs, rc);
    left[i] = dsp::toSample(high ? xl - yl : yl);
    right[i] = dsp::toSample(high ? xr - yr : yr);
  }
  left_state[0] = ls[0], left_state[1] = ls[1];
  right_state[0] = rs[0], right_state[1] = rs[1];
  // The modulation moves once per block.
  if (real_values[kModAmplitude] != 0.0) {
    phase = sample_count * phase_increment + phase;
    helpers::wrap_phase(phase);
    update_coefficients();
  }
}

void two_pole_filter::TrackEvent(int32_t, int32_t, int32_t, int32_t command, int32_t argument) {
  if (command == 0x01) phase = argument * kTwoPi / 256.0;  // the next coefficient update uses it
}

void two_pole_filter::update_coefficients() {
  const double amplitude = real_values[kModAmplitude];
  const double resonance = real_values[kResonance];
  const double dephase = real_values[kStereoDephase];
  set_triple(left_coefficients, std::sin(phase) * amplitude + base, resonance);
  set_triple(right_coefficients, std::sin(phase + dephase) * amplitude + base, resonance);
}

void two_pole_filter::on_parameter(const int& index) {
  if (index == kCutoff) base = std::sin(real_values[kCutoff] / samples_per_second);
  if (index == kModFrequency) phase_increment = real_values[kModFrequency] / (samples_per_second / lines_per_second);
  update_coefficients();
}

// The first coefficients come from the values at hand (the defaults unless
// the host set others).
void two_pole_filter::on_init() {
  on_parameter(kCutoff);
  on_parameter(kModFrequency);
}

void two_pole_filter::on_sample_rate_changed() { on_parameter(kCutoff); }

void two_pole_filter::on_tempo_changed() { on_parameter(kModFrequency); }

void two_pole_filter::describe_value(std::ostream& out, const int& index) {
  const double v = real_values[index];
  switch (index) {
    case kResponse:
      if (values[kResponse] == 0)
        out << "low";
      else if (values[kResponse] == 1)
        out << "high";
      else
        throw Exception("unknown response type");
      break;
    case kCutoff:
      out << v / kPi << " hertz";
      break;
    case kModFrequency:
      out << kTwoPi / v << " ticks (lines)";
      break;
    case kStereoDephase:
      if (v == 0.0)
        out << 0;
      else if (v == kPi)
        out << "pi";
      else
        out << "pi / " << kPi / v;
      break;
    default:
      out << v;
  }
}

void two_pole_filter::write_help(std::ostream& out) {
  out << "filter in the frequency domain using 2 poles\n"
      << "compatible with original velk 1 belvane's 2 poles filter\n"
      << "no more sample rate bug like in the original one\n"
      << "the cutoff frequency is 'modulated' in an unsusal way via an oscillator (not a sine)\n"
      << "(contact belvane if you want to know why the modulation is done like this)\n"
      << "\n"
      << "commands:\n"
      << "0x01 0x00-0xff: cutoff frequency modulation phase\n";
}

}  // namespace velk::two_pole_filter

VELK_MACHINE_ENTRY_POINTS_AND_DELETE(velk::two_pole_filter::machine_info(), velk::two_pole_filter::two_pole_filter)
