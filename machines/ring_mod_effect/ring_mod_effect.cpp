#include "ring_mod_effect.h"

#include <plugin/helpers.h>
#include <dsp/flush.h>

#include <cmath>
#include <ostream>

namespace velk::ring_mod_effect {

using helpers::kTwoPi;

const pi::MachineInfo* machine_info() {
  static plugin::Declaration<kRowCount> declaration;
  return declaration.build(
      pi::kMachineEffect,
      [](plugin::Parameter* p) {
        const double low = kTwoPi * 0.0001;
        plugin::exponential(p[kAmFrequency], "am frequency", low, kTwoPi * 22050.0, low);
        plugin::exponential(p[kAmGlide], "am frequency glide", low, kTwoPi * 330750.0, low);
        plugin::exponential(p[kFmFrequency], "fm frequency", low, kTwoPi * 100.0, low);
        plugin::exponential(p[kFmBandwidth], "fm bandwidth", low, kTwoPi * 22050.0, low);
      },
      "Pellmor Quasiton AM", "Quasiton AM", "Pellmor, belvane", 2);
}

ring_mod_effect::ring_mod_effect() : Machine(machine_info()) {}

namespace {

// sin(x) for any phase the carrier reaches within a block, to within about
// 1e-9 (far below what a float sample holds) and without a library call:
// reduced to [-pi, pi] with 2*pi in two parts, folded to [-pi/2, pi/2], then
// the odd series up to x^13.
inline double carrier_sine(double x) {
  constexpr double kTwoPiHigh = 6.28318530717958623200e+00;
  constexpr double kTwoPiLow = 2.44929359829470635445e-16;
  constexpr double kHalfPi = 1.57079632679489661923;
  constexpr double kPiValue = 3.14159265358979323846;
  const double n = std::nearbyint(x * (1.0 / kTwoPiHigh));
  double r = (x - n * kTwoPiHigh) - n * kTwoPiLow;
  if (r > kHalfPi)
    r = kPiValue - r;
  else if (r < -kHalfPi)
    r = -kPiValue - r;
  const double r2 = r * r;
  double p = -1.0 / 6227020800.0;  // -1/13!
  p = p * r2 + 1.0 / 39916800.0;   // 1/11!
  p = p * r2 - 1.0 / 362880.0;     // -1/9!
  p = p * r2 + 1.0 / 5040.0;       // 1/7!
  p = p * r2 - 1.0 / 120.0;
  p = p * r2 + 1.0 / 6.0;
  return r - r * r2 * p;
}

}  // namespace

void ring_mod_effect::Process(float* left, float* right, int32_t sample_count, int32_t) {
  if (sample_count <= 0) return;
  double am = am_phase, fm = fm_phase, speed = am_increment;
  const double target = am_target, step = glide_step, depth = fm_depth, fm_step = fm_increment;
  // The modulator turns at a constant speed: a rotation, restarted from its
  // phase at every block, gives sin(fm) without a call per sample.
  const double turn_sin = std::sin(fm_step), turn_cos = std::cos(fm_step);
  double fm_sin = std::sin(fm), fm_cos = std::cos(fm);
  for (int32_t i = 0; i < sample_count; ++i) {
    const double carrier = carrier_sine(am);
    left[i] = dsp::toSample(left[i] * carrier);
    right[i] = dsp::toSample(right[i] * carrier);
    double next = speed;
    if (target > speed) {
      next = speed + step;
      if (next > target) next = target;
    } else if (target < speed) {
      next = speed - step;
      if (next < target) next = target;
    }
    am += fm_sin * depth + speed;
    const double s = fm_sin * turn_cos + fm_cos * turn_sin;
    fm_cos = fm_cos * turn_cos - fm_sin * turn_sin;
    fm_sin = s;
    speed = next;
  }
  fm += sample_count * fm_step;
  helpers::wrap_phase(am);
  helpers::wrap_phase(fm);
  am_phase = am;
  fm_phase = fm;
  am_increment = speed;
}

void ring_mod_effect::TrackEvent(int32_t, int32_t, int32_t, int32_t command, int32_t argument) {
  if (command == 0x01) am_phase = argument * kTwoPi / 256.0;
  if (command == 0x02) fm_phase = argument * kTwoPi / 256.0;
}

void ring_mod_effect::on_parameter(const int& index) {
  const double r = samples_per_second;
  switch (index) {
    case kAmFrequency:
      am_target = real_values[kAmFrequency] / r;
      break;
    case kFmFrequency:
      fm_increment = real_values[kFmFrequency] / r;
      break;
    case kFmBandwidth:
      fm_depth = real_values[kFmBandwidth] / r;
      [[fallthrough]];
    case kAmGlide:
      glide_step = real_values[kAmGlide] / (r * r);
      break;
    default:
      break;
  }
}

// The speeds come from the values at hand (the defaults unless the host set
// others) as soon as the rate is known.
void ring_mod_effect::on_init() { on_sample_rate_changed(); }

void ring_mod_effect::on_sample_rate_changed() {
  for (int index : {kAmFrequency, kFmFrequency, kFmBandwidth, kAmGlide}) on_parameter(index);
}

void ring_mod_effect::describe_value(std::ostream& out, const int& index) {
  out << real_values[index] / kTwoPi << (index == kAmGlide ? " hertz/second" : " hertz");
}

void ring_mod_effect::write_help(std::ostream& out) {
  out << "ring modulator with frequency modulation of the amplitude modulation\n"
      << "compatible with original velk 1 belvane's quasiton\n"
      << "but i removed the volume attenuation that followed the am frequency decrease\n"
      << "use a high pass frequency filter to achieve the same effect\n"
      << "beware: this is a silly machine !\n"
      << "\n"
      << "commands:\n"
      << "0x01 0x00-0xff: am phase\n"
      << "0x02 0x00-0xff: fm phase\n";
}

}  // namespace velk::ring_mod_effect

VELK_MACHINE_ENTRY_POINTS_AND_DELETE(velk::ring_mod_effect::machine_info(), velk::ring_mod_effect::ring_mod_effect)
