#include "ring_mod_effect.h"

#include <helpers.h>

#include <cmath>
#include <ostream>

namespace velk::ring_mod {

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

void ring_mod_effect::Process(float* left, float* right, int32_t sample_count, int32_t) {
  if (sample_count <= 0) return;
  double am = am_phase, fm = fm_phase, speed = am_increment;
  const double target = am_target, step = glide_step, depth = fm_depth, fm_step = fm_increment;
  for (int32_t i = 0; i < sample_count; ++i) {
    const double carrier = std::sin(am);
    left[i] = helpers::to_sample(left[i] * carrier);
    right[i] = helpers::to_sample(right[i] * carrier);
    double next = speed;
    if (target > speed) {
      next = speed + step;
      if (next > target) next = target;
    } else if (target < speed) {
      next = speed - step;
      if (next < target) next = target;
    }
    am += std::sin(fm) * depth + speed;
    fm += fm_step;
    speed = next;
  }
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

}  // namespace velk::ring_mod

VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo() { return velk::ring_mod::machine_info(); }

VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine() {
  return new velk::ring_mod::ring_mod_effect;
}

VELK_MACHINE_EXPORT void DeleteMachine(velk::plugin_interface::CMachineInterface* machine) {
  if (machine) machine->Destroy(1);
}
